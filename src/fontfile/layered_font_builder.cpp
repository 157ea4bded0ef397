#include "fontfile/layered_font_builder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "fontfile/true_type_builder.h"
#include "model/cli_error.h"
#include "platform/unicode.h"

namespace kadrill::LayeredFontBuilder {

namespace {

// The family of a build that names none and whose document has no name either.
constexpr std::string_view fallbackFamily = "Kadrill";

std::string baseFamily(const PixelFontDocument& document, const std::optional<std::string>& familyName) {
  if (familyName && !familyName->empty()) return *familyName;
  if (!document.name.empty()) return document.name;
  return std::string(fallbackFamily);
}

bool isLetterMarkOrNumber(char32_t scalar) {
  using Category = Unicode::GeneralCategory;
  switch (Unicode::generalCategory(scalar)) {
    case Category::uppercaseLetter:
    case Category::lowercaseLetter:
    case Category::titlecaseLetter:
    case Category::modifierLetter:
    case Category::otherLetter:
    case Category::nonspacingMark:
    case Category::spacingMark:
    case Category::enclosingMark:
    case Category::decimalNumber:
    case Category::letterNumber:
    case Category::otherNumber:
      return true;
    default:
      return false;
  }
}

// The weight every layer is built at and the pixel coverage that goes with it: the coverage runs
// from coverageMin at weight 100 through the document's own at 400 to coverageMax at 900.
struct WeightAndCoverage {
  double weight = 400;
  double coverage = 1;
};

WeightAndCoverage weightAndCoverage(const PixelFontDocument& document, double requested) {
  if (!std::isfinite(requested)) return {400, document.pixelCoverage};
  const double weight = std::clamp(requested, 100.0, 900.0);
  double coverage = document.pixelCoverage;
  if (weight < 400) {
    const double t = weight <= 100 ? 0 : (weight - 100) / 300;
    coverage = document.coverageMin + (document.pixelCoverage - document.coverageMin) * t;
  } else if (weight > 400) {
    const double t = (std::min(weight, 900.0) - 400) / 500;
    coverage = document.pixelCoverage + (document.coverageMax - document.pixelCoverage) * t;
  }
  return {weight, coverage};
}

// Every slot the ink of the upright glyphs uses, ascending: also a slot the palette has no colour
// for, whose cells would otherwise be in no layer at all.
std::vector<std::int64_t> slotsOfInk(const PixelFontDocument& document) {
  std::set<std::int64_t> slots;
  for (const auto& [key, grid] : document.glyphs) {
    for (const std::int64_t slot : grid.usedColorSlots()) slots.insert(slot);
  }
  return std::vector<std::int64_t>(slots.begin(), slots.end());
}

}  // namespace

std::string fileNameCharacter(char32_t scalar) { return isLetterMarkOrNumber(scalar) ? Unicode::fromScalar(scalar) : "-"; }

std::string fileName(std::string_view layerFamily) {
  std::string name;
  bool pendingDash = false;
  for (char32_t scalar : Unicode::scalars(layerFamily)) {
    const std::string piece = fileNameCharacter(scalar);
    if (piece == "-") {
      pendingDash = !name.empty();
      continue;
    }
    if (pendingDash) name += '-';
    pendingDash = false;
    name += piece;
  }
  return name + ".ttf";
}

std::vector<Layer> build(const PixelFontDocument& document, const std::optional<std::string>& familyName, bool connected, double weight,
                         std::size_t maximumFileNameBytes) {
  // 1–2. The base family and the slots the ink uses; a single colour cannot be split.
  const std::string family = baseFamily(document, familyName);
  const std::vector<std::int64_t> slots = slotsOfInk(document);
  if (!document.isColored() || slots.size() < 2) {
    throw CLIError("\u201C" + family +
                   "\u201D has no second colour. The layered export splits a font into one file per colour, so it needs at least two.");
  }

  // 3. One weight and coverage for every layer.
  const WeightAndCoverage settings = weightAndCoverage(document, weight);
  PixelFontDocument layerDocument = document;
  layerDocument.pixelCoverage = settings.coverage;

  // 4. One plain font per slot, each keeping only the ink of its slot.
  std::vector<Layer> layers;
  for (std::size_t index = 0; index < slots.size(); ++index) {
    const std::int64_t slot = slots[index];
    Layer layer;
    layer.slot = slot;
    layer.familyName = family + " Layer " + std::to_string(index + 1);
    const TrueTypeBuilder builder{.doc = layerDocument,
                                  .familyName = layer.familyName,
                                  .variable = false,
                                  .connected = connected,
                                  .colorFallback = ColorFallback::allInk,
                                  .colorLayer = slot,
                                  .italic = false,
                                  .weight = settings.weight,
                                  .testBuild = std::nullopt};
    layer.data = builder.build(FontFormat::ttf);
    // A long family is cut, never the part that tells the layers apart.
    layer.fileName = fileName(layer.familyName);
    const std::string ending = "-Layer-" + std::to_string(index + 1) + ".ttf";
    if (layer.fileName.size() > maximumFileNameBytes && layer.fileName.ends_with(ending))
      layer.fileName = FileNames::fitted(std::string_view(layer.fileName).substr(0, layer.fileName.size() - ending.size()), ending,
                                         maximumFileNameBytes);
    if (slot >= 1 && slot <= static_cast<std::int64_t>(document.palette.size()))
      layer.color = document.palette[static_cast<std::size_t>(slot - 1)];
    layers.push_back(std::move(layer));
  }
  return layers;
}

}  // namespace kadrill::LayeredFontBuilder
