// 'hmtx' — horizontal metrics: an advance width and a left side bearing for every glyph, with no
// trailing array of bearings alone (numberOfHMetrics is the glyph count).

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

Bytes TrueTypeBuilder::writeHmtxTable(const std::vector<WrittenFacts>& glyphs) const {
  Bytes table;
  for (const WrittenFacts& glyph : glyphs) {
    // The bearing of the contours glyf holds, so that lsb equals the record's xMin.
    const bool hasContours = glyph.bounds.has_value();
    Data::appendBigEndianUInt16(table, FieldLimits::uint16(glyph.advance, FontBuildError::Limit::advance));  // advanceWidth
    Data::appendBigEndianInt16(table,
                               FieldLimits::int16(hasContours ? glyph.leftSideBearing : 0, FontBuildError::Limit::coordinates));  // lsb
  }
  return table;
}

}  // namespace kadrill
