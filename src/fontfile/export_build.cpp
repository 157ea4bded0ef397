#include "fontfile/export_build.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/grid_metrics.h"

namespace kadrill::ExportBuild {

double effectiveWeight(double weight) { return std::isfinite(weight) ? std::clamp(weight, 100.0, 900.0) : 400.0; }

PixelFontDocument documentAtWeight(PixelFontDocument document, double weight, bool variable) {
  if (variable || weight == 400) return document;
  if (weight <= 400) {
    const double t = (weight - 100) / 300;
    document.pixelCoverage = document.coverageMin + (document.pixelCoverage - document.coverageMin) * t;
  } else {
    const double t = (weight - 400) / 500;
    document.pixelCoverage = document.pixelCoverage + (document.coverageMax - document.pixelCoverage) * t;
  }
  return document;
}

TrueTypeBuilder builder(PixelFontDocument document, Options options) {
  const double w = effectiveWeight(options.weight);
  return TrueTypeBuilder{.doc = documentAtWeight(std::move(document), w, options.variable),
                         .familyName = std::move(options.familyName),
                         .variable = options.variable,
                         .connected = options.connected,
                         .colorFallback = options.colorFallback,
                         .colorLayer = std::nullopt,
                         .italic = options.italic,
                         .weight = w,
                         .testBuild = std::nullopt};
}

std::int64_t wholePixelHeight(const PixelFontDocument& document) {
  const GridMetrics::Axis columns = GridMetrics::axisLayout(document.columnWeights, document.columnGaps, 100);
  const GridMetrics::Axis rows = GridMetrics::axisLayout(document.rowWeights, document.rowGaps, 100);
  return GridMetrics::wholePixelHeight(GridMetrics{
      .columnOffsets = columns.offsets, .rowOffsets = rows.offsets, .columnInkWidths = columns.inkSizes, .rowInkHeights = rows.inkSizes});
}

bool keepsCellEdges(const PixelFontDocument& document, double weight, bool variable) {
  const double coverage = documentAtWeight(document, weight, variable).pixelCoverage;
  // The builder splits the coverage between the two axes by the balance, within these bounds.
  const double balance = std::clamp(document.coverageBalance, -0.35, 0.35);
  for (const double axis : {(1 + balance) * coverage, (1 - balance) * coverage}) {
    // The ink is centred in its cell: each edge lies this many cells inside the cell's own.
    const double inset = (1 - axis) / 2;
    if (!(std::abs(inset - std::round(inset)) < 1e-9)) return false;
  }
  return true;
}

}  // namespace kadrill::ExportBuild
