#pragma once
// The tiles of one character section: as many columns of at least 72 pixels as fit (10 between
// columns, 8 between rows), each tile a dark box with the glyph's thumbnail (or an outlined
// placeholder with the character) above its caption. Pressing a tile opens that character.
//
// The grid is lazy: it is one widget that paints only the tiles in the region being painted,
// and makes a tile's thumbnail the first time that tile is painted, so a section of thousands
// of characters costs only what is near the viewport, also when the font changes. Thumbnails are
// kept until their glyph or the font's settings change.
//
// The arrows move a current tile, which shows the focus ring while the grid has the keyboard and
// which Space or Return opens; assistive technology reads the grid as a list of its tiles ("Glyph
// A", "Glyph B, empty") and hears the current one as the focus, and a tile's new name whenever an
// edit draws or empties its glyph.

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/pixel_font_document.h"
#include "render/display_list.h"
#include "ui/painted_items.h"

namespace kadrill {

class PressProgress;

class GlyphTileGrid : public QWidget, public PaintedItems {
  Q_OBJECT

 public:
  static constexpr int boxHeight = 68;
  static constexpr int boxInset = 5;
  static constexpr int faceSpacing = 5;
  static constexpr int rowSpacing = 8;
  static constexpr double boxRadius = 9;
  // The dark fill of the tiles and the live proof.
  static QColor darkFill();

  explicit GlyphTileGrid(CharacterList characters, QWidget* parent = nullptr);
  // Over a list held elsewhere (a font's sections), not copied.
  explicit GlyphTileGrid(std::shared_ptr<const CharacterList> characters, QWidget* parent = nullptr);
  ~GlyphTileGrid() override;

  const CharacterList& characters() const { return *characters_; }
  const std::shared_ptr<const CharacterList>& sharedCharacters() const { return characters_; }

  // The tiles of each character, by canonical equivalence: what a change of glyphs looks its keys
  // up in. Its keys are views of the characters, which it keeps.
  struct TileIndex {
    std::shared_ptr<const CharacterList> characters;
    std::unordered_multimap<std::string_view, std::size_t, Unicode::CanonicalHash, Unicode::CanonicalEqual> tiles;
  };
  // The index of the characters, made anywhere (a section of tens of thousands of tiles has it
  // made off the main thread before its first change needs it).
  static std::shared_ptr<const TileIndex> makeTileIndex(std::shared_ptr<const CharacterList> characters);
  // Takes an index made ahead for the grid's characters (another list's is passed over); a grid
  // without one makes its own when it first needs it. Every grid over the same list shares one.
  void takeTileIndex(std::shared_ptr<const TileIndex> index);
  // Whether the grid has its index (taken, or made by a grid over the same list).
  bool hasTileIndex();
  // A new state of the font: the thumbnails of glyphs that changed are made again when painted.
  void setFont(const PixelFontDocument& font);
  // A new state of the font in which only the glyphs under these keys changed (the settings are
  // as before): only their tiles are looked at and redrawn.
  void setGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys);
  // The area redrawn since the last call, or a rectangle around it once it grew to many
  // (instrumentation for the tests).
  QRegion takeInvalidated();

  int columns() const;
  int tileHeight() const;
  // The tile's rectangle in the grid; empty for an index out of range.
  QRect tileRect(std::size_t index) const;
  // The index of the tile under the point, if any.
  std::optional<std::size_t> tileAt(const QPoint& point) const;

  // How many thumbnails this grid has made, and in all grids of the process (instrumentation).
  std::int64_t thumbnailsMade() const { return thumbnailsMade_; }
  static std::int64_t totalThumbnailsMade();
  // How many times this grid has drawn a tile, not copied it as drawn before (instrumentation).
  std::int64_t tilesDrawn() const { return tilesDrawn_; }
  // The tiles whose thumbnail is made and kept.
  std::vector<std::size_t> tilesWithThumbnails() const;
  // How far the tile is pressed: 0 released, 1 pressed, in between while the press eases (the
  // chip style's 0.12 s, at once with reduced motion).
  double pressProgress(std::size_t index) const;
  PressProgress& press() { return *press_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The tile the arrows move.
  std::size_t currentTile() const { return focusIndex_; }
  int paintedItemCount() const override { return static_cast<int>(characters_->size()); }
  QString paintedItemName(int index) const override;
  QRect paintedItemRect(int index) const override { return tileRect(static_cast<std::size_t>(index)); }
  int currentPaintedItem() const override { return characters_->empty() ? -1 : static_cast<int>(focusIndex_); }
  void pressPaintedItem(int index) override;

 signals:
  void tileActivated(const std::string& character);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Marks the area to be drawn again, not copied from what was drawn, and asks for its repaint.
  void redraw(const QRect& area);
  // Draws the tiles that meet `exposed` (the grid's coordinates).
  void paintTiles(QPainter& painter, const QRect& exposed);
  int columnsFor(int width) const;
  struct CaptionMetrics {
    int ascent = 0;
    int height = 0;
  };
  CaptionMetrics captionMetrics() const;
  int captionHeight() const;
  // From the caption's top to its baseline, room for marks above capitals included.
  int captionAscent() const;
  // The tile's thumbnail drawn at the box's size in the device's pixels, made the first time it
  // is asked for and kept; absent when the tile's glyph is not drawn.
  const QImage* thumbnail(std::size_t index, QSize box, qreal ratio);
  // The thumbnail's drawing, made afresh.
  std::optional<DisplayList> thumbnailDrawing(std::size_t index, QSize box) const;
  // The upright glyph the tile shows, when it is drawn.
  const PixelGrid* drawn(std::size_t index) const;

  std::shared_ptr<const CharacterList> characters_;
  // The document's settings without its glyphs: what every thumbnail draws with.
  std::shared_ptr<const PixelFontDocument> settings_;
  // The font's glyphs as last given: a copy that shares the document's storage, so a new state
  // of the font costs the grid nothing until a tile is painted.
  TextKeyedMap<PixelGrid> glyphs_;
  // A thumbnail is kept as its pixels, not its drawing: a large glyph's drawing holds a
  // rectangle per run of cells, hundreds of kilobytes that a screenful of tiles would touch
  // fresh; its pixels are a few kilobytes.
  struct Made {
    QSize box;
    qreal ratio = 1;
    PixelGrid grid;  // the glyph as drawn into the image
    QImage image;
  };
  std::map<std::size_t, Made> thumbnails_;
  // The tile index, taken from ahead or made when first asked for.
  std::shared_ptr<const TileIndex> tilesOf_;
  const std::unordered_multimap<std::string_view, std::size_t, Unicode::CanonicalHash, Unicode::CanonicalEqual>& tilesOf();
  QRegion invalidated_;
  void invalidate(const QRect& rect);
  // The part of the grid on show (`shownRect_`) as last drawn, and what of it to draw again.
  QImage shown_;
  QRect shownRect_;
  QRegion stale_;
  std::int64_t thumbnailsMade_ = 0;
  std::int64_t tilesDrawn_ = 0;
  std::optional<std::size_t> pressed_;
  // The tile the press animation belongs to; it keeps it while easing back out.
  std::optional<std::size_t> animated_;
  std::unique_ptr<PressProgress> press_;
  std::size_t focusIndex_ = 0;
};

}  // namespace kadrill
