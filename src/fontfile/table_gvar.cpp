// 'gvar' — glyph variations: per glyph, one tuple of point deltas for each end of each axis,
// every tuple with its own embedded peak and private point numbers covering all points. No
// shared tuples, no intermediate regions, no shared point numbers.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"
#include "platform/unicode.h"

namespace kadrill {

namespace {

using Delta = TrueTypeBuilder::Delta;
using Tuple = TrueTypeBuilder::Tuple;

constexpr std::uint16_t embeddedPeakTuple = 0x8000;
constexpr std::uint16_t privatePointNumbers = 0x2000;
// gvar flags: the glyph variation data offsets are 32-bit.
constexpr std::uint16_t longOffsets = 1;
constexpr std::size_t phantomPoints = 4;
// A tuple's serialized size, a header and a tuple count are 16-bit fields.
constexpr std::size_t largest16Bit = UINT16_MAX;

// Packed delta control bytes: a run of zeros with no data, a run of 16-bit words, else bytes.
constexpr std::uint8_t deltasAreZero = 0x80;
constexpr std::uint8_t deltasAreWords = 0x40;
constexpr std::size_t longestRun = 64;

// F2DOT14: the coordinate × 16384, halves away from zero.
std::int16_t f2dot14(double value) { return static_cast<std::int16_t>(std::llround(value * 16384)); }

std::int64_t magnitude(std::int64_t value) { return value < 0 ? -value : value; }

std::int64_t clamp16(std::int64_t value) { return std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX); }

// A list of N deltas with the four phantom deltas after it, every delta in the 16-bit range.
std::vector<Delta> withPhantoms(const std::vector<Delta>& deltas, std::size_t points, Delta advancePoint = {}) {
  std::vector<Delta> result(points + phantomPoints);
  for (std::size_t k = 0; k < points && k < deltas.size(); ++k) result[k] = {clamp16(deltas[k].x), clamp16(deltas[k].y)};
  // Phantom points: left side bearing, advance, top, bottom.
  result[points + 1] = advancePoint;
  return result;
}

std::vector<double> peakAt(std::size_t axisCount, std::size_t axis, double end) {
  std::vector<double> peak(axisCount, 0);
  peak[axis] = end;
  return peak;
}

}  // namespace

std::int64_t TrueTypeBuilder::clampedDelta(double value) {
  if (!std::isfinite(value)) return 0;
  return clamp16(static_cast<std::int64_t>(std::clamp(std::round(value), -65536.0, 65536.0)));
}

Bytes TrueTypeBuilder::packDeltas(const std::vector<std::int64_t>& values) {
  Bytes packed;
  std::size_t i = 0;
  while (i < values.size()) {
    const std::int64_t first = values[i];
    std::size_t end = i + 1;
    if (first == 0) {
      while (end < values.size() && end - i < longestRun && values[end] == 0) ++end;
      packed.push_back(static_cast<std::uint8_t>(deltasAreZero | (end - i - 1)));
    } else if (magnitude(first) >= 128) {
      while (end < values.size() && end - i < longestRun && magnitude(values[end]) >= 128) ++end;
      packed.push_back(static_cast<std::uint8_t>(deltasAreWords | (end - i - 1)));
      for (std::size_t k = i; k < end; ++k) Data::appendBigEndianInt16(packed, static_cast<std::int16_t>(clamp16(values[k])));
    } else {
      while (end < values.size() && end - i < longestRun && values[end] != 0 && magnitude(values[end]) <= 127) ++end;
      packed.push_back(static_cast<std::uint8_t>(end - i - 1));
      for (std::size_t k = i; k < end; ++k) packed.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(values[k])));
    }
    i = end;
  }
  return packed;
}

Bytes TrueTypeBuilder::serializeTupleData(const std::vector<Delta>& deltas) {
  // Packed point numbers with a count of 0: the tuple covers every point of the glyph.
  Bytes data{0};
  std::vector<std::int64_t> xs;
  std::vector<std::int64_t> ys;
  xs.reserve(deltas.size());
  ys.reserve(deltas.size());
  for (const Delta& delta : deltas) {
    xs.push_back(delta.x);
    ys.push_back(delta.y);
  }
  Data::appendBytes(data, packDeltas(xs));
  Data::appendBytes(data, packDeltas(ys));
  return data;
}

std::optional<Bytes> TrueTypeBuilder::glyphVariationData(const std::vector<Tuple>& tuples, std::size_t axisCount) {
  std::vector<Bytes> serialized;
  serialized.reserve(tuples.size());
  for (const Tuple& tuple : tuples) {
    serialized.push_back(serializeTupleData(tuple.deltas));
    if (serialized.back().size() > largest16Bit) return std::nullopt;
  }
  const std::size_t headerSize = 4 + tuples.size() * (4 + 2 * axisCount);
  if (headerSize > largest16Bit || tuples.size() > largest16Bit) return std::nullopt;

  Bytes data;
  // tupleVariationCount with no flag bits (no shared point numbers), then the offset of the data.
  Data::appendBigEndianUInt16(data, static_cast<std::uint16_t>(tuples.size()));
  Data::appendBigEndianUInt16(data, static_cast<std::uint16_t>(headerSize));
  // TupleVariationHeader: variationDataSize, tupleIndex, peakTuple.
  for (std::size_t t = 0; t < tuples.size(); ++t) {
    Data::appendBigEndianUInt16(data, static_cast<std::uint16_t>(serialized[t].size()));
    Data::appendBigEndianUInt16(data, embeddedPeakTuple | privatePointNumbers);
    for (std::size_t axis = 0; axis < axisCount; ++axis) {
      Data::appendBigEndianInt16(data, f2dot14(axis < tuples[t].peak.size() ? tuples[t].peak[axis] : 0));
    }
  }
  for (const Bytes& bytes : serialized) Data::appendBytes(data, bytes);
  if (data.size() % 2 != 0) data.push_back(0);
  return data;
}

std::optional<TrueTypeBuilder::VariationDeltas> TrueTypeBuilder::weightDeltas(const BuiltGlyph& glyph, double lightRatio,
                                                                              double blackRatio) {
  if (glyph.variationDeltas) return glyph.variationDeltas;
  if (!glyph.pointCenters || (lightRatio == 0 && blackRatio == 0)) return std::nullopt;
  // Each point moves away from or toward the centre of its own cell.
  VariationDeltas deltas;
  std::size_t k = 0;
  for (const Contour& contour : glyph.contours) {
    for (const OutlinePoint& point : contour) {
      const OutlinePoint centre = k < glyph.pointCenters->size() ? (*glyph.pointCenters)[k] : point;
      const auto dx = static_cast<double>(point.x - centre.x);
      const auto dy = static_cast<double>(point.y - centre.y);
      deltas.light.push_back({clampedDelta(dx * lightRatio), clampedDelta(dy * lightRatio)});
      deltas.black.push_back({clampedDelta(dx * blackRatio), clampedDelta(dy * blackRatio)});
      ++k;
    }
  }
  return deltas;
}

std::optional<Bytes> TrueTypeBuilder::glyphVariationTuples(const BuiltGlyph& glyph, std::size_t axisCount, double lightRatio,
                                                           double blackRatio) const {
  std::vector<OutlinePoint> points;
  for (const Contour& contour : glyph.contours) points.insert(points.end(), contour.begin(), contour.end());
  const std::size_t n = points.size();
  if (n == 0) return Bytes{};

  const std::vector<VariationAxis> axes = variationAxes();
  const auto axisIndex = [&axes, axisCount](const char* tag) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < axes.size() && i < axisCount; ++i) {
      if (axes[i].tag == tag) return i;
    }
    return std::nullopt;
  };

  std::vector<Tuple> tuples;
  // Weight: toward the light and the black master.
  if (const auto wght = axisIndex("wght")) {
    if (const auto weight = weightDeltas(glyph, lightRatio, blackRatio)) {
      tuples.push_back({peakAt(axisCount, *wght, -1), withPhantoms(weight->light, n)});
      tuples.push_back({peakAt(axisCount, *wght, 1), withPhantoms(weight->black, n)});
    }
  }
  // Width: every x coordinate and the advance scaled about x = 0.
  if (const auto wdth = axisIndex("wdth")) {
    for (const auto& [percent, end] : {std::pair{doc.widthMinPercent, -1.0}, std::pair{doc.widthMaxPercent, 1.0}}) {
      const double f = static_cast<double>(percent) / 100 - 1;
      std::vector<Delta> deltas;
      deltas.reserve(n);
      for (const OutlinePoint& point : points) deltas.push_back({clampedDelta(static_cast<double>(point.x) * f), 0});
      tuples.push_back({peakAt(axisCount, *wdth, end), withPhantoms(deltas, n, {clampedDelta(f * static_cast<double>(glyph.advance)), 0})});
    }
  }
  // Outline: toward the thinnest outline only; the axis ends at its default.
  if (const auto otln = axisIndex("OTLN")) {
    if (glyph.outlineDeltas) tuples.push_back({peakAt(axisCount, *otln, -1), withPhantoms(*glyph.outlineDeltas, n)});
  }
  // Slant: a shear in proportion to the height above the baseline. At the negative end (the
  // forward lean) points above the baseline move right.
  if (!italic) {
    if (const auto slnt = axisIndex("slnt")) {
      const double t = std::tan(static_cast<double>(doc.slantMaxDegrees) * std::numbers::pi / 180);
      for (const double end : {-1.0, 1.0}) {
        std::vector<Delta> deltas;
        deltas.reserve(n);
        for (const OutlinePoint& point : points) deltas.push_back({clampedDelta(static_cast<double>(point.y) * t * -end), 0});
        tuples.push_back({peakAt(axisCount, *slnt, end), withPhantoms(deltas, n)});
      }
    }
  }
  return glyphVariationData(tuples, axisCount);
}

std::optional<std::string> TrueTypeBuilder::characterForGlyph(std::int64_t glyphID, const std::vector<CharacterMapEntry>& characterMap) {
  for (const CharacterMapEntry& entry : characterMap) {
    if (entry.glyphID != glyphID) continue;
    if ((entry.scalar >= 0xD800 && entry.scalar <= 0xDFFF) || entry.scalar > 0x10FFFF) return std::nullopt;
    return Unicode::fromScalar(entry.scalar);
  }
  return std::nullopt;
}

Bytes TrueTypeBuilder::writeGvarTable(const std::vector<BuiltGlyph>& glyphs, const std::vector<CharacterMapEntry>& characterMap) const {
  const double c = doc.pixelCoverage;
  const double lightRatio = c > 0 ? (doc.coverageMin - c) / c : 0;
  const double blackRatio = c > 0 ? (doc.coverageMax - c) / c : 0;
  const std::size_t axisCount = variationAxes().size();

  // Every glyph's data first: a glyph that does not fit ends the build before anything is written.
  std::vector<Bytes> data;
  data.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    auto glyphData = glyphVariationTuples(glyphs[i], axisCount, lightRatio, blackRatio);
    if (!glyphData) {
      std::int64_t points = 0;
      for (const Contour& contour : glyphs[i].contours) points += static_cast<std::int64_t>(contour.size());
      throw FontBuildError::glyphTooComplexForVariable(characterForGlyph(static_cast<std::int64_t>(i), characterMap), points);
    }
    data.push_back(std::move(*glyphData));
  }

  const std::int64_t glyphCount = static_cast<std::int64_t>(glyphs.size());
  const std::uint32_t dataStart = FieldLimits::uint32(20 + 4 * (glyphCount + 1), FontBuildError::Limit::tableSize);
  Bytes table;
  Data::appendBigEndianUInt16(table, 1);  // majorVersion
  Data::appendBigEndianUInt16(table, 0);  // minorVersion
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(axisCount));
  Data::appendBigEndianUInt16(table, 0);          // sharedTupleCount
  Data::appendBigEndianUInt32(table, dataStart);  // sharedTuplesOffset: none, so where the data starts
  Data::appendBigEndianUInt16(table, FieldLimits::uint16(glyphCount, FontBuildError::Limit::glyphs));
  Data::appendBigEndianUInt16(table, longOffsets);
  Data::appendBigEndianUInt32(table, dataStart);  // glyphVariationDataArrayOffset
  std::int64_t offset = 0;
  Data::appendBigEndianUInt32(table, 0);
  for (const Bytes& bytes : data) {
    offset += static_cast<std::int64_t>(bytes.size());
    Data::appendBigEndianUInt32(table, FieldLimits::uint32(offset, FontBuildError::Limit::tableSize));
  }
  FieldLimits::uint32(static_cast<std::int64_t>(dataStart) + offset, FontBuildError::Limit::tableSize);
  for (const Bytes& bytes : data) Data::appendBytes(table, bytes);
  return table;
}

}  // namespace kadrill
