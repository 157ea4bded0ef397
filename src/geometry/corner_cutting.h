#pragma once
// Replaces corners of contours by quadratic curves (rounding) or straight bevels (chamfering).
// One generic cutter takes a rule that gives every point its cut; it fits the cuts along their
// edges, emits the new points and drops the duplicates. Optional reference contours, parallel to
// the contours, let every decision that changes the number of points be taken on the reference,
// so outlines of one glyph at other coverages keep the point structure of the reference.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/outline_point.h"

namespace kadrill::OutlineBuilder {

struct CornerCut {
  // Reach along an edge that runs mostly horizontally, in font units; negative counts as 0.
  std::int64_t radiusX = 0;
  // Reach along an edge that runs mostly vertically.
  std::int64_t radiusY = 0;
  // True: the corner becomes the control point of a quadratic curve; false: a straight bevel.
  bool curved = false;

  friend bool operator==(const CornerCut&, const CornerCut&) = default;
};

// Gives the cut of the point at an index of the contour being cut.
using CornerRule = std::function<CornerCut(std::size_t index)>;

// The replacement of a corner where a quadratic curve runs into a straight edge, and the new
// control point of the shortened curve (which belongs one index before the corner).
struct CurveLineCut {
  std::vector<OutlinePoint> replacement;
  OutlinePoint control;
};

// The reference of contour k: entry k of the references when they exist, have that entry and it
// has as many points as the contour; otherwise the contour itself.
const Contour& referenceFor(std::size_t contourIndex, const Contour& contour, const Contours* references);

// The generic cutter: cuts contour `contourIndex` with the rule, taking edge lengths and the
// dropping of duplicates from its reference.
Contour applyCornerCuts(std::size_t contourIndex, const Contour& contour, const Contours* references, const CornerRule& rule);

// Every on-curve point between two on-curve neighbours is cut by the radius; curves stay.
Contour cutLineCorners(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t radius, bool curved);
Contours cutLineCornersAll(const Contours& contours, const Contours* references, std::int64_t radius, bool curved);

// Whether point i ends a quadratic curve and starts a straight edge at a real turn (more than
// about 5 degrees, or a reversal), both legs longer than one unit.
bool isCorner(const Contour& contour, std::size_t i, std::size_t n);

// Cuts the curve-meets-edge corner at i by the radius along both the curve and the edge.
CurveLineCut cutCurveLineCorner(const Contour& contour, std::size_t i, std::size_t n, std::int64_t radius, bool curved);

// Cuts the given curve-meets-edge corners of one contour.
Contour cutContourCorners(const Contour& contour, const std::vector<std::size_t>& cornerIndices, std::size_t n, std::int64_t radius,
                          bool curved);

// Rounds (curved) or chamfers every corner of an outline by one radius in font units: first
// where a curve meets a straight edge, on both sides of the curve, then every corner between
// straight edges. Corners between two curves are never cut. A radius below 1 changes nothing.
Contours cutCorners(const Contours& contours, std::int64_t radius, bool curved, const Contours* references = nullptr);

}  // namespace kadrill::OutlineBuilder
