// 'STAT' — style attributes, version 1.2: one design axis record per variation axis and a
// format 1 axis value table for every named position on them.

#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"
#include "fontfile/variation_names.h"

namespace kadrill {

namespace {

constexpr std::uint16_t designAxisSize = 8;
constexpr std::uint32_t designAxesOffset = 20;
constexpr std::uint16_t axisValueFormat1 = 1;
constexpr std::uint16_t axisValueTableSize = 12;
// AxisValue flag: applications may leave this value's name out of a composed style name.
constexpr std::uint16_t elidableAxisValueName = 0x0002;
// The subfamily name a style falls back to when every value is elided.
constexpr std::uint16_t elidedFallbackNameID = 2;

}  // namespace

std::vector<TrueTypeBuilder::StatAxisValue> TrueTypeBuilder::statAxisValues() const {
  const std::vector<VariationAxis> axes = variationAxes();
  const auto indexOf = [&axes](const std::string& tag) -> std::optional<std::int64_t> {
    for (std::size_t i = 0; i < axes.size(); ++i) {
      if (axes[i].tag == tag) return static_cast<std::int64_t>(i);
    }
    return std::nullopt;
  };
  const auto slant = static_cast<double>(doc.slantMaxDegrees);
  const double outline = outlineAxisRange() ? outlineAxisRange()->defaultValue : 0;
  struct Entry {
    const char* tag;
    double value;
    std::uint16_t nameID;
    bool elidable;
  };
  const Entry entries[] = {
      {"wght", 100, VariationNames::light, false},
      {"wght", 400, VariationNames::regular, true},
      {"wght", 900, VariationNames::black, false},
      {"wdth", static_cast<double>(doc.widthMinPercent), VariationNames::condensed, false},
      {"wdth", 100, VariationNames::regular, true},
      {"wdth", static_cast<double>(doc.widthMaxPercent), VariationNames::expanded, false},
      {"slnt", -slant, VariationNames::italic, false},
      {"slnt", 0, VariationNames::regular, true},
      {"slnt", slant, VariationNames::backslant, false},
      {"OTLN", 5, VariationNames::hairline, false},
      {"OTLN", outline, VariationNames::regular, true},
  };
  std::vector<StatAxisValue> values;
  for (const Entry& entry : entries) {
    if (const auto index = indexOf(entry.tag)) values.push_back({*index, entry.value, entry.nameID, entry.elidable});
  }
  return values;
}

Bytes TrueTypeBuilder::writeStatTable() const {
  const std::vector<VariationAxis> axes = variationAxes();
  const std::vector<StatAxisValue> values = statAxisValues();
  const auto axisCount = static_cast<std::uint16_t>(axes.size());
  const auto valueCount = static_cast<std::uint16_t>(values.size());

  Bytes table;
  Data::appendBigEndianUInt16(table, 1);  // majorVersion
  Data::appendBigEndianUInt16(table, 2);  // minorVersion
  Data::appendBigEndianUInt16(table, designAxisSize);
  Data::appendBigEndianUInt16(table, axisCount);
  Data::appendBigEndianUInt32(table, designAxesOffset);
  Data::appendBigEndianUInt16(table, valueCount);
  // offsetToAxisValueOffsets: right after the design axis records.
  Data::appendBigEndianUInt32(table, designAxesOffset + designAxisSize * axisCount);
  Data::appendBigEndianUInt16(table, elidedFallbackNameID);

  // AxisRecord: axisTag, axisNameID, axisOrdering.
  for (std::size_t i = 0; i < axes.size(); ++i) {
    Data::appendTag(table, axes[i].tag);
    Data::appendBigEndianUInt16(table, axes[i].nameID);
    Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(i));
  }

  // Offsets to the axis value tables, counted from the start of this offset array.
  for (std::uint16_t i = 0; i < valueCount; ++i) {
    Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(2 * valueCount + axisValueTableSize * i));
  }

  // AxisValueFormat1: format, axisIndex, flags, valueNameID, value.
  for (const StatAxisValue& value : values) {
    Data::appendBigEndianUInt16(table, axisValueFormat1);
    Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(value.axisIndex));
    Data::appendBigEndianUInt16(table, value.elidable ? elidableAxisValueName : 0);
    Data::appendBigEndianUInt16(table, value.valueNameID);
    Data::appendFixed(table, value.value);
  }
  return table;
}

}  // namespace kadrill
