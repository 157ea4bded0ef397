// The repair that ends every reading of a document: one grid size for the whole font, per-column
// and per-row lists of the right length, every number finite and in range, texts of bounded
// length, whole-cell bearings derived from the quarter-cell ones, and every glyph of the font's
// size. It changes values silently and never fails.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "model/character_key.h"
#include "model/document_fields.h"
#include "model/grid_resize.h"
#include "model/pixel_font_document.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

constexpr std::size_t maxProofTextCharacters = 200;

// Non-finite values become the fallback; others are clamped.
double finiteClamped(double value, double fallback, double lo, double hi) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, lo, hi);
}

// The nearest quarter cell (halves away from zero), then 0…2. NaN, which no JSON text can hold but
// another coder might hand over, ends as 0 like every value at or below zero.
double repairedGap(double gap) {
  const double quarters = std::round(gap * 4) / 4;
  if (!(quarters > 0)) return 0;
  return quarters > 2 ? 2 : quarters;
}

// The first `limit` user-perceived characters of the text. Only those are looked at: a name of
// many megabytes costs what its first characters do.
void cutToCharacters(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;  // every character takes at least one byte
  std::string cut = Unicode::graphemePrefix(text, limit);
  if (cut.size() < text.size()) text = std::move(cut);
}

void clampValues(TextKeyedMap<std::int64_t>& map, std::int64_t lo, std::int64_t hi) {
  map.updateEach([&](const std::string&, std::int64_t& value) { value = std::clamp(value, lo, hi); });
}

template <typename T>
void resetLength(std::vector<T>& list, std::int64_t length, T fill) {
  if (static_cast<std::int64_t>(list.size()) != length) list.assign(static_cast<std::size_t>(length), fill);
}

void fitGlyphs(TextKeyedMap<PixelGrid>& glyphs, std::int64_t w, std::int64_t h, std::int64_t d) {
  glyphs.updateEach([&](const std::string&, PixelGrid& grid) {
    if (grid.width != w || grid.height != h) grid = resizedOnBaseline(grid, w, h, d, d);
  });
}

}  // namespace

void PixelFontDocument::normalizeAfterDecode() {
  // 1. Grid size: the glyphs outvote the stored size.
  if (const auto size = dominantGlyphSize()) {
    gridWidth = size->first;
    gridHeight = size->second;
  }
  const std::int64_t w = gridWidth;
  const std::int64_t h = gridHeight;

  // 2. Lists of the length the grid needs; those of another length start over.
  resetLength<std::int64_t>(columnWeights, w, 1);
  resetLength<std::int64_t>(rowWeights, h, 1);
  resetLength(columnGaps, w + 1, 0.0);
  resetLength(rowGaps, h + 1, 0.0);
  resetLength(rowBoundaryShifts, h + 1, 0.0);

  // 3–5. Weights 1…4, gaps in quarter cells 0…2, shifts finite in −2…2 (not rounded).
  for (std::int64_t& weight : columnWeights) weight = std::clamp<std::int64_t>(weight, 1, 4);
  for (std::int64_t& weight : rowWeights) weight = std::clamp<std::int64_t>(weight, 1, 4);
  for (double& gap : columnGaps) gap = repairedGap(gap);
  for (double& gap : rowGaps) gap = repairedGap(gap);
  for (double& shift : rowBoundaryShifts) shift = finiteClamped(shift, 0, -2, 2);

  // 6. Descender rows for the (possibly new) height.
  descenderRows = std::min(std::max<std::int64_t>(h - 2, 0), std::max<std::int64_t>(descenderRows, 0));

  // 7. Tracking follows its quarter-cell form.
  trackingQuarters = std::clamp<std::int64_t>(trackingQuarters, -1024, 1024);
  tracking = static_cast<std::int64_t>(std::round(static_cast<double>(trackingQuarters) / 4));

  // 8–13. Plain ranges.
  spaceWidth = std::clamp<std::int64_t>(spaceWidth, 0, 256);
  pixelCoverage = finiteClamped(pixelCoverage, 1.0, 0.05, 4.0);
  coverageMin = finiteClamped(coverageMin, 1.0, 0.05, 4.0);
  coverageMax = finiteClamped(coverageMax, 1.0, 0.05, 4.0);
  if (coverageMin > coverageMax) std::swap(coverageMin, coverageMax);
  coverageBalance = finiteClamped(coverageBalance, 0, -0.35, 0.35);
  cornerRadius = finiteClamped(cornerRadius, 0.25, 0, 0.5);
  widthMinPercent = std::clamp<std::int64_t>(widthMinPercent, 10, 100);
  widthMaxPercent = std::clamp<std::int64_t>(widthMaxPercent, 100, 400);
  slantMaxDegrees = std::clamp<std::int64_t>(slantMaxDegrees, 0, 45);
  strokeWidth = finiteClamped(strokeWidth, 0.35, 0.05, 1.0);
  cutWidth = finiteClamped(cutWidth, 0.12, 0.02, 0.5);

  // 14. Texts of bounded length, counted in user-perceived characters.
  for (std::string* text : {&name, &designer, &copyrightNotice, &license, &designerURL, &licenseURL})
    cutToCharacters(*text, maxTextCharacters);
  cutToCharacters(proofText, maxProofTextCharacters);

  // 15–17. Spacing and kerning values; the whole-cell bearings follow from the quarter ones.
  clampValues(leftBearingQuarters, -maxBearingQuarters, maxBearingQuarters);
  clampValues(rightBearingQuarters, -maxBearingQuarters, maxBearingQuarters);
  clampValues(monospaceShifts, -8, 8);
  clampValues(kerningQuarters, -32, 32);

  // 18. Every glyph of the font's size, kept on its baseline: the upright glyphs, then the italic.
  DocumentFields::forEach([&](const auto& field) {
    if constexpr (DocumentFields::roleOf<decltype(field)> == DocumentFields::Role::glyphTable)
      fitGlyphs(field.of(*this), w, h, descenderRows);
  });

  // 19. Class pairs, in their order.
  for (KerningClassPair& pair : kerningClassPairs) pair.quarters = std::clamp<std::int64_t>(pair.quarters, -32, 32);
}

std::optional<std::pair<std::int64_t, std::int64_t>> PixelFontDocument::dominantGlyphSize() const {
  if (glyphs.empty()) return std::nullopt;
  std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> counts;
  for (const auto& [key, grid] : glyphs) ++counts[{grid.width, grid.height}];
  const auto top = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  if (top->second * 2 <= glyphs.size()) return std::nullopt;
  const auto [width, height] = top->first;
  if (width < minGridWidth || width > maxGridWidth || height < minGridHeight || height > maxGridHeight) return std::nullopt;
  return top->first;
}

TextKeyedMap<PixelGrid> PixelFontDocument::normalizedGlyphKeys(std::map<std::string, PixelGrid> glyphs) {
  // The given map iterates in code-point order (UTF-8 byte order). Reading one file twice must
  // show the same glyphs, so a clash is settled by a fixed rule: the entry already under its
  // normalised key wins, else the one visited last.
  TextKeyedMap<PixelGrid> out;
  std::set<std::string> settled;  // normalised keys taken by an entry that already had that key
  for (auto& [key, grid] : glyphs) {
    std::string normal = CharacterKey::normalized(key);
    if (settled.count(normal)) continue;
    if (normal == key) settled.insert(normal);
    // Normalised keys mostly keep the given order, so the end is the likely place.
    out.insert_or_assign(out.end(), std::move(normal), std::move(grid));
  }
  return out;
}

}  // namespace kadrill
