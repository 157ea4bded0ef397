#include "editor/screen/glyph_editor_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/editor_clipboards.h"
#include "editor/screen/editor_dock_row.h"
#include "editor/screen/editor_screen_texts.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view_parts.h"
#include "editor/screen/glyph_list_popover.h"
#include "editor/screen/reference_image_chooser.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "ui/activation_return.h"
#include "ui/announcement.h"
#include "ui/at_rest.h"
#include "ui/confirmation_toast.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace Text = EditorScreenText;

GlyphEditorView::GlyphEditorView(Services services, FontBinding font, std::string character, Factories factories, QWidget* parent)
    : QWidget(parent), d_(std::make_unique<Parts>(*this, services, std::move(font), std::move(character))) {
  setAccessibleName(QStringLiteral("Glyph editor"));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  d_->toolbar = new GlyphEditorToolbar(this);
  connect(d_->toolbar->previousButton(), &QAbstractButton::clicked, this, [this] { d_->runCommand(EditorOperation::previousGlyph); });
  connect(d_->toolbar->nextButton(), &QAbstractButton::clicked, this, [this] { d_->runCommand(EditorOperation::nextGlyph); });
  connect(d_->toolbar->positionButton(), &QAbstractButton::clicked, this, [this] { d_->runCommand(EditorOperation::jumpToGlyph); });
  root->addWidget(d_->toolbar);

  d_->body = new QWidget(this);
  auto* row = new QHBoxLayout(d_->body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  d_->side = new EditorCanvasSide(d_->services.tools, d_->document, d_->canvasSideSetup(factories), d_->body);
  // A dialog that closes after the control that opened it went away ("Place image …" becomes
  // "Remove") gives the keyboard to the canvas.
  setFocusFallback(this, d_->side->canvas());
  row->addWidget(d_->side, 1);
  auto* divider = new QWidget(d_->body);
  divider->setFixedWidth(1);
  divider->setAutoFillBackground(true);
  followRole(divider, QPalette::Window, [](const QPalette& palette) { return studioPrimary(palette, 0.12); });
  row->addWidget(divider);
  if (factories.inspector) {
    d_->inspector = factories.inspector(*d_->session, d_->body);
  } else {
    d_->inspector = new QWidget(d_->body);
    d_->inspector->setObjectName(QStringLiteral("inspectorPlaceholder"));
  }
  d_->inspector->setFixedWidth(inspectorWidth);
  row->addWidget(d_->inspector);
  root->addWidget(d_->body, 1);

  d_->buildGlyphLabel();
  d_->buildShortcuts();
  d_->toast = new ConfirmationToast(this, d_->services.scheduler, QStringLiteral("checkmark.circle.fill"));

  d_->registration = std::make_unique<PaletteRegistration<std::vector<std::string>>>(
      *this, d_->services.palette, "editor", d_->session->paletteKey(), [this] { return d_->paletteCommands(); });

  d_->followSession();
  connect(&d_->services.store, &FontStore::fontsChanged, this, [this](const FontChange& change) {
    if (d_->session->concerns(change)) refresh();
  });
  connect(&d_->services.clipboards, &EditorClipboards::glyphClipboardChanged, this, [this] { refresh(); });
  connect(&d_->services.tools, &EditorToolSelection::toolChanged, this, [this] {
    refresh();
    // Said wherever the keyboard is: the tool key changed what the next stroke does.
    if (isVisible()) announce(this, toQString(editorToolTitle(d_->services.tools.tool())) + QStringLiteral(" tool"));
  });
  connect(&d_->services.tools, &EditorToolSelection::rotationsChanged, this, [this] {
    // The tool icons show the rotations.
    d_->side->dockRow()->repaintToolIcons();
    refresh();
  });
  connect(&d_->services.settings, &Settings::changed, this, [this] { refresh(); });
  qApp->installEventFilter(this);
  // A control that goes away while it holds the focus (a button whose press removes it, a section
  // rebuilt) leaves the focus to whatever comes next in the window, perhaps outside the editor,
  // where the arrows and the next strokes would no longer reach the glyph: the canvas takes it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    d_->enteredByTab(old, now);
    QWidget* canvas = d_->side->canvas();
    if (!old || !isVisible() || old == canvas || now == canvas || !isAncestorOf(old) || old->isVisible()) return;
    canvas->setFocus(Qt::OtherFocusReason);
  });
  refresh();
}

GlyphEditorView::~GlyphEditorView() {
  qApp->removeEventFilter(this);
  // The focus moves as the children go, after this destructor: the editor no longer answers it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  d_->noticeTimer.cancel();
  if (d_->glyphList) {
    d_->glyphList->disconnect(this);
    delete d_->glyphList.data();
  }
  // The canvas and the inspector may hold the session until they go.
  delete d_->body;
}

GlyphEditorSession& GlyphEditorView::session() { return *d_->session; }
GlyphEditorToolbar* GlyphEditorView::toolbar() const { return d_->toolbar; }
EditorCanvasSide* GlyphEditorView::canvasSide() const { return d_->side; }
QWidget* GlyphEditorView::canvas() const { return d_->side->canvas(); }
QWidget* GlyphEditorView::inspector() const { return d_->inspector; }
QWidget* GlyphEditorView::glyphLabel() const { return d_->glyphLabel; }
QLabel* GlyphEditorView::glyphKeyLabel() const { return d_->glyphKey; }
GlyphListPopover* GlyphEditorView::glyphList() const { return d_->glyphList; }
ConfirmationToast* GlyphEditorView::toast() const { return d_->toast; }

// ---- building

EditorCanvasSide::Setup GlyphEditorView::Parts::canvasSideSetup(Factories& factories) {
  EditorCanvasSide::Setup setup;
  if (factories.canvas) setup.makeCanvas = [this, make = factories.canvas](QWidget* parent) { return make(*session, parent); };
  setup.startFromLetter = [this] {
    session->setShowSourcePicker(true);
    view.refresh();
  };
  setup.proof = {[this](const std::string& text) { writeProofText(text); },
                 [this](const QString& mode) { services.settings.setString(SettingsKey::editorProofMode, mode); }};
  setup.docks.pickTool = [this](EditorTool tool) {
    session->pickTool(tool);
    view.refresh();
  };
  setup.docks.pickColour = [this](std::int64_t slot) {
    const bool changed = session->state().activeColor != slot;
    session->setActiveColor(slot);
    view.refresh();
    // Said as a tool chosen is: only the swatch's ring shows which colour the next stroke draws in.
    if (changed) announce(&view, toQString(Text::colourHelp(slot, document.palette)));
  };
  setup.docks.zoomOut = [this] { runCommand(EditorOperation::zoomOut); };
  setup.docks.resetZoom = [this] { runCommand(EditorOperation::resetZoom); };
  setup.docks.zoomIn = [this] { runCommand(EditorOperation::zoomIn); };
  setup.docks.toggleProof = [this] {
    const bool shown = services.settings.boolValue(SettingsKey::editorProofStrip, false);
    services.settings.setBool(SettingsKey::editorProofStrip, !shown);
    view.refresh();
  };
  return setup;
}

StepsAhead GlyphEditorView::prepareAhead(double pixelRatio) {
  StepsAhead steps = EditorDockRow::prepareAhead(pixelRatio);
  // The canvas's labels of the metric lines, as the canvas draws them at any zoom on a screen of
  // ratio 1.
  QFont metricLabels;
  metricLabels.setPixelSize(10);
  metricLabels.setWeight(QFont::Bold);
  // The toolbar's title and position, the glyph's key and grid caption, the docks' percentage and
  // the canvas side's notes.
  for (auto& step : drawGlyphsAhead({studioFont(TextStyle::headline), studioFont(15, QFont::DemiBold), studioFont(10, QFont::Medium),
                                     studioFont(11, QFont::Medium), studioFont(12), studioFont(13), metricLabels},
                                    pixelRatio))
    steps.push_back(std::move(step));
  return steps;
}

void GlyphEditorView::Parts::buildGlyphLabel() {
  // The glyph label floats over the toolbar band, centred over the canvas side.
  glyphLabel = new QWidget(&view);
  glyphLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* labelColumn = new QVBoxLayout(glyphLabel);
  labelColumn->setContentsMargins(0, 0, 0, 0);
  labelColumn->setSpacing(0);
  glyphKey = plainLabel(glyphLabel);
  glyphKey->setFont(studioFont(15, QFont::DemiBold));
  glyphKey->setTextFormat(Qt::PlainText);
  glyphKey->setAlignment(Qt::AlignHCenter);
  gridCaption = plainLabel(glyphLabel);
  QFont captionFont = studioFont(10, QFont::Medium);
  captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
  gridCaption->setFont(captionFont);
  gridCaption->setTextFormat(Qt::PlainText);
  gridCaption->setAlignment(Qt::AlignHCenter);
  followShade(gridCaption, StudioForeground::secondary);
  labelColumn->addWidget(glyphKey);
  labelColumn->addWidget(gridCaption);
}

void GlyphEditorView::Parts::writeProofText(const std::string& text) {
  PixelFontDocument written = font.get();
  if (written.proofText == text) return;
  written.proofText = text;
  font.set(written);
}

std::vector<PaletteCommand> GlyphEditorView::Parts::paletteCommands() {
  std::vector<PaletteCommand> commands = session->paletteCommands();
  // The screen follows what a command changed in the session.
  for (PaletteCommand& command : commands) {
    command.run = [run = std::move(command.run), guard = QPointer<GlyphEditorView>(&view)] {
      if (run) run();
      if (guard) guard->refresh();
    };
  }
  return commands;
}

// ---- following the session

void GlyphEditorView::Parts::followSession() {
  GlyphEditorSession* followed = session.get();
  QObject::connect(followed, &GlyphEditorSession::magnificationChanged, &view,
                   [this] { side->dockRow()->refreshZoom(session->state().magnification); });
  QObject::connect(followed, &GlyphEditorSession::toastPosted, &view, [this](const std::string& text) {
    // Each event shows its toast: the same text again announces again and waits anew.
    toast->setMessage(std::nullopt);
    toast->setMessage(toQString(text));
  });
  QObject::connect(followed, &GlyphEditorSession::canvasNoticePosted, &view,
                   [this] { noticeTimer.follow(session->state().canvasNoticeToken, session->state().canvasNotice.has_value()); });
  QObject::connect(followed, &GlyphEditorSession::glyphListShownChanged, &view, [this](bool shown) {
    // Opening it moves the focus and closing it reports back, so neither runs inside a refresh.
    if (shown && view.isVisible()) openGlyphList();
    if (!shown) closeGlyphList();
  });
  QObject::connect(followed, &GlyphEditorSession::referenceImporterShownChanged, &view, [this](bool shown) {
    if (!shown) return;
    session->setShowReferenceImporter(false);
    chooseReferenceImage(&view, services.scheduler, *session, [this] { view.refresh(); });
  });
}

// ---- reading the session

void GlyphEditorView::Parts::scheduleRefresh() {
  if (refreshPending) return;
  refreshPending = true;
  QMetaObject::invokeMethod(
      &view,
      [this] {
        refreshPending = false;
        view.refresh();
      },
      Qt::QueuedConnection);
}

void GlyphEditorView::refresh() {
  Parts& d = *d_;
  if (d.refreshing) return;
  d.refreshing = true;
  const GlyphEditorSession::State& state = d.session->state();
  d.document = d.session->font();
  const EditorTool tool = d.services.tools.tool();

  // The title, the navigator and the glyph label.
  const GlyphNavigation::Place navigation = d.session->navigationPlace();
  d.toolbar->refresh(userText(d.document.name), navigation);
  d.glyphKey->setText(keyText(state.character));
  d.gridCaption->setText(toQString(Text::gridCaption(d.document, state.grid)));
  const QString summary = toQString(Text::accessibilitySummary(state.character, d.document, state.grid));
  d.glyphLabel->setAccessibleName(summary);
  // Another glyph (the arrows, the glyph list, a palette command): said, since the label that shows
  // it is never focused.
  if (d.shownCharacter && *d.shownCharacter != state.character && isVisible()) announce(this, summary);
  d.shownCharacter = state.character;

  // The docks, the bottom stack and the hint.
  const bool proofVisible = d.services.settings.boolValue(SettingsKey::editorProofStrip, false);
  d.side->dockRow()->refresh({tool, state.activeColor, state.magnification, proofVisible});
  EditorCanvasSide::Shown shown;
  shown.offer = Text::offersStartFromLetter(state.grid, state.editingItalic, d.document, state.character);
  shown.hint = tool == EditorTool::raster;
  if (proofVisible) shown.proofMode = d.services.settings.stringValue(SettingsKey::editorProofMode, QStringLiteral("word"));
  d.side->refresh(shown, d.document, state.character);

  // Keys and the palette.
  d.syncHistoryActions();
  d.registration->setValue(d.session->paletteKey());

  d.side->layOut();
  d.layOutGlyphLabel();
  d.refreshing = false;
  emit refreshed();
}

// ---- layout

void GlyphEditorView::Parts::layOutGlyphLabel() {
  glyphLabel->adjustSize();
  const QSize size = glyphLabel->sizeHint();
  const QRect area(side->mapTo(&view, QPoint(0, 0)), side->size());
  // 13 below the top of the canvas side, moved 52 up into the toolbar band.
  glyphLabel->setGeometry(area.center().x() - size.width() / 2, area.top() + 13 - 52, size.width(), size.height());
  glyphLabel->raise();
}

void GlyphEditorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d_->layOutGlyphLabel();
}

void GlyphEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A tool bar makes the buttons of its actions (the way back the window puts first) for the
  // pointer only; here Tab reaches them too.
  for (QAction* action : d_->toolbar->actions())
    if (auto* button = qobject_cast<QAbstractButton*>(d_->toolbar->widgetForAction(action)); button && button->focusPolicy() == Qt::NoFocus)
      button->setFocusPolicy(Qt::TabFocus);
  const bool first = !d_->appeared;
  if (first) {
    d_->appeared = true;
    d_->session->loadOnAppear();
  }
  refresh();
  // A glyph list asked for while the screen was hidden opens now that it shows.
  if (d_->session->state().showGlyphList && !d_->glyphList) d_->openGlyphList();
  // The editor's keys (arrows, undo, redo) answer while the focus is inside it: a freshly shown
  // editor takes the focus, once whatever opened it (a palette, a sheet) has let go. On the first
  // showing a focus already inside is no choice of the user's either: what opened the editor went
  // away and handed it to the first control in the window's order. It is taken at once as well,
  // so that the canvas's focus ring comes with the screen's first drawing instead of drawing the
  // canvas under it a second time.
  const auto takeFocus = [this, first] {
    QWidget* canvas = d_->side->canvas();
    if (!isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    const bool onCanvas = focus && (focus == canvas || canvas->isAncestorOf(focus));
    if (!isAncestorOf(focus) || (first && !onCanvas)) canvas->setFocus(Qt::OtherFocusReason);
  };
  takeFocus();
  QTimer::singleShot(0, this, takeFocus);
}

void GlyphEditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(StudioColor::background, palette()));
}

void GlyphEditorView::Parts::syncHistoryActions() const {
  const GlyphEditorSession::State& state = session->state();
  undo->setEnabled(!state.history.undoEntries.empty());
  redo->setEnabled(!state.history.redoEntries.empty());
}

QAction* GlyphEditorView::editAction(EditCommand command) const {
  // Read now: a gesture may have changed the history since the screen last looked.
  d_->syncHistoryActions();
  switch (command) {
    case EditCommand::undo:
      return d_->undo;
    case EditCommand::redo:
      return d_->redo;
    case EditCommand::selectAll:
      return d_->selectAll;
    case EditCommand::copy:
    case EditCommand::paste:
      // The inspector's, as its Glyph section's tiles copy and paste.
      if (const auto* inspector = dynamic_cast<const EditCommandSource*>(d_->inspector)) return inspector->editAction(command);
      return nullptr;
    case EditCommand::cut:
      return nullptr;
  }
  return nullptr;
}

}  // namespace kadrill

#include "moc_glyph_editor_view.cpp"
