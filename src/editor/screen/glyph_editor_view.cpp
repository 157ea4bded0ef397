#include "editor/screen/glyph_editor_view.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/chrome/editor_chrome.h"
#include "editor/chrome/editor_tool_icon.h"
#include "editor/editor_clipboards.h"
#include "editor/screen/editor_screen_texts.h"
#include "editor/screen/glyph_list_popover.h"
#include "editor/screen/glyph_navigation.h"
#include "editor/screen/proof_strip.h"
#include "editor/screen/reference_image_import.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "ui/activation_return.h"
#include "ui/announcement.h"
#include "ui/confirmation_toast.h"
#include "ui/form_kit.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace Text = EditorScreenText;

namespace {

// Paints a symbol of `side` pixels centred in the label's rectangle.
EditorChromeButton::LabelPainter symbolLabel(std::string_view name, double side) {
  return [name, side](QPainter& painter, const QRectF& rect, const QColor& color) {
    const int pixels = static_cast<int>(side * 2);
    if (const auto image = symbolImage(name, color, QSize(pixels, pixels)))
      painter.drawImage(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), *image);
  };
}

// The side that holds the canvas lays its children out by hand: the base (hint and canvas) with
// room below for the bottom stack, which floats over the canvas's lower edge.
class CanvasSide : public QWidget {
 public:
  CanvasSide(std::function<void()> layOut, QWidget* parent) : QWidget(parent), layOut_(std::move(layOut)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { layOut_(); }

 private:
  std::function<void()> layOut_;
};

QWidget* placeholder(QWidget* parent, const QString& name) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(name);
  return widget;
}

}  // namespace

GlyphEditorView::GlyphEditorView(Services services, FontBinding font, std::string character, Factories factories, QWidget* parent)
    : QWidget(parent),
      services_(services),
      font_(font),
      session_(std::make_unique<GlyphEditorSession>(services.store, std::move(font), std::move(character), services.tools,
                                                    services.clipboards, services.settings, services.scheduler)),
      document_(session_->font()),
      noticeTimer_(services.scheduler, [this] {
        session_->clearCanvasNotice();
        refresh();
      }) {
  setAccessibleName(QStringLiteral("Glyph editor"));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  buildToolbar();
  root->addWidget(toolbar_);

  body_ = new QWidget(this);
  auto* row = new QHBoxLayout(body_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  buildCanvasSide(factories);
  row->addWidget(canvasSide_, 1);
  divider_ = new QWidget(body_);
  divider_->setFixedWidth(1);
  divider_->setAutoFillBackground(true);
  followRole(divider_, QPalette::Window, [](const QPalette& palette) { return studioPrimary(palette, 0.12); });
  row->addWidget(divider_);
  inspector_ = factories.inspector ? factories.inspector(*session_, body_) : placeholder(body_, QStringLiteral("inspectorPlaceholder"));
  inspector_->setFixedWidth(inspectorWidth);
  row->addWidget(inspector_);
  root->addWidget(body_, 1);

  // The glyph label floats over the toolbar band, centred over the canvas side.
  glyphLabel_ = new QWidget(this);
  glyphLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* labelColumn = new QVBoxLayout(glyphLabel_);
  labelColumn->setContentsMargins(0, 0, 0, 0);
  labelColumn->setSpacing(0);
  glyphKey_ = plainLabel(glyphLabel_);
  glyphKey_->setFont(studioFont(15, QFont::DemiBold));
  glyphKey_->setTextFormat(Qt::PlainText);
  glyphKey_->setAlignment(Qt::AlignHCenter);
  gridCaption_ = plainLabel(glyphLabel_);
  QFont captionFont = studioFont(10, QFont::Medium);
  captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
  gridCaption_->setFont(captionFont);
  gridCaption_->setTextFormat(Qt::PlainText);
  gridCaption_->setAlignment(Qt::AlignHCenter);
  followShade(gridCaption_, StudioForeground::secondary);
  labelColumn->addWidget(glyphKey_);
  labelColumn->addWidget(gridCaption_);

  buildShortcuts();
  toast_ = new ConfirmationToast(this, services_.scheduler, QStringLiteral("checkmark.circle.fill"));

  registration_ = std::make_unique<PaletteRegistration<std::vector<std::string>>>(
      *this, services_.palette, "editor", session_->paletteKey(), [this] { return paletteCommands(); });

  followSession();
  connect(&services_.store, &FontStore::fontsChanged, this, [this](const FontChange& change) {
    if (session_->concerns(change)) refresh();
  });
  connect(&services_.clipboards, &EditorClipboards::glyphClipboardChanged, this, [this] { refresh(); });
  connect(&services_.tools, &EditorToolSelection::toolChanged, this, [this] {
    refresh();
    // Said wherever the keyboard is: the tool key changed what the next stroke does.
    if (isVisible()) announce(this, toQString(editorToolTitle(services_.tools.tool())) + QStringLiteral(" tool"));
  });
  connect(&services_.tools, &EditorToolSelection::rotationsChanged, this, [this] {
    // The tool icons show the rotations.
    for (const auto& entry : toolButtons_) entry.second->update();
    refresh();
  });
  connect(&services_.settings, &Settings::changed, this, [this] { refresh(); });
  qApp->installEventFilter(this);
  // A control that goes away while it holds the focus (a button whose press removes it, a section
  // rebuilt) leaves the focus to whatever comes next in the window, perhaps outside the editor,
  // where the arrows and the next strokes would no longer reach the glyph: the canvas takes it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    enteredByTab(old, now);
    if (!old || !canvas_ || !isVisible() || old == canvas_ || now == canvas_ || !isAncestorOf(old) || old->isVisible()) return;
    canvas_->setFocus(Qt::OtherFocusReason);
  });
  refresh();
}

GlyphEditorView::~GlyphEditorView() {
  qApp->removeEventFilter(this);
  // The focus moves as the children go, after this destructor: the editor no longer answers it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  noticeTimer_.cancel();
  if (glyphList_) {
    glyphList_->disconnect(this);
    delete glyphList_.data();
  }
  // The canvas and the inspector may hold the session until they go.
  delete body_;
}

// ---- building

void GlyphEditorView::buildToolbar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setFixedHeight(toolbarHeight);
  toolbar_->setStyleSheet(QStringLiteral("QToolBar { border: none; background: transparent; spacing: 0px; }"));
  // The screen's title, the font's name, leads the bar (after the way back the app puts first).
  title_ = plainLabel(toolbar_);
  title_->setObjectName(QStringLiteral("navigationTitle"));
  title_->setFont(studioFont(TextStyle::headline));
  title_->setContentsMargins(8, 0, 8, 0);
  toolbar_->addWidget(title_);
  auto* stretch = new QWidget(toolbar_);
  stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar_->addWidget(stretch);

  // The navigator's capsule: the panel colour at 78 % with the docks' hairline at 6 %.
  auto* capsule = new RoundedFill(
      [](const QPalette& colours) {
        QColor fill = studioColor(StudioColor::panel, colours);
        fill.setAlphaF(0.78f);
        return fill;
      },
      -1, toolbar_);
  capsule->setBorder([](const QPalette& colours) { return RoundedFill::Border{studioPrimary(colours, 0.06), 0.5}; });
  navigator_ = capsule;
  navigator_->setObjectName(QStringLiteral("glyphNavigator"));
  auto* buttons = new QHBoxLayout(navigator_);
  buttons->setContentsMargins(3, 3, 3, 3);
  buttons->setSpacing(0);
  using Look = EditorChromeButton::Look;
  previous_ = new EditorChromeButton(Look::zoomToolbar, QSize(34, 28), symbolLabel("chevron.left", 14), navigator_);
  position_ = new EditorChromeButton(Look::zoomToolbar, QSize(58, 28), {}, navigator_);
  next_ = new EditorChromeButton(Look::zoomToolbar, QSize(34, 28), symbolLabel("chevron.right", 14), navigator_);
  position_->setToolTip(QString::fromUtf8(GlyphNavigation::jumpHelp));
  buttons->addWidget(previous_);
  buttons->addWidget(position_);
  buttons->addWidget(next_);
  toolbar_->addWidget(navigator_);
  connect(previous_, &QAbstractButton::clicked, this, [this] { stepGlyph(-1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { stepGlyph(+1); });
  connect(position_, &QAbstractButton::clicked, this, [this] { toggleGlyphList(); });

  toolbarSpacer_ = new QWidget(toolbar_);
  toolbarSpacer_->setObjectName(QStringLiteral("toolbarSpacer"));
  toolbarSpacer_->setFixedSize(272, 1);
  toolbarSpacer_->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolbar_->addWidget(toolbarSpacer_);
}

void GlyphEditorView::buildCanvasSide(Factories& factories) {
  canvasSide_ = new CanvasSide([this] { layOutCanvasSide(); }, body_);

  hint_ = new QWidget(canvasSide_);
  hint_->setObjectName(QStringLiteral("stretchGridHint"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_->setAccessibleName(QStringLiteral("Drag across for column width, down for row height, click to step"));
  auto* items = new QHBoxLayout(hint_);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(20);
  items->addStretch(1);
  for (const auto& [symbol, text] : {std::pair{"arrow.left.and.right", "Column width"}, std::pair{"arrow.up.and.down", "Row height"},
                                     std::pair{"cursorarrow.click", "Click steps"}}) {
    auto* item = new QHBoxLayout;
    item->setSpacing(5);
    auto* icon = plainLabel(hint_);
    followSymbol(icon, symbol, QSize(12, 12), shadeOf(StudioForeground::secondary));
    auto* label = plainLabel(QString::fromUtf8(text), hint_);
    label->setFont(studioFont(11, QFont::Medium));
    followShade(label, StudioForeground::secondary);
    item->addWidget(icon);
    item->addWidget(label);
    items->addLayout(item);
  }
  items->addStretch(1);

  canvas_ = factories.canvas ? factories.canvas(*session_, canvasSide_) : placeholder(canvasSide_, QStringLiteral("canvasPlaceholder"));
  // A dialog that closes after the control that opened it went away ("Place image …" becomes
  // "Remove") gives the keyboard to the canvas.
  setFocusFallback(this, canvas_);

  bottomStack_ = new QWidget(canvasSide_);
  bottomStack_->setObjectName(QStringLiteral("bottomStack"));
  auto* stack = new QVBoxLayout(bottomStack_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->setSizeConstraint(QLayout::SetFixedSize);

  offer_ = new QPushButton(QStringLiteral("Start from another letter \u2026"), bottomStack_);
  followIcon(offer_, "square.on.square", StudioForeground::primary);
  offer_->setFont(studioFont(13));
  offer_->setMinimumHeight(34);
  // Its room stays while it is hidden: the first stroke hides it, and the canvas above must not
  // grow then and move its cells under the pointer.
  QSizePolicy keepRoom = offer_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  offer_->setSizePolicy(keepRoom);
  offer_->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 17px; padding: 0 16px; "
                     "background: palette(button); }"));
  connect(offer_, &QPushButton::clicked, this, [this] {
    session_->setShowSourcePicker(true);
    refresh();
  });
  stack->addWidget(offer_, 0, Qt::AlignHCenter);

  // The proof strip itself is made when it is first shown (buildProofStrip).
  proofPanel_ = new FloatingPanel(bottomStack_);
  auto* panelLayout = new QVBoxLayout(proofPanel_);
  panelLayout->setContentsMargins(8, 8, 8, 8);
  proofPanel_->hide();
  stack->addWidget(proofPanel_, 0, Qt::AlignHCenter);

  buildDocks();
  stack->addWidget(dockRow_, 0, Qt::AlignHCenter);
}

void GlyphEditorView::buildProofStrip() {
  if (proofStrip_) return;
  proofStrip_ = new ProofStrip({[this](const std::string& text) { writeProofText(text); },
                                [this](const QString& mode) { services_.settings.setString(SettingsKey::editorProofMode, mode); }},
                               proofPanel_);
  proofPanel_->layout()->addWidget(proofStrip_);
}

void GlyphEditorView::buildDocks() {
  using Look = EditorChromeButton::Look;
  dockRow_ = new QWidget(bottomStack_);
  dockRow_->setObjectName(QStringLiteral("dockRow"));
  auto* row = new QGridLayout(dockRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->setSizeConstraint(QLayout::SetFixedSize);

  toolDock_ = new DockCapsule(dockRow_);
  toolDock_->setObjectName(QStringLiteral("toolDock"));
  const auto& groups = editorToolGroups();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const EditorTool tool : groups[g]) {
      auto* button = new EditorChromeButton(Look::floatingTool, QSize(36, 36), {}, toolDock_);
      button->setLabel([this, tool](QPainter& painter, const QRectF& rect, const QColor& color) {
        EditorToolIcon::paint(painter, rect, tool, services_.tools.styleForTool(tool), document_, color);
      });
      button->setObjectName(QStringLiteral("tool.") + QString::fromUtf8(editorToolName(tool).data()));
      button->setToolTip(toQString(Text::toolHelp(tool)));
      button->setAccessibleName(QString::fromUtf8(editorToolTitle(tool).data(), static_cast<qsizetype>(editorToolTitle(tool).size())));
      connect(button, &QAbstractButton::clicked, this, [this, tool] {
        session_->pickTool(tool);
        refresh();
      });
      toolDock_->row()->addWidget(button);
      toolButtons_.emplace_back(tool, button);
    }
    if (g + 1 < groups.size()) toolDock_->row()->addWidget(makeDockDivider(toolDock_));
  }
  row->addWidget(toolDock_, 0, 0);

  zoomDock_ = new DockCapsule(dockRow_);
  zoomDock_->setObjectName(QStringLiteral("zoomDock"));
  zoomDock_->row()->setSpacing(0);
  zoomOut_ = new EditorChromeButton(Look::zoomToolbar, QSize(28, 32), symbolLabel("minus.magnifyingglass", 15), zoomDock_);
  zoomOut_->setToolTip(QStringLiteral("Zoom out"));
  zoomOut_->setAccessibleName(QStringLiteral("Zoom out"));
  zoomPercent_ = new EditorChromeButton(Look::zoomToolbar, QSize(46, 32), {}, zoomDock_);
  zoomPercent_->setToolTip(QStringLiteral("Reset zoom to 100 percent"));
  zoomPercent_->setAccessibleName(QStringLiteral("Reset zoom to 100 percent"));
  zoomPercent_->setLabel([this](QPainter& painter, const QRectF& rect, const QColor& color) {
    QFont digits = studioFont(12);
    painter.setFont(digits);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, zoomPercent_->text());
  });
  zoomIn_ = new EditorChromeButton(Look::zoomToolbar, QSize(28, 32), symbolLabel("plus.magnifyingglass", 15), zoomDock_);
  zoomIn_->setToolTip(QStringLiteral("Zoom in"));
  zoomIn_->setAccessibleName(QStringLiteral("Zoom in"));
  zoomDock_->row()->addWidget(zoomOut_);
  zoomDock_->row()->addWidget(zoomPercent_);
  zoomDock_->row()->addWidget(zoomIn_);
  connect(zoomOut_, &QAbstractButton::clicked, this, [this] { zoomOut(); });
  connect(zoomPercent_, &QAbstractButton::clicked, this, [this] { resetZoom(); });
  connect(zoomIn_, &QAbstractButton::clicked, this, [this] { zoomIn(); });
  row->addWidget(zoomDock_, 0, 1);

  proofDock_ = new DockCapsule(dockRow_);
  proofDock_->setObjectName(QStringLiteral("proofDock"));
  proofToggle_ = new EditorChromeButton(Look::floatingTool, QSize(36, 36), symbolLabel("textformat", 15), proofDock_);
  proofToggle_->setAccessibleName(QStringLiteral("Proof line"));
  connect(proofToggle_, &QAbstractButton::clicked, this, [this] {
    const bool shown = services_.settings.boolValue(SettingsKey::editorProofStrip, false);
    services_.settings.setBool(SettingsKey::editorProofStrip, !shown);
    refresh();
  });
  proofDock_->row()->addWidget(proofToggle_);
  row->addWidget(proofDock_, 0, 2);
}

void GlyphEditorView::placeDocks(bool twoRows) {
  if (twoRows == docksInTwoRows_) return;
  docksInTwoRows_ = twoRows;
  auto* grid = static_cast<QGridLayout*>(dockRow_->layout());
  for (QWidget* dock : {static_cast<QWidget*>(toolDock_), static_cast<QWidget*>(zoomDock_), static_cast<QWidget*>(proofDock_)})
    grid->removeWidget(dock);
  if (twoRows) {
    grid->addWidget(toolDock_, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(zoomDock_, 1, 0, Qt::AlignRight);
    grid->addWidget(proofDock_, 1, 1, Qt::AlignLeft);
  } else {
    grid->addWidget(toolDock_, 0, 0);
    grid->addWidget(zoomDock_, 0, 1);
    grid->addWidget(proofDock_, 0, 2);
  }
}

void GlyphEditorView::rebuildSwatches(const std::vector<PixelColor>& palette) {
  using Look = EditorChromeButton::Look;
  swatches_.clear();
  if (colourSection_) {
    toolDock_->row()->removeWidget(colourSection_);
    delete colourSection_;
    colourSection_ = nullptr;
  }
  swatchPalette_ = palette;
  if (palette.empty()) return;
  colourSection_ = new QWidget(toolDock_);
  colourSection_->setObjectName(QStringLiteral("colourSection"));
  auto* row = new QHBoxLayout(colourSection_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(makeDockDivider(colourSection_));
  for (std::int64_t slot = 0; slot <= static_cast<std::int64_t>(palette.size()); ++slot) {
    auto* button = new EditorChromeButton(Look::floatingTool, QSize(36, 36), {}, colourSection_);
    std::optional<QColor> colour;
    if (slot >= 1) {
      const PixelColor& c = palette[static_cast<std::size_t>(slot - 1)];
      colour = QColor(c.red, c.green, c.blue, c.alpha);
    }
    button->setLabel([colour](QPainter& painter, const QRectF& rect, const QColor& ink) {
      const QRectF swatch(rect.center().x() - 9, rect.center().y() - 9, 18, 18);
      QPainterPath shape;
      if (colour) {
        shape.addRoundedRect(swatch, 5, 5);
        painter.fillPath(shape, *colour);
      } else {
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(swatch.adjusted(1, 1, -1, -1), 4, 4);
      }
    });
    button->setToolTip(toQString(Text::colourHelp(slot, palette)));
    button->setAccessibleName(toQString(Text::colourAccessibilityLabel(slot)));
    connect(button, &QAbstractButton::clicked, this, [this, slot] {
      const bool changed = session_->state().activeColor != slot;
      session_->setActiveColor(slot);
      refresh();
      // Said as a tool chosen is: only the swatch's ring shows which colour the next stroke draws in.
      if (changed) announce(this, toQString(Text::colourHelp(slot, document_.palette)));
    });
    row->addWidget(button);
    swatches_.push_back(button);
  }
  toolDock_->row()->addWidget(colourSection_);
  colourSection_->setVisible(true);  // a layout shows a late child only at its next turn
}

std::vector<QWidget*> GlyphEditorView::tabStops() const {
  // The widgets of a part that Tab stops at, in the order the window's focus chain has them.
  const auto stopsIn = [](QWidget* part, std::vector<QWidget*>& into) {
    if (!part) return;
    if (part->focusPolicy() & Qt::TabFocus) into.push_back(part);
    // The chain is a ring through every widget of the window.
    for (QWidget* widget = part->nextInFocusChain(); widget && widget != part; widget = widget->nextInFocusChain())
      if (part->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) into.push_back(widget);
  };
  std::vector<QWidget*> stops;
  for (QAction* action : toolbar_->actions()) stopsIn(toolbar_->widgetForAction(action), stops);
  stopsIn(canvas_, stops);
  stopsIn(offer_, stops);
  stopsIn(proofPanel_, stops);
  for (const auto& entry : toolButtons_) stops.push_back(entry.second);
  for (EditorChromeButton* swatch : swatches_) stops.push_back(swatch);
  for (QWidget* button : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomPercent_), static_cast<QWidget*>(zoomIn_),
                          static_cast<QWidget*>(proofToggle_)})
    stops.push_back(button);
  stopsIn(inspector_, stops);
  return stops;
}

bool GlyphEditorView::takesTabHere(const QWidget* widget) const {
  return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && widget->window() == window();
}

QWidget* GlyphEditorView::stopFrom(const std::vector<QWidget*>& stops, std::ptrdiff_t index, bool next) const {
  for (; index >= 0 && index < static_cast<std::ptrdiff_t>(stops.size()); index += next ? 1 : -1)
    if (QWidget* stop = stops[static_cast<std::size_t>(index)]; takesTabHere(stop)) return stop;
  return nullptr;
}

bool GlyphEditorView::focusNextPrevChild(bool next) {
  // The stops are taken in the editor's own order rather than the window's focus chain, which
  // follows the order the widgets were made in (the colours and the way back come late).
  const std::vector<QWidget*> stops = tabStops();
  QWidget* focus = QApplication::focusWidget();
  const auto at = std::find(stops.begin(), stops.end(), focus);
  if (at == stops.end()) return QWidget::focusNextPrevChild(next);
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  QWidget* target = stopFrom(stops, (at - stops.begin()) + (next ? 1 : -1), next);
  // Past the editor's last stop Tab goes on to the rest of the window, and comes round to the
  // editor's first stop when there is nothing else.
  for (QWidget* widget = next ? focus->nextInFocusChain() : focus->previousInFocusChain(); !target && widget && widget != focus;
       widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
    if (widget != this && !isAncestorOf(widget) && !widget->focusProxy() && takesTabHere(widget)) target = widget;
  }
  if (!target) target = stopFrom(stops, next ? 0 : static_cast<std::ptrdiff_t>(stops.size()) - 1, next);
  if (!target) return QWidget::focusNextPrevChild(next);
  target->setFocus(reason);
  return true;
}

void GlyphEditorView::orderTabStops() { placeInTabOrder(this, tabStops()); }

void GlyphEditorView::enteredByTab(QWidget* old, QWidget* now) {
  const bool forward = focusReason_ == Qt::TabFocusReason;
  if ((!forward && focusReason_ != Qt::BacktabFocusReason) || !old || !now || !isVisible() || old->window() != window() || old == this ||
      isAncestorOf(old) || !isAncestorOf(now))
    return;
  // Tab comes in at the editor's first stop (the way back) and Shift+Tab at its last. The stops
  // are put in the chain before the key moves the focus (orderTabStops); this catches a control
  // that takes Tab and is none of them.
  const std::vector<QWidget*> stops = tabStops();
  QWidget* entry = stopFrom(stops, forward ? 0 : static_cast<std::ptrdiff_t>(stops.size()) - 1, forward);
  if (entry && entry != now) entry->setFocus(focusReason_);
}

void GlyphEditorView::buildShortcuts() {
  const auto action = [this](const QKeySequence& keys, auto run) {
    auto* a = new QAction(this);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, run);
    addAction(a);
    return a;
  };
  // Undo, Redo and Select All without keys: the Edit menu owns Ctrl+Z, Ctrl+Shift+Z and Ctrl+A and
  // runs these (editAction).
  // Heard with what the glyph holds then: on screen only a count of pixels changes.
  const auto heardAfter = [this](const QString& what) {
    const GlyphEditorSession::State& state = session_->state();
    announce(this, what + QStringLiteral(": ") + toQString(EditorScreenText::accessibilitySummary(state.character, document_, state.grid)));
  };
  undo_ = action(QKeySequence(), [this, heardAfter] {
    const bool any = !session_->state().history.undoEntries.empty();
    session_->undo();
    refresh();
    if (any) heardAfter(QStringLiteral("Undone"));
  });
  undo_->setText(QStringLiteral("Undo"));
  redo_ = action(QKeySequence(), [this, heardAfter] {
    const bool any = !session_->state().history.redoEntries.empty();
    session_->redo();
    refresh();
    if (any) heardAfter(QStringLiteral("Redone"));
  });
  redo_->setText(QStringLiteral("Redo"));
  selectAll_ = action(QKeySequence(), [this] {
    session_->selectAll();
    refresh();
    // The whole grid is selected on the scheduler's next turn; show it then.
    services_.scheduler.post([view = QPointer<GlyphEditorView>(this)] {
      if (view) view->refresh();
    });
  });
  selectAll_->setText(QStringLiteral("Select All"));
  previousKey_ = action(QKeySequence(Qt::Key_Left), [this] { stepGlyph(-1); });
  nextKey_ = action(QKeySequence(Qt::Key_Right), [this] { stepGlyph(+1); });
  action(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { toggleGlyphList(); });
  zoomOutKey_ = action(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
  zoomInKey_ = action(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
  // Ctrl+= as well: the same key without Shift on common layouts.
  zoomInKey_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  action(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { resetZoom(); });
}

// ---- running

void GlyphEditorView::stepGlyph(int offset) {
  session_->stepGlyph(offset);
  refresh();
}

void GlyphEditorView::toggleGlyphList() {
  session_->setShowGlyphList(!session_->state().showGlyphList);
  refresh();
}

void GlyphEditorView::jumpToCharacter(const std::string& character) {
  session_->setShowGlyphList(false);
  const CharacterList& order = session_->allCharacters();
  if (character != session_->state().character && std::find(order.begin(), order.end(), character) != order.end()) {
    session_->commitGrid();
    session_->setCharacter(character);
  }
  refresh();
}

void GlyphEditorView::zoomIn() {
  if (!Text::Zoom::canZoomIn(session_->state().magnification)) return;
  session_->setMagnification(Text::Zoom::zoomedIn(session_->state().magnification));
  refresh();
}

void GlyphEditorView::zoomOut() {
  if (!Text::Zoom::canZoomOut(session_->state().magnification)) return;
  session_->setMagnification(Text::Zoom::zoomedOut(session_->state().magnification));
  refresh();
}

void GlyphEditorView::resetZoom() {
  session_->resetZoom();
  refresh();
}

void GlyphEditorView::importReferenceImage(const QString& path) {
  const QPointer<GlyphEditorView> view(this);
  ReferenceImageImport::start(
      services_.scheduler, *session_, path,
      [view] {
        if (view) view->refresh();
      },
      [view](const QString& why) {
        if (!view) return;
        const QString title = QStringLiteral("The picture could not be opened");
        auto* alert = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, view);
        // The title in the alert itself: without a window manager there is no title bar to show it.
        setPlainTexts(alert, title, why);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
      });
}

void GlyphEditorView::writeProofText(const std::string& text) {
  PixelFontDocument document = font_.get();
  if (document.proofText == text) return;
  document.proofText = text;
  font_.set(document);
}

std::vector<PaletteCommand> GlyphEditorView::paletteCommands() {
  std::vector<PaletteCommand> commands = session_->paletteCommands();
  // The screen follows what a command changed in the session.
  for (PaletteCommand& command : commands) {
    command.run = [run = std::move(command.run), view = QPointer<GlyphEditorView>(this)] {
      if (run) run();
      if (view) view->refresh();
    };
  }
  return commands;
}

// ---- the glyph list

void GlyphEditorView::openGlyphList() {
  if (glyphList_) return;
  auto* list = new GlyphListPopover(
      session_->font(), session_->state().character, [this](const std::string& c) { jumpToCharacter(c); }, this);
  glyphList_ = list;
  connect(list, &GlyphListPopover::closed, this, [this, list] {
    if (glyphList_ == list) glyphList_ = nullptr;
    list->deleteLater();
    if (session_->state().showGlyphList) {
      session_->setShowGlyphList(false);
      refresh();
    }
  });
  list->popUp(QRect(position_->mapToGlobal(QPoint(0, 0)), position_->size()));
}

void GlyphEditorView::closeGlyphList() {
  if (!glyphList_) return;
  GlyphListPopover* list = glyphList_;
  glyphList_ = nullptr;
  list->close();
}

// ---- following the session

void GlyphEditorView::followSession() {
  GlyphEditorSession* session = session_.get();
  connect(session, &GlyphEditorSession::magnificationChanged, this, [this] { refreshZoomDock(); });
  connect(session, &GlyphEditorSession::toastPosted, this, [this](const std::string& text) {
    // Each event shows its toast: the same text again announces again and waits anew.
    toast_->setMessage(std::nullopt);
    toast_->setMessage(toQString(text));
  });
  connect(session, &GlyphEditorSession::canvasNoticePosted, this,
          [this] { noticeTimer_.follow(session_->state().canvasNoticeToken, session_->state().canvasNotice.has_value()); });
  connect(session, &GlyphEditorSession::glyphListShownChanged, this, [this](bool shown) {
    // Opening it moves the focus and closing it reports back, so neither runs inside a refresh.
    if (shown && isVisible()) openGlyphList();
    if (!shown) closeGlyphList();
  });
  connect(session, &GlyphEditorSession::referenceImporterShownChanged, this, [this](bool shown) {
    if (shown) openReferenceImporter();
  });
}

void GlyphEditorView::openReferenceImporter() {
  session_->setShowReferenceImporter(false);
  auto* dialog = new QFileDialog(this, QStringLiteral("Reference image"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // Any picture the decoder reads, all of them offered at first.
  const QStringList filters = ReferenceImageImport::nameFilters();
  dialog->setNameFilters(filters);
  dialog->selectNameFilter(filters.first());
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { importReferenceImage(path); });
  dialog->open();
}

void GlyphEditorView::refreshZoomDock() {
  const double magnification = session_->state().magnification;
  zoomOut_->setEnabled(Text::Zoom::canZoomOut(magnification));
  zoomOutKey_->setEnabled(zoomOut_->isEnabled());
  zoomIn_->setEnabled(Text::Zoom::canZoomIn(magnification));
  zoomInKey_->setEnabled(zoomIn_->isEnabled());
  const QString percent = toQString(Text::Zoom::percentText(magnification));
  if (zoomPercent_->text() == percent) return;
  zoomPercent_->setText(percent);
  zoomPercent_->setFixedWidth(std::max(46, QFontMetrics(studioFont(12)).horizontalAdvance(percent) + 10));
  zoomPercent_->update();
}

// ---- reading the session

void GlyphEditorView::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        refreshPending_ = false;
        refresh();
      },
      Qt::QueuedConnection);
}

void GlyphEditorView::refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const GlyphEditorSession::State& state = session_->state();
  document_ = session_->font();
  const EditorTool tool = services_.tools.tool();

  // The title and the glyph label.
  const QString fontName = userText(document_.name);
  title_->setText(QFontMetrics(title_->font()).elidedText(fontName, Qt::ElideRight, maximumTitleWidth));
  title_->setToolTip(plainToolTip(fontName));
  glyphKey_->setText(keyText(state.character));
  gridCaption_->setText(toQString(Text::gridCaption(document_, state.grid)));
  const QString summary = toQString(Text::accessibilitySummary(state.character, document_, state.grid));
  glyphLabel_->setAccessibleName(summary);
  // Another glyph (the arrows, the glyph list, a palette command): said, since the label that shows
  // it is never focused.
  if (shownCharacter_ && *shownCharacter_ != state.character && isVisible()) announce(this, summary);
  shownCharacter_ = state.character;

  // The navigator.
  const GlyphNavigation::Place navigation = session_->navigationPlace();
  previous_->setEnabled(navigation.previous.has_value());
  previous_->setToolTip(toQString(navigation.previousHelp()));
  previous_->setAccessibleName(toQString(navigation.previousAccessibilityLabel()));
  previousKey_->setEnabled(previous_->isEnabled());
  next_->setEnabled(navigation.next.has_value());
  next_->setToolTip(toQString(navigation.nextHelp()));
  next_->setAccessibleName(toQString(navigation.nextAccessibilityLabel()));
  nextKey_->setEnabled(next_->isEnabled());
  const QString positionText = toQString(navigation.positionLabel());
  position_->setAccessibleName(toQString(navigation.positionAccessibilityLabel()));
  // The refresh follows every pointer event on the canvas: chrome that shows the same repaints not.
  if (position_->text() != positionText || !positionLabelSet_) {
    positionLabelSet_ = true;
    position_->setText(positionText);
    position_->setLabel([positionText, this](QPainter& painter, const QRectF& rect, const QColor&) {
      QFont digits = studioFont(12);
      painter.setFont(digits);
      painter.setPen(studioForeground(StudioForeground::secondary, palette()));
      painter.drawText(rect, Qt::AlignCenter, positionText);
    });
    const int positionWidth = std::max(58, QFontMetrics(studioFont(12)).horizontalAdvance(positionText) + 12);
    position_->setFixedWidth(positionWidth);
  }

  // The docks.
  // The tool icons draw cells in the font's pixel shape.
  const bool iconsChanged = toolIconSignature_ != document_.shapeSignature();
  toolIconSignature_ = document_.shapeSignature();
  for (const auto& [buttonTool, button] : toolButtons_) {
    button->setSelected(buttonTool == tool);
    if (iconsChanged) button->update();
  }
  if (!swatchPalette_ || *swatchPalette_ != document_.palette) rebuildSwatches(document_.palette);
  for (std::size_t slot = 0; slot < swatches_.size(); ++slot)
    swatches_[slot]->setSelected(state.activeColor == static_cast<std::int64_t>(slot));
  refreshZoomDock();
  const bool proofVisible = services_.settings.boolValue(SettingsKey::editorProofStrip, false);
  proofToggle_->setSelected(proofVisible);
  proofToggle_->setToolTip(toQString(Text::proofToggleHelp(proofVisible)));
  proofToggle_->setAccessibleValue(toQString(Text::proofToggleValue(proofVisible)));

  // The bottom stack and the hint.
  offer_->setVisible(Text::offersStartFromLetter(state.grid, state.editingItalic, document_, state.character));
  if (proofVisible) buildProofStrip();
  proofPanel_->setVisible(proofVisible);
  if (proofVisible)
    proofStrip_->refresh(document_, state.character, services_.settings.stringValue(SettingsKey::editorProofMode, QStringLiteral("word")));
  hint_->setVisible(tool == EditorTool::raster);

  // Keys and the palette.
  syncHistoryActions();
  registration_->setValue(session_->paletteKey());

  layOutCanvasSide();
  layOutGlyphLabel();
  refreshing_ = false;
  emit refreshed();
}

// ---- layout

void GlyphEditorView::layOutCanvasSide() {
  if (!canvasSide_) return;
  const int width = canvasSide_->width();
  const int height = canvasSide_->height();

  // The docks first: the proof strip takes the dock row's width. The layouts settle from the
  // inside out now, not at their next turn, so the measures are those of what is shown.
  if (colourSection_) colourSection_->layout()->activate();
  for (QWidget* dock : {static_cast<QWidget*>(toolDock_), static_cast<QWidget*>(zoomDock_), static_cast<QWidget*>(proofDock_)})
    dock->layout()->activate();
  // A canvas side narrower than the docks side by side takes the zoom and proof docks on a
  // second row, so that no tool is cut off at the window's edges.
  const int spacing = dockRow_->layout()->spacing();
  placeDocks(toolDock_->sizeHint().width() + zoomDock_->sizeHint().width() + proofDock_->sizeHint().width() + 2 * spacing > width - 32);
  dockRow_->layout()->activate();
  dockRow_->adjustSize();
  dockWidth_ = dockRow_->sizeHint().width();
  if (dockWidth_ > 0) proofPanel_->setFixedWidth(static_cast<int>(dockWidth_));
  bottomStack_->layout()->activate();
  bottomStack_->adjustSize();
  const QSize stack = bottomStack_->sizeHint();
  dockStackHeight_ = stack.height();
  bottomStack_->setGeometry((width - stack.width()) / 2, height - 16 - stack.height(), stack.width(), stack.height());
  bottomStack_->raise();

  const int bottom = static_cast<int>(Text::canvasBottomPadding(dockStackHeight_));
  QRect base(20, 16, std::max(0, width - 40), std::max(0, height - 16 - bottom));
  if (hint_->isVisibleTo(canvasSide_)) {
    const int hintHeight = hint_->sizeHint().height();
    hint_->setGeometry(base.x(), base.y(), base.width(), hintHeight);
    base.setTop(base.top() + hintHeight + 16);
  }
  canvas_->setGeometry(base);
}

void GlyphEditorView::layOutGlyphLabel() {
  if (!canvasSide_) return;
  glyphLabel_->adjustSize();
  const QSize size = glyphLabel_->sizeHint();
  const QRect side(canvasSide_->mapTo(this, QPoint(0, 0)), canvasSide_->size());
  // 13 below the top of the canvas side, moved 52 up into the toolbar band.
  glyphLabel_->setGeometry(side.center().x() - size.width() / 2, side.top() + 13 - 52, size.width(), size.height());
  glyphLabel_->raise();
}

void GlyphEditorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutGlyphLabel();
}

void GlyphEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A tool bar makes the buttons of its actions (the way back the window puts first) for the
  // pointer only; here Tab reaches them too.
  for (QAction* action : toolbar_->actions())
    if (auto* button = qobject_cast<QAbstractButton*>(toolbar_->widgetForAction(action)); button && button->focusPolicy() == Qt::NoFocus)
      button->setFocusPolicy(Qt::TabFocus);
  const bool first = !appeared_;
  if (first) {
    appeared_ = true;
    session_->loadOnAppear();
  }
  refresh();
  // A glyph list asked for while the screen was hidden opens now that it shows.
  if (session_->state().showGlyphList && !glyphList_) openGlyphList();
  // The editor's keys (arrows, undo, redo) answer while the focus is inside it: a freshly shown
  // editor takes the focus, once whatever opened it (a palette, a sheet) has let go. On the first
  // showing a focus already inside is no choice of the user's either: what opened the editor went
  // away and handed it to the first control in the window's order. It is taken at once as well,
  // so that the canvas's focus ring comes with the screen's first drawing instead of drawing the
  // canvas under it a second time.
  const auto takeFocus = [this, first] {
    if (!isVisible() || !canvas_) return;
    QWidget* focus = QApplication::focusWidget();
    const bool onCanvas = focus && (focus == canvas_ || canvas_->isAncestorOf(focus));
    if (!isAncestorOf(focus) || (first && !onCanvas)) canvas_->setFocus(Qt::OtherFocusReason);
  };
  takeFocus();
  QTimer::singleShot(0, this, takeFocus);
}

void GlyphEditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(StudioColor::background, palette()));
}

namespace {
// Controls of the editor that move their own value or cursor with Left and Right.
bool takesArrowKeys(const QWidget* focus, const QWidget* editor) {
  for (const QWidget* widget = focus; widget && widget != editor; widget = widget->parentWidget()) {
    if (qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const FormStepper*>(widget) ||
        qobject_cast<const FormStepButtons*>(widget))
      return true;
    if (widget->isWindow()) break;
  }
  return false;
}
}  // namespace

bool GlyphEditorView::event(QEvent* event) {
  // The bare arrows step through the glyphs only when the focused control has no use for them:
  // a slider, spin box, stepper, list or text field keeps them.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
    if (arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && takesArrowKeys(QApplication::focusWidget(), this)) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

bool GlyphEditorView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible()) {
    // Tab from outside comes in where the window's chain first (or, by Shift+Tab, last) meets the
    // editor: the stops are put in the chain in the editor's order before the key moves the focus,
    // so that it lands on the way back (or the last stop) at once. Moved there afterwards, a screen
    // reader would hear of two controls, the second of them not the one with the keyboard.
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (tab && watched == focus && focus->window() == window() && focus != this && !isAncestorOf(focus)) orderTabStops();
  }
  switch (event->type()) {
    case QEvent::FocusIn:
      // Sent before the application says where the focus went (enteredByTab).
      focusReason_ = static_cast<QFocusEvent*>(event)->reason();
      break;
    case QEvent::UpdateRequest:
      // The layouts still waiting for their turn settle before the window is drawn. Each layout
      // that settles asks its parent's in a further turn, which comes after the drawing: the
      // editor's first showing was drawn once as built and once more where its sections, the
      // inspector's scroll bar and the docks then went.
      if (watched == window() && isVisible()) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && canvas_ && (widget == canvas_ || canvas_->isAncestorOf(widget)))
        scheduleRefresh();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void GlyphEditorView::syncHistoryActions() const {
  const GlyphEditorSession::State& state = session_->state();
  undo_->setEnabled(!state.history.undoEntries.empty());
  redo_->setEnabled(!state.history.redoEntries.empty());
}

QAction* GlyphEditorView::editAction(EditCommand command) const {
  // Read now: a gesture may have changed the history since the screen last looked.
  syncHistoryActions();
  switch (command) {
    case EditCommand::undo:
      return undo_;
    case EditCommand::redo:
      return redo_;
    case EditCommand::selectAll:
      return selectAll_;
    case EditCommand::copy:
    case EditCommand::paste:
      // The inspector's, as its Glyph section's tiles copy and paste.
      if (const auto* inspector = dynamic_cast<const EditCommandSource*>(inspector_)) return inspector->editAction(command);
      return nullptr;
    case EditCommand::cut:
      return nullptr;
  }
  return nullptr;
}

EditorChromeButton* GlyphEditorView::toolButton(EditorTool tool) const {
  for (const auto& [buttonTool, button] : toolButtons_)
    if (buttonTool == tool) return button;
  return nullptr;
}

}  // namespace kadrill

#include "moc_glyph_editor_view.cpp"
