#include "fontfile/export_build.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/pixel_shape_template.h"
#include "model/character_key.h"
#include "model/grid_metrics.h"
#include "platform/bits.h"
#include "platform/unicode.h"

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

namespace {

// At a size where one pixel is `step` font units, a length lies on whole pixels when it is a
// multiple of the step.
struct PixelStep {
  std::int64_t step = 1;
  bool whole(std::int64_t units) const { return units % step == 0; }
  bool wholeQuarters(std::int64_t quarters, std::int64_t unit) const { return whole(Saturating::mul(quarters, unit) / 4); }
};

// Whether the glyph covers every pixel wholly or not at all, and sends the next one to a whole
// pixel: its contours run along the axes between on-curve points, each edge on a whole pixel.
// A curve or a slanted edge leaves pixels partly covered unless other ink of the glyph happens to
// hide it; such a glyph counts as soft.
bool coversWholePixels(const TrueTypeBuilder::BuiltGlyph& glyph, const PixelStep& pixel) {
  if (!pixel.whole(glyph.advance)) return false;
  for (const Contour& contour : glyph.contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const OutlinePoint& a = contour[i];
      const OutlinePoint& b = contour[(i + 1) % contour.size()];
      if (!a.onCurve) return false;
      if (a.x == b.x && a.y == b.y) continue;
      if (a.y == b.y ? !pixel.whole(a.y) : a.x != b.x || !pixel.whole(a.x)) return false;
    }
  }
  return true;
}

// Grids that together show every edge, corner and join a glyph of plain cells can have: each
// cell on its own (in four passes, so that no two touch), cells meeting at a corner only, and
// holes for the inner corners.
std::vector<PixelGrid> sampleGrids(std::int64_t width, std::int64_t height) {
  std::vector<PixelGrid> grids;
  const auto grid = [&](const auto& ink) {
    PixelGrid sample(width, height);
    for (std::int64_t y = 0; y < sample.height; ++y) {
      for (std::int64_t x = 0; x < sample.width; ++x) {
        if (ink(x, y)) sample.setInk(true, x, y);
      }
    }
    grids.push_back(std::move(sample));
  };
  for (const std::int64_t column : {0, 1}) {
    for (const std::int64_t row : {0, 1}) grid([&](std::int64_t x, std::int64_t y) { return x % 2 == column && y % 2 == row; });
  }
  grid([](std::int64_t x, std::int64_t y) { return (x + y) % 2 == 0; });
  grid([](std::int64_t x, std::int64_t y) { return x % 2 == 0 || y % 2 == 0; });
  return grids;
}

std::int64_t quartersOf(const TextKeyedMap<std::int64_t>& map, const std::string& character) {
  const auto found = map.find(character);
  return found == map.end() ? 0 : found->second;
}

}  // namespace

bool drawsWholePixels(const PixelFontDocument& document, const Options& options) {
  const std::int64_t h = wholePixelHeight(document);
  if (h < 1) return false;
  const TrueTypeBuilder build = builder(document, options);
  const PixelFontDocument& font = build.doc;
  const std::int64_t unitsPerEm = build.unitsPerEm();
  if (unitsPerEm < 1) return false;
  const PixelStep pixel{unitsPerEm / std::gcd(unitsPerEm, h)};
  const std::int64_t unit = build.unitsPerCell();
  const GridMetrics metrics = build.gridMetrics();
  const OutlineBuilder::PixelShapeTemplate shapeTemplate = OutlineBuilder::pixelShapeTemplate(font);
  const double radiusFraction = std::clamp(font.cornerRadius, 0.15, 0.5);
  const auto glyphOnPixels = [&](const TrueTypeBuilder& by, const PixelGrid& grid, std::int64_t left, std::int64_t right,
                                 std::int64_t shift) {
    return coversWholePixels(
        by.writtenGlyph(by.buildGlyph(grid, shapeTemplate, radiusFraction, metrics, false, left, right, shift, std::nullopt)), pixel);
  };

  // Lines of text stand one cell apart.
  if (!pixel.whole(unit)) return false;
  // The cells as the settings draw them, each glyph starting at its ink (a fixed-width font's
  // centring is read below).
  TrueTypeBuilder proportional = build;
  proportional.doc.monospaced = false;
  for (const PixelGrid& sample : sampleGrids(font.gridWidth, font.gridHeight)) {
    if (!glyphOnPixels(proportional, sample, 0, 0, 0)) return false;
  }
  // The space, and in a fixed-width font the advance of every glyph.
  if (!pixel.whole(font.monospaced ? build.blankAdvance(0, 0, metrics) : Saturating::mul(font.spaceWidth, unit))) return false;
  for (const auto& entry : font.kerningQuarters) {
    if (!pixel.wholeQuarters(entry.second, unit)) return false;
  }
  for (const KerningClassPair& pair : font.kerningClassPairs) {
    if (!pixel.wholeQuarters(pair.quarters, unit)) return false;
  }

  // Bearings and shifts move whole glyphs. A fixed-width glyph is centred on whole cells, half
  // the tracking on either side.
  for (const TextKeyedMap<std::int64_t>* bearings : {&font.leftBearingQuarters, &font.rightBearingQuarters}) {
    for (const auto& entry : *bearings) {
      if (!pixel.wholeQuarters(entry.second, unit)) return false;
    }
  }
  if (font.monospaced) {
    if (!pixel.whole(Saturating::mul(font.trackingQuarters, unit) / 4 / 2)) return false;
    for (const auto& entry : font.monospaceShifts) {
      if (!pixel.whole(Saturating::mul(entry.second, unit))) return false;
    }
  }

  // A glyph with more than plain cells is built as it is.
  const auto drawnOnPixels = [&](const std::string& key, const PixelGrid& grid) {
    if (grid.cuts.empty() && grid.styles.empty() && grid.regions.empty() && grid.paths.empty()) return true;
    const std::optional<char32_t> scalar = CharacterKey::characterMapScalar(key, grid);
    // The space is blank whatever its grid holds.
    if (!scalar || *scalar == U' ') return true;
    const std::string character = Unicode::fromScalar(*scalar);
    return glyphOnPixels(build, grid, quartersOf(font.leftBearingQuarters, character), quartersOf(font.rightBearingQuarters, character),
                         font.monospaced ? quartersOf(font.monospaceShifts, character) : 0);
  };
  if (options.italic) {
    for (const PixelFontDocument::ItalicCutEntry& entry : font.italicCutGlyphs()) {
      if (!drawnOnPixels(entry.character, entry.grid)) return false;
    }
  } else {
    for (const auto& [key, grid] : font.glyphs) {
      if (!drawnOnPixels(key, grid)) return false;
    }
  }
  return true;
}

}  // namespace kadrill::ExportBuild
