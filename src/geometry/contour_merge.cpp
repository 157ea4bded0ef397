/*
 * Joins contours that touch or overlap along common lines by cancelling edges that run in opposite
 * directions. mergeContours separates axis-parallel edges from curves and diagonals, netSegments
 * sums the directions on each line, joinRuns glues the surviving pieces together, and the result
 * is chained into loops through matching end points. Curves and diagonals pass through unsplit and
 * uncancelled, though their ends do break up the axis-parallel lines. No crossing points are
 * computed, so edges can only link where their integer end points are equal.
 */
#include "geometry/contour_merge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "geometry/contour_utilities.h"

namespace kadrill::OutlineBuilder {
namespace {

using PointSet = std::unordered_set<Point>;

Point keyOf(const OutlinePoint& p) { return {p.x, p.y}; }

// Splits the contours into axis-parallel straight edges and everything else (curves and
// diagonals), both in the order they are met.
void collectEdges(const Contours& contours, std::vector<UnionEdge>& axisEdges, std::vector<UnionEdge>& otherEdges) {
  for (const Contour& contour : contours) {
    const std::size_t n = contour.size();
    if (n < 2) continue;
    // The walk has to begin at an on-curve point, because each edge starts at one; a contour
    // without any is skipped.
    std::size_t i = 0;
    while (i < n && !contour[i].onCurve) ++i;
    if (i == n) continue;
    // Counts points rather than edges: a curve uses up two, its start and its control point. The
    // index wraps, so the closing edge is included.
    for (std::size_t consumed = 0; consumed < n;) {
      const std::size_t j = (i + 1) % n;
      if (!contour[j].onCurve) {
        // The point after a control point is taken as the end of the curve without a check, so the
        // contours must have an on-curve point between any two control points.
        const std::size_t k = (j + 1) % n;
        otherEdges.push_back(UnionEdge{keyOf(contour[i]), keyOf(contour[k]), keyOf(contour[j])});
        consumed += 2;
        i = k;
        continue;
      }
      const UnionEdge edge{keyOf(contour[i]), keyOf(contour[j]), std::nullopt};
      // An edge whose two ends are equal lands here as well. In netSegments its two deltas fall on
      // the same coordinate and cancel, so it leaves no piece.
      if (edge.a.x == edge.b.x || edge.a.y == edge.b.y) {
        axisEdges.push_back(edge);
      } else {
        otherEdges.push_back(edge);
      }
      consumed += 1;
      i = j;
    }
  }
}

// Joins consecutive pieces of one line into straight edges. A run continues only with the same
// sign of net, without a gap, and not across a point where some edge of the other orientation,
// a curve or a diagonal starts or ends.
void joinRuns(const std::vector<RawSegment>& pieces, bool vertical, const PointSet& stops, std::vector<UnionEdge>& out) {
  const auto at = [vertical](std::int64_t fixed, std::int64_t along) { return vertical ? Point{fixed, along} : Point{along, fixed}; };
  for (std::size_t i = 0; i < pieces.size();) {
    const RawSegment& first = pieces[i];
    const bool positive = first.net > 0;
    std::int64_t end = first.hi;
    std::size_t next = i + 1;
    while (next < pieces.size()) {
      const RawSegment& piece = pieces[next];
      // Looking only at the next piece is enough because netSegments returns the pieces sorted by
      // line and then by position.
      if (piece.fixed != first.fixed || (piece.net > 0) != positive || piece.lo != end) break;
      // Without this stop, a vertex in the middle of a run would vanish, and an edge starting or
      // ending there would find no partner in mergeContours.
      if (!stops.empty() && stops.contains(at(first.fixed, end))) break;
      end = piece.hi;
      ++next;
    }
    const Point from = at(first.fixed, first.lo);
    const Point to = at(first.fixed, end);
    // Only the sign of net survives: it sets the direction of the edge, and a net of 2 still gives
    // a single edge.
    out.push_back(positive ? UnionEdge{from, to, std::nullopt} : UnionEdge{to, from, std::nullopt});
    i = next;
  }
}

double angleOf(std::int64_t dx, std::int64_t dy) {
  const double x = static_cast<double>(dx);
  const double y = static_cast<double>(dy);
  const double length = std::sqrt(x * x + y * y);
  if (length < 1e-9) return 0.0;
  return std::atan2(y / length, x / length);
}

// Straight on first, then the smallest clockwise turn; a U-turn before any counter-clockwise
// turn. Ties keep the earlier candidate.
std::size_t chooseNext(const UnionEdge& incoming, const std::vector<std::size_t>& candidates, const std::vector<UnionEdge>& edges) {
  // A curve arrives along the line from its control point to its end and leaves along the line
  // from its start to its control point, so those directions stand in for the chord.
  const Point inFrom = incoming.control.value_or(incoming.a);
  const double angleIn = angleOf(incoming.b.x - inFrom.x, incoming.b.y - inFrom.y);
  std::size_t best = candidates.front();
  double bestTurn = 0.0;
  bool first = true;
  for (std::size_t index : candidates) {
    const UnionEdge& edge = edges[index];
    const Point outTo = edge.control.value_or(edge.b);
    const double angleOut = angleOf(outTo.x - edge.a.x, outTo.y - edge.a.y);
    // fmod keeps the sign of its first argument, so negative turns are lifted into the range from
    // 0 to 2 pi. Arriving eastwards (angle 0), an edge going south (-pi/2) gives a turn of pi/2
    // and one going north gives 3 pi/2, so south wins.
    double turn = std::fmod(angleIn - angleOut, 2 * std::numbers::pi);
    if (turn < 0) turn += 2 * std::numbers::pi;
    if (first || turn < bestTurn) {
      best = index;
      bestTurn = turn;
      first = false;
    }
  }
  return best;
}

}  // namespace

// Each point is filed both ways because a vertical line looks up its breaks by x and a horizontal
// one by y.
void addBreakpoint(std::int64_t x, std::int64_t y, BreakpointMap& byColumn, BreakpointMap& byRow) {
  byColumn[x].insert(y);
  byRow[y].insert(x);
}

// Sums the directions of the edges on each line and returns the stretches where the sum is not
// zero. Every edge must have the orientation given by vertical, since the line is read from the
// start point alone. With one edge going up 0..100 and another going down 150..50 on the same
// line, the sums are +1 on 0..50, 0 on 50..100 and -1 on 100..150, so two pieces remain.
std::vector<RawSegment> netSegments(const std::vector<UnionEdge>& edges, bool vertical, const BreakpointMap& byColumn,
                                    const BreakpointMap& byRow) {
  struct Span {
    std::int64_t lo;
    std::int64_t hi;
    std::int64_t dir;
  };
  std::map<std::int64_t, std::vector<Span>> lines;
  for (const UnionEdge& edge : edges) {
    const std::int64_t key = vertical ? edge.a.x : edge.a.y;
    const std::int64_t from = vertical ? edge.a.y : edge.a.x;
    const std::int64_t to = vertical ? edge.b.y : edge.b.x;
    lines[key].push_back(Span{std::min(from, to), std::max(from, to), to > from ? 1 : -1});
  }

  const BreakpointMap& sameLine = vertical ? byColumn : byRow;
  std::vector<RawSegment> pieces;
  for (const auto& [key, spans] : lines) {
    std::set<std::int64_t> breakpoints;
    std::int64_t minLo = spans.front().lo;
    std::int64_t maxHi = spans.front().hi;
    for (const Span& span : spans) {
      breakpoints.insert(span.lo);
      breakpoints.insert(span.hi);
      minLo = std::min(minLo, span.lo);
      maxHi = std::max(maxHi, span.hi);
    }
    // Vertices from other edges on this line also split it, but only strictly inside its extent,
    // so nothing is added beyond the outermost span ends.
    if (const auto found = sameLine.find(key); found != sameLine.end()) {
      for (std::int64_t p : found->second)
        if (minLo < p && p < maxHi) breakpoints.insert(p);
    }
    if (breakpoints.size() < 2) continue;

    // Each span adds its direction where it begins and takes it away where it ends, so a running
    // sum gives the net for each stretch. Both ends of each span are breakpoints, so the sweep
    // below misses no change.
    std::map<std::int64_t, std::int64_t> delta;
    for (const Span& span : spans) {
      delta[span.lo] += span.dir;
      delta[span.hi] -= span.dir;
    }
    std::int64_t running = 0;
    for (auto it = breakpoints.begin(); std::next(it) != breakpoints.end(); ++it) {
      if (const auto found = delta.find(*it); found != delta.end()) running += found->second;
      if (running != 0) pieces.push_back(RawSegment{key, *it, *std::next(it), running});
    }
  }
  return pieces;
}

Contours mergeContours(const Contours& contours) {
  std::vector<UnionEdge> axisEdges;
  std::vector<UnionEdge> otherEdges;
  collectEdges(contours, axisEdges, otherEdges);

  BreakpointMap byColumn;
  BreakpointMap byRow;
  for (const std::vector<UnionEdge>* list : {&axisEdges, &otherEdges}) {
    for (const UnionEdge& edge : *list) {
      addBreakpoint(edge.a.x, edge.a.y, byColumn, byRow);
      addBreakpoint(edge.b.x, edge.b.y, byColumn, byRow);
    }
  }

  std::vector<UnionEdge> verticalEdges;
  std::vector<UnionEdge> horizontalEdges;
  for (const UnionEdge& edge : axisEdges) (edge.a.x == edge.b.x ? verticalEdges : horizontalEdges).push_back(edge);
  // The breakpoint maps must be complete before this, with the ends of curves and diagonals
  // included, so that the lines are split wherever another edge may attach.
  const std::vector<RawSegment> verticalPieces = netSegments(verticalEdges, true, byColumn, byRow);
  const std::vector<RawSegment> horizontalPieces = netSegments(horizontalEdges, false, byColumn, byRow);

  // Where a run of one orientation must stop: the ends of the pieces of the other orientation
  // and of every curve and diagonal.
  PointSet horizontalVertices;
  PointSet verticalVertices;
  // The stops come from the netted pieces, not the input edges, so a side that cancelled leaves
  // none. For two equal cells stacked at y 0..100 and 100..200, the shared side is gone and their
  // left sides join into one edge 0..200.
  for (const RawSegment& piece : horizontalPieces) {
    horizontalVertices.insert({piece.lo, piece.fixed});
    horizontalVertices.insert({piece.hi, piece.fixed});
  }
  for (const RawSegment& piece : verticalPieces) {
    verticalVertices.insert({piece.fixed, piece.lo});
    verticalVertices.insert({piece.fixed, piece.hi});
  }
  for (const UnionEdge& edge : otherEdges) {
    for (const Point& p : {edge.a, edge.b}) {
      horizontalVertices.insert(p);
      verticalVertices.insert(p);
    }
  }

  std::vector<UnionEdge> edges;
  joinRuns(verticalPieces, true, horizontalVertices, edges);
  joinRuns(horizontalPieces, false, verticalVertices, edges);
  edges.insert(edges.end(), otherEdges.begin(), otherEdges.end());

  // Several edges can start at one point, so each point keeps a list of indices; the indices hold
  // only while edges is left unchanged.
  std::unordered_map<Point, std::vector<std::size_t>> startMap;
  for (std::size_t i = 0; i < edges.size(); ++i) startMap[edges[i].a].push_back(i);

  Contours result;
  std::vector<bool> visited(edges.size(), false);
  std::vector<std::size_t> candidates;
  for (std::size_t startIndex = 0; startIndex < edges.size(); ++startIndex) {
    if (visited[startIndex]) continue;
    const Point start = edges[startIndex].a;
    std::vector<std::size_t> loop;
    std::size_t current = startIndex;
    while (true) {
      visited[current] = true;
      loop.push_back(current);
      const Point end = edges[current].b;
      // The loop closes at the first return to its start, even if other unvisited edges leave from
      // there; those begin loops of their own later.
      if (end == start) break;
      const auto found = startMap.find(end);
      if (found == startMap.end()) break;
      candidates.clear();
      for (std::size_t index : found->second)
        if (!visited[index]) candidates.push_back(index);
      if (candidates.empty()) break;
      // The turn rule is needed only where contours meet at a point and more than one unvisited
      // edge leaves it.
      current = candidates.size() == 1 ? candidates.front() : chooseNext(edges[current], candidates, edges);
    }
    // A single edge encloses no area, so it gives no contour.
    if (loop.size() < 2) continue;
    Contour contour;
    for (std::size_t index : loop) {
      const UnionEdge& edge = edges[index];
      // Only the start and the control point are written, since the end of an edge is the start of
      // the next.
      contour.push_back(OutlinePoint{edge.a.x, edge.a.y, true});
      if (edge.control) contour.push_back(OutlinePoint{edge.control->x, edge.control->y, false});
    }
    // Runs that were stopped at a vertex can leave points in the middle of a straight side, which
    // are removed here.
    result.push_back(removeCollinearPoints(contour));
  }
  return result;
}

}  // namespace kadrill::OutlineBuilder
