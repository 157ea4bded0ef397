#pragma once
// Counts the events of one type that reach an object from the moment it is made, such as the
// requests to lay a window out again.

#include <QEvent>
#include <QObject>

namespace kadrill::test_support {

class EventCount final : public QObject {
 public:
  EventCount(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int count_ = 0;
};

}  // namespace kadrill::test_support
