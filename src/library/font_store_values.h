#pragma once
// The values the font store hands to the screens: a binding to one font, what a change of the
// library touched, the sync state, and the failures and notices it lists. No store and no QObject
// here, so that a screen that edits one font or shows the library's state does not pull in the
// store and its parts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document_difference.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"

namespace kadrill {

// What one change of the library touched, as the store's fontsChanged tells it, so that a view
// redraws what changed rather than all it shows.
struct FontChange {
  // The one font that changed in place; none when the list itself may have changed (fonts read,
  // added, removed, reordered or merged), and then everything counts as changed.
  std::optional<Uuid> font;
  // The keys whose upright or italic grid changed in that font, in the glyph tables' order.
  std::vector<std::string> glyphKeys;
  // Something of that font beside its glyph tables and its date changed: a setting, its name,
  // spacing, kerning, the character sets…
  bool settings = true;

  static FontChange everything() { return {}; }
  static FontChange of(const Uuid& id, const DocumentDifference& difference) {
    return FontChange{id, difference.glyphKeys, difference.otherFields};
  }
  // Whether the font may have changed at all.
  bool concerns(const Uuid& id) const { return !font || *font == id; }
  // Whether, of that font, only glyphs (and its date) changed.
  bool onlyGlyphsOf(const Uuid& id) const { return font && *font == id && !settings; }
  friend bool operator==(const FontChange&, const FontChange&) = default;
};

enum class CloudSyncStatus : std::uint8_t { checking, off, unavailable, available };
std::string_view cloudSyncStatusName(CloudSyncStatus status);

// A two-way binding to one font, holding the store weakly.
struct FontBinding {
  std::function<PixelFontDocument()> get;
  std::function<void(const PixelFontDocument&)> set;
};

// A library file that could not be read as a font (or is a copy of one that lives elsewhere).
struct UnreadableFile {
  std::string name;    // the file's name, extension included
  std::string reason;  // why it could not be read or decoded
  // For another copy of a font of the library (a file that holds its id beside the one it lives
  // in), that font's name; empty for a file that does not load.
  std::string copyOfFont;
  // A file that holds no font at all (notes, another program's settings), not a damaged one.
  bool notAFont = false;
  const std::string& id() const { return name; }
  friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
};

// A font whose file could not be written.
struct SaveFailure {
  std::string name;  // the font's name when the save failed
  std::string message;
  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// A font that could not be copied to the sync folder.
struct PushFailure {
  std::string name;
  std::string message;
};

// What a pass did to a font that the user did not see coming. A pass tells them together.
struct SyncNotice {
  enum class Kind : std::uint8_t {
    replacedChange,     // a state changed here was replaced by a copy made after it; it is kept as a version
    broughtBack,        // a font deleted here came back, changed on another device
    keptOverDeletion,   // a font another device deleted stays, changed here
    replacedUnordered,  // as replacedChange, by a copy not known to come after it (made beside it, or by dates alone)
  };
  Kind kind;
  Uuid id;
  std::string name;
  friend bool operator==(const SyncNotice&, const SyncNotice&) = default;
};

}  // namespace kadrill
