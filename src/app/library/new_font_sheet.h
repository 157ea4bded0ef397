#pragma once
// The sheet that starts a new font: its name, the cell grid (width, height and the rows below
// the baseline) and a live picture of the grid. The window owns the name; the sheet hands the
// three numbers to `create` once, after it has asked to be dismissed.

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "app/library/library_texts.h"

class QLineEdit;

namespace kadrill {

class FormStepper;
class GridShapePreview;
class PrimaryActionButton;

// The sheet's capsule buttons: the accent with white text when prominent, else a faint fill.
class StudioSheetButton : public QPushButton {
  Q_OBJECT

 public:
  StudioSheetButton(const QString& title, bool prominent, QWidget* parent = nullptr);
  bool prominent() const { return prominent_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool prominent_;
};

class NewFontSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 430;

  // `name` reads and writes the window's name text; `create` gets width, height and descenders.
  NewFontSheet(std::string name, std::function<void(std::string)> setName, std::function<void(int, int, int)> create,
               std::function<void()> dismiss, QWidget* parent = nullptr);

  const NewFontGrid& grid() const { return grid_; }
  QLineEdit* nameField() const { return name_; }
  FormStepper* widthStepper() const { return width_; }
  FormStepper* heightStepper() const { return height_; }
  FormStepper* descenderStepper() const { return descenders_; }
  GridShapePreview* preview() const { return preview_; }
  QPushButton* cancelButton() const { return cancel_; }
  PrimaryActionButton* createButton() const { return create_; }

  // "Create and start drawing" and Return: dismiss, then create, once per sheet.
  void confirm();
  void cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void gridChanged();

  NewFontGrid grid_;
  std::function<void(int, int, int)> create_action_;
  std::function<void()> dismiss_;
  bool confirmed_ = false;
  QLineEdit* name_ = nullptr;
  FormStepper* width_ = nullptr;
  FormStepper* height_ = nullptr;
  FormStepper* descenders_ = nullptr;
  GridShapePreview* preview_ = nullptr;
  QPushButton* cancel_ = nullptr;
  PrimaryActionButton* create_ = nullptr;
};

}  // namespace kadrill
