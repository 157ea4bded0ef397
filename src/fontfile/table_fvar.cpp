// 'fvar' — font variations: the design axes and the named instances of a variable font.

#include <cmath>

#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"
#include "fontfile/variation_names.h"

namespace kadrill {

namespace {

// The thinnest outline, the minimum of the outline axis.
constexpr double hairlineOutline = 5;

constexpr std::uint16_t axesArrayOffset = 16;
constexpr std::uint16_t axisRecordSize = 20;

}  // namespace

std::vector<TrueTypeBuilder::FvarInstance> TrueTypeBuilder::fvarRecords() const {
  const auto widthMin = static_cast<double>(doc.widthMinPercent);
  const auto widthMax = static_cast<double>(doc.widthMaxPercent);
  const auto slant = static_cast<double>(doc.slantMaxDegrees);
  // A forward lean is a negative slnt value.
  std::vector<FvarInstance> instances = {
      {VariationNames::light, {{"wght", 100}}},         {VariationNames::regular, {}},
      {VariationNames::black, {{"wght", 900}}},         {VariationNames::condensed, {{"wdth", widthMin}}},
      {VariationNames::expanded, {{"wdth", widthMax}}},
  };
  if (!italic) {
    instances.push_back({VariationNames::italic, {{"slnt", -slant}}});
    instances.push_back({VariationNames::blackItalic, {{"wght", 900}, {"slnt", -slant}}});
    instances.push_back({VariationNames::backslant, {{"slnt", slant}}});
  }
  if (outlineAxisRange()) instances.push_back({VariationNames::hairline, {{"OTLN", hairlineOutline}}});
  return instances;
}

Bytes TrueTypeBuilder::writeFvarTable() const {
  const std::vector<VariationAxis> axes = variationAxes();
  const std::vector<FvarInstance> instances = fvarRecords();
  const auto axisCount = static_cast<std::uint16_t>(axes.size());

  Bytes table;
  Data::appendBigEndianUInt16(table, 1);  // majorVersion
  Data::appendBigEndianUInt16(table, 0);  // minorVersion
  Data::appendBigEndianUInt16(table, axesArrayOffset);
  Data::appendBigEndianUInt16(table, 2);  // reserved, always 2
  Data::appendBigEndianUInt16(table, axisCount);
  Data::appendBigEndianUInt16(table, axisRecordSize);
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(instances.size()));
  // instanceSize: subfamilyNameID, flags and one coordinate per axis; no PostScript name ID.
  Data::appendBigEndianUInt16(table, static_cast<std::uint16_t>(4 + 4 * axisCount));

  // VariationAxisRecord: axisTag, minValue, defaultValue, maxValue, flags, axisNameID.
  for (const VariationAxis& axis : axes) {
    Data::appendTag(table, axis.tag);
    Data::appendFixed(table, axis.min);
    Data::appendFixed(table, axis.defaultValue);
    Data::appendFixed(table, axis.max);
    Data::appendBigEndianUInt16(table, 0);
    Data::appendBigEndianUInt16(table, axis.nameID);
  }

  // InstanceRecord: subfamilyNameID, flags, coordinates in axis order (the default when unnamed).
  for (const FvarInstance& instance : instances) {
    Data::appendBigEndianUInt16(table, instance.subfamilyNameID);
    Data::appendBigEndianUInt16(table, 0);
    for (const VariationAxis& axis : axes) {
      double value = axis.defaultValue;
      for (const auto& [tag, coordinate] : instance.coordinates) {
        if (tag == axis.tag) value = coordinate;
      }
      Data::appendFixed(table, value);
    }
  }
  return table;
}

}  // namespace kadrill
