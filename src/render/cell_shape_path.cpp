// Cell shapes as screen paths: the same shape codes the outline geometry draws in font units,
// built here in points inside the cell's rectangle. A round or circle pixel shape is not drawn
// here at all: it comes from the pixel-shape template through the outline geometry, so its
// curves are the ones the font file holds.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry/cell_shapes.h"
#include "geometry/pixel_shape_template.h"
#include "render/pixel_text_renderer.h"

namespace kadrill::PixelTextRenderer {

namespace {

// Turns a one-byte style code and a rectangle into a closed screen path, in coordinates where y
// grows downwards. cellShapePath picks a builder by the code, falls back to the font's own pixel
// shape when no other form matches, and applies the caller's transform last, to the finished path.
// The builders keep no state between calls and each return a fresh path. Corner masks carry one
// bit per corner, so 9 (8 + 1) means both top corners. screenMetrics and cellRect supply the grid
// layout and the ink rectangle, scaled about its centre.
constexpr int maskNE = 1;
constexpr int maskSE = 2;
constexpr int maskSW = 4;
constexpr int maskNW = 8;

// The corners clockwise on screen from the top left.
constexpr std::array<PixelCorner, 4> clockwiseCorners = {PixelCorner::nw, PixelCorner::ne, PixelCorner::se, PixelCorner::sw};

PointF cornerPoint(PixelCorner corner, const RectF& rect) {
  switch (corner) {
    case PixelCorner::nw:
      return {rect.minX(), rect.minY()};
    case PixelCorner::ne:
      return {rect.maxX(), rect.minY()};
    case PixelCorner::se:
      return {rect.maxX(), rect.maxY()};
    case PixelCorner::sw:
      return {rect.minX(), rect.maxY()};
  }
  return {};
}

// Caps the radius at half the shorter side so that two cut corners on one edge can meet but never
// overlap: a 10 by 6 rectangle with radius 4 gets 3.
double limitedRadius(const RectF& rect, double radius) { return std::min({rect.width / 2, radius, rect.height / 2}); }

// Row bits outside rowMask() do not count as ink, so stray bits beyond it still leave the block
// empty.
bool customBlockIsEmpty(const PixelGrid& block) {
  if (!block.paths.empty()) return false;
  const std::uint64_t mask = block.rowMask();
  return std::none_of(block.rows.begin(), block.rows.end(), [mask](std::uint64_t row) { return (row & mask) != 0; });
}

// The template's shape is built on a lattice this fine in points, far below a device pixel.
constexpr double templateUnitsPerPoint = 64;

// The pixel-shape template's cell in the rectangle: the outline geometry's own contour of a plain
// cell, built on a fine integer box and placed back in points. A region (uniformRadius) takes
// both reaches of a corner from its shorter side, as the font file does.
RenderPath templateShapePath(const OutlineBuilder::PixelShapeTemplate& shapeTemplate, const RectF& rect, bool uniformRadius) {
  const std::int64_t width = std::llround(rect.width * templateUnitsPerPoint);
  const std::int64_t height = std::llround(rect.height * templateUnitsPerPoint);
  RenderPath path;
  // A side shorter than 1/128 point rounds to zero lattice units and leaves no box to build a
  // contour in.
  if (width < 1 || height < 1) {
    path.addRect(rect);
    return path;
  }
  // Flips y while scaling back: a lattice point at y = height lands on rect.minY(), one at y = 0
  // on the bottom edge.
  const auto place = [&](const OutlinePoint& p) {
    return PointF{rect.minX() + static_cast<double>(p.x) / templateUnitsPerPoint,
                  rect.minY() + static_cast<double>(height - p.y) / templateUnitsPerPoint};
  };
  // Four corners, each a line and a curve, and the move and close.
  path.reserve(10);
  // The contours run clockwise with y up; walked backwards they run clockwise on screen, as a
  // rectangle does. Every control point of these shapes lies between two points on the curve.
  for (const Contour& contour : OutlineBuilder::shapeContours(0, width, height, 0, shapeTemplate, PixelStyle(0), uniformRadius, 0.0)) {
    const std::size_t n = contour.size();
    // The walk has to begin on the curve, since moveTo cannot start from a control point; a
    // contour without such a point is skipped.
    const auto start = std::find_if(contour.rbegin(), contour.rend(), [](const OutlinePoint& p) { return p.onCurve; });
    if (n < 3 || start == contour.rend()) continue;
    const std::size_t first = n - 1 - static_cast<std::size_t>(start - contour.rbegin());
    // Steps backwards and wraps. Reducing step first keeps the unsigned subtraction from
    // underflowing: with n = 8 and first = 7, step 1 gives index 6 and step 8 gives 7 again.
    const auto at = [&](std::size_t step) -> const OutlinePoint& { return contour[(first + n - step % n) % n]; };
    path.moveTo(place(at(0)));
    // Runs to n inclusive so that the last segment ends on the start point. A control point uses
    // up two steps, itself and its end point; since step n is on the curve, a curve never reads
    // past it.
    for (std::size_t step = 1; step <= n; ++step) {
      if (at(step).onCurve) {
        path.lineTo(place(at(step)));
      } else {
        path.quadTo(place(at(step)), place(at(step + 1)));
        ++step;
      }
    }
    path.closeSubpath();
  }
  return path;
}

RenderPath pixelShapePath(const PixelFontDocument& font, const RectF& rect, bool uniformRadius) {
  RenderPath path;
  switch (font.pixelShape) {
    case PixelShapeKind::square:
      path.addRect(rect);
      break;
    case PixelShapeKind::rounded:
    case PixelShapeKind::circle: {
      const OutlineBuilder::PixelShapeTemplate shapeTemplate = OutlineBuilder::pixelShapeTemplate(font);
      if (shapeTemplate.radius > 0) {
        path = templateShapePath(shapeTemplate, rect, uniformRadius);
      } else {
        path.addRect(rect);
      }
      break;
    }
    case PixelShapeKind::custom: {
      const PixelGrid& block = font.customBlock;
      // A custom shape without ink shows as a full rectangle, whereas a block with no width or
      // height, tested next, yields an empty path and so never reaches the divisions.
      if (customBlockIsEmpty(block)) {
        path.addRect(rect);
        break;
      }
      if (block.width < 1 || block.height < 1) break;
      const double cellWidth = rect.width / static_cast<double>(block.width);
      const double cellHeight = rect.height / static_cast<double>(block.height);
      // The quarter point of overlap closes hairline seams between neighbouring sub-cells.
      for (std::int64_t y = 0; y < block.height; ++y) {
        // A row is one 64-bit word, so columns past 63 have no bit to test.
        for (std::int64_t x = 0; x < block.width && x <= 63; ++x) {
          if (!block.isInk(x, y)) continue;
          path.addRect({rect.minX() + static_cast<double>(x) * cellWidth, rect.minY() + static_cast<double>(y) * cellHeight,
                        cellWidth + 0.25, cellHeight + 0.25});
        }
      }
      break;
    }
  }
  return path;
}

}  // namespace

GridMetrics screenMetrics(const PixelFontDocument& font) {
  const GridMetrics::Axis columns = GridMetrics::axisLayout(font.columnWeights, font.columnGaps, unitsPerCell);
  const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, unitsPerCell);
  // The four members are filled by position, and column and row lists share their types: swapping
  // them would still compile.
  return GridMetrics{columns.offsets, rows.offsets, columns.inkSizes, rows.inkSizes};
}

// Balance moves coverage from one axis to the other around a fixed centre. For a 10 by 10 box,
// coverage 0.8 and balance 0.25 give kx = 1.0 and ky = 0.6, so the result is 10 wide, 6 high and
// inset 2 at top and bottom.
RectF cellRect(const RectF& inkBox, double coverage, double balance) {
  const double b = std::clamp(balance, -0.35, 0.35);
  const double kx = (1 + b) * coverage;
  const double ky = (1 - b) * coverage;
  const double insetX = (1 - kx) * inkBox.width / 2;
  const double insetY = (1 - ky) * inkBox.height / 2;
  return {inkBox.x + insetX, inkBox.y + insetY, inkBox.width - 2 * insetX, inkBox.height - 2 * insetY};
}

// Keeps the factor within 0.15…0.5, so a setting of 0 still rounds a little and 0.9 acts as 0.5,
// half the basis length.
double cornerRadiusFactor(double cornerRadius) { return cornerRadius <= 0.15 ? 0.15 : std::min(0.5, cornerRadius); }

// Goes clockwise from the left edge. Each lineTo stops where the next arc begins, or at the bare
// corner if its bit is clear; angles grow clockwise because y points down. Mask 0 therefore gives
// a plain rectangle.
RenderPath roundedCornerPath(int mask, const RectF& rect, double radius) {
  const double r = limitedRadius(rect, radius);
  RenderPath path;
  if (mask == 15) {
    path.addRoundedRect(rect, r);
    return path;
  }
  const double pi = std::numbers::pi;
  const bool ne = (mask & maskNE) != 0, se = (mask & maskSE) != 0, sw = (mask & maskSW) != 0, nw = (mask & maskNW) != 0;
  path.moveTo(nw ? PointF{rect.minX(), rect.minY() + r} : PointF{rect.minX(), rect.minY()});
  if (nw) path.addArc({rect.minX() + r, rect.minY() + r}, r, pi, 3 * pi / 2);
  path.lineTo(ne ? PointF{rect.maxX() - r, rect.minY()} : PointF{rect.maxX(), rect.minY()});
  if (ne) path.addArc({rect.maxX() - r, rect.minY() + r}, r, 3 * pi / 2, 2 * pi);
  path.lineTo(se ? PointF{rect.maxX(), rect.maxY() - r} : PointF{rect.maxX(), rect.maxY()});
  if (se) path.addArc({rect.maxX() - r, rect.maxY() - r}, r, 0, pi / 2);
  path.lineTo(sw ? PointF{rect.minX() + r, rect.maxY()} : PointF{rect.minX(), rect.maxY()});
  if (sw) path.addArc({rect.minX() + r, rect.maxY() - r}, r, pi / 2, pi);
  path.closeSubpath();
  return path;
}

// For each corner, first lies on the edge arriving clockwise and second on the edge leaving it;
// exchanging them would make the outline cross itself. On a 10 by 10 rectangle with r = 5 and mask
// 15, neighbouring cuts meet and leave a diamond.
RenderPath chamferedCornerPath(int mask, const RectF& rect, double radius) {
  const double r = limitedRadius(rect, radius);
  struct Corner {
    int bit;
    PointF vertex;
    PointF first;
    PointF second;
  };
  const std::array<Corner, 4> corners = {{
      {maskNW, {rect.minX(), rect.minY()}, {rect.minX(), rect.minY() + r}, {rect.minX() + r, rect.minY()}},
      {maskNE, {rect.maxX(), rect.minY()}, {rect.maxX() - r, rect.minY()}, {rect.maxX(), rect.minY() + r}},
      {maskSE, {rect.maxX(), rect.maxY()}, {rect.maxX(), rect.maxY() - r}, {rect.maxX() - r, rect.maxY()}},
      {maskSW, {rect.minX(), rect.maxY()}, {rect.minX() + r, rect.maxY()}, {rect.minX(), rect.maxY() - r}},
  }};
  RenderPath path;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Corner& corner = corners[i];
    const bool cut = (mask & corner.bit) != 0;
    if (i == 0) {
      if (cut) {
        path.moveTo(corner.first);
        path.lineTo(corner.second);
      } else {
        path.moveTo(corner.vertex);
      }
    } else if (cut) {
      path.lineTo(corner.first);
      path.lineTo(corner.second);
    } else {
      path.lineTo(corner.vertex);
    }
  }
  path.closeSubpath();
  return path;
}

// The edge from previous to next separates the named corner from the opposite one, and the last
// point decides which side is filled. For ne it runs from nw to se: closing through sw fills the
// part away from ne, and concave closes through ne to fill only the sliver between curve and
// corner. When curved, the named corner is the control point, so the curve bulges towards it.
RenderPath orientedShapePath(PixelCorner corner, bool curved, bool concave, const RectF& rect) {
  const auto position =
      static_cast<std::size_t>(std::find(clockwiseCorners.begin(), clockwiseCorners.end(), corner) - clockwiseCorners.begin());
  const PointF named = cornerPoint(corner, rect);
  const PointF previous = cornerPoint(clockwiseCorners[(position + 3) % 4], rect);
  const PointF next = cornerPoint(clockwiseCorners[(position + 1) % 4], rect);
  const PointF opposite = cornerPoint(clockwiseCorners[(position + 2) % 4], rect);
  RenderPath path;
  path.moveTo(previous);
  if (curved) {
    path.quadTo(named, next);
  } else {
    path.lineTo(next);
  }
  path.lineTo(concave ? named : opposite);
  path.closeSubpath();
  return path;
}

// The side names where the shape bulges; the opposite edge is flat. Two quadratic curves meet at
// the middle of that side, with rectangle corners as control points, so the join is smooth.
// closeSubpath draws the flat edge, except for s, which draws it first.
RenderPath halfCirclePath(PixelSide side, const RectF& rect) {
  RenderPath path;
  const double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
  switch (side) {
    case PixelSide::n:
      path.moveTo({x0, y1});
      path.quadTo({x0, y0}, {rect.midX(), y0});
      path.quadTo({x1, y0}, {x1, y1});
      break;
    case PixelSide::e:
      path.moveTo({x0, y0});
      path.quadTo({x1, y0}, {x1, rect.midY()});
      path.quadTo({x1, y1}, {x0, y1});
      break;
    case PixelSide::s:
      path.moveTo({x0, y0});
      path.lineTo({x1, y0});
      path.quadTo({x1, y1}, {rect.midX(), y1});
      path.quadTo({x0, y1}, {x0, y0});
      break;
    case PixelSide::w:
      path.moveTo({x1, y0});
      path.quadTo({x0, y0}, {x0, rect.midY()});
      path.quadTo({x0, y1}, {x1, y1});
      break;
  }
  path.closeSubpath();
  return path;
}

RenderPath cellShapePath(const PixelFontDocument& font, std::uint8_t style, const RectF& rect, const Affine2D& transform,
                         std::optional<double> radiusBasis) {
  const PixelStyle code(style);
  // Without a basis the radius follows the rectangle's own width; a caller passing one fixes the
  // radius whatever the rectangle's size, and also switches the template shape to uniform corners.
  // A basis of 10 with factor 0.3 gives 3.
  const double radius = radiusBasis.value_or(rect.width) * cornerRadiusFactor(font.cornerRadius);
  RenderPath path;
  // Style 1 rounds all four corners, while 0x30…0x3F carry the mask in the low four bits: 0x39
  // rounds the top two. Style 2 and 0x20…0x2F do the same for chamfers.
  if (style == 1 || (style & 0xF0) == 0x30) {
    path = roundedCornerPath(style == 1 ? 15 : style & 0x0F, rect, radius);
  } else if (style == 2 || (style & 0xF0) == 0x20) {
    path = chamferedCornerPath(style == 2 ? 15 : style & 0x0F, rect, radius);
  } else if (const auto corner = code.corner()) {
    // Among codes that name a corner, those up to 6 take the curved edge and higher ones the
    // straight diagonal.
    path = orientedShapePath(*corner, style <= 6, false, rect);
  } else if (const auto concave = code.concaveCorner()) {
    path = orientedShapePath(*concave, true, true, rect);
  } else if (const auto side = code.side()) {
    path = halfCirclePath(*side, rect);
  } else {
    path = pixelShapePath(font, rect, radiusBasis.has_value());
  }
  // Most rows are not sheared: the path is handed on, not copied.
  if (transform.isIdentity()) return path;
  return path.transformed(transform);
}

}  // namespace kadrill::PixelTextRenderer
