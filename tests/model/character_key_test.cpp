#include "model/character_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill {
namespace {

std::string u(char32_t c) { return Unicode::fromScalar(c); }

TEST(CharacterKeyTest, NormalisesToOneScalarWhereOneStandsForTheText) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {"ab", "ab"},
      {"e\u0301", "\u00E9"},
      {"A\u030A", "\u00C5"},
      {"\u00C5", "\u00C5"},
      {"\u212B", "\u00C5"},  // ANGSTROM SIGN
      {"\u212A", "K"},       // KELVIN SIGN
      {u(0xF900), u(0x8C48)},
      // Excluded from composition: the key stays the one code point, and its decomposed
      // spelling folds back to it.
      {u(0x0958), u(0x0958)},
      {"\u0915\u093C", u(0x0958)},
      // Emoji with a skin-tone modifier: no composed form.
      {"\U0001F44B\U0001F3FD", "\U0001F44B\U0001F3FD"},
      // Outside the scanned ranges: stays its two-scalar NFC text.
      {u(0x1D15E), "\U0001D157\U0001D165"},
  };
  for (const Case& c : cases) {
    std::string key = CharacterKey::normalized(c.input);
    EXPECT_EQ(key, c.expected) << c.input;
    EXPECT_EQ(CharacterKey::normalized(key), key) << "not stable for " << c.input;
  }
}

TEST(CharacterKeyTest, TablesHaveTheSizesOfTheUnicodeData) {
  const auto& composites = CharacterKey::compositeScalars();
  const auto& aliases = CharacterKey::canonicalAliases();
  EXPECT_EQ(composites.size(), 72u);
  EXPECT_EQ(aliases.size(), 935u);
  std::size_t codePoints = 0;
  for (const auto& [scalar, list] : aliases) {
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(std::find(list.begin(), list.end(), scalar), list.end());
    codePoints += list.size();
  }
  EXPECT_EQ(codePoints, 1035u);
  for (const auto& [text, scalar] : composites) {
    EXPECT_GE(Unicode::scalars(text).size(), 2u);
    EXPECT_EQ(Unicode::nfc(u(scalar)), text);
  }
  EXPECT_EQ(composites.at("\u0915\u093C"), U'\u0958');
  EXPECT_EQ(composites.count("\U0001D157\U0001D165"), 0u);
}

TEST(CharacterKeyTest, AliasListsAscendAcrossBothRanges) {
  const auto& aliases = CharacterKey::canonicalAliases();
  EXPECT_EQ(aliases.at(U'K'), std::vector<char32_t>{0x212A});
  EXPECT_EQ(aliases.at(0x8C48), std::vector<char32_t>{0xF900});
  EXPECT_EQ(aliases.at(0x9F9C), (std::vector<char32_t>{0xF907, 0xF908, 0xFACE}));
  EXPECT_EQ(aliases.at(0x61F6), (std::vector<char32_t>{0xF90D, 0x2F8B1}));
  EXPECT_EQ(aliases.count(U'a'), 0u);  // its own form, and nothing folds to it
}

// The scan asks only the scalars whose quick check is not Yes; asking every code point must give
// the same tables.
TEST(CharacterKeyTest, TablesMatchAScanOfEveryCodePoint) {
  CharacterKey::Tables every;
  for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x0000, 0xFFFF}, {0x2F800, 0x2FA1F}}) {
    for (char32_t c = first; c <= last; ++c) {
      if (!Unicode::isValidScalar(c)) continue;
      std::string n = Unicode::nfc(Unicode::fromScalar(c));
      const std::vector<char32_t> nScalars = Unicode::scalars(n);
      if (nScalars.size() == 1 && nScalars.front() != c) every.canonicalAliases[nScalars.front()].push_back(c);
      if (nScalars.size() >= 2) every.compositeScalars.try_emplace(std::move(n), c);
    }
  }
  const CharacterKey::Tables scanned = CharacterKey::initTables();
  EXPECT_EQ(scanned.canonicalAliases, every.canonicalAliases);
  EXPECT_EQ(scanned.compositeScalars, every.compositeScalars);
}

TEST(CharacterKeyTest, ScanRangeEntersBothEndsAndSkipsSurrogates) {
  CharacterKey::Tables tables;
  CharacterKey::scanRange(0x212A, 0x212B, tables);
  EXPECT_EQ(tables.canonicalAliases.at(U'K'), std::vector<char32_t>{0x212A});
  EXPECT_EQ(tables.canonicalAliases.at(0xC5), std::vector<char32_t>{0x212B});
  CharacterKey::Tables surrogates;
  CharacterKey::scanRange(0xD7FF, 0xE000, surrogates);
  EXPECT_TRUE(surrogates.canonicalAliases.empty());
  EXPECT_TRUE(surrogates.compositeScalars.empty());
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

TEST(CharacterKeyTest, CharacterMapEntryNeedsOneScalarAndADrawnGrid) {
  PixelGrid drawn(5, 5);
  drawn.setInk(true, 1, 1);
  PixelGrid pathOnly(5, 5);
  pathOnly.addPath({{0, 0}, {2, 2}}, false, false);
  PixelGrid outsideInk(5, 5);
  outsideInk.rows[0] = std::uint64_t{1} << 10;  // beyond the width

  auto entry = CharacterKey::characterMapEntry("e\u0301", drawn);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->scalar, U'\u00E9');
  EXPECT_EQ(entry->key, "e\u0301");
  EXPECT_EQ(entry->grid, drawn);
  EXPECT_EQ(CharacterKey::characterMapEntry("\u0915\u093C", drawn)->scalar, U'\u0958');
  EXPECT_TRUE(CharacterKey::characterMapEntry("a", pathOnly));
  EXPECT_FALSE(CharacterKey::characterMapEntry("ab", drawn));
  EXPECT_FALSE(CharacterKey::characterMapEntry("", drawn));
  EXPECT_FALSE(CharacterKey::characterMapEntry("a", PixelGrid(5, 5)));
  EXPECT_FALSE(CharacterKey::characterMapEntry("a", outsideInk));
}

// Every one-character key maps to what its normal form names: the characters that are their own
// form (read as they stand) and those normalising to another (U+212B to U+00C5, U+0958 to two
// scalars), over every scalar of the planes fonts draw.
TEST(CharacterKeyTest, AOneCharacterKeyMapsToTheScalarItsNormalFormNames) {
  PixelGrid drawn(5, 5);
  drawn.setInk(true, 1, 1);
  int changed = 0;
  for (char32_t scalar = 0; scalar <= 0x3FFFF; ++scalar) {
    if (!Unicode::isValidScalar(scalar)) continue;
    const std::string key = Unicode::fromScalar(scalar);
    const std::vector<char32_t> named = Unicode::scalars(CharacterKey::normalized(key));
    const std::optional<char32_t> expected = named.size() == 1 ? std::optional<char32_t>(named.front()) : std::nullopt;
    ASSERT_EQ(CharacterKey::characterMapScalar(key, drawn), expected) << std::hex << static_cast<std::uint32_t>(scalar);
    if (expected != scalar) ++changed;
  }
  EXPECT_GT(changed, 1000);  // the normal forms were asked for, not only the scalars read
}

}  // namespace
}  // namespace kadrill
