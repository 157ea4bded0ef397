// 'post' — PostScript information, version 3.0: the italic angle, the underline and whether the
// font is monospaced; no glyph names.

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

struct PostTable {
  double version = 3.0;  // 0x00030000: no glyph names
  double italicAngle = 0;
  std::int16_t underlinePosition = 0;
  std::int16_t underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
  std::uint32_t minMemType42 = 0;
  std::uint32_t maxMemType42 = 0;
  std::uint32_t minMemType1 = 0;
  std::uint32_t maxMemType1 = 0;

  Bytes bytes() const {
    Bytes out;
    Data::appendFixed(out, version);
    Data::appendFixed(out, italicAngle);
    Data::appendBigEndianInt16(out, underlinePosition);
    Data::appendBigEndianInt16(out, underlineThickness);
    Data::appendBigEndianUInt32(out, isFixedPitch);
    Data::appendBigEndianUInt32(out, minMemType42);
    Data::appendBigEndianUInt32(out, maxMemType42);
    Data::appendBigEndianUInt32(out, minMemType1);
    Data::appendBigEndianUInt32(out, maxMemType1);
    return out;
  }
};

}  // namespace

Bytes TrueTypeBuilder::writePostTable() const {
  PostTable post;
  // Counter-clockwise degrees from the vertical: a forward slant is negative.
  post.italicAngle = italic ? -static_cast<double>(doc.slantMaxDegrees) : 0;
  // One grid unit below the baseline, one grid unit thick.
  post.underlinePosition = FieldLimits::int16(-unitsPerCell(), FontBuildError::Limit::coordinates);
  post.underlineThickness = FieldLimits::int16(unitsPerCell(), FontBuildError::Limit::coordinates);
  post.isFixedPitch = doc.monospaced ? 1 : 0;
  return post.bytes();
}

}  // namespace kadrill
