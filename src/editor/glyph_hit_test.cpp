/*
 * Translates between canvas points and a glyph's grid in both directions, and finds the cell,
 * intersection, stroke, edge or object under a pointer. The font is measured once into integer
 * offsets, ink sizes and row shifts; queries divide the point by the scale and work in those
 * units. Because each row can be shifted sideways, a query settles the row from y first, takes
 * that row's shift off x, and only then looks up the column. Drawing helpers add the same shift
 * back. A cached model serves until the font's shape signature or the scale changes.
 */
#include "editor/glyph_hit_test.h"

#include <algorithm>
#include <cmath>

#include "editor/glyph_selection.h"
#include "platform/bits.h"

namespace kadrill {
namespace {

constexpr std::int64_t unitsPerCell = 100;

// Halves go away from zero: 12.5 becomes 13 and -12.5 becomes -13.
std::int64_t roundedUnits(double value) { return Saturating::fromDouble(std::round(value)); }

// The last offset serves as the axis's full extent. An empty axis has extent 0, which makes the
// half-open range tests in cell reject every point.
std::int64_t last(const std::vector<std::int64_t>& offsets) { return offsets.empty() ? 0 : offsets.back(); }

// The index of the offset nearest to a position; on equal distances the lower index.
std::int64_t nearestIndex(double position, const std::vector<std::int64_t>& offsets) {
  // An empty list or a NaN position also yields 0, so the result alone doesn't prove that such an
  // offset exists.
  std::int64_t best = 0;
  double bestDistance = INFINITY;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const double distance = std::fabs(position - static_cast<double>(offsets[i]));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::int64_t>(i);
    }
  }
  return best;
}

std::int64_t truncated(double value) { return Saturating::fromDouble(value); }

}  // namespace

// Both axes and the row shifts are measured with the same units per cell, so they can be added
// without conversion. Offsets and ink sizes stay separate because a gap may follow a cell's ink
// before the next offset.
GlyphHitTest GlyphHitTest::make(const PixelFontDocument& font, double scale) {
  GlyphHitTest model;
  const GridMetrics::Axis columnAxis = GridMetrics::axisLayout(font.columnWeights, font.columnGaps, unitsPerCell);
  const GridMetrics::Axis rowAxis = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, unitsPerCell);
  model.metrics.columnOffsets = columnAxis.offsets;
  model.metrics.columnInkWidths = columnAxis.inkSizes;
  model.metrics.rowOffsets = rowAxis.offsets;
  model.metrics.rowInkHeights = rowAxis.inkSizes;
  model.boundaryShiftUnits = font.rowShiftUnits(unitsPerCell);
  // A left extent of 0.25 cells becomes 25 units; a negative one counts as 0. canvasPoint adds
  // this margin to x and unshearedX subtracts it, so the two must change together.
  model.leadingOverhangUnits = std::max<std::int64_t>(0, roundedUnits(font.rowShiftExtents().left * unitsPerCell));
  model.columns = font.gridWidth;
  model.rows = font.gridHeight;
  model.scale = scale;
  return model;
}

GlyphHitTest GlyphHitTestCache::get(const PixelFontDocument& font, double scale) {
  const std::int64_t key = font.shapeSignature();
  // The scale is compared exactly, and an empty key forces the first build. A font property that
  // affects the layout must be reflected in the signature, or the old model keeps being returned.
  if (key_ && *key_ == key && scale_ == scale) return model_;
  model_ = GlyphHitTest::make(font, scale);
  key_ = key;
  scale_ = scale;
  ++builds_;
  return model_;
}

// A boundary outside the list has no shift, which lets callers ask for the one below a row or
// rectangle without checking the range.
double GlyphHitTest::boundaryShift(std::int64_t boundary) const {
  if (boundary < 0 || boundary >= static_cast<std::int64_t>(boundaryShiftUnits.size())) return 0;
  return static_cast<double>(boundaryShiftUnits[static_cast<std::size_t>(boundary)]);
}

// Interpolates the shift between the row's top and bottom boundaries. For a row from 100 to 200
// with shifts 20 and 40, a y of 150 units gives t = 0.5 and takes 30 off x. The scale must be
// positive; callers check it first.
double GlyphHitTest::unshearedX(std::int64_t row, double x, double y) const {
  const double v = x / scale - static_cast<double>(leadingOverhangUnits);
  if (row < 0 || row + 1 >= static_cast<std::int64_t>(boundaryShiftUnits.size()) ||
      row + 1 >= static_cast<std::int64_t>(metrics.rowOffsets.size()))
    return v;
  const auto r = static_cast<std::size_t>(row);
  const double top = static_cast<double>(metrics.rowOffsets[r]);
  const double span = static_cast<double>(metrics.rowOffsets[r + 1]) - top;
  double t = (y / scale - top) / span;
  // The negated test also catches the NaN of 0 / 0. A row without height uses its top shift, and
  // points above or below the row take the nearer boundary's shift instead of an extrapolated one.
  if (span <= 0 || !(t > 0)) t = 0;
  t = std::min(t, 1.0);
  const double shift = boundaryShift(row) + t * (boundaryShift(row + 1) - boundaryShift(row));
  return v - shift;
}

GlyphHitTest::Point GlyphHitTest::canvasPoint(double xUnits, double yUnits) const {
  double x = xUnits + static_cast<double>(leadingOverhangUnits);
  if (rows > 0 && !metrics.rowOffsets.empty()) {
    // On a boundary between two rows either row gives the same x, since the upper one ends with
    // the shift the lower one starts with. The clamp gives the grid's bottom line to the last row.
    const std::int64_t row = std::clamp<std::int64_t>(GridMetrics::cellIndex(truncated(yUnits), metrics.rowOffsets), 0, rows - 1);
    // The same shear unshearedX takes off.
    if (row + 1 < static_cast<std::int64_t>(boundaryShiftUnits.size()) && row + 1 < static_cast<std::int64_t>(metrics.rowOffsets.size())) {
      const auto r = static_cast<std::size_t>(row);
      const double top = static_cast<double>(metrics.rowOffsets[r]);
      const double span = static_cast<double>(metrics.rowOffsets[r + 1]) - top;
      double t = (yUnits - top) / span;
      if (span <= 0 || !(t > 0)) t = 0;
      t = std::min(t, 1.0);
      x += boundaryShift(row) + t * (boundaryShift(row + 1) - boundaryShift(row));
    }
  }
  return Point{x * scale, yUnits * scale};
}

// The shares are of the ink size, not of the distance to the next offset: with offset 100 and ink
// 90, a share of 0.5 lands on 145 and 1 on 190, before any gap. Indices outside the grid use the
// nearest cell.
GlyphHitTest::Point GlyphHitTest::cellPoint(Cell at, double across, double down) const {
  const auto within = [](const std::vector<std::int64_t>& offsets, const std::vector<std::int64_t>& sizes, std::int64_t index,
                         double share) {
    if (sizes.empty() || offsets.size() < sizes.size()) return 0.0;
    const auto i = static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(sizes.size()) - 1));
    return static_cast<double>(offsets[i]) + share * static_cast<double>(sizes[i]);
  };
  return canvasPoint(within(metrics.columnOffsets, metrics.columnInkWidths, at.column, across),
                     within(metrics.rowOffsets, metrics.rowInkHeights, at.row, down));
}

// Intersections are numbered by offset, so the index after the last cell is valid and means the
// far border. Indices beyond that are clamped.
GlyphHitTest::Point GlyphHitTest::latticePoint(Lattice at) const {
  const auto boundary = [](const std::vector<std::int64_t>& offsets, std::int64_t index) {
    if (offsets.empty()) return 0.0;
    return static_cast<double>(
        offsets[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(offsets.size()) - 1))]);
  };
  return canvasPoint(boundary(metrics.columnOffsets, at.x), boundary(metrics.rowOffsets, at.y));
}

std::optional<GlyphHitTest::Cell> GlyphHitTest::cell(double x, double y) const {
  if (!(scale > 0)) return std::nullopt;
  const double yu = y / scale;
  // Tested before the conversion to whole units, because dropping the fraction would turn -0.5
  // into 0 and so into the first row. The far border is excluded, and NaN fails the test too.
  if (!(yu >= 0 && yu < static_cast<double>(last(metrics.rowOffsets)))) return std::nullopt;
  const std::int64_t row = GridMetrics::cellIndex(truncated(yu), metrics.rowOffsets);
  if (row < 0 || row >= rows) return std::nullopt;
  const double xu = unshearedX(row, x, y);
  if (!(xu >= 0 && xu < static_cast<double>(last(metrics.columnOffsets)))) return std::nullopt;
  const std::int64_t column = GridMetrics::cellIndex(truncated(xu), metrics.columnOffsets);
  if (column < 0 || column >= columns) return std::nullopt;
  return Cell{column, row};
}

GlyphHitTest::Cell GlyphHitTest::clampedCell(double x, double y) const {
  // Must come before the clamps below: std::clamp is undefined when its upper bound, here rows - 1
  // or columns - 1, is less than 0.
  if (!(scale > 0) || rows <= 0 || columns <= 0) return Cell{0, 0};
  double yu = y / scale;
  // Negative and NaN positions go to the first row; positions past the end are limited after the
  // index lookup.
  if (!(yu > 0)) yu = 0;
  const std::int64_t row = std::clamp<std::int64_t>(GridMetrics::cellIndex(truncated(yu), metrics.rowOffsets), 0, rows - 1);
  double xu = unshearedX(row, x, y);
  if (!(xu > 0)) xu = 0;
  const std::int64_t column = std::clamp<std::int64_t>(GridMetrics::cellIndex(truncated(xu), metrics.columnOffsets), 0, columns - 1);
  return Cell{column, row};
}

std::optional<GlyphHitTest::Lattice> GlyphHitTest::nearestLattice(double x, double y) const {
  if (!(scale > 0) || rows <= 0 || columns <= 0) return std::nullopt;
  const double yu = y / scale;
  const double height = static_cast<double>(last(metrics.rowOffsets));
  // Half an average row is accepted outside the grid, so border intersections can be hit from both
  // sides. A height of 800 over 8 rows gives 50 units.
  const double rowMargin = height / static_cast<double>(rows) * 0.5;
  if (!(yu >= -rowMargin && yu <= height + rowMargin)) return std::nullopt;
  const std::int64_t yIndex = nearestIndex(yu, metrics.rowOffsets);
  // The bottom border has index rows but no row below it, so the last row supplies the shift.
  const double xu = unshearedX(std::min(rows - 1, yIndex), x, y);
  const double width = static_cast<double>(last(metrics.columnOffsets));
  const double columnMargin = width / static_cast<double>(columns) * 0.5;
  if (!(xu >= -columnMargin && xu <= width + columnMargin)) return std::nullopt;
  return Lattice{nearestIndex(xu, metrics.columnOffsets), yIndex};
}

// Returns the index of the path, not of the segment. Distances are measured after the row shift is
// removed from the pointer, so the stored points need no shift.
std::optional<std::size_t> GlyphHitTest::nearestPathSegment(const std::vector<GlyphPath>& paths, double x, double y,
                                                            double tolerance) const {
  if (!(scale > 0) || rows < 1 || paths.empty()) return std::nullopt;
  if (metrics.columnOffsets.empty() || metrics.rowOffsets.empty()) return std::nullopt;
  const double yu = y / scale;
  const std::int64_t row = std::clamp<std::int64_t>(GridMetrics::cellIndex(truncated(yu), metrics.rowOffsets), 0, rows - 1);
  const double xu = unshearedX(row, x, y);
  // The tolerance is a share of the average row height: 0.4 with 8 rows over 800 units allows 40
  // units.
  const double threshold = tolerance * static_cast<double>(last(metrics.rowOffsets)) / static_cast<double>(rows);

  const auto place = [&](const GlyphPath::Point& p) {
    const auto px = static_cast<std::size_t>(std::clamp<std::int64_t>(p.x, 0, static_cast<std::int64_t>(metrics.columnOffsets.size()) - 1));
    const auto py = static_cast<std::size_t>(std::clamp<std::int64_t>(p.y, 0, static_cast<std::int64_t>(metrics.rowOffsets.size()) - 1));
    return Point{static_cast<double>(metrics.columnOffsets[px]), static_cast<double>(metrics.rowOffsets[py])};
  };
  const auto distanceTo = [&](Point a, Point b) -> std::optional<double> {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A segment between coinciding points has no direction and would divide by zero. Skipping it
    // means a path with a single point is never hit.
    if (lengthSquared == 0) return std::nullopt;
    const double t = std::clamp(((xu - a.x) * dx + (yu - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(xu - (a.x + t * dx), yu - (a.y + t * dy));
  };

  std::optional<std::size_t> best;
  double bestDistance = INFINITY;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    const auto& points = paths[index].points;
    const std::size_t count = points.size();
    // Four points make four segments when closed, the last returning to the first, and three when
    // open.
    const std::size_t segments = count < 2 ? (paths[index].closed && count > 0 ? 1 : 0) : (paths[index].closed ? count : count - 1);
    for (std::size_t s = 0; s < segments; ++s) {
      const auto distance = distanceTo(place(points[s]), place(points[(s + 1) % count]));
      // The strict comparison keeps the earlier path when two are equally near.
      if (distance && *distance < bestDistance) {
        bestDistance = *distance;
        best = index;
      }
    }
  }
  if (best && bestDistance <= threshold) return best;
  return std::nullopt;
}

std::optional<GlyphHitTest::EdgeHit> GlyphHitTest::edgeHit(std::optional<Edge> preferred, const EdgeAcceptance& accept, double x,
                                                           double y) const {
  const auto under = cell(x, y);
  if (!under) return std::nullopt;
  const auto c = static_cast<std::size_t>(under->column);
  const auto r = static_cast<std::size_t>(under->row);
  const double xu = unshearedX(under->row, x, y);
  const double yu = y / scale;
  const double left = static_cast<double>(metrics.columnOffsets[c]);
  const double right = left + static_cast<double>(metrics.columnInkWidths[c]);
  const double top = static_cast<double>(metrics.rowOffsets[r]);
  const double bottom = top + static_cast<double>(metrics.rowInkHeights[r]);
  const double dl = xu - left, dr = right - xu, dt = yu - top, db = bottom - yu;

  // A right edge is reported as the left edge of the next column, and a bottom edge as the top of
  // the next row, so each shared edge has one name. The reported index can therefore equal the
  // column or row count, which accept has to expect.
  const EdgeHit vertical = dl <= dr ? EdgeHit{Edge::left, under->column, under->row} : EdgeHit{Edge::left, under->column + 1, under->row};
  const EdgeHit horizontal = dt <= db ? EdgeHit{Edge::top, under->column, under->row} : EdgeHit{Edge::top, under->column, under->row + 1};
  const double nx = std::min(dl, dr) / std::max<double>(1, static_cast<double>(metrics.columnInkWidths[c]));
  const double ny = std::min(dt, db) / std::max<double>(1, static_cast<double>(metrics.rowInkHeights[r]));

  // Nearness is relative to the ink size. In a cell 100 wide and 200 high, 20 units from the left
  // gives 0.2 and 30 from the top gives 0.15, so the horizontal edge is tried first. A tie tries
  // the vertical one first.
  std::vector<EdgeHit> candidates = ny >= nx ? std::vector<EdgeHit>{vertical, horizontal} : std::vector<EdgeHit>{horizontal, vertical};
  for (const EdgeHit& candidate : candidates) {
    // With a preference the other direction is never tried, even when it is nearer.
    if (preferred && candidate.edge != *preferred) continue;
    if (accept(candidate.edge, candidate.column, candidate.row)) return candidate;
  }
  return std::nullopt;
}

// Rounds to the nearest whole cell: at scale 0.5 a cell is 50 points, so a drag of 80 points
// counts as 2 steps. A scale that isn't positive gives 0.
std::int64_t GlyphHitTest::dragSteps(Axis axis, double dx, double dy, double scale) {
  const double perCell = scale * unitsPerCell;
  if (!(perCell > 0)) return 0;
  return Saturating::fromDouble(std::round((axis == Axis::row ? dy : dx) / perCell));
}

// A stroke wins over a shape region, and a region over a plain ink cell. The point must lie in a
// cell even for a stroke, despite the stroke's tolerance.
std::optional<GlyphSelection> GlyphHitTest::selectionAt(const PixelGrid& grid, double x, double y) const {
  const auto under = cell(x, y);
  if (!under) return std::nullopt;
  if (const auto path = nearestPathSegment(grid.paths, x, y, 0.4)) return GlyphSelection::path(*path);
  if (const auto region = grid.topRegionIndex(under->column, under->row)) return GlyphSelection::shape(grid.regions[*region]);
  if (grid.isInk(under->column, under->row)) {
    // The region is built just for the selection and is not added to the grid.
    ShapeRegion single;
    single.x = under->column;
    single.y = under->row;
    single.style = grid.style(under->column, under->row);
    return GlyphSelection::shape(single);
  }
  return std::nullopt;
}

std::vector<GlyphHitTest::Corner> GlyphHitTest::regionOutline(const CellRect& rect, bool withOverhang) const {
  // Limited by the measured sizes as well as the grid counts, because the lookups below index the
  // lists unchecked.
  const auto inside = CellRect::clampedToGrid(std::min<std::int64_t>(columns, static_cast<std::int64_t>(metrics.columnInkWidths.size())),
                                              std::min<std::int64_t>(rows, static_cast<std::int64_t>(metrics.rowInkHeights.size())), rect);
  if (!inside) return {};
  const auto [x, y, w, h] = *inside;
  const auto at = [](const std::vector<std::int64_t>& list, std::int64_t i) {
    return static_cast<double>(list[static_cast<std::size_t>(i)]);
  };
  const double left = at(metrics.columnOffsets, x);
  // The right side ends with the last column's ink, leaving out a gap after it.
  const double right = at(metrics.columnOffsets, x + w - 1) + at(metrics.columnInkWidths, x + w - 1);
  const double top = at(metrics.rowOffsets, y);
  const double bottom = at(metrics.rowOffsets, y + h - 1) + at(metrics.rowInkHeights, y + h - 1);
  const double st = boundaryShift(y);
  const double sb = boundaryShift(y + h);
  const double o = withOverhang ? static_cast<double>(leadingOverhangUnits) : 0;
  // Each corner is paired with the diagonally opposite cell of the rectangle. For x 2, y 3, width
  // 4 and height 2, the top left corner carries cell (5, 4). The top corners use the shift of
  // boundary y and the bottom ones that of y + h, so the outline can lean.
  return {
      Corner{Point{(o + left + st) * scale, top * scale}, GridCell{x + w - 1, y + h - 1}},
      Corner{Point{(o + right + st) * scale, top * scale}, GridCell{x, y + h - 1}},
      Corner{Point{(o + left + sb) * scale, bottom * scale}, GridCell{x + w - 1, y}},
      Corner{Point{(o + right + sb) * scale, bottom * scale}, GridCell{x, y}},
  };
}

}  // namespace kadrill
