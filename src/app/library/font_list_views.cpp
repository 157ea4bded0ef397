/*
 * Supplies the rows of a font list and paints them as sidebar rows or gallery tiles, keeping
 * finished pictures so that an unchanged item is copied instead of drawn again. The model holds
 * pointers to documents it does not own, and the delegates reach a document through the model by
 * index. On a miss, the kept item images call back into the delegate's painting, whose sample text
 * comes from a second cache shared by both delegates. A glyph edit signals a row when what it
 * shows is touched; setting the fonts resets the model, which also drops pictures of fonts no
 * longer listed.
 */
#include "app/library/font_list_views.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/library/library_texts.h"
#include "platform/unicode.h"
#include "render/display_list_qt.h"
#include "render/text_views.h"
#include "ui/focus_ring.h"
#include "ui/item_press_tracker.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

// The fixed near-black behind every font preview, in both appearances.
const QColor previewBackground = QColor::fromRgbF(0.055f, 0.058f, 0.068f);

// The previews drawn last, by what they draw: fonts whose samples look alike (copies of a font, a
// font renamed) share one picture, drawn once. Each holds the preview on its dark fill, which
// lies under every preview, so that it is copied as it would be drawn there.
class KeptPreviews {
 public:
  // The returned reference points into the vector and holds until the next call, which may erase
  // or reallocate. The caller draws the image at once and does not keep it.
  const QImage& image(DisplayList list, QSizeF size, QPointF offset, qreal ratio) {
    // Rounded up to whole units before scaling, so that the offset's fraction never cuts the far
    // edge: offset 0.25 and width 34 at ratio 2 give 35 * 2 = 70 pixels.
    const QSize pixels((QSizeF(std::ceil(offset.x() + size.width()), std::ceil(offset.y() + size.height())) * ratio).toSize());
    for (Kept& kept : kept_) {
      // The display list is compared last, after the cheap numbers have ruled out most mismatches.
      // The offset belongs to the key because the same preview at another fraction of a pixel has
      // other edge pixels.
      if (kept.pixels == pixels && kept.size == size && kept.offset == offset && kept.ratio == ratio && kept.list.commands == list.commands) {
        kept.used = ++uses_;
        return kept.image;
      }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(previewBackground);
    {
      // The painter lives in its own block: it must have ended before the image is moved into the
      // list below.
      QPainter onto(&image);
      onto.translate(offset);
      onto.setClipRect(QRectF(QPointF(0, 0), size));
      replay(list, onto);
    }
    // Room is made before the insertion, so the list never exceeds `keptCount`. The smallest
    // `used` marks the picture that has gone longest without being asked for.
    if (kept_.size() == keptCount)
      kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; }));
    kept_.push_back({std::move(list), pixels, size, offset, ratio, std::move(image), ++uses_});
    return kept_.back().image;
  }

 private:
  // One picture with the values it was drawn for. `used` is the value of the running counter at
  // the last request, and so orders the entries by age.
  struct Kept {
    DisplayList list;
    QSize pixels;
    QSizeF size;
    QPointF offset;
    qreal ratio;
    QImage image;
    std::uint64_t used;
  };
  static constexpr std::size_t keptCount = 24;
  std::vector<Kept> kept_;
  std::uint64_t uses_ = 0;
};

// Draws the preview into `rect`, which lies on the dark preview fill.
void drawPreview(QPainter& painter, const QRectF& rect, const PixelFontDocument& font, const std::string& text) {
  // A tile or row too small for its insets leaves an empty or negative rectangle: a gallery tile
  // 40 wide has 40 - 20 - 20 = 0 left for its preview.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  PixelTextPreview preview{font, text, 400, RenderColor{1, 1, 1, 1}, HorizontalAlignment::leading};
  DisplayList list;
  preview.draw(list, rect.width(), rect.height());
  const QTransform& transform = painter.transform();
  // A kept picture is placed pixel for pixel, which works under a pure translation only. It would
  // be resampled under a scale, and each step of a press would add another entry.
  if (transform.type() > QTransform::TxTranslate) {
    // Scaled, as a pressed tile is: drawn as it is.
    painter.save();
    // The display list is laid out from (0, 0), so the origin moves to the preview's corner before
    // the clip is set in those coordinates.
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(0, 0, rect.width(), rect.height()));
    replay(list, painter);
    painter.restore();
    return;
  }
  // The picture starts at the whole device pixel at or before the preview's corner.
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QPointF corner = transform.map(rect.topLeft());
  // With a corner at x = 10.3 and a ratio of 2, floor(20.6) / 2 = 10.0: the image goes to 10.0 and
  // the remaining 0.3 is drawn into it as the offset.
  const QPointF whole = QPointF(std::floor(corner.x() * ratio), std::floor(corner.y() * ratio)) / ratio;
  static KeptPreviews kept;
  const QImage& image = kept.image(std::move(list), rect.size(), corner - whole, ratio);
  painter.save();
  // Both `corner` and `whole` are already mapped, so the transform would otherwise be applied
  // twice. The clip is intersected to keep the caller's, and cuts off the dark margin that the
  // rounding added around the preview.
  painter.resetTransform();
  painter.setClipRect(QRectF(corner, rect.size()), Qt::IntersectClip);
  painter.drawImage(whole, image);
  painter.restore();
}

// Takes size and weight from the studio font and replaces the families: the named one first, then
// the generic one, with the style hint for the case that neither matches.
QFont monospaced(double pixelSize, QFont::Weight weight) {
  QFont font = studioFont(pixelSize, weight);
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::Monospace);
  return font;
}

// Opens the current item on plain Return, Enter or Space before the view takes the key (it would
// only select on Space, and give Return to its `activated`, which a double click also sends).
class OpenOnKeys : public QObject {
 public:
  // The view is the parent, so the filter and the callback it holds go away with the view.
  OpenOnKeys(QAbstractItemView* view, std::function<void(const QModelIndex&)> open) : QObject(view), view_(view), open_(std::move(open)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    // Enter on the number pad carries the keypad modifier, which is therefore masked out. With
    // Shift, Ctrl or another modifier, or without a current item, the key goes on to the view.
    if (!opens || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !view_->currentIndex().isValid()) return false;
    open_(view_->currentIndex());
    return true;
  }

 private:
  QAbstractItemView* view_;
  std::function<void(const QModelIndex&)> open_;
};

}  // namespace

void openOnClickAndKeys(QAbstractItemView* view, std::function<void(const QModelIndex&)> open) {
  QObject::connect(view, &QAbstractItemView::clicked, view, open);
  // `open` is moved here only after the connection above has taken its own copy; the other order
  // would connect an empty function.
  new OpenOnKeys(view, std::move(open));
}

FontListModel::FontListModel(ShownOf shownOf, QObject* parent) : QAbstractListModel(parent), shownOf_(std::move(shownOf)) {}

// The documents stay with the caller and must outlive their place here, until the next call. The
// ids are copied, and all members are replaced before the reset ends, because the views and the
// kept images query the model from that signal.
void FontListModel::setFonts(std::vector<const PixelFontDocument*> fonts) {
  beginResetModel();
  fonts_ = std::move(fonts);
  ids_.clear();
  ids_.reserve(fonts_.size());
  for (const PixelFontDocument* document : fonts_) ids_.push_back(document->id);
  // Nothing is known of what the new rows show, so the first glyph change of a font after a reset
  // always redraws its row.
  shown_.clear();
  endResetModel();
}

// `keys` must be sorted by `Unicode::CanonicalLess`, as the binary search requires. The document
// is read through the stored pointer, so it must already hold the change. With the sample "Aa", a
// change to "a" redraws the row; a change to "Q" does so only if the shown details differ too.
void FontListModel::glyphsChanged(const Uuid& id, const std::vector<std::string>& keys) {
  const std::optional<int> row = rowOf(id);
  if (!row) return;
  Shown shown = shownOf_(*fonts_[static_cast<std::size_t>(*row)]);
  const auto before = shown_.find(id);
  bool redraw = before == shown_.end() || !(before->second == shown);
  for (const std::string& character : Unicode::graphemes(shown.sample))
    redraw = redraw || std::binary_search(keys.begin(), keys.end(), character, Unicode::CanonicalLess());
  // Moved only now, since the loop above still reads the sample.
  shown_.insert_or_assign(id, std::move(shown));
  if (redraw) emit dataChanged(index(*row), index(*row));
}

// A list has no children: a valid parent is one of its rows and gets 0.
int FontListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(fonts_.size()); }

QVariant FontListModel::data(const QModelIndex& index, int role) const {
  const PixelFontDocument* document = font(index);
  if (!document) return {};
  // What the row paints, what assistive technology reads and the tooltip are one text.
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return userLine(document->name);
  if (role == Qt::ToolTipRole) return plainToolTip(userLine(document->name));
  if (role == fontIdRole) return QString::fromStdString(document->id.string());
  return {};
}

const PixelFontDocument* FontListModel::font(const QModelIndex& index) const { return index.isValid() ? font(index.row()) : nullptr; }

const PixelFontDocument* FontListModel::font(int row) const {
  if (row < 0 || row >= static_cast<int>(fonts_.size())) return nullptr;
  return fonts_[static_cast<std::size_t>(row)];
}

// Reads the copied ids and does not touch the documents, unlike `rowOf`, which follows the
// pointers.
std::optional<Uuid> FontListModel::idAt(int row) const {
  if (row < 0 || row >= static_cast<int>(ids_.size())) return std::nullopt;
  return ids_[static_cast<std::size_t>(row)];
}

std::optional<int> FontListModel::rowOf(const Uuid& id) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i]->id == id) return static_cast<int>(i);
  return std::nullopt;
}

FontSidebarRowDelegate::FontSidebarRowDelegate(std::function<std::optional<Uuid>()> selected, QObject* parent)
    : QStyledItemDelegate(parent), selected_(std::move(selected)) {}

QSize FontSidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), rowHeight + 2};  // the list's 2 between rows
}

void FontSidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const FontListModel*>(index.model());
  const PixelFontDocument* font = model ? model->font(index) : nullptr;
  if (!font) return;
  // The selection is asked for at each paint rather than read from the view's state, so a change
  // of it shows only once the row is repainted.
  const auto selected = selected_ ? selected_() : std::nullopt;
  const bool isSelected = selected && *selected == font->id;
  // Takes off the 2 that `sizeHint` added below the row, which leaves `rowHeight` for the row
  // itself.
  QRect rect = option.rect.adjusted(outerPadding, 0, -outerPadding, -2);
  const QPalette& palette = option.palette;
  // The selection goes into the key as the state, so a row repaints when it is selected or
  // released. The callback draws from (0, 0), as the image has its own origin, and runs within the
  // call, so its captured references stay valid.
  painter->drawImage(rect.topLeft(), painted_.image(model, *font, rect.size(), painter->device()->devicePixelRatioF(), palette,
                                                    isSelected ? 1 : 0, [&](QPainter& onRow) {
                                                      paintRow(onRow, QRect(QPoint(0, 0), rect.size()), *font, isSelected, palette);
                                                    }));
  // The row the keys have reached, while the list has them: the ring on the row's own edge, where
  // a repaint of the row alone never leaves half of it behind.
  if (option.state & QStyle::State_HasFocus)
    paintFocusRing(*painter, QRectF(rect).adjusted(focusRingReach, focusRingReach, -focusRingReach, -focusRingReach), 9 - focusRingReach,
                   option.palette);
}

// The sample and details a row depends on, in the form `glyphsChanged` compares. `paintRow` draws
// the same sample, and the two must stay in step or edits would go unseen.
FontListModel::Shown FontSidebarRowDelegate::shown(const PixelFontDocument& font) {
  return {font.drawableText("Aa"), sidebarRowDetails(font)};
}

FontListModel::Shown FontGalleryTileDelegate::shown(const PixelFontDocument& font) {
  return {font.galleryPreviewText(), galleryTileFacts(font)};
}

void FontSidebarRowDelegate::paintRow(QPainter& painter, const QRect& rect, const PixelFontDocument& font, bool selected,
                                      const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (selected) {
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect), 9, 9);
    painter.fillPath(fill, studioColor(StudioColor::control, palette));
  }
  const QRectF thumb(rect.left() + 8, rect.top() + (rect.height() - 34) / 2.0, 42, 34);
  QPainterPath clip;
  clip.addRoundedRect(thumb, 6, 6);
  painter.fillPath(clip, previewBackground);
  // Inside the thumbnail's rounded corners, under a clip of its own.
  drawPreview(painter, thumb.adjusted(4, 4, -4, -4), font, shown(font).sample);

  const double textLeft = thumb.right() + 10;
  // `QRect::right()` is the last pixel, one less than left plus width. In a row 240 wide from 0,
  // the text starts at 50 + 10 = 60 and gets 239 - 8 - 60 = 171.
  const double textWidth = rect.right() - 8 - textLeft;
  QFont nameFont = studioFont(13, QFont::Medium);
  QFont detailFont = monospaced(10, QFont::Medium);
  const QFontMetricsF nameMetrics(nameFont), detailMetrics(detailFont);
  const double blockHeight = nameMetrics.height() + 1 + detailMetrics.height();
  double y = rect.top() + (rect.height() - blockHeight) / 2;
  painter.setFont(nameFont);
  painter.setPen(studioForeground(StudioForeground::primary, palette));
  const QString name = nameMetrics.elidedText(userLine(font.name), Qt::ElideRight, textWidth);
  // Within the row: a name of stacked marks would otherwise paint over the rows above it.
  painter.setClipRect(rect);
  painter.drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
  y += nameMetrics.height() + 1;
  painter.setFont(detailFont);
  painter.setPen(selected ? studioPrimary(palette, 0.58) : studioForeground(StudioForeground::secondary, palette));
  // This line is not elided. It may run 40 past the name's width, and the row's clip ends it at
  // the edge.
  painter.drawText(QRectF(textLeft, y, textWidth + 40, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(sidebarRowDetails(font)));
  painter.restore();
}

QSize FontGalleryTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), tileHeight};
}

void FontGalleryTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const FontListModel*>(index.model());
  const PixelFontDocument* font = model ? model->font(index) : nullptr;
  if (!font) return;
  // The gaps between tiles are part of the item's rectangle, to the right and below, and are taken
  // off here.
  const QRectF cell = QRectF(option.rect).adjusted(0, 0, -GalleryColumns::spacing, -GalleryColumns::rowSpacing);
  const double press = pressProgress(index);
  // The tile the keys have reached, while the grid has them: the ring on the tile's own edge.
  const auto ringIfCurrent = [&] {
    if (option.state & QStyle::State_HasFocus)
      paintFocusRing(*painter, cell.adjusted(focusRingReach, focusRingReach, -focusRingReach, -focusRingReach), 14 - focusRingReach,
                     option.palette);
  };
  // A pressed tile changes its scale from step to step, so it is painted directly and leaves the
  // kept picture in place for when it is released.
  if (press > 0) {
    paintTile(*painter, cell, *font, option.palette, press);
    return ringIfCurrent();
  }
  // The tile and its shadow below it, from the cell's corner.
  const QSize size(static_cast<int>(std::ceil(cell.width())), static_cast<int>(std::ceil(cell.height())) + tileShadowOffset + 1);
  const QPalette& palette = option.palette;
  const qreal ratio = painter->device()->devicePixelRatioF();
  // The kept picture is made of two layers: the frame, the same for tiles of one size, ratio and
  // palette, and this font's content over it.
  painter->drawImage(cell.topLeft(), painted_.image(model, *font, size, ratio, palette, 0, [&](QPainter& onTile) {
    onTile.drawImage(QPointF(0, 0), frame(size, cell.size(), ratio, palette));
    paintTileContent(onTile, QRectF(QPointF(0, 0), cell.size()), *font, palette);
  }));
  ringIfCurrent();
}

const QImage& FontGalleryTileDelegate::frame(QSize size, QSizeF tile, qreal pixelRatio, const QPalette& palette) const {
  // The tile's exact size is compared as well as the image's, which is rounded up: widths 199.5
  // and 200 both need an image 200 wide, but their borders lie differently.
  if (frame_.isNull() || frame_.deviceIndependentSize() != QSizeF(size) || frame_.devicePixelRatio() != pixelRatio ||
      frameTile_ != tile || framePalette_ != palette.cacheKey()) {
    frameTile_ = tile;
    framePalette_ = palette.cacheKey();
    frame_ = QImage(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(pixelRatio);
    frame_.fill(Qt::transparent);
    QPainter onFrame(&frame_);
    paintTileFrame(onFrame, QRectF(QPointF(0, 0), tile), palette);
  }
  return frame_;
}

// Keeps one picture per font id, so a changed size, ratio, palette, state or document replaces the
// former one. The reference is good until the item is repainted or dropped.
const QImage& KeptItemImages::image(const FontListModel* model, const PixelFontDocument& font, QSize size, qreal pixelRatio,
                                    const QPalette& palette, int state, const std::function<void(QPainter&)>& paint) {
  if (model != watched_) {
    watched_ = model;
    // A list set anew: what it no longer holds goes, and the fonts with it.
    if (model)
      QObject::connect(model, &QAbstractItemModel::modelReset, owner_, [this, model] {
        // A connection to an earlier model remains after a switch; the comparison makes its resets
        // count for nothing.
        if (watched_ == model) keepListed();
      });
  }
  Painted& item = painted_[font.id];
  // A new entry has a null image, and testing that first keeps `item.font` from being dereferenced
  // before it is set. The whole document is compared last, as the most costly test.
  if (item.image.isNull() || item.size != size || item.pixelRatio != pixelRatio || item.palette != palette.cacheKey() ||
      item.state != state || !(*item.font == font)) {
    item.font = font;
    item.size = size;
    item.pixelRatio = pixelRatio;
    item.palette = palette.cacheKey();
    item.state = state;
    item.image = QImage(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    item.image.setDevicePixelRatio(pixelRatio);
    item.image.fill(Qt::transparent);
    QPainter onItem(&item.image);
    paint(onItem);
  }
  item.used = ++paints_;
  // At most one entry is added per call, so dropping one is enough. `kept_` must be at least 1, or
  // the entry being returned would go; and `painted_` must be a map whose references survive the
  // erasure of another entry.
  if (painted_.size() > kept_) {
    // The item painted longest ago goes (never the one just painted).
    auto oldest = painted_.begin();
    for (auto it = painted_.begin(); it != painted_.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    painted_.erase(oldest);
  }
  return item.image;
}

// Runs once the model's reset has ended, so `rowOf` already searches the new fonts.
void KeptItemImages::keepListed() {
  // The few items kept, each looked up in the list.
  std::erase_if(painted_, [this](const auto& entry) { return !watched_ || !watched_->rowOf(entry.first); });
}

FontGalleryTileDelegate::FontGalleryTileDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), press_(new ItemPressTracker(view, PressableChipStyle::pressMilliseconds)) {}

double FontGalleryTileDelegate::pressProgress(const QModelIndex& index) const { return press_->progress(index); }

void FontGalleryTileDelegate::paintTile(QPainter& painter, const QRectF& rect, const PixelFontDocument& font, const QPalette& palette,
                                        double pressProgress) {
  painter.save();
  if (pressProgress > 0) {
    const double scale = PressAnimatedStyle::pressScale(pressProgress);
    // Scales about the tile's centre: at a scale of 0.98, a tile from 0 to 200 spans 2 to 198. The
    // scale also makes `drawPreview` draw directly.
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
  }
  paintTileFrame(painter, rect, palette);
  paintTileContent(painter, rect, font, palette);
  // The press's highlight over everything, kept inside the card's rounded corners.
  if (pressProgress > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 14, 14);
    painter.setClipPath(shape);
    PressableChipStyle::paintPressOverlay(painter, rect, palette, pressProgress);
  }
  painter.restore();
}

void FontGalleryTileDelegate::paintTileFrame(QPainter& painter, const QRectF& rect, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(rect, 14, 14);
  // The soft shadow: black at 6 %, 5 below.
  painter.fillPath(shape.translated(0, tileShadowOffset), QColor::fromRgbF(0, 0, 0, 0.06f));
  painter.save();
  // The clip gives both plain rectangles the card's rounded corners. The restore below lifts it
  // before the border is drawn.
  painter.setClipPath(shape);
  painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), previewHeight), previewBackground);
  painter.fillRect(QRectF(rect.left(), rect.top() + previewHeight, rect.width(), rect.height() - previewHeight),
                   studioColor(StudioColor::surface, palette));
  painter.restore();
  // The border inside the shape: the primary colour at 8 %. What the tile shows lies well inside it.
  painter.setPen(QPen(studioPrimary(palette, 0.08), 1));
  // A pen 1 wide is centred on its line, so half a unit inwards it covers exactly the outermost
  // unit; the radius shrinks by the same half, from 14 to 13.5.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
  painter.restore();
}

void FontGalleryTileDelegate::paintTileContent(QPainter& painter, const QRectF& rect, const PixelFontDocument& font,
                                               const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect);
  const QRectF panel(rect.left(), rect.top(), rect.width(), previewHeight);
  drawPreview(painter, panel.adjusted(20, 20, -20, -20), font, shown(font).sample);
  painter.setFont(monospaced(10, QFont::DemiBold));
  // Fixed translucent white rather than a palette colour, because the panel behind it is dark in
  // both appearances.
  painter.setPen(QColor::fromRgbF(1, 1, 1, 0.52f));
  painter.drawText(panel.adjusted(10, 10, -10, -10), Qt::AlignTop | Qt::AlignRight, QString::fromStdString(galleryTileGridSize(font)));

  // `QRectF::bottom()` is the true edge, unlike that of `QRect`, so the footer meets the panel
  // without a gap.
  const QRectF footer(rect.left(), panel.bottom(), rect.width(), rect.height() - previewHeight);
  const QRectF inner = footer.adjusted(14, 14, -14, -14);
  const double arrowSize = 12;
  QFont nameFont = studioFont(16, QFont::DemiBold);
  QFont factsFont = monospaced(9, QFont::DemiBold);
  factsFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  const QFontMetricsF nameMetrics(nameFont), factsMetrics(factsFont);
  // Leaves room for the arrow and 10 before it: a tile 240 wide has 240 - 28 = 212 inside the
  // insets and 212 - 12 - 10 = 190 for the text.
  const double textWidth = inner.width() - arrowSize - 10;
  const double blockHeight = nameMetrics.height() + 3 + factsMetrics.height();
  double y = inner.top() + (inner.height() - blockHeight) / 2;
  painter.setFont(nameFont);
  painter.setPen(studioForeground(StudioForeground::primary, palette));
  // Within the footer: a name of stacked marks would otherwise paint over the preview above it.
  painter.save();
  painter.setClipRect(footer, Qt::IntersectClip);
  painter.drawText(QRectF(inner.left(), y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(userLine(font.name), Qt::ElideRight, textWidth));
  painter.restore();
  y += nameMetrics.height() + 3;
  painter.setFont(factsFont);
  painter.setPen(studioForeground(StudioForeground::secondary, palette));
  painter.drawText(QRectF(inner.left(), y, textWidth, factsMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(galleryTileFacts(font)));
  // Without the symbol the tile is simply drawn without an arrow, and the text keeps its width.
  if (auto arrow = symbolIcon("arrow.up.right", studioColor(StudioColor::accent, palette)))
    arrow->paint(&painter, QRectF(inner.right() - arrowSize, inner.center().y() - arrowSize / 2, arrowSize, arrowSize).toRect());
  painter.restore();
}

}  // namespace kadrill

#include "moc_font_list_views.cpp"
