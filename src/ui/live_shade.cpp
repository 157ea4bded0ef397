#include "ui/live_shade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "ui/symbols.h"

namespace kadrill {
namespace {

class PaletteFollower final : public QObject {
  Q_OBJECT

 public:
  // `whenShown`: the colours are worked out only while the widget is on screen, and at its showing
  // if they changed (or were never worked out) while it was hidden.
  PaletteFollower(QWidget* widget, const QString& key, std::function<void(const QPalette&)> apply, bool whenShown = false)
      : QObject(widget), widget_(widget), apply_(std::move(apply)), whenShown_(whenShown) {
    setObjectName(key);
    run();
    widget->installEventFilter(this);
    watchParent();
  }

  // `now`: also while the widget is hidden.
  void run(bool now = false) {
    queued_ = false;
    waiting_ = whenShown_ && !now && !widget_->isVisible();
    if (waiting_) return;
    applying_ = true;
    apply_(widget_->parentWidget() ? widget_->parentWidget()->palette() : QApplication::palette(widget_));
    applying_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The parent's palette is the natural one: its change is reason enough, also for a widget
    // under a style sheet, whose own palette the style sheet holds fixed.
    if (watched != widget_) {
      if (watched == parent_ && event->type() == QEvent::PaletteChange) queue();
      return false;
    }
    if (event->type() == QEvent::ParentChange) watchParent();
    // Before its first paint.
    if (event->type() == QEvent::Show && waiting_) run();
    // A change reaches the widgets one by one: work the colours out once all have it. A change
    // this follower makes itself is no reason to run again. A widget under a style sheet takes
    // no PaletteChange of its own when the application's palette changes, only the application's.
    const QEvent::Type type = event->type();
    const bool changed = type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange ||
                         type == QEvent::ParentChange;
    if (changed && !applying_) queue();
    return false;
  }

 public:
  void watchParent() {
    if (parent_ == widget_->parentWidget()) return;
    if (parent_) parent_->removeEventFilter(this);
    parent_ = widget_->parentWidget();
    if (parent_) parent_->installEventFilter(this);
  }

  QWidget* widget() const { return widget_; }
  bool waiting() const { return waiting_; }

  void queue() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] { run(); });
  }

 private:
  QWidget* widget_;
  QPointer<QWidget> parent_;
  std::function<void(const QPalette&)> apply_;
  bool whenShown_ = false;
  bool waiting_ = false;  // hidden since the colours last needed working out
  bool queued_ = false;
  bool applying_ = false;
};

const QString followerPrefix = QStringLiteral("followPalette:");
const QString watchName = QStringLiteral("followPalette.applicationWatch");

// A widget under a style sheet takes no PaletteChange when the application's palette changes;
// the application itself always takes an ApplicationPaletteChange. One watch on it queues every
// follower then.
class ApplicationPaletteWatch final : public QObject {
 public:
  explicit ApplicationPaletteWatch(QCoreApplication* application) : QObject(application) {
    setObjectName(watchName);
    application->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
      for (QWidget* widget : QApplication::allWidgets()) {
        // A style sheet fixes the palette of its widget, and so of everything inside it, as it
        // was when the sheet was set: set again, it starts from the new palette.
        if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
        for (QObject* child : widget->children()) {
          if (child->objectName().startsWith(followerPrefix)) static_cast<PaletteFollower*>(child)->queue();
        }
      }
    }
    return false;
  }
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

namespace {

void follow(QWidget* widget, std::string_view key, std::function<void(const QPalette& natural)> apply, bool whenShown) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application && !application->findChild<QObject*>(watchName, Qt::FindDirectChildrenOnly)) new ApplicationPaletteWatch(application);
  const QString name = followerPrefix + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (auto* old : widget->findChildren<PaletteFollower*>(name, Qt::FindDirectChildrenOnly)) delete old;
  new PaletteFollower(widget, name, std::move(apply), whenShown);
}

}  // namespace

void followPalette(QWidget* widget, std::string_view key, std::function<void(const QPalette& natural)> apply) {
  follow(widget, key, std::move(apply), false);
}

void drawSymbolsAhead(QWidget* root) {
  for (PaletteFollower* follower : root->findChildren<PaletteFollower*>())
    if (follower->waiting() && follower->widget()->isVisibleTo(root)) follower->run(true);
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
  // A symbol's first drawing reads and renders its theme file: a screen's symbols that are hidden
  // (a note that does not apply, a status line, a hint for another tool) are drawn when they show.
  // Until then a clear picture of the same size holds their room, so nothing moves at the showing.
  const qreal ratio = label->devicePixelRatioF();
  if (label->pixmap().isNull()) {
    QPixmap room((QSizeF(size) * ratio).toSize());
    room.fill(Qt::transparent);
    room.setDevicePixelRatio(ratio);
    label->setPixmap(room);
  }
  follow(
      label, "symbol",
      [label, symbol = std::string(symbol), size, shade = std::move(shade)](const QPalette& natural) {
        const qreal ratio = label->devicePixelRatioF();
        if (auto image = symbolImage(symbol, shade(natural), (QSizeF(size) * ratio).toSize())) {
          QPixmap pixmap = QPixmap::fromImage(*image);
          pixmap.setDevicePixelRatio(ratio);
          label->setPixmap(pixmap);
        }
      },
      true);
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

#include "live_shade.moc"
