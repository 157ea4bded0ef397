// 'COLR' — colour table, version 0: for each colour glyph a base glyph record naming a run of
// layer records, and per layer the glyph to draw and its palette entry. Base glyph records are
// sorted by glyph ID, as consumers search them by bisection.

#include <algorithm>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

// The palette index by which COLR version 0 asks for the text colour.
constexpr std::uint16_t foregroundColor = 0xFFFF;

std::uint16_t paletteIndex(std::int64_t slot) {
  if (slot == 0) return foregroundColor;
  // Cells take slots 1…255, so the index always fits; anything else is refused, not wrapped.
  return FieldLimits::uint16(slot - 1, FontBuildError::Limit::tableSize);
}

}  // namespace

Bytes TrueTypeBuilder::writeColrTable(const std::vector<ColorGlyph>& glyphs) {
  using Limit = FontBuildError::Limit;
  std::vector<ColorGlyph> sorted = glyphs;
  std::stable_sort(sorted.begin(), sorted.end(), [](const ColorGlyph& a, const ColorGlyph& b) { return a.baseGlyph < b.baseGlyph; });

  std::int64_t layerCount = 0;
  for (const ColorGlyph& glyph : sorted) layerCount += static_cast<std::int64_t>(glyph.layers.size());
  const auto baseCount = static_cast<std::int64_t>(sorted.size());
  constexpr std::int64_t headerSize = 14;

  Bytes table;
  Data::appendBigEndianUInt16(table, 0);                                                                  // version
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(baseCount, Limit::glyphs));                      // numBaseGlyphRecords
  Data::appendBigEndianUInt32(table, headerSize);                                                         // baseGlyphRecordsOffset
  Data::appendBigEndianUInt32(table, FieldLimits::uint32(headerSize + 6 * baseCount, Limit::tableSize));  // layerRecordsOffset
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(layerCount, Limit::glyphs));                     // numLayerRecords

  std::int64_t firstLayer = 0;
  for (const ColorGlyph& glyph : sorted) {
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(glyph.baseGlyph, Limit::glyphs));  // glyphID
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(firstLayer, Limit::glyphs));       // firstLayerIndex
    Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(glyph.layers.size()));      // numLayers
    firstLayer += static_cast<std::int64_t>(glyph.layers.size());
  }
  for (const ColorGlyph& glyph : sorted) {
    for (const ColorLayer& layer : glyph.layers) {
      Data::appendBigEndianUInt16(table, FieldLimits::uint16(layer.glyphID, Limit::glyphs));  // glyphID
      Data::appendBigEndianUInt16(table, paletteIndex(layer.slot));                           // paletteIndex
    }
  }
  return table;
}

}  // namespace kadrill
