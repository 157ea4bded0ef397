#pragma once
// The program's large action button, shared by the empty library and the new-font sheet.

#include <QPushButton>
#include <functional>
#include <string>

namespace kadrill {

// The large rounded action: symbol and title, 17 semibold, capsule, at most 300 wide and
// centred in a wider space. A prominent one is filled with the accent and is the screen's
// Return action (its screen handles the key).
class PrimaryActionButton : public QPushButton {
  Q_OBJECT

 public:
  PrimaryActionButton(const QString& title, const std::string& systemImage, bool prominent, std::function<void()> action,
                      QWidget* parent = nullptr);
  bool prominent() const { return prominent_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A title wider than the room (a wide system font in a narrow sheet) steps down in size, to no
  // less than 13, rather than being cut off.
  void fitTitle();

  bool prominent_;
};

}  // namespace kadrill
