#pragma once
// The pressed item of an item view, for delegates that draw a press: item views set no pressed
// state on the items they paint, so this follows the view's mouse events. Pressing an item
// animates it in (the chip style's ease-out, at once with reduced motion); moving off it while
// the button is held lets go, as a button does, and moving back presses again.

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <memory>

class QAbstractItemView;
class QWidget;

namespace kadrill {

class PressProgress;

class ItemPressTracker : public QObject {
  Q_OBJECT

 public:
  ItemPressTracker(QAbstractItemView* view, int milliseconds);
  ~ItemPressTracker() override;
  // How far the item is pressed: 0 released, 1 pressed, in between while it animates.
  double progress(const QModelIndex& index) const;
  PressProgress& press() { return *press_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* view_;
  QWidget* viewport_;
  std::unique_ptr<PressProgress> press_;
  // The item last pressed; it keeps its progress while it eases back out.
  QPersistentModelIndex pressed_;
  bool holding_ = false;
};

}  // namespace kadrill
