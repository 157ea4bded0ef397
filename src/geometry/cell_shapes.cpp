/*
 * Turns a box in font units and a style code into closed contours. shapeContours first builds the
 * box as four points, then takes the first branch that fits the style. A custom template is scaled
 * in, and concave corners and half circles are written out point by point. Quarter circles and
 * triangles go through cutShapeCorner, the remaining styles through roundShapeCorners. Those two
 * differ only in the callback they hand to applyCornerCuts, which is asked by point index how far
 * to cut there. No state is kept between calls.
 */
#include "geometry/cell_shapes.h"

#include <algorithm>

#include "geometry/contour_utilities.h"
#include "geometry/corner_cutting.h"

namespace kadrill::OutlineBuilder {
namespace {

// The box corner a point of the box contour stands for, told apart by comparing with x1 and y1.
PixelCorner boxCorner(const OutlinePoint& p, std::int64_t x1, std::int64_t y1) {
  // The comparison is exact, so the contour passed in must consist of untouched box corners; a
  // point that misses x1 counts as west and one that misses y1 counts as south. In a box 0..100 by
  // 0..80, (100, 80) is ne and (0, 0) is sw.
  if (p.x == x1) return p.y == y1 ? PixelCorner::ne : PixelCorner::se;
  return p.y == y1 ? PixelCorner::nw : PixelCorner::sw;
}

int maskBit(PixelCorner corner) {
  switch (corner) {
    case PixelCorner::ne:
      return 1;
    case PixelCorner::se:
      return 2;
    case PixelCorner::sw:
      return 4;
    case PixelCorner::nw:
      return 8;
  }
  return 0;
}

// The corner ring nw, ne, se, sw, clockwise with y up.
constexpr PixelCorner kRing[] = {PixelCorner::nw, PixelCorner::ne, PixelCorner::se, PixelCorner::sw};

std::size_t ringIndex(PixelCorner corner) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (kRing[i] == corner) return i;
  }
  return 0;
}

}  // namespace

Contour cutShapeCorner(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t x1, std::int64_t y1,
                       PixelCorner corner, std::int64_t x0, std::int64_t y0, bool curved) {
  // The reaches are the full box sides, which is what puts the ends of the cut on the neighbouring
  // corners. The other three points get a default CornerCut.
  const CornerCut whole{x1 - x0, y1 - y0, curved};
  return applyCornerCuts(contourIndex, contour, references,
                         [&](std::size_t i) { return boxCorner(contour[i], x1, y1) == corner ? whole : CornerCut{}; });
}

Contour roundShapeCorners(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t x1, std::int64_t y1,
                          int mask, std::int64_t radiusX, std::int64_t radiusY, bool curved) {
  const CornerCut cut{radiusX, radiusY, curved};
  return applyCornerCuts(contourIndex, contour, references,
                         [&](std::size_t i) { return (mask & maskBit(boxCorner(contour[i], x1, y1))) != 0 ? cut : CornerCut{}; });
}

Contours shapeContours(std::int64_t x0, std::int64_t x1, std::int64_t y1, std::int64_t y0, const PixelShapeTemplate& shapeTemplate,
                       PixelStyle style, bool uniformRadius, double radius) {
  const OutlinePoint nw{x0, y1, true};
  const OutlinePoint ne{x1, y1, true};
  const OutlinePoint se{x1, y0, true};
  const OutlinePoint sw{x0, y0, true};
  const auto cornerPoint = [&](PixelCorner corner) {
    switch (corner) {
      case PixelCorner::ne:
        return ne;
      case PixelCorner::se:
        return se;
      case PixelCorner::sw:
        return sw;
      case PixelCorner::nw:
        return nw;
    }
    return nw;
  };
  const auto offCurve = [](OutlinePoint p) {
    p.onCurve = false;
    return p;
  };
  const Contour box{nw, ne, se, sw};
  const std::int64_t w = x1 - x0;
  const std::int64_t h = y1 - y0;
  const std::uint8_t code = style.rawValue;

  // The document's custom pixel, scaled from its lattice units into the box.
  if (code == 0 && shapeTemplate.form == PixelShapeTemplate::Form::custom) {
    // The lower limit of 1 keeps an empty template from dividing by zero. With a template 4 cells
    // wide in a box 100 wide, sx is 25 and lattice x 3 lands at x0 + 75.
    const double sx = static_cast<double>(w) / static_cast<double>(std::max<std::int64_t>(shapeTemplate.width, 1));
    const double sy = static_cast<double>(h) / static_cast<double>(std::max<std::int64_t>(shapeTemplate.height, 1));
    Contours scaled;
    scaled.reserve(shapeTemplate.contours.size());
    for (const Contour& contour : shapeTemplate.contours) {
      Contour placed;
      placed.reserve(contour.size());
      for (const OutlinePoint& p : contour) {
        placed.push_back({roundHalfAway(static_cast<double>(p.x) * sx) + x0, roundHalfAway(static_cast<double>(p.y) * sy) + y0, p.onCurve});
      }
      scaled.push_back(std::move(placed));
    }
    return scaled;
  }

  // Concave corner: two box edges meeting at the corner, closed by a curve bowed towards it.
  if (const auto corner = style.concaveCorner()) {
    // Adding 3 steps back round the ring without a negative index. For ne (index 1) the points are
    // nw, ne, se and then ne again as control point, so the closing curve runs from se back to nw,
    // bowed towards ne.
    const std::size_t at = ringIndex(*corner);
    const OutlinePoint c = cornerPoint(*corner);
    return {{cornerPoint(kRing[(at + 3) % 4]), c, cornerPoint(kRing[(at + 1) % 4]), offCurve(c)}};
  }

  // Half circle: the opposite side as base, two curves through the middle of the bulging side.
  if (const auto side = style.side()) {
    // The on-curve point in the middle of the bulging side joins the two curves. For n in a box
    // 0..100 by 0..60 the path is (0, 0), control (0, 60), (50, 60), control (100, 60), (100, 0),
    // and closing the contour draws the base.
    const std::int64_t cx = (x0 + x1) / 2;
    const std::int64_t cy = (y0 + y1) / 2;
    switch (*side) {
      case PixelSide::n:
        return {{sw, offCurve(nw), {cx, y1, true}, offCurve(ne), se}};
      case PixelSide::e:
        return {{nw, offCurve(ne), {x1, cy, true}, offCurve(se), sw}};
      case PixelSide::s:
        return {{nw, ne, offCurve(se), {cx, y0, true}, offCurve(sw)}};
      case PixelSide::w:
        return {{ne, se, offCurve(sw), {x0, cy, true}, offCurve(nw)}};
    }
  }

  // Quarter circles (3-6) and triangles (7-10): one cut across the whole box.
  if (const auto corner = style.corner()) return {cutShapeCorner(0, box, nullptr, x1, y1, *corner, x0, y0, code <= 6)};

  // These defaults, all four corners curved by radius, are what code 1 uses unchanged; the
  // branches below override only what differs.
  int mask = 15;
  bool curved = true;
  double fraction = radius;
  if (code == 1) {
  } else if (code == 2) {
    curved = false;
  } else if (code >= 0x21 && code <= 0x2E) {
    // The low four bits of the code are the corner mask itself: 0x23 gives 3, so NE and SE are
    // chamfered.
    mask = code & 0x0F;
    curved = false;
  } else if (code >= 0x31 && code <= 0x3E) {
    mask = code & 0x0F;
  } else {
    // Full: the built-in pixel shape's own radius (0 for square, which leaves the box).
    fraction = shapeTemplate.form == PixelShapeTemplate::Form::radius ? shapeTemplate.radius : 0.0;
  }
  // In a 100 by 60 box with fraction 0.5, a plain cell gets reaches of 50 and 30, a region 30 and
  // 30.
  const double sizeX = static_cast<double>(uniformRadius ? std::min(w, h) : w);
  const double sizeY = static_cast<double>(uniformRadius ? std::min(w, h) : h);
  return {roundShapeCorners(0, box, nullptr, x1, y1, mask, roundHalfAway(sizeX * fraction), roundHalfAway(sizeY * fraction), curved)};
}

}  // namespace kadrill::OutlineBuilder
