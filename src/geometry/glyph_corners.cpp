/*
 * Reduces a document's shape settings to one radius and style, then cuts contours with them in one
 * pass, or two for the soft chamfer.
 */
#include "geometry/glyph_corners.h"

#include <algorithm>

#include "geometry/corner_cutting.h"

namespace kadrill::OutlineBuilder {

GlyphCorners glyphCorners(const PixelFontDocument& document, std::int64_t unitsPerCell) {
  double radius = 0;
  if (document.silhouetteRadius > 0) {
    radius = std::min(document.silhouetteRadius, 4.0);
  } else if (document.pixelShape == PixelShapeKind::rounded) {
    radius = document.cornerRadius > 0 ? std::min(document.cornerRadius, 0.5) : 0;
  } else if (document.pixelShape == PixelShapeKind::circle) {
    radius = 0.5;
  }
  // With 100 units per cell, a silhouette radius of 9 is capped at 4 and gives 400, while a circle
  // shape gives 50.
  return {roundHalfAway(static_cast<double>(unitsPerCell) * radius),
          document.silhouetteRadius > 0 ? document.silhouetteStyle : SilhouetteStyle::round};
}

Contours cutGlyphCorners(const Contours& contours, const GlyphCorners& corners) {
  if (corners.radius <= 0) return contours;
  switch (corners.style) {
    case SilhouetteStyle::round:
      return cutCorners(contours, corners.radius, true);
    case SilhouetteStyle::chamfer:
      return cutCorners(contours, corners.radius, false);
    case SilhouetteStyle::softChamfer:
      // The bevel must come first, because the rounding works on the corners it creates: radius 25
      // bevels by 25, then rounds by 12.
      return cutCorners(cutCorners(contours, corners.radius, false), corners.radius / 2, true);
  }
  return contours;
}

}  // namespace kadrill::OutlineBuilder
