#include "ui/caret_rest.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

namespace kadrill {
namespace {

class CaretRest final : public QObject {
 public:
  explicit CaretRest(QApplication& application) : QObject(&application) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CaretRest::rest);
    application.installEventFilter(this);
  }

  void setDelay(std::chrono::milliseconds after) {
    timer_.setInterval(after);
    timer_.start();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::InputMethod:
      case QEvent::FocusIn:
        wake();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The flash time goes to zero: every text field stops its blinking timer and shows its cursor.
  void rest() {
    QStyleHints* hints = QGuiApplication::styleHints();
    if (hints->cursorFlashTime() == 0) return;
    flashTime_ = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
  }

  void wake() {
    // Restarted at most every tenth of the delay: a burst of typing does not restart a timer per key.
    if (!timer_.isActive() || timer_.remainingTime() < timer_.interval() * 9 / 10) timer_.start();
    if (flashTime_ == 0) return;
    QStyleHints* hints = QGuiApplication::styleHints();
    // A flash time someone else set meanwhile stays.
    if (hints->cursorFlashTime() == 0) hints->setCursorFlashTime(flashTime_);
    flashTime_ = 0;
  }

  QTimer timer_;
  int flashTime_ = 0;  // the flash time to bring back, while resting
};

}  // namespace

void installCaretRest(QApplication& application, std::chrono::milliseconds after) {
  static QPointer<CaretRest> installed;
  if (!installed) installed = new CaretRest(application);
  installed->setDelay(after);
}

}  // namespace kadrill
