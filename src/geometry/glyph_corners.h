#pragma once
// The glyph corners of a document: the radius and style every outline of a glyph (its cells'
// silhouette and its paths) is cut with, the same for the font file, the screen and the ink
// extent the document measures.

#include <cstdint>

#include "geometry/outline_point.h"
#include "model/pixel_font_document.h"

namespace kadrill::OutlineBuilder {

struct GlyphCorners {
  // Font units; below 1 nothing is cut.
  std::int64_t radius = 0;
  SilhouetteStyle style = SilhouetteStyle::round;

  friend bool operator==(const GlyphCorners&, const GlyphCorners&) = default;
};

// The silhouette radius (at most 4 cells) in its style when one is set; otherwise the round
// corners of a rounded or circle pixel shape, whose radius is the pixel shape's.
GlyphCorners glyphCorners(const PixelFontDocument& document, std::int64_t unitsPerCell);

// round: every corner rounded by the radius; chamfer: bevelled; softChamfer: bevelled, then the
// new corners rounded by half the radius (rounded down).
Contours cutGlyphCorners(const Contours& contours, const GlyphCorners& corners);

}  // namespace kadrill::OutlineBuilder
