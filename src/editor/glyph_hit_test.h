#pragma once
// The geometry of the editing canvas: where the cells, intersections, edges and paths of the
// current font's grid lie, in units of 100 per cell at weight 1, honouring the column and row
// weights, the gaps and the shift of every row boundary. Canvas points are units × scale; the
// drawing area begins leadingOverhangUnits left of the grid's unsheared left edge.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

class GlyphSelection;

struct GlyphHitTest {
  struct Cell {
    std::int64_t column = 0;
    std::int64_t row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // A grid intersection: x a column boundary 0…columns, y a row boundary 0…rows.
  struct Lattice {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Lattice&, const Lattice&) = default;
  };
  // The two edges a cell owns: its left and its top edge.
  enum class Edge { left, top };
  struct EdgeHit {
    Edge edge = Edge::left;
    std::int64_t column = 0;
    std::int64_t row = 0;
    friend bool operator==(const EdgeHit&, const EdgeHit&) = default;
  };
  enum class Axis { column, row };
  struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  // A corner of a rectangle of cells on the canvas and the cell diagonally opposite it.
  struct Corner {
    Point point;
    GridCell anchor;
    friend bool operator==(const Corner&, const Corner&) = default;
  };
  using EdgeAcceptance = std::function<bool(Edge edge, std::int64_t column, std::int64_t row)>;

  GridMetrics metrics;
  std::vector<std::int64_t> boundaryShiftUnits;
  std::int64_t leadingOverhangUnits = 0;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  double scale = 0;

  friend bool operator==(const GlyphHitTest&, const GlyphHitTest&) = default;

  static GlyphHitTest make(const PixelFontDocument& font, double scale);

  std::optional<Cell> cell(double x, double y) const;
  Cell clampedCell(double x, double y) const;
  // The point's horizontal position in units with the leading overhang and the row's shear at
  // the point's height taken off.
  double unshearedX(std::int64_t row, double x, double y) const;
  std::optional<Lattice> nearestLattice(double x, double y) const;
  // The index of the path with the segment nearest to the point, within tolerance × the average
  // row pitch; the lowest index wins ties.
  std::optional<std::size_t> nearestPathSegment(const std::vector<GlyphPath>& paths, double x, double y, double tolerance) const;
  std::optional<EdgeHit> edgeHit(std::optional<Edge> preferred, const EdgeAcceptance& accept, double x, double y) const;
  // Whole cells of weight 1 travelled along the axis, halves rounded away from zero.
  static std::int64_t dragSteps(Axis axis, double dx, double dy, double scale);

  // Where a position in units (before the leading overhang and the row's shear) shows on the
  // canvas: the inverse of cell() and unshearedX().
  Point canvasPoint(double xUnits, double yUnits) const;
  // A point of a cell's ink box (the shares of its width and height from its top left corner:
  // 0.5, 0.5 is its centre) and a grid intersection, on the canvas; the cell and the intersection
  // are clamped to the grid.
  Point cellPoint(Cell cell, double across = 0.5, double down = 0.5) const;
  Point latticePoint(Lattice point) const;

  // What the select tool picks at the point: a path, else the top region, else an inked cell.
  std::optional<GlyphSelection> selectionAt(const PixelGrid& grid, double x, double y) const;
  // The four corners of a rectangle of cells (top left, top right, bottom left, bottom right),
  // each with the opposite cell. The rectangle is first clamped to the grid; empty when nothing
  // of it lies inside.
  std::vector<Corner> regionOutline(const CellRect& rect, bool withOverhang) const;

 private:
  double boundaryShift(std::int64_t boundary) const;
};

// The last hit-test model built, kept for the font's shape signature and the scale. The editor
// session holds one; the canvas and the drag handlers ask it on every event and redraw.
class GlyphHitTestCache {
 public:
  GlyphHitTest get(const PixelFontDocument& font, double scale);
  // How many models this cache has built.
  std::int64_t builds() const { return builds_; }

 private:
  std::optional<std::int64_t> key_;
  double scale_ = 0;
  GlyphHitTest model_;
  std::int64_t builds_ = 0;
};

}  // namespace kadrill
