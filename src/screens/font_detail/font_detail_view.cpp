#include "screens/font_detail/font_detail_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "model/character_key.h"
#include "platform/unicode.h"
#include "render/display_list_qt.h"
#include "render_widgets/specimen_view.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/accessibility_hidden.h"
#include "ui/activation_return.h"
#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/form_kit.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"
#include "ui/whole_page_image.h"

namespace kadrill {

namespace {

QFont monospaced(double pixelSize, QFont::Weight weight) {
  QFont font = studioFont(pixelSize, weight);
  font.setStyleHint(QFont::Monospace);
  font.setFamily(QStringLiteral("monospace"));
  return font;
}

QLabel* makeLabel(const QString& text, const QFont& font, ShadeOf colour, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(font);
  followShade(label, std::move(colour));
  return label;
}

QString rgba(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// A rounded rectangle filled with a colour and outlined inside its edge.
class RoundedCard : public QWidget {
 public:
  RoundedCard(double radius, std::function<QColor(const QPalette&)> fill, std::function<QColor(const QPalette&)> outline, double lineWidth,
              QWidget* parent)
      : QWidget(parent), radius_(radius), fill_(std::move(fill)), outline_(std::move(outline)), lineWidth_(lineWidth) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill_(palette()));
    if (outline_) {
      const double half = lineWidth_ / 2;
      QPainterPath inner;
      inner.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
      painter.setPen(QPen(outline_(palette()), lineWidth_));
      painter.drawPath(inner);
    }
  }

 private:
  double radius_;
  std::function<QColor(const QPalette&)> fill_;
  std::function<QColor(const QPalette&)> outline_;
  double lineWidth_;
};

// A text field on a rounded fill with a thin outline, drawn by a style sheet.
void styleField(QLineEdit& field, ShadeOf fill, ShadeOf outline, double lineWidth, int horizontalMargin) {
  field.setFrame(false);
  followStyleSheet(&field, [=](const QPalette& palette) {
    return QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: 8px; padding: 0 %4px; }")
        .arg(rgba(fill(palette)))
        .arg(lineWidth < 1 ? 1 : static_cast<int>(lineWidth))
        .arg(rgba(outline(palette)))
        .arg(horizontalMargin);
  });
}

// Holds the font home's toolbar. A tab's title opening or closing changes the toolbar's size hint
// at every frame of its slide; under the home's own layout each frame then laid out the whole
// window again, up to the menu bar. The row places the toolbar itself and passes a change on only
// when the toolbar's height or least width changes.
class ToolbarRow final : public QWidget {
 public:
  ToolbarRow(QToolBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    bar_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override { return bar_->sizeHint(); }
  QSize minimumSizeHint() const override { return barHints(); }

 protected:
  bool event(QEvent* event) override {
    // The toolbar asks its parent to lay out anew whenever its hints may have changed; one not
    // shown yet does not ask, and is looked at when it shows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
      const QSize hints = barHints();
      if (hints != passedOn_) {
        passedOn_ = hints;
        updateGeometry();
      }
    }
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent*) override { bar_->setGeometry(rect()); }

 private:
  QSize barHints() const { return {bar_->minimumSizeHint().width(), bar_->sizeHint().height()}; }

  QToolBar* bar_;
  QSize passedOn_;
};

}  // namespace

// Fades the inspector column while it slides. Qt's opacity effect draws a widget anew for every
// frame, the whole tab's contents each time; this one draws the column once, into an image of its
// own, and draws that at each frame's opacity. In place, the column is drawn as itself again, with
// whatever changed in it during the slide.
class SlideFadeEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

  void setOpacity(double opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    auto* column = qobject_cast<QWidget*>(parent());
    if (!column) return drawSource(painter);
    if (drawing_.isNull()) {
      // Drawn from inside the effect's own drawing, the column draws as itself, not through here.
      drawing_ = wholePageImage(column->size() * column->devicePixelRatioF(), column->devicePixelRatioF());
      column->render(&drawing_, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const double before = painter->opacity();
    painter->setOpacity(before * opacity_);
    painter->drawImage(QPoint(), drawing_);
    painter->setOpacity(before);
  }

 private:
  double opacity_ = 1;
  QImage drawing_;
};

// The floating panel of the open inspector tab: a 468-wide rounded panel with a shadow, 8 pixels
// from every edge of its area, sliding in from the trailing edge.
class InspectorColumn : public QWidget {
 public:
  static constexpr double radius = 20;

  explicit InspectorColumn(QWidget* parent) : QWidget(parent), holder_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // The size a page takes in the column over an area of this size.
  static QSize contentSize(QSize area) {
    const int m = FontDetailView::inspectorMargin;
    return {FontDetailView::inspectorInset - 2 * m - 2, std::max(0, area.height() - 2 * m - 2)};
  }

  QWidget* content() const { return content_; }
  void setContent(QWidget* content) {
    delete content_.data();
    content_ = content;
    if (content_) {
      content_->setParent(holder_);
      holder_->layout()->addWidget(content_);
      repaintWhenScrolled(content_);
      content_->show();
    }
  }

  // 0 off the trailing edge, 1 in place.
  double slide() const { return slide_; }
  void setSlide(double slide) {
    slide_ = slide;
    if (auto* effect = dynamic_cast<SlideFadeEffect*>(graphicsEffect())) effect->setOpacity(slide);
    place();
  }
  bool closing = false;

  // The holder is clipped to a rounded mask. A scroll area below it that scrolls by copying its
  // pixels would copy the masked corners along on every step (grey wedges down the edge): a
  // scrolled part that is not opaque is painted anew instead.
  static void repaintWhenScrolled(QWidget* content) {
    QList<QAbstractScrollArea*> areas = content->findChildren<QAbstractScrollArea*>();
    if (auto* own = qobject_cast<QAbstractScrollArea*>(content)) areas.append(own);
    for (QAbstractScrollArea* area : areas) {
      if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget()) {
        scroll->widget()->setAutoFillBackground(false);
      } else {
        area->viewport()->setAutoFillBackground(false);
      }
    }
  }

  void place() {
    QWidget* area = parentWidget();
    if (!area) return;
    const int inset = FontDetailView::inspectorInset;
    const int x = area->width() - inset + static_cast<int>(std::lround((1.0 - slide_) * inset));
    setGeometry(x, 0, inset, area->height());
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int m = FontDetailView::inspectorMargin;
    holder_->setGeometry(QRect(QPoint(m + 1, m + 1), contentSize(size())));
    // Every opening makes a new column of the window's height: the mask is kept for that size.
    static QSize maskSize;
    static QRegion mask;
    if (maskSize != holder_->size()) {
      maskSize = holder_->size();
      QPainterPath clip;
      clip.addRoundedRect(QRectF(0, 0, holder_->width(), holder_->height()), radius - 1, radius - 1);
      mask = QRegion(clip.toFillPolygon().toPolygon());
    }
    holder_->setMask(mask);
  }

  void paintEvent(QPaintEvent* event) override {
    // The panel and its shadow are alike along each straight edge: they are drawn once at the
    // size of their corners (kept for later openings too) and stretched between them, instead of
    // blending nine window-high layers.
    const double ratio = devicePixelRatioF();
    const QColor base = palette().color(QPalette::Base);
    const QColor mid = palette().color(QPalette::Mid);
    QPainter painter(this);
    if (width() < 2 * patch + 1 || height() < 2 * patch + 1) {
      drawPanel(painter, rect(), base, mid);
      return;
    }
    const QString key = QStringLiteral("kadrill-inspector-panel@%1-%2-%3").arg(ratio).arg(base.rgba(), 0, 16).arg(mid.rgba(), 0, 16);
    QPixmap corners;
    if (!QPixmapCache::find(key, &corners)) {
      const QSize small(2 * patch + 1, 2 * patch + 1);
      corners = QPixmap(small * ratio);
      corners.setDevicePixelRatio(ratio);
      corners.fill(Qt::transparent);
      QPainter drawing(&corners);
      drawPanel(drawing, QRect(QPoint(), small), base, mid);
      drawing.end();
      QPixmapCache::insert(key, corners);
    }
    // Three bands across and down: the corners' patch, the middle line stretched, the far patch.
    const std::array<std::pair<int, int>, 3> across{{{0, patch}, {patch, width() - 2 * patch}, {width() - patch, patch}}};
    const std::array<std::pair<int, int>, 3> down{{{0, patch}, {patch, height() - 2 * patch}, {height() - patch, patch}}};
    const std::array<std::pair<int, int>, 3> from{{{0, patch}, {patch, 1}, {patch + 1, patch}}};
    painter.setClipRect(event->rect());
    for (std::size_t column = 0; column < 3; ++column) {
      for (std::size_t row = 0; row < 3; ++row) {
        const QRect target(across[column].first, down[row].first, across[column].second, down[row].second);
        if (!target.intersects(event->rect())) continue;
        const QRectF source(from[column].first * ratio, from[row].first * ratio, from[column].second * ratio, from[row].second * ratio);
        painter.drawPixmap(QRectF(target), corners, source);
      }
    }
  }

 private:
  // How far in from each side the corners and the shadow's spread and offset reach.
  static constexpr int patch = FontDetailView::inspectorMargin + static_cast<int>(radius) + 24;

  // The rounded panel inside the margin of `area`, on its shadow: black at 16 % spread over 18
  // pixels, 5 to the leading side and 4 down.
  static void drawPanel(QPainter& painter, const QRect& area, const QColor& base, const QColor& mid) {
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = FontDetailView::inspectorMargin;
    const QRectF panel = QRectF(area).adjusted(m, m, -m, -m);
    // Under an opaque panel the shadow would not show: its layers are blended only around the
    // panel's cross of straight edges.
    if (base.alpha() == 255) {
      const auto inside = [](const QRectF& part) {
        const QPoint topLeft(static_cast<int>(std::ceil(part.left())), static_cast<int>(std::ceil(part.top())));
        const QPoint bottomRight(static_cast<int>(std::floor(part.right())) - 1, static_cast<int>(std::floor(part.bottom())) - 1);
        return QRegion(QRect(topLeft, bottomRight));
      };
      const QRegion covered =
          inside(panel.adjusted(radius + 1, 1, -radius - 1, -1)) + inside(panel.adjusted(1, radius + 1, -1, -radius - 1));
      painter.setClipRegion(QRegion(area) - covered);
    }
    const QRectF shadow = panel.translated(-5, 4);
    constexpr int layers = 9;
    for (int i = layers; i >= 1; --i) {
      const double grow = 18.0 * i / layers;
      QPainterPath path;
      path.addRoundedRect(shadow.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), radius + grow / 2, radius + grow / 2);
      painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.16f / layers));
    }
    painter.setClipping(false);
    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);
    painter.fillPath(path, base);
    QPainterPath outline;
    outline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(mid, 1));
    painter.drawPath(outline);
  }

  QWidget* holder_;
  QPointer<QWidget> content_;
  double slide_ = 1;
};

bool FontDetailView::reduceMotion() { return !QApplication::isEffectEnabled(Qt::UI_General); }

FontDetailView::FontDetailView(FontStore& store, FontStore::Binding font, CommandPalette* palette, Settings& settings,
                               std::function<void()> onBackToLibrary, QWidget* parent)
    : QWidget(parent),
      font_(font),
      settings_(settings),
      background_(store.scheduler()),
      onBackToLibrary_(std::move(onBackToLibrary)),
      shown_(font_.get()) {
  model_ = std::make_unique<FontDetailModel>(
      font_, [this](const std::string& character) { openGlyph(character); }, [] { return reduceMotion(); });
  model_->setListeners({
      .inspectorChanged = [this](InspectorAnimation animation) { inspectorChanged(animation); },
      .sheetsChanged = [this] { sheetsChanged(); },
      .fieldsChanged = [this] { fieldsChanged(); },
  });

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  home_ = new QWidget(this);
  auto* homeLayout = new QVBoxLayout(home_);
  homeLayout->setContentsMargins(0, 0, 0, 0);
  homeLayout->setSpacing(0);
  buildToolbar();
  homeLayout->addWidget(new ToolbarRow(toolbar_, home_));
  body_ = new QWidget(home_);
  body_->installEventFilter(this);
  homeLayout->addWidget(body_, 1);
  scroll_ = new QScrollArea(body_);
  scroll_->setAccessibleName(QStringLiteral("Font page"));
  // It only holds controls, each of which is brought into view when it takes the keyboard: a stop
  // of its own would say nothing a user can act on.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setWidget(buildColumn());
  stack_->addWidget(home_);
  home_->installEventFilter(this);

  sheets_ = std::make_unique<SheetHost>(home_);
  connect(sheets_.get(), &SheetHost::dismissed, this, [this](QWidget* sheet) {
    if (sheet == specimenSheet_) model_->specimenDismissed();
    if (sheet == characterSetsSheet_) model_->characterSetsDismissed();
  });

  setFocusFallback(this, home_);
  refreshFromDocument(shown_);
  connect(&store, &FontStore::fontsChanged, this, &FontDetailView::documentChanged);
  registration_ = std::make_unique<PaletteRegistration<std::string>>(*home_, palette, std::string(FontDetailModel::scopeId), shown_.name,
                                                                     [this] { return guardedCommands(); });
  setWindowTitle(userText(shown_.name));
}

FontDetailView::~FontDetailView() {
  dropPreparedPage();
  // Unregisters while the screen still exists.
  registration_.reset();
}

void FontDetailView::setGlyphEditorFactory(GlyphEditorFactory factory) { glyphEditorFactory_ = std::move(factory); }
void FontDetailView::setInspectorPageFactory(FontInspectorTab tab, InspectorPageFactory factory) {
  pageFactories_.at(static_cast<std::size_t>(tab)) = std::move(factory);
}
void FontDetailView::setCharacterSetsSheetFactory(SheetFactory factory) { characterSetsFactory_ = std::move(factory); }

std::vector<PaletteCommand> FontDetailView::guarded(std::vector<PaletteCommand> commands) {
  for (PaletteCommand& command : commands)
    command.run = guardedRun(this, [run = command.run](FontDetailView& view) {
      const std::optional<FontInspectorTab> before = view.model_->inspector();
      run();
      // A panel opened from the palette or the Font menu takes the keyboard, as a sheet would:
      // it is what the user asked for, and the control the focus came from is elsewhere.
      if (view.model_->inspector() && view.model_->inspector() != before) view.focusInspector();
    });
  return commands;
}

void FontDetailView::focusInspector() {
  if (!inspector_ || !inspector_->content()) return;
  QWidget* content = inspector_->content();
  // Its first control, not the scroll area around the controls (which Tab reaches first).
  QWidget* area = nullptr;
  for (QWidget* candidate = content->nextInFocusChain(); candidate && candidate != content; candidate = candidate->nextInFocusChain()) {
    if (!content->isAncestorOf(candidate)) continue;
    if (!candidate->isVisibleTo(inspector_) || !candidate->isEnabled() || !(candidate->focusPolicy() & Qt::TabFocus) ||
        candidate->focusProxy())
      continue;
    if (qobject_cast<QAbstractScrollArea*>(candidate) && !qobject_cast<QAbstractItemView*>(candidate)) {
      if (!area) area = candidate;
      continue;
    }
    candidate->setFocus(Qt::TabFocusReason);
    return;
  }
  if (area) area->setFocus(Qt::TabFocusReason);
}

void FontDetailView::showPage(QWidget* page) {
  // The keyboard goes from page to page directly. Hiding the page that has it would hand it to the
  // next control of the window on the way (the library's search field, a button of no size),
  // where a screen reader says it and a key would land.
  QWidget* focus = QApplication::focusWidget();
  const bool inside = focus && isAncestorOf(focus);
  if (inside && stack_->currentWidget() == home_) homeFocus_ = focus;
  if (inside) {
    // Qt says a control is focused as it lets the focus go: nothing a screen reader should hear on
    // the way to the page that comes.
    const UnheardStrayFocus quiet;
    focus->clearFocus();
  }
  setFocusFallback(this, page);
  stack_->setCurrentWidget(page);
  if (!inside) return;
  // Back on the home page, the control that opened the editor (the glyph's tile) has it again; a
  // new editor takes it itself once it shows (its canvas).
  if (page == home_ && homeFocus_ && homeFocus_->isVisible()) homeFocus_->setFocus(Qt::OtherFocusReason);
}

PaletteCommandList FontDetailView::guardedCommands() {
  PaletteCommandList list = model_->paletteCommandList();
  list.commands = guarded(std::move(list.commands));
  // A member runs only while the screen exists, as the other commands do.
  list.family.run = [view = QPointer<FontDetailView>(this), run = std::move(list.family.run)](const std::string& key) {
    if (view) run(key);
  };
  return list;
}

// ---- toolbar

void FontDetailView::buildToolbar() {
  toolbar_ = new QToolBar(home_);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(16, 16));
  if (onBackToLibrary_) {
    backAction_ = new QAction(QStringLiteral("Back to font library"), this);
    followPalette(toolbar_, "backIcon", [action = backAction_](const QPalette& natural) {
      if (auto icon = symbolIcon("chevron.left", natural.color(QPalette::ButtonText))) action->setIcon(*icon);
    });
    backAction_->setToolTip(QStringLiteral("Back to font library"));
    connect(backAction_, &QAction::triggered, this, [this] {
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

  previewAction_ = new QAction(QStringLiteral("Preview"), this);
  previewAction_->setToolTip(QStringLiteral("See the font as running text, at several sizes"));
  connect(previewAction_, &QAction::triggered, this, [this] { model_->showSpecimen(); });
  auto* preview = previewButton_ = new ToolbarSymbolButton("textformat", QStringLiteral("Preview"), toolbar_);
  preview->setDefaultAction(previewAction_);
  preview->setAccessibleName(QStringLiteral("Preview"));
  toolbar_->addWidget(preview);

  tabGroup_ = new QActionGroup(this);
  tabGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (FontInspectorTab tab : allFontInspectorTabs) {
    const FontInspectorTabInfo& info = fontInspectorTabInfo(tab);
    if (tab == FontInspectorTab::versions) {
      // Between the two groups: a clear item 10 wide and 1 high, passed over by screen readers.
      groupSeparator_ = new QWidget(toolbar_);
      groupSeparator_->setFixedSize(10, 1);
      hideFromAccessibility(groupSeparator_);
      toolbar_->addWidget(groupSeparator_);
    }
    auto* action = new QAction(toQString(info.label), tabGroup_);
    action->setCheckable(true);
    action->setToolTip(toQString(info.help));
    connect(action, &QAction::triggered, this, [this, tab](bool checked) {
      if (!syncingToggles_) model_->toggleInspector(tab, checked);
    });
    auto* button = new ToolbarSymbolButton(std::string(info.symbol), toQString(info.label), toolbar_);
    button->setDefaultAction(action);
    button->setAccessibleName(toQString(info.accessibilityLabel));
    button->setOpticallyCentred(true);
    if (tab == FontInspectorTab::export_) button->setLabelShift(2);
    toolbar_->addWidget(button);
    tabActions_.at(static_cast<std::size_t>(tab)) = action;
    tabButtons_.at(static_cast<std::size_t>(tab)) = button;
    button->installEventFilter(this);
  }
  prepareTimer_ = new QTimer(this);
  prepareTimer_->setSingleShot(true);
  prepareTimer_->setInterval(restBeforePreparing);
  connect(prepareTimer_, &QTimer::timeout, this, [this] {
    if (restingOn_) prepareInspectorPage(*restingOn_);
  });
}

void FontDetailView::refreshToggles(bool animate) {
  syncingToggles_ = true;
  for (FontInspectorTab tab : allFontInspectorTabs) {
    const bool shown = model_->isInspectorShown(tab);
    tabAction(tab)->setChecked(shown);
    tabButton(tab)->title()->setExpanded(shown, !animate || reduceMotion());
  }
  syncingToggles_ = false;
}

// ---- main column

QWidget* FontDetailView::buildColumn() {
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
  connect(qApp, &QApplication::focusChanged, proof, [this, proof](QWidget*, QWidget* now) {
    if (now && (now == previewField_ || now == weightSlider_ || weightSlider_->isAncestorOf(now))) bringIntoView(proof, proof->rect());
  });

  auto* sections = new QWidget(column);
  // The page's place for the keyboard: its first tile ("Pick a glyph to start drawing").
  setFocusFallback(home_, sections);
  setFocusFallback(sections, sections);
  sectionsLayout_ = new QVBoxLayout(sections);
  sectionsLayout_->setContentsMargins(0, 0, 0, 0);
  sectionsLayout_->setSpacing(16);
  layout->addWidget(sections);

  layout->addSpacing(8);
  addCard_ = buildAddCard();
  layout->addWidget(addCard_);
  layout->addStretch(1);
  return column;
}

QWidget* FontDetailView::buildLiveProof() {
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

QWidget* FontDetailView::buildPreviewControls() {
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
  connect(previewField_, &QLineEdit::textEdited, this, [this](const QString& text) {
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
  connect(weightSlider_, &FormSlider::valueChanged, this, [this](double value) {
    model_->setPreviewWeight(value);
    weightLabel_->setText(QString::fromStdString(FontDetailModel::weightText(model_->previewWeight())));
    livePreview_->setPreview(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  });
  return row;
}

QWidget* FontDetailView::buildAddCard() {
  auto* card = new RoundedCard(
      14, [](const QPalette& palette) { return studioColor(StudioColor::panel, palette); },
      [](const QPalette& palette) { return studioPrimary(palette, 0.06); }, 0.5, nullptr);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(20);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(makeLabel(QStringLiteral("Add characters"), studioFont(15, QFont::DemiBold), shadeOf(StudioForeground::primary), card));
  auto* explanation = makeLabel(QStringLiteral("Add one character, or choose a complete language set."), studioFont(TextStyle::callout),
                                shadeOf(StudioForeground::secondary), card);
  // Wrapped where the column is narrow (a small window with the inspector open), never widening it.
  explanation->setWordWrap(true);
  texts->addWidget(explanation);
  header->addLayout(texts, 1);
  header->addSpacing(24);
  header->addStretch(1);
  characterSetsButton_ = new QPushButton(QStringLiteral("Load Character sets"), card);
  followIcon(characterSetsButton_, "character.book.closed", shadeOf(QPalette::ButtonText));
  connect(characterSetsButton_, &QPushButton::clicked, this, [this] { model_->showCharacterSets(); });
  header->addWidget(characterSetsButton_);
  layout->addLayout(header);

  auto* fieldRow = new QHBoxLayout;
  fieldRow->setSpacing(8);
  characterField_ = new QLineEdit(card);
  characterField_->setPlaceholderText(QStringLiteral("Character, e.g. \u20AC"));
  characterField_->setAccessibleName(QStringLiteral("Character to add"));
  characterField_->setMaximumWidth(320);
  characterField_->setMinimumHeight(32);
  styleField(
      *characterField_, [](const QPalette& palette) { return palette.color(QPalette::Base); },
      [](const QPalette& palette) { return studioPrimary(palette, 0.10); }, 0.5, 10);
  connect(characterField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->setNewCharacter(text.toStdString());
    addButton_->setEnabled(model_->canAddCharacter());
  });
  connect(characterField_, &QLineEdit::returnPressed, this, &FontDetailView::addCharacter);
  fieldRow->addWidget(characterField_, 1);
  addButton_ = new QPushButton(QStringLiteral("Add"), card);
  addButton_->setMinimumWidth(68);
  addButton_->setDefault(true);  // drawn as the card's prominent button
  addButton_->setEnabled(false);
  connect(addButton_, &QPushButton::clicked, this, &FontDetailView::addCharacter);
  fieldRow->addWidget(addButton_);
  fieldRow->addStretch(1);
  layout->addLayout(fieldRow);
  return card;
}

void FontDetailView::addCharacter() {
  const std::optional<std::string> candidate = model_->characterCandidate();
  const int place = scroll_->verticalScrollBar()->value();
  if (!candidate || !model_->addCharacter()) return;
  // The sections are laid out anew for the new tile, and the page's height passes through smaller
  // values on the way, which would pull it up. Once the layout has settled the page goes back to
  // where it was, then scrolls just far enough to show the new tile.
  QTimer::singleShot(0, this, [this, place, key = CharacterKey::normalized(*candidate)] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll_->verticalScrollBar()->setValue(place);
    showTile(key);
    // The control that added it keeps the keyboard, and stays in view as the tile comes into it.
    if (QWidget* focus = QApplication::focusWidget(); focus && addCard_->isAncestorOf(focus)) bringIntoView(focus, focus->rect());
  });
}

void FontDetailView::showTile(const std::string& key) {
  for (GlyphTileGrid* grid : grids_) {
    const std::vector<std::string>& characters = grid->characters();
    for (std::size_t index = 0; index < characters.size(); ++index) {
      if (!Unicode::canonicallyEqual(characters[index], key)) continue;
      const QRect tile = grid->tileRect(index);
      const QPoint centre = grid->mapTo(scroll_->widget(), tile.center());
      scroll_->ensureVisible(centre.x(), centre.y(), tile.width() / 2 + 16, tile.height() / 2 + 16);
      return;
    }
  }
}

bool FontDetailView::followSections(const PixelFontDocument& font, const std::function<void(GlyphTileGrid&)>& update) {
  // Before any tile is shown, sections that are not at hand cost a walk over every glyph of the
  // font: a large font's screen shows at once and its tiles when the background has made them.
  if (grids_.empty() && font.glyphs.size() >= sectionsInBackgroundFrom && !CharacterSections::atHand(font)) {
    makeSectionsInBackground(font);
    return false;
  }
  const std::size_t builds = sectionsMemo_.builds();
  const std::shared_ptr<const CharacterSections> owner = sectionsMemo_.shared(font);
  const std::vector<PixelFontDocument::Section>& sections = owner->sections;
  if (!grids_.empty() && sectionsMemo_.builds() == builds) {
    for (GlyphTileGrid* grid : grids_) update(*grid);
    return false;
  }
  // A section shown already keeps its grid (and the thumbnails made in it); only a new or changed
  // section gets a grid of its own.
  std::vector<GlyphTileGrid*> grids;
  std::vector<std::string> titles;
  std::vector<bool> kept(grids_.size(), false);
  for (const PixelFontDocument::Section& section : sections) {
    GlyphTileGrid* grid = nullptr;
    for (std::size_t i = 0; i < grids_.size() && !grid; ++i) {
      if (kept[i] || sectionTitles_[i] != section.title || grids_[i]->characters() != section.characters) continue;
      kept[i] = true;
      grid = grids_[i];
      update(*grid);
    }
    if (!grid) grid = makeSectionGrid(section, owner, font);
    grids.push_back(grid);
    titles.push_back(section.title);
  }
  if (grids == grids_) return false;
  for (std::size_t i = 0; i < grids_.size(); ++i)
    if (!kept[i]) delete grids_[i]->parentWidget();
  // The blocks are laid out again in the new order; taking them out of the layout keeps them.
  while (QLayoutItem* item = sectionsLayout_->takeAt(0)) delete item;
  for (GlyphTileGrid* grid : grids) sectionsLayout_->addWidget(grid->parentWidget());
  grids_ = std::move(grids);
  sectionTitles_ = std::move(titles);
  return true;
}

void FontDetailView::makeSectionsInBackground(const PixelFontDocument& font) {
  // The card that follows the tiles comes with them, rather than showing where they will be.
  addCard_->hide();
  if (sectionsComing_) return;
  sectionsComing_ = true;
  background_.runInBackground(
      lifetime_, [font] { return CharacterSections::of(font); },
      [this]([[maybe_unused]] const BackgroundResult<std::shared_ptr<const CharacterSections>>& made) {
        sectionsComing_ = false;
        // `made` is held while the tiles are made: the shown font's sections are these unless
        // it gained or lost glyphs meanwhile (or could not be made), and then they are asked for
        // again.
        followSections(shown_, [this](GlyphTileGrid& grid) { grid.setFont(shown_); });
        if (!sectionsComing_) addCard_->show();
      });
}

GlyphTileGrid* FontDetailView::makeSectionGrid(const PixelFontDocument::Section& section,
                                               const std::shared_ptr<const CharacterSections>& owner, const PixelFontDocument& font) {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(
      makeLabel(QString::fromStdString(section.title), studioFont(13, QFont::DemiBold), shadeOf(StudioForeground::secondary), block));
  // The grid shows the section's characters where the font's sections hold them, uncopied.
  auto* grid = new GlyphTileGrid(std::shared_ptr<const std::vector<std::string>>(owner, &section.characters), block);
  grid->setAccessibleName(QString::fromStdString(section.title));
  grid->setFont(font);
  connect(grid, &GlyphTileGrid::tileActivated, this, [this](const std::string& character) { model_->openGlyph(character); });
  layout->addWidget(grid);
  return grid;
}

// ---- the document

void FontDetailView::documentChanged(const FontChange& change) {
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

void FontDetailView::catchUp(const FontChange& change) {
  PixelFontDocument font = font_.get();
  if (font == shown_) return;
  const bool glyphsOnly = change.onlyGlyphsOf(shown_.id) && font.id == shown_.id;
  shown_ = std::move(font);
  dropPreparedPage();
  if (glyphsOnly) {
    refreshGlyphs(shown_, change.glyphKeys);
  } else {
    refreshFromDocument(shown_);
  }
}

void FontDetailView::refreshFromDocument(const PixelFontDocument& font) {
  const QString name = userText(font.name);
  nameLabel_->setText(name);
  titleLabel_->setText(name);
  setWindowTitle(name);
  countLabel_->setText(QString::fromStdString(FontDetailModel::countLine(font)));
  livePreview_->setPreview(PixelTextPreview{font, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  followSections(font, [&font](GlyphTileGrid& grid) { grid.setFont(font); });
  addButton_->setEnabled(model_->canAddCharacter());
  if (pageDocumentChanged_) pageDocumentChanged_(font);
  // An open specimen sheet shows the document as it is now.
  if (auto* specimen = qobject_cast<SpecimenView*>(specimenSheet_.data())) specimen->setFont(font);
  if (registration_) registration_->setValue(font.name);
}

void FontDetailView::refreshGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys) {
  countLabel_->setText(QString::fromStdString(FontDetailModel::countLine(font)));
  livePreview_->setPreview(PixelTextPreview{font, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
  if (followSections(font, [&](GlyphTileGrid& grid) { grid.setGlyphs(font, keys); })) addButton_->setEnabled(model_->canAddCharacter());
  if (pageDocumentChanged_) pageDocumentChanged_(font);
  if (auto* specimen = qobject_cast<SpecimenView*>(specimenSheet_.data())) specimen->setFont(font);
}

void FontDetailView::fieldsChanged() {
  const QString preview = QString::fromStdString(model_->previewText());
  if (previewField_->text() != preview) previewField_->setText(preview);
  const QString character = QString::fromStdString(model_->newCharacter());
  if (characterField_->text() != character) characterField_->setText(character);
  addButton_->setEnabled(model_->canAddCharacter());
  livePreview_->setPreview(PixelTextPreview{shown_, model_->previewText(), model_->previewWeight(), RenderColor{1, 1, 1, 1}});
}

// ---- inspector

QWidget* FontDetailView::inspectorPanel() const { return inspector_.data(); }
QWidget* FontDetailView::inspectorContent() const { return inspector_ ? inspector_->content() : nullptr; }

FontDetailView::InspectorPage FontDetailView::makeInspectorPage(FontInspectorTab tab) {
  const InspectorPageContext context{
      .tab = tab,
      .font = font_,
      .document = shown_,
      .spacing = SpacingPanelStart::stored(settings_),
      .openKerning = guardedRun(this, [](FontDetailView& view) { view.model_->selectInspector(FontInspectorTab::kerning); }),
  };
  InspectorPage page;
  if (const InspectorPageFactory& factory = pageFactories_.at(static_cast<std::size_t>(tab))) page = factory(context, nullptr);
  if (!page.widget) {
    auto* label = plainLabel(toQString(fontInspectorTabInfo(tab).label));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(studioFont(TextStyle::title3));
    page.widget = label;
  }
  return page;
}

void FontDetailView::showInspectorPage(FontInspectorTab tab) {
  pageDocumentChanged_ = {};
  InspectorPage page;
  if (preparedTab_ == tab && preparedPage_) {
    page = {preparedPage_.data(), std::move(preparedDocumentChanged_)};
    preparedPage_ = nullptr;
  }
  dropPreparedPage();
  if (!page.widget) page = makeInspectorPage(tab);
  pageDocumentChanged_ = std::move(page.documentChanged);
  pageTab_ = tab;
  inspector_->setContent(page.widget);
}

void FontDetailView::prepareInspectorPage(FontInspectorTab tab) {
  if (model_->inspector() == tab || preparedTab_ == tab || !body_->isVisible()) return;
  dropPreparedPage();
  if (!preparedHolder_) {
    // Inside the window, so that the page is laid out and drawn as a part of it: a page that was a
    // window of its own would be given a window of the system's at its first drawing.
    preparedHolder_ = new QWidget(body_);
    preparedHolder_->hide();
    hideFromAccessibility(preparedHolder_);
  }
  InspectorPage page = makeInspectorPage(tab);
  page.widget->setParent(preparedHolder_);
  page.widget->resize(InspectorColumn::contentSize(body_->size()));
  QImage scratch = wholePageImage(page.widget->size() * devicePixelRatioF(), devicePixelRatioF());
  page.widget->render(&scratch, QPoint(), QRegion(), QWidget::DrawChildren);
  preparedTab_ = tab;
  preparedPage_ = page.widget;
  preparedDocumentChanged_ = std::move(page.documentChanged);
}

void FontDetailView::dropPreparedPage() {
  delete preparedPage_.data();
  preparedDocumentChanged_ = {};
  preparedTab_.reset();
}

void FontDetailView::inspectorChanged(InspectorAnimation animation) {
  const std::optional<FontInspectorTab> tab = model_->inspector();
  // A button just clicked makes nothing ahead while the pointer stays on it: its tab has just
  // opened, or has just been closed on purpose.
  prepareTimer_->stop();
  restingOn_.reset();
  refreshToggles(true);
  if (inspectorAnimation_) inspectorAnimation_->stop();
  if (tab) {
    if (inspector_ && inspector_->closing) {
      delete inspector_.data();
      pageTab_.reset();
    }
    const bool opening = !inspector_;
    if (opening) {
      inspector_ = new InspectorColumn(body_);
      inspector_->show();
    }
    if (pageTab_ != tab) showInspectorPage(*tab);
    inspector_->raise();
    if (opening && animation.curve != InspectorAnimation::Curve::none) {
      inspector_->setGraphicsEffect(new SlideFadeEffect(inspector_));
      auto* slide = new QVariantAnimation(this);
      slide->setDuration(static_cast<int>(animation.seconds * 1000));
      slide->setEasingCurve(QEasingCurve::OutQuad);
      slide->setStartValue(0.0);
      slide->setEndValue(1.0);
      QPointer<InspectorColumn> column = inspector_;
      connect(slide, &QVariantAnimation::valueChanged, this, [column](const QVariant& value) {
        if (column) column->setSlide(value.toDouble());
      });
      connect(slide, &QAbstractAnimation::finished, this, [column] {
        if (column && !column->closing) column->setGraphicsEffect(nullptr);
      });
      inspector_->setSlide(0);
      inspectorAnimation_ = slide;
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
      inspector_->setGraphicsEffect(nullptr);
      inspector_->setSlide(1);
    }
  } else if (inspector_) {
    pageDocumentChanged_ = {};
    pageTab_.reset();
    QPointer<InspectorColumn> column = inspector_;
    if (animation.curve == InspectorAnimation::Curve::none) {
      delete column.data();
    } else {
      column->closing = true;
      column->setGraphicsEffect(new SlideFadeEffect(column));
      auto* slide = new QVariantAnimation(this);
      slide->setDuration(static_cast<int>(animation.seconds * 1000));
      slide->setEasingCurve(QEasingCurve::InQuad);
      slide->setStartValue(column->slide());
      slide->setEndValue(0.0);
      connect(slide, &QVariantAnimation::valueChanged, this, [column](const QVariant& value) {
        if (column) column->setSlide(value.toDouble());
      });
      connect(slide, &QAbstractAnimation::finished, this, [column] { delete column.data(); });
      inspectorAnimation_ = slide;
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  // The column takes its new width at once, whatever the panel does.
  layoutBody();
}

void FontDetailView::layoutBody() {
  const int inset = model_->inspector() ? inspectorInset : 0;
  scroll_->setGeometry(0, 0, std::max(0, body_->width() - inset), body_->height());
  if (inspector_) inspector_->place();
}

// ---- sheets

void FontDetailView::sheetsChanged() {
  if (model_->showsSpecimen() && !specimenSheet_) {
    specimenSheet_ = SpecimenView::present(*sheets_, font_.get(), background_);
  }
  if (model_->showsCharacterSets() && !characterSetsSheet_) {
    std::function<void()> dismiss = guardedRun(this, [](FontDetailView& view) {
      if (view.characterSetsSheet_) view.sheets_->dismiss(view.characterSetsSheet_);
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

QWidget* FontDetailView::currentPage() const { return stack_->currentWidget(); }

void FontDetailView::openGlyph(const std::string& character) {
  std::function<void()> back = guardedRun(this, [](FontDetailView& view) { view.goBack(); });
  QWidget* editor = glyphEditorFactory_ ? glyphEditorFactory_(font_, character, back, nullptr) : nullptr;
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
  path_.push_back(character);
  editors_.emplace_back(editor);
  stack_->addWidget(editor);
  showPage(editor);
  emit pathChanged();
}

void FontDetailView::goBack() {
  if (path_.empty()) return;
  path_.pop_back();
  QPointer<QWidget> editor = editors_.back();
  editors_.pop_back();
  QWidget* below = editors_.empty() ? home_ : editors_.back().data();
  showPage(below ? below : home_);
  if (stale_ && stack_->currentWidget() == home_) catchUp(*std::exchange(stale_, std::nullopt));
  if (editor) {
    stack_->removeWidget(editor);
    editor->deleteLater();
  }
  emit pathChanged();
}

bool FontDetailView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) layoutBody();
  for (FontInspectorTab tab : allFontInspectorTabs) {
    if (watched != tabButton(tab)) continue;
    if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
      restingOn_ = tab;
      prepareTimer_->start();
    } else if ((event->type() == QEvent::Leave || event->type() == QEvent::FocusOut) && restingOn_ == tab) {
      restingOn_.reset();
      prepareTimer_->stop();
    }
  }
  if (watched == home_ && event->type() == QEvent::Show) {
    if (stale_) catchUp(*std::exchange(stale_, std::nullopt));
    // Each time the screen is shown: the proof shows only what the font has drawn.
    model_->screenShown();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_font_detail_view.cpp"
