#include "ui/item_press_tracker.h"

#include <QAbstractItemView>
#include <QMouseEvent>

#include "ui/studio_style.h"

namespace kadrill {

ItemPressTracker::ItemPressTracker(QAbstractItemView* view, int milliseconds)
    : QObject(view), view_(view), viewport_(view->viewport()), press_(std::make_unique<PressProgress>(milliseconds, [this] {
        if (pressed_.isValid()) view_->viewport()->update(view_->visualRect(pressed_));
      })) {
  viewport_->installEventFilter(this);
}

ItemPressTracker::~ItemPressTracker() = default;

double ItemPressTracker::progress(const QModelIndex& index) const {
  return index.isValid() && pressed_.isValid() && index == QModelIndex(pressed_) ? press_->progress() : 0.0;
}

bool ItemPressTracker::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept, not asked of the view: the viewport's last events come while
  // the view is being destroyed, when it is no longer an item view.
  if (watched != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const QModelIndex index = view_->indexAt(mouse->position().toPoint());
      if (!index.isValid()) break;
      if (pressed_.isValid() && QModelIndex(pressed_) != index) {
        // Another item still easing out stops where it is.
        view_->viewport()->update(view_->visualRect(pressed_));
        press_->moveTo(0);
      }
      pressed_ = index;
      holding_ = true;
      press_->moveTo(1);
      break;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!holding_ || !(mouse->buttons() & Qt::LeftButton)) break;
      const bool over = pressed_.isValid() && view_->indexAt(mouse->position().toPoint()) == QModelIndex(pressed_);
      press_->moveTo(over ? 1 : 0);
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && holding_) {
        holding_ = false;
        press_->moveTo(0);
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace kadrill

#include "moc_item_press_tracker.cpp"
