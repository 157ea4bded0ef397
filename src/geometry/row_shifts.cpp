/*
 * Moves outline points sideways by a shift that varies with height, and separately grows or
 * shrinks contours in proportion to the ink size of the grid cells their edges run along. The row
 * shift rebuilds each contour point by point and adds points where straight edges cross row
 * boundaries, carrying an optional flat list of centres along in step. The coverage change picks
 * one growing side for the whole set, then gives the edge offsetter a distance for each edge. Both
 * parts convert y-up coordinates into row offsets that count downward, by subtracting y from the
 * baseline.
 */
#include "geometry/row_shifts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/cell_tracing.h"
#include "geometry/contour_utilities.h"
#include "model/grid_metrics.h"

namespace kadrill::OutlineBuilder {
namespace {

using Offsets = std::vector<std::int64_t>;

// The shift at a height, interpolated between the boundaries around it; a height above the top
// boundary takes the top shift, one below the bottom boundary the bottom shift.
class ShiftProfile {
 public:
  ShiftProfile(const Offsets& shifts, const Offsets& rowOffsets, std::int64_t baseline)
      : shifts_(shifts), rowOffsets_(rowOffsets), baseline_(baseline) {}

  // Takes the first band whose lower boundary is at or below the height, so row offsets must
  // ascend, and returns 0 with fewer than two offsets or fewer shifts than offsets. With offsets
  // 0, 10, 20, shifts 4, 2, 0 and baseline 20, y = 15 gives r = 5, band 0, t = 0.5 and a shift of
  // 3.
  std::int64_t at(std::int64_t y) const {
    const std::size_t n = rowOffsets_.size();
    if (n < 2 || shifts_.size() < n) return 0;
    const std::int64_t r = baseline_ - y;
    std::size_t s = n - 2;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (rowOffsets_[i + 1] >= r) {
        s = i;
        break;
      }
    }
    const std::int64_t span = rowOffsets_[s + 1] - rowOffsets_[s];
    double t = 0.0;
    // A band of no height keeps t at 0 and takes its upper shift, which avoids dividing by zero.
    if (span >= 1) {
      t = static_cast<double>(r - rowOffsets_[s]) / static_cast<double>(span);
      if (!(t > 0.0)) t = 0.0;
      if (t > 1.0) t = 1.0;
    }
    const double from = static_cast<double>(shifts_[s]);
    const double to = static_cast<double>(shifts_[s + 1]);
    return roundHalfAway(from + (to - from) * t);
  }

 private:
  // Held by reference, so the vectors must outlive the profile.
  const Offsets& shifts_;
  const Offsets& rowOffsets_;
  std::int64_t baseline_;
};

// N offsets bound N - 1 cells, so the last index is N - 2; five offsets allow 0 to 3. The floor of
// 0 keeps the clamp range valid for fewer than two offsets.
std::int64_t limitedIndex(std::int64_t index, std::size_t offsetCount) {
  const std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(offsetCount) - 2);
  return std::clamp<std::int64_t>(index, 0, last);
}

// A missing size counts as 0, which makes the offset distance of that edge 0 as well.
double sizeAt(const Offsets& sizes, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(sizes.size())) return 0.0;
  return static_cast<double>(sizes[static_cast<std::size_t>(index)]);
}

struct CoverageMetrics {
  const Offsets& columnOffsets;
  const Offsets& rowOffsets;
  const Offsets& columnInkWidths;
  const Offsets& rowInkHeights;
  std::int64_t originX;
  std::int64_t baseline;

  // The ink size of the cell an edge runs along: the column or row on the right-hand side of
  // travel for an axis-parallel edge, the mean of both sizes of the cell under its midpoint
  // for any other edge.
  double edgeSize(const OutlinePoint& a, const OutlinePoint& b) const {
    if (a.x == b.x && a.y != b.y) {
      std::int64_t c = GridMetrics::nearestBoundary(a.x - originX, columnOffsets);
      // Boundary c is the left side of column c. Going up, the right-hand side is column c; going
      // down, it is column c - 1.
      if (a.y >= b.y) c -= 1;
      return sizeAt(columnInkWidths, limitedIndex(c, columnOffsets.size()));
    }
    if (a.y == b.y && a.x != b.x) {
      std::int64_t r = GridMetrics::nearestBoundary(baseline - a.y, rowOffsets);
      // Rows count downward, so an edge going right has row r below it on its right, and one going
      // left has row r - 1 above it.
      if (a.x >= b.x) r -= 1;
      return sizeAt(rowInkHeights, limitedIndex(r, rowOffsets.size()));
    }
    const std::int64_t mx = (a.x + b.x) / 2;
    const std::int64_t my = (a.y + b.y) / 2;
    const std::int64_t c = limitedIndex(GridMetrics::cellIndex(mx - originX, columnOffsets), columnOffsets.size());
    const std::int64_t r = limitedIndex(GridMetrics::cellIndex(baseline - my, rowOffsets), rowOffsets.size());
    return (sizeAt(columnInkWidths, c) + sizeAt(rowInkHeights, r)) * 0.5;
  }
};

}  // namespace

RowShifted applyRowShifts(Contours&& contours, std::optional<std::vector<OutlinePoint>>&& centres, const Offsets& shifts,
                          const Offsets& rowOffsets, const Offsets& rowInkHeights, std::int64_t descenderRows) {
  // An empty shift list also passes this test, and the input is then moved through without a copy.
  if (std::all_of(shifts.begin(), shifts.end(), [](std::int64_t s) { return s == 0; })) return {std::move(contours), std::move(centres)};
  return applyRowShifts(std::as_const(contours), std::as_const(centres), shifts, rowOffsets, rowInkHeights, descenderRows);
}

RowShifted applyRowShifts(const Contours& contours, const std::optional<std::vector<OutlinePoint>>& centres, const Offsets& shifts,
                          const Offsets& rowOffsets, const Offsets& rowInkHeights, std::int64_t descenderRows) {
  if (std::all_of(shifts.begin(), shifts.end(), [](std::int64_t s) { return s == 0; })) return {contours, centres};

  const std::int64_t gridHeight = static_cast<std::int64_t>(rowOffsets.size()) - 1;
  const std::int64_t baseline = rowOffsets.empty() ? 0 : baselinePosition(gridHeight, descenderRows, rowOffsets, rowInkHeights);
  const ShiftProfile shift(shifts, rowOffsets, baseline);
  std::vector<std::int64_t> boundaries;
  for (std::int64_t offset : rowOffsets) boundaries.push_back(baseline - offset);

  RowShifted result;
  // The result has centres exactly when the input has them, even if the list is empty.
  if (centres) result.centres.emplace();
  const std::size_t centreCount = centres ? centres->size() : 0;
  // Centres form one flat list across all contours, so this running index of the contour's first
  // point links a point to its centre.
  std::size_t firstIndex = 0;
  std::vector<std::int64_t> crossed;
  for (const Contour& contour : contours) {
    const std::size_t n = contour.size();
    Contour rebuilt;
    rebuilt.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const OutlinePoint& p = contour[i];
      const OutlinePoint& q = contour[(i + 1) % n];
      const std::size_t pIndex = firstIndex + i;
      const std::size_t qIndex = firstIndex + (i + 1) % n;
      rebuilt.push_back(OutlinePoint{p.x + shift.at(p.y), p.y, p.onCurve});
      if (centres && pIndex < centreCount) {
        const OutlinePoint& c = (*centres)[pIndex];
        // A centre is shifted by the profile at its own height, which may differ from that of its
        // outline point.
        result.centres->push_back(OutlinePoint{c.x + shift.at(c.y), c.y, c.onCurve});
      }
      // Only straight, non-horizontal edges are split. The shift is linear within a band but can
      // bend at a boundary, so an edge needs a point at each boundary to follow it. The test also
      // keeps the division by q.y - p.y below from being by zero.
      if (!p.onCurve || !q.onCurve || p.y == q.y) continue;

      crossed.clear();
      const std::int64_t low = std::min(p.y, q.y);
      const std::int64_t high = std::max(p.y, q.y);
      // Strict comparisons leave out boundaries at the end points, which already have a vertex
      // there.
      for (std::int64_t y : boundaries)
        if (low < y && y < high) crossed.push_back(y);
      // Crossings must follow the direction of travel from p to q, or the rebuilt edge would
      // double back.
      if (q.y > p.y) {
        std::stable_sort(crossed.begin(), crossed.end());
      } else {
        std::stable_sort(crossed.begin(), crossed.end(), std::greater<>());
      }
      const bool withCentres = centres && pIndex < centreCount && qIndex < centreCount;
      for (std::int64_t y : crossed) {
        const double t = static_cast<double>(y - p.y) / static_cast<double>(q.y - p.y);
        const std::int64_t s = shift.at(y);
        // From (0, 0) to (10, 20), a boundary at y = 15 gives t = 0.75 and x = 7.5, rounded to 8
        // before the shift is added.
        rebuilt.push_back(OutlinePoint{roundHalfAway(static_cast<double>(p.x) + static_cast<double>(q.x - p.x) * t) + s, y, true});
        if (withCentres) {
          const OutlinePoint& cp = (*centres)[pIndex];
          const OutlinePoint& cq = (*centres)[qIndex];
          // The added centre reuses t, the shift and the boundary height of the added outline
          // point, so both lists grow together and stay aligned.
          result.centres->push_back(
              OutlinePoint{roundHalfAway(static_cast<double>(cp.x) + static_cast<double>(cq.x - cp.x) * t) + s, y, true});
        }
      }
    }
    firstIndex += n;
    result.contours.push_back(std::move(rebuilt));
  }
  return result;
}

Contours applyCoverage(const Contours& contours, const Offsets& columnOffsets, const Offsets& rowOffsets, const Offsets& columnInkWidths,
                       const Offsets& rowInkHeights, std::int64_t originX, std::int64_t baseline, double coverage, double cap) {
  if (contours.empty()) return {};
  // Derived once from all contours together, so every contour is offset by the same rule.
  const double side = inkGrowingSide(contours);
  Contours result;
  result.reserve(contours.size());
  for (const Contour& contour : contours)
    result.push_back(
        applyCoverageToContour(contour, columnOffsets, rowOffsets, columnInkWidths, rowInkHeights, originX, baseline, side, coverage, cap));
  return result;
}

Contour applyCoverageToContour(const Contour& contour, const Offsets& columnOffsets, const Offsets& rowOffsets,
                               const Offsets& columnInkWidths, const Offsets& rowInkHeights, std::int64_t originX, std::int64_t baseline,
                               double side, double coverage, double cap) {
  const std::size_t n = contour.size();
  if (n < 3) return contour;
  const CoverageMetrics metrics{columnOffsets, rowOffsets, columnInkWidths, rowInkHeights, originX, baseline};
  // Half the change goes to each edge, because a stroke has two opposite edges. Coverage 1.2 on an
  // ink size of 100 gives 10 per edge.
  const double d0 = (coverage - 1.0) * 0.5;
  const auto distance = [&](const OutlinePoint& a, const OutlinePoint& b) {
    const double size = metrics.edgeSize(a, b);
    // The cap limits shrinking only: with size 100, coverage 0.6 and cap 0.1, -20 becomes -10,
    // while growth has no limit here.
    return std::max(d0 * size, -cap * size);
  };
  return offsetContourByEdge(contour, side, distance);
}

}  // namespace kadrill::OutlineBuilder
