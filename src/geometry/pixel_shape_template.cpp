/*
 * Picks a plain corner radius for the built-in shapes and traces the custom block for the custom
 * one. A custom block that is empty falls back to radius 0, the same template as a square.
 */
#include "geometry/pixel_shape_template.h"

#include <algorithm>

#include "model/grid_metrics.h"

namespace kadrill::OutlineBuilder {

PixelShapeTemplate pixelShapeTemplate(PixelShapeKind pixelShape, double cornerRadius, const PixelGrid& customBlock) {
  switch (pixelShape) {
    case PixelShapeKind::square:
      return PixelShapeTemplate::withRadius(0.0);
    case PixelShapeKind::rounded:
      // A radius of 0.8 becomes 0.5, and a negative one becomes 0.
      return PixelShapeTemplate::withRadius(cornerRadius > 0 ? std::min(cornerRadius, 0.5) : 0.0);
    case PixelShapeKind::circle:
      return PixelShapeTemplate::withRadius(0.5);
    case PixelShapeKind::custom:
      break;
  }
  // Paths of the block count as drawn but are not traced.
  if (customBlock.isEmpty()) return PixelShapeTemplate::withRadius(0.0);
  // Weight 1, unit 1 and no gaps put the cell edges at 0, 1, 2 and so on, so the traced contours
  // are measured in block cells and go together with the block's width and height.
  const auto columns = GridMetrics::axisLayout(std::vector<std::int64_t>(static_cast<std::size_t>(customBlock.width), 1), {}, 1);
  const auto rows = GridMetrics::axisLayout(std::vector<std::int64_t>(static_cast<std::size_t>(customBlock.height), 1), {}, 1);
  return PixelShapeTemplate::custom(traceCells(customBlock, columns.offsets, rows.offsets, rows.inkSizes, 0, 0), customBlock.width,
                                    customBlock.height);
}

PixelShapeTemplate pixelShapeTemplate(const PixelFontDocument& document) {
  return pixelShapeTemplate(document.pixelShape, document.cornerRadius, document.customBlock);
}

}  // namespace kadrill::OutlineBuilder
