// 'head' — font header: version, revision, the em, the dates, the font's bounding box and the
// form of 'loca'. checkSumAdjustment stays 0 here; the sfnt assembly fills it in.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

// Seconds from 1904-01-01, where LONGDATETIME counts from, to 1970-01-01.
constexpr std::int64_t secondsFrom1904To1970 = 2082844800;

std::int64_t longDateTime(const Date& date) {
  return Saturating::add(Saturating::fromDouble(date.secondsSince1970), secondsFrom1904To1970);
}

struct HeadTable {
  double version = 1.0;  // majorVersion 1, minorVersion 0
  double fontRevision = 1.0;
  std::uint32_t checkSumAdjustment = 0;
  std::uint32_t magicNumber = 0x5F0F3CF5;
  std::uint16_t flags = 0;
  std::uint16_t unitsPerEm = 0;
  std::int64_t created = 0;
  std::int64_t modified = 0;
  std::int16_t xMin = 0;
  std::int16_t yMin = 0;
  std::int16_t xMax = 0;
  std::int16_t yMax = 0;
  std::uint16_t macStyle = 0;
  std::uint16_t lowestRecPPEM = 0;
  std::int16_t fontDirectionHint = 0;
  std::int16_t indexToLocFormat = 0;
  std::int16_t glyphDataFormat = 0;

  Bytes bytes() const {
    Bytes out;
    Data::appendFixed(out, version);
    Data::appendFixed(out, fontRevision);
    Data::appendBigEndianUInt32(out, checkSumAdjustment);
    Data::appendBigEndianUInt32(out, magicNumber);
    Data::appendBigEndianUInt16(out, flags);
    Data::appendBigEndianUInt16(out, unitsPerEm);
    Data::appendLongDateTime(out, created);
    Data::appendLongDateTime(out, modified);
    Data::appendBigEndianInt16(out, xMin);
    Data::appendBigEndianInt16(out, yMin);
    Data::appendBigEndianInt16(out, xMax);
    Data::appendBigEndianInt16(out, yMax);
    Data::appendBigEndianUInt16(out, macStyle);
    Data::appendBigEndianUInt16(out, lowestRecPPEM);
    Data::appendBigEndianInt16(out, fontDirectionHint);
    Data::appendBigEndianInt16(out, indexToLocFormat);
    Data::appendBigEndianInt16(out, glyphDataFormat);
    return out;
  }
};

}  // namespace

double TrueTypeBuilder::fontVersion() const {
  std::int64_t minutes = 0;
  if (testBuild) {
    minutes = std::max<std::int64_t>(0, *testBuild);
  } else {
    // Every whole minute of editing adds one step of the fraction.
    const double elapsed = (doc.modifiedAt.secondsSince1970 - doc.createdAt.secondsSince1970) / 60;
    minutes = std::max<std::int64_t>(0, Saturating::fromDouble(std::trunc(elapsed)));
  }
  // The 16.16 field holds at most 0x7FFFFFFF, 32767.99998; a longer history stays there rather
  // than wrapping, and the naming table, which reads the same value, says the same number.
  constexpr std::int64_t largestMinutes = INT32_MAX - 65536;
  return 1 + static_cast<double>(std::min(minutes, largestMinutes)) / 65536;
}

TrueTypeBuilder::Bounds TrueTypeBuilder::fontBoundingBox(const std::vector<WrittenFacts>& glyphs) const {
  std::optional<Bounds> box;
  for (const WrittenFacts& glyph : glyphs) {
    const std::optional<Bounds>& bounds = glyph.bounds;
    if (!bounds) continue;
    if (!box) {
      box = bounds;
      continue;
    }
    box->xMin = std::min(box->xMin, bounds->xMin);
    box->yMin = std::min(box->yMin, bounds->yMin);
    box->xMax = std::max(box->xMax, bounds->xMax);
    box->yMax = std::max(box->yMax, bounds->yMax);
  }
  return box.value_or(Bounds{});
}

Bytes TrueTypeBuilder::writeHeadTable(const std::vector<WrittenFacts>& glyphs) const {
  const Bounds box = fontBoundingBox(glyphs);
  const std::string style = styleName();
  const bool bold = !variable && (style == "Bold" || style == "Bold Italic");

  HeadTable head;
  head.fontRevision = fontVersion();
  head.flags = 0x0001 | 0x0002;  // bit 0: baseline at y = 0; bit 1: left side bearing point at x = 0
  head.unitsPerEm = FieldLimits::uint16(unitsPerEm(), Limit::coordinates);
  head.created = longDateTime(doc.createdAt);
  head.modified = longDateTime(doc.modifiedAt);
  head.xMin = FieldLimits::int16(box.xMin, Limit::coordinates);
  head.yMin = FieldLimits::int16(box.yMin, Limit::coordinates);
  head.xMax = FieldLimits::int16(box.xMax, Limit::coordinates);
  head.yMax = FieldLimits::int16(box.yMax, Limit::coordinates);
  head.macStyle = static_cast<std::uint16_t>((bold ? 0x0001 : 0) | (italic ? 0x0002 : 0));  // bit 0 bold, bit 1 italic
  head.lowestRecPPEM = 8;                                                                   // smallest readable size in pixels
  head.fontDirectionHint = 2;                                                               // left to right, with neutral characters
  head.indexToLocFormat = 1;                                                                // 'loca' holds 32-bit offsets
  head.glyphDataFormat = 0;                                                                 // the current glyf format
  return head.bytes();
}

}  // namespace kadrill
