#pragma once
// The build of an exported font file as both programs run it: the command line's `export` and
// the application's export screen share the weight step and the builder's options.

#include <cstdint>
#include <string>

#include "fontfile/true_type_builder.h"
#include "model/pixel_font_document.h"

namespace kadrill::ExportBuild {

// The weight a build uses: a weight that is not finite counts as 400, any other is clamped to
// 100…900.
double effectiveWeight(double weight);

// The document a static build of the weight draws: heavier is more ink in each cell, so the
// coverage moves from coverageMin at 100 through the stored coverage at 400 to coverageMax at
// 900. A variable build, or weight 400, keeps the document as it is.
PixelFontDocument documentAtWeight(PixelFontDocument document, double weight, bool variable);

struct Options {
  std::string familyName;
  bool variable = false;
  bool connected = false;
  bool italic = false;
  double weight = 400;
  ColorFallback colorFallback = ColorFallback::allInk;
};

// The builder of a ttf, otf, woff, web-preview or BDF export: the document at the effective
// weight, no colour layer and no test build.
TrueTypeBuilder builder(PixelFontDocument document, Options options);

// The smallest pixel height at which every cell of the grid starts and ends on a whole pixel,
// both axes laid out at 100 units per cell.
std::int64_t wholePixelHeight(const PixelFontDocument& document);

// Whether the export the options describe draws every glyph on whole pixels at the whole-pixel
// height, and so at each multiple of it: no pixel of a line of its text comes out grey. That
// holds when the outlines run along the axes between on-curve points with every edge, advance,
// bearing, shift and kerning value on a whole pixel. What the font-wide settings (shapes,
// coverage and its balance, row shifts, tracking, outlines, silhouettes) make of cells is read
// from a few built sample grids that show every edge, corner and join a plain glyph can have;
// only glyphs with cuts, cell shapes, regions or paths are built themselves.
bool drawsWholePixels(const PixelFontDocument& document, const Options& options);

}  // namespace kadrill::ExportBuild
