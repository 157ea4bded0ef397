#pragma once
// Sheets as overlays inside a window: each presented sheet lies centred on a backdrop that covers
// the content (and the sheets below it), so nothing under it can be pressed and the keyboard
// focus stays in the top sheet. A sheet may opt in to outside-click dismissal: then a left or
// right press on its backdrop runs its outside-click action, and the press reaches nothing else.
// While a sheet is shown, no shortcut of the window reaches what lies beneath it: only the sheet's
// own, the Edit menu's keys (which act on the focus, inside the sheet) and actions marked as
// reaching no screen (quitting, opening Settings) run.
//
// Assistive technology reads each sheet as a dialog (or an alert) named by its title, the title
// bar's or, without one, the sheet's window title, so that a screen reader says what opened.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;

namespace kadrill {

class SheetLayer;

// How a sheet is presented.
struct SheetOptions {
  // A title bar shows when any of these is set: the title in the middle, "Cancel" on the left
  // (also Escape) and the confirm button on the right (also Return). A sheet without "Cancel"
  // leaves by Escape as by its "Done" button; one with neither is dismissed.
  QString title{};
  std::function<void()> onCancel{};
  QString confirmTitle{};
  std::function<void()> onConfirm{};
  // Run by a left or right press on the backdrop while this sheet is on top; none: such a
  // press does nothing.
  std::function<void()> onOutsideClick{};
  // A question that must be answered before anything else (deleting a font): assistive technology
  // reads the sheet as an alert instead of a dialog.
  bool alert = false;
};

class SheetHost : public QObject {
  Q_OBJECT

 public:
  // Marks an action whose shortcut runs under a sheet too: it acts on no screen.
  static void letShortcutPassSheets(QObject* action);

  using Options = SheetOptions;
  // Takes the sheet away; does nothing once it is gone.
  using Dismiss = std::function<void()>;

  // Covers `content`, following its size.
  explicit SheetHost(QWidget* content);
  ~SheetHost() override;

  // Shows the sheet (the host takes it) on top of the sheets already shown and moves the focus
  // into it. Returns the sheet's dismiss action.
  Dismiss present(QWidget* sheet, Options options = {});
  void dismiss(QWidget* sheet);

  int sheetCount() const { return static_cast<int>(layers_.size()); }
  QWidget* topSheet() const;
  // The confirm button of a sheet with a title bar that has one.
  QPushButton* confirmButton(QWidget* sheet) const;

 signals:
  void dismissed(QWidget* sheet);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keepFocusInTopSheet(QWidget* now);
  bool reachesBeneathTopSheet(QObject* owner) const;
  SheetLayer* layerOf(QWidget* sheet) const;

  QPointer<QWidget> content_;
  std::vector<QPointer<SheetLayer>> layers_;
};

}  // namespace kadrill
