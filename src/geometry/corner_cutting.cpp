/*
 * Cuts corners in two passes that cutCorners runs in order. The first handles points where a curve
 * meets a straight edge: isCorner finds them, cutCurveLineCorner computes each replacement and
 * cutContourCorners splices them in. The second sends the result through applyCornerCuts, which
 * asks a rule for each cut, shortens cuts that do not fit, emits the new points and drops repeats.
 * A reference contour goes through the same steps beside its contour, because the two are matched
 * by index and must keep equal point counts.
 */
#include "geometry/corner_cutting.h"

#include <algorithm>
#include <cmath>

#include "geometry/contour_utilities.h"
#include "geometry/vector2.h"

namespace kadrill::OutlineBuilder {
namespace {

// Which of the two radii an edge of this direction uses: the horizontal one when the edge runs
// at most 45 degrees off the horizontal.
bool mostlyHorizontal(Vector2 u) { return std::abs(u.y) <= std::abs(u.x); }

// The per-point emission, decided once so that a contour and its reference produce lists of the
// same length.
struct Emission {
  // Distance cut back along the incoming edge; below 1 that side stays uncut.
  std::int64_t in = 0;
  // Distance cut forward along the outgoing edge, with the same threshold.
  std::int64_t out = 0;
  bool curved = false;
};

// The number of points emitted depends on the plan alone, never on coordinates: one for an uncut
// point, otherwise two, or three when curved with both sides cut. Corner (100,0) between (0,0) and
// (100,100) with 20 on both sides and curved gives (80,0), the control point (100,0) and (100,20).
std::vector<OutlinePoint> emit(const Contour& points, const std::vector<Emission>& plan) {
  const std::size_t n = points.size();
  std::vector<OutlinePoint> result;
  result.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& c = points[i];
    const OutlinePoint& q = points[(i + 1) % n];
    const Emission& e = plan[i];
    if (e.in < 1 && e.out < 1) {
      result.push_back(c);
      continue;
    }
    const Vector2 u1 = unitDirection(p, c);
    const Vector2 u2 = unitDirection(c, q);
    if (e.in >= 1) {
      const Vector2 a = toVector2(c) - u1 * static_cast<double>(e.in);
      result.push_back(roundedPoint(a.x, a.y, true));
    } else {
      // With only the outgoing side cut, the corner itself stands in for the missing start point.
      result.push_back(c);
    }
    if (e.in >= 1 && e.out >= 1 && e.curved) result.push_back({c.x, c.y, false});
    if (e.out >= 1) {
      const Vector2 b = toVector2(c) + u2 * static_cast<double>(e.out);
      result.push_back(roundedPoint(b.x, b.y, true));
    } else {
      result.push_back(c);
    }
  }
  return result;
}

// Share of a starting radius that fits: r0 × len / s, truncating.
std::int64_t fitted(std::int64_t r0, std::int64_t len, std::int64_t s) {
  using Wide = __int128;
  // The product is formed in 128 bits as it may exceed 64. Truncating keeps the two shares of an
  // edge within its length: radii 30 and 50 on a length of 60 become 22 and 37, together 59. The
  // caller ensures that s is above 0.
  return static_cast<std::int64_t>(Wide{r0} * len / s);
}

std::vector<std::size_t> cornersOf(const Contour& contour) {
  std::vector<std::size_t> corners;
  const std::size_t n = contour.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (isCorner(contour, i, n)) corners.push_back(i);
  }
  return corners;
}

// The points of a contour less consecutive duplicates and a closing duplicate, judged on the
// reference (of the same length).
Contour withoutRepeats(const Contour& points, const Contour& reference) {
  const std::size_t n = reference.size();
  // The size test keeps a single point from being taken for its own closing duplicate.
  bool repeats = n >= 2 && reference[n - 1] == reference[0];
  for (std::size_t i = 1; i < n && !repeats; ++i) repeats = reference[i] == reference[i - 1];
  if (!repeats) return points;

  std::vector<std::size_t> kept;
  kept.reserve(reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    if (kept.empty() || reference[i] != reference[kept.back()]) kept.push_back(i);
  }
  // One removal is enough: neighbours in the kept list differ, so the point before the removed one
  // cannot equal the first.
  if (kept.size() >= 2 && reference[kept.back()] == reference[kept.front()]) kept.pop_back();

  Contour result;
  result.reserve(kept.size());
  // Indices chosen on the reference pick from the contour, so points that coincide only in the
  // contour stay and the counts remain parallel.
  for (std::size_t i : kept) result.push_back(points[i]);
  return result;
}

}  // namespace

const Contour& referenceFor(std::size_t contourIndex, const Contour& contour, const Contours* references) {
  // The equal size is what lets callers use one index for both contours. The result refers to one
  // of the arguments, so they must outlive it.
  if (references != nullptr && contourIndex < references->size() && (*references)[contourIndex].size() == contour.size()) {
    return (*references)[contourIndex];
  }
  return contour;
}

Contour applyCornerCuts(std::size_t contourIndex, const Contour& contour, const Contours* references, const CornerRule& rule) {
  const std::size_t n = contour.size();
  if (n < 3) return contour;
  const Contour& reference = referenceFor(contourIndex, contour, references);

  // No cut at any point (a square pixel, most often): the contour itself, less its repeated
  // points, without the planning below.
  bool anyCut = false;
  // The rule may be asked twice for the same point, here and when the cuts are stored, so it has
  // to give the same answer each time.
  for (std::size_t i = 0; i < n && !anyCut; ++i) {
    const CornerCut cut = rule(i);
    anyCut = cut.radiusX > 0 || cut.radiusY > 0;
  }
  if (!anyCut) return withoutRepeats(contour, reference);

  std::vector<CornerCut> cuts(n);
  // Stays true while both radii agree at every point; edge direction then no longer matters and rx
  // serves for both.
  bool single = true;
  for (std::size_t i = 0; i < n; ++i) {
    cuts[i] = rule(i);
    if (cuts[i].radiusX != cuts[i].radiusY) single = false;
  }
  std::vector<std::int64_t> rx(n), ry(n);
  for (std::size_t i = 0; i < n; ++i) {
    rx[i] = std::max<std::int64_t>(cuts[i].radiusX, 0);
    ry[i] = single ? rx[i] : std::max<std::int64_t>(cuts[i].radiusY, 0);
  }
  // Shares are computed from these untouched starting values, so shortening on one edge does not
  // distort the share on the next.
  const std::vector<std::int64_t> rx0 = rx;
  const std::vector<std::int64_t> ry0 = ry;

  // Shorten the cuts that do not fit along their edge, each in proportion to its starting value.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const std::int64_t len = roundHalfAway(length(toVector2(reference[j]) - toVector2(reference[i])));
    const bool horizontal = single || reference[i].y == reference[j].y;
    std::vector<std::int64_t>& r = horizontal ? rx : ry;
    const std::vector<std::int64_t>& r0 = horizontal ? rx0 : ry0;
    const std::int64_t s = r0[i] + r0[j];
    if (s > 0 && len < s) {
      // Every point borders two edges and keeps the smaller result. Radii of 50 at both ends of an
      // edge of 60 shrink to 30; if the next edge is 40 long with 50 at its far end too, the
      // shared point drops to 20.
      r[i] = std::min(r[i], fitted(r0[i], len, s));
      r[j] = std::min(r[j], fitted(r0[j], len, s));
    }
  }
  if (single) ry = rx;

  // Which radius each side of a point takes is read from the reference's directions.
  std::vector<Emission> plan(n);
  for (std::size_t i = 0; i < n; ++i) {
    const OutlinePoint& p = reference[(i + n - 1) % n];
    const OutlinePoint& c = reference[i];
    const OutlinePoint& q = reference[(i + 1) % n];
    // The condition groups as (single || mostlyHorizontal(...)), so with a single radius no
    // direction is computed.
    plan[i].in = single || mostlyHorizontal(unitDirection(p, c)) ? rx[i] : ry[i];
    plan[i].out = single || mostlyHorizontal(unitDirection(c, q)) ? rx[i] : ry[i];
    plan[i].curved = cuts[i].curved;
  }

  const std::vector<OutlinePoint> emitted = emit(contour, plan);
  // Equal addresses mean the contour is its own reference, so a second identical emission is
  // saved.
  if (&reference == &contour) return withoutRepeats(emitted, emitted);
  return withoutRepeats(emitted, emit(reference, plan));
}

Contour cutLineCorners(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t radius, bool curved) {
  const std::size_t n = contour.size();
  // The rule captures locals by reference, which holds because applyCornerCuts only calls it
  // before returning. Points that are off-curve or next to a control point get an empty cut.
  return applyCornerCuts(contourIndex, contour, references, [&](std::size_t i) {
    const bool straight = contour[i].onCurve && contour[(i + n - 1) % n].onCurve && contour[(i + 1) % n].onCurve;
    return straight ? CornerCut{radius, radius, curved} : CornerCut{};
  });
}

Contours cutLineCornersAll(const Contours& contours, const Contours* references, std::int64_t radius, bool curved) {
  Contours result;
  result.reserve(contours.size());
  for (std::size_t k = 0; k < contours.size(); ++k) result.push_back(cutLineCorners(k, contours[k], references, radius, curved));
  return result;
}

bool isCorner(const Contour& contour, std::size_t i, std::size_t n) {
  if (n < 3 || contour.size() < n || i >= n) return false;
  const OutlinePoint& p2 = contour[(i + n - 2) % n];
  const OutlinePoint& p = contour[(i + n - 1) % n];
  const OutlinePoint& c = contour[i];
  const OutlinePoint& q = contour[(i + 1) % n];
  // Requires the sequence curve start, control point, corner, straight edge end. Only the end of a
  // curve matches, so curve starts are found on the reversed contour.
  if (!(p2.onCurve && !p.onCurve && c.onCurve && q.onCurve)) return false;
  // Control point to end point is the tangent direction of a quadratic curve at its end.
  const Vector2 d1 = toVector2(c) - toVector2(p);
  const Vector2 d2 = toVector2(q) - toVector2(c);
  const double l1 = length(d1);
  const double l2 = length(d2);
  if (!(l1 > 1.0 && l2 > 1.0)) return false;
  const double sine = std::abs(d1.x * d2.y - d1.y * d2.x) / (l1 * l2);
  // The sine alone would miss a full reversal, where it is near 0, hence the dot product test.
  // From direction (10,0), an edge (10,1) has a sine of about 0.0995 and counts; (20,1) has about
  // 0.05 and does not.
  return sine > 0.087 || d1.x * d2.x + d1.y * d2.y < 0;
}

CurveLineCut cutCurveLineCorner(const Contour& contour, std::size_t i, std::size_t n, std::int64_t radius, bool curved) {
  const Vector2 p0 = toVector2(contour[(i + 2 * n - 2) % n]);
  const Vector2 p1 = toVector2(contour[(i + n - 1) % n]);
  const Vector2 p2 = toVector2(contour[i % n]);
  const Vector2 p3 = toVector2(contour[(i + 1) % n]);
  const double r = static_cast<double>(radius);

  // The curve's length is estimated from its control polygon and chord.
  const double curveLength = (length(p2 - p0) + length(p2 - p1) + length(p1 - p0)) / 2.0;
  // At most half the curve is taken, as half the edge is below, so a cut at one end does not use
  // up the whole piece.
  const double r1 = std::min(r, curveLength / 2.0);
  const double t = curveLength > 0 ? 1.0 - r1 / curveLength : 1.0;
  // Splits the curve at t by repeated interpolation: S is the new end and q0 the control point of
  // the part that is kept. For (0,0), (100,0), (100,100) the estimated length is about 170.7, so
  // radius 100 is limited to 85.4 and t is 0.5, giving q0 (50,0), q1 (100,50) and S (75,25).
  const Vector2 q0 = p0 + (p1 - p0) * t;
  const Vector2 q1 = p1 + (p2 - p1) * t;
  const Vector2 s = q0 + (q1 - q0) * t;

  const Vector2 edge = p3 - p2;
  const double edgeLength = length(edge);
  const double r2 = std::min(r, edgeLength / 2.0);
  const Vector2 e = edgeLength > 0 ? p2 + edge * (r2 / edgeLength) : p2;

  CurveLineCut cut;
  cut.replacement.push_back(roundedPoint(s.x, s.y, true));
  if (curved) {
    // The new control point: where the curve's tangent at S meets the edge's line.
    const Vector2 w = q1 - s;
    const double den = w.x * edge.y - w.y * edge.x;
    Vector2 control = p2;
    // A value near 0 means the tangent and the edge are parallel, or S has fallen on the corner;
    // the old corner then serves as control point.
    if (std::abs(den) > 1e-6) {
      const Vector2 toCorner = p2 - s;
      control = s + w * ((toCorner.x * edge.y - toCorner.y * edge.x) / den);
    }
    cut.replacement.push_back(roundedPoint(control.x, control.y, false));
  }
  cut.replacement.push_back(roundedPoint(e.x, e.y, true));
  cut.control = roundedPoint(q0.x, q0.y, false);
  return cut;
}

Contour cutContourCorners(const Contour& contour, const std::vector<std::size_t>& cornerIndices, std::size_t n, std::int64_t radius,
                          bool curved) {
  if (n == 0 || contour.size() < n) return contour;
  std::vector<const CurveLineCut*> cutAt(n, nullptr);
  std::vector<const OutlinePoint*> controlAt(n, nullptr);
  std::vector<CurveLineCut> cuts;
  cuts.reserve(cornerIndices.size());
  for (std::size_t i : cornerIndices) {
    if (i >= n) continue;
    cuts.push_back(cutCurveLineCorner(contour, i, n, radius, curved));
  }
  std::size_t c = 0;
  // Pointers into cuts are taken only once the list is complete, so no later growth can move the
  // entries. Both loops must skip the same indices, or c would pair a corner with another one's
  // cut.
  for (std::size_t i : cornerIndices) {
    if (i >= n) continue;
    cutAt[i] = &cuts[c];
    // The shortened curve's control point sits one index before the corner; for corner 0 this
    // wraps round to n - 1.
    controlAt[(i + n - 1) % n] = &cuts[c].control;
    ++c;
  }
  Contour result;
  // A curved replacement puts three points in place of one, hence up to two extra for each cut.
  result.reserve(n + 2 * cuts.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (cutAt[i] != nullptr) {
      result.insert(result.end(), cutAt[i]->replacement.begin(), cutAt[i]->replacement.end());
    } else if (controlAt[i] != nullptr) {
      result.push_back(*controlAt[i]);
    } else {
      result.push_back(contour[i]);
    }
  }
  return result;
}

namespace {

// Cuts the curve-meets-edge corners of one contour on both sides of every curve, the corners
// found on the reference.
Contour cutCurveCorners(const Contour& contour, const Contour& referenceIn, std::int64_t radius, bool curved) {
  Contour current = contour;
  Contour reference = referenceIn;
  // With fewer than four points, curve start, control point, corner and edge end could not all be
  // different points.
  if (reference.size() >= 4) {
    const std::vector<std::size_t> corners = cornersOf(reference);
    if (!corners.empty()) {
      current = cutContourCorners(current, corners, current.size(), radius, curved);
      reference = cutContourCorners(reference, corners, reference.size(), radius, curved);
    }
  }
  // Reversed, the edges that run into the start of a curve become curves ending in an edge.
  current = reversed(std::move(current));
  reference = reversed(std::move(reference));
  if (current.size() >= 4 && current.size() == reference.size()) {
    // Corners are searched again because the first pass and the reversal have changed the indices.
    const std::vector<std::size_t> corners = cornersOf(reference);
    if (!corners.empty()) current = cutContourCorners(current, corners, current.size(), radius, curved);
  }
  // Reversing a second time restores the original direction of travel, on which the fill depends.
  return reversed(std::move(current));
}

}  // namespace

Contours cutCorners(const Contours& contours, std::int64_t radius, bool curved, const Contours* references) {
  if (radius < 1) return contours;
  Contours curvePass;
  curvePass.reserve(contours.size());
  for (std::size_t k = 0; k < contours.size(); ++k) {
    curvePass.push_back(cutCurveCorners(contours[k], referenceFor(k, contours[k], references), radius, curved));
  }
  if (references == nullptr) return cutLineCornersAll(curvePass, nullptr, radius, curved);
  Contours referencePass;
  referencePass.reserve(references->size());
  // The references get the same curve pass so that their point counts still match; otherwise
  // referenceFor would reject them by size and fall back to the contour itself.
  for (const Contour& reference : *references) referencePass.push_back(cutCurveCorners(reference, reference, radius, curved));
  return cutLineCornersAll(curvePass, &referencePass, radius, curved);
}

}  // namespace kadrill::OutlineBuilder
