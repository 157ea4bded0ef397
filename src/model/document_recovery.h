#pragma once
// What can be done with a file that does not load: it was made by a newer program, it is damaged
// and a salvaged document can be offered (every setting that still reads, the others put back to
// their defaults, every glyph that still reads on its own), or nothing can be read. Nothing here
// throws; every failure inside ends as "unreadable" or as nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/json.h"

namespace kadrill::DocumentRecovery {

struct Salvage {
  PixelFontDocument document;
  std::int64_t recoveredGlyphs = 0;  // upright entries that read as glyph grids
  std::int64_t totalGlyphs = 0;      // upright entries in the file
  // Top-level keys put back to their defaults, in the order they failed; "id", which is always
  // replaced, is never listed.
  std::vector<std::string> resetFields;
};

struct Diagnosis {
  // notRegularFile and tooLarge: the file was turned down before it was read (a FIFO, device,
  // folder or link; more than the document size cap), so nothing is known of what it holds.
  // notAFont: a JSON object that holds none of a font document's keys (notes, another program's
  // settings): no font, not a damaged one with nothing left in it.
  enum class Kind { newerFormat, damaged, unreadable, notRegularFile, tooLarge, notAFont };
  Kind kind = Kind::unreadable;
  std::int64_t version = 0;        // newerFormat: the file's format version, 2 or more
  std::optional<Salvage> salvage;  // damaged

  static Diagnosis newerFormat(std::int64_t version) { return Diagnosis{Kind::newerFormat, version, std::nullopt}; }
  static Diagnosis damaged(Salvage salvage) { return Diagnosis{Kind::damaged, 0, std::move(salvage)}; }
  static Diagnosis unreadable() { return Diagnosis{}; }
  static Diagnosis notAFont() { return Diagnosis{Kind::notAFont, 0, std::nullopt}; }
  static Diagnosis refused(Kind why) { return Diagnosis{why, 0, std::nullopt}; }
};

struct DecodedWithResets {
  PixelFontDocument document;
  std::vector<std::string> resetFields;
};

// At most this many decodes of the document per salvage.
inline constexpr int maxDecodeAttempts = 32;

// Looks at a file's bytes; the file name is its last path component, with its extension.
Diagnosis diagnose(std::string_view bytes, std::string_view fileName);
// Whether the bytes are a JSON object that holds none of a font document's keys (the notAFont
// diagnosis, without the rest of it).
bool isNotAFont(std::string_view bytes);
// Rebuilds a document from a file's top-level object; nothing when that is not possible.
std::optional<Salvage> salvage(const Json::Value& object, std::string_view fileName);
// Decodes the object, putting each failing top-level key back to its default, one at a time.
std::optional<DecodedWithResets> decodeResettingFields(const Json::Value& object, std::string_view fileName);
// The top-level key a decode failure concerns.
std::optional<std::string> failingKey(const Json::DecodeError& error);
// The file's own non-blank name, else the file name without its extension, or "Recovered font"
// when that is a font id.
std::string recoveredName(const Json::Value& object, std::string_view fileName);
// The words the trouble screen shows for the document keys it knows.
const std::map<std::string, std::string>& fieldLabels();

}  // namespace kadrill::DocumentRecovery
