#pragma once
// One version of one font in the version history: a record in the history's index that names a
// snapshot file holding the whole font document as it was.

#include <cstddef>
#include <string>

#include "platform/date.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace kadrill {

struct FontVersion {
  Uuid id;              // also the name of the snapshot file
  Uuid fontID;          // the font the version belongs to
  Date date;            // when it was recorded
  std::string note;     // trimmed; empty for automatic versions
  std::string summary;  // what changed since the font's previous version
  bool isNamed = false;

  friend bool operator==(const FontVersion& a, const FontVersion& b);

  // The index entry: the six keys, dates as whole-second UTC ISO 8601.
  Json::OrderedValue toJson() const;
  // Requires the six keys with their types; ids must be UUIDs and the date ISO 8601, because ids
  // become folder and file names. Throws Json::DecodeError otherwise; other keys are ignored.
  static FontVersion fromJson(const Json::Reader& reader);
};

struct FontVersionHash {
  std::size_t operator()(const FontVersion& version) const;
};

}  // namespace kadrill
