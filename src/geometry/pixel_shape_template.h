#pragma once
// The document's pixel shape summarised once per build and handed to every glyph.

#include "geometry/cell_tracing.h"
#include "model/pixel_font_document.h"

namespace kadrill::OutlineBuilder {

// square: radius 0; rounded: the corner radius, at most 0.5 (0 when not above 0); circle: 0.5;
// custom: the traced custom block at one unit per cell when it has ink or paths, else radius 0.
PixelShapeTemplate pixelShapeTemplate(PixelShapeKind pixelShape, double cornerRadius, const PixelGrid& customBlock);
PixelShapeTemplate pixelShapeTemplate(const PixelFontDocument& document);

}  // namespace kadrill::OutlineBuilder
