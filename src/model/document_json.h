#pragma once
// The keys of a font document's JSON object. A written object always holds every one; reading goes
// through them in a fixed order of its own (see document_json.cpp), which decides which key a
// damaged file reports first. The legacy key `kerningPairs` (kerning in whole cells) is read
// when `kerningQuarters` is missing and never written.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/pixel_font_document.h"

namespace kadrill {

// In the declaration order of the document's fields; each has its entry, in this order, in the
// field list (model/document_fields.h).
enum class PixelFontDocument::CodingKeys : std::uint8_t {
  formatVersion,
  id,
  name,
  designer,
  designerURL,
  copyrightNotice,
  license,
  licenseURL,
  proofText,
  gridWidth,
  gridHeight,
  descenderRows,
  trackingQuarters,
  tracking,
  spaceWidth,
  monospaced,
  pixelCoverage,
  coverageBalance,
  coverageMin,
  coverageMax,
  widthMinPercent,
  widthMaxPercent,
  slantMaxDegrees,
  pixelShape,
  cornerRadius,
  silhouetteRadius,
  silhouetteStyle,
  outlineWidth,
  palette,
  customBlock,
  columnWeights,
  rowWeights,
  rowBoundaryShifts,
  columnGaps,
  rowGaps,
  cutWidth,
  strokeWidth,
  leftBearingQuarters,
  rightBearingQuarters,
  leftBearings,
  rightBearings,
  monospaceShifts,
  kerningQuarters,
  kerningGroups,
  kerningClassPairs,
  glyphs,
  italicGlyphs,
  customCharacters,
  enabledCharacterSets,
  createdAt,
  modifiedAt,
  revision,
};

enum class PixelFontDocument::LegacyCodingKeys : std::uint8_t { kerningPairs };

namespace DocumentKeys {

inline constexpr std::size_t count = 52;

// Every key in declaration order.
const std::array<PixelFontDocument::CodingKeys, count>& all();
// The key text: the field name.
std::string_view stringValue(PixelFontDocument::CodingKeys key);
std::string_view stringValue(PixelFontDocument::LegacyCodingKeys key);
// The key whose text equals the given text exactly; nothing for any other text.
std::optional<PixelFontDocument::CodingKeys> codingKey(std::string_view text);
std::optional<PixelFontDocument::LegacyCodingKeys> legacyCodingKey(std::string_view text);

}  // namespace DocumentKeys

}  // namespace kadrill
