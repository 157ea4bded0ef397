// 'glyf' — glyph data: one simple-glyph record per glyph, each starting on a 4-byte boundary,
// no instructions, no composite glyphs. 'loca' — the long-form index into it.

#include <algorithm>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

// Simple-glyph flag bits.
constexpr std::uint8_t onCurvePoint = 0x01;
constexpr std::uint8_t xShortVector = 0x02;
constexpr std::uint8_t yShortVector = 0x04;
// With the short-vector bit: the byte is positive. Without it: the coordinate repeats.
constexpr std::uint8_t xIsSameOrPositive = 0x10;
constexpr std::uint8_t yIsSameOrPositive = 0x20;
// On the first point: the contours overlap, so rasterisers fill them by the non-zero rule.
constexpr std::uint8_t overlapSimple = 0x40;

// Fewer points than this make no area; a static font leaves such contours out.
constexpr std::size_t smallestWrittenContour = 3;

// One coordinate step: a byte and its flag bits when it fits 0…255 either way, else two bytes.
void encodeStep(std::int64_t step, std::uint8_t shortBit, std::uint8_t sameOrPositiveBit, std::uint8_t& flag, Bytes& bytes) {
  if (step == 0) {
    flag |= sameOrPositiveBit;
  } else if (step > 0 && step <= 255) {
    flag |= shortBit | sameOrPositiveBit;
    bytes.push_back(static_cast<std::uint8_t>(step));
  } else if (step < 0 && step >= -255) {
    flag |= shortBit;
    bytes.push_back(static_cast<std::uint8_t>(-step));
  } else {
    Data::appendBigEndianInt16(bytes, FieldLimits::int16(step, Limit::coordinates));
  }
}

}  // namespace

TrueTypeBuilder::BuiltGlyph TrueTypeBuilder::writtenGlyph(const BuiltGlyph& glyph) const {
  BuiltGlyph storage;
  return writtenGlyph(glyph, storage);
}

const TrueTypeBuilder::BuiltGlyph& TrueTypeBuilder::writtenGlyph(const BuiltGlyph& glyph, BuiltGlyph& storage) const {
  // A variable font keeps every contour: its points are the points the variations number.
  if (variable) return glyph;
  const bool allKept =
      std::all_of(glyph.contours.begin(), glyph.contours.end(), [](const Contour& c) { return c.size() >= smallestWrittenContour; });
  if (allKept) return glyph;
  storage = glyph;
  storage.contours.clear();
  for (const Contour& contour : glyph.contours) {
    if (contour.size() >= smallestWrittenContour) storage.contours.push_back(contour);
  }
  const auto bounds = contourBounds(storage.contours);
  storage.leftSideBearing = bounds ? bounds->xMin : 0;
  return storage;
}

TrueTypeBuilder::GlyfTable TrueTypeBuilder::writeGlyfTable(const std::vector<BuiltGlyph>& glyphs) const {
  std::vector<Bytes> records;
  records.reserve(glyphs.size());
  BuiltGlyph storage;
  for (const BuiltGlyph& glyph : glyphs) records.push_back(glyfRecord(writtenGlyph(glyph, storage)));
  return glyfTable(std::move(records));
}

Bytes TrueTypeBuilder::glyfRecord(const BuiltGlyph& written) {
  Bytes record;
  if (!written.contours.empty()) {
    encodeSimpleGlyph(written, record);
    Data::padToFour(record);
  }
  return record;
}

TrueTypeBuilder::GlyfTable TrueTypeBuilder::glyfTable(std::vector<Bytes> records) {
  GlyfTable table;
  table.offsets = glyfOffsets(records);
  table.glyf.reserve(table.offsets.back());
  for (Bytes& record : records) {
    Data::appendBytes(table.glyf, record);
    Bytes().swap(record);
  }
  return table;
}

std::vector<std::uint32_t> TrueTypeBuilder::glyfOffsets(const std::vector<Bytes>& records) {
  std::vector<std::uint32_t> offsets;
  offsets.reserve(records.size() + 1);
  offsets.push_back(0);
  std::int64_t end = 0;
  for (const Bytes& record : records) {
    end += static_cast<std::int64_t>(record.size());
    offsets.push_back(FieldLimits::uint32(end, Limit::tableSize));
  }
  return offsets;
}

std::vector<TrueTypeBuilder::WrittenFacts> TrueTypeBuilder::writtenFacts(const std::vector<BuiltGlyph>& glyphs) const {
  std::vector<WrittenFacts> facts;
  facts.reserve(glyphs.size());
  BuiltGlyph storage;
  for (const BuiltGlyph& glyph : glyphs) facts.push_back(factsOfWritten(writtenGlyph(glyph, storage)));
  return facts;
}

TrueTypeBuilder::WrittenFacts TrueTypeBuilder::factsOfWritten(const BuiltGlyph& written) {
  WrittenFacts facts;
  facts.advance = written.advance;
  facts.leftSideBearing = written.leftSideBearing;
  facts.bounds = contourBounds(written);
  for (const Contour& contour : written.contours) facts.points += static_cast<std::int64_t>(contour.size());
  facts.contours = static_cast<std::int64_t>(written.contours.size());
  return facts;
}

void TrueTypeBuilder::encodeSimpleGlyph(const BuiltGlyph& glyph, Bytes& into) {
  const auto bounds = contourBounds(glyph.contours);
  if (!bounds) return;

  into.reserve(into.size() + 12 + 2 * glyph.contours.size());

  // numberOfContours, then the bounding box xMin, yMin, xMax, yMax.
  Data::appendBigEndianInt16(into, FieldLimits::int16(static_cast<std::int64_t>(glyph.contours.size()), Limit::contours));
  Data::appendBigEndianInt16(into, FieldLimits::int16(bounds->xMin, Limit::coordinates));
  Data::appendBigEndianInt16(into, FieldLimits::int16(bounds->yMin, Limit::coordinates));
  Data::appendBigEndianInt16(into, FieldLimits::int16(bounds->xMax, Limit::coordinates));
  Data::appendBigEndianInt16(into, FieldLimits::int16(bounds->yMax, Limit::coordinates));

  // endPtsOfContours: the running index of each contour's last point. maxp counts points in a
  // uint16 too, so a glyph holds at most 65535 of them.
  std::int64_t last = -1;
  for (const Contour& contour : glyph.contours) {
    last += static_cast<std::int64_t>(contour.size());
    if (last >= UINT16_MAX) throw FontBuildError::exceedsFileLimits(std::nullopt, Limit::points, last + 1);
    Data::appendBigEndianUInt16(into, static_cast<std::uint16_t>(last));
  }

  // instructionLength: no hinting instructions.
  Data::appendBigEndianUInt16(into, 0);

  // The three point arrays are gathered first in buffers each thread keeps for its next glyph,
  // so that the record is sized once.
  thread_local Bytes flags;
  thread_local Bytes xBytes;
  thread_local Bytes yBytes;
  flags.clear();
  xBytes.clear();
  yBytes.clear();
  OutlinePoint previous{0, 0, true};
  bool first = true;
  for (const Contour& contour : glyph.contours) {
    for (const OutlinePoint& point : contour) {
      std::uint8_t flag = point.onCurve ? onCurvePoint : 0;
      // Separate cell contours overlap one another.
      if (first && glyph.pointCenters && glyph.contours.size() >= 2) flag |= overlapSimple;
      first = false;
      encodeStep(point.x - previous.x, xShortVector, xIsSameOrPositive, flag, xBytes);
      encodeStep(point.y - previous.y, yShortVector, yIsSameOrPositive, flag, yBytes);
      flags.push_back(flag);
      previous = point;
    }
  }
  // Room for the padding to four bytes that follows a record as well.
  into.reserve((into.size() + flags.size() + xBytes.size() + yBytes.size() + 3) / 4 * 4);
  Data::appendBytes(into, flags);
  Data::appendBytes(into, xBytes);
  Data::appendBytes(into, yBytes);
}

Bytes TrueTypeBuilder::writeLocaTable(const std::vector<std::uint32_t>& offsets) {
  // Long offsets (head.indexToLocFormat 1): one uint32 per glyph, and one past the last.
  Bytes table;
  for (std::uint32_t offset : offsets) Data::appendBigEndianUInt32(table, offset);
  return table;
}

}  // namespace kadrill
