/*
 * Shows a line of proof text drawn in a given font, above the controls for its text and for the
 * word or spacing mode. Data runs in a circle: a click or an edit goes out through the actions,
 * and the strip takes on the new state when refresh is called with the resulting font and mode.
 * The proof line keeps its own copy of what it was last given, so it can repaint between
 * refreshes.
 */
#include "editor/screen/proof_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "render/display_list_qt.h"
#include "render/text_views.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

// The width is measured in the Medium weight, which the selected state draws with, plus 20 to
// leave 10 on either side of the centred title. It is fixed here, so selecting a segment doesn't
// shift its neighbour.
EditorChromeButton* segment(const QString& title, QWidget* parent) {
  const int width = QFontMetrics(studioFont(11, QFont::Medium)).horizontalAdvance(title) + 20;
  auto* button = new EditorChromeButton(EditorChromeButton::Look::proofSegment, QSize(width, 24), {}, parent);
  // The selection is read at each paint, so the weight follows setSelected without the label being
  // set again.
  button->setLabel([button, title](QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.setFont(studioFont(11, button->isSelected() ? QFont::Medium : QFont::Normal));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, title);
  });
  button->setAccessibleName(title);
  button->setText(title);
  return button;
}

}  // namespace

ProofLine::ProofLine(QWidget* parent) : QWidget(parent) {
  setFixedHeight(88);
  setAccessibleName(QStringLiteral("Proof line"));
}

// Without a text the accessible description is the same prompt that paintEvent draws, so both have
// to change together.
void ProofLine::show(const PixelFontDocument& font, std::optional<std::string> text) {
  font_ = font;
  text_ = std::move(text);
  setAccessibleDescription(text_ ? userText(*text_) : QString::fromUtf8(prompt));
  update();
}

void ProofLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Before the first call to show there is no font either, and the prompt stands in.
  if (!text_ || !font_) {
    painter.setFont(studioFont(TextStyle::callout));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.35f));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(prompt));
    return;
  }
  DisplayList list;
  const PixelTextPreview preview{*font_, *text_, 400, RenderColor{1, 1, 1, 1}, HorizontalAlignment::leading};
  preview.draw(list, width(), height());
  replay(list, painter);
}

ProofStrip::ProofStrip(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* panel = new RoundedFill([](const QPalette&) { return QColor(Qt::black); }, 12, this);  // the proof line on black
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(10, 10, 10, 10);
  line_ = new ProofLine(panel);
  panelLayout->addWidget(line_);
  column->addWidget(panel);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  textBox_ = new RoundedFill([](const QPalette& colours) { return studioColor(StudioColor::control, colours); }, 8, this);
  textBox_->setFixedHeight(28);
  auto* boxLayout = new QHBoxLayout(textBox_);
  boxLayout->setContentsMargins(10, 0, 10, 0);
  boxLayout->setSpacing(7);
  field_ = new QLineEdit(textBox_);
  field_->setFrame(false);
  field_->setPlaceholderText(QStringLiteral("Proof text"));
  field_->setAccessibleName(QStringLiteral("Proof text"));
  field_->setFont(studioFont(12));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  boxLayout->addWidget(field_, 1);
  clear_ = new QToolButton(textBox_);
  clear_->setAutoRaise(true);
  // Clicking the button leaves the keyboard focus where it is, so someone typing in the field can
  // go on after clearing.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setToolTip(QStringLiteral("Clear the proof text"));
  clear_->setAccessibleName(QStringLiteral("Clear proof text"));
  followIcon(clear_, "xmark.circle.fill", StudioForeground::tertiary);
  clear_->setIconSize(QSize(14, 14));
  clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  boxLayout->addWidget(clear_);
  // The text box and the caption have the same stretch and refresh shows just one of them, so
  // either fills the row and the picker keeps its place at the end.
  controls->addWidget(textBox_, 1);

  caption_ = plainLabel(QStringLiteral("The same stems around every glyph"), this);
  caption_->setFont(studioFont(11));
  caption_->setTextFormat(Qt::PlainText);
  followShade(caption_, StudioForeground::secondary);
  controls->addWidget(caption_, 1);

  auto* picker = new RoundedFill([](const QPalette& colours) { return studioPrimary(colours, 0.08); }, -1, this);
  auto* pickerLayout = new QHBoxLayout(picker);
  pickerLayout->setContentsMargins(2, 2, 2, 2);
  pickerLayout->setSpacing(0);
  word_ = segment(QStringLiteral("Word"), picker);
  spacing_ = segment(QStringLiteral("Spacing"), picker);
  pickerLayout->addWidget(word_);
  pickerLayout->addWidget(spacing_);
  picker->setAccessibleName(QStringLiteral("Proof mode"));
  controls->addWidget(picker);
  column->addLayout(controls);

  connect(word_, &QAbstractButton::clicked, this, [this] { actions_.writeMode(QStringLiteral("word")); });
  connect(spacing_, &QAbstractButton::clicked, this, [this] { actions_.writeMode(QStringLiteral("spacing")); });
  // The field isn't emptied here: it follows when refresh brings a font whose proof text is empty.
  connect(clear_, &QToolButton::clicked, this, [this] { actions_.writeProofText(""); });
  // textEdited reports the user's edits but not setText, so neither the correction below nor
  // refresh sets off another write.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string typed = text.toStdString();
    const std::string kept = EditorScreenText::limitedProofText(typed);
    if (kept != typed) {
      // Typing and pasting stop at the limit: the field shows what the document keeps.
      const int cursor = std::min(field_->cursorPosition(), static_cast<int>(QString::fromStdString(kept).size()));
      // setText moves the cursor to the end, so the position is read before it and put back after.
      // It is capped at the kept text's length in QString units, not bytes: with 10 kept, a cursor
      // at 12 goes to 10 and one at 4 stays.
      field_->setText(QString::fromStdString(kept));
      field_->setCursorPosition(cursor);
    }
    actions_.writeProofText(kept);
  });
}

void ProofStrip::refresh(const PixelFontDocument& font, const std::string& character, const QString& modeRaw) {
  const auto mode = EditorScreenText::proofMode(modeRaw.toStdString());
  const bool spacing = mode == EditorScreenText::ProofMode::spacing;
  line_->show(font, EditorScreenText::proofLineText(mode, font, character));
  textBox_->setVisible(!spacing);
  caption_->setVisible(spacing);
  word_->setSelected(!spacing);
  spacing_->setSelected(spacing);
  const QString text = QString::fromStdString(font.proofText);
  // What the user types comes back here through the document. Setting an equal text again would
  // throw the cursor to the end and drop the field's undo history in the middle of typing.
  if (field_->text() != text) field_->setText(text);
  clear_->setVisible(!font.proofText.empty());
}

}  // namespace kadrill

#include "moc_proof_strip.cpp"
