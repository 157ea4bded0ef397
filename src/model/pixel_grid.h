#pragma once
// The drawing of one glyph: at most 48 × 48 cells, ink as one 64-bit mask per row (row 0 at the
// top, bit x is column x), and sparse per-cell maps for shape codes, cut bits and palette slots,
// keyed y × 64 + x whatever the width so that keys survive a change of width. Paths over the
// grid intersections and shape regions over rectangles of cells lie on top.
//
// Positions outside the grid are legal arguments everywhere: setters ignore them and readers
// answer false, 0 or absent.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/cell_map.h"
#include "model/cell_rect.h"
#include "model/glyph_path.h"
#include "model/grid_rows.h"
#include "model/hasher.h"
#include "model/lean_vector.h"
#include "model/pixel_cuts.h"
#include "model/pixel_style.h"
#include "model/shape_region.h"

namespace kadrill {

// Inclusive cell indices of the drawn content.
struct InkBounds {
  std::int64_t minX = 0;
  std::int64_t minY = 0;
  std::int64_t maxX = 0;
  std::int64_t maxY = 0;
  bool operator==(const InkBounds&) const = default;
};

// One cut edge: the cell that owns it and the edge (PixelCuts::left or PixelCuts::top).
struct CutEdge {
  std::int64_t x = 0;
  std::int64_t y = 0;
  PixelCuts edge;
  bool operator==(const CutEdge&) const = default;
};

// Where a transform carries the edge owned by cell (x, y); absent drops the bit.
using CutMapping = std::function<std::optional<GridCell>(std::int64_t x, std::int64_t y)>;
// Where a transform carries cell (x, y) with its style and colour; absent drops them.
using CellMapping = CutMapping;
// How a transform turns a cell's shape code.
using StyleMapping = std::function<std::uint8_t(std::uint8_t)>;

struct PixelGrid {
  using CellSide = kadrill::CellSide;

  static constexpr std::int64_t maxSize = 48;
  static constexpr std::int64_t keyStride = 64;

  std::int64_t width = 1;
  std::int64_t height = 1;
  GridRows rows = GridRows(1, 0);
  CellMap styles;
  CellMap cuts;
  CellMap colors;
  LeanVector<GlyphPath> paths;
  LeanVector<ShapeRegion> regions;

  // A blank 1 × 1 grid.
  PixelGrid() = default;
  // A blank grid; width and height are each clamped to 1…48.
  PixelGrid(std::int64_t width, std::int64_t height);

  // The 8 × 8 diamond of 40 cells that serves as a new font's custom pixel shape.
  static PixelGrid defaultCustomBlock();

  // The key of cell (x, y): y × 64 + x (saturating for far-away positions).
  static std::int64_t cellKey(std::int64_t x, std::int64_t y);
  // x = key mod 64 and y = key / 64, both truncating (a negative key gives a negative part).
  static GridCell cellOfKey(std::int64_t key) { return GridCell{key % keyStride, key / keyStride}; }

  bool isInside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // ---- cells
  bool isInk(std::int64_t x, std::int64_t y) const;
  // On sets the ink bit and keeps everything else. Off clears the bit, the cell's style and
  // colour, and every region containing the cell; stored cuts stay.
  void setInk(bool on, std::int64_t x, std::int64_t y);
  // The cell's shape code as stored; a byte that is no valid code, no entry or a position outside
  // the grid reads as 0. The ink is not consulted.
  PixelStyle style(std::int64_t x, std::int64_t y) const;
  // On an ink cell only; 0 removes the entry.
  void setStyle(std::uint8_t style, std::int64_t x, std::int64_t y);
  // On an ink cell only; a slot below 1 removes the entry, above 255 stores 255.
  void setColor(std::int64_t slot, std::int64_t x, std::int64_t y);

  // No path and no ink bit below the width. Styles, cuts and colours do not count.
  bool isEmpty() const;
  // The cells spanned by ink and path points (path points clamped to the last column and row);
  // absent when there is neither.
  std::optional<InkBounds> inkBounds() const;
  // The low `width` bits.
  std::uint64_t rowMask() const;
  bool isInkAtKey(std::int64_t key) const;
  bool keyInsideGrid(std::int64_t key) const;
  bool hasConcaveStyle() const;
  bool hasHalfCircleStyle() const;

  // ---- shape regions
  // Accepts only a region lying wholly inside the grid; replaces a region with the same
  // rectangle, inks its cells, removes their styles and puts it on top. False: nothing changed.
  bool addRegion(const ShapeRegion& region);
  // Removes the region and clears those of its cells no other region covers; cuts stay.
  void removeRegion(std::int64_t index);
  // Moves or resizes the region at the index, keeping its place in the stacking order. Refused
  // (false, nothing changed) for a bad index, a region not inside the grid, or a rectangle
  // another region already has.
  bool replaceRegion(std::int64_t index, const ShapeRegion& region);
  // The last (topmost) and the first region containing (x, y).
  std::optional<std::size_t> topRegionIndex(std::int64_t x, std::int64_t y) const;
  std::optional<std::size_t> firstRegionIndex(std::int64_t x, std::int64_t y) const;
  // width × height flags, index y × width + x: the cell is covered by some region.
  std::vector<bool> regionCoverage() const;
  // Whether this side of the cell counts as full for every region covering it (true when none).
  bool regionSideIsFull(std::int64_t x, std::int64_t y, CellSide side) const;
  // Whether the listed cells' own edges of the given flag (left or top) are all cut: no uncut
  // edge joins two ink cells and at least one carries an effective cut.
  bool edgesAllCut(const std::vector<GridCell>& cells, PixelCuts flag) const;

  // ---- paths
  // Appends the path only when normalisation leaves it unchanged and no equal path is held.
  void addPath(const std::vector<GlyphPath::Point>& points, bool closed, bool filled);
  // Stores the path at the index as given, when it has enough distinct points.
  void replacePath(std::int64_t index, const std::vector<GlyphPath::Point>& points, bool closed, bool filled);

  // ---- edge cuts
  // Whether the edge of cell (x, y) joins two ink cells inside the grid; a value with both bits
  // is judged as a left edge, an empty value never passes.
  bool canCut(PixelCuts edge, std::int64_t x, std::int64_t y) const;
  // Whether the shape regions let this edge (left when exactly PixelCuts::left, else top) open.
  bool regionsAllowCut(PixelCuts edge, std::int64_t x, std::int64_t y) const;
  // The cells along which the same edge continues between ink cells: up the column then down for
  // a left edge, left along the row then right for a top edge, nearest first; without (x, y).
  std::vector<GridCell> cutRun(PixelCuts edge, std::int64_t x, std::int64_t y) const;
  // The stored bits of the cell with those cleared that fail canCut.
  PixelCuts effectiveCuts(std::int64_t x, std::int64_t y) const;
  // The effective cut edges that lie inside a region and touch the rectangle, by ascending key,
  // left edge before top edge.
  std::vector<CutEdge> cutEdges(const CellRect& rect) const;
  // Removes stored bits whose edge no longer joins two ink cells inside the grid.
  void pruneCuts();
  // Carries every stored left and top bit to the cell its mapping names, then prunes.
  void remapCuts(const CutMapping& leftMapping, const CutMapping& topMapping);

  // ---- areas, lines and colour layers
  // Rectangles are clamped to the grid; content that would land outside it is dropped.
  //
  // A new grid of the clamped area's size holding its ink cells (with their styles, colours and
  // the cuts inside the area), the regions and paths lying wholly inside it, moved to the origin.
  // A blank 1 × 1 grid when the area misses the grid.
  PixelGrid copyArea(const CellRect& rect) const;
  // The area shrunk to its ink cells and the cells its paths span, in this grid's coordinates;
  // absent when it misses the grid or holds nothing.
  std::optional<CellRect> copyAreaTrimmed(const CellRect& rect) const;
  // Erases ink, styles and colours of the area, the paths inside it and every region touching
  // it (their cells outside the area keep their ink); then prunes cuts.
  void clearArea(const CellRect& rect);
  // Overlays the source's ink cells (with their styles and colours, or none), cuts, regions and
  // paths with its origin at (dx, dy). Source cells without ink leave the target alone.
  void paste(const PixelGrid& source, std::int64_t dx, std::int64_t dy);
  // Where a duplicate of the area goes: right of it, left, below, above, whichever first fits
  // the grid, else one cell right and down held inside the grid.
  static GridCell duplicatePosition(std::int64_t gridWidth, std::int64_t gridHeight, const CellRect& rect);
  // The glyph fitted to a grid of the new size, kept on its baseline (see resizedOnBaseline).
  PixelGrid resized(std::int64_t newWidth, std::int64_t newHeight, std::int64_t oldDescenderRows, std::int64_t newDescenderRows) const;
  // The cells of the straight line from start to end, from the first argument to the second; the
  // same cells whichever end comes first. Walked lines step through shared edges; exact
  // diagonals touch at corners. Cells may lie outside the grid.
  static std::vector<GridCell> lineCells(GridCell start, GridCell end);
  // Inks the line's cells inside the grid; with sloped set, gives the stair steps and diagonal
  // cells a triangle style so the line reads as a slope.
  void drawLine(GridCell start, GridCell end, bool sloped);
  // The palette slots of the ink cells (0 for a cell without colour entry), ascending.
  std::vector<std::int64_t> usedColorSlots() const;
  // A copy holding only the ink cells of the slot; cuts and paths stay as stored.
  PixelGrid layer(std::int64_t slot) const;

  // ---- whole-glyph transforms, in place
  // Ink changed in place prunes styles, colours and cuts to the new ink; moved cells carry them
  // along. Everything pushed off the grid is dropped, never wrapped.
  void embolden();
  void thin();
  void outline();
  void dilate();
  void erode();
  void removeIsolated();
  void invert();
  void flipHorizontal();
  void flipVertical();
  // Shifts each row sideways by ⌊(pivot − y) / step⌋ × direction cells; step must not be 0.
  void slant(std::int64_t pivot, std::int64_t direction, std::int64_t step);
  void shift(std::int64_t dx, std::int64_t dy);
  // Shifts the ink and paths to the middle of the width; extra space goes to the right.
  void centerHorizontal();
  // Empties everything but the size.
  void clear();
  // Keeps the style and colour entries of ink cells only.
  void pruneStylesAndColors();
  // Rebuilds the style and colour maps through the mappings (styles read as style() reads them,
  // colour slot 0 dropped), then prunes them to the ink.
  void remapCellMaps(const StyleMapping& styleMapping, const CellMapping& cellMapping);
  // (x, y) → (x + shifts[y], y) for the rows of the table.
  static CellMapping slantCellMapping(const std::vector<std::int64_t>& shifts);

  bool operator==(const PixelGrid&) const = default;
  // Maps are hashed independently of their order; everything else in field order.
  void hash(Hasher& hasher) const;

 private:
  // Clears the ink bit, style and colour of an inside cell and dissolves the regions on it.
  void clearCell(std::int64_t x, std::int64_t y);
  void setInkBit(std::int64_t x, std::int64_t y);
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::PixelGrid> {
  std::size_t operator()(const kadrill::PixelGrid& grid) const noexcept {
    kadrill::Hasher hasher;
    grid.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
