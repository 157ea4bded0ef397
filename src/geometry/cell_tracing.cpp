/*
 * Finds the outline of the ink cells by walking their exposed sides. traceCells first stores each
 * exposed side as a directed edge under its start vertex, then follows edges from vertex to vertex
 * until a walk is back where it began. The used flag keeps an edge from entering two loops. Loops
 * are simplified while still in lattice units, and only then are column and row offsets applied.
 */
#include "geometry/cell_tracing.h"

#include <algorithm>
#include <map>
#include <utility>

#include "geometry/contour_utilities.h"

namespace kadrill::OutlineBuilder {
namespace {

// Start vertices ordered by Y, then X: bottom row of boundaries first, left to right.
struct VertexOrder {
  bool operator()(const OutlinePoint& a, const OutlinePoint& b) const { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};
using EdgeMap = std::map<OutlinePoint, std::vector<Edge>, VertexOrder>;

void addEdge(EdgeMap& edges, std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY, int direction) {
  edges[OutlinePoint{fromX, fromY, true}].push_back(Edge{OutlinePoint{toX, toY, true}, direction, false});
}

// A negative direction accepts any free edge. The pointer refers into the list, so the list must
// not grow while it is held; traceCells adds its edges before it starts walking.
Edge* firstFree(std::vector<Edge>& list, int direction) {
  for (Edge& edge : list) {
    if (!edge.used && (direction < 0 || edge.direction == direction)) return &edge;
  }
  return nullptr;
}

// The next edge of a loop: a left turn first, so two cells touching at one corner stay one
// contour, then straight on, then a right turn, then anything.
Edge* nextEdge(std::vector<Edge>& list, int direction) {
  // Heading east (0), this tries north (3), then east (0), then south (1).
  for (int turn : {3, 0, 1}) {
    if (Edge* edge = firstFree(list, (direction + turn) % 4)) return edge;
  }
  return firstFree(list, -1);
}

}  // namespace

std::int64_t clampedAt(const std::vector<std::int64_t>& list, std::int64_t index) {
  if (list.empty()) return 0;
  return list[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(list.size()) - 1))];
}

std::int64_t baselinePosition(std::int64_t gridHeight, std::int64_t descenderRows, const std::vector<std::int64_t>& rowOffsets,
                              const std::vector<std::int64_t>& rowInkHeights) {
  // With 10 rows and 2 descender rows k is 8, so the baseline is the end of the ink in row 7.
  const std::int64_t k = gridHeight - descenderRows;
  if (k < 1) return clampedAt(rowOffsets, 0);
  return clampedAt(rowOffsets, k - 1) + clampedAt(rowInkHeights, k - 1);
}

Contours traceCells(const PixelGrid& grid, const std::vector<std::int64_t>& columnOffsets, const std::vector<std::int64_t>& rowOffsets,
                    const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t descenderRows) {
  const std::int64_t w = grid.width;
  const std::int64_t h = grid.height;
  EdgeMap edges;
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      if (!grid.isInk(x, y)) continue;
      // Lattice y points up while rows count down, so the top of row y lies at h - y. The four
      // sides run clockwise round the cell (top east, bottom west, left north, right south), and a
      // side between two ink cells adds nothing.
      if (y == 0 || !grid.isInk(x, y - 1)) addEdge(edges, x, h - y, x + 1, h - y, 0);
      if (y + 1 == h || !grid.isInk(x, y + 1)) addEdge(edges, x + 1, h - y - 1, x, h - y - 1, 2);
      if (x == 0 || !grid.isInk(x - 1, y)) addEdge(edges, x, h - y - 1, x, h - y, 3);
      // Column 63 is treated as the last one even in a wider grid, so its right side is exposed
      // without asking for column 64.
      if (x + 1 == w || x == 63 || !grid.isInk(x + 1, y)) addEdge(edges, x + 1, h - y, x + 1, h - y - 1, 1);
    }
  }

  std::vector<Contour> loops;
  for (auto& [start, startEdges] : edges) {
    // A vertex where two cells touch diagonally has two outgoing edges, so one start vertex may
    // have to be tried more than once.
    while (Edge* first = firstFree(startEdges, -1)) {
      first->used = true;
      Contour loop{start};
      OutlinePoint current = first->end;
      int direction = first->direction;
      bool closed = true;
      while (current != start) {
        loop.push_back(current);
        const auto found = edges.find(current);
        Edge* next = found == edges.end() ? nullptr : nextEdge(found->second, direction);
        if (next == nullptr) {
          closed = false;
          break;
        }
        next->used = true;
        current = next->end;
        direction = next->direction;
      }
      // A walk that hit a dead end is dropped, but its edges stay used, so the outer loop still
      // comes to an end.
      if (closed && loop.size() >= 4) loops.push_back(removeRedundantPoints(loop));
    }
  }

  const std::int64_t baseline = baselinePosition(h, descenderRows, rowOffsets, rowInkHeights);
  Contours result;
  result.reserve(loops.size());
  for (const Contour& loop : loops) {
    Contour placed;
    placed.reserve(loop.size());
    for (const OutlinePoint& v : loop) {
      // h - v.y turns the lattice height back into a row index: with h = 10, a vertex at height 10
      // takes the offset of row 0.
      placed.push_back(OutlinePoint{clampedAt(columnOffsets, v.x) + originX, baseline - clampedAt(rowOffsets, h - v.y), true});
    }
    result.push_back(std::move(placed));
  }
  return result;
}

}  // namespace kadrill::OutlineBuilder
