#pragma once
// Glyph keys: every key that names a glyph passes through one normalisation, so that composed,
// decomposed and compatibility spellings of one character meet at the same glyph.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/pixel_grid.h"

namespace kadrill::CharacterKey {

// NFC text of two or more scalars → the lowest scanned code point whose NFC form it is.
using CompositeTable = std::unordered_map<std::string, char32_t>;
// Scalar → every other scanned code point whose NFC form is exactly that scalar, ascending.
using AliasTable = std::map<char32_t, std::vector<char32_t>>;

struct Tables {
  CompositeTable compositeScalars;
  AliasTable canonicalAliases;
};

// The key of a text: one scalar wherever one code point stands for it, else its NFC form.
std::string normalized(std::string_view text);

// Enters every code point of first…last (inclusive) into the tables.
void scanRange(char32_t first, char32_t last, Tables& tables);
// Builds both tables from scratch over U+0000…U+FFFF and U+2F800…U+2FA1F.
Tables scanTables();
// Both tables from what the build scanned with scanTables.
Tables initTables();

// The process-wide tables, built once on first use; read-only afterwards and safe to share.
const CompositeTable& compositeScalars();
const AliasTable& canonicalAliases();

struct MapEntry {
  char32_t scalar;
  std::string key;  // the key as stored, not normalised
  PixelGrid grid;
};
// The character-map entry of one upright glyph: present when its key normalises to one scalar
// and the grid is drawn.
std::optional<MapEntry> characterMapEntry(const std::string& key, const PixelGrid& grid);
// Only that entry's scalar, without copying the grid.
std::optional<char32_t> characterMapScalar(std::string_view key, const PixelGrid& grid);
// The scalar of a blank character: a key that normalises to one scalar over a grid with nothing
// drawn, which the font keeps for its advance (PixelFontDocument::setBlankGlyph).
std::optional<char32_t> blankCharacterScalar(std::string_view key, const PixelGrid& grid);

}  // namespace kadrill::CharacterKey
