/*
 * Lays out the spacing tab as a column of form sections and keeps them in step with the model. An
 * edit runs one way: a control's signal calls the model, the model writes the document, and
 * refresh() puts the new state into the widgets. While refresh() runs, syncing_ is set so that the
 * pickers and steppers do not take its values for edits. Two slow results, the list of drawn
 * characters and the kerning pair counts, may come from the background; until then the tab shows
 * itself without them, and their completion refreshes it.
 */
#include "screens/spacing/spacing_editor_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <set>
#include <utility>

#include "library/settings.h"
#include "platform/unicode.h"
#include "screens/kerning/editor_widgets.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

// Shared by the footer under the cell spacing and the note under the bearings, so both give the
// same words.
const QString quarterNote = QStringLiteral(
    "Quarter cells can look slightly soft when a cell is exactly one screen pixel. The BDF export rounds them to whole pixels.");

QLabel* shaded(const QString& text, TextStyle style, StudioForeground shade, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(studioFont(style));
  // Wrapping suits the notes; the short values at the end of a row turn it off again.
  label->setWordWrap(true);
  followShade(label, shade);
  return label;
}

// The glyph's margins and ink side by side, in proportion.
class AdvanceBar : public QWidget {
 public:
  AdvanceBar(SpacingEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 2, 2);
    // The segments are plain rectangles; the clip rounds the outer corners of the bar as a whole.
    painter.setClipPath(clip);
    QColor red(Qt::red);
    red.setAlphaF(0.7);
    QColor margin = studioColor(StudioColor::accent, palette());
    margin.setAlphaF(0.45);
    double x = 0;
    // Segments are asked for at paint time with the current width, so the bar fits after a resize
    // and a change needs no more than update(). They are laid from left to right without gaps.
    for (const auto& segment : model_.advanceBar(width())) {
      const QColor colour = segment.part == SpacingEditorModel::BarPart::negativeMark ? red
                            : segment.part == SpacingEditorModel::BarPart::margin     ? margin
                                                                                  : studioForeground(StudioForeground::primary, palette());
      painter.fillRect(QRectF(x, 0, segment.width, height()), colour);
      x += segment.width;
    }
  }

 private:
  SpacingEditorModel& model_;
};

}  // namespace

// refresh() reaches into the widgets of every section, so it comes last, after all of them are
// built. The two background helpers report back to this view: one through drawnMade(), the other
// straight to refresh().
SpacingEditorView::SpacingEditorView(FontBinding font, const SpacingPanelStart& start, Settings& settings,
                                     std::function<void()> openKerning, Scheduler* background, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<SpacingEditorModel>(std::move(font), start, &settings)),
      openKerning_(std::move(openKerning)),
      drawnMaking_(background, [this] { drawnMade(); }),
      countMaking_(background, [this] { refresh(); }) {
  // The tab's panel is narrow: a tighter form than a sheet's.
  const ScrollingForm form = layOutScrollingForm(this, {.name = QStringLiteral("Spacing")});
  QVBoxLayout* column = form.column;
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(14);
  QWidget* content = column->parentWidget();
  // A braced list is evaluated from left to right, so the sections are made in the order they are
  // shown.
  for (QWidget* section :
       {makeBetweenSection(content), makeWordsSection(content), makeCellSpacingSection(content), makeGlyphSection(content),
        makeControlSection(content), makeBearingsSection(content), makeKerningSection(content)})
    column->addWidget(section);
  column->addStretch(1);
  refresh();
}

// The glyph between control characters.
QWidget* SpacingEditorView::makeBetweenSection(QWidget* content) {
  auto* section = new FormSection(QString(), QString(), content);
  between_ = new ProofCanvas(
      120,
      [this](double w, double h) {
        // Text and placement are handed over together for the canvas's current size, so the
        // placement belongs to the text drawn.
        return std::pair{model_->testBetweenText(), model_->testBetweenPlacement(w, h)};
      },
      section);
  section->addRow(between_);
  return section;
}

QWidget* SpacingEditorView::makeWordsSection(QWidget* content) {
  auto* section = new FormSection(QStringLiteral("In words"), QString(), content);
  wordsProof_ = new ProofCanvas(
      72,
      [this](double w, double h) {
        return std::pair{model_->previewWords(), model_->wordsPlacement(w, h)};
      },
      section);
  section->addRow(wordsProof_);
  words_ = new QLineEdit(toQString(model_->words()), section);
  words_->setPlaceholderText(QStringLiteral("Words to test"));
  section->addRow(QStringLiteral("Words to test"), words_);  // a label that stays when text is typed
  // textEdited reports typing but not setText(), so no syncing_ check is needed here. The words
  // are saved to the settings with each edit.
  connect(words_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->setWords(text.toStdString());
    refresh();
  });
  return section;
}

// The cell spacing of every glyph: "Tighter" and "Looser".
QWidget* SpacingEditorView::makeCellSpacingSection(QWidget* content) {
  // The footer's real words depend on whether the font is monospaced; refresh() fills them in.
  cellSpacing_ = new FormSection(QString(), QStringLiteral(" "), content);
  auto* cells = new QWidget(cellSpacing_);
  auto* cellsColumn = new QVBoxLayout(cells);
  cellsColumn->setContentsMargins(0, 4, 0, 4);
  cellsColumn->setSpacing(10);
  auto* titleRow = new QHBoxLayout;
  trackingTitle_ = plainLabel(cells);
  tracking_ = shaded(QString(), TextStyle::body, StudioForeground::secondary, cells);
  tracking_->setWordWrap(false);
  titleRow->addWidget(trackingTitle_);
  titleRow->addStretch(1);
  titleRow->addWidget(tracking_);
  cellsColumn->addLayout(titleRow);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  tighter_ = new QPushButton(QStringLiteral("Tighter"), cells);
  looser_ = new QPushButton(QStringLiteral("Looser"), cells);
  followIcon(tighter_, "arrow.right.and.line.vertical.and.arrow.left", shadeOf(StudioColor::accent));
  followIcon(looser_, "arrow.left.and.line.vertical.and.arrow.right", shadeOf(StudioColor::accent));
  // Equal stretch gives both buttons the same share of spare width.
  buttons->addWidget(tighter_, 1);
  buttons->addWidget(looser_, 1);
  cellsColumn->addLayout(buttons);
  cellSpacing_->addRow(cells);
  cellFooterNote_ = shaded(quarterNote, TextStyle::caption, StudioForeground::secondary, cellSpacing_);
  // The note keeps its room while hidden: the first quarter step shows it, and the controls below
  // must not move away from the pointer then.
  QSizePolicy keepRoom = cellFooterNote_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  // sizePolicy() returned a copy, so the change counts only once it is set back.
  cellFooterNote_->setSizePolicy(keepRoom);
  cellSpacing_->layout()->addWidget(cellFooterNote_);
  // The model stops at its limits by itself; the refresh then greys out the button that can go no
  // further.
  connect(tighter_, &QPushButton::clicked, this, [this] {
    model_->tighten();
    refresh();
  });
  connect(looser_, &QPushButton::clicked, this, [this] {
    model_->loosen();
    refresh();
  });
  return cellSpacing_;
}

QWidget* SpacingEditorView::makeGlyphSection(QWidget* content) {
  auto* section = new FormSection(QStringLiteral("Glyph"), QString(), content);
  strip_ = new ChipStrip(60, true, section);
  strip_->setAccessibleName(QStringLiteral("Glyph"));
  section->addRow(strip_);
  // Picking a chip changes what the tab looks at, not the font: no document is written.
  connect(strip_, &ChipStrip::chipPressed, this, [this](const QString& character) {
    model_->setCharacter(character.toStdString());
    refresh();
  });
  return section;
}

// The neighbours the glyph is tested between.
QWidget* SpacingEditorView::makeControlSection(QWidget* content) {
  auto* section = new FormSection(
      QStringLiteral("Test between"),
      QStringLiteral(
          "Your glyph (\u00B7) between straight and round neighbours, lowercase and caps. A glyph that sits well between n and o "
          "sits well in most words."),
      content);
  QStringList titles;
  // The titles follow the order of controlChoices, because the picker's index is used below to
  // look the choice up there.
  for (const std::string& choice : SpacingEditorModel::controlChoices) titles << toQString(SpacingEditorModel::controlTitle(choice));
  control_ = new FormSegmentedPicker(titles, section);
  control_->setAccessibleName(QStringLiteral("Test between"));
  section->addRow(control_);
  connect(control_, &FormSegmentedPicker::currentIndexChanged, this, [this](int index) {
    // An index set by refresh() is not the user's choice; without this check it could save the
    // setting again and start a refresh inside a refresh. The index is -1 when the current control
    // is not among the choices.
    if (syncing_ || index < 0 || index >= static_cast<int>(SpacingEditorModel::controlChoices.size())) return;
    model_->setControl(SpacingEditorModel::controlChoices[static_cast<std::size_t>(index)]);
    refresh();
  });
  return section;
}

QWidget* SpacingEditorView::makeBearingsSection(QWidget* content) {
  bearings_ = new FormSection(QStringLiteral("Sidebearings"), QString(), content);
  // The rows and the monospace note are both built here; refresh() shows one and hides the other,
  // so a change of the font's setting needs no new layout.
  bearings_->addRow(makeBearingRows());
  monospaceNote_ =
      shaded(QStringLiteral("This font has a fixed advance. Every glyph is as wide as the grid, so sidebearings have nothing to change "
                            "\u2014 the ink sits centred instead. Turn Monospace off in the font settings to space glyph by glyph."),
             TextStyle::footnote, StudioForeground::secondary, bearings_);
  bearings_->addRow(monospaceNote_);
  bearingsNote_ = shaded(quarterNote, TextStyle::caption, StudioForeground::secondary, bearings_);
  bearings_->layout()->addWidget(bearingsNote_);
  return bearings_;
}

// The advance bar, the left and right steppers and "Back to zero".
QWidget* SpacingEditorView::makeBearingRows() {
  bearingRows_ = new QWidget(bearings_);
  auto* rows = new QVBoxLayout(bearingRows_);
  rows->setContentsMargins(0, 2, 0, 2);
  rows->setSpacing(5);
  // The bar reads the view's own model by reference, so that model must not be replaced while the
  // bar can paint.
  bar_ = new AdvanceBar(*model_, bearingRows_);
  rows->addWidget(bar_);
  advance_ = shaded(QString(), TextStyle::caption, StudioForeground::secondary, bearingRows_);
  rows->addWidget(advance_);
  const auto stepperLabel = [](int value) { return toQString(SpacingEditorModel::bearingText(value)); };
  // The steppers count quarter cells: a value of 5 reads "1.25 cells". The range repeats
  // SpacingEditorModel::maxQuarters as plain numbers, so the two have to change together.
  left_ = new FormStepper(-32, 32, 1, stepperLabel, bearingRows_);
  right_ = new FormStepper(-32, 32, 1, stepperLabel, bearingRows_);
  left_->setAccessibleName(QStringLiteral("Left"));
  right_->setAccessibleName(QStringLiteral("Right"));
  for (auto [name, stepper] : {std::pair{QStringLiteral("Left"), left_}, std::pair{QStringLiteral("Right"), right_}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(plainLabel(name, bearingRows_));
    row->addStretch(1);
    row->addWidget(stepper);
    rows->addLayout(row);
  }
  connect(left_, &FormStepper::valueChanged, this, [this](int value) {
    // refresh() sets this value when another glyph is chosen. Without the check, a signal from
    // that would write the glyph's own bearing back, mark the document as touched and refresh
    // again.
    if (syncing_) return;
    model_->setLeftBearing(value);
    refresh();
  });
  connect(right_, &FormStepper::valueChanged, this, [this](int value) {
    if (syncing_) return;
    model_->setRightBearing(value);
    refresh();
  });
  reset_ = new QPushButton(QStringLiteral("Back to zero"), bearingRows_);
  reset_->setFlat(true);
  rows->addWidget(reset_);
  // Both sides go to zero through the model; the refresh brings the steppers along and disables
  // this button.
  connect(reset_, &QPushButton::clicked, this, [this] {
    model_->resetBearings();
    refresh();
  });
  return bearingRows_;
}

// The glyph's kerning pairs, a way into the kerning editor.
QWidget* SpacingEditorView::makeKerningSection(QWidget* content) {
  kerning_ = new FormSection(
      QStringLiteral("Kerning"),
      QStringLiteral("Kerning sits on top of these margins and does not change the advance. Adjusting a glyph after it has "
                     "been kerned leaves those pairs computing against a gap that no longer exists \u2014 worth a second look."),
      content);
  kerningButton_ = new QPushButton(kerning_);
  kerningButton_->setFlat(true);
  // A push button takes its size from its own text and icon, not from a layout inside it, so its
  // height has to be given.
  kerningButton_->setMinimumHeight(30);
  auto* kerningRow = new QHBoxLayout(kerningButton_);
  auto* kerningTitle = plainLabel(kerningButton_);
  // The title label is not a member; refresh() finds it again by this name, so the two strings
  // must match.
  kerningTitle->setObjectName(QStringLiteral("kerningTitle"));
  kerningCount_ = shaded(QString(), TextStyle::body, StudioForeground::secondary, kerningButton_);
  kerningCount_->setObjectName(QStringLiteral("kerningCount"));
  kerningCount_->setWordWrap(false);
  // The labels lie on top of the button; without this they would receive the clicks meant for it.
  for (QLabel* label : {kerningTitle, kerningCount_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  kerningRow->addWidget(kerningTitle);
  kerningRow->addStretch(1);
  kerningRow->addWidget(kerningCount_);
  // Without a way to the kerning editor the row stays as a plain count, and refresh() words it as
  // "Pairs with" instead of "Show pairs with".
  kerningButton_->setEnabled(static_cast<bool>(openKerning_));
  kerning_->addRow(kerningButton_);
  connect(kerningButton_, &QPushButton::clicked, this, [this] {
    if (openKerning_) openKerning_();
  });
  return kerning_;
}

SpacingEditorView::~SpacingEditorView() = default;

void SpacingEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, such as a window restored after being
  // minimised. They must not move the user back to the start glyph.
  if (!event->spontaneous()) {
    const auto drawn = drawnCharacters(model_->document(), drawnMaking_);
    model_->selectStartGlyph(drawn.get());
    // No list yet means that the check for a current character without a glyph is still owed;
    // drawnMade() makes it up.
    adoptWhenDrawn_ = !drawn;
    refresh();
  }
}

void SpacingEditorView::drawnMade() {
  // The flag is cleared only once a list is there, as && stops before the exchange otherwise.
  // After that, later lists refresh the tab but leave the chosen glyph alone.
  if (const auto drawn = drawnCharacters(model_->document(), drawnMaking_); drawn && std::exchange(adoptWhenDrawn_, false))
    model_->adoptDrawnCharacter(*drawn);
  refresh();
}

void SpacingEditorView::refresh() {
  // One copy serves the whole pass for everything taken from the font directly, and the caption
  // comparison below works against the same state.
  const PixelFontDocument font = model_->document();
  // Set before the first control is touched and cleared after the last; a value set outside this
  // span would be taken for the user's edit.
  syncing_ = true;
  between_->setFont(font);
  wordsProof_->setFont(font);
  wordsProof_->setAccessibleName(toQString(model_->wordsAccessibleLabel()));

  trackingTitle_->setText(font.monospaced ? QStringLiteral("Cell spacing") : QStringLiteral("All glyphs"));
  tracking_->setText(toQString(model_->trackingText()));
  tighter_->setEnabled(model_->canTighten());
  looser_->setEnabled(model_->canLoosen());
  cellSpacing_->footerLabel()->setText(
      font.monospaced
          ? QStringLiteral("The space between the fixed cells \u2014 the same for every glyph. Each step is a quarter cell.")
          : QStringLiteral("Makes the whole font tighter or looser \u2014 the same for every glyph, on top of its own margins. "
                           "Each step is a quarter cell. Set the overall rhythm here first, then even out single glyphs below."));
  // A chip's caption and label are made when it is drawn or read, from the bearings last shown;
  // only a change of the bearings draws the chips again and measures their captions.
  const bool bearingsChanged = !captionsFont_ || !(captionsFont_->leftBearingQuarters == font.leftBearingQuarters) ||
                               !(captionsFont_->rightBearingQuarters == font.rightBearingQuarters);
  // Whether a value is off the whole cells: a look at every glyph's bearings, only when they or
  // the cell spacing changed.
  if (bearingsChanged || captionsFont_->trackingQuarters != font.trackingQuarters) quarterSpacing_ = font.usesQuarterSpacing();
  const bool quarters = quarterSpacing_;
  cellFooterNote_->setVisible(quarters);
  // This must follow the comparisons above, or the bearings would seem unchanged on each pass. It
  // must also come before the strip is filled, because the chip callbacks read captionsFont_ and
  // not the local font.
  captionsFont_ = font;
  if (bearingsChanged) {
    // Every caption the font's left and right values could make: a few values, many glyphs.
    std::set<std::int64_t> lefts{0}, rights{0};
    // Both sets already hold zero, for the characters that have no entry in the map.
    for (const auto& [character, quarters] : font.leftBearingQuarters) lefts.insert(quarters);
    for (const auto& [character, quarters] : font.rightBearingQuarters) rights.insert(quarters);
    // Lefts 0 and 2 with rights 0 and -4 make four captions: a dot, "0 | −1", "0.5 | 0" and "0.5 |
    // −1". Bearings set in this editor lie between -32 and 32, 65 values a side, so they make at
    // most 4,225 combinations however many glyphs there are.
    std::set<std::string> captions;
    for (const std::int64_t left : lefts)
      for (const std::int64_t right : rights) captions.insert(SpacingEditorModel::bearingCaption(left, right));
    strip_->fitCaptions(captions);
  }
  // Until a large font's characters are made, the strip shows no chips.
  strip_->setCharacters(
      stripCharacters(font, drawnMaking_), model_->character(),
      {.caption = [this](const std::string& character) { return SpacingEditorModel::bearingCaption(*captionsFont_, character); },
       .accessibleLabel =
           [this](const std::string& character) { return SpacingEditorModel::chipAccessibleLabel(*captionsFont_, character); }});
  // The characters may be the same as before while their captions differ, so the strip has to be
  // told.
  if (bearingsChanged) strip_->textsChanged();

  const auto& choices = SpacingEditorModel::controlChoices;
  const auto chosen = std::find(choices.begin(), choices.end(), model_->control());
  // A control kept in the settings may be none of the four choices; the picker then shows no
  // selection.
  control_->setCurrentIndex(chosen == choices.end() ? -1 : static_cast<int>(chosen - choices.begin()));

  bearings_->headerLabel()->setText(toQString(model_->sidebearingsHeader()));
  // With a fixed advance the bearings change nothing, so the note takes the place of the rows.
  bearingRows_->setVisible(!font.monospaced);
  monospaceNote_->setVisible(font.monospaced);
  bearingsNote_->setVisible(!font.monospaced);
  bearingsNote_->setText(
      QStringLiteral("The advance is the ink plus \u201CAll glyphs\u201D and these two margins \u2014 the grid does not enter "
                     "it. Minus pulls the neighbours closer, plus pushes them away, everywhere the character appears. Steps "
                     "are quarter cells.") +
      (quarters ? QStringLiteral("\n\n") + quarterNote : QString()));
  advance_->setText(toQString(model_->advanceText()));
  // These calls are the reason for the syncing_ checks in the stepper handlers.
  left_->setValue(static_cast<int>(model_->leftQuarters()));
  right_->setValue(static_cast<int>(model_->rightQuarters()));
  // A value other than zero is shown in the accent colour. The labels belong to the stepper, so
  // they are looked up among its children, and the loop runs after setValue() because it reads the
  // new value.
  for (FormStepper* stepper : {left_, right_})
    for (QLabel* label : stepper->findChildren<QLabel*>())
      followShade(label, stepper->value() != 0 ? shadeOf(StudioColor::accent) : shadeOf(StudioForeground::secondary));
  reset_->setEnabled(model_->canReset());
  bar_->update();

  // No value means the pairs are still being counted. It is treated like zero, which hides the
  // section, and the finished count refreshes the tab and brings the section up if there are
  // pairs.
  const std::optional<std::int64_t> pairs = glyphPairs(font);
  kerning_->setVisible(pairs.value_or(0) > 0);
  const QString kerningTitle = toQString((openKerning_ ? "Show pairs with " : "Pairs with ") + Unicode::visibleKey(model_->character()));
  if (auto* title = kerningButton_->findChild<QLabel*>(QStringLiteral("kerningTitle"))) title->setText(kerningTitle);
  kerningCount_->setText(QString::number(pairs.value_or(0)));
  // Its words are labels inside it: a screen reader hears the button by this name alone.
  kerningButton_->setAccessibleName(kerningTitle + QStringLiteral(": ") + kerningCount_->text());
  syncing_ = false;
}

// Tries the cheapest way first: counts already kept, then counting on the spot, then the
// background. A font with 49,999 pairs does not ask for the background; from 50,000 on it does,
// and countMaking_ decides whether that is possible.
std::optional<std::int64_t> SpacingEditorView::glyphPairs(const PixelFontDocument& font) {
  auto counts = KerningPairCounts::atHand(font.kerningQuarters);
  if (!counts && !countMaking_.inBackground(font.kerningQuarters.size() >= KerningPairCounts::inBackgroundFrom))
    counts = KerningPairCounts::of(font.kerningQuarters);
  if (counts) return model_->glyphPairs(*counts);
  // The job's result is dropped because of() also keeps it, and the refresh that follows finds it
  // through atHand(). If the pairs have changed meanwhile, atHand() does not match and the new
  // state is counted instead. The job has its own copy of the map and does not touch the view.
  countMaking_.start([pairs = font.kerningQuarters] { KerningPairCounts::of(pairs); });
  return std::nullopt;
}

}  // namespace kadrill

#include "moc_spacing_editor_view.cpp"
