#pragma once
// Gives the keyboard back when a separate window goes: Settings, About, a file chooser or an
// alert that closes hands the activation to the window that was active when it opened (or, when
// none was, to its parent's window), unless another window has already taken it. A desktop
// without a window manager (and some with one) would otherwise leave no window active, so that
// the main window's keys and Escape do nothing until a click.
//
// The keyboard focus goes back to the control that had it when the window opened. When that
// control is gone meanwhile (the "Place image …" button that became "Remove", a version row that
// the restore rebuilt), it goes to the place for the keyboard that the nearest screen around it
// sets (the editor's canvas, see setFocusFallback). Left to itself, Qt would give it to the
// window's first control, the library's search field, where the next tool key would type.

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

class QWidget;

namespace kadrill {

// Where the keyboard goes when the control that had it inside `area` is gone: `target`, or, when
// that is the area itself, the area's first control that Tab reaches. A null target takes the
// setting away: the areas around decide.
void setFocusFallback(QWidget* area, QWidget* target);
// The control set for `area` or the nearest area around it; null when none is set or it is not
// on show.
QWidget* focusFallbackFor(QWidget* area);
// While set, `control` keeps its window's keyboard as it is disabled for a moment (a button whose
// work runs; it keeps it from Qt itself, which would pass it on): when a dialog closes meanwhile,
// the keyboard waits for the control instead of going to the place set around it (Qt cannot give
// it to a disabled control), and the control takes it back once enabled.
void setKeepsKeyboardWhileDisabled(QWidget* control, bool keeps);
bool keepsKeyboardWhileDisabled(const QWidget* control);
// Before `going` is taken away (a panel rebuilt): when the control that has its window's keyboard
// lies inside it, the keyboard goes to the place set around it now. Qt would otherwise give it to
// the window's first control, at once or, in a window without the activation (a dialog has just
// closed), when the window is active again.
void handFocusOn(QWidget* going);
// Where the keyboard goes in `area`: the control it sets (followed through the areas that set
// another), or the first control that Tab reaches in the area set last; null when `area` sets
// nothing or that is not on show.
QWidget* focusTargetIn(QWidget* area);

class ActivationReturn : public QObject {
  Q_OBJECT

 public:
  // Watches every window of the application while it lives.
  explicit ActivationReturn(QObject* parent = nullptr);
  ~ActivationReturn() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Origin {
    QPointer<QWidget> window;
    // The control that had the keyboard, and the widgets around it, nearest first.
    QPointer<QWidget> focus;
    std::vector<QPointer<QWidget>> around;
  };
  std::map<const QObject*, Origin> origins_;
};

}  // namespace kadrill
