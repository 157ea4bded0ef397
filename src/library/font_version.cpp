/*
 * Compares and hashes the records of the version history and turns them into JSON and back.
 * Equality and hash cover the same six fields and must change together, as must the key names that
 * writing and reading share. The store reads its index record by record and drops one whose
 * reading throws, keeping the others.
 */
#include "library/font_version.h"

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "model/hasher.h"
#include "platform/unicode.h"

namespace kadrill {

bool operator==(const FontVersion& a, const FontVersion& b) {
  // An é stored as one code point equals an e followed by a combining accent, so equal versions
  // may still differ in their written bytes.
  return a.id == b.id && a.fontID == b.fontID && a.date == b.date && Unicode::canonicallyEqual(a.note, b.note) &&
         Unicode::canonicallyEqual(a.summary, b.summary) && a.isNamed == b.isNamed;
}

std::size_t FontVersionHash::operator()(const FontVersion& version) const {
  Hasher hasher;
  hasher.combine(UuidHash{}(version.id));
  hasher.combine(UuidHash{}(version.fontID));
  // +0 and -0 are equal dates and must hash alike.
  const double seconds = version.date.secondsSince1970 == 0 ? 0.0 : version.date.secondsSince1970;
  hasher.combine(std::bit_cast<std::uint64_t>(seconds));
  // Hashing the raw bytes would give different hashes to texts that the equality above takes as
  // the same.
  hasher.combine(Unicode::CanonicalHash{}(version.note));
  hasher.combine(Unicode::CanonicalHash{}(version.summary));
  hasher.combine(version.isNamed);
  return static_cast<std::size_t>(hasher.finalize());
}

Json::OrderedValue FontVersion::toJson() const {
  Json::OrderedValue value = Json::OrderedValue::object();
  value["id"] = id.string();
  value["fontID"] = fontID.string();
  value["date"] = ISO8601::format(date);
  value["note"] = note;
  value["summary"] = summary;
  value["isNamed"] = isNamed;
  return value;
}

namespace {

Uuid uuidAt(const Json::Reader& reader, std::string_view key) {
  const Json::Reader value = reader.required(key);
  auto parsed = Uuid::parse(value.asString());
  // This call has to throw, since the next line dereferences the result unchecked.
  if (!parsed) value.failCorrupted("Attempted to decode UUID from invalid UUID string.");
  return *parsed;
}

}  // namespace

FontVersion FontVersion::fromJson(const Json::Reader& reader) {
  FontVersion version;
  // Both ids are parsed rather than kept as text because the store builds snapshot paths from
  // them; a value such as "../x" ends here.
  version.id = uuidAt(reader, "id");
  version.fontID = uuidAt(reader, "fontID");
  const Json::Reader date = reader.required("date");
  auto parsed = ISO8601::parse(date.asString());
  if (!parsed) date.failCorrupted("Expected date string to be ISO8601-formatted.");
  version.date = *parsed;
  version.note = reader.stringAt("note");
  version.summary = reader.stringAt("summary");
  version.isNamed = reader.boolAt("isNamed");
  return version;
}

}  // namespace kadrill
