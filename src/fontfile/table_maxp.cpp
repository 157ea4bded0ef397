// 'maxp' — maximum profile, version 1.0 for TrueType outlines. The font has no hinting
// instructions and no composite glyphs, so everything but the glyph count, the largest point
// and contour counts and the zones is 0.

#include <algorithm>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

struct MaxpTable {
  double version = 1.0;  // 0x00010000: the TrueType form
  std::uint16_t numGlyphs = 0;
  std::uint16_t maxPoints = 0;
  std::uint16_t maxContours = 0;
  std::uint16_t maxCompositePoints = 0;
  std::uint16_t maxCompositeContours = 0;
  std::uint16_t maxZones = 0;
  std::uint16_t maxTwilightPoints = 0;
  std::uint16_t maxStorage = 0;
  std::uint16_t maxFunctionDefs = 0;
  std::uint16_t maxInstructionDefs = 0;
  std::uint16_t maxStackElements = 0;
  std::uint16_t maxSizeOfInstructions = 0;
  std::uint16_t maxComponentElements = 0;
  std::uint16_t maxComponentDepth = 0;

  Bytes bytes() const {
    Bytes out;
    Data::appendFixed(out, version);
    for (std::uint16_t value :
         {numGlyphs, maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones, maxTwilightPoints, maxStorage,
          maxFunctionDefs, maxInstructionDefs, maxStackElements, maxSizeOfInstructions, maxComponentElements, maxComponentDepth}) {
      Data::appendBigEndianUInt16(out, value);
    }
    return out;
  }
};

}  // namespace

Bytes TrueTypeBuilder::writeMaxpTable(const std::vector<BuiltGlyph>& glyphs) const {
  std::int64_t mostPoints = 0;
  std::int64_t mostContours = 0;
  BuiltGlyph storage;
  for (const BuiltGlyph& built : glyphs) {
    const BuiltGlyph& glyph = writtenGlyph(built, storage);
    std::int64_t points = 0;
    for (const Contour& contour : glyph.contours) points += static_cast<std::int64_t>(contour.size());
    mostPoints = std::max(mostPoints, points);
    mostContours = std::max(mostContours, static_cast<std::int64_t>(glyph.contours.size()));
  }

  MaxpTable maxp;
  maxp.numGlyphs = FieldLimits::uint16(static_cast<std::int64_t>(glyphs.size()), Limit::glyphs);
  maxp.maxPoints = FieldLimits::uint16(mostPoints, Limit::points);
  maxp.maxContours = FieldLimits::uint16(mostContours, Limit::contours);
  maxp.maxZones = 2;  // the glyph zone and the twilight zone
  return maxp.bytes();
}

}  // namespace kadrill
