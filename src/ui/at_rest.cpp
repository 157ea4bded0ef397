#include "ui/at_rest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

namespace kadrill {
namespace {

class AtRest final : public QObject {
 public:
  AtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest) : QObject(owner), work_(std::move(work)) {
    timer_.setSingleShot(true);
    timer_.setInterval(rest);
    connect(&timer_, &QTimer::timeout, this, &AtRest::run);
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
      case QEvent::InputMethod:
        timer_.start();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void run() {
    // Watching ends before the work: the filter sees every event of the application.
    QCoreApplication::instance()->removeEventFilter(this);
    const std::function<void()> work = std::move(work_);
    deleteLater();
    work();
  }

  std::function<void()> work_;
  QTimer timer_;
};

}  // namespace

void runOnceAtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest) {
  new AtRest(owner, std::move(work), rest);
}

}  // namespace kadrill
