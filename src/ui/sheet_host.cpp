#include "ui/sheet_host.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/activation_return.h"
#include "ui/command_table.h"
#include "ui/edit_menu.h"
#include "ui/form_kit.h"
#include "ui/rounded_shadow.h"
#include "ui/studio_colors.h"

namespace kadrill {

namespace {

constexpr int sheetRadius = 12;
// The card's drop shadow (black at 60 of 255, blurred 24, 6 down, a little inside the card's
// outline so that the card covers all of the shape itself), drawn below the card: drawn by a
// graphics effect on the card itself, it would make the whole card again into a blurred picture at
// every repaint of anything on it (each press of a button or a toggle).
RoundedShadowLook cardShadow() {
  return {.radius = sheetRadius, .colour = QColor(0, 0, 0, 60), .blur = 24, .offset = QPointF(0, 6), .inset = 1};
}

constexpr const char* sheetRoleProperty = "kadrillSheetRole";

// The sheet's card: the surface colour in a rounded rectangle, with the title bar when asked.
class SheetFrame final : public QWidget {
 public:
  SheetFrame(QWidget* parent, QWidget* sheet, const SheetOptions& options) : QWidget(parent), sheet_(sheet), title_(options.title) {
    setProperty(sheetRoleProperty, static_cast<int>(options.alert ? QAccessible::AlertMessage : QAccessible::Dialog));
  }
  // What it is called: the title bar's title, else the sheet's window title, else its name.
  QString title() const {
    if (!title_.isEmpty() || !sheet_) return title_;
    return sheet_->windowTitle().isEmpty() ? sheet_->accessibleName() : sheet_->windowTitle();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), sheetRadius, sheetRadius);
    painter.fillPath(shape, studioColor(StudioColor::surface, palette()));
    painter.strokePath(shape, QPen(studioPrimary(palette(), 0.08), 1));
  }

 private:
  QPointer<QWidget> sheet_;
  QString title_;
};

class SheetFrameAccessible final : public QAccessibleWidget {
 public:
  explicit SheetFrameAccessible(SheetFrame* frame)
      : QAccessibleWidget(frame, static_cast<QAccessible::Role>(frame->property(sheetRoleProperty).toInt())) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<SheetFrame*>(widget())->title();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* sheetFrameFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->property(sheetRoleProperty).isValid()) return new SheetFrameAccessible(static_cast<SheetFrame*>(widget));
  return nullptr;
}

}  // namespace

// One presented sheet: the backdrop over everything below, the card centred on it.
class SheetLayer final : public QWidget {
 public:
  SheetLayer(QWidget* parent, QWidget* sheet, SheetHost::Options options) : QWidget(parent), sheet_(sheet), options_(std::move(options)) {
    setAttribute(Qt::WA_NoMousePropagation);
    static const bool installed = [] {
      QAccessible::installFactory(sheetFrameFactory);
      return true;
    }();
    (void)installed;
    frame_ = new SheetFrame(this, sheet, options_);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.title.isEmpty() || options_.onCancel || options_.onConfirm) column->addWidget(makeTitleBar());
    column->addWidget(sheet);
    bindKeys();
  }

  QWidget* sheet() const { return sheet_; }
  QWidget* frame() const { return frame_; }
  QPushButton* confirmButton() const { return confirm_; }
  // Where the keyboard focus was when the sheet came up; it returns there when the sheet goes.
  QPointer<QWidget> focusBefore;
  // Takes the sheet away when Escape finds no button of its own to press.
  std::function<void()> onEscape;

  void layOut() {
    setGeometry(parentWidget()->rect());
    QSize size = frame_->sizeHint().expandedTo(frame_->minimumSizeHint());
    size = size.boundedTo(this->size());
    frame_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    update();  // the shadow reaches beyond the card
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 56));
    shadow_.draw(painter, QRectF(frame_->geometry()), devicePixelRatioF());
  }

  void mousePressEvent(QMouseEvent* event) override {
    // The press is the backdrop's whatever happens: it never reaches the content below.
    event->accept();
    // A press inside the card that no widget took (a label, empty space) bubbles up to here; only
    // one outside the card is an outside click.
    if (frame_->geometry().contains(event->position().toPoint())) return;
    const bool button = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    if (button && options_.onOutsideClick) {
      const auto action = options_.onOutsideClick;  // the action may dismiss this layer
      action();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

  // Tab and Shift+Tab go round the sheet's own controls: the window's chain, which runs on into
  // the content beneath (and to controls made after the sheet came up), is followed only through
  // the sheet, so the keyboard never passes a control beneath on its way.
  bool focusNextPrevChild(bool next) override {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return QWidget::focusNextPrevChild(next);
    for (QWidget* candidate = step(focus, next); candidate && candidate != focus; candidate = step(candidate, next)) {
      if (takesTab(candidate, focus, next)) {
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
    return true;  // the only control: the keyboard stays on it
  }

 private:
  // The sheet's Return and Escape are rows of the command table, bound on the layer for the card
  // and everything in it: Return and keypad Enter press the title bar's confirm button, Escape
  // leaves. A key the sheet binds itself stays its own. A control that takes one of these keys
  // itself claims it before any shortcut, as a multi-line editor does Return.
  void bindKeys() {
    if (confirm_ && !sheetBinds(QKeySequence(Qt::Key_Return)))
      commandShortcut({.id = "sheet.confirm",
                       .title = confirm_->text().toStdString(),
                       .keys = {"Return", "Enter"},
                       .keyScope = KeyScope::sheet,
                       .listed = false,
                       .run =
                           [this] {
                             if (confirm_->isEnabled()) confirm_->click();
                           }},
                      *this, Qt::WidgetWithChildrenShortcut);
    if (!sheetBinds(QKeySequence(Qt::Key_Escape)))
      commandShortcut({.id = "sheet.leave",
                       .title = "Close",
                       .keys = {"Esc"},
                       .keyScope = KeyScope::sheet,
                       .listed = false,
                       .run = [this] { escape(); }},
                      *this, Qt::WidgetWithChildrenShortcut);
  }

  // Whether a binding made inside the sheet holds the key.
  bool sheetBinds(const QKeySequence& key) const {
    for (const CommandTable::Entry& entry : CommandTable::shared().entries()) {
      if (!keySequences(entry.row).contains(key)) continue;
      for (QWidget* place : bindingPlaces(entry.binder))
        if (place == sheet_ || sheet_->isAncestorOf(place)) return true;
    }
    return false;
  }

  // Escape leaves every sheet as its own way out would: "Cancel", else its "Done", else the host
  // takes it away (its presenter hears of that as of any other dismissal).
  void escape() {
    if (cancel_) {
      cancel_->click();
      return;
    }
    if (QAbstractButton* done = doneButton()) {
      done->click();
      return;
    }
    if (onEscape) onEscape();
  }

  QAbstractButton* doneButton() const {
    if (confirm_ && confirm_->isEnabled() && confirm_->text() == QLatin1String("Done")) return confirm_;
    for (QAbstractButton* button : sheet_->findChildren<QAbstractButton*>()) {
      if (button->text() == QLatin1String("Done") && button->isVisibleTo(this) && button->isEnabled()) return button;
    }
    return nullptr;
  }

  static QWidget* step(QWidget* widget, bool next) { return next ? widget->nextInFocusChain() : widget->previousInFocusChain(); }

  // Whether Tab stops at the candidate inside this sheet, as the window's own Tab would: a
  // control that takes Tab, on show and enabled; a control that hands its focus to a part of
  // itself (a spin box to its field) is entered once, from either side.
  bool takesTab(QWidget* candidate, QWidget* focus, bool next) const {
    if (!isAncestorOf(candidate) || !candidate->isVisibleTo(this) || !candidate->isEnabled()) return false;
    QWidget* proxy = candidate->focusProxy();
    while (proxy && proxy->focusProxy()) proxy = proxy->focusProxy();
    if (!((proxy ? proxy : candidate)->focusPolicy() & Qt::TabFocus)) return false;
    if (proxy && (proxy == focus || (next ? proxy->isAncestorOf(candidate) : candidate->isAncestorOf(proxy)))) return false;
    return true;
  }

  QWidget* makeTitleBar() {
    auto* bar = new QWidget(frame_);
    const FormBarParts parts = makeFormBar(bar, {.title = options_.title,
                                                 .layout = FormBar::Layout::titleCentred,
                                                 .onCancel = options_.onCancel,
                                                 .confirmTitle = options_.confirmTitle,
                                                 .onConfirm = options_.onConfirm});
    bar->setLayout(parts.row);
    cancel_ = parts.cancel;
    confirm_ = parts.confirm;
    return bar;
  }

  QWidget* sheet_;
  SheetHost::Options options_;
  QWidget* frame_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* confirm_ = nullptr;
  RoundedShadow shadow_{cardShadow()};
};

namespace {

// The focus goes to the sheet's first widget that takes it by Tab, else to the layer itself, where
// the sheet's Return and Escape answer.
void focusFirstIn(SheetLayer* layer) {
  QWidget* frame = layer->frame();
  for (QWidget* candidate = frame->nextInFocusChain(); candidate && frame->isAncestorOf(candidate);
       candidate = candidate->nextInFocusChain()) {
    if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
      candidate->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  layer->setFocus(Qt::OtherFocusReason);
}

}  // namespace

namespace {
const char* const passesSheets = "kadrillPassesSheets";
}  // namespace

void SheetHost::letShortcutPassSheets(QObject* action) { action->setProperty(passesSheets, true); }

SheetHost::SheetHost(QWidget* content) : QObject(content), content_(content) {
  content->installEventFilter(this);
  // Shortcuts are sent to their action or shortcut object, wherever it lives.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusInTopSheet(now); });
}

SheetHost::~SheetHost() {
  qApp->removeEventFilter(this);
  if (content_) content_->removeEventFilter(this);
}

SheetHost::Dismiss SheetHost::present(QWidget* sheet, Options options) {
  auto* layer = new SheetLayer(content_, sheet, std::move(options));
  layer->focusBefore = QApplication::focusWidget();
  layer->onEscape = [host = QPointer<SheetHost>(this), guarded = QPointer<QWidget>(sheet)] {
    if (host && guarded) host->dismiss(guarded);
  };
  layers_.emplace_back(layer);
  layer->layOut();
  // Raised while still hidden. Raised once shown, it was marked for repainting whole at once, and a
  // repaint already asked for (the hovered button's, when the click follows the pointer's arrival)
  // drew it, with the whole window under its translucent backdrop, before the requests to be drawn
  // that each of its widgets posts as it shows drew all of it again. On top before it shows, it is
  // drawn once, by those requests.
  layer->raise();
  layer->show();
  // Said as it comes on screen: a screen reader reads the dialog's name before the focused control.
  QAccessibleEvent shown(layer->frame(), QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
  focusFirstIn(layer);
  return [host = QPointer<SheetHost>(this), guarded = QPointer<QWidget>(sheet)] {
    if (host && guarded) host->dismiss(guarded);
  };
}

void SheetHost::dismiss(QWidget* sheet) {
  SheetLayer* layer = layerOf(sheet);
  if (!layer) return;
  std::erase_if(layers_, [layer](const QPointer<SheetLayer>& entry) { return entry == layer || entry.isNull(); });
  // Hiding the focused sheet would hand the focus to the next widget in the chain, often a text
  // field far from where the user was, which would then swallow the window's single-key shortcuts.
  // The focus goes first, straight back to where it was, or, when that is gone, to where the
  // content says its keyboard goes (the sheet below, the font's page, the editor's canvas).
  const QPointer<QWidget> before = layer->focusBefore;
  QWidget* target = nullptr;
  if (SheetLayer* below = layers_.empty() ? nullptr : layers_.back().data()) {
    target = below->isAncestorOf(before) && before->isVisible() && before->isEnabled() ? before.data() : nullptr;
  } else if (before && before->isVisible() && before->isEnabled() && content_ && before->window() == content_->window()) {
    target = before;
  } else if (content_) {
    target = focusTargetIn(content_);
  }
  if (target) target->setFocus(Qt::OtherFocusReason);
  // Out of sight and out of reach at once; gone when control returns to the event loop.
  layer->hide();
  layer->deleteLater();
  if (!target && content_) content_->setFocus(Qt::OtherFocusReason);
  if (!layers_.empty()) keepFocusInTopSheet(QApplication::focusWidget());
  emit dismissed(sheet);
}

QWidget* SheetHost::topSheet() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (*it) return (*it)->sheet();
  }
  return nullptr;
}

QPushButton* SheetHost::confirmButton(QWidget* sheet) const {
  SheetLayer* layer = layerOf(sheet);
  return layer ? layer->confirmButton() : nullptr;
}

SheetLayer* SheetHost::layerOf(QWidget* sheet) const {
  for (const QPointer<SheetLayer>& layer : layers_) {
    if (layer && layer->sheet() == sheet) return layer;
  }
  return nullptr;
}

void SheetHost::keepFocusInTopSheet(QWidget* now) {
  SheetLayer* top = nullptr;
  for (auto it = layers_.rbegin(); it != layers_.rend() && !top; ++it) top = *it;
  if (!top || !now || now == top || top->isAncestorOf(now)) return;
  // Only widgets of this window are held back; other windows keep their own focus.
  if (now->window() != top->window()) return;
  focusFirstIn(top);
}

bool SheetHost::reachesBeneathTopSheet(QObject* owner) const {
  SheetLayer* top = nullptr;
  for (auto it = layers_.rbegin(); it != layers_.rend() && !top; ++it) top = *it;
  if (!top || !content_ || owner->property(passesSheets).toBool()) return false;
  // Only shortcuts and actions are held back; a button's own key is not.
  if (!qobject_cast<QShortcut*>(owner) && !qobject_cast<QAction*>(owner)) return false;
  bool inThisWindow = false;
  for (QWidget* place : bindingPlaces(owner)) {
    if (place == top || top->isAncestorOf(place)) return false;  // the sheet's own
    // A menu's items live in the window the menu drops from.
    QWidget* widget = place;
    while (widget->isWindow() && widget->parentWidget() && (widget->windowType() == Qt::Popup)) widget = widget->parentWidget();
    if (widget->window() == content_->window()) inThisWindow = true;
  }
  return inThisWindow;
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut && !layers_.empty()) {
    // The Edit menu's keys act on the focus, which stays inside the sheet.
    if (!isEditMenuKey(static_cast<QShortcutEvent*>(event)->key()) && reachesBeneathTopSheet(watched)) return true;
    return QObject::eventFilter(watched, event);
  }
  if (watched == content_ && event->type() == QEvent::Resize) {
    for (const QPointer<SheetLayer>& layer : layers_) {
      if (layer) layer->layOut();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_sheet_host.cpp"
