#pragma once
// The library's fonts as a lazy list model, and the two ways of drawing one font in it: the
// sidebar row (thumbnail "Aa", name, glyph count and grid) and the gallery tile (two sample lines
// on black, the grid size in the corner, name and facts below). Rows and tiles are painted as
// they come into view, through the renderer's caches; no widget is made per font.

#include <QAbstractListModel>
#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/uuid.h"

class QAbstractItemView;

namespace kadrill {

class ItemPressTracker;

// Calls `open` with the item a click opens (`clicked`) or that has the keys when plain Return,
// Enter or Space is pressed: the keyboard opens a font as the pointer does.
void openOnClickAndKeys(QAbstractItemView* view, std::function<void(const QModelIndex&)> open);

// The fonts shown, in order. It points into the store's list and is reset whenever that list
// changes, so it never outlives what it points to.
class FontListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int fontIdRole = Qt::UserRole + 1;

  // What a row shows of its font that an edit of glyphs can change: the sample mapped onto
  // drawn glyphs, and the facts (such as the glyph count).
  struct Shown {
    std::string sample;
    std::string facts;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  using ShownOf = std::function<Shown(const PixelFontDocument&)>;

  explicit FontListModel(ShownOf shownOf, QObject* parent = nullptr);
  void setFonts(std::vector<const PixelFontDocument*> fonts);
  // Only the glyphs under these keys of the font changed: its row is redrawn when its sample
  // shows one of them, or when the sample or the facts changed with them; else nothing is.
  void glyphsChanged(const Uuid& id, const std::vector<std::string>& keys);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const PixelFontDocument* font(const QModelIndex& index) const;
  const PixelFontDocument* font(int row) const;
  std::optional<int> rowOf(const Uuid& id) const;
  // The id of the font a row showed when the list was last set. Unlike font(), safe to ask after
  // the store has changed and before the list is set anew: the rows point into the store's list.
  std::optional<Uuid> idAt(int row) const;

 private:
  std::vector<const PixelFontDocument*> fonts_;
  std::vector<Uuid> ids_;
  ShownOf shownOf_;
  // What each font's row showed when last redrawn for an edit; a font missing here is redrawn.
  std::map<Uuid, Shown> shown_;
};

// Rows or tiles as last painted at rest, kept while their font, their size, the pixel ratio, the
// palette and their state stay as they were: when the library changes around an item (fonts
// coming in, another one edited, the list set anew), the item is copied, not drawn again. Only
// the items painted last are kept, and only of fonts the list still holds. An item is painted only
// when it shows: a font far down the list costs nothing until it is scrolled into view.
class KeptItemImages {
 public:
  // `owner` holds the items; they are followed while it lives.
  KeptItemImages(std::size_t kept, const QObject* owner) : kept_(kept), owner_(owner) {}
  // The font's item at `size` (device-independent pixels), painted by `paint` from the image's
  // corner when anything it shows changed. `model` is the list the item is in.
  const QImage& image(const FontListModel* model, const PixelFontDocument& font, QSize size, qreal pixelRatio, const QPalette& palette,
                      int state, const std::function<void(QPainter&)>& paint);
  bool holds(const Uuid& id) const { return painted_.contains(id); }

 private:
  struct Painted {
    std::optional<PixelFontDocument> font;
    QSize size;
    qreal pixelRatio = 1;
    qint64 palette = 0;
    int state = 0;
    QImage image;
    std::uint64_t used = 0;
  };
  // Drops the items of fonts the list no longer holds, and with them their fonts.
  void keepListed();

  std::size_t kept_;
  const QObject* owner_;
  std::map<Uuid, Painted> painted_;
  std::uint64_t paints_ = 0;
  QPointer<const FontListModel> watched_;
};

// Draws a sidebar row; `selected` tells which font is open.
class FontSidebarRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int rowHeight = 46;
  static constexpr int outerPadding = 12;

  FontSidebarRowDelegate(std::function<std::optional<Uuid>()> selected, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static void paintRow(QPainter& painter, const QRect& rect, const PixelFontDocument& font, bool selected, const QPalette& palette);
  // The row's sample ("Aa" on drawn glyphs) and its facts.
  static FontListModel::Shown shown(const PixelFontDocument& font);
  // For tests: whether the row of the font has been painted and is kept.
  bool holdsRow(const Uuid& id) const { return painted_.holds(id); }

 private:
  std::function<std::optional<Uuid>()> selected_;
  mutable KeptItemImages painted_{48, this};
};

// Draws a gallery tile into the cell, less the grid's spacing.
class FontGalleryTileDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int previewHeight = 190;
  static constexpr int footerHeight = 64;
  static constexpr int tileHeight = previewHeight + footerHeight;
  static constexpr int tileShadowOffset = 5;

  // The tiles press like chips: scaled to 96 % under a faint rounded overlay, eased in and out.
  // The press follows the view's mouse events.
  explicit FontGalleryTileDelegate(QAbstractItemView* view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // How far the tile of the index is pressed: 0 released, 1 pressed.
  double pressProgress(const QModelIndex& index) const;
  ItemPressTracker* pressTracker() const { return press_; }
  static void paintTile(QPainter& painter, const QRectF& rect, const PixelFontDocument& font, const QPalette& palette,
                        double pressProgress);
  // The parts of a tile: what every tile of a size shows (its shadow, the preview's dark panel,
  // the footer and the border) and what shows the font on them.
  static void paintTileFrame(QPainter& painter, const QRectF& rect, const QPalette& palette);
  static void paintTileContent(QPainter& painter, const QRectF& rect, const PixelFontDocument& font, const QPalette& palette);
  // The tile's two sample lines and its facts.
  static FontListModel::Shown shown(const PixelFontDocument& font);
  // For tests: whether the tile of the font has been painted and is kept.
  bool holdsTile(const Uuid& id) const { return painted_.holds(id); }

 private:
  // The frame of a tile of `tile` size at the cell's corner, in an image of `size`: drawn once for
  // all the tiles, and again after a change of size or colours.
  const QImage& frame(QSize size, QSizeF tile, qreal pixelRatio, const QPalette& palette) const;

  ItemPressTracker* press_;
  mutable KeptItemImages painted_{24, this};
  mutable QImage frame_;
  mutable QSizeF frameTile_;
  mutable qint64 framePalette_ = 0;
};

}  // namespace kadrill
