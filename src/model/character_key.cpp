#include "model/character_key.h"

#include <algorithm>
#include <optional>

#include "platform/unicode.h"

namespace kadrill::CharacterKey {

namespace {

// The tables as the build scanned them from ICU (character_key_tables.inc), so that no run has
// to ask ICU about sixty-five thousand code points before its first font build.
struct GeneratedAlias {
  char32_t scalar;
  char32_t alias;
};
struct GeneratedComposite {
  std::string_view nfc;
  char32_t scalar;
};
#include "character_key_tables.inc"

// Of well-formed UTF-8, such as every NFC form: the bytes that begin a scalar.
std::size_t scalarCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const Tables& sharedTables() {
  // A function-local static is initialised once; concurrent first callers wait for it.
  static const Tables tables = initTables();
  return tables;
}

}  // namespace

Tables initTables() {
  Tables tables;
  for (const GeneratedAlias& entry : generatedAliases) tables.canonicalAliases[entry.scalar].push_back(entry.alias);
  for (const GeneratedComposite& entry : generatedComposites) tables.compositeScalars.emplace(entry.nfc, entry.scalar);
  return tables;
}

const CompositeTable& compositeScalars() { return sharedTables().compositeScalars; }
const AliasTable& canonicalAliases() { return sharedTables().canonicalAliases; }

std::string normalized(std::string_view text) {
  std::string n = Unicode::nfc(text);
  if (scalarCount(n) < 2) return n;  // the common case never builds the tables
  const CompositeTable& composites = compositeScalars();
  auto found = composites.find(n);
  if (found == composites.end()) return n;
  return Unicode::fromScalar(found->second);
}

std::optional<char32_t> characterMapScalar(std::string_view key, const PixelGrid& grid) {
  if (grid.isEmpty()) return std::nullopt;  // drawn: a path, or ink inside the width
  // Most keys are one character that is its own normal form: read as it stands, without
  // normalising (a font of tens of thousands of glyphs is counted at each restore).
  if (const std::optional<char32_t> scalar = Unicode::onlyScalar(key); scalar && Unicode::standsAlone(*scalar)) return scalar;
  std::vector<char32_t> scalars = Unicode::scalars(normalized(key));
  if (scalars.size() != 1) return std::nullopt;
  return scalars.front();
}

std::optional<char32_t> blankCharacterScalar(std::string_view key, const PixelGrid& grid) {
  if (!grid.isEmpty()) return std::nullopt;
  std::vector<char32_t> scalars = Unicode::scalars(normalized(key));
  if (scalars.size() != 1) return std::nullopt;
  return scalars.front();
}

std::optional<MapEntry> characterMapEntry(const std::string& key, const PixelGrid& grid) {
  const std::optional<char32_t> scalar = characterMapScalar(key, grid);
  if (!scalar) return std::nullopt;
  return MapEntry{*scalar, key, grid};
}

}  // namespace kadrill::CharacterKey
