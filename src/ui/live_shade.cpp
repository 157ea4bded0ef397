#include "ui/live_shade.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kadrill {
namespace {

class ShadeFollower final : public QObject {
 public:
  ShadeFollower(QWidget* widget, ShadeOf shade) : QObject(widget), widget_(widget), shade_(std::move(shade)) {
    apply();
    widget->installEventFilter(this);
  }

  void apply() {
    queued_ = false;
    const QPalette natural = widget_->parentWidget() ? widget_->parentWidget()->palette() : QApplication::palette(widget_);
    const QColor ink = shade_(natural);
    QPalette palette = widget_->palette();
    if (palette.color(QPalette::WindowText) == ink && palette.color(QPalette::ButtonText) == ink) return;
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    widget_->setPalette(palette);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A change reaches the widgets one by one: work the shade out once all have it.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !queued_) {
      queued_ = true;
      QTimer::singleShot(0, this, [this] { apply(); });
    }
    return false;
  }

 private:
  QWidget* widget_;
  ShadeOf shade_;
  bool queued_ = false;
};

}  // namespace

void followShade(QWidget* widget, ShadeOf shade) {
  if (auto* old = widget->findChild<ShadeFollower*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  new ShadeFollower(widget, std::move(shade));
}

void followShade(QWidget* widget, StudioForeground shade) {
  followShade(widget, [shade](const QPalette& palette) { return studioForeground(shade, palette); });
}

}  // namespace kadrill
