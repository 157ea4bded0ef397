/*
 * Builds the inspector column beside the glyph canvas and keeps it in step with the editing
 * session. Changes of the font, the clipboards and the tools lead to refresh, which reads a fresh
 * model, drops it if it equals the last, and otherwise either builds the sections anew or updates
 * the controls in place. The build functions create the widgets and leave closures behind:
 * updaters_ take their values from the model, settingUpdaters_ from the settings. Those closures
 * hold bare widget pointers, so both lists must be emptied before the widgets they point to are
 * replaced. In the other direction a control writes to the session, the font binding or the
 * settings; the first two then pass through afterChange, while a settings write comes back through
 * the settings' own signal.
 */
#include "editor/inspector/glyph_inspector_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/editor_clipboards.h"
#include "editor/glyph_editor_session.h"
#include "editor/inspector/inspector_widgets.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/activation_return.h"
#include "ui/at_rest.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

// What decides which rows exist; everything else is updated in place.
struct GlyphInspectorView::Layout {
  // The tool decides on more than rows: its help paragraph is filled in at build time and has no
  // updater, so a change of tool has to count as a change of layout.
  EditorTool tool = EditorTool::toggle;
  bool areaTools = false;
  // The area tiles are shown once, as they are built, and register no updater. These two flags
  // make the panel rebuild when an area or a copied area comes or goes.
  bool hasArea = false;
  bool hasAreaClipboard = false;
  bool pickedUp = false;
  bool italicCut = false;
  // 0 shows nothing about an underlay, 1 the row of the chosen letter, 2 the button that offers to
  // choose one.
  int underlayForm = 0;
  bool referenceImage = false;
  bool cuts = false;
  bool pathDraft = false;
  bool paths = false;
  bool monospaced = false;
  // Whatever a build function branches on has to be covered by a field here. A row that depends on
  // something else would stay, or stay away, until another change happened to force a rebuild.
  friend bool operator==(const Layout&, const Layout&) = default;
};

// Reduces a model to the answers the build functions branch on, through the same model methods
// they call, so that the two cannot disagree about which rows exist.
GlyphInspectorView::Layout GlyphInspectorView::layoutOf(const GlyphInspectorModel& model) {
  Layout layout;
  layout.tool = model.tool;
  layout.areaTools = model.showsAreaTools();
  // Masked by areaTools, so that a flag counts only while its tiles can be seen. If an area
  // clipboard fills while the line tool is active, the layout stays equal and nothing is rebuilt.
  layout.hasArea = layout.areaTools && model.hasArea;
  layout.hasAreaClipboard = layout.areaTools && model.hasAreaClipboard;
  layout.pickedUp = model.showsPickedUp();
  layout.italicCut = model.showsItalicCut();
  // A chosen letter wins over the offer to choose one. Going from one underlay letter to another
  // keeps the value 1, so only the button's text is updated; removing it gives 2 or 0 and
  // rebuilds.
  layout.underlayForm = model.underlayCharacter ? 1 : (model.canUnderlay ? 2 : 0);
  layout.referenceImage = model.hasReferenceImage;
  layout.cuts = model.showsCuts();
  layout.pathDraft = model.showsPathDraft();
  layout.paths = model.showsPaths();
  layout.monospaced = model.font.monospaced;
  return layout;
}

namespace {

void setSecondary(QWidget* widget) { followShade(widget, StudioForeground::secondary); }

// A wrapped label's height depends on its width, which is why the panel's content has to know its
// width before it can answer for its height.
QLabel* paragraph(const QString& text, TextStyle style, QWidget* parent, bool secondary = true) {
  auto* label = plainLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(studioFont(style));
  label->setTextFormat(Qt::PlainText);
  if (secondary) setSecondary(label);
  return label;
}

// Three columns that share spare width equally; callers with several rows place item i at row i /
// 3, column i % 3. The grid comes back without a parent, and the caller's setLayout hands it to a
// widget.
QGridLayout* tileGrid() {
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(7);
  grid->setVerticalSpacing(7);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  return grid;
}

// The request an area tile makes, by which it is named: the commands of the area perform the
// requests of the same names.
GlyphInspectorAction::Kind areaRequest(const GlyphInspectorModel::TileRoute& route) {
  using Kind = GlyphInspectorAction::Kind;
  if (const auto* request = std::get_if<GlyphInspectorAction>(&route)) return request->kind;
  // std::get throws when the route holds a transform, so the area tiles may carry only editor
  // operations and inspector actions.
  switch (std::get<EditorOperation>(route)) {
    case EditorOperation::duplicateArea:
      return Kind::duplicateArea;
    case EditorOperation::copyArea:
      return Kind::copyArea;
    // Every operation without a case of its own is named as a paste. A further area command needs
    // a case here, or two tiles would end up with the same object name.
    default:
      return Kind::pasteArea;
  }
}

// Only the text colour is changed, in a copy of the button's palette, so its other colours remain
// as they were. Name and click handler are left to the caller.
QPushButton* destructiveButton(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, Qt::red);
  button->setPalette(palette);
  return button;
}

// The panel's fixed paragraphs, which its first showing lays out (prepareAhead does it ahead).
QString canvasViewNote() { return QStringLiteral("Only differs when glyph corners are set in Font Settings."); }
QString underlayNote() {
  return QStringLiteral("Another letter of this font, shown faintly behind this one \u2014 an o under the e. It stays out of the font.");
}
QString placeImageNote() {
  return QStringLiteral("A photo or logo, shown faintly under the grid \u2014 for tracing. It stays out of the font and out of the file.");
}
QString spacingNote() {
  return QStringLiteral(
      "The advance is the ink plus these two margins and the spacing for all glyphs \u2014 the grid does not enter it. Widening the "
      "grid to fit an M costs a narrow letter nothing. Minus pulls the neighbours closer, plus pushes them away, everywhere the "
      "character appears.");
}
QString monospaceNote() {
  return QStringLiteral(
      "Every glyph has the same advance, and the ink sits centred in it. Where an odd column is left over it falls to the right; "
      "nudge it back by whole cells here.");
}

// The panel's controls, laid out at the one width they are shown at. In a scroll area sized to
// its viewport, they would first be laid out at the width they would choose, then at the viewport's
// width before it had one, then with and without the scroll bar: each time every paragraph was
// wrapped anew, most of the panel's first showing.
class PanelContent final : public QWidget {
 public:
  using QWidget::QWidget;
  // The hint is the present width with the height the layout needs at that width. It is therefore
  // meaningful only after setFixedWidth has been called.
  QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
  // The width asked about is ignored on purpose: the answer is for the width the content really
  // has, so a trial width from the scroll area causes no new wrapping. Without a layout the
  // present height is returned.
  int heightForWidth(int) const override { return layout() ? layout()->totalHeightForWidth(width()) : height(); }
};

}  // namespace

GlyphInspectorView::GlyphInspectorView(GlyphEditorSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setFixedWidth(columnWidth);
  setObjectName(QStringLiteral("GlyphInspectorView"));
  setAutoFillBackground(true);
  followRole(this, QPalette::Window, shadeOf(StudioColor::panel));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setAccessibleName(QStringLiteral("Inspector"));
  // It only holds controls, each brought into view as it takes the keyboard: no stop of its own.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The scroll area fits the content to its viewport, but the content's fixed width bounds it, so
  // in effect only the height is the scroll area's to choose.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport paints no background of its own, so the panel's shade, set above, shows behind
  // the controls.
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);
  // Until the viewport is laid out: the column less the scroll bar, as a panel taller than the
  // window shows it.
  contentWidth_ = columnWidth - scroll_->verticalScrollBar()->sizeHint().width();
  // The width above is an estimate. The filter learns the real one from the viewport's resize
  // events, for instance when the scroll bar appears or goes.
  scroll_->viewport()->installEventFilter(this);

  FontStore& store = session_.store();
  // The store reports changes of its fonts in general; those the session says do not concern it
  // are passed over without reading a model.
  connect(&store, &FontStore::fontsChanged, this, [this](const FontChange& change) {
    if (session_.concerns(change)) refresh();
  });
  connect(&session_.clipboards(), &EditorClipboards::glyphClipboardChanged, this, [this] { refresh(); });
  connect(&session_.clipboards(), &EditorClipboards::areaClipboardChanged, this, [this] { refresh(); });
  connect(&session_.tools(), &EditorToolSelection::toolChanged, this, [this] { refresh(); });
  connect(&session_.tools(), &EditorToolSelection::rotationsChanged, this, [this] { refresh(); });
  // The key that changed is ignored, and each settings switch is simply read again. These switches
  // take their state from the settings and not from the model, so a refresh would not bring them
  // up to date.
  connect(&session_.settings(), &Settings::changed, this, [this](const QString&) { syncSettings(); });
  // Both actions live as long as the panel. Their titles and enabled state are not kept current
  // here but filled in by editAction when someone asks for them.
  copyGlyph_ = new QAction(this);
  connect(copyGlyph_, &QAction::triggered, this, [this] { runCommand(EditorOperation::copyGlyph); });
  pasteGlyph_ = new QAction(this);
  connect(pasteGlyph_, &QAction::triggered, this, [this] { runCommand(EditorOperation::pasteGlyph); });
  // This comes last because the build needs scroll_ and contentWidth_. With no model held yet,
  // refresh goes straight to a full rebuild.
  refresh();
}

// Answers for copy and paste only and returns null for any other command. The same action object
// is returned on each call, with its title and enabled state brought up to date first, so the
// result should be asked for again and not kept for its state.
QAction* GlyphInspectorView::editAction(EditCommand command) const {
  QAction* action = command == EditCommand::copy ? copyGlyph_ : command == EditCommand::paste ? pasteGlyph_ : nullptr;
  if (action == nullptr) return nullptr;
  // Read now: the clipboards and the tool may have changed since the panel last looked.
  const CommandRow now = editorCommand(session_, command == EditCommand::copy ? EditorOperation::copyGlyph : EditorOperation::pasteGlyph);
  action->setText(toQString(now.title));
  action->setEnabled(now.enabled);
  return action;
}

GlyphInspectorView::~GlyphInspectorView() = default;

// Returns work to be done rather than doing it: a list of small closures that the caller can run
// one at a time. They use nothing of an existing panel; each carries the text, style or pixel
// ratio it needs.
StepsAhead GlyphInspectorView::prepareAhead(double pixelRatio) {
  // The panel's texts: its sections' titles and rows, the tool's title and help, the segments,
  // the notes and the tiles' titles.
  StepsAhead steps = drawGlyphsAhead({QApplication::font(), studioFont(TextStyle::headline), studioFont(TextStyle::callout),
                                      studioFont(TextStyle::caption), studioFont(14, QFont::DemiBold), studioFont(13),
                                      studioFont(13, QFont::Medium), InspectorTile::titleFont()},
                                     pixelRatio);
  // The paragraphs' lines, at every width the column's text can have: a step for each text.
  constexpr int narrowest = 150;
  // The list is captured by reference, which is fine while this function runs. Each step, however,
  // takes its text by move, because it may run after this function has returned.
  const auto wrapped = [&steps](QString text, TextStyle style) {
    steps.push_back([text = std::move(text), style] { MeasuredLabel::prepareWrapped(text, studioFont(style), narrowest, columnWidth); });
  };
  // Text and style must match what the build functions use, such as callout for the tool help and
  // caption for the canvas note. Lines prepared in another style would be of no use to the
  // paragraph shown.
  for (const EditorTool tool : allEditorTools) wrapped(toQString(GlyphInspectorModel::toolHelpText(tool)), TextStyle::callout);
  wrapped(canvasViewNote(), TextStyle::caption);
  wrapped(underlayNote(), TextStyle::caption);
  wrapped(placeImageNote(), TextStyle::caption);
  wrapped(spacingNote(), TextStyle::footnote);
  wrapped(monospaceNote(), TextStyle::footnote);
  // Only the tiles' symbols are read, so a default model is enough and no session is needed.
  steps.push_back([pixelRatio] {
    for (const GlyphInspectorModel::Tile& tile : GlyphInspectorModel().glyphTiles()) InspectorTile::prepareSymbol(tile.symbol, pixelRatio);
  });
  steps.push_back([pixelRatio] {
    for (const auto& slot : GlyphInspectorModel::transformLayout)
      if (slot) InspectorTile::prepareSymbol(GlyphInspectorModel::transformTile(*slot).symbol, pixelRatio);
  });
  return steps;
}

// The single way a new model enters the panel. It compares twice: the whole value, to see whether
// anything changed at all, then the layout, to choose between building anew and updating in place.
void GlyphInspectorView::refresh() {
  // Building or updating controls can set off signals that lead back here. Such a nested call is
  // dropped, not queued, so that the lists of updaters are not changed while they are being
  // walked.
  if (refreshing_) return;
  GlyphInspectorModel next = GlyphInspectorModel::of(session_);
  if (hasModel_ && next == model_) return;
  // Must be worked out before model_ is overwritten on the next line. With the stroke tool, a
  // draft going from 0 to 1 points changes the layout and rebuilds; going from 1 to 2 leaves it
  // equal, and the updaters merely enable \"Finish\".
  const bool relayout = !hasModel_ || layoutOf(next) != layoutOf(model_);
  model_ = std::move(next);
  hasModel_ = true;
  // Raised only after model_ holds the new value, because the build functions and the updaters
  // below read from it.
  refreshing_ = true;
  if (relayout) {
    rebuild();
  } else {
    updateControls();
  }
  refreshing_ = false;
}

// Replaces the whole content: drop the old closures, retire the old widget, build the sections
// from model_, put the new widget into the scroll area, and only then fill in values and restore
// the scroll position.
void GlyphInspectorView::rebuild() {
  ++rebuildCount_;
  const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  // The closures point at controls of the old content, which is about to be given up for deletion.
  // Emptying both lists first ensures that none of them runs on a deleted widget, and lets the
  // build functions start from empty lists.
  updaters_.clear();
  settingUpdaters_.clear();
  if (content_) {
    // The control that has the keyboard may be one of the old panel's ("Place image …" once the
    // picture is placed): the editor's canvas takes it, not the library's search field.
    handFocusOn(content_);
    // The deletion below waits for the event loop, so the old content is hidden now and does not
    // linger on screen beside the new one.
    content_->hide();
    content_->deleteLater();  // a control of the old panel may be inside its own signal
  }
  auto* content = new PanelContent();
  // The width has to be set before the sections go in, since PanelContent works out its height
  // from the width it has.
  content->setFixedWidth(contentWidth_);
  content->setAutoFillBackground(false);
  content_ = content;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 12, 12, 16);
  column->setSpacing(14);
  // Sections are built as children of the content widget.
  const auto add = [&](QWidget* section) {
    section->setParent(content);
    column->addWidget(section);
  };
  // Each build function reads model_ and adds its closures to the two lists as it goes. The order
  // of these calls is the order on screen.
  add(buildToolSection());
  add(buildContextSection());
  add(buildGlyphSection());
  add(buildTransformSection());
  add(buildReferenceSection());
  add(buildPathsSection());
  // The two conditions are opposites, so one of the two sections is shown and never both.
  if (model_.showsSpacing()) add(buildSpacingSection());
  if (model_.showsMonospace()) add(buildMonospaceSection());
  column->addStretch(1);
  // Takes the old content out without deleting it. setWidget would otherwise delete it at once,
  // possibly while one of its buttons is still inside its own click signal; this way the deferred
  // deletion above does it later.
  scroll_->takeWidget();
  scroll_->setWidget(content);
  // The build functions leave many texts, check marks and slider positions unset. Running both
  // lists once gives the new controls their first values, through the same closures that later
  // keep them current.
  for (const auto& updater : updaters_) updater(model_);
  for (const auto& updater : settingUpdaters_) updater();
  // Comes after the values are filled in, as texts and hidden notes affect the height. The scroll
  // bar limits the value to its range, so a panel that has become shorter does not scroll past its
  // end.
  if (scroll_->verticalScrollBar()) scroll_->verticalScrollBar()->setValue(scrolled);
}

bool GlyphInspectorView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    // Kept as well as applied, so that the next rebuild starts at the real width and not at the
    // constructor's estimate.
    contentWidth_ = scroll_->viewport()->width();
    // Setting the fixed width lays the paragraphs out again, so it is done only when the width has
    // really changed.
    if (content_ && content_->width() != contentWidth_) content_->setFixedWidth(contentWidth_);
  }
  return QWidget::eventFilter(watched, event);
}

// Runs only for a model that differs from the last but has the same layout. Whatever an updater
// shows, including a command's enabled state, must therefore be reflected in some field of the
// model, or the change would go unnoticed.
void GlyphInspectorView::updateControls() {
  ++updateCount_;
  for (const auto& updater : updaters_) updater(model_);
}

// The closures block their controls' signals while setting them, so reading a setting does not
// write it again and start another round.
void GlyphInspectorView::syncSettings() {
  for (const auto& updater : settingUpdaters_) updater();
}

// Refreshes before announcing, so that whoever listens to sessionChanged finds the panel up to
// date. The signal is sent even when the model turned out equal.
void GlyphInspectorView::afterChange() {
  refresh();
  emit sessionChanged();
}

void GlyphInspectorView::perform(GlyphInspectorAction action) {
  session_.perform(action);
  afterChange();
}

// A disabled command does nothing at all: no run, no refresh and no signal. The test is repeated
// here because the button may still show an earlier state.
void GlyphInspectorView::runCommand(const CommandRow& command) {
  if (!command.enabled) return;
  command.run();
  afterChange();
}

// The command is looked up at the moment of use, so its enabled rule and what it runs are those of
// the session now, not of the time the button was built.
void GlyphInspectorView::runCommand(EditorOperation operation) { runCommand(editorCommand(session_, operation)); }

// Adds to updaters_, so it belongs inside a build function. Called outside a rebuild, the closure
// would be added after the first round of updates had run.
QPushButton* GlyphInspectorView::commandButton(const QString& name, EditorOperation operation, QWidget* parent) {
  auto* push = new QPushButton(toQString(editorCommand(session_, operation).title), parent);
  push->setObjectName(name);
  connect(push, &QPushButton::clicked, this, [this, operation] { runCommand(operation); });
  // The model passed in is not used: title and enabled state come straight from the command. A
  // command whose title changes with the state therefore renames its button without a rebuild.
  updaters_.push_back([this, push, operation](const GlyphInspectorModel&) {
    const CommandRow command = editorCommand(session_, operation);
    push->setText(toQString(command.title));
    push->setEnabled(command.enabled);
  });
  return push;
}

// For an editor operation the tile's own title is not used in the tooltip; the command supplies
// title, keys and enabled state as they are now. An accessible name carried by the tile takes
// precedence over the title.
void GlyphInspectorView::showTile(InspectorTile* button, const GlyphInspectorModel::Tile& tile) const {
  const auto* operation = std::get_if<EditorOperation>(&tile.route);
  if (operation == nullptr) {
    button->setToolTip(tile.help);
    button->setAccessibleName(tile.accessibleName.isEmpty() ? tile.title : tile.accessibleName);
    return;
  }
  const CommandRow command = editorCommand(session_, *operation);
  const QString title = toQString(command.title);
  const std::optional<std::string> keys = shownKeys(command);
  // Title, middle dot and keys when the command has keys to show, otherwise the title alone.
  button->setToolTip(keys ? title + QStringLiteral(" \u00B7 ") + toQString(*keys) : title);
  button->setAccessibleName(tile.accessibleName.isEmpty() ? title : tile.accessibleName);
  button->setEnabled(command.enabled);
}

void GlyphInspectorView::wireTile(InspectorTile* button, const GlyphInspectorModel::Tile& tile) {
  // A copy, because the tile belongs to a temporary list in the caller's loop and is gone by the
  // time of the first click.
  const GlyphInspectorModel::TileRoute route = tile.route;
  // The route decides how a click is run: an operation or a transform becomes a command, whose
  // enabled rule is checked again, and what is left goes to the session as an inspector action.
  connect(button, &QAbstractButton::clicked, this, [this, route] {
    if (const auto* operation = std::get_if<EditorOperation>(&route)) {
      runCommand(*operation);
    } else if (const auto* transform = std::get_if<GlyphAction>(&route)) {
      runCommand(editorTransformCommand(session_, *transform));
    } else {
      // The two other alternatives have been ruled out above, so this std::get cannot throw.
      perform(std::get<GlyphInspectorAction>(route));
    }
  });
  showTile(button, tile);
}

// Setting the font may already refresh the panel through the store's signal. The refresh in
// afterChange then finds an equal model and costs only the comparison, while sessionChanged is
// still sent.
void GlyphInspectorView::writeFont(const PixelFontDocument& font) {
  session_.fontBinding().set(font);
  afterChange();
}

// ---- ACTIVE TOOL

QWidget* GlyphInspectorView::buildToolSection() {
  // Created without a parent, as the other sections are; rebuild makes it a child of the new
  // content when it adds it.
  auto* section = new FormSection(QStringLiteral("ACTIVE TOOL"), QString());
  section->setObjectName(QStringLiteral("section.tool"));

  auto* titleRow = new QWidget(section);
  auto* line = new QHBoxLayout(titleRow);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* icon = new ActiveToolIcon(titleRow);
  icon->setObjectName(QStringLiteral("tool.icon"));
  auto* title = plainLabel(titleRow);
  title->setObjectName(QStringLiteral("tool.title"));
  title->setFont(studioFont(14, QFont::DemiBold));
  followShade(title, [](const QPalette& palette) { return studioColor(StudioColor::accent, palette); });
  line->addWidget(icon);
  line->addWidget(title, 1);
  section->addRow(titleRow);
  updaters_.push_back([icon, title](const GlyphInspectorModel& model) {
    title->setText(toQString(editorToolTitle(model.tool)));
    icon->setTool(model.tool, model.toolStyle, model.font);
  });

  // Takes its text from model_ at build time and needs no updater, because the tool is part of the
  // layout.
  auto* help = paragraph(toQString(GlyphInspectorModel::toolHelpText(model_.tool)), TextStyle::callout, section);
  help->setObjectName(QStringLiteral("tool.help"));
  section->addRow(help);

  if (model_.showsSlopeSwitch()) {
    auto* slopes = new QCheckBox(QStringLiteral("Cut steps to slopes"), section);
    slopes->setObjectName(QStringLiteral("tool.slopes"));
    slopes->setFont(studioFont(13));
    slopes->setToolTip(QStringLiteral("Off draws the plain staircase. Alt while dragging flips it for one line."));
    // Writes the setting and nothing else. No afterChange is needed, since the settings report the
    // change themselves and the panel reads its switches again.
    connect(slopes, &QCheckBox::toggled, this, [this](bool on) { session_.settings().setBool(SettingsKey::editorLineSlopes, on); });
    settingUpdaters_.push_back([this, slopes] {
      // toggled is also sent for changes made in code. Unblocked, showing the setting would write
      // the same setting again.
      const QSignalBlocker block(slopes);
      slopes->setChecked(session_.settings().boolValue(SettingsKey::editorLineSlopes, true));
    });
    section->addRow(slopes);
  }
  if (model_.showsWeightReset()) {
    auto* reset = commandButton(QStringLiteral("tool.resetToEven"), EditorOperation::resetGridWeights, section);
    reset->setToolTip(QStringLiteral("Sets every column and row back to single width"));
    section->addRow(reset);
  }
  if (model_.showsAreaTools()) {
    auto* area = new QWidget(section);
    area->setObjectName(QStringLiteral("tool.areaTools"));
    QGridLayout* grid = tileGrid();
    area->setLayout(grid);
    int index = 0;
    for (const auto& tile : model_.areaTiles()) {
      auto* button = new InspectorTile(tile.symbol, tile.title, false, area);
      // The name ends in the number of the request's kind, so reordering that enumeration changes
      // the object names of these tiles.
      button->setObjectName(QStringLiteral("area.") + QString::number(static_cast<int>(areaRequest(tile.route))));
      wireTile(button, tile);
      // Fills the grid row by row: tile 4 lands in row 1, column 1.
      grid->addWidget(button, index / 3, index % 3);
      ++index;
    }
    section->addRow(area);
  }
  if (model_.showsPickedUp()) {
    auto* value = plainLabel(section);
    value->setObjectName(QStringLiteral("tool.pickedUp"));
    value->setTextFormat(Qt::PlainText);
    section->addRow(QStringLiteral("Picked up"), value);
    // The row exists only while there is a summary, because losing it changes the layout. A
    // different summary, such as one for a larger area, only changes this text.
    updaters_.push_back([value](const GlyphInspectorModel& model) {
      value->setText(QString::fromStdString(model.selectionSummary.value_or(std::string())));
    });
    auto* remove = destructiveButton(QStringLiteral("Remove"), section);
    remove->setObjectName(QStringLiteral("tool.remove"));
    remove->setToolTip(QStringLiteral("Remove \u00B7 \u232B"));
    connect(remove, &QPushButton::clicked, this, [this] { perform(GlyphInspectorAction::Kind::removeSelection); });
    section->addRow(remove);
  }
  return section;
}

// ---- In context

QWidget* GlyphInspectorView::buildContextSection() {
  auto* section = new FormSection(QStringLiteral("In context"), QString());
  section->setObjectName(QStringLiteral("section.context"));

  auto* band = new PreviewBand(section);
  auto* bandLayout = new QVBoxLayout(band);
  bandLayout->setContentsMargins(8, 8, 8, 8);
  auto* preview = new PixelTextPreviewWidget(PixelTextPreview{model_.font, model_.previewSample, 400, RenderColor{1, 1, 1, 1}}, band);
  preview->setObjectName(QStringLiteral("context.preview"));
  preview->setFixedHeight(56);
  bandLayout->addWidget(preview);
  section->addRow(band);
  updaters_.push_back([preview](const GlyphInspectorModel& model) {
    PixelTextPreview next{model.font, model.previewSample, 400, RenderColor{1, 1, 1, 1}};
    // The other two values are the same constants each time, so comparing font and text is enough.
    // Moving a selection or switching a clipboard flag leaves both equal, and the preview is not
    // set again.
    if (!(preview->preview().font == next.font) || preview->preview().text != next.text) preview->setPreview(std::move(next));
  });

  if (model_.showsItalicCut()) {
    auto* row = new QWidget(section);
    row->setToolTip(QStringLiteral("Draw the italic cut by hand. Without a drawing the export uses the automatically slanted form."));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(plainLabel(QStringLiteral("Cut"), row));
    auto* segments = new InspectorSegmentedControl(QStringLiteral("Upright"), QStringLiteral("Italic"), row);
    segments->setObjectName(QStringLiteral("context.cut"));
    segments->setAccessibleName(QStringLiteral("Cut"));
    stack->addWidget(segments);
    connect(segments, &InspectorSegmentedControl::currentIndexChanged, this, [this](int index) {
      session_.setEditingItalic(index == 1);
      afterChange();
    });
    updaters_.push_back([segments](const GlyphInspectorModel& model) {
      // Without the block, showing the state would run the handler above. refreshing_ would stop
      // the nested refresh but not the sessionChanged signal, so a mere update would be announced
      // as a change.
      const QSignalBlocker block(segments);
      segments->setCurrentIndex(model.editingItalic ? 1 : 0);
    });
    section->addRow(row);
  }

  auto* viewRow = new QWidget(section);
  viewRow->setObjectName(QStringLiteral("context.canvasViewRow"));
  viewRow->setToolTip(
      QStringLiteral("Shape shows the glyph with its rounded or chamfered corners; Cells shows every grid cell separately."));
  auto* stack = new QVBoxLayout(viewRow);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  stack->addWidget(plainLabel(QStringLiteral("Canvas view"), viewRow));
  auto* view = new InspectorSegmentedControl(QStringLiteral("Shape"), QStringLiteral("Cells"), viewRow);
  view->setObjectName(QStringLiteral("context.canvasView"));
  view->setAccessibleName(QStringLiteral("Canvas view"));
  stack->addWidget(view);
  auto* note = paragraph(canvasViewNote(), TextStyle::caption, viewRow);
  note->setObjectName(QStringLiteral("context.canvasViewNote"));
  stack->addWidget(note);
  // The setting says what is hidden, not what is shown: \"Cells\", index 1, stores true and
  // \"Shape\", index 0, stores false. The updater below reads it back the same way.
  connect(view, &InspectorSegmentedControl::currentIndexChanged, this,
          [this](int index) { session_.settings().setBool(SettingsKey::editorHideSilhouette, index == 1); });
  settingUpdaters_.push_back([this, view] {
    const QSignalBlocker block(view);
    view->setCurrentIndex(session_.settings().boolValue(SettingsKey::editorHideSilhouette, false) ? 1 : 0);
  });
  // With a silhouette radius of 0 the row is disabled and the note explains why; with any larger
  // radius the row is enabled and the note disappears. That changes the panel's height but not its
  // layout.
  updaters_.push_back([viewRow, note](const GlyphInspectorModel& model) {
    viewRow->setEnabled(model.canvasViewEnabled());
    note->setVisible(!model.canvasViewEnabled());
  });
  section->addRow(viewRow);
  return section;
}

// ---- Glyph and Transform Tools

QWidget* GlyphInspectorView::buildGlyphSection() {
  auto* section = new FormSection(QStringLiteral("Glyph"), QString());
  section->setObjectName(QStringLiteral("section.glyph"));
  auto* area = new QWidget(section);
  QGridLayout* grid = tileGrid();
  grid->setContentsMargins(0, 2, 0, 2);
  area->setLayout(grid);
  int column = 0;
  for (const auto& tile : model_.glyphTiles()) {
    auto* button = new InspectorTile(tile.symbol, tile.title, tile.destructive, area);
    button->setObjectName(QStringLiteral("glyph.") + tile.title.toLower());
    wireTile(button, tile);
    // The closure keeps this tile's position, as column moves on with the loop.
    const int index = column;
    // Asks the new model for its tiles and picks the one at the same position. glyphTiles must
    // therefore return the same number of tiles in the same order for models of equal layout;
    // otherwise a button would take on another tile's state, or the index would run past the end.
    updaters_.push_back(
        [this, button, index](const GlyphInspectorModel& model) { showTile(button, model.glyphTiles()[static_cast<std::size_t>(index)]); });
    grid->addWidget(button, 0, column++);
  }
  section->addRow(area);
  return section;
}

QWidget* GlyphInspectorView::buildTransformSection() {
  auto* section = new FormSection(QStringLiteral("Transform Tools"), QString());
  section->setObjectName(QStringLiteral("section.transform"));
  auto* area = new QWidget(section);
  QGridLayout* grid = tileGrid();
  grid->setContentsMargins(0, 2, 0, 2);
  area->setLayout(grid);
  int index = 0;
  // The layout table is read row by row, three slots to a row. Slot 7, centerHorizontal, lands in
  // row 7 / 3 = 2, column 7 % 3 = 1, in the middle between the two slants.
  for (const auto& slot : GlyphInspectorModel::transformLayout) {
    if (slot) {
      const auto tile = GlyphInspectorModel::transformTile(*slot);
      auto* button = new InspectorTile(tile.symbol, tile.title, false, area);
      button->setObjectName(QStringLiteral("transform.") + toQString(glyphActionName(*slot)));
      wireTile(button, tile);
      grid->addWidget(button, index / 3, index % 3);
    } else {
      // The empty slot, number 13, gets a widget as tall as the smallest tile, holding the middle
      // column open between thin and embolden in the last row.
      auto* gap = new QWidget(area);
      gap->setObjectName(QStringLiteral("transform.gap"));
      gap->setMinimumHeight(InspectorTile::minimumTileHeight);
      gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      grid->addWidget(gap, index / 3, index % 3);
    }
    // Counts empty slots too. Otherwise embolden, slot 14, would move from column 2 into the gap
    // in column 1.
    ++index;
  }
  section->addRow(area);
  return section;
}

// ---- Reference

QWidget* GlyphInspectorView::buildReferenceSection() {
  auto* section = new FormSection(QStringLiteral("Reference"), QString());
  section->setObjectName(QStringLiteral("section.reference"));
  using Kind = GlyphInspectorAction::Kind;

  // The branches follow the layout's underlay form: a chosen letter, the offer to choose one, or
  // neither. Each change between them rebuilds the panel, so no updater has to show or hide these
  // rows.
  if (model_.underlayCharacter) {
    auto* row = new QWidget(section);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* eye = new QToolButton(row);
    eye->setObjectName(QStringLiteral("reference.eye"));
    connect(eye, &QToolButton::clicked, this, [this] { runCommand(EditorOperation::toggleUnderlay); });
    updaters_.push_back([this, eye](const GlyphInspectorModel& model) {
      const CommandRow command = editorCommand(session_, EditorOperation::toggleUnderlay);
      followIcon(eye, model.underlayEyeSymbol(), StudioForeground::primary);
      eye->setToolTip(toQString(command.title));
      eye->setAccessibleName(toQString(command.title));
      eye->setEnabled(command.enabled);
    });
    auto* choose = new QPushButton(row);
    choose->setObjectName(QStringLiteral("reference.underlay"));
    connect(choose, &QPushButton::clicked, this, [this] { perform(Kind::chooseUnderlay); });
    updaters_.push_back([choose](const GlyphInspectorModel& model) { choose->setText(model.underlayButtonTitle()); });
    auto* remove = destructiveButton(QStringLiteral("Remove"), row);
    remove->setObjectName(QStringLiteral("reference.removeUnderlay"));
    connect(remove, &QPushButton::clicked, this, [this] { perform(Kind::removeUnderlay); });
    line->addWidget(eye);
    line->addWidget(choose);
    line->addStretch(1);
    line->addWidget(remove);
    section->addRow(row);
  } else if (model_.canUnderlay) {
    // Once a letter is chosen, the rebuild replaces this button with the row above, possibly while
    // its click is still being handled; that is one reason the old content is deleted late.
    auto* choose = new QPushButton(QStringLiteral("Underlay a letter \u2026"), section);
    choose->setObjectName(QStringLiteral("reference.chooseUnderlay"));
    followIcon(choose, "square.2.layers.3d.bottom.filled", StudioForeground::primary);
    connect(choose, &QPushButton::clicked, this, [this] { perform(Kind::chooseUnderlay); });
    section->addRow(choose);
    section->addRow(paragraph(underlayNote(),
                              TextStyle::caption, section));
  }

  // Shared by \"Place image\" and \"Replace\". It captures only the panel, not this function's
  // locals, so the connections can keep copies of it.
  const auto openImporter = [this] {
    session_.setShowReferenceImporter(true);
    afterChange();
  };
  // Without a picture the section ends here. The controls below, and their updaters, exist only
  // while there is one.
  if (!model_.hasReferenceImage) {
    auto* place = new QPushButton(QStringLiteral("Place image \u2026"), section);
    place->setObjectName(QStringLiteral("reference.place"));
    followIcon(place, "photo", StudioForeground::primary);
    connect(place, &QPushButton::clicked, this, openImporter);
    section->addRow(place);
    section->addRow(paragraph(placeImageNote(),
                              TextStyle::caption, section));
    return section;
  }

  auto* move = new QCheckBox(QStringLiteral("Move on canvas"), section);
  move->setObjectName(QStringLiteral("reference.move"));
  connect(move, &QCheckBox::toggled, this, [this](bool on) {
    session_.setAdjustingReference(on);
    afterChange();
  });
  updaters_.push_back([move](const GlyphInspectorModel& model) {
    const QSignalBlocker block(move);
    move->setChecked(model.adjustingReference);
  });
  section->addRow(move);

  // Each step of a drag goes to the session and comes back through the updater. That leaves the
  // layout equal, so the slider is not replaced under the pointer, and the blocked signal ends the
  // round trip.
  auto* opacity = new FormSlider(0.08, 0.85, 0, {}, section);
  opacity->setObjectName(QStringLiteral("reference.opacity"));
  connect(opacity, &FormSlider::valueChanged, this, [this](double value) {
    session_.setReferenceOpacity(value);
    afterChange();
  });
  updaters_.push_back([opacity](const GlyphInspectorModel& model) {
    const QSignalBlocker block(opacity);
    opacity->setValue(model.referenceOpacity);
  });
  section->addRow(QStringLiteral("Opacity"), opacity);

  auto* size = new FormSlider(0.2, 6.0, 0, {}, section);
  size->setObjectName(QStringLiteral("reference.size"));
  connect(size, &FormSlider::valueChanged, this, [this](double value) {
    session_.setReferenceScale(value);
    afterChange();
  });
  updaters_.push_back([size](const GlyphInspectorModel& model) {
    const QSignalBlocker block(size);
    size->setValue(model.referenceScale);
  });
  section->addRow(QStringLiteral("Size"), size);

  // Two rows, so that the buttons fit the inspector's column with room to spare.
  auto* row = new QWidget(section);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* removeRow = new QWidget(section);
  auto* removeLine = new QHBoxLayout(removeRow);
  removeLine->setContentsMargins(0, 0, 0, 0);
  auto* centre = new QPushButton(QStringLiteral("Centre"), row);
  centre->setObjectName(QStringLiteral("reference.centre"));
  connect(centre, &QPushButton::clicked, this, [this] { perform(Kind::centreReference); });
  auto* replace = new QPushButton(QStringLiteral("Replace \u2026"), row);
  replace->setObjectName(QStringLiteral("reference.replace"));
  connect(replace, &QPushButton::clicked, this, openImporter);
  auto* remove = destructiveButton(QStringLiteral("Remove"), removeRow);
  remove->setObjectName(QStringLiteral("reference.removeImage"));
  connect(remove, &QPushButton::clicked, this, [this] { perform(Kind::removeReference); });
  line->addWidget(centre);
  line->addWidget(replace);
  line->addStretch(1);
  removeLine->addStretch(1);
  removeLine->addWidget(remove);
  section->addRow(row);
  section->addRow(removeRow);
  return section;
}

// ---- paths and cuts

QWidget* GlyphInspectorView::buildPathsSection() {
  // The rows come from two local helpers: value makes a labelled figure kept current by an
  // updater, and button makes a push button that performs an inspector action. Both may be used
  // only during a rebuild, as they add to updaters_.
  auto* section = new FormSection(QString(), QString());
  section->setObjectName(QStringLiteral("section.paths"));
  using Kind = GlyphInspectorAction::Kind;
  // The label starts out empty and is filled by the updaters at the end of rebuild. The text
  // function is moved into its closure, because this parameter is gone when the helper returns.
  const auto value = [&](const QString& title, const QString& name, std::function<QString(const GlyphInspectorModel&)> text) {
    auto* label = plainLabel(section);
    label->setObjectName(name);
    section->addRow(title, label);
    updaters_.push_back([label, text = std::move(text)](const GlyphInspectorModel& model) { label->setText(text(model)); });
  };
  const auto button = [&](const QString& title, const QString& name, GlyphInspectorAction action,
                          std::function<bool(const GlyphInspectorModel&)> enabled) {
    auto* push = new QPushButton(title, section);
    push->setObjectName(name);
    connect(push, &QPushButton::clicked, this, [this, action] { perform(action); });
    // An empty function means the button has no rule and stays enabled, as with \"Discard\" and
    // \"Remove all paths\", whose rows exist only while there is something to act on. Calling an
    // empty std::function would throw, so no updater is registered for it.
    if (enabled)
      updaters_.push_back([push, enabled = std::move(enabled)](const GlyphInspectorModel& model) { push->setEnabled(enabled(model)); });
    section->addRow(push);
    return push;
  };

  value(QStringLiteral("Pixels"), QStringLiteral("paths.pixels"), [](const auto& m) { return QString::number(m.summary.pixelCount); });
  if (model_.showsCuts())
    value(QStringLiteral("Cuts"), QStringLiteral("paths.cuts"), [](const auto& m) { return QString::number(m.summary.cutCount); });
  if (model_.showsPathFillSwitch()) {
    auto* fills = new QCheckBox(QStringLiteral("Fill closed paths"), section);
    fills->setObjectName(QStringLiteral("paths.fill"));
    connect(fills, &QCheckBox::toggled, this, [this](bool on) { session_.settings().setBool(SettingsKey::editorPathFills, on); });
    settingUpdaters_.push_back([this, fills] {
      const QSignalBlocker block(fills);
      fills->setChecked(session_.settings().boolValue(SettingsKey::editorPathFills, true));
    });
    section->addRow(fills);
  }
  // With 1 point the rows appear but only \"Discard\" can be pressed; the second point enables
  // \"Finish\" and the third \"Close path\".
  if (model_.showsPathDraft()) {
    value(QStringLiteral("Drawing"), QStringLiteral("paths.drawing"), [](const auto& m) { return m.pathDraftText(); });
    button(QStringLiteral("Close path"), QStringLiteral("paths.close"), Kind::closePath,
           [](const auto& m) { return m.closePathEnabled(); });
    button(QStringLiteral("Finish"), QStringLiteral("paths.finish"), Kind::finishPath, [](const auto& m) { return m.finishPathEnabled(); });
    button(QStringLiteral("Discard"), QStringLiteral("paths.discard"), Kind::discardPath, {});
  }
  if (model_.showsPaths()) {
    value(QStringLiteral("Paths"), QStringLiteral("paths.count"), [](const auto& m) { return QString::number(m.summary.pathCount); });
    auto* control = new QWidget(section);
    auto* line = new QHBoxLayout(control);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The range is the one setStrokeWidth clamps to, so a width chosen here is not altered by the
    // write.
    auto* slider = new FormSlider(0.05, 1.0, 0, {}, control);
    slider->setObjectName(QStringLiteral("paths.strokeWidth"));
    slider->setAccessibleName(QStringLiteral("Stroke width"));
    auto* text = plainLabel(control);
    text->setObjectName(QStringLiteral("paths.strokeWidthText"));
    text->setFont(studioFont(TextStyle::callout));
    text->setMinimumWidth(38);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSecondary(text);
    line->addWidget(slider, 1);
    line->addWidget(text);
    // Starts from the session's font at this moment, not from the copy in model_, so the write
    // builds on the latest document.
    connect(slider, &FormSlider::valueChanged, this,
            [this](double width) { writeFont(InspectorWrites::setStrokeWidth(session_.font(), width)); });
    updaters_.push_back([slider, text](const GlyphInspectorModel& model) {
      const QSignalBlocker block(slider);
      slider->setValue(model.font.strokeWidth);
      text->setText(GlyphInspectorModel::strokeWidthText(model.font.strokeWidth, QLocale()));
    });
    section->addRow(QStringLiteral("Stroke width"), control);
    button(QStringLiteral("Remove all paths"), QStringLiteral("paths.removePaths"), Kind::removePaths, {});
  }
  // These three buttons are always present and only change between enabled and disabled by their
  // command's rule, so the layout has no field for them.
  section->addRow(commandButton(QStringLiteral("paths.resetShapes"), EditorOperation::resetShapes, section));
  section->addRow(commandButton(QStringLiteral("paths.releaseCuts"), EditorOperation::releaseCuts, section));
  section->addRow(commandButton(QStringLiteral("paths.evenGrid"), EditorOperation::evenGrid, section));
  return section;
}

// ---- Spacing and Monospace

QWidget* GlyphInspectorView::buildSpacingSection() {
  auto* section = new FormSection(
      QStringLiteral("Spacing"),
      spacingNote());
  section->setObjectName(QStringLiteral("section.spacing"));

  auto* readout = new QWidget(section);
  auto* stack = new QVBoxLayout(readout);
  stack->setContentsMargins(0, 2, 0, 2);
  stack->setSpacing(5);
  auto* bar = new AdvanceBar(readout);
  bar->setObjectName(QStringLiteral("spacing.bar"));
  auto* caption = plainLabel(readout);
  caption->setObjectName(QStringLiteral("spacing.advance"));
  caption->setFont(studioFont(TextStyle::caption));
  setSecondary(caption);
  stack->addWidget(bar);
  stack->addWidget(caption);
  section->addRow(readout);
  // The read-out is worked out once and given to both, so bar and caption show the same figures.
  updaters_.push_back([bar, caption](const GlyphInspectorModel& model) {
    const auto now = model.advanceReadout();
    bar->setReadout(now);
    caption->setText(now.caption);
  });

  // Builds one row for either side from a function that reads the bearing and one that returns the
  // changed font. The stepper counts quarters of a cell within the range the writes clamp to: 32
  // quarters are 8 cells.
  const auto stepper = [&](const QString& title, const QString& name, auto read, auto write) {
    auto* control = new FormStepper(
        -32, 32, 1, [](int quarters) { return GlyphInspectorModel::bearingText(quarters); }, section);
    control->setObjectName(name);
    connect(control, &FormStepper::valueChanged, this, [this, write](int quarters) { writeFont(write(session_.font(), quarters)); });
    updaters_.push_back([control, read](const GlyphInspectorModel& model) {
      // The write stamps the document with the time, so an unblocked setValue would change the
      // font merely because its value was shown, and the next model would differ again.
      const QSignalBlocker block(control);
      control->setValue(static_cast<int>(read(model)));
    });
    section->addRow(title, control);
  };
  stepper(
      QStringLiteral("Left"), QStringLiteral("spacing.left"), [](const GlyphInspectorModel& m) { return m.leftBearing(); },
      [this](PixelFontDocument font, int quarters) {
        // The character is read when the stepper moves. The same stepper can serve one character
        // after another, since a change of character alone does not alter the layout.
        return InspectorWrites::setLeftBearing(std::move(font), model_.character, quarters);
      });
  stepper(
      QStringLiteral("Right"), QStringLiteral("spacing.right"), [](const GlyphInspectorModel& m) { return m.rightBearing(); },
      [this](PixelFontDocument font, int quarters) {
        return InspectorWrites::setRightBearing(std::move(font), model_.character, quarters);
      });

  auto* reset = new QPushButton(QStringLiteral("Back to zero"), section);
  reset->setObjectName(QStringLiteral("spacing.backToZero"));
  connect(reset, &QPushButton::clicked, this, [this] {
    // Two writes, the left side first, each read afresh.
    const std::string character = model_.character;
    // The character was copied first because this write may refresh the panel and replace model_.
    // The second write reads the session's font again; starting from the font as it was before
    // would bring the old left bearing back.
    session_.fontBinding().set(InspectorWrites::setLeftBearing(session_.font(), character, 0));
    writeFont(InspectorWrites::setRightBearing(session_.font(), character, 0));
  });
  updaters_.push_back([reset](const GlyphInspectorModel& model) { reset->setEnabled(model.backToZeroEnabled()); });
  section->addRow(reset);
  return section;
}

QWidget* GlyphInspectorView::buildMonospaceSection() {
  auto* section = new FormSection(QStringLiteral("Monospace"),
                                  monospaceNote());
  section->setObjectName(QStringLiteral("section.monospace"));
  // A section may have no footer label, hence the test before it is coloured.
  if (section->footerLabel()) setSecondary(section->footerLabel());
  // Counts whole cells, not quarters as the bearings do, within the −8 to 8 that setNudge clamps
  // to.
  auto* nudge = new FormStepper(
      -8, 8, 1, [](int cells) { return GlyphInspectorModel::nudgeText(cells); }, section);
  nudge->setObjectName(QStringLiteral("monospace.nudge"));
  connect(nudge, &FormStepper::valueChanged, this,
          [this](int cells) { writeFont(InspectorWrites::setNudge(session_.font(), model_.character, cells)); });
  updaters_.push_back([nudge](const GlyphInspectorModel& model) {
    const QSignalBlocker block(nudge);
    nudge->setValue(static_cast<int>(model.nudge()));
  });
  section->addRow(QStringLiteral("Nudge"), nudge);
  auto* reset = new QPushButton(QStringLiteral("Back to centre"), section);
  reset->setObjectName(QStringLiteral("monospace.backToCentre"));
  // A nudge of 0 removes the character's entry from the font instead of storing a zero.
  connect(reset, &QPushButton::clicked, this, [this] { writeFont(InspectorWrites::setNudge(session_.font(), model_.character, 0)); });
  updaters_.push_back([reset](const GlyphInspectorModel& model) { reset->setEnabled(model.backToCentreEnabled()); });
  section->addRow(reset);
  return section;
}

}  // namespace kadrill

#include "moc_glyph_inspector_view.cpp"
