#include "screens/font_settings/font_settings_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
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
#include "ui/text_styles.h"

namespace kadrill {

namespace fs = font_settings;

namespace {

QLabel* secondaryLabel(TextStyle style, QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setFont(studioFont(style));
  followShade(label, StudioForeground::secondary);
  return label;
}

QWidget* stack(QWidget* parent, int spacing) {
  auto* widget = new QWidget(parent);
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return widget;
}

void setTextKeepingEdit(QLineEdit* field, const std::string& text) {
  const QString value = toQString(text);
  if (field->text() != value) field->setText(value);
}

PixelTextPreview summaryPreview(const PixelFontDocument& font) {
  return PixelTextPreview{.font = font,
                          .text = font.drawableText("Hamburg 123"),
                          .weight = 400,
                          .color = RenderColor{1, 1, 1, 1},
                          .alignment = HorizontalAlignment::center};
}

}  // namespace

// Holds the place of the sections not made yet, about as tall as they are, so that the scroll bar
// hardly changes when they come. Drawn (which happens only where it is in view) or reached by the
// focus, it asks for them.
class FontSettingsSheet::LaterSections final : public QWidget {
 public:
  LaterSections(const PixelFontDocument& font, std::function<void()> wanted, QWidget* parent)
      : QWidget(parent), wanted_(std::move(wanted)) {
    setFocusPolicy(Qt::TabFocus);
    // The tilt section has a row for each line of the grid; the rest stays about the same.
    setFixedHeight(1534 + 25 * static_cast<int>(std::clamp<std::int64_t>(font.gridHeight + 1, 1, 200)));
  }
  // How the focus came, when it came before the sections did.
  std::optional<Qt::FocusReason> focusWhenMade;

 protected:
  void paintEvent(QPaintEvent*) override { ask(); }
  void focusInEvent(QFocusEvent* event) override {
    focusWhenMade = event->reason();
    ask();
  }

 private:
  void ask() {
    if (asked_) return;
    asked_ = true;
    wanted_();
  }
  std::function<void()> wanted_;
  bool asked_ = false;
};

FontSettingsSheet::FontSettingsSheet(FontStore::Binding font, bool embedded, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), embedded_(embedded), dismiss_(std::move(dismiss)), current_(font_.get()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (!embedded_) {
    setFixedSize(sheetWidth, sheetHeight);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 12, 6);
    title_ = plainLabel(QStringLiteral("Font settings"), this);
    title_->setFont(studioFont(TextStyle::headline));
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, [this] {
      if (dismiss_) dismiss_();
    });
    bar->addWidget(title_);
    bar->addStretch(1);
    bar->addWidget(done_);
    outer->addLayout(bar);

    auto* panel = new InkPanel(10, this);
    auto* inner = new QWidget;
    auto* padding = new QVBoxLayout(inner);
    padding->setContentsMargins(12, 10, 12, 10);
    preview_ = new PixelTextPreviewWidget(summaryPreview(current_), inner);
    preview_->setFixedHeight(52);
    padding->addWidget(preview_);
    panel->setContent(inner);
    panel->setFixedHeight(72);
    previewPanel_ = panel;
    auto* margins = new QHBoxLayout;
    margins->setContentsMargins(16, 0, 16, 10);
    margins->addWidget(panel);
    outer->addLayout(margins);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);
  }
  auto* scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Font settings"));
  // It only holds controls, each brought into view as it takes the keyboard: no stop of its own.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* form = new QWidget(scroll);
  buildSections(form);
  scroll->setWidget(form);
  outer->addWidget(scroll, 1);
  sync();
}

void FontSettingsSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  fs::alignCoverageRange(font_);
  sync();
}

void FontSettingsSheet::documentChanged() { sync(); }

void FontSettingsSheet::writeField(const Edit& edit) {
  if (syncing_) return;
  PixelFontDocument document = font_.get();
  edit(document);
  font_.set(document);
  sync();
}

void FontSettingsSheet::wrote() { sync(); }

void FontSettingsSheet::sync() {
  current_ = font_.get();
  const bool was = syncing_;
  syncing_ = true;
  for (const auto& syncer : syncers_) syncer(current_);
  if (preview_) preview_->setPreview(summaryPreview(current_));
  syncing_ = was;
}

void FontSettingsSheet::buildLaterSections() {
  if (!laterSections_) return;
  const auto build = std::exchange(laterSections_, nullptr);
  const std::size_t synced = syncers_.size();
  const auto before = sections_;
  build();
  // Made in a shown form, they would show only when the event loop next runs.
  for (const auto& [which, made] : sections_)
    if (!before.contains(which)) made->show();
  const std::optional<Qt::FocusReason> focus = later_->focusWhenMade;
  delete later_;
  later_ = nullptr;
  const bool was = syncing_;
  syncing_ = true;
  for (std::size_t i = synced; i < syncers_.size(); ++i) syncers_[i](current_);
  syncing_ = was;
  if (focus) {
    // The focus goes on to the first control of the sections made, in the order the focus
    // takes, or to the last when it came backwards.
    std::vector<QWidget*> made;
    for (const auto& [which, section] : sections_)
      if (!before.contains(which)) made.push_back(section);
    const auto inMade = [&](QWidget* widget) {
      return std::any_of(made.begin(), made.end(), [widget](QWidget* section) { return section->isAncestorOf(widget); });
    };
    QWidget* start = sections_.at(fs::Section::colour);
    QWidget* chosen = nullptr;
    QWidget* widget = start;
    do {
      if (inMade(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this)) {
        chosen = widget;
        if (*focus != Qt::BacktabFocusReason) break;
      }
      widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    if (chosen) chosen->setFocus(*focus == Qt::BacktabFocusReason ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  }
}

FormSection* FontSettingsSheet::section(fs::Section which) const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  auto found = sections_.find(which);
  return found == sections_.end() ? nullptr : found->second;
}

std::vector<fs::Section> FontSettingsSheet::shownSections() const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  std::vector<fs::Section> shown;
  for (const auto& [which, section] : sections_) {
    if (!section->isHidden()) shown.push_back(which);
  }
  return shown;
}

QWidget* FontSettingsSheet::control(const QString& name) const {
  const_cast<FontSettingsSheet*>(this)->buildLaterSections();
  auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

void FontSettingsSheet::addControl(const QString& name, QWidget* widget) {
  widget->setObjectName(name);
  controls_[name] = widget;
}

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

void FontSettingsSheet::buildSections(QWidget* form) {
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(18);
  // The sections below the first screenful are made when they come into view (or when the
  // focus or a look-up reaches them): they go in before the stand-in that holds their place.
  const auto makeSection = [this, column, form](fs::Section which) {
    auto* section = new FormSection(toQString(fs::sectionHeader(which)), toQString(fs::sectionFooter(which, current_)), form);
    sections_[which] = section;
    const int before = later_ ? column->indexOf(later_) : -1;
    column->insertWidget(before, section);
    return section;
  };
  // A footer that follows the document.
  const auto computedFooter = [this](FormSection* section, fs::Section which) {
    syncers_.push_back([section, which](const PixelFontDocument& d) {
      if (section->footerLabel()) section->footerLabel()->setText(toQString(fs::sectionFooter(which, d)));
    });
  };
  // A stepper whose label reads the stored value, so a value outside its range shows as stored.
  const auto stepper = [this](const QString& name, int min, int max, int step, std::function<std::string(std::int64_t)> label,
                              std::function<std::int64_t(const PixelFontDocument&)> read) {
    auto* control = new FormStepper(min, max, step, [this, label, read](int) { return toQString(label(read(current_))); });
    // Named by what its label counts ("Width" of "Width: 8 cells"); the number is its value.
    const std::string sample = label(read(current_));
    control->setAccessibleName(toQString(sample.substr(0, sample.find(':'))));
    addControl(name, control);
    syncers_.push_back([control, read](const PixelFontDocument& d) {
      control->setValue(static_cast<int>(std::clamp<std::int64_t>(read(d), INT32_MIN, INT32_MAX)));
      control->updateLabel();
    });
    return control;
  };
  const auto slider = [this](const QString& name, const QString& title, double min, double max, double step,
                             double PixelFontDocument::*field) {
    auto* control = new FormSlider(min, max, step);
    control->setAccessibleName(title);
    addControl(name, control);
    connect(control, &FormSlider::valueChanged, this, [this, field](double v) { writeField([&](PixelFontDocument& d) { d.*field = v; }); });
    syncers_.push_back([control, field](const PixelFontDocument& d) { control->setValue(d.*field); });
    return control;
  };
  const auto visibleWhen = [this](QWidget* widget, std::function<bool(const PixelFontDocument&)> test) {
    syncers_.push_back([widget, test](const PixelFontDocument& d) { widget->setHidden(!test(d)); });
  };
  const auto valueText = [this](QLabel* label, std::function<std::string(const PixelFontDocument&)> text) {
    syncers_.push_back([label, text](const PixelFontDocument& d) { label->setText(toQString(text(d))); });
  };
  // A note that shows only while the document has something to say.
  const auto noteText = [this](QLabel* label, std::function<std::optional<std::string>(const PixelFontDocument&)> text) {
    syncers_.push_back([label, text](const PixelFontDocument& d) {
      const auto note = text(d);
      label->setText(toQString(note.value_or("")));
      label->setHidden(!note);
    });
  };
  const auto textField = [this](const QString& name, std::string PixelFontDocument::*field, const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    addControl(name, edit);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { writeField([&](PixelFontDocument& d) { d.*field = text.toStdString(); }); });
    syncers_.push_back([edit, field](const PixelFontDocument& d) { setTextKeepingEdit(edit, d.*field); });
    return edit;
  };

  // Name
  {
    FormSection* s = makeSection(fs::Section::name);
    QLineEdit* name = textField(QStringLiteral("name"), &PixelFontDocument::name, QStringLiteral("Font name"));
    name->setAccessibleName(QStringLiteral("Font name"));
    s->addRow(name);
  }
  // Grid
  {
    FormSection* s = makeSection(fs::Section::grid);
    auto* width = stepper(QStringLiteral("gridWidth"), 3, 48, 1, fs::gridWidthLabel, [](const auto& d) { return d.gridWidth; });
    auto* height = stepper(QStringLiteral("gridHeight"), 4, 48, 1, fs::gridHeightLabel, [](const auto& d) { return d.gridHeight; });
    auto* descenders =
        stepper(QStringLiteral("descenderRows"), 0, 46, 1, fs::descenderLabel, [](const auto& d) { return d.descenderRows; });
    syncers_.insert(syncers_.begin(),
                    [descenders](const PixelFontDocument& d) { descenders->setRange(0, static_cast<int>(fs::descenderMaximum(d))); });
    connect(width, &FormStepper::valueChanged, this, [this](int v) {
      if (syncing_) return;
      fs::setGridWidth(font_, v);
      wrote();
    });
    connect(height, &FormStepper::valueChanged, this, [this](int v) {
      if (syncing_) return;
      fs::setGridHeight(font_, v);
      wrote();
    });
    connect(descenders, &FormStepper::valueChanged, this, [this](int v) {
      if (syncing_) return;
      fs::setDescenderRows(font_, v);
      wrote();
    });
    s->addRow(width);
    s->addRow(height);
    s->addRow(descenders);
  }
  // Grid shape
  {
    FormSection* s = makeSection(fs::Section::gridShape);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(14);
    auto* drawing = new GridShapeSummaryView(current_, row);
    auto* summary = secondaryLabel(TextStyle::callout, row);
    summary->setWordWrap(true);
    addControl(QStringLiteral("gridShapeSummary"), summary);
    line->addWidget(drawing);
    line->addWidget(summary, 1);
    syncers_.push_back([drawing](const PixelFontDocument& d) { drawing->setFont(d); });
    valueText(summary, fs::gridShapeSummaryText);
    s->addRow(row);
    auto* reset = new QPushButton(QStringLiteral("Reset to even"));
    addControl(QStringLiteral("resetToEven"), reset);
    connect(reset, &QPushButton::clicked, this, [this] {
      fs::resetToEven(font_);
      wrote();
    });
    syncers_.push_back([reset](const PixelFontDocument& d) { reset->setEnabled(fs::canResetToEven(d)); });
    s->addRow(reset);
  }
  // Metrics
  {
    FormSection* s = makeSection(fs::Section::metrics);
    auto* space = stepper(QStringLiteral("spaceWidth"), 1, 16, 1, fs::spaceLabel, [](const auto& d) { return d.spaceWidth; });
    connect(space, &FormStepper::valueChanged, this, [this](int v) { writeField([&](PixelFontDocument& d) { d.spaceWidth = v; }); });
    auto* mono = new QCheckBox(QStringLiteral("Monospace (fixed advance)"));
    addControl(QStringLiteral("monospaced"), mono);
    connect(mono, &QCheckBox::toggled, this, [this](bool on) { writeField([&](PixelFontDocument& d) { d.monospaced = on; }); });
    syncers_.push_back([mono](const PixelFontDocument& d) { mono->setChecked(d.monospaced); });
    s->addRow(space);
    s->addRow(mono);
  }
  // Pixel shape
  {
    FormSection* s = makeSection(fs::Section::pixelShape);
    computedFooter(s, fs::Section::pixelShape);
    auto* shape = new QComboBox;
    for (PixelShapeKind kind : allPixelShapeKinds) shape->addItem(toQString(fs::pixelShapeLabel(kind)));
    addControl(QStringLiteral("pixelShape"), shape);
    connect(shape, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (index < 0 || index >= static_cast<int>(allPixelShapeKinds.size())) return;
      writeField([&](PixelFontDocument& d) { d.pixelShape = allPixelShapeKinds[static_cast<std::size_t>(index)]; });
    });
    syncers_.push_back([shape](const PixelFontDocument& d) { shape->setCurrentIndex(static_cast<int>(d.pixelShape)); });
    s->addRow(QStringLiteral("Shape"), shape);

    QWidget* radius = stack(nullptr, 4);
    QLabel* radiusValue = nullptr;
    radius->layout()->addWidget(valueLine(QStringLiteral("Pixel corner radius"), &radiusValue));
    radius->layout()->addWidget(
        slider(QStringLiteral("cornerRadius"), QStringLiteral("Pixel corner radius"), 0, 0.5, 0.05, &PixelFontDocument::cornerRadius));
    valueText(radiusValue, fs::cornerRadiusValueText);
    visibleWhen(radius, [](const auto& d) { return d.pixelShape == PixelShapeKind::rounded; });
    s->addRow(radius);

    auto* blockRow = new QWidget;
    auto* blockLine = new QHBoxLayout(blockRow);
    blockLine->setContentsMargins(0, 0, 0, 0);
    auto* block =
        new BlockEditorView([this] { return font_.get().customBlock; },
                            [this](const PixelGrid& grid) { writeField([&](PixelFontDocument& d) { d.customBlock = grid; }); }, blockRow);
    addControl(QStringLiteral("customBlock"), block);
    blockLine->addWidget(block, 0, Qt::AlignHCenter);
    syncers_.push_back([block](const PixelFontDocument&) { block->canvas()->update(); });
    visibleWhen(blockRow, [](const auto& d) { return d.pixelShape == PixelShapeKind::custom; });
    s->addRow(blockRow);

    QWidget* corners = stack(nullptr, 6);
    corners->layout()->addWidget(plainLabel(QStringLiteral("Glyph corners")));
    auto* choice =
        new FormSegmentedPicker({QStringLiteral("Off"), QStringLiteral("Round"), QStringLiteral("Chamfer"), QStringLiteral("Soft")});
    choice->setAccessibleName(QStringLiteral("Glyph corners"));
    addControl(QStringLiteral("glyphCorners"), choice);
    connect(choice, &FormSegmentedPicker::currentIndexChanged, this, [this](int index) {
      if (syncing_ || index < 0 || index > 3) return;
      std::optional<SilhouetteStyle> style;
      if (index > 0) style = allSilhouetteStyles[static_cast<std::size_t>(index - 1)];
      fs::setGlyphCornerChoice(font_, style);
      wrote();
    });
    syncers_.push_back([choice](const PixelFontDocument& d) {
      const auto current = fs::glyphCornerChoice(d);
      choice->setCurrentIndex(current ? static_cast<int>(*current) + 1 : 0);
    });
    corners->layout()->addWidget(choice);
    QLabel* note = secondaryLabel(TextStyle::caption2, corners);
    note->setWordWrap(true);
    addControl(QStringLiteral("glyphCornersNote"), note);
    valueText(note, fs::glyphCornersNote);
    corners->layout()->addWidget(note);
    s->addRow(corners);

    QWidget* size = stack(nullptr, 4);
    QLabel* sizeValue = nullptr;
    size->layout()->addWidget(valueLine(QStringLiteral("Corner size"), &sizeValue));
    size->layout()->addWidget(
        slider(QStringLiteral("silhouetteRadius"), QStringLiteral("Corner size"), 0.25, 4, 0.25, &PixelFontDocument::silhouetteRadius));
    valueText(sizeValue, fs::cornerSizeValueText);
    visibleWhen(size, [](const auto& d) { return d.silhouetteRadius > 0; });
    s->addRow(size);

    QWidget* outline = stack(nullptr, 4);
    QLabel* outlineValue = nullptr;
    outline->layout()->addWidget(valueLine(QStringLiteral("Outline"), &outlineValue));
    addControl(QStringLiteral("outlineValue"), outlineValue);
    outline->layout()->addWidget(
        slider(QStringLiteral("outlineWidth"), QStringLiteral("Outline"), 0, 0.4, 0.05, &PixelFontDocument::outlineWidth));
    QLabel* cap = secondaryLabel(TextStyle::caption2, outline);
    cap->setWordWrap(true);
    addControl(QStringLiteral("outlineCapNote"), cap);
    noteText(cap, fs::outlineCapNote);
    valueText(outlineValue, fs::outlineValueText);
    outline->layout()->addWidget(cap);
    s->addRow(outline);
  }
  // Paths
  {
    FormSection* s = makeSection(fs::Section::paths);
    visibleWhen(s, [](const auto& d) { return d.hasPaths(); });
    auto* stroke = new QWidget;
    auto* row = new QHBoxLayout(stroke);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(slider(QStringLiteral("strokeWidth"), QStringLiteral("Stroke width"), 0.05, 1, 0, &PixelFontDocument::strokeWidth), 1);
    QLabel* value = secondaryLabel(TextStyle::callout, stroke);
    value->setMinimumWidth(38);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueText(value, fs::strokeWidthText);
    row->addWidget(value);
    s->addRow(QStringLiteral("Stroke width"), stroke);
    QLabel* count = plainLabel();
    addControl(QStringLiteral("glyphsWithPaths"), count);
    valueText(count, [](const auto& d) { return std::to_string(fs::glyphsWithPathsCount(d)); });
    s->addRow(QStringLiteral("Glyphs with paths"), count);
  }
  laterSections_ = [=, this] {
    // Colour, tilt and gaps: views of their own that run their operations on the binding and show
    // every document the form shows.
    const auto content = [this](FormSection* section, auto* view) {
      section->addRow(view);
      syncers_.push_back([view](const PixelFontDocument& d) { view->showDocument(d); });
    };
    content(makeSection(fs::Section::colour), new PaletteSectionView(font_, [this] { wrote(); }));
    content(makeSection(fs::Section::tilt), new TiltSectionView(font_, [this] { wrote(); }));
    {
      FormSection* s = makeSection(fs::Section::gaps);
      content(s, new GapsSectionView(font_, [this] { wrote(); }));
      QWidget* cut = stack(nullptr, 4);
      QLabel* cutValue = nullptr;
      cut->layout()->addWidget(valueLine(QStringLiteral("Cut width"), &cutValue));
      addControl(QStringLiteral("cutWidthValue"), cutValue);
      cut->layout()->addWidget(
          slider(QStringLiteral("cutWidth"), QStringLiteral("Cut width"), 0.02, 0.5, 0.01, &PixelFontDocument::cutWidth));
      valueText(cutValue, fs::cutWidthValueText);
      s->addRow(cut);
    }
    // Pixel coverage
    {
      FormSection* s = makeSection(fs::Section::coverage);
      struct Row {
        const char* title;
        const char* name;
        double PixelFontDocument::*field;
        double min, max;
      };
      for (const Row& r : {Row{"Standard", "pixelCoverage", &PixelFontDocument::pixelCoverage, 0.5, 2.0},
                           Row{"Light (wght 100)", "coverageMin", &PixelFontDocument::coverageMin, 0.3, 1.0},
                           Row{"Heavy (wght 900)", "coverageMax", &PixelFontDocument::coverageMax, 1.0, 2.2}}) {
        QWidget* block = stack(nullptr, 4);
        QLabel* value = nullptr;
        block->layout()->addWidget(valueLine(QString::fromUtf8(r.title), &value));
        addControl(QString::fromUtf8(r.name) + QStringLiteral("Value"), value);
        block->layout()->addWidget(slider(QString::fromUtf8(r.name), QString::fromUtf8(r.title), r.min, r.max, 0.05, r.field));
        valueText(value, [field = r.field](const PixelFontDocument& d) { return fs::percentText(d.*field); });
        s->addRow(block);
      }
      QWidget* balance = stack(nullptr, 4);
      QLabel* value = nullptr;
      balance->layout()->addWidget(valueLine(QStringLiteral("Axis balance"), &value));
      addControl(QStringLiteral("balanceValue"), value);
      valueText(value, fs::balanceValueText);
      balance->layout()->addWidget(slider(QStringLiteral("coverageBalance"), QStringLiteral("Axis balance"), -0.35, 0.35, 0.01,
                                          &PixelFontDocument::coverageBalance));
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
      QLabel* note = secondaryLabel(TextStyle::caption, balance);
      note->setWordWrap(true);
      addControl(QStringLiteral("balanceNote"), note);
      noteText(note, fs::balanceNote);
      balance->layout()->addWidget(note);
      s->addRow(balance);
    }
    // Width & slant
    {
      FormSection* s = makeSection(fs::Section::widthSlant);
      computedFooter(s, fs::Section::widthSlant);
      struct Row {
        const char* name;
        std::int64_t PixelFontDocument::*field;
        int min, max, step;
        std::string (*label)(std::int64_t);
      };
      for (const Row& r : {Row{"widthMinPercent", &PixelFontDocument::widthMinPercent, 50, 95, 5, fs::widthNarrowLabel},
                           Row{"widthMaxPercent", &PixelFontDocument::widthMaxPercent, 105, 200, 5, fs::widthWideLabel},
                           Row{"slantMaxDegrees", &PixelFontDocument::slantMaxDegrees, 5, 30, 1, fs::slantLabel}}) {
        auto* control = stepper(QString::fromUtf8(r.name), r.min, r.max, r.step, r.label,
                                [field = r.field](const PixelFontDocument& d) { return d.*field; });
        connect(control, &FormStepper::valueChanged, this,
                [this, field = r.field](int v) { writeField([&](PixelFontDocument& d) { d.*field = v; }); });
        s->addRow(control);
      }
    }
    // Credits
    {
      FormSection* s = makeSection(fs::Section::credits);
      struct Row {
        const char* label;
        const char* name;
        std::string PixelFontDocument::*field;
        QString placeholder;
      };
      const QString year = toQString(fs::copyrightPlaceholder(QDate::currentDate().year()));
      for (const Row& r : {Row{"Designer", "designer", &PixelFontDocument::designer, QStringLiteral("Name")},
                           Row{"Website", "designerURL", &PixelFontDocument::designerURL, QStringLiteral("https://")},
                           Row{"Copyright", "copyrightNotice", &PixelFontDocument::copyrightNotice, year},
                           Row{"Licence", "license", &PixelFontDocument::license, QStringLiteral("SIL OFL 1.1")},
                           Row{"Licence URL", "licenseURL", &PixelFontDocument::licenseURL, QStringLiteral("https://")}}) {
        QLineEdit* field = textField(QString::fromUtf8(r.name), r.field, r.placeholder);
        field->setAlignment(Qt::AlignRight);
        s->addRow(QString::fromUtf8(r.label), field);
      }
    }
  };
  later_ = new LaterSections(
      current_,
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { buildLaterSections(); }, Qt::QueuedConnection);
      },
      form);
  column->addWidget(later_);
  column->addStretch(1);
}

}  // namespace kadrill
