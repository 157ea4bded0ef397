/*
 * Checks the change items that VersionSummary derives from two states of a font, the line joined
 * from such items, and the number format used inside them. The comparing tests start from
 * baseFont(), edit a copy and compare the whole returned list, so wording, order and the absence
 * of further items are pinned together. Glyph edits use inked(), whose grids differ by one inked
 * cell. The process locale is the one state that could leak between tests, and the test that
 * switches it puts it back.
 */
#include "library/version_summary.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "model/pixel_color.h"

using namespace kadrill;

namespace {

using Items = std::vector<std::string>;

// The default size equals the grid of baseFont(), so setting such a glyph changes its cells and
// not the font's grid size.
PixelGrid inked(std::int64_t x, std::int64_t y, std::int64_t width = 8, std::int64_t height = 11) {
  PixelGrid grid(width, height);
  grid.setInk(true, x, y);
  return grid;
}

PixelFontDocument baseFont() {
  PixelFontDocument font("Base", 8, 11, 2);
  // The character code picks the inked column in row 3: 'A' is 65 and 65 % 8 = 1, up to 'G' in
  // column 7, while 'H' (72) wraps to column 0. No glyph has ink at (0, 0), so inked(0, 0) differs
  // from every one of them.
  for (const char* key : {"A", "B", "C", "D", "E", "F", "G", "H"}) font.setGlyph(inked(key[0] % 8, 3), key);
  return font;
}

struct Case {
  const char* what;
  std::function<void(PixelFontDocument&)> edit;
  // The complete list in its order; an empty one means that the edit must go unnoticed.
  Items expected;
};

TEST(VersionSummary, ChangeItemsInTheirOrder) {
  const std::vector<Case> cases = {
      {"fields that are not compared",
       [](PixelFontDocument& f) {
         f.designer = "Someone";
         f.palette.push_back(PixelColor{});
         // Side bearings yield no item, unlike trackingQuarters, which gives "Metrics changed" in
         // the next test.
         f.leftBearingQuarters["A"] = 3;
         f.rightBearingQuarters["B"] = -2;
         f.descenderRows = 3;
         f.cornerRadius = 0.4;
         f.cutWidth = 0.2;
         f.monospaced = true;
         f.modifiedAt = Date{1};
       },
       {}},
      {"one glyph added", [](PixelFontDocument& f) { f.setGlyph(inked(1, 1), "Z"); }, {"1 glyph (Z)"}},
      {"two changed, one removed",
       [](PixelFontDocument& f) {
         // B is set before A and C is erased last, yet the item reads A, B, C: added, changed and
         // removed glyphs share one count and one list ordered by key.
         f.setGlyph(inked(0, 0), "B");
         f.setGlyph(inked(0, 0), "A");
         f.glyphs.erase("C");
       },
       {"3 glyphs (A, B, C)"}},
      {"seven changed: first four in order and an ellipsis",
       [](PixelFontDocument& f) {
         for (const char* key : {"G", "F", "E", "D", "C", "B", "A"}) f.setGlyph(inked(0, 0), key);
       },
       {"7 glyphs (A, B, C, D \u2026)"}},
      {"five changed",
       [](PixelFontDocument& f) {
         // Five is the smallest count here that gets the ellipsis: E is counted but not listed,
         // whereas three glyphs are listed in full.
         for (const char* key : {"E", "D", "C", "B", "A"}) f.setGlyph(inked(0, 0), key);
       },
       {"5 glyphs (A, B, C, D \u2026)"}},
      {"a glyph's colour map alone",
       [](PixelFontDocument& f) { f.glyphs.atForWriting("A").colors[PixelGrid::cellKey(1, 3)] = 2; },
       {"1 glyph (A)"}},
      {"italic only", [](PixelFontDocument& f) { f.setItalicGlyph(inked(2, 2), "A"); }, {"Italic changed"}},
      {"grid resized with every glyph refitted",
       [](PixelFontDocument& f) { f.setGridSize(9, 12, 2); },
       {"8 glyphs (A, B, C, D \u2026)", "Grid 9x12", "Row shifts off", "Gaps removed", "Grid shape changed"}},
      {"corners off", [](PixelFontDocument& f) { f.silhouetteRadius = 0; }, {"Glyph corners off"}},
      {"outline off", [](PixelFontDocument& f) { f.outlineWidth = 0; }, {"Outline off"}},
      {"gaps back to 0", [](PixelFontDocument& f) { f.setUniformGaps(0); }, {"Gaps removed"}},
      {"row shifts back to 0", [](PixelFontDocument& f) { f.setRowBoundaryShifts(std::vector<double>(12, 0.0)); }, {"Row shifts off"}},
      {"name and kerning groups",
       [](PixelFontDocument& f) {
         f.name = "Renamed";
         // An added group counts as a kerning change even when it is default-made and no pair
         // value differs.
         f.kerningGroups.push_back(KerningGroup{});
       },
       {"Name: Renamed", "Kerning changed"}},
  };
  // The base has corners, an outline, gaps and shifts, so that the cases can switch them off.
  PixelFontDocument previous = baseFont();
  previous.silhouetteRadius = 0.25;
  previous.outlineWidth = 0.1;
  previous.setUniformGaps(0.25);
  // One shifted boundary is enough for the list of twelve zeros, one more than the 11 rows, to be
  // reported as switched off.
  previous.setRowBoundaryShift(3, 0.5);
  for (const Case& c : cases) {
    // A fresh copy per case keeps the edits of one case out of the next.
    PixelFontDocument current = previous;
    c.edit(current);
    EXPECT_EQ(VersionSummary::changes(previous, current), c.expected) << c.what;
  }
}

// Fourteen edits give fourteen items, one each, so a swapped or merged item shows up at once.
TEST(VersionSummary, EveryItemAtOnceInTableOrder) {
  const PixelFontDocument previous = baseFont();
  PixelFontDocument current = previous;
  current.setGlyph(inked(0, 0), "A");
  current.name = "Other";
  current.gridWidth = 10;  // the size alone, without refitting, keeps the glyph list short
  current.pixelShape = PixelShapeKind::custom;
  // Two decimals are shown, and 0.875 is a tie between 0.87 and 0.88 that goes to the even digit,
  // 0.88. The outline's 0.125 goes down to 0.12 by the same rule.
  current.pixelCoverage = 0.875;
  current.silhouetteRadius = 0.3;
  current.silhouetteStyle = SilhouetteStyle::softChamfer;
  current.outlineWidth = 0.125;
  current.setRowBoundaryShift(2, 0.25);
  current.setColumnGap(1, 0.5);
  current.setRowWeight(3, 0);
  current.trackingQuarters += 1;
  current.kerningQuarters["AV"] = -2;
  // The italic drawing of B must not add B to the glyph item, which still names A alone.
  current.setItalicGlyph(inked(1, 1), "B");
  const Items expected = {"1 glyph (A)",
                          "Name: Other",
                          "Grid 10x11",
                          "Pixel shape: Custom block",
                          "Coverage 1 \u2192 0.88",
                          "Glyph corners 0.3",
                          "Glyph corners: Soft",
                          "Outline 0.12",
                          "Row shifts changed",
                          "Gaps changed",
                          "Grid shape changed",
                          "Metrics changed",
                          "Kerning changed",
                          "Italic changed"};
  EXPECT_EQ(VersionSummary::changes(previous, current), expected);
}

TEST(VersionSummary, LabelsOfShapesAndStyles) {
  const std::vector<std::pair<PixelShapeKind, std::string>> shapes = {{PixelShapeKind::rounded, "Pixel shape: Rounded"},
                                                                      {PixelShapeKind::circle, "Pixel shape: Circle"},
                                                                      {PixelShapeKind::custom, "Pixel shape: Custom block"}};
  const PixelFontDocument previous = baseFont();
  for (const auto& [shape, item] : shapes) {
    PixelFontDocument current = previous;
    current.pixelShape = shape;
    EXPECT_EQ(VersionSummary::changes(previous, current), Items{item});
    // Compared the other way round, the item names the shape of the second argument, so going back
    // to the default reads "Square".
    EXPECT_EQ(VersionSummary::changes(current, previous), Items{"Pixel shape: Square"});
  }
  PixelFontDocument chamfer = previous;
  chamfer.silhouetteStyle = SilhouetteStyle::chamfer;
  EXPECT_EQ(VersionSummary::changes(previous, chamfer), Items{"Glyph corners: Chamfer"});
  EXPECT_EQ(VersionSummary::changes(chamfer, previous), Items{"Glyph corners: Round"});
}

TEST(VersionSummary, FirstVersionAndJoining) {
  PixelFontDocument anything = baseFont();
  anything.name = "Changed";
  // Without a previous state nothing is compared, so the changed name does not appear.
  EXPECT_EQ(VersionSummary::changes(std::nullopt, anything), Items{"First version"});
  EXPECT_EQ(VersionSummary::joined({}), "No change");
  EXPECT_EQ(VersionSummary::joined({"First version"}), "First version");
  EXPECT_EQ(VersionSummary::joined({"Name: X", "Kerning changed"}), "Name: X \u00B7 Kerning changed");
}

TEST(VersionSummary, CanonicallyEquivalentKeysAreTheSameKey) {
  PixelFontDocument previous = baseFont();
  // The first key spells the accented letter as one code point, the second as "e" followed by the
  // combining accent U+0301. Their bytes differ, but Unicode treats them as equivalent.
  previous.kerningQuarters["\u00E9V"] = -1;
  PixelFontDocument current = previous;
  // Emptying the map first makes sure that the pair is stored under the second spelling alone.
  current.kerningQuarters.clear();
  current.kerningQuarters.emplace("e\u0301V", -1);
  current.name = "Base";
  EXPECT_TRUE(VersionSummary::changes(previous, current).empty());
}

TEST(VersionSummary, NumbersRoundHalfToEvenOnTheirShortestForm) {
  // Ties are judged on the shortest decimal form, not on the binary value: 2.675 is stored
  // slightly below the tie but still gives 2.68, and 1.005 goes to the even 1.00, shown as "1".
  // Trailing zeros are dropped, and 1e20 is written without an exponent.
  const std::vector<std::pair<double, std::string>> cases = {
      {1.0, "1"},        {0.55, "0.55"},  {1.5, "1.5"},    {0.125, "0.12"},    {0.375, "0.38"},
      {2.675, "2.68"},   {0.135, "0.14"}, {0.145, "0.14"}, {1.005, "1"},       {0.999, "1"},
      {9.995, "10"},     {99.999, "100"}, {0.0049, "0"},   {0.005, "0"},       {0.0051, "0.01"},
      {1e-7, "0"},       {0, "0"},        {4, "4"},        {1234.5, "1234.5"}, {1e20, "100000000000000000000"},
      {-1.125, "-1.12"}, {-0.3, "-0.3"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(VersionSummary::formatNumber(value), text) << value;
}

TEST(VersionSummary, NumbersIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the string behind the returned pointer, so the name is
  // copied before the switch.
  const std::string saved = previous ? previous : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale installed";
  // Both numbers are formatted while the decimal separator of the C library is a comma; output
  // that followed the locale would read "0,55".
  const std::string coverage = VersionSummary::formatNumber(0.55);
  const std::string big = VersionSummary::formatNumber(12345.5);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(coverage, "0.55");
  EXPECT_EQ(big, "12345.5");
}

}  // namespace
