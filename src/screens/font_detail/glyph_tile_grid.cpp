#include "screens/font_detail/glyph_tile_grid.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <utility>

#include "render/display_list_qt.h"
#include "render/text_views.h"
#include "screens/font_detail/font_detail_model.h"
#include "ui/focus_ring.h"
#include "ui/key_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

std::atomic<std::int64_t> allThumbnailsMade{0};

// What the thumbnails draw with: everything but the glyphs and the dates, which they do not read.
PixelFontDocument thumbnailSettings(const PixelFontDocument& font) {
  PixelFontDocument settings = font;
  settings.glyphs.clear();
  settings.italicGlyphs.clear();
  settings.modifiedAt = Date{};
  settings.createdAt = Date{};
  return settings;
}

// The upright glyph stored for the character (by canonical equivalence), when it is drawn.
const PixelGrid* drawnGlyph(const TextKeyedMap<PixelGrid>& glyphs, const std::string& character) {
  const auto entry = glyphs.find(character);
  return entry != glyphs.end() && !entry->second.isEmpty() ? &entry->second : nullptr;
}

QFont captionFont(const QWidget& widget) {
  QFont font = studioFont(10, QFont::Medium);
  font.setStyleHint(QFont::Monospace);
  font.setFamily(QStringLiteral("monospace"));
  Q_UNUSED(widget);
  return font;
}

}  // namespace

QColor GlyphTileGrid::darkFill() { return QColor::fromRgbF(0.055f, 0.058f, 0.068f); }

GlyphTileGrid::GlyphTileGrid(CharacterList characters, QWidget* parent)
    : GlyphTileGrid(std::make_shared<const CharacterList>(std::move(characters)), parent) {}

GlyphTileGrid::GlyphTileGrid(std::shared_ptr<const CharacterList> characters, QWidget* parent)
    : QWidget(parent),
      characters_(std::move(characters)),
      press_(std::make_unique<PressProgress>(PressableChipStyle::pressMilliseconds, [this] {
        if (animated_) redraw(tileRect(*animated_));
      })) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // The focus shows on the current tile, not around the whole grid.
  setDrawsOwnFocus(this);
  paintedItemsCreated(this, this);
}

QString GlyphTileGrid::paintedItemName(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= characters_->size()) return {};
  return glyphTileName((*characters_)[static_cast<std::size_t>(index)], drawn(static_cast<std::size_t>(index)) != nullptr);
}

void GlyphTileGrid::pressPaintedItem(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < characters_->size())
    emit tileActivated((*characters_)[static_cast<std::size_t>(index)]);
}

GlyphTileGrid::~GlyphTileGrid() = default;

const PixelGrid* GlyphTileGrid::drawn(std::size_t index) const { return drawnGlyph(glyphs_, (*characters_)[index]); }

void GlyphTileGrid::setFont(const PixelFontDocument& font) {
  auto settings = std::make_shared<const PixelFontDocument>(thumbnailSettings(font));
  const bool settingsChanged = !settings_ || !(*settings_ == *settings);
  if (settingsChanged) {
    settings_ = std::move(settings);
    thumbnails_.clear();
  }
  const TextKeyedMap<PixelGrid> before = std::exchange(glyphs_, font.glyphs);
  // A tile's name says whether it is drawn; a screen reader hears of every tile it has read that
  // now says otherwise. A section may hold thousands of tiles: the glyphs that differ are looked
  // at, unless they outnumber the tiles read (a grid's first font), and then those tiles.
  const std::vector<int> read = paintedItemsRead(this);
  if (!read.empty() && !before.sharesStorageWith(glyphs_)) {
    const auto drawnChanged = [&](std::size_t tile) {
      return (drawnGlyph(before, (*characters_)[tile]) != nullptr) != (drawn(tile) != nullptr);
    };
    std::vector<std::string> differing;
    const bool few = TextKeyedMap<PixelGrid>::forEachDifference(
        before, glyphs_, read.size(), [&](const auto* was, const auto* now) { differing.push_back((was ? was : now)->first); });
    if (few) {
      for (const std::string& key : differing) {
        const auto [first, last] = tilesOf().equal_range(key);
        for (auto it = first; it != last; ++it)
          if (drawnChanged(it->second)) paintedItemRenamed(this, static_cast<int>(it->second));
      }
    } else {
      for (const int i : read)
        if (static_cast<std::size_t>(i) < characters_->size() && drawnChanged(static_cast<std::size_t>(i))) paintedItemRenamed(this, i);
    }
  }
  // Only a tile that has a thumbnail can hold one of a glyph that changed.
  for (auto made = thumbnails_.begin(); made != thumbnails_.end();) {
    const PixelGrid* grid = drawn(made->first);
    made = grid && *grid == made->second.grid ? std::next(made) : thumbnails_.erase(made);
  }
  invalidate(rect());
}

std::shared_ptr<const GlyphTileGrid::TileIndex> GlyphTileGrid::makeTileIndex(std::shared_ptr<const CharacterList> characters) {
  auto index = std::make_shared<TileIndex>();
  // Room for every tile at once: each growth of the table would hash every key again.
  index->tiles.reserve(characters->size());
  std::size_t i = 0;
  for (const std::string& character : *characters) index->tiles.emplace(character, i++);
  index->characters = std::move(characters);
  return index;
}

namespace {
// The tile indexes in use, by the list they index (grids live on the main thread only): a grid
// over a list another grid has indexed (the same sections shown again) takes its index.
std::map<const CharacterList*, std::weak_ptr<const GlyphTileGrid::TileIndex>>& tileIndexesInUse() {
  static std::map<const CharacterList*, std::weak_ptr<const GlyphTileGrid::TileIndex>> indexes;
  return indexes;
}
}  // namespace

void GlyphTileGrid::takeTileIndex(std::shared_ptr<const TileIndex> index) {
  if (tilesOf_ || !index || index->characters != characters_) return;
  tilesOf_ = std::move(index);
  auto& indexes = tileIndexesInUse();
  std::erase_if(indexes, [](const auto& entry) { return entry.second.expired(); });
  indexes.insert_or_assign(characters_.get(), tilesOf_);
}

bool GlyphTileGrid::hasTileIndex() {
  if (!tilesOf_) {
    const auto& indexes = tileIndexesInUse();
    if (auto found = indexes.find(characters_.get()); found != indexes.end()) takeTileIndex(found->second.lock());
  }
  return tilesOf_ != nullptr;
}

const std::unordered_multimap<std::string_view, std::size_t, Unicode::CanonicalHash, Unicode::CanonicalEqual>& GlyphTileGrid::tilesOf() {
  if (!hasTileIndex()) takeTileIndex(makeTileIndex(characters_));
  return tilesOf_->tiles;
}

void GlyphTileGrid::setGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys) {
  const TextKeyedMap<PixelGrid> before = std::exchange(glyphs_, font.glyphs);
  for (const std::string& key : keys) {
    const auto [first, last] = tilesOf().equal_range(key);
    for (auto it = first; it != last; ++it) {
      const std::size_t i = it->second;
      const PixelGrid* was = drawnGlyph(before, (*characters_)[i]);
      const PixelGrid* now = drawn(i);
      if (was ? now && *was == *now : !now) continue;
      thumbnails_.erase(i);
      invalidate(tileRect(i));
      if ((was != nullptr) != (now != nullptr)) paintedItemRenamed(this, static_cast<int>(i));
    }
  }
}

void GlyphTileGrid::invalidate(const QRect& area) {
  // Nobody may take the record for a long while: it stays a handful of rectangles.
  invalidated_ += area;
  if (invalidated_.rectCount() > 64) invalidated_ = invalidated_.boundingRect();
  redraw(area);
}

QRegion GlyphTileGrid::takeInvalidated() { return std::exchange(invalidated_, QRegion()); }

int GlyphTileGrid::columnsFor(int width) const { return FontDetailModel::columnCount(width); }
int GlyphTileGrid::columns() const { return columnsFor(width()); }

GlyphTileGrid::CaptionMetrics GlyphTileGrid::captionMetrics() const {
  // Every grid's caption has one font: it is measured once, not for each grid at each layout.
  static QFont measured;
  static std::optional<CaptionMetrics> known;
  const QFont font = captionFont(*this);
  if (!known || !(font == measured)) {
    // The font's ascent leaves out the marks above capitals (À, Ä, Ñ) in many fonts: the caption's
    // room reaches as high as they do.
    const QFontMetrics metrics(font);
    const int ascent = std::max(metrics.ascent(),
                                -metrics.tightBoundingRect(QStringLiteral("\u00C0\u00C1\u00C4\u00C5\u00D1\u00D6\u00DC\u01FA")).top() + 1);
    measured = font;
    known = CaptionMetrics{ascent, ascent + metrics.descent()};
  }
  return *known;
}

int GlyphTileGrid::captionHeight() const { return captionMetrics().height; }
int GlyphTileGrid::captionAscent() const { return captionMetrics().ascent; }
int GlyphTileGrid::tileHeight() const { return boxHeight + faceSpacing + captionHeight(); }

int GlyphTileGrid::heightForWidth(int width) const {
  const int columns = columnsFor(width);
  const int rows = static_cast<int>((characters_->size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  return rows == 0 ? 0 : rows * tileHeight() + (rows - 1) * rowSpacing;
}

QSize GlyphTileGrid::sizeHint() const { return {static_cast<int>(FontDetailModel::tileMinimumWidth), heightForWidth(600)}; }
QSize GlyphTileGrid::minimumSizeHint() const { return {static_cast<int>(FontDetailModel::tileMinimumWidth), 0}; }

QRect GlyphTileGrid::tileRect(std::size_t index) const {
  if (index >= characters_->size()) return {};
  const int columns = this->columns();
  const double spacing = FontDetailModel::tileSpacing;
  // The columns share what is left beyond the gaps.
  const double columnWidth = (width() - spacing * (columns - 1)) / columns;
  const int column = static_cast<int>(index % static_cast<std::size_t>(columns));
  const int row = static_cast<int>(index / static_cast<std::size_t>(columns));
  const int left = static_cast<int>(std::lround(column * (columnWidth + spacing)));
  const int right = static_cast<int>(std::lround(column * (columnWidth + spacing) + columnWidth));
  return {left, row * (tileHeight() + rowSpacing), right - left, tileHeight()};
}

std::optional<std::size_t> GlyphTileGrid::tileAt(const QPoint& point) const {
  if (characters_->empty() || point.y() < 0) return std::nullopt;
  const int columns = this->columns();
  const int row = point.y() / (tileHeight() + rowSpacing);
  const double columnWidth = (width() - FontDetailModel::tileSpacing * (columns - 1)) / columns;
  const int column = std::clamp(static_cast<int>(point.x() / (columnWidth + FontDetailModel::tileSpacing)), 0, columns - 1);
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
  if (index >= characters_->size() || !tileRect(index).contains(point)) return std::nullopt;
  return index;
}

std::int64_t GlyphTileGrid::totalThumbnailsMade() { return allThumbnailsMade.load(); }

std::vector<std::size_t> GlyphTileGrid::tilesWithThumbnails() const {
  std::vector<std::size_t> out;
  for (const auto& [index, made] : thumbnails_) out.push_back(index);
  return out;
}

std::optional<DisplayList> GlyphTileGrid::thumbnailDrawing(std::size_t index, QSize box) const {
  const PixelGrid* grid = drawn(index);
  if (!grid || !settings_) return std::nullopt;
  DisplayList list;
  GlyphThumbnail{*grid, *settings_, RenderColor{1, 1, 1, 1}}.draw(list, box.width(), box.height());
  return list;
}

const QImage* GlyphTileGrid::thumbnail(std::size_t index, QSize box, qreal ratio) {
  const PixelGrid* grid = drawn(index);
  if (!grid || !settings_) return nullptr;
  auto found = thumbnails_.find(index);
  if (found != thumbnails_.end() && found->second.box == box && found->second.ratio == ratio) return &found->second.image;
  const std::optional<DisplayList> list = thumbnailDrawing(index, box);
  QImage image(std::max(1, static_cast<int>(std::ceil(box.width() * ratio))),
               std::max(1, static_cast<int>(std::ceil(box.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter onto(&image);
    onto.setRenderHint(QPainter::Antialiasing);
    replay(*list, onto);
  }
  ++thumbnailsMade_;
  ++allThumbnailsMade;
  return &thumbnails_.insert_or_assign(index, Made{box, ratio, *grid, std::move(image)}).first->second.image;
}

void GlyphTileGrid::paintEvent(QPaintEvent* event) {
  if (characters_->empty()) return;
  QPainter painter(this);
  // What shows of the grid is kept as it was drawn: a repaint the grid did not ask for (a sheet
  // laid over it, a window uncovering it) copies it. The parts of the grid that scroll into view
  // and the tiles the grid marked for redrawing are drawn into it first.
  const QRect visible = visibleRegion().boundingRect();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(visible.size()) * ratio).toSize();
  if (shownRect_ != visible || shown_.size() != pixels || shown_.devicePixelRatio() != ratio) {
    QImage before = std::exchange(shown_, QImage(pixels, QImage::Format_ARGB32_Premultiplied));
    shown_.setDevicePixelRatio(ratio);
    // Left as it comes: what is not copied is stale, and cleared where it is drawn.
    QRegion fresh(visible);
    const QRect kept = visible & shownRect_;
    if (!kept.isEmpty() && before.devicePixelRatio() == ratio) {
      QPainter onto(&shown_);
      onto.setCompositionMode(QPainter::CompositionMode_Source);
      onto.drawImage(QRectF(kept.translated(-visible.topLeft())), before, QRectF(QPointF(kept.topLeft() - shownRect_.topLeft()) * ratio,
                                                                                  QSizeF(kept.size()) * ratio));
      fresh -= QRegion(kept) - stale_;
    }
    shownRect_ = visible;
    stale_ = fresh;
  }
  const QRegion exposed = event->region();
  const QRegion part = stale_ & exposed & shownRect_;
  if (!part.isEmpty()) {
    QPainter onto(&shown_);
    onto.translate(-shownRect_.topLeft());
    onto.setClipRegion(part);
    onto.setCompositionMode(QPainter::CompositionMode_Source);
    onto.fillRect(part.boundingRect(), Qt::transparent);
    onto.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintTiles(onto, part.boundingRect());
    stale_ -= part;
  }
  for (const QRect& rect : exposed & shownRect_)
    painter.drawImage(QRectF(rect), shown_, QRectF(QPointF(rect.topLeft() - shownRect_.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
  // Outside what shows (the grid drawn into a picture of it): drawn as it is.
  const QRegion beyond = exposed - shownRect_;
  if (!beyond.isEmpty()) {
    painter.setClipRegion(beyond);
    paintTiles(painter, beyond.boundingRect());
  }
}

void GlyphTileGrid::paintTiles(QPainter& painter, const QRect& exposed) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const int rowHeight = tileHeight() + rowSpacing;
  const int columns = this->columns();
  const int firstRow = std::max(0, exposed.top() / rowHeight);
  const int lastRow = exposed.bottom() / rowHeight;
  const QFont caption = captionFont(*this);
  const QFontMetrics captionMetrics(caption);
  const int ascent = captionAscent();
  QFont placeholderFont = studioFont(TextStyle::body);
  placeholderFont.setStyleHint(QFont::Monospace);
  placeholderFont.setFamily(QStringLiteral("monospace"));
  const QColor secondary = studioForeground(StudioForeground::secondary, palette());

  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
      if (index >= characters_->size()) break;
      const QRect tile = tileRect(index);
      if (!tile.intersects(exposed)) continue;
      const QString text = keyText((*characters_)[index]);
      ++tilesDrawn_;
      painter.save();
      const double press = pressProgress(index);
      if (press > 0) {
        // The chip style's press: slightly smaller.
        const QPointF centre = QRectF(tile).center();
        painter.translate(centre);
        painter.scale(PressAnimatedStyle::pressScale(press), PressAnimatedStyle::pressScale(press));
        painter.translate(-centre);
      }
      const QRectF box(tile.left(), tile.top(), tile.width(), boxHeight);
      QPainterPath rounded;
      rounded.addRoundedRect(box, boxRadius, boxRadius);
      painter.fillPath(rounded, darkFill());
      const QRect inner = box.toRect().adjusted(boxInset, boxInset, -boxInset, -boxInset);
      const QImage* pixels = inner.isEmpty() ? nullptr : thumbnail(index, inner.size(), devicePixelRatioF());
      if (pixels && press > 0) {
        // Scaled while it is pressed: drawn from its drawing, as sharp as at rest.
        painter.save();
        painter.translate(inner.topLeft());
        replay(*thumbnailDrawing(index, inner.size()), painter);
        painter.restore();
      } else if (pixels) {
        painter.drawImage(QPointF(inner.topLeft()), *pixels);
      } else {
        QPainterPath outline;
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius - 0.5, boxRadius - 0.5);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.setFont(fontFittingKey(placeholderFont, text, box.width() - 8));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.5f));
        painter.drawText(box, Qt::AlignCenter, text);
      }
      // Drawn at its baseline, so nothing is clipped: a key wider than the tile is elided.
      painter.setFont(caption);
      painter.setPen(secondary);
      const QString shown = captionMetrics.elidedText(text, Qt::ElideMiddle, tile.width());
      painter.drawText(QPointF(tile.left() + (tile.width() - captionMetrics.horizontalAdvance(shown)) / 2.0,
                               tile.top() + boxHeight + faceSpacing + ascent),
                       shown);
      PressableChipStyle::paintPressOverlay(painter, QRectF(tile), palette(), press);
      // On the box's edge: the grid's first row has no room above it.
      if (hasFocus() && focusIndex_ == index)
        paintFocusRing(painter, box.adjusted(focusRingReach, focusRingReach, -focusRingReach, -focusRingReach), boxRadius - focusRingReach,
                       palette());
      painter.restore();
    }
  }
  painter.restore();
}

double GlyphTileGrid::pressProgress(std::size_t index) const { return animated_ == index ? press_->progress() : 0.0; }

void GlyphTileGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = tileAt(event->position().toPoint());
  if (!pressed_) return;
  if (animated_ && animated_ != pressed_) {
    // Another tile still easing out lets go at once.
    const std::size_t before = *animated_;
    animated_.reset();
    redraw(tileRect(before));
    press_->moveTo(0);
  }
  animated_ = pressed_;
  press_->moveTo(1);
}

void GlyphTileGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  // Like a button: the tile lets go while the pointer is off it and presses again on return.
  press_->moveTo(tileAt(event->position().toPoint()) == pressed_ ? 1 : 0);
}

void GlyphTileGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  const std::size_t pressed = *pressed_;
  pressed_.reset();
  press_->moveTo(0);
  if (tileAt(event->position().toPoint()) == pressed) emit tileActivated((*characters_)[pressed]);
}

void GlyphTileGrid::keyPressEvent(QKeyEvent* event) {
  if (characters_->empty()) return QWidget::keyPressEvent(event);
  const std::size_t before = focusIndex_;
  const auto columns = static_cast<std::size_t>(this->columns());
  switch (event->key()) {
    case Qt::Key_Left:
      if (focusIndex_ > 0) --focusIndex_;
      break;
    case Qt::Key_Right:
      if (focusIndex_ + 1 < characters_->size()) ++focusIndex_;
      break;
    case Qt::Key_Up:
      if (focusIndex_ >= columns) focusIndex_ -= columns;
      break;
    case Qt::Key_Down:
      if (focusIndex_ + columns < characters_->size()) focusIndex_ += columns;
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit tileActivated((*characters_)[focusIndex_]);
      return;
    default:
      return QWidget::keyPressEvent(event);
  }
  redraw(tileRect(before));
  redraw(tileRect(focusIndex_));
  if (focusIndex_ != before) {
    bringIntoView(this, tileRect(focusIndex_));
    currentItemMoved(this);
  }
}

void GlyphTileGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (focusIndex_ >= characters_->size()) focusIndex_ = 0;
  redraw(tileRect(focusIndex_));
  // Tab into a long section: its current tile comes into view, not only the section's top.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) bringIntoView(this, tileRect(focusIndex_));
  focusEnteredItems(this);
}

void GlyphTileGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  redraw(tileRect(focusIndex_));
}

void GlyphTileGrid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
    redraw(rect());
  QWidget::changeEvent(event);
}

void GlyphTileGrid::resizeEvent(QResizeEvent* event) {
  // The tiles flow into another number of columns.
  if (event->size().width() != event->oldSize().width()) redraw(rect());
  QWidget::resizeEvent(event);
}

void GlyphTileGrid::redraw(const QRect& area) {
  stale_ += area;
  if (stale_.rectCount() > 64) stale_ = stale_.boundingRect();
  update(area);
}

}  // namespace kadrill

#include "moc_glyph_tile_grid.cpp"
