#pragma once
// The contour of one cell shape filling an integer box in font units: the pixel shape of plain
// cells, quarter circles, triangles, concave corners, half circles and masked rounded or
// chamfered corners. Each shape is one clockwise contour (a scaled custom template gives one
// contour per template contour).

#include <cstdint>

#include "geometry/cell_tracing.h"
#include "geometry/outline_point.h"
#include "model/pixel_style.h"

namespace kadrill::OutlineBuilder {

// The shape of `style` in the box x0 ... x1 by y0 ... y1 (y up; callers pass x0 < x1, y0 < y1).
// `radius` is the share of the box taken by a rounded or chamfered corner; with uniformRadius
// (a region) both reaches of a corner come from the shorter side, so its corners stay circular.
// Style 0 draws the document's pixel shape from the template.
Contours shapeContours(std::int64_t x0, std::int64_t x1, std::int64_t y1, std::int64_t y0, const PixelShapeTemplate& shapeTemplate,
                       PixelStyle style, bool uniformRadius, double radius);

// Cuts the box corner `corner` across the whole box: the two neighbouring corners become the
// ends of the cut, the corner itself a control point (curved) or nothing (straight).
Contour cutShapeCorner(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t x1, std::int64_t y1,
                       PixelCorner corner, std::int64_t x0, std::int64_t y0, bool curved);

// Cuts the box corners named by the mask (1 NE, 2 SE, 4 SW, 8 NW) by the given reaches.
Contour roundShapeCorners(std::size_t contourIndex, const Contour& contour, const Contours* references, std::int64_t x1, std::int64_t y1,
                          int mask, std::int64_t radiusX, std::int64_t radiusY, bool curved);

}  // namespace kadrill::OutlineBuilder
