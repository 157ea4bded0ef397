// 'hhea' — horizontal header: the vertical metrics of a line and the extremes of the advances
// and side bearings over all glyphs.

#include <algorithm>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

// The fields stand in the order the table stores them. bytes() appends them one by one, so neither
// struct padding nor the host's byte order reaches the font, and the result is 36 bytes long.
// Moving an append shifts every field after it for readers.
struct HheaTable {
  double version = 1.0;  // majorVersion 1, minorVersion 0
  std::int16_t ascender = 0;
  std::int16_t descender = 0;
  std::int16_t lineGap = 0;
  std::uint16_t advanceWidthMax = 0;
  std::int16_t minLeftSideBearing = 0;
  std::int16_t minRightSideBearing = 0;
  std::int16_t xMaxExtent = 0;
  std::int16_t caretSlopeRise = 0;
  std::int16_t caretSlopeRun = 0;
  std::int16_t caretOffset = 0;
  std::int16_t reserved[4] = {0, 0, 0, 0};
  std::int16_t metricDataFormat = 0;
  std::uint16_t numberOfHMetrics = 0;

  Bytes bytes() const {
    Bytes out;
    Data::appendFixed(out, version);
    Data::appendBigEndianInt16(out, ascender);
    Data::appendBigEndianInt16(out, descender);
    Data::appendBigEndianInt16(out, lineGap);
    Data::appendBigEndianUInt16(out, advanceWidthMax);
    Data::appendBigEndianInt16(out, minLeftSideBearing);
    Data::appendBigEndianInt16(out, minRightSideBearing);
    Data::appendBigEndianInt16(out, xMaxExtent);
    Data::appendBigEndianInt16(out, caretSlopeRise);
    Data::appendBigEndianInt16(out, caretSlopeRun);
    Data::appendBigEndianInt16(out, caretOffset);
    for (std::int16_t value : reserved) Data::appendBigEndianInt16(out, value);
    Data::appendBigEndianInt16(out, metricDataFormat);
    Data::appendBigEndianUInt16(out, numberOfHMetrics);
    return out;
  }
};

}  // namespace

Bytes TrueTypeBuilder::writeHheaTable(const std::vector<BuiltGlyph>& glyphs) const {
  std::int64_t advanceMax = 0;
  // Empty until a glyph with contours is met. Starting from 0 would report 0 for a font whose
  // bearings are all positive.
  std::optional<std::int64_t> minLeft;
  std::optional<std::int64_t> minRight;
  std::int64_t extentMax = 0;
  BuiltGlyph storage;
  for (const BuiltGlyph& built : glyphs) {
    // The same step that hmtx takes before writing its records, so the extremes here describe the
    // metrics stored there.
    const BuiltGlyph& glyph = writtenGlyph(built, storage);
    advanceMax = std::max(advanceMax, glyph.advance);
    const auto bounds = contourBounds(glyph);
    // A glyph with no contours, such as a space, still counts toward the widest advance but has no
    // bearings or extent to compare.
    if (!bounds) continue;
    const std::int64_t width = bounds->xMax - bounds->xMin;
    // With advance 600, left side bearing 50 and contours from x = 50 to 450, width is 400, the
    // right bearing 150 and the extent 450. The right bearing turns negative when the contours
    // pass the advance.
    const std::int64_t right = glyph.advance - glyph.leftSideBearing - width;
    minLeft = minLeft ? std::min(*minLeft, glyph.leftSideBearing) : glyph.leftSideBearing;
    minRight = minRight ? std::min(*minRight, right) : right;
    extentMax = std::max(extentMax, glyph.leftSideBearing + width);
  }

  HheaTable hhea;
  hhea.ascender = FieldLimits::int16(ascender(), Limit::coordinates);
  hhea.descender = FieldLimits::int16(-descender(), Limit::coordinates);  // negative: below the baseline
  hhea.lineGap = FieldLimits::int16(unitsPerCell(), Limit::coordinates);  // one grid unit between lines
  hhea.advanceWidthMax = FieldLimits::uint16(advanceMax, Limit::advance);
  // With no contours in the whole font both minimums are still empty, and 0 is written.
  hhea.minLeftSideBearing = FieldLimits::int16(minLeft.value_or(0), Limit::coordinates);
  hhea.minRightSideBearing = FieldLimits::int16(minRight.value_or(0), Limit::coordinates);
  hhea.xMaxExtent = FieldLimits::int16(extentMax, Limit::coordinates);
  hhea.caretSlopeRise = 1;  // a vertical caret, italic builds included
  hhea.caretSlopeRun = 0;
  hhea.caretOffset = 0;
  hhea.metricDataFormat = 0;                                                                             // the current format
  // Must agree with hmtx: with a smaller count, readers would take the records after it for
  // bearings alone.
  hhea.numberOfHMetrics = FieldLimits::uint16(static_cast<std::int64_t>(glyphs.size()), Limit::glyphs);  // every glyph has a full record
  return hhea.bytes();
}

}  // namespace kadrill
