#include "screens/font_settings/font_settings_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "render/text_views.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/font_settings/block_editor_view.h"
#include "screens/font_settings/gaps_section.h"
#include "screens/font_settings/grid_shape_summary_view.h"
#include "screens/font_settings/palette_section.h"
#include "screens/font_settings/tilt_section.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace fs = font_settings;

namespace {

// followShade() ties the text to the secondary foreground, so callers set only wording and layout.
QLabel* secondaryLabel(TextStyle style, QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setFont(studioFont(style));
  followShade(label, StudioForeground::secondary);
  return label;
}

// Callers add their rows through layout(), which returns the column installed here. With a null
// parent the widget belongs to no one until a section or layout takes it.
QWidget* stack(QWidget* parent, int spacing) {
  auto* widget = new QWidget(parent);
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return widget;
}

// Used both when the panel is made and on every sync(), so the sample text, weight and alignment
// cannot differ between the two.
PixelTextPreview summaryPreview(const PixelFontDocument& font) {
  return PixelTextPreview{.font = font,
                          .text = font.drawableText("Hamburg 123"),
                          .weight = 400,
                          .color = RenderColor{1, 1, 1, 1},
                          .alignment = HorizontalAlignment::center};
}

}  // namespace

// Holds the place of the sections not made yet, about as tall as they are, so that the scroll bar
// hardly changes when they come. Drawn (which happens only where it is in view), it asks for them.
// It never takes the keyboard: a screen reader would hear of a nameless filler on the way to
// their first control.
class FontSettingsSheet::LaterSections final : public QWidget {
 public:
  // A grid 9 rows high has 10 lines, so the height is 1534 + 25 × 10 = 1784. The clamp keeps an
  // extreme height from overflowing the cast to int: at most 200 lines count, giving 6534. The
  // height is set once and does not follow later changes to the grid.
  LaterSections(const PixelFontDocument& font, std::function<void()> wanted, QWidget* parent)
      : QWidget(parent), wanted_(std::move(wanted)) {
    // The tilt section has a row for each line of the grid; the rest stays about the same.
    setFixedHeight(1534 + 25 * static_cast<int>(std::clamp<std::int64_t>(font.gridHeight + 1, 1, 200)));
  }

 protected:
  void paintEvent(QPaintEvent*) override { ask(); }

 private:
  // Painting can happen several times before the request is carried out. The flag is set before
  // wanted_ runs, so a single request goes out however often the widget is drawn.
  void ask() {
    if (asked_) return;
    asked_ = true;
    wanted_();
  }
  std::function<void()> wanted_;
  bool asked_ = false;
};

// The initialiser of binding_ calls font_.get(), so font_ has to be declared before binding_ in
// the class: members are initialised in declaration order, not in the order written here.
FontSettingsSheet::FontSettingsSheet(FontBinding font, bool embedded, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      font_(std::move(font)),
      embedded_(embedded),
      dismiss_(std::move(dismiss)),
      binding_(this, font_.get(), [this](const Binding::Edit& edit) {
        // The edit is applied to a fresh copy from the store rather than to the document last
        // shown, so changes made elsewhere since then are kept. sync() afterwards lets the other
        // controls react, such as rows whose visibility depends on the edited field.
        PixelFontDocument document = font_.get();
        edit(document);
        font_.set(document);
        sync();
      }) {
  FormFrame frame{.name = QStringLiteral("Font settings")};
  // Embedded, the form has no fixed size, title bar or pinned preview, so preview_ has to be
  // checked before use.
  if (!embedded_) {
    setFixedSize(sheetWidth, sheetHeight);
    frame.bar = {.title = QStringLiteral("Font settings"), .onConfirm = [this] {
                   if (dismiss_) dismiss_();
                 }};
    frame.pinned = [this](QWidget* owner) { return makePreviewPanel(owner); };
  }
  const ScrollingForm form = layOutScrollingForm(this, frame);
  title_ = form.bar.title;
  done_ = form.bar.confirm;
  column_ = form.column;
  // Sections first, then sync(): the followers they register are what sync() fills.
  buildSections();
  sync();
  // The filter sits on the application because the Tab key goes to whichever control has the
  // focus, not to this form. Qt drops the filter when the form is destroyed.
  qApp->installEventFilter(this);
}

// Runs as the pinned callback of the form's frame, so binding_ must already hold a document. The
// heights belong together: 52 for the preview plus margins of 10 above and below make the panel's
// 72.
QWidget* FontSettingsSheet::makePreviewPanel(QWidget* owner) {
  auto* panel = new InkPanel(10, owner);
  auto* inner = new QWidget;
  auto* padding = new QVBoxLayout(inner);
  padding->setContentsMargins(12, 10, 12, 10);
  preview_ = new PixelTextPreviewWidget(summaryPreview(binding_.current()), inner);
  preview_->setFixedHeight(52);
  padding->addWidget(preview_);
  panel->setContent(inner);
  panel->setFixedHeight(72);
  previewPanel_ = panel;
  return panel;
}

void FontSettingsSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Skipping them keeps the coverage writes below to the times the program itself shows
  // the form.
  if (event->spontaneous()) return;
  // This writes straight to the store, past binding_, so the controls need the sync() that
  // follows.
  fs::alignCoverageRange(font_);
  sync();
}

// For a document changed outside the form: the controls show the store only as it was at the last
// sync().
void FontSettingsSheet::documentChanged() { sync(); }

// Runs a change that works on the store itself. Filling a control during a show can emit the same
// signal as a user's change, so nothing runs while binding_ is showing; otherwise merely
// displaying a grid width would start a resize of the grid.
void FontSettingsSheet::operate(const std::function<void()>& operation) {
  if (binding_.showing()) return;
  operation();
  sync();
}

void FontSettingsSheet::sync() {
  binding_.show(font_.get());
  // Taken after show(), so that the preview draws the same document as the controls.
  if (preview_) preview_->setPreview(summaryPreview(binding_.current()));
}

void FontSettingsSheet::buildLaterSections() {
  // later_ is null once the work is done, and makingLater_ is set before it starts. A look-up or
  // key press that arrives halfway therefore returns at once instead of making the sections twice.
  if (!later_ || std::exchange(makingLater_, true)) return;
  // Both are taken before the new sections exist: the count marks where their followers begin, and
  // the copy tells which sections were there already.
  const std::size_t shown = binding_.followerCount();
  const auto before = sections_;
  buildColour();
  buildTilt();
  buildGaps();
  buildCoverage();
  buildWidthSlant();
  buildCredits();
  // Made in a shown form, they would show only when the event loop next runs.
  for (const auto& [which, made] : sections_)
    if (!before.contains(which)) made->show();
  // Deleted only now because addSection() uses its position to place the new sections. Deleting
  // the widget also takes its item out of the column, so the tab order below is gathered from real
  // sections alone.
  delete later_;
  later_ = nullptr;
  // The new controls have not seen a document yet. The one already on show is used, with the
  // earlier follower count passed along, so the store is not read again.
  binding_.show(binding_.current(), shown);
  placeControlsInTabOrder();
}

void FontSettingsSheet::placeControlsInTabOrder() {
  // Made now, the sections' controls (and a palette colour's row made later) would join the
  // window's Tab order at its end: they follow the form's way out and its sections in the order the
  // column shows them.
  std::vector<QWidget*> stops;
  if (done_ && (done_->focusPolicy() & Qt::TabFocus)) stops.push_back(done_);
  // The column also ends in a stretch, whose item has no widget and is passed over.
  for (int index = 0; index < column_->count(); ++index)
    if (QWidget* section = column_->itemAt(index)->widget()) {
      const std::vector<QWidget*> inside = tabStopsWithin(section);
      stops.insert(stops.end(), inside.begin(), inside.end());
    }
  placeInTabOrder(this, stops);
}

// Watches key presses throughout the application but never consumes them: the event goes on to its
// control, and Tab then moves the focus among the sections just made. Once later_ is null the
// first test fails and the filter does nothing more.
bool FontSettingsSheet::eventFilter(QObject* watched, QEvent* event) {
  // The sections further down come before Tab or Shift+Tab moves the focus, so that it goes
  // straight on to their controls.
  if (event->type() == QEvent::KeyPress && later_ && isVisible()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QWidget* focus = QApplication::focusWidget();
    // Qt can pass one key press through several objects, such as the window and the parents of the
    // focused control. Only the delivery to the focused widget itself counts, and only inside this
    // form's window. With no focus the comparison fails before focus is dereferenced.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && watched == focus && focus->window() == window()) buildLaterSections();
  }
  return QWidget::eventFilter(watched, event);
}

// A look-up makes the remaining sections first, so a section further down is found even if it was
// never scrolled into view. The cast is needed because this changes the form from a const method.
FormSection* FontSettingsSheet::section(fs::Section which) const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  auto found = sections_.find(which);
  return found == sections_.end() ? nullptr : found->second;
}

std::vector<fs::Section> FontSettingsSheet::shownSections() const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  std::vector<fs::Section> shown;
  for (const auto& [which, section] : sections_) {
    // isHidden() tells whether the section itself was hidden, as Paths is for a font without
    // paths. isVisible() would also be false for every section while the form's window is hidden.
    if (!section->isHidden()) shown.push_back(which);
  }
  return shown;
}

QWidget* FontSettingsSheet::control(const QString& name) const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// Registers a widget under the name that control() looks up, and returns it with its own type so
// the call can wrap its creation. Names must be unique across the form, since a repeated one
// replaces the earlier entry. The map holds plain pointers, so a named widget has to live as long
// as the form.
template <class Widget>
Widget* FontSettingsSheet::named(const QString& name, Widget* widget) {
  widget->setObjectName(name);
  controls_[name] = widget;
  return widget;
}

// The header and footer are worked out once, from the document current at this moment. A section
// whose footer depends on the font also needs followFooter().
FormSection* FontSettingsSheet::addSection(fs::Section which) {
  QWidget* form = column_->parentWidget();
  auto* section = new FormSection(toQString(fs::sectionHeader(which)), toQString(fs::sectionFooter(which, binding_.current())), form);
  sections_[which] = section;
  // The sections made later go in before the stand-in that holds their place.
  column_->insertWidget(later_ ? column_->indexOf(later_) : -1, section);
  return section;
}

void FontSettingsSheet::followFooter(FormSection* section, fs::Section which) {
  binding_.follow([section, which](const PixelFontDocument& d) {
    if (section->footerLabel()) section->footerLabel()->setText(toQString(fs::sectionFooter(which, d)));
  });
}

// Hands the value label back through the out parameter. It is still empty, and the caller has to
// bind its text. The stretch keeps the title at the left and the value at the right.
QWidget* FontSettingsSheet::valueLine(const QString& title, QLabel** value) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(plainLabel(title, line));
  row->addStretch(1);
  *value = secondaryLabel(TextStyle::callout, line);
  QFont digits = (*value)->font();
  digits.setStyleHint(QFont::Monospace);
  (*value)->setFont(digits);
  row->addWidget(*value);
  return line;
}

QWidget* FontSettingsSheet::sliderBlock(const SliderRow& row, QLabel** value) {
  QWidget* block = stack(nullptr, 4);
  block->layout()->addWidget(valueLine(row.title, value));
  // valueLine() has to run first, as it sets *value. Without a value name, as for the two corner
  // sliders, the label cannot be found through control().
  if (!row.valueName.isEmpty()) named(row.valueName, *value);
  block->layout()->addWidget(named(row.name, binding_.slider(row.title, row.minimum, row.maximum, row.step, row.field)));
  return block;
}

void FontSettingsSheet::buildSections() {
  // The sections below the first screenful are made when they come into view (or when the focus
  // or a look-up reaches them).
  buildName();
  buildGrid();
  buildGridShape();
  buildMetrics();
  buildPixelShape();
  buildPaths();
  // later_ is assigned only after the first six sections, which are therefore appended in order.
  // From here on addSection() inserts before it, and the closing stretch takes up spare height
  // below.
  later_ = new LaterSections(
      binding_.current(),
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { buildLaterSections(); }, Qt::QueuedConnection);
      },
      column_->parentWidget());
  column_->addWidget(later_);
  column_->addStretch(1);
}

void FontSettingsSheet::buildName() {
  FormSection* s = addSection(fs::Section::name);
  QLineEdit* name = named(QStringLiteral("name"), binding_.textField(&PixelFontDocument::name, QStringLiteral("Font name")));
  name->setAccessibleName(QStringLiteral("Font name"));
  s->addRow(name);
}

void FontSettingsSheet::buildGrid() {
  FormSection* s = addSection(fs::Section::grid);
  // Each changes the glyphs too: an operation on the store, not a field.
  const auto sized = [this, s](const char* name, int minimum, int maximum, std::string (*label)(std::int64_t),
                               std::int64_t PixelFontDocument::*field, decltype(&fs::setGridWidth) set) {
    // The stepper is given a reading function instead of a field, so it only displays the value;
    // the write goes through the operation connected below.
    FormStepper* control = named(QString::fromUtf8(name),
                                 binding_.stepper(minimum, maximum, 1, label, [field](const PixelFontDocument& d) { return d.*field; }));
    connect(control, &FormStepper::valueChanged, this, [this, set](int v) { operate([&] { set(font_, v); }); });
    s->addRow(control);
    return control;
  };
  sized("gridWidth", 3, 48, fs::gridWidthLabel, &PixelFontDocument::gridWidth, fs::setGridWidth);
  sized("gridHeight", 4, 48, fs::gridHeightLabel, &PixelFontDocument::gridHeight, fs::setGridHeight);
  // 46 is the greatest grid height less 2. The follower below narrows the range to the actual
  // grid: a height of 12 allows 0 to 10. If the value came first, going from height 12 to 20 with
  // 15 descender rows could hold the 15 down to the old limit of 10.
  FormStepper* descenders = sized("descenderRows", 0, 46, fs::descenderLabel, &PixelFontDocument::descenderRows, fs::setDescenderRows);
  // Its range follows the grid's height: set before its value.
  binding_.follow([descenders](const PixelFontDocument& d) { descenders->setRange(0, static_cast<int>(fs::descenderMaximum(d))); }, true);
}

void FontSettingsSheet::buildGridShape() {
  FormSection* s = addSection(fs::Section::gridShape);
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(14);
  auto* drawing = new GridShapeSummaryView(binding_.current(), row);
  QLabel* summary = named(QStringLiteral("gridShapeSummary"), secondaryLabel(TextStyle::callout, row));
  summary->setWordWrap(true);
  line->addWidget(drawing);
  line->addWidget(summary, 1);
  binding_.follow([drawing](const PixelFontDocument& d) { drawing->setFont(d); });
  binding_.text(summary, fs::gridShapeSummaryText);
  s->addRow(row);
  auto* reset = named(QStringLiteral("resetToEven"), new QPushButton(QStringLiteral("Reset to even")));
  // Runs as an operation because it changes the column and row weights together, and the sync()
  // after it updates the drawing, the summary and the button's own enabled state.
  connect(reset, &QPushButton::clicked, this, [this] { operate([this] { fs::resetToEven(font_); }); });
  binding_.follow([reset](const PixelFontDocument& d) { reset->setEnabled(fs::canResetToEven(d)); });
  s->addRow(reset);
}

void FontSettingsSheet::buildMetrics() {
  FormSection* s = addSection(fs::Section::metrics);
  FormStepper* space = named(QStringLiteral("spaceWidth"), binding_.stepper(1, 16, 1, fs::spaceLabel, &PixelFontDocument::spaceWidth));
  auto* mono = named(QStringLiteral("monospaced"), new QCheckBox(QStringLiteral("Monospace (fixed advance)")));
  connect(mono, &QCheckBox::toggled, this, [this](bool on) { binding_.edit([&](PixelFontDocument& d) { d.monospaced = on; }); });
  binding_.follow([mono](const PixelFontDocument& d) { mono->setChecked(d.monospaced); });
  s->addRow(space);
  s->addRow(mono);
}

void FontSettingsSheet::buildPixelShape() {
  FormSection* s = addSection(fs::Section::pixelShape);
  followFooter(s, fs::Section::pixelShape);
  auto* shape = named(QStringLiteral("pixelShape"), new QComboBox);
  for (PixelShapeKind kind : allPixelShapeKinds) shape->addItem(toQString(fs::pixelShapeLabel(kind)));
  // Connected after the items are added, because the first item added to an empty combo box
  // becomes current and emits this signal, which would write a shape nobody chose.
  connect(shape, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The combo box reports −1 when nothing is selected, which would index outside the array.
    if (index < 0 || index >= static_cast<int>(allPixelShapeKinds.size())) return;
    binding_.edit([&](PixelFontDocument& d) { d.pixelShape = allPixelShapeKinds[static_cast<std::size_t>(index)]; });
  });
  // Here the enum value serves as the index, whereas the handler above looks the index up in
  // allPixelShapeKinds. The two agree only while that array lists the kinds in the order of their
  // enum values from 0.
  binding_.follow([shape](const PixelFontDocument& d) { shape->setCurrentIndex(static_cast<int>(d.pixelShape)); });
  s->addRow(QStringLiteral("Shape"), shape);

  QLabel* radiusValue = nullptr;
  QWidget* radius = sliderBlock(
      {QStringLiteral("Pixel corner radius"), QStringLiteral("cornerRadius"), {}, 0, 0.5, 0.05, &PixelFontDocument::cornerRadius},
      &radiusValue);
  binding_.text(radiusValue, fs::cornerRadiusValueText);
  // Only the row is hidden for other shapes; the stored radius stays and is back when rounded is
  // chosen again.
  binding_.visibleWhen(radius, [](const auto& d) { return d.pixelShape == PixelShapeKind::rounded; });
  s->addRow(radius);

  s->addRow(makeCustomBlockRow());
  s->addRow(makeGlyphCornersRow());

  QLabel* sizeValue = nullptr;
  QWidget* size = sliderBlock(
      {QStringLiteral("Corner size"), QStringLiteral("silhouetteRadius"), {}, 0.25, 4, 0.25, &PixelFontDocument::silhouetteRadius},
      &sizeValue);
  binding_.text(sizeValue, fs::cornerSizeValueText);
  // A radius of 0 hides the row. The slider starts at 0.25, so dragging it to its lowest end
  // cannot make it vanish from under the pointer.
  binding_.visibleWhen(size, [](const auto& d) { return d.silhouetteRadius > 0; });
  s->addRow(size);

  QLabel* outlineValue = nullptr;
  QWidget* outline = sliderBlock({QStringLiteral("Outline"), QStringLiteral("outlineWidth"), QStringLiteral("outlineValue"), 0, 0.4, 0.05,
                                  &PixelFontDocument::outlineWidth},
                                 &outlineValue);
  QLabel* cap = named(QStringLiteral("outlineCapNote"), secondaryLabel(TextStyle::caption2, outline));
  cap->setWordWrap(true);
  binding_.note(cap, fs::outlineCapNote);
  binding_.text(outlineValue, fs::outlineValueText);
  outline->layout()->addWidget(cap);
  s->addRow(outline);
}

// The editor reads the block from the store each time, so every event of a drag paints on the
// result of the one before. Each write passes through binding_.edit() and so brings a sync().
QWidget* FontSettingsSheet::makeCustomBlockRow() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* block = named(
      QStringLiteral("customBlock"),
      new BlockEditorView([this] { return font_.get().customBlock; },
                          [this](const PixelGrid& grid) { binding_.edit([&](PixelFontDocument& d) { d.customBlock = grid; }); }, row));
  line->addWidget(block, 0, Qt::AlignHCenter);
  // The canvas fetches the block through its getter, so a repaint is enough and the document
  // passed in is not needed.
  binding_.follow([block](const PixelFontDocument&) { block->canvas()->update(); });
  binding_.visibleWhen(row, [](const auto& d) { return d.pixelShape == PixelShapeKind::custom; });
  return row;
}

QWidget* FontSettingsSheet::makeGlyphCornersRow() {
  QWidget* corners = stack(nullptr, 6);
  corners->layout()->addWidget(plainLabel(QStringLiteral("Glyph corners")));
  auto* choice =
      named(QStringLiteral("glyphCorners"),
            new FormSegmentedPicker({QStringLiteral("Off"), QStringLiteral("Round"), QStringLiteral("Chamfer"), QStringLiteral("Soft")}));
  choice->setAccessibleName(QStringLiteral("Glyph corners"));
  connect(choice, &FormSegmentedPicker::currentIndexChanged, this, [this](int index) {
    if (index < 0 || index > 3) return;
    std::optional<SilhouetteStyle> style;
    // Position 0 is Off, so the styles are shifted by one: Chamfer at position 2 takes
    // allSilhouetteStyles[1]. The follower below goes back with enum value + 1, so that array too
    // must be in the order of its enum values.
    if (index > 0) style = allSilhouetteStyles[static_cast<std::size_t>(index - 1)];
    operate([&] { fs::setGlyphCornerChoice(font_, style); });
  });
  binding_.follow([choice](const PixelFontDocument& d) {
    const auto current = fs::glyphCornerChoice(d);
    choice->setCurrentIndex(current ? static_cast<int>(*current) + 1 : 0);
  });
  corners->layout()->addWidget(choice);
  QLabel* note = named(QStringLiteral("glyphCornersNote"), secondaryLabel(TextStyle::caption2, corners));
  note->setWordWrap(true);
  binding_.text(note, fs::glyphCornersNote);
  corners->layout()->addWidget(note);
  return corners;
}

void FontSettingsSheet::buildPaths() {
  FormSection* s = addSection(fs::Section::paths);
  // The section is always built and only its visibility follows the font, so it appears with the
  // first path and goes with the last without disturbing the order of the column.
  binding_.visibleWhen(s, [](const auto& d) { return d.hasPaths(); });
  auto* stroke = new QWidget;
  auto* row = new QHBoxLayout(stroke);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(
      named(QStringLiteral("strokeWidth"), binding_.slider(QStringLiteral("Stroke width"), 0.05, 1, 0, &PixelFontDocument::strokeWidth)),
      1);
  QLabel* value = secondaryLabel(TextStyle::callout, stroke);
  value->setMinimumWidth(38);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  binding_.text(value, fs::strokeWidthText);
  row->addWidget(value);
  s->addRow(QStringLiteral("Stroke width"), stroke);
  QLabel* count = named(QStringLiteral("glyphsWithPaths"), plainLabel());
  binding_.text(count, [](const auto& d) { return std::to_string(fs::glyphsWithPathsCount(d)); });
  s->addRow(QStringLiteral("Glyphs with paths"), count);
}

// Colour, tilt and gaps: views of their own that run their operations on the binding and show every
// document the form shows.
template <class View>
View* FontSettingsSheet::addView(FormSection* section, View* view) {
  // The view needs a showDocument() method, which the follower calls for each document shown.
  // Writing is the view's own business, through the font_ it was constructed with; its callback
  // then brings the rest of the form up to date.
  section->addRow(view);
  binding_.follow([view](const PixelFontDocument& d) { view->showDocument(d); });
  return view;
}

void FontSettingsSheet::buildColour() {
  // sync() comes first, so that the tab order is gathered from the rows as they stand after the
  // change.
  addView(addSection(fs::Section::colour), new PaletteSectionView(font_, [this] {
            sync();
            placeControlsInTabOrder();  // a colour added has a row of its own
          }));
}

void FontSettingsSheet::buildTilt() {
  addView(addSection(fs::Section::tilt), new TiltSectionView(font_, [this] { sync(); }));
}

void FontSettingsSheet::buildGaps() {
  // The cut width is an ordinary field slider below the view, in the same section but outside the
  // view's own operations.
  FormSection* s = addSection(fs::Section::gaps);
  addView(s, new GapsSectionView(font_, [this] { sync(); }));
  QLabel* cutValue = nullptr;
  QWidget* cut = sliderBlock({QStringLiteral("Cut width"), QStringLiteral("cutWidth"), QStringLiteral("cutWidthValue"), 0.02, 0.5, 0.01,
                              &PixelFontDocument::cutWidth},
                             &cutValue);
  binding_.text(cutValue, fs::cutWidthValueText);
  s->addRow(cut);
}

void FontSettingsSheet::buildCoverage() {
  FormSection* s = addSection(fs::Section::coverage);
  // Light ends at 1.0 where Heavy begins, but Standard overlaps both. With Standard at 0.5 and
  // Light at 0.8 the range is the wrong way round; it is put right the next time the form is
  // shown, when alignCoverageRange() lowers Light to 0.5.
  for (const SliderRow& row : {SliderRow{QStringLiteral("Standard"), QStringLiteral("pixelCoverage"), QStringLiteral("pixelCoverageValue"),
                                         0.5, 2.0, 0.05, &PixelFontDocument::pixelCoverage},
                               SliderRow{QStringLiteral("Light (wght 100)"), QStringLiteral("coverageMin"),
                                         QStringLiteral("coverageMinValue"), 0.3, 1.0, 0.05, &PixelFontDocument::coverageMin},
                               SliderRow{QStringLiteral("Heavy (wght 900)"), QStringLiteral("coverageMax"),
                                         QStringLiteral("coverageMaxValue"), 1.0, 2.2, 0.05, &PixelFontDocument::coverageMax}}) {
    QLabel* value = nullptr;
    QWidget* block = sliderBlock(row, &value);
    // The field pointer is copied into the follower because row refers to a list that ends with
    // the loop, while the follower is called long after. A coverage of 1.25 reads as 125 %.
    binding_.text(value, [field = row.field](const PixelFontDocument& d) { return fs::percentText(d.*field); });
    s->addRow(block);
  }
  s->addRow(makeBalanceBlock());
}

// The range is symmetric about 0, the neutral middle. The two captions name its ends: values
// towards −0.35 make the pixels taller, values towards 0.35 wider.
QWidget* FontSettingsSheet::makeBalanceBlock() {
  QLabel* value = nullptr;
  QWidget* balance = sliderBlock({QStringLiteral("Axis balance"), QStringLiteral("coverageBalance"), QStringLiteral("balanceValue"), -0.35,
                                  0.35, 0.01, &PixelFontDocument::coverageBalance},
                                 &value);
  binding_.text(value, fs::balanceValueText);
  auto* ends = new QWidget;
  auto* endRow = new QHBoxLayout(ends);
  endRow->setContentsMargins(0, 0, 0, 0);
  QLabel* taller = secondaryLabel(TextStyle::caption2, ends);
  taller->setText(QStringLiteral("taller"));
  QLabel* wider = secondaryLabel(TextStyle::caption2, ends);
  wider->setText(QStringLiteral("wider"));
  endRow->addWidget(taller);
  endRow->addStretch(1);
  endRow->addWidget(wider);
  balance->layout()->addWidget(ends);
  QLabel* note = named(QStringLiteral("balanceNote"), secondaryLabel(TextStyle::caption, balance));
  note->setWordWrap(true);
  binding_.note(note, fs::balanceNote);
  balance->layout()->addWidget(note);
  return balance;
}

void FontSettingsSheet::buildWidthSlant() {
  FormSection* s = addSection(fs::Section::widthSlant);
  followFooter(s, fs::Section::widthSlant);
  struct Row {
    const char* name;
    std::int64_t PixelFontDocument::*field;
    int min, max, step;
    std::string (*label)(std::int64_t);
  };
  // The two width ranges stop short of 100 on either side, at 95 and 105, so the steppers cannot
  // make the narrow end reach or cross the wide one.
  for (const Row& r : {Row{"widthMinPercent", &PixelFontDocument::widthMinPercent, 50, 95, 5, fs::widthNarrowLabel},
                       Row{"widthMaxPercent", &PixelFontDocument::widthMaxPercent, 105, 200, 5, fs::widthWideLabel},
                       Row{"slantMaxDegrees", &PixelFontDocument::slantMaxDegrees, 5, 30, 1, fs::slantLabel}})
    s->addRow(named(QString::fromUtf8(r.name), binding_.stepper(r.min, r.max, r.step, r.label, r.field)));
}

void FontSettingsSheet::buildCredits() {
  FormSection* s = addSection(fs::Section::credits);
  struct Row {
    const char* label;
    const char* name;
    std::string PixelFontDocument::*field;
    QString placeholder;
  };
  // The year is read once, when the section is built. Like the other placeholders it is only a
  // hint shown in an empty field and never becomes part of the document.
  const QString year = toQString(fs::copyrightPlaceholder(QDate::currentDate().year()));
  for (const Row& r : {Row{"Designer", "designer", &PixelFontDocument::designer, QStringLiteral("Name")},
                       Row{"Website", "designerURL", &PixelFontDocument::designerURL, QStringLiteral("https://")},
                       Row{"Copyright", "copyrightNotice", &PixelFontDocument::copyrightNotice, year},
                       Row{"Licence", "license", &PixelFontDocument::license, QStringLiteral("SIL OFL 1.1")},
                       Row{"Licence URL", "licenseURL", &PixelFontDocument::licenseURL, QStringLiteral("https://")}}) {
    QLineEdit* field = named(QString::fromUtf8(r.name), binding_.textField(r.field, r.placeholder));
    field->setAlignment(Qt::AlignRight);
    s->addRow(QString::fromUtf8(r.label), field);
  }
}

}  // namespace kadrill

#include "moc_font_settings_sheet.cpp"
