/*
 * Paints the inspector's small controls: tiles with a symbol over a title, the active tool's icon,
 * the bar that splits an advance into bearings and ink, a two-way segmented switch and a black
 * band. Setters store a value and ask for a repaint; the paint handlers then work out geometry
 * from the current size and colours from the current palette, so little is kept between paints.
 * Tiles and segments each own a press animation whose callback repaints them and whose progress
 * blends the released look into the pressed one. Tiles also share one small cache of background
 * images, and each remembers how its title was last fitted.
 */
#include "editor/inspector/inspector_widgets.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/chrome/editor_tool_icon.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

constexpr double tileRadius = 11;
constexpr int symbolBox = 19;
// The symbol is centred in the taller box, so 2 pixels stay free above and below it: (19 - 15) /
// 2.
constexpr int symbolSize = 15;
constexpr int tilePadding = 8;
constexpr int tileGap = 4;

}  // namespace

// The title lives in the button's own text, so paintEvent reads it from there and notices a later
// setText by itself.
InspectorTile::InspectorTile(std::string_view symbol, const QString& title, bool destructive, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(symbol),
      destructive_(destructive),
      press_(std::make_unique<PressProgress>(100, [this] { update(); })) {
  setText(title);
  connect(this, &QAbstractButton::pressed, this, [this] { press_->moveTo(1); });
  connect(this, &QAbstractButton::released, this, [this] { press_->moveTo(0); });
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the tile but a click does not focus it, so keyboard focus stays where it was when
  // a tile is clicked.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

InspectorTile::~InspectorTile() = default;

double InspectorTile::pressProgress() const { return press_->progress(); }

// Called for its effect alone; the returned image is dropped. The size is rounded up to whole
// device pixels: 15 at a ratio of 1.5 is 22.5, which gives 23.
void InspectorTile::prepareSymbol(std::string_view symbol, double pixelRatio) {
  const int pixels = static_cast<int>(std::ceil(symbolSize * pixelRatio));
  static_cast<void>(symbolImage(symbol, Qt::black, QSize(pixels, pixels)));
}

// Finds how far a title must shrink to fit two lines. The text is laid out in a box of width /
// scale because the painter is scaled by the same factor afterwards: 80 pixels at 0.8 wrap as if
// 100 were available. The width must be above zero; paintEvent passes at least 1.
double InspectorTile::titleScale(const QString& title, const QFont& font, double width) {
  const QFontMetricsF metrics(font);
  const auto fits = [&](double scale) {
    // The height of 1e6 leaves the wrapping unbounded, so the measured height tells the number of
    // lines. The extra half pixel absorbs fractions in the font's metrics.
    return metrics.boundingRect(QRectF(0, 0, width / scale, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, title).height() <=
           2 * metrics.lineSpacing() + 0.5;
  };
  if (fits(1.0)) return 1.0;
  // Too long even at the smallest scale: the caller draws at that scale and lets its rectangle cut
  // off the rest.
  if (!fits(minimumTitleScale)) return minimumTitleScale;
  // The largest scale that fits, found by halving the interval.
  double low = minimumTitleScale;
  double high = 1.0;
  // Throughout, low fits and high does not, which is why low is returned. Twelve halvings narrow
  // the interval to 1/4096 of its start, far below anything visible.
  for (int step = 0; step < 12; ++step) {
    const double middle = (low + high) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

ActiveToolIcon::ActiveToolIcon(QWidget* parent) : QWidget(parent), font_("", 1, 1, 0) {
  setFixedSize(static_cast<int>(EditorToolIcon::size), static_cast<int>(EditorToolIcon::size));
}

// Unlike AdvanceBar::setReadout, this does not compare with the previous values: each call
// schedules a repaint.
void ActiveToolIcon::setTool(EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font) {
  tool_ = tool;
  style_ = style;
  font_ = font;
  update();
}

void ActiveToolIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  EditorToolIcon::paint(painter, QRectF(rect()), tool_, style_, font_, studioColor(StudioColor::accent, palette()));
}

QColor InspectorTile::labelColor() const {
  if (destructive_) return QColor(Qt::red);
  return studioPrimary(palette(), 0.82);
}

QFont InspectorTile::titleFont() { return studioFont(10.5, QFont::Medium); }

QSize InspectorTile::sizeHint() const { return QSize(72, minimumTileHeight); }
// The small minimum width lets a row of tiles share a narrow column evenly, as a long title wraps
// or shrinks instead of widening its tile.
QSize InspectorTile::minimumSizeHint() const { return QSize(10, minimumTileHeight); }

void InspectorTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double press = pressProgress();
  // Linear from the released to the pressed value: half pressed, the fill's 0.045 and 0.105 give
  // 0.075.
  const auto between = [press](double released, double pressed) { return released + (pressed - released) * press; };
  if (!isEnabled()) painter.setOpacity(0.4);
  if (press > 0) {
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the tile shrink around its middle, not
    // towards its top left corner.
    painter.translate(centre);
    painter.scale(between(1, 0.985), between(1, 0.985));
    painter.translate(-centre);
  }
  // The 0.5 pen is centred on the outline, so a quarter of a pixel lies outside it; the inset
  // keeps that part inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  const QColor fill = studioPrimary(palette(), between(0.045, 0.105));
  const QColor edge = studioPrimary(palette(), between(0.055, 0.1));
  const auto drawShape = [&](QPainter& on) {
    QPainterPath shape;
    shape.addRoundedRect(box, tileRadius, tileRadius);
    on.fillPath(shape, fill);
    on.strokePath(shape, QPen(edge, 0.5));
  };
  // While pressed, the fill changes with each animation step, and caching those shapes would push
  // the resting ones out of the list.
  if (press > 0 || !isEnabled()) {
    drawShape(painter);
  } else {
    // At rest the tiles of a panel are alike: the shape is drawn once for all of them and copied,
    // as a panel's first showing drew a dozen of them, each filled and stroked antialiased.
    struct Shape {
      QSize size;
      double ratio;
      QColor fill, edge;
      QImage image;
    };
    // Shared by all tiles without a lock, which holds because widgets paint on the GUI thread
    // only. The key covers whatever changes the picture: size, pixel ratio and both colours, so a
    // palette change finds or makes another entry.
    static std::vector<Shape> shapes;
    const double ratio = devicePixelRatioF();
    auto found = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& shape) {
      return shape.size == size() && shape.ratio == ratio && shape.fill == fill && shape.edge == edge;
    });
    if (found == shapes.end()) {
      // At eight entries the one added first goes, however recently it was used.
      if (shapes.size() == 8) shapes.erase(shapes.begin());
      // Allocated in device pixels, then given the ratio so that drawShape can keep using widget
      // coordinates: a tile 72 wide at a ratio of 2 gets 144 pixels.
      QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::transparent);
      QPainter drawn(&image);
      drawn.setRenderHint(QPainter::Antialiasing);
      drawShape(drawn);
      // Painting must be finished before the image is copied into the list.
      drawn.end();
      shapes.push_back({size(), ratio, fill, edge, image});
      // Erasing and adding invalidate the earlier iterator, so it is set again to the new last
      // entry.
      found = shapes.end() - 1;
    }
    painter.drawImage(QPointF(0, 0), found->image);
  }

  const QColor color = labelColor();
  // The title wraps over at most two lines, shrinking smoothly to 82 % before it is cut short.
  // Measured once per title, width and font: each measure lays the text out anew, and the tile is
  // drawn again at each press and each change of the panel.
  const QFont font = titleFont();
  // Leaves 4 pixels at each side of the title; the floor of 1 keeps the divisions below meaningful
  // in a very narrow tile.
  const double width = std::max(1.0, box.width() - 8);
  const QString title = text();
  if (!titleFit_ || titleFit_->title != title || titleFit_->width != width || titleFit_->font != font) {
    const double fitted = titleScale(title, font, width);
    const QFontMetricsF metrics(font);
    const QRectF measured = metrics.boundingRect(QRectF(0, 0, width / fitted, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, title);
    // The height is capped at two lines and converted back to tile pixels: two lines of 13 at a
    // scale of 0.9 take 23.4.
    titleFit_ = TitleFit{title, font, width, fitted, std::min(measured.height(), 2 * metrics.lineSpacing()) * fitted};
  }
  const double scale = titleFit_->scale;
  const double textHeight = titleFit_->textHeight;
  const double total = symbolBox + tileGap + textHeight;
  // Centres symbol and title together, but never starts closer than 8 to the top. In a box 60
  // high, a 13-pixel title makes a total of 36 and starts at 12; a 26-pixel one makes 49, and 5.5
  // is raised to 8.
  const double top = box.top() + std::max<double>(tilePadding, (box.height() - total) / 2);
  // Without an icon the symbol's space stays empty and the title keeps its place.
  if (const auto icon = symbolIcon(symbol_, color)) {
    const QRectF iconRect(box.center().x() - symbolSize / 2.0, top + (symbolBox - symbolSize) / 2.0, symbolSize, symbolSize);
    icon->paint(&painter, iconRect.toRect());
  }
  painter.save();
  painter.translate(box.left() + 4, top + symbolBox + tileGap);
  painter.scale(scale, scale);
  painter.setFont(font);
  painter.setPen(color);
  // Dividing by the scale cancels the painter's scaling, so on screen the rectangle measures width
  // by textHeight. Text beyond it is clipped.
  painter.drawText(QRectF(0, 0, width / scale, textHeight / scale), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
  painter.restore();
}

AdvanceBar::AdvanceBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdvanceBar::setReadout(const GlyphInspectorModel::AdvanceReadout& readout) {
  if (readout == readout_) return;
  readout_ = readout;
  update();
}

// Lays the left side, ink and right side end to end. With width 103, reserve 3, barTotal 10, left
// -1, ink 8 and right 2, the scale is 10: a negative mark of 3 at 0, ink of 80 at 3 and a bearing
// of 20 at 83, ending at 103. A barTotal of zero or less gives scale 0, leaving only negative
// marks with any width.
std::array<AdvanceBar::Block, 3> AdvanceBar::blocks(double width) const {
  const double scale = readout_.barTotal > 0 ? std::max(1.0, width - readout_.reserve) / static_cast<double>(readout_.barTotal) : 0.0;
  std::array<Block, 3> out;
  double x = 0;
  // Advances the shared x, so the calls must run from left to right. A negative amount gets a
  // fixed 3-pixel mark whatever its size; zero leaves the block at its defaults.
  const auto side = [&](std::int64_t amount) {
    Block block;
    block.x = x;
    if (amount > 0) {
      block.kind = Block::Kind::bearing;
      block.width = static_cast<double>(amount) * scale;
    } else if (amount < 0) {
      block.kind = Block::Kind::negative;
      block.width = 3;
    }
    x += block.width;
    return block;
  };
  out[0] = side(readout_.left);
  out[1] = Block{x, static_cast<double>(std::max<std::int64_t>(readout_.ink, 0)) * scale, Block::Kind::ink};
  x += out[1].width;
  out[2] = side(readout_.right);
  return out;
}

void AdvanceBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 2, 2);
  // Rounds the bar's outer ends while the blocks stay plain rectangles that meet without gaps.
  painter.setClipPath(clip);
  for (const Block& block : blocks(width())) {
    QColor color;
    switch (block.kind) {
      case Block::Kind::none:
        continue;
      case Block::Kind::bearing:
        color = studioColor(StudioColor::accent, palette());
        color.setAlphaF(0.45f);
        break;
      case Block::Kind::negative:
        color = QColor(Qt::red);
        color.setAlphaF(0.7f);
        break;
      case Block::Kind::ink:
        color = studioForeground(StudioForeground::primary, palette());
        break;
    }
    painter.fillRect(QRectF(block.x, 0, block.width, height()), color);
  }
}

namespace {

// One segment: its title centred, medium weight while selected. Pressed, it eases to 98 % on a
// faint fill.
class SegmentButton final : public QAbstractButton {
 public:
  SegmentButton(const QString& title, QWidget* parent)
      : QAbstractButton(parent), press_(std::make_unique<PressProgress>(100, [this] { update(); })) {
    installSegmentAccessibility();
    setText(title);
    setCheckable(true);
    // The owning control decides which segment is checked, so Qt's own exclusivity among siblings
    // stays off.
    setAutoExclusive(false);
    setMinimumHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->moveTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { press_->moveTo(0); });
  }
  QSize sizeHint() const override { return QSize(60, 24); }
  PressProgress& press() const { return *press_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool selected = isChecked();
    const double pressed = press_->progress();
    if (pressed > 0) {
      const QPointF centre = QRectF(rect()).center();
      const double scale = 1 - 0.02 * pressed;
      painter.translate(centre);
      painter.scale(scale, scale);
      painter.translate(-centre);
    }
    // Selection wins over pressing: a selected segment keeps its accent fill, or a neutral one
    // while disabled, and only an unselected one shows the press tint.
    QColor fill = Qt::transparent;
    if (selected && enabled) {
      fill = studioColor(StudioColor::accent, palette());
    } else if (selected) {
      fill = studioPrimary(palette(), 0.12);
    } else if (pressed > 0) {
      fill = studioPrimary(palette(), 0.08 * pressed);
    }
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QFont font = studioFont(13, selected ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(selected && enabled ? QColor(Qt::white) : studioForeground(StudioForeground::primary, palette()));
    painter.drawText(box, Qt::AlignCenter, text());
  }

 private:
  static void installSegmentAccessibility();
  std::unique_ptr<PressProgress> press_;
};

// A segment reads as a button that is selected or not, never as a check box: it cannot be
// unchecked, only another one chosen.
class SegmentAccessible final : public QAccessibleWidget {
 public:
  explicit SegmentAccessible(SegmentButton* button) : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }
  SegmentButton* button() const { return static_cast<SegmentButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    // The base class does not know the button's text, so the title serves as the name unless an
    // accessible name was set explicitly.
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = false;
    s.checked = false;
    s.selectable = true;
    s.selected = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Goes through click(), so assistive tools take the same path as the mouse, including the
    // handler that keeps the current segment checked.
    if (name == pressAction() && button()->isEnabled()) button()->click();
  }
};

QAccessibleInterface* segmentAccessibleFactory(const QString&, QObject* object) {
  // The segment has no meta-object of its own, so it is told apart by its type.
  if (auto* button = dynamic_cast<SegmentButton*>(object)) return new SegmentAccessible(button);
  // A null result lets Qt try its other factories for objects that are not segments.
  return nullptr;
}

void SegmentButton::installSegmentAccessibility() {
  // The static's initialiser runs once per process, when the first segment is constructed.
  static const bool installed = [] {
    QAccessible::installFactory(segmentAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

InspectorSegmentedControl::InspectorSegmentedControl(const QString& first, const QString& second, QWidget* parent) : QWidget(parent) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(2, 2, 2, 2);
  line->setSpacing(0);
  for (int i = 0; i < 2; ++i) {
    auto* segment = new SegmentButton(i == 0 ? first : second, this);
    segment->setChecked(i == current_);
    connect(segment, &QAbstractButton::clicked, this, [this, i] {
      // Qt toggles a checkable button before it emits clicked. On the current segment this
      // restores the check and setCurrentIndex then returns early; on the other one it clears the
      // check briefly, and setCurrentIndex sets it again along with the new index.
      segments_[static_cast<std::size_t>(i)]->setChecked(i == current_);  // a click never unchecks
      setCurrentIndex(i);
    });
    line->addWidget(segment, 1);
    segments_[static_cast<std::size_t>(i)] = segment;
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The cast holds because the constructor puts nothing but SegmentButtons into segments_. The index
// must be 0 or 1.
PressProgress& InspectorSegmentedControl::segmentPress(int index) const { return static_cast<SegmentButton*>(segment(index))->press(); }

// Ignores an index out of range or already current. A change made from code emits the signal just
// as a click does, so a caller that only mirrors a value must block signals.
void InspectorSegmentedControl::setCurrentIndex(int index) {
  if (index < 0 || index > 1 || index == current_) return;
  current_ = index;
  // setChecked does not emit clicked, so this loop cannot re-enter the click handler. Both
  // segments are up to date before the signal goes out.
  for (std::size_t i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(static_cast<int>(i) == current_);
  emit currentIndexChanged(current_);
}

void InspectorSegmentedControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(studioPrimary(palette(), 0.08));
  const QRectF box(rect());
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

void InspectorSegmentedControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Dimmed as a whole while disabled.
    if (isEnabled()) {
      // The widget owns its effect, so clearing it also deletes the one installed while disabled.
      setGraphicsEffect(nullptr);
    } else {
      auto* dim = new QGraphicsOpacityEffect(this);
      dim->setOpacity(0.45);
      setGraphicsEffect(dim);
    }
  }
  QWidget::changeEvent(event);
}

PreviewBand::PreviewBand(QWidget* parent) : QWidget(parent) {}

// Rounds the top corners only, with each curve's control point on the corner itself; the bottom
// stays square. The fill is black in every palette.
void PreviewBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  constexpr double r = 10;
  QPainterPath shape;
  shape.moveTo(box.left(), box.bottom());
  shape.lineTo(box.left(), box.top() + r);
  shape.quadTo(box.left(), box.top(), box.left() + r, box.top());
  shape.lineTo(box.right() - r, box.top());
  shape.quadTo(box.right(), box.top(), box.right(), box.top() + r);
  shape.lineTo(box.right(), box.bottom());
  shape.closeSubpath();
  painter.fillPath(shape, Qt::black);
}

}  // namespace kadrill

#include "moc_inspector_widgets.cpp"
