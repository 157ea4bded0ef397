#pragma once
// What the library store asks of the version store: the versions recorded before an edit or a
// replacement, and their removal with the font. The library store ignores the results.

#include <optional>
#include <string>

#include "library/font_version.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"

namespace kadrill {

class VersionHistory {
 public:
  virtual ~VersionHistory() = default;
  // Records an unnamed version of the font's state before an edit, unless its newest version is
  // younger than the quiet period or equal to it; nothing when none was recorded.
  virtual std::optional<FontVersion> recordAutomaticVersion(const PixelFontDocument& before) = 0;
  // Records a named version with the note (trimmed); nothing when its snapshot was not written.
  virtual std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note) = 0;
  // Deletes every version of the font; errors of the removal are ignored.
  virtual void removeVersions(const Uuid& fontId) = 0;
};

}  // namespace kadrill
