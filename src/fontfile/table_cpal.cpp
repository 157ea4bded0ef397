// 'CPAL' — colour palette table, version 0: one palette holding the document's palette colours in
// order, so document slot s ≥ 1 is palette entry s − 1. Slot 0 (the text colour) has no entry;
// 'COLR' asks for the foreground colour instead.

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

std::optional<Bytes> TrueTypeBuilder::writeCpalTable() const {
  if (doc.palette.empty()) return std::nullopt;
  const std::uint16_t count = FieldLimits::uint16(static_cast<std::int64_t>(doc.palette.size()), FontBuildError::Limit::tableSize);
  constexpr std::uint32_t headerSize = 14;

  Bytes table;
  Data::appendBigEndianUInt16(table, 0);           // version
  Data::appendBigEndianUInt16(table, count);       // numPaletteEntries
  Data::appendBigEndianUInt16(table, 1);           // numPalettes
  Data::appendBigEndianUInt16(table, count);       // numColorRecords
  Data::appendBigEndianUInt32(table, headerSize);  // colorRecordsArrayOffset
  Data::appendBigEndianUInt16(table, 0);           // colorRecordIndices[0]: the one palette starts at record 0
  // ColorRecord: blue, green, red, alpha, unpremultiplied sRGB as the document keeps them.
  for (const PixelColor& color : doc.palette) {
    table.push_back(color.blue);
    table.push_back(color.green);
    table.push_back(color.red);
    table.push_back(color.alpha);
  }
  return table;
}

}  // namespace kadrill
