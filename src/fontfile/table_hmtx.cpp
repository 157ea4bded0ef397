// 'hmtx' — horizontal metrics: an advance width and a left side bearing for every glyph, with no
// trailing array of bearings alone (numberOfHMetrics is the glyph count).

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

Bytes TrueTypeBuilder::writeHmtxTable(const std::vector<BuiltGlyph>& glyphs) const {
  Bytes table;
  BuiltGlyph storage;
  for (const BuiltGlyph& built : glyphs) {
    // The bearing of the contours glyf holds, so that lsb equals the record's xMin.
    const BuiltGlyph& glyph = writtenGlyph(built, storage);
    const bool hasContours = contourBounds(glyph).has_value();
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(glyph.advance, FontBuildError::Limit::advance));  // advanceWidth
    Data::appendBigEndianInt16(table,
                               FieldLimits::int16(hasContours ? glyph.leftSideBearing : 0, FontBuildError::Limit::coordinates));  // lsb
  }
  return table;
}

}  // namespace kadrill
