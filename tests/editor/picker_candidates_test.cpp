#include <gtest/gtest.h>

#include <functional>

#include "editor/picker/glyph_source_picker.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

using test_support::gridFromRows;

PixelGrid drawn() { return gridFromRows(5, 5, {"#...."}); }

GlyphSourcePicker pickerOf(PixelFontDocument font, std::string target) {
  GlyphSourcePicker picker;
  picker.font = std::move(font);
  picker.target = std::move(target);
  picker.title = "Start from another letter";
  return picker;
}

TEST(GlyphSourcePicker, OffersDrawnLettersInSectionOrderButNeverTheTarget) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.glyphs["a"] = drawn();
  font.glyphs["B"] = drawn();
  font.glyphs["C"] = drawn();
  EXPECT_EQ(pickerOf(font, "C").candidates(), (std::vector<std::string>{"B", "a"}));
  EXPECT_TRUE(GlyphSourcePicker::hasOtherDrawnGlyph(font, "C"));

  PixelFontDocument alone("Probe", 8, 10, 2);
  alone.glyphs["C"] = drawn();
  EXPECT_TRUE(pickerOf(alone, "C").candidates().empty());
  EXPECT_FALSE(GlyphSourcePicker::hasOtherDrawnGlyph(alone, "C"));
  EXPECT_FALSE(GlyphSourcePicker::hasOtherDrawnGlyph(PixelFontDocument("Probe", 8, 10, 2), "C"));
}

TEST(GlyphSourcePicker, BlankAndItalicOnlyGlyphsAreNotOffered) {
  PixelGrid beyond(3, 3);
  beyond.rows[1] = 0b1000;  // the fourth column of a three-column grid
  PixelGrid styled(4, 4);
  styled.styles[PixelGrid::cellKey(1, 1)] = 2;
  styled.cuts[PixelGrid::cellKey(1, 1)] = 1;
  styled.colors[PixelGrid::cellKey(1, 1)] = 2;
  PixelGrid lonePath(4, 4);
  lonePath.paths.push_back(GlyphPath{{{0, 0}, {2, 2}}, false, false});

  struct Case {
    const char* name;
    PixelGrid grid;
    bool offered;
  };
  PixelGrid regionOnly(4, 4);
  regionOnly.regions.push_back(ShapeRegion{0, 0, 2, 2, PixelStyle(1)});
  const std::vector<Case> cases = {
      {"ink only beyond the width", beyond, false},
      {"styles, cuts and colours only", styled, false},
      {"a region without ink", regionOnly, false},
      {"a lone path", lonePath, true},
  };
  for (const Case& c : cases) {
    PixelFontDocument font("Probe", 8, 10, 2);
    font.glyphs["B"] = c.grid;
    EXPECT_EQ(pickerOf(font, "C").candidates().size(), c.offered ? 1u : 0u) << c.name;
    EXPECT_EQ(GlyphSourcePicker::hasOtherDrawnGlyph(font, "C"), c.offered) << c.name;
  }

  PixelFontDocument italicOnly("Probe", 8, 10, 2);
  italicOnly.italicGlyphs["B"] = drawn();
  EXPECT_TRUE(pickerOf(italicOnly, "C").candidates().empty());
  EXPECT_FALSE(GlyphSourcePicker::hasOtherDrawnGlyph(italicOnly, "C"));
}

// The letters offered are the sections' characters, in order, under which a drawn glyph is stored
// with exactly those bytes: here keys in the fixed sections and beyond them, custom characters
// repeated, placed between the keys or equal to a key only canonically, and blank glyphs between.
TEST(GlyphSourcePicker, OffersWhatTheSectionsListWhereverTheKeysStand) {
  PixelFontDocument font("Probe", 8, 10, 2);
  for (const char* key : {"A", "b", "\u3041", "\u30A2", "\u4E2D", "\u4E01", "e\u0301", "\u6F22", "\u5B57", "\u30AB", "\u30AD"})
    font.glyphs[key] = drawn();
  font.glyphs["\u30AB"] = PixelGrid(5, 5);  // stored, blank
  font.glyphs["b"] = PixelGrid(5, 5);
  font.customCharacters = "\u4E2D\u4E2D\u30A2\u00E9Zq\u5B57\u4E01";

  std::vector<std::string> expected;
  for (const PixelFontDocument::Section& section : font.characterSections())
    for (const std::string& character : section.characters)
      for (const auto& [key, grid] : font.glyphs)
        if (key == character && GlyphSourcePicker::isDrawn(grid) && character != "\u30A2") expected.push_back(character);
  ASSERT_GE(expected.size(), 7u);
  EXPECT_EQ(pickerOf(font, "\u30A2").candidates(), expected);
}

// What offered() gives, counted from scratch: the sections' characters in order under which a
// drawn glyph is stored with exactly those bytes, the target left out.
std::vector<std::string> drawnFromScratch(const PixelFontDocument& font, const std::string& target) {
  std::vector<std::string> out;
  for (const PixelFontDocument::Section& section : font.characterSections())
    for (const std::string& character : section.characters) {
      const auto found = font.glyphs.find(character);
      if (character != target && found != font.glyphs.end() && found->first == character && GlyphSourcePicker::isDrawn(found->second))
        out.push_back(character);
    }
  return out;
}

// The list of drawn letters is carried from one font state to the next by the glyphs that changed:
// each edit of the table is made on the state before it, in a font large enough that most of its
// glyph table is shared between the states, and the picker must offer what a count from scratch
// finds, for targets drawn, blank and repeated.
TEST(GlyphSourcePicker, OfferedFollowsEachEditOfTheGlyphs) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.customCharacters = "\u4E2D\u4E2D\u30A2Zq";
  for (char32_t code = 0x4E00; code < 0x4E00 + 3000; code += 2) font.glyphs[Unicode::fromScalar(code)] = drawn();
  for (const char* key : {"A", "b", "\u30A2", "\u4E2D"}) font.glyphs[key] = drawn();

  struct Edit {
    const char* name;
    std::function<void(PixelFontDocument&)> apply;
  };
  PixelGrid withPath(5, 5);
  withPath.paths.push_back(GlyphPath{{{0, 0}, {2, 2}}, false, false});
  const std::vector<Edit> edits = {
      {"nothing changed", [](PixelFontDocument&) {}},
      {"a basic letter cleared", [](PixelFontDocument& f) { f.glyphs["A"] = PixelGrid(5, 5); }},
      {"the same letter inked again", [](PixelFontDocument& f) { f.glyphs["A"] = drawn(); }},
      {"a never-drawn basic letter inked", [](PixelFontDocument& f) { f.glyphs["Q"] = drawn(); }},
      {"a basic letter's glyph removed", [](PixelFontDocument& f) { f.glyphs.erase("b"); }},
      {"a repeated custom character cleared", [](PixelFontDocument& f) { f.glyphs["\u4E2D"] = PixelGrid(5, 5); }},
      {"the repeated one inked again", [](PixelFontDocument& f) { f.glyphs["\u4E2D"] = drawn(); }},
      {"a custom character's glyph removed", [](PixelFontDocument& f) { f.glyphs.erase("\u30A2"); }},
      {"a letter drawn with a path alone", [withPath](PixelFontDocument& f) { f.glyphs["Z"] = withPath; }},
      {"a key in the middle of the custom ones cleared",
       [](PixelFontDocument& f) { f.glyphs[Unicode::fromScalar(0x4E00 + 1500)] = PixelGrid(5, 5); }},
      {"a new key among them inked", [](PixelFontDocument& f) { f.glyphs[Unicode::fromScalar(0x4E00 + 1501)] = drawn(); }},
      {"a key among them removed", [](PixelFontDocument& f) { f.glyphs.erase(Unicode::fromScalar(0x4E00 + 1502)); }},
      {"a custom character added to the list", [](PixelFontDocument& f) { f.customCharacters += "\u00E9"; }},
      {"many keys cleared at once",
       [](PixelFontDocument& f) {
         for (char32_t code = 0x4E00; code < 0x4E00 + 3000; code += 4) f.glyphs[Unicode::fromScalar(code)] = PixelGrid(5, 5);
       }},
      {"every glyph removed", [](PixelFontDocument& f) { f.glyphs.clear(); }},
  };
  for (const Edit& edit : edits) {
    edit.apply(font);
    for (const std::string target : {"A", "b", "Q", "\u4E2D", "\u30A2", "\u00E9", "none"}) {
      const GlyphSourcePicker picker = pickerOf(font, target);
      const GlyphSourcePicker::Offered offered = picker.offered();
      const std::vector<std::string> expected = drawnFromScratch(font, target);
      ASSERT_EQ(offered.size(), expected.size()) << edit.name << ", target " << target;
      EXPECT_EQ(offered.strings(), expected) << edit.name << ", target " << target;
    }
  }
}

TEST(GlyphSourcePicker, IntroNamesTheTargetUnlessGiven) {
  GlyphSourcePicker picker = pickerOf(PixelFontDocument("Probe", 8, 10, 2), "C");
  EXPECT_EQ(picker.introText(),
            "Pick a letter to copy into \u201C"
            "C\u201D, then change what differs \u2014 an O becomes a C with one cut, a C becomes a G with one bar.");
  picker.intro = "Something else.";
  EXPECT_EQ(picker.introText(), "Something else.");
}

}  // namespace
}  // namespace kadrill
