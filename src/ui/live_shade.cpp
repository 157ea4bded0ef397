#include "ui/live_shade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <string>

#include "ui/symbols.h"

namespace kadrill {
namespace {

class PaletteFollower final : public QObject {
 public:
  PaletteFollower(QWidget* widget, const QString& key, std::function<void(const QPalette&)> apply)
      : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    setObjectName(key);
    run();
    widget->installEventFilter(this);
  }

  void run() {
    queued_ = false;
    applying_ = true;
    apply_(widget_->parentWidget() ? widget_->parentWidget()->palette() : QApplication::palette(widget_));
    applying_ = false;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A change reaches the widgets one by one: work the colours out once all have it. A change
    // this follower makes itself is no reason to run again.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !queued_ && !applying_) {
      queued_ = true;
      QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void(const QPalette&)> apply_;
  bool queued_ = false;
  bool applying_ = false;
};

void setRoles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour) {
  QPalette palette = widget->palette();
  bool same = true;
  for (QPalette::ColorRole role : roles) same = same && palette.color(role) == colour && palette.isBrushSet(QPalette::Active, role);
  if (same) return;
  for (QPalette::ColorRole role : roles) palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

void followPalette(QWidget* widget, std::string_view key, std::function<void(const QPalette& natural)> apply) {
  const QString name = QStringLiteral("followPalette:") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (auto* old : widget->findChildren<PaletteFollower*>(name, Qt::FindDirectChildrenOnly)) delete old;
  new PaletteFollower(widget, name, std::move(apply));
}

void followShade(QWidget* widget, ShadeOf shade) {
  followPalette(widget, "text", [widget, shade = std::move(shade)](const QPalette& natural) {
    setRoles(widget, {QPalette::WindowText, QPalette::ButtonText}, shade(natural));
  });
}

void followShade(QWidget* widget, StudioForeground shade) { followShade(widget, shadeOf(shade)); }

void followRole(QWidget* widget, QPalette::ColorRole role, ShadeOf shade) {
  followPalette(widget, "role" + std::to_string(static_cast<int>(role)),
                [widget, role, shade = std::move(shade)](const QPalette& natural) { setRoles(widget, {role}, shade(natural)); });
}

void followIcon(QAbstractButton* button, std::string_view symbol, ShadeOf shade) {
  followPalette(button, "icon", [button, symbol = std::string(symbol), shade = std::move(shade)](const QPalette& natural) {
    if (auto icon = symbolIcon(symbol, shade(natural))) button->setIcon(*icon);
  });
}

void followIcon(QAbstractButton* button, std::string_view symbol, StudioForeground shade) { followIcon(button, symbol, shadeOf(shade)); }

void followSymbol(QLabel* label, std::string_view symbol, QSize size, ShadeOf shade) {
  followPalette(label, "symbol", [label, symbol = std::string(symbol), size, shade = std::move(shade)](const QPalette& natural) {
    const qreal ratio = label->devicePixelRatioF();
    if (auto image = symbolImage(symbol, shade(natural), (QSizeF(size) * ratio).toSize())) {
      QPixmap pixmap = QPixmap::fromImage(*image);
      pixmap.setDevicePixelRatio(ratio);
      label->setPixmap(pixmap);
    }
  });
}

void followStyleSheet(QWidget* widget, std::function<QString(const QPalette& natural)> sheet) {
  followPalette(widget, "styleSheet", [widget, sheet = std::move(sheet)](const QPalette& natural) {
    const QString text = sheet(natural);
    if (widget->styleSheet() != text) widget->setStyleSheet(text);
  });
}

ShadeOf shadeOf(StudioForeground shade) {
  return [shade](const QPalette& palette) { return studioForeground(shade, palette); };
}

ShadeOf shadeOf(StudioColor color) {
  return [color](const QPalette& palette) { return studioColor(color, palette); };
}

ShadeOf shadeOf(QPalette::ColorRole role) {
  return [role](const QPalette& palette) { return palette.color(role); };
}

ShadeOf fixedShade(QColor colour) {
  return [colour](const QPalette&) { return colour; };
}

}  // namespace kadrill
