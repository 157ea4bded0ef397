#include "model/character_key.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill::CharacterKey {

namespace {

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

void scanRange(char32_t first, char32_t last, Tables& tables) {
  // A scalar whose quick check says Yes is its own NFC form and enters neither table.
  for (const char32_t c : Unicode::nfcQuickCheckNotYes(first, last)) {
    std::string n = Unicode::nfc(Unicode::fromScalar(static_cast<char32_t>(c)));
    std::vector<char32_t> nScalars = Unicode::scalars(n);
    if (nScalars.size() == 1) {
      char32_t d = nScalars.front();
      if (d != c) tables.canonicalAliases[d].push_back(static_cast<char32_t>(c));
    } else if (nScalars.size() >= 2) {
      // The scan ascends, so the first entry is the lowest code point.
      tables.compositeScalars.try_emplace(std::move(n), static_cast<char32_t>(c));
    }
  }
}

Tables initTables() {
  Tables tables;
  scanRange(0x0000, 0xFFFF, tables);
  scanRange(0x2F800, 0x2FA1F, tables);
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
  std::vector<char32_t> scalars = Unicode::scalars(normalized(key));
  if (scalars.size() != 1) return std::nullopt;
  if (grid.isEmpty()) return std::nullopt;  // drawn: a path, or ink inside the width
  return scalars.front();
}

std::optional<MapEntry> characterMapEntry(const std::string& key, const PixelGrid& grid) {
  const std::optional<char32_t> scalar = characterMapScalar(key, grid);
  if (!scalar) return std::nullopt;
  return MapEntry{*scalar, key, grid};
}

}  // namespace kadrill::CharacterKey
