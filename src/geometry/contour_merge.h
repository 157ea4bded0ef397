#pragma once
// The exact merge of touching cell contours: horizontal and vertical straight edges that coincide
// with opposite directions cancel, collinear runs join, and curves and diagonal edges pass
// through untouched, so the merged outline keeps every quadratic curve of the cell shapes.
// Nothing is intersected: shapes that overlap, or meet along a curve or a diagonal, stay
// separate loops.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

// One directed edge of an input contour; with a control point it is the quadratic curve from a
// to b, without one a straight edge.
struct UnionEdge {
  Point a;
  Point b;
  std::optional<Point> control;

  friend bool operator==(const UnionEdge&, const UnionEdge&) = default;
};

// One elementary piece of a horizontal or vertical line after cancellation: `fixed` is the
// constant coordinate (x of a vertical line, y of a horizontal one), lo < hi the extent along
// the line, and net the signed count of input edges covering it (+1 per edge towards increasing
// coordinate); never 0.
struct RawSegment {
  std::int64_t fixed = 0;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::int64_t net = 0;

  friend bool operator==(const RawSegment&, const RawSegment&) = default;
};

// Line coordinate → the positions along that line where some edge starts or ends.
using BreakpointMap = std::map<std::int64_t, std::set<std::int64_t>>;

// The outline of the union of touching contours (each closed, every off-curve point between two
// on-curve points, ink on the right of travel), loops in the order they were started.
Contours mergeContours(const Contours& contours);

// Records an edge end point: y under column line x, and x under row line y.
void addBreakpoint(std::int64_t x, std::int64_t y, BreakpointMap& byColumn, BreakpointMap& byRow);

// The net pieces of edges that are all vertical (x equal at both ends) or all horizontal, split
// at every breakpoint on their line, ordered by (fixed, lo).
std::vector<RawSegment> netSegments(const std::vector<UnionEdge>& edges, bool vertical, const BreakpointMap& byColumn,
                                    const BreakpointMap& byRow);

}  // namespace kadrill::OutlineBuilder
