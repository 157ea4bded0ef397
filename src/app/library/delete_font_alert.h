#pragma once
// The question before a font is deleted: its name, that its saved versions go too and that this
// cannot be undone, with "Cancel" and a destructive "Delete". The window presents it as a sheet, so
// Escape and a click outside cancel as "Cancel" does.

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace kadrill {

class DeleteFontAlert : public QWidget {
  Q_OBJECT

 public:
  static constexpr int alertWidth = 300;

  DeleteFontAlert(const std::string& fontName, std::function<void()> onDelete, std::function<void()> onCancel, QWidget* parent = nullptr);

  // "Delete “<name>”?", the name as one line of plain text; also what assistive technology calls
  // the alert.
  static QString question(const std::string& fontName);
  static inline const std::string message{"Its saved versions are deleted too. This cannot be undone."};

  QLabel* questionLabel() const { return question_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* deleteButton() const { return delete_; }

 private:
  QLabel* question_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace kadrill
