#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/character_sections_memo.h"
#include "model/character_set_group.h"
#include "model/drawn_classes.h"
#include "model/pixel_font_document.h"
#include "platform/unicode.h"

using namespace kadrill;
using CharacterClass = PixelFontDocument::CharacterClass;

namespace {

PixelGrid drawnGrid() {
  PixelGrid grid(8, 11);
  grid.setInk(true, 2, 3);
  return grid;
}

PixelFontDocument fontWith(const std::vector<const char*>& drawn) {
  PixelFontDocument doc("Sample", 8, 11, 2);
  for (const char* key : drawn) doc.setGlyph(drawnGrid(), key);
  return doc;
}

std::vector<std::string> titles(const std::vector<PixelFontDocument::Section>& sections) {
  std::vector<std::string> out;
  for (const auto& section : sections) out.push_back(section.title);
  return out;
}

std::string joined(const std::vector<std::string>& characters) {
  std::string out;
  for (const std::string& c : characters) out += c;
  return out;
}

}  // namespace

TEST(CharacterSets, SizesOrderNamesAndTitles) {
  EXPECT_EQ(PixelFontDocument::uppercaseCharacters().size(), 29u);
  EXPECT_EQ(PixelFontDocument::lowercaseCharacters().size(), 30u);
  EXPECT_EQ(PixelFontDocument::digitCharacters().size(), 10u);
  EXPECT_EQ(joined(PixelFontDocument::punctuationCharacters()), ".,:;!?-_'\"()[]+*/=<>@#&%");
  EXPECT_EQ(PixelFontDocument::lowercaseCharacters().back(), "ß");

  struct Case {
    CharacterSetGroup group;
    const char* name;
    const char* title;
    std::size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {CharacterSetGroup::greek, "greek", "Greek", 49, "Α", "ς"},
      {CharacterSetGroup::cyrillic, "cyrillic", "Cyrillic", 66, "А", "я"},
      {CharacterSetGroup::latinAccents, "latinAccents", "Latin accents", 51, "À", "ÿ"},
      {CharacterSetGroup::symbols, "symbols", "Currency & math", 33, "€", "↓"},
  };
  std::size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(allCharacterSetGroups[index++], c.group);
    EXPECT_EQ(characterSetGroupName(c.group), c.name);
    EXPECT_EQ(characterSetGroupNamed(c.name), c.group);
    EXPECT_EQ(characterSetGroupTitle(c.group), c.title);
    const std::vector<std::string>& characters = characterSetGroupCharacters(c.group);
    EXPECT_EQ(characters.size(), c.count);
    EXPECT_EQ(characters.front(), c.first);
    EXPECT_EQ(characters.back(), c.last);
  }
  EXPECT_EQ(characterSetGroupCharacters(CharacterSetGroup::cyrillic)[6], "Ё");
  EXPECT_EQ(characterSetGroupNamed("Greek"), std::nullopt);
  EXPECT_EQ(characterSetGroupNamed("runic"), std::nullopt);

  // No extra set repeats a basic character, and no two sets share one.
  TextSet seen;
  auto addAll = [&seen](const std::vector<std::string>& list) {
    for (const std::string& c : list) EXPECT_TRUE(seen.insert(c).second) << c;
  };
  addAll(PixelFontDocument::uppercaseCharacters());
  addAll(PixelFontDocument::lowercaseCharacters());
  addAll(PixelFontDocument::digitCharacters());
  addAll(PixelFontDocument::punctuationCharacters());
  for (CharacterSetGroup group : allCharacterSetGroups) addAll(characterSetGroupCharacters(group));
}

TEST(CharacterSets, SectionsInOrderWithCustomForTheRest) {
  PixelFontDocument doc = fontWith({});
  doc.enabledCharacterSets = {"latinAccents", "runic", "greek"};
  EXPECT_EQ(doc.enabledGroups(), (std::vector<CharacterSetGroup>{CharacterSetGroup::greek, CharacterSetGroup::latinAccents}));
  EXPECT_EQ(titles(doc.characterSections()),
            (std::vector<std::string>{"Uppercase", "Lowercase", "Figures", "Punctuation", "Greek", "Latin accents"}));

  // A drawn Ω moves from "Custom" to "Greek" once the set is on.
  PixelFontDocument omega = fontWith({"Ω"});
  auto sections = omega.characterSections();
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections.back(), (PixelFontDocument::Section{"Custom", {"Ω"}}));
  omega.enabledCharacterSets = {"greek"};
  sections = omega.characterSections();
  EXPECT_EQ(titles(sections).back(), "Greek");
  EXPECT_EQ(sections.back().characters.size(), 49u);

  // The custom section: custom characters as often as they occur, then unlisted glyph keys
  // (drawn or not, but never the space), all in code-point order.
  PixelFontDocument custom = fontWith({"é", " ", "A", "→"});
  custom.glyphs.emplace("ж", PixelGrid(8, 11));  // stored but blank
  custom.customCharacters = "zÀ€Àa";
  custom.enabledCharacterSets = {"symbols"};
  sections = custom.characterSections();
  EXPECT_EQ(titles(sections), (std::vector<std::string>{"Uppercase", "Lowercase", "Figures", "Punctuation", "Currency & math", "Custom"}));
  EXPECT_EQ(sections.back().characters, (std::vector<std::string>{"À", "À", "é", "ж"}));

  // An extra set whose characters are all listed already gets no section.
  PixelFontDocument none = fontWith({});
  none.customCharacters = "ab";
  EXPECT_EQ(titles(none.characterSections()).size(), 4u);
}

TEST(CharacterSets, CharacterClasses) {
  const std::string decomposedUpper = "E\xCC\x81";
  const std::string decomposedLower = "e\xCC\x81";
  struct Case {
    std::string character;
    std::optional<CharacterClass> expected;
  };
  const Case cases[] = {
      {"A", CharacterClass::uppercase},
      {"Ω", CharacterClass::uppercase},
      {decomposedUpper, CharacterClass::uppercase},
      {"a", CharacterClass::lowercase},
      {"ß", CharacterClass::lowercase},
      {decomposedLower, CharacterClass::lowercase},
      // Cased scalars that uppercasing leaves unchanged class as uppercase, whatever their property.
      {"ĸ", CharacterClass::uppercase},
      {"ª", CharacterClass::uppercase},
      {"º", CharacterClass::uppercase},
      {"ᴀ", CharacterClass::uppercase},
      {"ʰ", CharacterClass::uppercase},
      {"7", CharacterClass::digit},
      {"½", CharacterClass::digit},
      {"Ⅻ", CharacterClass::digit},  // numeric before uppercase
      {"!", CharacterClass::punctuation},
      {"€", CharacterClass::punctuation},
      {"+", CharacterClass::punctuation},
      {"^", CharacterClass::punctuation},
      {"©", CharacterClass::punctuation},
      {"—", CharacterClass::punctuation},
      {"中", std::nullopt},
      {" ", std::nullopt},
      {"\xCC\x81", std::nullopt},
      {"ǅ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(PixelFontDocument::characterClass(c.character), c.expected);
    for (CharacterClass k : {CharacterClass::uppercase, CharacterClass::lowercase, CharacterClass::digit, CharacterClass::punctuation})
      EXPECT_EQ(PixelFontDocument::characterClassContains(k, c.character), c.expected == k);
  }
}

TEST(CharacterSets, DrawableText) {
  struct Case {
    std::vector<const char*> drawn;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "Hamburg", "Hamburg"},
      {{"H", "a", "n"}, "Hamburg", "Haanana"},
      {{"a", "n"}, "ABC", "ana"},
      {{"0", "5"}, "x1", "05"},
      {{"a", "B"}, "!?", "!?"},
      {{"a"}, "b\tc\nd 中", "a\ta\na "},
      {{"a"}, " 中 ", " 中 "},
      {{"é"}, "e\xCC\x81x", "e\xCC\x81\xC3\xA9"},  // an equivalent spelling counts as drawn and is copied as given
      {{"-", "a"}, "x!y?", "a-a-"},
      {{"A", "a"}, "ĸª", "AA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fontWith(c.drawn).drawableText(c.text), c.expected);
  }

  // Blank grids count as not drawn.
  PixelFontDocument blank = fontWith({});
  blank.glyphs.emplace("a", PixelGrid(8, 11));
  EXPECT_EQ(blank.drawableText("xyz"), "xyz");
  blank.setGlyph(drawnGrid(), "n");
  EXPECT_EQ(blank.drawableText("xa"), "nn");
}

TEST(CharacterSets, DrawableTextFollowsEditsOfALargeFontAndCostsTheGlyphsTheyChange) {
  // Letters, figures and marks among thousands of glyphs of no class, as in a CJK font.
  PixelFontDocument font("Large", 8, 11, 2);
  for (char32_t c = U'A'; c <= U'Z'; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));
  for (char32_t c = U'a'; c <= U'z'; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));
  for (char32_t c = U'0'; c <= U'9'; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));
  font.setGlyph(drawnGrid(), "!");
  for (char32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));
  // The same glyphs in a table that shares nothing with the edited one: worked out afresh.
  const auto apart = [](const PixelFontDocument& edited) {
    PixelFontDocument copy = edited;
    copy.glyphs = TextKeyedMap<PixelGrid>(edited.glyphs.begin(), edited.glyphs.end());
    return copy;
  };
  const std::string sample = "Aa 1!Z";
  EXPECT_EQ(font.drawableText(sample), sample);
  EXPECT_EQ(font.drawableText("\u00C4"), "A");  // the first drawn capital stands in for a capital not drawn

  struct Edit {
    const char* what;
    std::function<void(PixelFontDocument&)> change;
    const char* expected;
  };
  const auto clear = [](const char* key) { return [key](PixelFontDocument& f) { f.setGlyph(PixelGrid(8, 11), key); }; };
  const Edit edits[] = {
      {"A cleared: the first drawn capital stands in", clear("A"), "Ba 1!Z"},
      {"B cleared too", clear("B"), "Ca 1!Z"},
      {"C's glyph removed", [](PixelFontDocument& f) { f.glyphs.erase("C"); }, "Da 1!Z"},
      {"a cleared", clear("a"), "Db 1!Z"},
      {"a second mark added", [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "@"); }, "Db 1!Z"},
      {"A drawn again", [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "A"); }, "Ab 1!Z"},
      {"1 cleared", clear("1"), "Ab 0!Z"},
      {"! removed: @ is the only mark left", [](PixelFontDocument& f) { f.glyphs.erase("!"); }, "Ab 0@Z"},
      {"an ideograph cleared", clear("\u4E01"), "Ab 0@Z"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    PixelFontDocument edited = font;
    edit.change(edited);
    const std::size_t classedBefore = DrawnClasses::classedCount();
    EXPECT_EQ(edited.drawableText(sample), edit.expected);
    // Only the glyph the edit changed was classed again, not the 6,000 others.
    EXPECT_LE(DrawnClasses::classedCount() - classedBefore, 4u);
    EXPECT_EQ(apart(edited).drawableText(sample), edit.expected);
    font = std::move(edited);
  }

  // Every capital gone: the small letters stand in, then the figures.
  for (char32_t c = U'A'; c <= U'Z'; ++c) font.glyphs.erase(Unicode::fromScalar(c));
  EXPECT_EQ(font.drawableText("AZ"), "bc");
  for (char32_t c = U'a'; c <= U'z'; ++c) font.glyphs.erase(Unicode::fromScalar(c));
  EXPECT_EQ(font.drawableText("AZ"), "02");
  EXPECT_EQ(apart(font).drawableText("AZ"), "02");
}

// The same when every stand-in lies past thousands of drawn glyphs of no class: the text then
// takes the classes of every drawn glyph, carried forward by each edit, and a class that empties
// or fills again shows in the text as it does in a table classed afresh.
TEST(CharacterSets, DrawableTextFindsStandInsFarIntoTheTableAsItDoesNearItsStart) {
  PixelFontDocument font("Far", 8, 11, 2);
  for (char32_t c = 0xE000; c < 0xE000 + 3000; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));
  for (char32_t c = 0xFF21; c <= 0xFF3A; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));  // Ａ … Ｚ
  for (char32_t c = 0xFF41; c <= 0xFF5A; ++c) font.setGlyph(drawnGrid(), Unicode::fromScalar(c));  // ａ … ｚ
  const auto apart = [](const PixelFontDocument& edited) {
    PixelFontDocument copy = edited;
    copy.glyphs = TextKeyedMap<PixelGrid>(edited.glyphs.begin(), edited.glyphs.end());
    return copy;
  };
  const auto clear = [](char32_t from, char32_t to) {
    return [from, to](PixelFontDocument& f) {
      for (char32_t c = from; c <= to; ++c) f.setGlyph(PixelGrid(8, 11), Unicode::fromScalar(c));
    };
  };
  struct Edit {
    const char* what;
    std::function<void(PixelFontDocument&)> change;
    const char* expected;  // of "AaAA"
  };
  const Edit edits[] = {
      {"nothing cleared", [](PixelFontDocument&) {}, "ＡａＢＣ"},
      {"Ｂ cleared", clear(0xFF22, 0xFF22), "ＡａＣＤ"},
      {"every capital but Ｃ and Ｄ cleared: the turns go round",
       [&](PixelFontDocument& f) {
         clear(0xFF21, 0xFF21)(f);
         clear(0xFF25, 0xFF3A)(f);
       },
       "ＣａＤＣ"},
      {"the capitals emptied: the small letters stand in", clear(0xFF23, 0xFF24), "ａｂｃｄ"},
      {"Ｅ drawn again", [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\uFF25"); }, "ＥａＥＥ"},
  };
  const std::string sample = "AaAA";
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    PixelFontDocument edited = font;
    edit.change(edited);
    EXPECT_EQ(edited.drawableText(sample), edit.expected);
    EXPECT_EQ(apart(edited).drawableText(sample), edit.expected);
    font = std::move(edited);
  }
}

TEST(CharacterSets, PreviewAndProofLines) {
  const PixelFontDocument doc = fontWith({"H", "n"});
  EXPECT_EQ(doc.spacingProof("o"), "HHoHH  nnonn");
  EXPECT_EQ(fontWith({"a"}).spacingProof("o"), "aaoaa  aaoaa");
  EXPECT_EQ(fontWith({}).galleryPreviewText(), "Hamburg\nfonts 123");
  EXPECT_EQ(fontWith({"H", "a", "n", "1"}).galleryPreviewText(), "Haanana\nannan 111");
}

TEST(CharacterSets, QuarterCellsText) {
  struct Case {
    std::int64_t quarters;
    bool showPlus;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, "0 cells"},
      {0, true, "0 cells"},
      {1, false, "0.25 cells"},
      {2, false, "0.5 cells"},
      {3, true, "+0.75 cells"},
      {4, false, "1 cell"},
      {4, true, "+1 cell"},
      {-4, false, "\u22121 cell"},
      {-4, true, "\u22121 cell"},
      {-6, false, "\u22121.5 cells"},
      {5, true, "+1.25 cells"},
      {8, false, "2 cells"},
      {-1, false, "\u22120.25 cells"},
      {std::numeric_limits<std::int64_t>::min(), false, "\u22122305843009213693952 cells"},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelFontDocument::quarterCellsText(c.quarters, c.showPlus), c.expected) << c.quarters;
  EXPECT_EQ(PixelFontDocument::quarterCellsText(-4),
            "\xE2\x88\x92"
            "1 cell");
}

TEST(CharacterSets, TheMemoMakesSectionsAgainOnlyWhenTheKeysOrSetsChange) {
  CharacterSectionsMemo memo;
  PixelFontDocument font = fontWith({"A", "\u4E00", "\u4E01"});
  const auto expectCurrent = [&memo](const PixelFontDocument& f) {
    EXPECT_EQ(memo.sections(f), f.characterSections());
    std::vector<std::string> all;
    for (const auto& section : f.characterSections()) all.insert(all.end(), section.characters.begin(), section.characters.end());
    EXPECT_EQ(memo.characters(f), all);
  };
  expectCurrent(font);
  EXPECT_EQ(memo.builds(), 1u);

  // Redrawing glyphs keeps the keys: nothing is made again.
  PixelGrid other = drawnGrid();
  other.setInk(true, 0, 0);
  font.setGlyph(other, "A");
  font.setGlyph(other, "\u4E00");
  expectCurrent(font);
  EXPECT_EQ(memo.builds(), 1u);

  // A new key, a removed key, a custom character or a switched-on set is followed.
  const std::vector<std::function<void(PixelFontDocument&)>> changes = {
      [&](PixelFontDocument& f) { f.setGlyph(other, "\u4E02"); },
      [](PixelFontDocument& f) { f.setGlyph(PixelGrid(8, 11), "\u4E01"); },
      [](PixelFontDocument& f) { f.customCharacters += "\u00DF"; },
      [](PixelFontDocument& f) { f.enabledCharacterSets.insert("greek"); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i](font);
    expectCurrent(font);
    EXPECT_EQ(memo.builds(), i + 2);
  }

  // Positions are those of the first entry equal to the character.
  const std::vector<std::string> order = memo.characters(font).toVector();
  EXPECT_EQ(memo.position(font, "A"), 0u);
  EXPECT_EQ(memo.position(font, "\u4E02"), static_cast<std::size_t>(std::find(order.begin(), order.end(), "\u4E02") - order.begin()));
  EXPECT_EQ(memo.position(font, "\u4E01"), std::nullopt);
}

TEST(CharacterSets, SectionsAreMadeOncePerSetOfKeysAndSharedByEveryCopy) {
  PixelFontDocument font = fontWith({"A", "\u4E00", "\u4E01", "\u00E9"});
  font.customCharacters = "\u00DF\u4E00";
  const std::shared_ptr<const CharacterSections> first = CharacterSections::of(font);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sections(), CharacterSections::make(font));
  const std::size_t made = CharacterSections::madeCount();

  // A copy with a redrawn glyph, and a font built apart from it with the same keys, get the very
  // same sections without making them again.
  PixelFontDocument redrawn = font;
  PixelGrid other = drawnGrid();
  other.setInk(true, 0, 0);
  redrawn.setGlyph(other, "\u4E00");
  PixelFontDocument apart = fontWith({"\u4E01", "\u00E9", "\u4E00", "A"});
  apart.customCharacters = font.customCharacters;
  EXPECT_EQ(CharacterSections::of(redrawn), first);
  EXPECT_EQ(CharacterSections::of(apart), first);
  EXPECT_EQ(redrawn.characterSections(), first->sections());
  EXPECT_EQ(CharacterSections::madeCount(), made);

  // Keys stored in another form are other keys: the sections list keys as stored.
  PixelFontDocument decomposed = fontWith({"A", "\u4E00", "\u4E01"});
  decomposed.glyphs["e\u0301"] = drawnGrid();
  decomposed.customCharacters = font.customCharacters;

  // Any change of keys, custom characters or sets gets sections of its own, equal to the ones
  // made from scratch.
  PixelFontDocument added = font;
  added.setGlyph(drawnGrid(), "\u4E02");
  PixelFontDocument removed = font;
  removed.setGlyph(PixelGrid(8, 11), "\u4E01");
  PixelFontDocument custom = font;
  custom.customCharacters += "\u4E03";
  PixelFontDocument greek = font;
  greek.enabledCharacterSets.insert("greek");
  for (const PixelFontDocument* changed : {&decomposed, &added, &removed, &custom, &greek}) {
    const std::shared_ptr<const CharacterSections> sections = CharacterSections::of(*changed);
    EXPECT_NE(sections, first);
    EXPECT_EQ(sections->sections(), CharacterSections::make(*changed));
    std::vector<std::string> all;
    for (const auto& section : sections->sections()) all.insert(all.end(), section.characters.begin(), section.characters.end());
    EXPECT_EQ(sections->characters(), all);
  }
  EXPECT_EQ(CharacterSections::of(font), first);  // still kept for the keys it was made for
}

// The characters a spacing or kerning screen offers: every listed character with a glyph, found
// as stored or in another form, the space left out; one list per set of sections, shared.
TEST(CharacterSets, DrawnCharactersAreMadeOncePerSectionsAndFollowTheKeys) {
  PixelFontDocument font = fontWith({"A", " ", "e\u0301", "\u4E00"});
  font.customCharacters = "\u00E9\u00DF\u4E00 ";
  const auto sections = CharacterSections::of(font);
  const auto drawn = CharacterSections::drawnCharacters(font);
  std::vector<std::string> expected;
  for (const std::string& character : sections->characters())
    if (character != " " && font.glyphs.contains(character)) expected.push_back(character);
  EXPECT_EQ(*drawn, expected);
  EXPECT_NE(std::find(drawn->begin(), drawn->end(), "\u00E9"), drawn->end());
  EXPECT_EQ(std::find(drawn->begin(), drawn->end(), "\u00DF"), drawn->end());

  PixelFontDocument redrawn = font;
  PixelGrid other = drawnGrid();
  other.setInk(true, 0, 0);
  redrawn.setGlyph(other, "A");
  EXPECT_EQ(CharacterSections::drawnCharacters(redrawn), drawn);

  PixelFontDocument added = font;
  added.setGlyph(drawnGrid(), "\u00DF");
  const auto more = CharacterSections::drawnCharacters(added);
  EXPECT_NE(std::find(more->begin(), more->end(), "\u00DF"), more->end());
  EXPECT_EQ(more->size(), drawn->size() + 1);
}

// Clearing or drawing a letter the font lists whatever its keys leaves the lists as they are: the
// sections after it hold the very lists of those before (nothing copied, however many characters
// the font has), while what has a glyph follows the keys.
TEST(CharacterSets, AChangeOfAListedKeySharesTheListsOfTheSectionsBeforeIt) {
  PixelFontDocument font = fontWith({"A", "B", "\u4E00"});
  for (char32_t scalar = 0xE000; scalar < 0xE000 + 200; ++scalar) font.setGlyph(drawnGrid(), Unicode::fromScalar(scalar));
  font.enabledCharacterSets.insert("greek");
  const auto before = CharacterSections::of(font);
  const auto drawnBefore = CharacterSections::drawnCharacters(font);
  const std::size_t made = CharacterSections::madeCount();

  PixelFontDocument cleared = font;
  cleared.setGlyph(PixelGrid(8, 11), "B");
  PixelFontDocument greek = font;
  greek.setGlyph(drawnGrid(), "\u03A9");
  for (const PixelFontDocument* changed : {&cleared, &greek}) {
    const auto after = CharacterSections::of(*changed);
    EXPECT_NE(after, before);
    EXPECT_EQ(&after->characters(), &before->characters());
    EXPECT_EQ(&after->sections(), &before->sections());
    EXPECT_EQ(after->sections(), CharacterSections::make(*changed));
  }
  EXPECT_EQ(CharacterSections::madeCount(), made);
  const auto drawnAfter = CharacterSections::drawnCharacters(cleared);
  EXPECT_EQ(drawnAfter->size() + 1, drawnBefore->size());
  EXPECT_EQ(std::find(drawnAfter->begin(), drawnAfter->end(), "B"), drawnAfter->end());

  // A key of the font's own changes the lists: they are its own.
  PixelFontDocument own = font;
  own.setGlyph(PixelGrid(8, 11), "\uE001");
  EXPECT_NE(&CharacterSections::of(own)->characters(), &before->characters());
}

// The sections after a change of keys are carried forward from those before it, by the keys that
// changed: each change, and its undo once the sections before it are no longer kept, gives
// sections equal to the ones made from scratch, with an index that finds every character at its
// first place, and nothing is made from scratch.
TEST(CharacterSets, SectionsCarriedForwardByTheChangedKeysEqualSectionsMadeFromScratch) {
  // Enough keys of their own that the index's runs collide and a removal closes gaps in them.
  PixelFontDocument base = fontWith({"A", "B", "\u00E9", "\u4E00", "\u4E01"});
  for (char32_t scalar = 0xE000; scalar < 0xE000 + 300; scalar += 2) base.setGlyph(drawnGrid(), Unicode::fromScalar(scalar));
  base.customCharacters = "\u4E00\u4E00e\u0301A\u030A";
  base.enabledCharacterSets.insert("greek");
  const PixelFontDocument noneOfItsOwn = fontWith({"A", "B"});
  const PixelFontDocument oneOfItsOwn = fontWith({"A", "B", "\u4E00"});

  const auto expectAsMadeAfresh = [](const PixelFontDocument& font) {
    const std::shared_ptr<const CharacterSections> sections = CharacterSections::of(font);
    ASSERT_EQ(sections->sections(), CharacterSections::make(font));
    std::vector<std::string> all;
    for (const auto& section : sections->sections()) all.insert(all.end(), section.characters.begin(), section.characters.end());
    ASSERT_EQ(sections->characters(), all);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::size_t first = static_cast<std::size_t>(std::find(all.begin(), all.end(), all[i]) - all.begin());
      ASSERT_EQ(sections->position(all[i]), first) << all[i];
      ASSERT_EQ(sections->firstPosition(i), first) << all[i];
    }
  };

  const PixelGrid blank(8, 11);
  PixelGrid redrawn = drawnGrid();
  redrawn.setInk(true, 0, 0);
  const auto privateUse = [](char32_t from, char32_t step) {
    std::vector<std::string> keys;
    for (char32_t scalar = 0xE000 + from; scalar < 0xE000 + 300; scalar += step) keys.push_back(Unicode::fromScalar(scalar));
    return keys;
  };
  struct Case {
    std::string name;
    const PixelFontDocument* start;
    std::function<void(PixelFontDocument&)> change;
    // A key the change takes out of every section (a key of the "Custom" section alone).
    std::string gone;
  };
  const std::vector<Case> cases = {
      {"a key of its own added", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u4E02"); }, ""},
      {"a key added first among the custom ones", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u00C6"); }, ""},
      {"a key added last", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\U0001F600"); }, ""},
      {"a key of its own removed", &base, [&](PixelFontDocument& f) { f.setGlyph(blank, "\u4E01"); }, "\u4E01"},
      {"keys removed from the runs of the index", &base,
       [&](PixelFontDocument& f) {
         for (const std::string& key : privateUse(0, 6)) f.setGlyph(blank, key);
       },
       "\uE000"},
      {"keys added between others", &base,
       [&](PixelFontDocument& f) {
         for (const std::string& key : privateUse(1, 4)) f.setGlyph(drawnGrid(), key);
       },
       ""},
      {"keys added and removed", &base,
       [&](PixelFontDocument& f) {
         for (const std::string& key : privateUse(1, 8)) f.setGlyph(drawnGrid(), key);
         for (const std::string& key : privateUse(4, 8)) f.setGlyph(blank, key);
       },
       "\uE004"},
      {"a listed key removed", &base, [&](PixelFontDocument& f) { f.setGlyph(blank, "A"); }, ""},
      {"a listed key added", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "C"); }, ""},
      {"a switched-on set's key added", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u03A9"); }, ""},
      {"a custom character's key removed", &base, [&](PixelFontDocument& f) { f.setGlyph(blank, "\u4E00"); }, ""},
      {"a custom character's key, as the custom one in another form, removed", &base,
       [&](PixelFontDocument& f) { f.setGlyph(blank, "\u00E9"); }, ""},
      {"a key equal to a custom character in another form added", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u00C5"); },
       ""},
      {"the space added", &base, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), " "); }, ""},
      {"a glyph emptied and kept", &base, [](PixelFontDocument& f) { f.setBlankGlyph("\u4E01"); }, ""},
      {"a glyph redrawn", &base, [&](PixelFontDocument& f) { f.setGlyph(redrawn, "\u4E01"); }, ""},
      {"the first key of its own makes the section", &noneOfItsOwn, [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u4E00"); }, ""},
      {"the last key of its own takes the section", &oneOfItsOwn, [&](PixelFontDocument& f) { f.setGlyph(blank, "\u4E00"); }, "\u4E00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<const CharacterSections> before = CharacterSections::of(*c.start);
    const std::size_t made = CharacterSections::madeCount();
    PixelFontDocument changed = *c.start;
    c.change(changed);
    expectAsMadeAfresh(changed);
    if (!c.gone.empty()) EXPECT_FALSE(CharacterSections::of(changed)->position(c.gone).has_value());
    EXPECT_EQ(CharacterSections::madeCount(), made);

    // Other fonts asked about since push the sections before the change off the shelf; the undo
    // is carried back from the sections after it.
    for (int i = 0; i < 5; ++i) {
      PixelFontDocument other = fontWith({"A"});
      other.customCharacters = "\u4E00" + std::to_string(i);
      CharacterSections::of(other);
    }
    const std::size_t madeBeforeUndo = CharacterSections::madeCount();
    PixelFontDocument undone = changed;
    undone.glyphs = c.start->glyphs;
    expectAsMadeAfresh(undone);
    EXPECT_EQ(CharacterSections::madeCount(), madeBeforeUndo);
  }
}

// A font with several chunks of keys of its own: a key added or removed at a chunk's edges (or
// one that splits a full chunk) gives sections equal to those made from scratch, sharing every
// chunk but the one it touched with the sections before it, which hold what they held.
TEST(CharacterSets, AKeyOfItsOwnChangedAtAChunksEdgesCopiesThatChunkAlone) {
  constexpr std::size_t chunk = CharacterList::chunkCapacity;
  PixelFontDocument base = fontWith({"A"});
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 2 * (3 * chunk); scalar += 2) base.setGlyph(drawnGrid(), Unicode::fromScalar(scalar));
  base.customCharacters = "\u00DF";
  const std::shared_ptr<const CharacterSections> before = CharacterSections::of(base);
  const std::vector<PixelFontDocument::Section> sectionsBefore = CharacterSections::make(base);
  const CharacterList& custom = before->sections().back().characters;
  ASSERT_EQ(before->sections().back().title, "Custom");
  ASSERT_GE(custom.chunkCount(), 3u);
  const std::string firstOfSecond = custom[custom.chunkStart(1)];
  const std::string lastOfFirst = custom[custom.chunkStart(1) - 1];
  const auto after = [](const std::string& key) { return Unicode::fromScalar(Unicode::scalars(key).front() + 1); };
  const PixelGrid blank(8, 11);
  struct Case {
    std::string name;
    std::function<void(PixelFontDocument&)> change;
  };
  const std::vector<Case> cases = {
      {"the first chunk's last removed", [&](PixelFontDocument& f) { f.setGlyph(blank, lastOfFirst); }},
      {"the second chunk's first removed", [&](PixelFontDocument& f) { f.setGlyph(blank, firstOfSecond); }},
      {"one added after the first chunk's last", [&](PixelFontDocument& f) { f.setGlyph(drawnGrid(), after(lastOfFirst)); }},
      {"one added before the first", [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\u4DFF"); }},
      {"one added after the last", [](PixelFontDocument& f) { f.setGlyph(drawnGrid(), "\U0001F600"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CharacterSections::of(base), before);  // the latest asked: carried forward from these
    PixelFontDocument changed = base;
    c.change(changed);
    const std::shared_ptr<const CharacterSections> sections = CharacterSections::of(changed);
    ASSERT_EQ(sections->sections(), CharacterSections::make(changed));
    const CharacterList& keys = sections->sections().back().characters;
    EXPECT_GE(keys.sharedChunks(custom), custom.chunkCount() - 1);
    EXPECT_GE(sections->characters().sharedChunks(before->characters()), before->characters().chunkCount() - 1);
    for (const std::string& key : {lastOfFirst, firstOfSecond, std::string("\u00DF"), std::string("A")}) {
      const std::optional<std::size_t> at = sections->position(key);
      if (!at) continue;
      EXPECT_EQ(sections->characters()[*at], key);
    }
    EXPECT_EQ(before->sections(), sectionsBefore);
  }
}
