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

// Whether an export of the weight keeps the ink of every cell on the cell's edges, give or take
// whole cells, so that at the whole-pixel height and its multiples every edge lies on a whole
// pixel. The coverage of the weight, across and down as its balance splits it, decides: at 1 the
// ink fills the cell exactly; at about 1.3 (a bold) or 0.9 its edges fall inside pixels at every
// size.
bool keepsCellEdges(const PixelFontDocument& document, double weight, bool variable);

}  // namespace kadrill::ExportBuild
