#pragma once
// What the library store asks of the version store: the versions recorded before an edit or a
// replacement, and their removal with the font. The library store ignores the results.

#include <functional>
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
  // What a named version recorded in the background reports on the main thread: the version, or
  // nothing and the sentence that says why (empty when the history gives none).
  using NamedVersionDone = std::function<void(std::optional<FontVersion> version, std::string why)>;
  // The same as saveNamedVersion, with the snapshot encoded and written off the main thread where
  // the history can; `done` never runs once the history is gone. Here: at once.
  virtual void saveNamedVersionInBackground(const PixelFontDocument& document, const std::string& note, NamedVersionDone done) {
    done(saveNamedVersion(document, note), std::string());
  }
  // Deletes every version of the font; errors of the removal are ignored.
  virtual void removeVersions(const Uuid& fontId) = 0;
};

}  // namespace kadrill
