#pragma once
// The screen of a library without fonts: two lines on the application and three ways in (a new
// font, an example, the first guide), each handed back to the library window.

#include <QPushButton>
#include <QWidget>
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

 private:
  bool prominent_;
};

class EmptyLibraryView : public QWidget {
  Q_OBJECT

 public:
  EmptyLibraryView(std::function<void()> createFont, std::function<void()> chooseExample, std::function<void(const std::string&)> openGuide,
                   QWidget* parent = nullptr);
  PrimaryActionButton* createButton() const { return create_; }
  QPushButton* exampleButton() const { return example_; }
  QPushButton* guideButton() const { return guide_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PrimaryActionButton* create_ = nullptr;
  QPushButton* example_ = nullptr;
  QPushButton* guide_ = nullptr;
};

}  // namespace kadrill
