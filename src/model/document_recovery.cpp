#include "model/document_recovery.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "model/character_key.h"
#include "model/document_fields.h"
#include "model/document_file.h"
#include "model/document_json.h"
#include "model/grid_json.h"
#include "platform/date.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace kadrill::DocumentRecovery {
namespace {

// The grid of the default document a salvage starts from.
constexpr std::int64_t defaultWidth = 8;
constexpr std::int64_t defaultHeight = 11;
constexpr std::int64_t defaultDescenders = 2;

// No document form nests deeper than a glyph's path points (about eight levels).
constexpr std::size_t maxUsefulDepth = 32;

// The glyph object of the key when it is an object, else an empty one; not copied.
const Json::Value& glyphEntries(const Json::Value& object, const char* key) {
  static const Json::Value empty = Json::Value::object();
  const auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : empty;
}

// Whether the value nests no deeper than the limit, found without recursion.
bool nestsAtMost(const Json::Value& value, std::size_t limit) {
  std::vector<std::pair<const Json::Value*, std::size_t>> pending = {{&value, 0}};
  while (!pending.empty()) {
    const auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    if (depth >= limit) return false;
    for (const Json::Value& child : *current) pending.emplace_back(&child, depth + 1);
  }
  return true;
}

// The members that decoding reads. Copying a tree recurses once per level, so a damaged file
// nested deep enough would exhaust the stack; a value nested deeper than any document form fails
// its key anyway, and a small value of the wrong form stands in for it so that it fails alike.
Json::Value readableMembers(const Json::Value& object) {
  Json::Value out = Json::Value::object();
  const auto take = [&](std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    out[std::string(key)] = nestsAtMost(*it, maxUsefulDepth) ? *it : Json::Value::array({Json::Value::array()});
  };
  for (PixelFontDocument::CodingKeys key : DocumentKeys::all()) take(DocumentKeys::stringValue(key));
  take(DocumentKeys::stringValue(PixelFontDocument::LegacyCodingKeys::kerningPairs));
  return out;
}

// A glyph entry read on its own, or nothing when it is no valid grid.
std::optional<PixelGrid> decodedGlyph(const char* map, const std::string& key, const Json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  try {
    return GridJson::decodeGrid(Json::Reader(value, {map, key}));
  } catch (const Json::DecodeError&) {
    return std::nullopt;
  }
}

bool isBlank(std::string_view text) {
  const std::vector<char32_t> scalars = Unicode::scalars(text);
  return std::all_of(scalars.begin(), scalars.end(), [](char32_t c) { return Unicode::isWhiteSpace(c); });
}

bool holdsFontKey(const Json::Value& object) {
  bool holds = false;
  DocumentFields::forEach([&](const auto& field) { holds = holds || object.contains(std::string(field.name)); });
  return holds;
}

}  // namespace

bool isNotAFont(std::string_view bytes) {
  try {
    const Json::Value parsed = Json::parse(bytes);
    return parsed.is_object() && !holdsFontKey(parsed);
  } catch (const std::exception&) {
    return false;
  }
}

Diagnosis diagnose(std::string_view bytes, std::string_view fileName) {
  try {
    const Json::Value parsed = Json::parse(bytes);
    if (!parsed.is_object()) return Diagnosis::unreadable();
    // A version that is no integer lets the file go on; its salvage resets it.
    try {
      const std::optional<std::int64_t> version = Json::Reader(parsed).intIfPresent<std::int64_t>("formatVersion");
      if (version && *version > DocumentFile::currentFormatVersion) return Diagnosis::newerFormat(*version);
    } catch (const Json::DecodeError&) {
    }
    if (!holdsFontKey(parsed)) return Diagnosis::notAFont();
    std::optional<Salvage> rebuilt = salvage(parsed, fileName);
    return rebuilt ? Diagnosis::damaged(std::move(*rebuilt)) : Diagnosis::unreadable();
  } catch (const std::exception&) {
    return Diagnosis::unreadable();
  }
}

std::optional<Salvage> salvage(const Json::Value& object, std::string_view fileName) {
  if (!object.is_object()) return std::nullopt;
  // The glyphs are taken out first, so that no glyph can fail the document and the repeated
  // decodes stay small whatever the number of glyphs.
  const Json::Value& upright = glyphEntries(object, "glyphs");
  const Json::Value& italic = glyphEntries(object, "italicGlyphs");
  Json::Value withoutGlyphs = readableMembers(object);
  withoutGlyphs["glyphs"] = Json::Value::object();
  withoutGlyphs["italicGlyphs"] = Json::Value::object();

  std::optional<DecodedWithResets> decoded = decodeResettingFields(withoutGlyphs, fileName);
  if (!decoded) return std::nullopt;

  Salvage out{std::move(decoded->document), 0, static_cast<std::int64_t>(upright.size()), std::move(decoded->resetFields)};
  // Entries in ascending code-point order of their keys; where two keys normalise alike, the
  // later one's grid stays.
  for (auto it = upright.begin(); it != upright.end(); ++it) {
    if (const std::optional<PixelGrid> grid = decodedGlyph("glyphs", it.key(), it.value())) {
      out.document.setGlyph(*grid, it.key());
      ++out.recoveredGlyphs;
    }
  }
  for (auto it = italic.begin(); it != italic.end(); ++it) {
    if (const std::optional<PixelGrid> grid = decodedGlyph("italicGlyphs", it.key(), it.value())) {
      const std::string key = CharacterKey::normalized(it.key());
      if (grid->isEmpty()) {
        out.document.italicGlyphs.erase(key);
      } else {
        out.document.italicGlyphs.insert_or_assign(key, *grid);
      }
    }
  }
  // Grids stay at the size they were drawn, which the reset settings may not share: the repair of
  // the next decode fits them, as it fits any file's glyphs.
  out.document.modifiedAt = Clock::stamp();
  return out;
}

std::optional<DecodedWithResets> decodeResettingFields(const Json::Value& object, std::string_view fileName) {
  if (!object.is_object()) return std::nullopt;
  try {
    const PixelFontDocument fallback(recoveredName(object, fileName), defaultWidth, defaultHeight, defaultDescenders);
    const Json::Value defaults = Json::parse(DocumentFile::encoder().encode(fallback));

    Json::Value working = readableMembers(object);
    working["id"] = Uuid::random().string();
    std::vector<std::string> resetFields;
    for (int attempt = 0; attempt < maxDecodeAttempts; ++attempt) {
      try {
        return DecodedWithResets{PixelFontDocument::fromJson(Json::Reader(working)), std::move(resetFields)};
      } catch (const Json::DecodeError& error) {
        const std::optional<std::string> key = failingKey(error);
        if (!key || *key == "id" || std::find(resetFields.begin(), resetFields.end(), *key) != resetFields.end()) return std::nullopt;
        const auto fallbackValue = defaults.find(*key);
        if (fallbackValue == defaults.end()) return std::nullopt;  // a key the document does not write
        working[*key] = *fallbackValue;
        resetFields.push_back(*key);
      }
    }
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> failingKey(const Json::DecodeError& error) {
  if (!error.codingPath.empty()) return error.codingPath.front();
  // A key missing at the top level is itself the failing key.
  if (error.kind == Json::ErrorKind::keyNotFound && !error.missingKey.empty()) return error.missingKey;
  return std::nullopt;
}

std::string recoveredName(const Json::Value& object, std::string_view fileName) {
  if (object.is_object()) {
    const auto name = object.find("name");
    if (name != object.end() && name->is_string()) {
      const std::string& text = name->get_ref<const std::string&>();
      if (!isBlank(text)) return text;
    }
  }
  const std::string stem = std::filesystem::path(std::string(fileName)).stem().string();
  return Uuid::parse(stem) ? "Recovered font" : stem;
}

const std::map<std::string, std::string>& fieldLabels() {
  static const std::map<std::string, std::string> labels = [] {
    std::map<std::string, std::string> out;
    DocumentFields::forEach([&out](const auto& field) {
      if (!field.label.empty()) out.emplace(field.name, field.label);
    });
    return out;
  }();
  return labels;
}

}  // namespace kadrill::DocumentRecovery
