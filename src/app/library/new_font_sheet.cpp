/*
 * Builds the sheet that starts a font, and the capsule button it uses for Cancel. A stepper change
 * goes into grid_, and gridChanged then writes grid_ back to the steppers and the preview, so the
 * grid decides what is shown. Name edits do not touch the grid: they go straight out through
 * setName. Buttons and shortcuts end in confirm or cancel, which share one flag, so the first of
 * them to run settles the sheet.
 */
#include "app/library/new_font_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "app/library/grid_shape_preview.h"
#include "app/rounded_control_box.h"
#include "ui/command_table.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/primary_action_button.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QLabel* fontLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* l = plainLabel(text, parent);
  l->setFont(font);
  return l;
}

void setSecondary(QWidget* widget) { followShade(widget, StudioForeground::secondary); }

}  // namespace

StudioSheetButton::StudioSheetButton(const QString& title, bool prominent, QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent) {
  setFont(studioFont(13, prominent ? QFont::DemiBold : QFont::Medium));
  setCursor(Qt::PointingHandCursor);
}

// The width is the text plus 15 pixels on either side, and 22 more for an icon and its gap: a text
// 50 wide asks for 80, or 102 with an icon. paintEvent repeats the icon sum, so the two must
// change together.
QSize StudioSheetButton::sizeHint() const {
  const int iconWidth = icon().isNull() ? 0 : 16 + 6;
  return {fontMetrics().horizontalAdvance(text()) + iconWidth + 30, 32};
}

void StudioSheetButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) {
    // Scaling works from the origin, so the origin moves to the middle and back. The pressed
    // button then shrinks evenly instead of sliding towards its top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(0.97, 0.97);
    painter.translate(-width() / 2.0, -height() / 2.0);
  }
  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  if (prominent_) {
    painter.fillPath(capsule, studioColor(StudioColor::accent, palette()));
    if (isDown()) painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.12f));
  } else {
    painter.fillPath(capsule, studioPrimary(palette(), isDown() ? 0.14 : 0.07));
  }
  const QColor ink = prominent_ ? QColor(Qt::white) : studioPrimary(palette(), 0.85);
  painter.setPen(ink);
  painter.setFont(font());
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int iconWidth = icon().isNull() ? 0 : 16 + 6;
  // Icon and text are centred as one group: 100 wide with a text of 50 and an icon starts at 14,
  // and the text follows at 36.
  int x = (width() - textWidth - iconWidth) / 2;
  if (!icon().isNull()) {
    icon().paint(&painter, QRect(x, (height() - 16) / 2, 16, 16));
    x += iconWidth;
  }
  // The text is left aligned from x, so the two spare pixels at the right do not push it off
  // centre.
  painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

NewFontSheet::NewFontSheet(std::string name, std::function<void(std::string)> setName, std::function<void(int, int, int)> create,
                           std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), create_action_(std::move(create)), dismiss_(std::move(dismiss)) {
  setWindowTitle(QStringLiteral("New font"));
  setFixedWidth(sheetWidth);
  // paintEvent fills the background itself.
  setAutoFillBackground(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 26, 26, 26);
  column->setSpacing(0);

  auto* kicker = fontLabel(QStringLiteral("NEW PROJECT"), studioFont(10, QFont::Bold), this);
  QFont kickerFont = kicker->font();
  kickerFont.setFamily(QStringLiteral("monospace"));
  kickerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  kicker->setFont(kickerFont);
  followShade(kicker, shadeOf(StudioColor::accent));
  column->addWidget(kicker);
  column->addSpacing(5);
  auto* title = fontLabel(QStringLiteral("New font"), studioFont(24, QFont::DemiBold), this);
  QFont titleFont = title->font();
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
  title->setFont(titleFont);
  column->addWidget(title);
  column->addSpacing(20);

  auto* nameBox = new RoundedControlBox(9, this);
  nameBox->setFixedHeight(34);
  auto* nameRow = new QHBoxLayout(nameBox);
  nameRow->setContentsMargins(11, 0, 11, 0);
  name_ = new QLineEdit(QString::fromStdString(name), nameBox);
  name_->setPlaceholderText(QStringLiteral("Name"));
  name_->setFrame(false);
  name_->setFont(studioFont(14));
  name_->setAccessibleName(QStringLiteral("Name"));
  // With a transparent base and no frame, the box behind the field shows through as its
  // background.
  QPalette clear = name_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  name_->setPalette(clear);
  nameRow->addWidget(name_);
  // Connected after the field got its first text, so the starting name is not reported back as an
  // edit. Later changes are reported, also those made by code.
  connect(name_, &QLineEdit::textChanged, this, [setName = std::move(setName)](const QString& text) {
    if (setName) setName(text.toStdString());
  });
  column->addWidget(nameBox);
  column->addSpacing(18);

  auto* note = fontLabel(QStringLiteral("The grid can be changed at any time — when in doubt, just start. Later changes shift every glyph, "
                                        "anchored to the baseline; pixels outside the new grid are lost."),
                         studioFont(TextStyle::callout), this);
  note->setWordWrap(true);
  setSecondary(note);
  column->addWidget(note);
  column->addSpacing(16);

  preview_ = new GridShapePreview(grid_.width(), grid_.height(), grid_.descenders(), 150, this);
  column->addWidget(preview_);
  column->addSpacing(10);

  // Appends one labelled row to the column and returns its stepper. The unit is copied into the
  // formatter, which outlives this call: 8 with "cells" reads "8 cells".
  auto makeRow = [this, column](const QString& titleText, int minimum, int maximum, int value, const QString& unit) {
    auto* box = new RoundedControlBox(8, this);
    box->setFixedHeight(30);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(11, 0, 11, 0);
    row->setSpacing(10);
    row->addWidget(fontLabel(titleText, studioFont(13), box));
    row->addStretch(1);
    auto* stepper = new FormStepper(
        minimum, maximum, 1, [unit](int v) { return QString::number(v) + QLatin1Char(' ') + unit; }, box);
    stepper->setAccessibleName(titleText);
    // The values are figures in a column of rows: monospaced, so "8" and "11" line up.
    QFont valueFont = studioFont(13);
    valueFont.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-pitch font where the family name finds none.
    valueFont.setStyleHint(QFont::Monospace);
    stepper->valueLabel()->setFont(valueFont);
    setSecondary(stepper->valueLabel());
    // Nothing listens to valueChanged yet, so the first value does not run back into the grid.
    stepper->setValue(value);
    row->addWidget(stepper);
    column->addWidget(box);
    return stepper;
  };
  width_ = makeRow(QStringLiteral("Width"), NewFontGrid::minWidth, NewFontGrid::maxWidth, grid_.width(), QStringLiteral("cells"));
  column->addSpacing(8);
  height_ = makeRow(QStringLiteral("Height"), NewFontGrid::minHeight, NewFontGrid::maxHeight, grid_.height(), QStringLiteral("cells"));
  column->addSpacing(8);
  // The upper end follows the height (gridChanged sets it).
  descenders_ =
      makeRow(QStringLiteral("Descenders"), 0, NewFontGrid::descenderBound(grid_.height()), grid_.descenders(), QStringLiteral("rows"));
  // The three handlers store the value first and refresh everything after, because one change can
  // move another control: the height also sets the upper end of the descenders.
  connect(width_, &FormStepper::valueChanged, this, [this](int v) {
    grid_.setWidth(v);
    gridChanged();
  });
  connect(height_, &FormStepper::valueChanged, this, [this](int v) {
    grid_.setHeight(v);
    gridChanged();
  });
  connect(descenders_, &FormStepper::valueChanged, this, [this](int v) {
    grid_.setDescenders(v);
    gridChanged();
  });
  column->addSpacing(24);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  cancel_ = new StudioSheetButton(QStringLiteral("Cancel"), false, this);
  create_ = new PrimaryActionButton(
      QStringLiteral("Create and start drawing"), "pencil.and.outline", true, [this] { confirm(); }, this);
  // Tab stops like every control, so a screen reader hears that they are there; Return on either
  // presses it (elsewhere in the sheet Return creates the font).
  cancel_->setAutoDefault(true);
  // Outside a dialog too, a QPushButton answers Return with a click only when it is auto default
  // or default; eventFilter relies on this.
  create_->setAutoDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &NewFontSheet::cancel);
  cancel_->installEventFilter(this);
  create_->installEventFilter(this);
  // The shortcut works while the focus is in the sheet or one of its children, which includes the
  // name field.
  commandShortcut({.id = "newfont.create",
                   .title = "Create and start drawing",
                   .keys = {"Return", "Enter"},
                   .keyScope = KeyScope::sheet,
                   .listed = false,
                   .run = [this] { confirm(); }},
                  *this, Qt::WidgetWithChildrenShortcut);
  commandShortcut({.id = "newfont.cancel",
                   .title = "Cancel",
                   .keys = {"Esc"},
                   .keyScope = KeyScope::sheet,
                   .listed = false,
                   .run = [this] { cancel(); }},
                  *this, Qt::WidgetWithChildrenShortcut);
  buttons->addWidget(cancel_);
  buttons->addSpacing(12);
  buttons->addStretch(1);
  // Against the spacer's stretch of 1, this gives the button nearly all the spare width.
  buttons->addWidget(create_, 1000);  // as wide as the row allows, up to its 300
  column->addLayout(buttons);
  // Needs the preview and all three steppers, so it comes after they are built.
  gridChanged();
}

// The signals stay blocked until the end of the method. Otherwise each setValue could come back
// through its handler and start another refresh in the middle of this one.
void NewFontSheet::gridChanged() {
  // The steppers show what the grid holds; lowering the height may have lowered the descenders.
  const QSignalBlocker blockWidth(width_), blockHeight(height_), blockDescenders(descenders_);
  width_->setValue(grid_.width());
  height_->setValue(grid_.height());
  // The range comes before the value, so that the value is set against the bound of the new height
  // and not the old one.
  descenders_->setRange(0, NewFontGrid::descenderBound(grid_.height()));
  descenders_->setValue(grid_.descenders());
  preview_->setGrid(grid_.width(), grid_.height(), grid_.descenders());
}

void NewFontSheet::confirm() {
  if (confirmed_) return;
  // Set before the callbacks run, so a second Return or click that arrives during them does
  // nothing.
  confirmed_ = true;
  // Grid and callback are copied to locals because dismiss_ may take the sheet down; no member is
  // read after that call.
  const NewFontGrid grid = grid_;
  auto create = create_action_;
  if (dismiss_) dismiss_();
  if (create) create(grid.width(), grid.height(), grid.descenders());
}

void NewFontSheet::cancel() {
  if (confirmed_) return;
  // The flag is shared with confirm: a cancelled sheet can no longer create a font, and a
  // dismissal that leads back here is not repeated.
  confirmed_ = true;
  if (dismiss_) dismiss_();
}

// Accepting a ShortcutOverride tells Qt that the focused widget wants the key itself. The key then
// arrives as an ordinary press, which the button turns into a click, and the sheet's shortcut
// stays silent.
bool NewFontSheet::eventFilter(QObject* watched, QEvent* event) {
  // Return on a button presses that button, before the sheet's Return creates the font.
  if (event->type() == QEvent::ShortcutOverride && (watched == cancel_ || watched == create_)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier, so that one is ignored. Return with
    // Shift or Ctrl is not claimed here.
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void NewFontSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // With this reason QLineEdit does not select its whole text, as it would after Tab, so typing
  // does not replace the name.
  name_->setFocus(Qt::OtherFocusReason);
}

void NewFontSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(StudioColor::surface, palette()));
}

}  // namespace kadrill

#include "moc_new_font_sheet.cpp"
