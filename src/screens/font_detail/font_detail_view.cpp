#include "screens/font_detail/font_detail_view.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "library/font_store.h"
#include "model/character_key.h"
#include "platform/unicode.h"
#include "render/display_list_qt.h"
#include "render_widgets/specimen_view.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_widgets.h"
#include "screens/font_detail/glyph_overview.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/accessibility_hidden.h"
#include "ui/activation_return.h"
#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/form_kit.h"
#include "ui/key_text.h"
#include "ui/at_rest.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

using namespace FontDetailWidgets;

struct FontDetailView::Parts {
  Parts(FontDetailView& view, FontStore& store, FontBinding font, Settings& settings, std::function<void()> onBackToLibrary)
      : view(view),
        font_(std::move(font)),
        settings_(settings),
        background_(store.scheduler()),
        onBackToLibrary_(std::move(onBackToLibrary)),
        shown_(font_.get()) {}

  void buildToolbar();
  QWidget* buildColumn();
  QWidget* buildLiveProof();
  QWidget* buildPreviewControls();
  void documentChanged(const FontChange& change);
  // Brings the home page up to the font as it is, after the change (or the changes gathered
  // while it was hidden).
  void catchUp(const FontChange& change);
  void refreshFromDocument(const PixelFontDocument& font);
  // The part of refreshFromDocument that an edit of these glyphs alone can change.
  void refreshGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys);
  void sheetsChanged();
  void fieldsChanged();
  // The commands with run actions that do nothing once the screen is gone.
  std::vector<PaletteCommand> guarded(std::vector<PaletteCommand> commands);
  // Shows the home page or an editor.
  void showPage(QWidget* page);
  PaletteCommandList guardedCommands();

  FontDetailView& view;
  FontBinding font_;
  Settings& settings_;
  Scheduler& background_;
  std::function<void()> onBackToLibrary_;
  std::unique_ptr<FontDetailModel> model_;
  PixelFontDocument shown_;  // the value of the font the screen shows
  std::unique_ptr<FontInspectorDock> dock_;
  // What changed while the home page was not on show (all the changes since, merged).
  std::optional<FontChange> stale_;

  GlyphEditorFactory glyphEditorFactory_;
  SheetFactory characterSetsFactory_;

  QStackedLayout* stack_ = nullptr;
  QWidget* home_ = nullptr;
  std::vector<std::string> path_;
  std::vector<QPointer<QWidget>> editors_;
  // The home page's control that had the keyboard when an editor opened over it.
  QPointer<QWidget> homeFocus_;

  QToolBar* toolbar_ = nullptr;
  QAction* backAction_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QAction* previewAction_ = nullptr;
  ToolbarSymbolButton* previewButton_ = nullptr;

  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* countLabel_ = nullptr;
  PixelTextPreviewWidget* livePreview_ = nullptr;
  QLineEdit* previewField_ = nullptr;
  FormSlider* weightSlider_ = nullptr;
  QLabel* weightLabel_ = nullptr;
  std::unique_ptr<GlyphOverview> overview_;

  std::unique_ptr<SheetHost> sheets_;
  QPointer<QWidget> specimenSheet_;
  // The specimen sheet made while the user rested on the home page, until it opens; it stays
  // unparented, as a sheet made at the opening is until the host takes it.
  QPointer<SpecimenView> specimenAhead_;
  QPointer<QWidget> characterSetsSheet_;

  std::unique_ptr<PaletteRegistration<std::string>> registration_;
};

bool FontDetailView::reduceMotion() { return !QApplication::isEffectEnabled(Qt::UI_General); }

FontDetailView::FontDetailView(FontStore& store, FontBinding font, CommandPalette* palette, Settings& settings,
                               std::function<void()> onBackToLibrary, QWidget* parent)
    : QWidget(parent), d_(std::make_unique<Parts>(*this, store, std::move(font), settings, std::move(onBackToLibrary))) {
  Parts& d = *d_;
  d.model_ = std::make_unique<FontDetailModel>(
      d.font_, [this](const std::string& character) { openGlyph(character); }, [] { return reduceMotion(); }, &store.scheduler());
  d.dock_ = std::make_unique<FontInspectorDock>(*d.model_, d.font_, settings, d.shown_, this);
  d.model_->setListeners({
      .inspectorChanged = [&d](InspectorAnimation animation) { d.dock_->changed(animation); },
      .sheetsChanged = [&d] { d.sheetsChanged(); },
      .fieldsChanged = [&d] { d.fieldsChanged(); },
  });

  d.stack_ = new QStackedLayout(this);
  d.stack_->setContentsMargins(0, 0, 0, 0);
  d.home_ = new QWidget(this);
  auto* homeLayout = new QVBoxLayout(d.home_);
  homeLayout->setContentsMargins(0, 0, 0, 0);
  homeLayout->setSpacing(0);
  d.buildToolbar();
  homeLayout->addWidget(new ToolbarRow(d.toolbar_, d.home_));
  d.body_ = new QWidget(d.home_);
  d.body_->installEventFilter(this);
  homeLayout->addWidget(d.body_, 1);
  d.scroll_ = new QScrollArea(d.body_);
  d.scroll_->setAccessibleName(QStringLiteral("Font page"));
  // It only holds controls, each of which is brought into view when it takes the keyboard: a stop
  // of its own would say nothing a user can act on.
  d.scroll_->setFocusPolicy(Qt::NoFocus);
  d.scroll_->setFrameShape(QFrame::NoFrame);
  d.scroll_->setWidgetResizable(true);
  d.scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  d.scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  d.scroll_->setWidget(d.buildColumn());
  d.dock_->setBody(*d.body_, *d.scroll_);
  d.stack_->addWidget(d.home_);
  d.home_->installEventFilter(this);

  d.sheets_ = std::make_unique<SheetHost>(d.home_);
  connect(d.sheets_.get(), &SheetHost::dismissed, this, [&d](QWidget* sheet) {
    if (sheet == d.specimenSheet_) d.model_->specimenDismissed();
    if (sheet == d.characterSetsSheet_) d.model_->characterSetsDismissed();
  });

  setFocusFallback(this, d.home_);
  // The specimen sheet's page and the lines it opens on, made once the user rests.
  StepsAhead specimenAhead{[&d] {
    if (d.specimenSheet_ || !d.home_->isVisible()) return;
    d.specimenAhead_ = new SpecimenView(d.font_.get(), {}, d.background_);
  }};
  for (auto& step : SpecimenView::prepareAhead([&d] { return d.specimenAhead_.data(); })) specimenAhead.push_back(std::move(step));
  runOnceAtRest(this, std::move(specimenAhead));
  // The export tab's page, the heaviest of the inspector's to open, made and drawn once the user
  // rests on the home page; the click shows it.
  runOnceAtRest(this, d.dock_->preparePageAhead(FontInspectorTab::export_));
  d.refreshFromDocument(d.shown_);
  connect(&store, &FontStore::fontsChanged, this, [&d](const FontChange& change) { d.documentChanged(change); });
  d.registration_ = std::make_unique<PaletteRegistration<std::string>>(*d.home_, palette, std::string(FontDetailModel::scopeId),
                                                                       d.shown_.name, [&d] { return d.guardedCommands(); });
  setWindowTitle(userText(d.shown_.name));
}

FontDetailView::~FontDetailView() {
  d_->dock_->dropPreparedPage();
  delete d_->specimenAhead_.data();
  // Unregisters while the screen still exists.
  d_->registration_.reset();
}

void FontDetailView::setGlyphEditorFactory(GlyphEditorFactory factory) { d_->glyphEditorFactory_ = std::move(factory); }
void FontDetailView::setInspectorPageFactory(FontInspectorTab tab, InspectorPageFactory factory) {
  d_->dock_->setPageFactory(tab, std::move(factory));
}
void FontDetailView::setCharacterSetsSheetFactory(SheetFactory factory) { d_->characterSetsFactory_ = std::move(factory); }

// ---- parts
FontDetailModel& FontDetailView::model() { return *d_->model_; }
const std::vector<std::string>& FontDetailView::path() const { return d_->path_; }
QWidget* FontDetailView::homePage() const { return d_->home_; }
QToolBar* FontDetailView::toolbar() const { return d_->toolbar_; }
QAction* FontDetailView::backAction() const { return d_->backAction_; }
QAction* FontDetailView::previewAction() const { return d_->previewAction_; }
ToolbarSymbolButton* FontDetailView::previewButton() const { return d_->previewButton_; }
QAction* FontDetailView::tabAction(FontInspectorTab tab) const { return d_->dock_->tabAction(tab); }
ToolbarSymbolButton* FontDetailView::tabButton(FontInspectorTab tab) const { return d_->dock_->tabButton(tab); }
QActionGroup* FontDetailView::tabGroup() const { return d_->dock_->tabGroup(); }
QWidget* FontDetailView::groupSeparator() const { return d_->dock_->groupSeparator(); }
QScrollArea* FontDetailView::scrollArea() const { return d_->scroll_; }
QWidget* FontDetailView::body() const { return d_->body_; }
QWidget* FontDetailView::inspectorPanel() const { return d_->dock_->panel(); }
QWidget* FontDetailView::inspectorContent() const { return d_->dock_->content(); }
std::optional<FontInspectorTab> FontDetailView::preparedInspectorTab() const { return d_->dock_->preparedTab(); }
QWidget* FontDetailView::preparedInspectorPage() const { return d_->dock_->preparedPage(); }
QLabel* FontDetailView::nameLabel() const { return d_->nameLabel_; }
QLabel* FontDetailView::countLabel() const { return d_->countLabel_; }
PixelTextPreviewWidget* FontDetailView::livePreview() const { return d_->livePreview_; }
QLineEdit* FontDetailView::previewField() const { return d_->previewField_; }
FormSlider* FontDetailView::weightSlider() const { return d_->weightSlider_; }
QLabel* FontDetailView::weightLabel() const { return d_->weightLabel_; }
QLineEdit* FontDetailView::characterField() const { return d_->overview_->characterField(); }
QPushButton* FontDetailView::addButton() const { return d_->overview_->addButton(); }
QPushButton* FontDetailView::characterSetsButton() const { return d_->overview_->characterSetsButton(); }
std::vector<GlyphTileGrid*> FontDetailView::tileGrids() const { return d_->overview_->grids(); }
SheetHost& FontDetailView::sheets() const { return *d_->sheets_; }
const PaletteRegistration<std::string>& FontDetailView::registration() const { return *d_->registration_; }

std::vector<PaletteCommand> FontDetailView::Parts::guarded(std::vector<PaletteCommand> commands) {
  for (PaletteCommand& command : commands)
    command.run = guardedRun(&view, [run = command.run](FontDetailView& screen) {
      const FontDetailModel& model = *screen.d_->model_;
      const std::optional<FontInspectorTab> before = model.inspector();
      run();
      // A panel opened from the palette or the Font menu takes the keyboard, as a sheet would:
      // it is what the user asked for, and the control the focus came from is elsewhere.
      if (model.inspector() && model.inspector() != before) screen.d_->dock_->focusFirstControl();
    });
  return commands;
}

void FontDetailView::Parts::showPage(QWidget* page) {
  // The keyboard goes from page to page directly. Hiding the page that has it would hand it to the
  // next control of the window on the way (the library's search field, a button of no size),
  // where a screen reader says it and a key would land.
  QWidget* focus = QApplication::focusWidget();
  const bool inside = focus && view.isAncestorOf(focus);
  if (inside && stack_->currentWidget() == home_) homeFocus_ = focus;
  if (inside) {
    // Qt says a control is focused as it lets the focus go: nothing a screen reader should hear on
    // the way to the page that comes.
    const UnheardStrayFocus quiet;
    focus->clearFocus();
  }
  setFocusFallback(&view, page);
  stack_->setCurrentWidget(page);
  if (!inside) return;
  // Back on the home page, the control that opened the editor (the glyph's tile) has it again; a
  // new editor takes it itself once it shows (its canvas).
  if (page == home_ && homeFocus_ && homeFocus_->isVisible()) homeFocus_->setFocus(Qt::OtherFocusReason);
}

PaletteCommandList FontDetailView::Parts::guardedCommands() {
  PaletteCommandList list = model_->paletteCommandList();
  list.commands = guarded(std::move(list.commands));
  // A member runs only while the screen exists, as the other commands do.
  list.family.run = [screen = QPointer<FontDetailView>(&view), run = std::move(list.family.run)](const std::string& key) {
    if (screen) run(key);
  };
  return list;
}

// ---- toolbar

void FontDetailView::Parts::buildToolbar() {
  toolbar_ = new QToolBar(home_);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(16, 16));
  if (onBackToLibrary_) {
    backAction_ = new QAction(QStringLiteral("Back to font library"), &view);
    followPalette(toolbar_, "backIcon", [action = backAction_](const QPalette& natural) {
      if (auto icon = symbolIcon("chevron.left", natural.color(QPalette::ButtonText))) action->setIcon(*icon);
    });
    backAction_->setToolTip(QStringLiteral("Back to font library"));
    QObject::connect(backAction_, &QAction::triggered, &view, [this] {
      if (onBackToLibrary_) onBackToLibrary_();
    });
    toolbar_->addAction(backAction_);
    if (QWidget* button = toolbar_->widgetForAction(backAction_)) button->setAccessibleName(QStringLiteral("Back to font library"));
  }
  // The window's title item: the font's name.
  // A long name is cut with "…" rather than pushing the toolbar's buttons off the window.
  titleLabel_ = new ElidedLabel({}, toolbar_);
  titleLabel_->setFont(studioFont(TextStyle::headline));
  titleLabel_->setContentsMargins(8, 0, 8, 0);
  toolbar_->addWidget(titleLabel_);
  // The primary actions sit at the trailing end.
  auto* flexible = new QWidget(toolbar_);
  flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar_->addWidget(flexible);

  previewAction_ = new QAction(QStringLiteral("Preview"), &view);
  previewAction_->setToolTip(QStringLiteral("See the font as running text, at several sizes"));
  QObject::connect(previewAction_, &QAction::triggered, &view, [this] { model_->showSpecimen(); });
  auto* preview = previewButton_ = new ToolbarSymbolButton("textformat", QStringLiteral("Preview"), toolbar_);
  preview->setDefaultAction(previewAction_);
  preview->setAccessibleName(QStringLiteral("Preview"));
  toolbar_->addWidget(preview);
  dock_->addToggles(*toolbar_);
}

// ---- main column

QWidget* FontDetailView::Parts::buildColumn() {
  auto* column = new QWidget;
  column->setAutoFillBackground(true);
  followRole(column, QPalette::Window, shadeOf(StudioColor::background));
  followRole(scroll_->viewport(), QPalette::Window, shadeOf(StudioColor::background));
  scroll_->viewport()->setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);

  // Header: the title block, then the count line on the bottom edge.
  auto* header = new QWidget(column);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(5);
  const ShadeOf secondary = shadeOf(StudioForeground::secondary);
  QFont kicker = monospaced(10, QFont::Bold);
  kicker.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  titles->addWidget(makeLabel(QStringLiteral("TYPEFACE"), kicker, shadeOf(StudioColor::accent), header));
  QFont nameFont = studioFont(28, QFont::DemiBold);
  nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  nameLabel_ = new ElidedLabel({}, header);
  nameLabel_->setFont(nameFont);
  followShade(nameLabel_, shadeOf(StudioForeground::primary));
  titles->addWidget(nameLabel_);
  auto* hint = makeLabel(QStringLiteral("Pick a glyph to start drawing \u2014 grid, shape and colour live in font settings."),
                         studioFont(TextStyle::body), secondary, header);
  hint->setWordWrap(true);
  titles->addWidget(hint);
  headerRow->addLayout(titles, 1);
  countLabel_ = makeLabel({}, monospaced(10, QFont::DemiBold), secondary, header);
  headerRow->addWidget(countLabel_, 0, Qt::AlignBottom);
  layout->addWidget(header);

  auto* proof = new QWidget(column);
  auto* proofLayout = new QVBoxLayout(proof);
  proofLayout->setContentsMargins(0, 0, 0, 0);
  proofLayout->setSpacing(12);
  proofLayout->addWidget(buildLiveProof());
  proofLayout->addWidget(buildPreviewControls());
  layout->addWidget(proof);
  // The preview's text and weight change the proof above them: the keyboard reaching either brings
  // the proof into view with it, not only the control (which would leave the proof scrolled away).
  QObject::connect(qApp, &QApplication::focusChanged, proof, [this, proof](QWidget*, QWidget* now) {
    if (now && (now == previewField_ || now == weightSlider_ || weightSlider_->isAncestorOf(now))) bringIntoView(proof, proof->rect());
  });

  overview_ = std::make_unique<GlyphOverview>(*model_, background_, shown_, *scroll_, column);
  QWidget* sections = overview_->sections();
  // The page's place for the keyboard: its first tile ("Pick a glyph to start drawing").
  setFocusFallback(home_, sections);
  setFocusFallback(sections, sections);
  layout->addWidget(sections);

  layout->addSpacing(8);
  layout->addWidget(overview_->addCard());
  layout->addStretch(1);
  return column;
}

QWidget* FontDetailView::Parts::buildLiveProof() {
  auto* panel = new RoundedCard(
      14, [](const QPalette&) { return GlyphTileGrid::darkFill(); }, {}, 0, nullptr);
  auto* stack = new QGridLayout(panel);
  stack->setContentsMargins(0, 0, 0, 0);
  livePreview_ =
      new PixelTextPreviewWidget(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}}, panel);
  livePreview_->setFixedHeight(150);
  auto* previewHolder = new QWidget(panel);
  auto* holderLayout = new QVBoxLayout(previewHolder);
  holderLayout->setContentsMargins(20, 20, 20, 20);
  holderLayout->addWidget(livePreview_);
  stack->addWidget(previewHolder, 0, 0);
  QFont badgeFont = monospaced(9, QFont::Bold);
  badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  auto* badge = makeLabel(
      QStringLiteral("LIVE PROOF"), badgeFont, [](const QPalette&) { return QColor::fromRgbF(1, 1, 1, 0.42f); }, panel);
  badge->setContentsMargins(14, 14, 14, 14);
  stack->addWidget(badge, 0, 0, Qt::AlignTop | Qt::AlignRight);
  return panel;
}

QWidget* FontDetailView::Parts::buildPreviewControls() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  previewField_ = new QLineEdit(row);
  previewField_->setPlaceholderText(QStringLiteral("Preview text"));
  previewField_->setAccessibleName(QStringLiteral("Preview text"));
  previewField_->setFont(studioFont(14, QFont::Medium));
  previewField_->setFixedHeight(34);
  styleField(
      *previewField_, shadeOf(StudioColor::surface), [](const QPalette& palette) { return studioPrimary(palette, 0.08); }, 1, 12);
  previewField_->setText(QString::fromStdString(model_->previewText()));
  QObject::connect(previewField_, &QLineEdit::textEdited, &view, [this](const QString& text) {
    model_->setPreviewText(text.toStdString());
    livePreview_->setPreview(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  });
  layout->addWidget(previewField_, 1);
  const ShadeOf secondary = shadeOf(StudioForeground::secondary);
  layout->addWidget(makeLabel(QStringLiteral("WGT"), monospaced(9, QFont::Bold), secondary, row));
  weightSlider_ = new FormSlider(
      FontDetailModel::minimumWeight, FontDetailModel::maximumWeight, FontDetailModel::weightStep,
      [](double value) { return QString::fromStdString(FontDetailModel::weightText(value)); }, row);
  weightSlider_->setAccessibleName(QStringLiteral("Weight"));
  weightSlider_->setValue(model_->previewWeight());
  weightSlider_->setFixedWidth(150);
  layout->addWidget(weightSlider_);
  weightLabel_ = makeLabel(QString::fromStdString(FontDetailModel::weightText(model_->previewWeight())), monospaced(11, QFont::DemiBold),
                           secondary, row);
  weightLabel_->setFixedWidth(32);
  weightLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(weightLabel_);
  QObject::connect(weightSlider_, &FormSlider::valueChanged, &view, [this](double value) {
    model_->setPreviewWeight(value);
    weightLabel_->setText(QString::fromStdString(FontDetailModel::weightText(model_->previewWeight())));
    livePreview_->setPreview(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  });
  return row;
}

// ---- the document

void FontDetailView::Parts::documentChanged(const FontChange& change) {
  if (!change.concerns(shown_.id)) return;
  // Under a glyph editor the home page is not on show: an edit there would redraw tiles for
  // nothing. It notes what changed and catches up when it is back (see eventFilter).
  if (stack_->currentWidget() != home_) {
    if (!stale_) {
      stale_ = change;
    } else if (stale_->onlyGlyphsOf(shown_.id) && change.onlyGlyphsOf(shown_.id)) {
      std::vector<std::string> keys;
      std::set_union(stale_->glyphKeys.begin(), stale_->glyphKeys.end(), change.glyphKeys.begin(), change.glyphKeys.end(),
                     std::back_inserter(keys), Unicode::CanonicalLess());
      stale_->glyphKeys = std::move(keys);
    } else {
      stale_ = FontChange::everything();
    }
    return;
  }
  stale_.reset();
  catchUp(change);
}

void FontDetailView::Parts::catchUp(const FontChange& change) {
  PixelFontDocument font = font_.get();
  if (font == shown_) return;
  const bool glyphsOnly = change.onlyGlyphsOf(shown_.id) && font.id == shown_.id;
  shown_ = std::move(font);
  dock_->dropPreparedPage();
  if (glyphsOnly) {
    refreshGlyphs(shown_, change.glyphKeys);
  } else {
    refreshFromDocument(shown_);
  }
}

void FontDetailView::Parts::refreshFromDocument(const PixelFontDocument& font) {
  const QString name = userText(font.name);
  nameLabel_->setText(name);
  titleLabel_->setText(name);
  view.setWindowTitle(name);
  countLabel_->setText(QString::fromStdString(FontDetailModel::countLine(font)));
  livePreview_->setPreview(PixelTextPreview{font, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  overview_->followSections(font, [&font](GlyphTileGrid& grid) { grid.setFont(font); });
  overview_->refreshAddButton();
  dock_->documentChanged(font);
  // An open specimen sheet shows the document as it is now.
  if (auto* specimen = qobject_cast<SpecimenView*>(specimenSheet_.data())) specimen->setFont(font);
  if (registration_) registration_->setValue(font.name);
}

void FontDetailView::Parts::refreshGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys) {
  countLabel_->setText(QString::fromStdString(FontDetailModel::countLine(font)));
  livePreview_->setPreview(PixelTextPreview{font, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  if (overview_->followSections(font, [&](GlyphTileGrid& grid) { grid.setGlyphs(font, keys); })) overview_->refreshAddButton();
  dock_->documentChanged(font);
  if (auto* specimen = qobject_cast<SpecimenView*>(specimenSheet_.data())) specimen->setFont(font);
}

void FontDetailView::Parts::fieldsChanged() {
  const QString preview = QString::fromStdString(model_->previewText());
  if (previewField_->text() != preview) previewField_->setText(preview);
  const QString character = QString::fromStdString(model_->newCharacter());
  if (overview_->characterField()->text() != character) overview_->characterField()->setText(character);
  overview_->refreshAddButton();
  livePreview_->setPreview(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
}

// ---- sheets

void FontDetailView::Parts::sheetsChanged() {
  if (model_->showsSpecimen() && !specimenSheet_) {
    // The sheet made ahead shows a font that has not changed since, else a new one is made.
    SpecimenView* made = specimenAhead_.data();
    specimenAhead_ = nullptr;
    if (made && !(made->sheet().font == font_.get())) {
      delete made;
      made = nullptr;
    }
    specimenSheet_ = made ? SpecimenView::present(*sheets_, made) : SpecimenView::present(*sheets_, font_.get(), background_);
  }
  if (model_->showsCharacterSets() && !characterSetsSheet_) {
    std::function<void()> dismiss = guardedRun(&view, [](FontDetailView& screen) {
      if (screen.d_->characterSetsSheet_) screen.d_->sheets_->dismiss(screen.d_->characterSetsSheet_);
    });
    QWidget* sheet = characterSetsFactory_ ? characterSetsFactory_(font_, dismiss, nullptr) : nullptr;
    if (!sheet) {
      sheet = new QWidget;
      auto* layout = new QVBoxLayout(sheet);
      auto* label = plainLabel(QStringLiteral("Character sets"), sheet);
      label->setFont(studioFont(TextStyle::title3));
      label->setAlignment(Qt::AlignCenter);
      layout->addWidget(label);
      layout->addWidget(new SheetCloseButton(dismiss, sheet), 0, Qt::AlignRight);
      sheet->resize(480, 320);
    }
    characterSetsSheet_ = sheet;
    sheets_->present(sheet);
  }
}

// ---- navigation

QWidget* FontDetailView::currentPage() const { return d_->stack_->currentWidget(); }

void FontDetailView::openGlyph(const std::string& character) {
  std::function<void()> back = guardedRun(this, [](FontDetailView& view) { view.goBack(); });
  Parts& d = *d_;
  QWidget* editor = d.glyphEditorFactory_ ? d.glyphEditorFactory_(d.font_, character, back, nullptr) : nullptr;
  if (!editor) {
    editor = new QWidget;
    auto* layout = new QVBoxLayout(editor);
    auto* backButton = new QPushButton(QStringLiteral("Back"), editor);
    connect(backButton, &QPushButton::clicked, editor, [back] { back(); });
    layout->addWidget(backButton, 0, Qt::AlignLeft);
    auto* label = plainLabel(QStringLiteral("Glyph ") + keyText(character), editor);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(studioFont(TextStyle::largeTitle));
    layout->addWidget(label, 1);
  }
  d.path_.push_back(character);
  d.editors_.emplace_back(editor);
  d.stack_->addWidget(editor);
  d.showPage(editor);
  emit pathChanged();
}

void FontDetailView::goBack() {
  Parts& d = *d_;
  if (d.path_.empty()) return;
  d.path_.pop_back();
  QPointer<QWidget> editor = d.editors_.back();
  d.editors_.pop_back();
  QWidget* below = d.editors_.empty() ? d.home_ : d.editors_.back().data();
  d.showPage(below ? below : d.home_);
  if (d.stale_ && d.stack_->currentWidget() == d.home_) d.catchUp(*std::exchange(d.stale_, std::nullopt));
  if (editor) {
    d.stack_->removeWidget(editor);
    editor->deleteLater();
  }
  emit pathChanged();
}

bool FontDetailView::eventFilter(QObject* watched, QEvent* event) {
  Parts& d = *d_;
  if (watched == d.body_ && event->type() == QEvent::Resize) d.dock_->layout();
  if (watched == d.home_ && event->type() == QEvent::Show) {
    if (d.stale_) d.catchUp(*std::exchange(d.stale_, std::nullopt));
    // Each time the screen is shown: the proof shows only what the font has drawn.
    d.model_->screenShown();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_font_detail_view.cpp"
