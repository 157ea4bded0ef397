#include "screens/font_detail/font_inspector_dock.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "library/settings.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/accessibility_hidden.h"
#include "ui/live_shade.h"
#include "ui/palette_registration.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/text_styles.h"
#include "ui/whole_page_image.h"

namespace kadrill {

// Fades the inspector column while it slides. Qt's opacity effect draws a widget anew for every
// frame, the whole tab's contents each time; this one draws the column once, into a picture of its
// own, and draws that at each frame's opacity.
//
// The picture is the one Qt's effect machinery makes of its source, which also keeps it in the
// pixmap cache and drops it from there as soon as anything in the column asks to be drawn anew. So
// long as the cache still holds it (the picture is shared, not detached), the picture is what the
// column would draw now.
class SlideFadeEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

  void setOpacity(double opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
  }

  // Whether the picture still shows the column as it is: nothing in it changed since it was taken.
  bool pictureCurrent() const { return !picture_.isNull() && !picture_.isDetached(); }

 protected:
  void draw(QPainter* painter) override {
    if (!qobject_cast<QWidget*>(parent())) return drawSource(painter);
    // Drawn from inside the effect's own drawing, the column draws as itself, not through here.
    if (picture_.isNull()) picture_ = sourcePixmap(Qt::LogicalCoordinates, &offset_, QGraphicsEffect::NoPad);
    const double before = painter->opacity();
    painter->setOpacity(before * opacity_);
    painter->drawPixmap(offset_, picture_);
    painter->setOpacity(before);
  }

 private:
  double opacity_ = 1;
  QPixmap picture_;
  QPoint offset_;
};

// The panel of the open inspector tab: a 468-wide rounded ground with a shadow, 8 pixels from
// every edge, and the page inside it clipped to its rounded shape.
class InspectorSurface : public QWidget {
 public:
  static constexpr double radius = 20;

  explicit InspectorSurface(QWidget* parent) : QWidget(parent), holder_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // The size a page takes in a panel of this size.
  static QSize contentSize(QSize area) {
    const int m = FontInspectorDock::margin;
    return {FontInspectorDock::inset - 2 * m - 2, std::max(0, area.height() - 2 * m - 2)};
  }

  QWidget* holder() const { return holder_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int m = FontInspectorDock::margin;
    holder_->setGeometry(QRect(QPoint(m + 1, m + 1), InspectorSurface::contentSize(size())));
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
        // The middle is the opaque ground alone: filled, not stretched from its one pixel.
        if (column == 1 && row == 1 && base.alpha() == 255) {
          painter.fillRect(target, base);
          continue;
        }
        const QRectF source(from[column].first * ratio, from[row].first * ratio, from[column].second * ratio, from[row].second * ratio);
        painter.drawPixmap(QRectF(target), corners, source);
      }
    }
  }

 private:
  // How far in from each side the corners and the shadow's spread and offset reach.
  static constexpr int patch = FontInspectorDock::margin + static_cast<int>(radius) + 24;

  // The rounded panel inside the margin of `area`, on its shadow: black at 16 % spread over 18
  // pixels, 5 to the leading side and 4 down.
  static void drawPanel(QPainter& painter, const QRect& area, const QColor& base, const QColor& mid) {
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = FontInspectorDock::margin;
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
};

// The floating panel in its place, sliding in from the trailing edge. The column only moves; its
// panel draws inside it, and it is the panel that fades while the column slides: the column's
// moves leave the panel's picture standing.
class InspectorColumn : public QWidget {
 public:
  explicit InspectorColumn(QWidget* parent) : QWidget(parent), surface_(new InspectorSurface(this)) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // The size a page takes in the column over an area of this size.
  static QSize contentSize(QSize area) { return InspectorSurface::contentSize(area); }

  QWidget* content() const { return content_; }
  void setContent(QWidget* content) {
    delete content_.data();
    content_ = content;
    if (content_) {
      content_->setParent(surface_->holder());
      surface_->holder()->layout()->addWidget(content_);
      repaintWhenScrolled(content_);
      content_->show();
    }
  }

  // 0 off the trailing edge, 1 in place.
  double slide() const { return slide_; }
  void setSlide(double slide) {
    slide_ = slide;
    if (SlideFadeEffect* effect = fade()) effect->setOpacity(slide);
    place();
  }
  bool closing = false;

  // The panel fades as the column slides, or draws as itself.
  void startFading() { surface_->setGraphicsEffect(new SlideFadeEffect(surface_)); }
  void stopFading() { surface_->setGraphicsEffect(nullptr); }

  // In place at the end of its slide, the panel draws as itself again. When nothing in it changed
  // during the slide, its picture is what it would draw: the last frame goes to the screen now, and
  // the effect comes off without the page being drawn a second time.
  void settle() {
    SlideFadeEffect* effect = fade();
    if (!effect || !effect->pictureCurrent()) {
      stopFading();
      return;
    }
    surface_->repaint();
    // Taken off with updates held, the effect leaves the screen as the last frame drew it.
    surface_->setAttribute(Qt::WA_UpdatesDisabled, true);
    stopFading();
    surface_->setAttribute(Qt::WA_UpdatesDisabled, false);
  }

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
    const int inset = FontInspectorDock::inset;
    const int x = area->width() - inset + static_cast<int>(std::lround((1.0 - slide_) * inset));
    setGeometry(x, 0, inset, area->height());
  }

 protected:
  void resizeEvent(QResizeEvent*) override { surface_->setGeometry(rect()); }

 private:
  SlideFadeEffect* fade() const { return dynamic_cast<SlideFadeEffect*>(surface_->graphicsEffect()); }

  InspectorSurface* surface_;
  QPointer<QWidget> content_;
  double slide_ = 1;
};

FontInspectorDock::FontInspectorDock(FontDetailModel& model, FontBinding font, Settings& settings, const PixelFontDocument& shown,
                                     QObject* parent)
    : QObject(parent), model_(model), font_(std::move(font)), settings_(settings), shown_(shown) {
  prepareTimer_ = new QTimer(this);
  prepareTimer_->setSingleShot(true);
  prepareTimer_->setInterval(restBeforePreparing);
  connect(prepareTimer_, &QTimer::timeout, this, [this] {
    if (restingOn_) preparePage(*restingOn_);
  });
}

FontInspectorDock::~FontInspectorDock() { dropPreparedPage(); }

void FontInspectorDock::setBody(QWidget& body, QScrollArea& column) {
  body_ = &body;
  column_ = &column;
}

void FontInspectorDock::setPageFactory(FontInspectorTab tab, PageFactory factory) {
  pageFactories_.at(static_cast<std::size_t>(tab)) = std::move(factory);
}

void FontInspectorDock::documentChanged(const PixelFontDocument& font) {
  if (pageDocumentChanged_) pageDocumentChanged_(font);
}

// ---- the toggles

void FontInspectorDock::addToggles(QToolBar& toolbar) {
  tabGroup_ = new QActionGroup(this);
  tabGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (FontInspectorTab tab : allFontInspectorTabs) {
    const FontInspectorTabInfo& info = fontInspectorTabInfo(tab);
    if (tab == FontInspectorTab::versions) {
      // Between the two groups: a clear item 10 wide and 1 high, passed over by screen readers.
      groupSeparator_ = new QWidget(&toolbar);
      groupSeparator_->setFixedSize(10, 1);
      hideFromAccessibility(groupSeparator_);
      toolbar.addWidget(groupSeparator_);
    }
    auto* action = new QAction(toQString(info.label), tabGroup_);
    action->setCheckable(true);
    action->setToolTip(toQString(info.help));
    connect(action, &QAction::triggered, this, [this, tab](bool checked) {
      if (!syncingToggles_) model_.toggleInspector(tab, checked);
    });
    auto* button = new ToolbarSymbolButton(std::string(info.symbol), toQString(info.label), &toolbar);
    button->setDefaultAction(action);
    button->setAccessibleName(toQString(info.accessibilityLabel));
    button->setOpticallyCentred(true);
    if (tab == FontInspectorTab::export_) button->setLabelShift(2);
    toolbar.addWidget(button);
    tabActions_.at(static_cast<std::size_t>(tab)) = action;
    tabButtons_.at(static_cast<std::size_t>(tab)) = button;
    button->installEventFilter(this);
  }
}

void FontInspectorDock::refreshToggles(bool animate) {
  syncingToggles_ = true;
  for (FontInspectorTab tab : allFontInspectorTabs) {
    const bool shown = model_.isInspectorShown(tab);
    tabAction(tab)->setChecked(shown);
    tabButton(tab)->title()->setExpanded(shown, !animate || FontDetailView::reduceMotion());
  }
  syncingToggles_ = false;
}

// ---- the panel

QWidget* FontInspectorDock::panel() const { return inspector_.data(); }
QWidget* FontInspectorDock::content() const { return inspector_ ? inspector_->content() : nullptr; }

void FontInspectorDock::focusFirstControl() {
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

FontInspectorDock::Page FontInspectorDock::makePage(FontInspectorTab tab) {
  const PageContext context{
      .tab = tab,
      .font = font_,
      .document = shown_,
      .spacing = SpacingPanelStart::stored(settings_),
      .openKerning = guardedRun(this, [](FontInspectorDock& dock) { dock.model_.selectInspector(FontInspectorTab::kerning); }),
  };
  Page page;
  if (const PageFactory& factory = pageFactories_.at(static_cast<std::size_t>(tab))) page = factory(context, nullptr);
  if (!page.widget) {
    auto* label = plainLabel(toQString(fontInspectorTabInfo(tab).label));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(studioFont(TextStyle::title3));
    page.widget = label;
  }
  return page;
}

void FontInspectorDock::showPage(FontInspectorTab tab) {
  pageDocumentChanged_ = {};
  Page page;
  if (preparedTab_ == tab && preparedPage_) {
    page = {preparedPage_.data(), std::move(preparedDocumentChanged_)};
    preparedPage_ = nullptr;
  }
  dropPreparedPage();
  if (!page.widget) page = makePage(tab);
  pageDocumentChanged_ = std::move(page.documentChanged);
  pageTab_ = tab;
  inspector_->setContent(page.widget);
}

void FontInspectorDock::preparePage(FontInspectorTab tab) {
  if (!makePreparedPage(tab)) return;
  drawPreparedPage(tab, {});
}

bool FontInspectorDock::makePreparedPage(FontInspectorTab tab) {
  if (model_.inspector() == tab || preparedTab_ == tab || !body_ || !body_->isVisible()) return false;
  dropPreparedPage();
  if (!preparedHolder_) {
    // Inside the window, so that the page is laid out and drawn as a part of it: a page that was a
    // window of its own would be given a window of the system's at its first drawing.
    preparedHolder_ = new QWidget(body_);
    preparedHolder_->hide();
    hideFromAccessibility(preparedHolder_);
  }
  Page page = makePage(tab);
  page.widget->setParent(preparedHolder_);
  page.widget->resize(InspectorColumn::contentSize(body_->size()));
  preparedTab_ = tab;
  preparedPage_ = page.widget;
  preparedDocumentChanged_ = std::move(page.documentChanged);
  return true;
}

void FontInspectorDock::drawPreparedPage(FontInspectorTab tab, const QRegion& part) {
  if (preparedTab_ != tab || !preparedPage_ || !body_->isVisible()) return;
  QWidget* page = preparedPage_.data();
  // The window may have changed size since the page was made: it is drawn at the size it opens at.
  page->resize(InspectorColumn::contentSize(body_->size()));
  drawSymbolsAhead(page);
  const double ratio = body_->devicePixelRatioF();
  QImage scratch = wholePageImage(page->size() * ratio, ratio);
  page->render(&scratch, QPoint(), part, QWidget::DrawChildren);
}

StepsAhead FontInspectorDock::preparePageAhead(FontInspectorTab tab) {
  StepsAhead steps{[this, tab] { makePreparedPage(tab); }};
  // Drawn a band at a time, each band a step of its own: the first drawing of the page's text
  // (its shaping, its glyphs) is most of the page's cost, too long for one step.
  constexpr int bands = 4;
  for (int band = 0; band < bands; ++band) {
    steps.push_back([this, tab, band] {
      if (!preparedPage_ || !body_->isVisible()) return;
      const int height = InspectorColumn::contentSize(body_->size()).height();
      const int top = height * band / bands;
      drawPreparedPage(tab, QRegion(0, top, preparedPage_->width(), height * (band + 1) / bands - top));
    });
  }
  // The findings come from the pool's threads after the page is made, and move what is below
  // them: the page is laid out and drawn once more as it then is.
  steps.push_back([this, tab] { drawPreparedPage(tab, {}); });
  return steps;
}

void FontInspectorDock::dropPreparedPage() {
  delete preparedPage_.data();
  preparedDocumentChanged_ = {};
  preparedTab_.reset();
}

void FontInspectorDock::changed(InspectorAnimation animation) {
  const std::optional<FontInspectorTab> tab = model_.inspector();
  // A button just clicked makes nothing ahead while the pointer stays on it: its tab has just
  // opened, or has just been closed on purpose.
  prepareTimer_->stop();
  restingOn_.reset();
  refreshToggles(true);
  if (animation_) animation_->stop();
  if (tab) {
    if (inspector_ && inspector_->closing) {
      delete inspector_.data();
      pageTab_.reset();
    }
    const bool opening = !inspector_;
    if (opening) {
      inspector_ = new InspectorColumn(body_);
      // At its size before the page goes in: the page is laid out once, at the width and height it
      // shows at, not first in a column of a new widget's default size and then again.
      inspector_->place();
      inspector_->show();
    }
    if (pageTab_ != tab) showPage(*tab);
    inspector_->raise();
    if (opening && animation.curve != InspectorAnimation::Curve::none) {
      inspector_->startFading();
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
        if (column && !column->closing) column->settle();
      });
      inspector_->setSlide(0);
      animation_ = slide;
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
      inspector_->stopFading();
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
      column->startFading();
      auto* slide = new QVariantAnimation(this);
      slide->setDuration(static_cast<int>(animation.seconds * 1000));
      slide->setEasingCurve(QEasingCurve::InQuad);
      slide->setStartValue(column->slide());
      slide->setEndValue(0.0);
      connect(slide, &QVariantAnimation::valueChanged, this, [column](const QVariant& value) {
        if (column) column->setSlide(value.toDouble());
      });
      connect(slide, &QAbstractAnimation::finished, this, [column] { delete column.data(); });
      animation_ = slide;
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  // The column takes its new width at once, whatever the panel does.
  layout();
}

void FontInspectorDock::layout() {
  const int taken = model_.inspector() ? inset : 0;
  column_->setGeometry(0, 0, std::max(0, body_->width() - taken), body_->height());
  if (inspector_) inspector_->place();
}

bool FontInspectorDock::eventFilter(QObject* watched, QEvent* event) {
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
  return QObject::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_font_inspector_dock.cpp"
