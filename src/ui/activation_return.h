#pragma once
// Gives the keyboard back when a separate window goes: Settings, About, a file chooser or an
// alert that closes hands the activation to the window that was active when it opened (or, when
// none was, to its parent's window), unless another window has already taken it. A desktop
// without a window manager (and some with one) would otherwise leave no window active, so that
// the main window's keys and Escape do nothing until a click.

#include <QObject>
#include <QPointer>
#include <map>

class QWidget;

namespace kadrill {

class ActivationReturn : public QObject {
  Q_OBJECT

 public:
  // Watches every window of the application while it lives.
  explicit ActivationReturn(QObject* parent = nullptr);
  ~ActivationReturn() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<const QObject*, QPointer<QWidget>> origins_;
};

}  // namespace kadrill
