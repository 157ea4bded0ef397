/*
 * Tests a font document: its limits and defaults, the setters for glyphs and bearings, the answers
 * derived from its fields, and equality, hashing and difference between two states. Data goes in
 * through setters, which normalise the key and may stamp modifiedAt, or straight into the public
 * maps where a test needs a state the setters would not leave. Tests that look at dates put a
 * controllable clock in place before making the document and advance it before a call, so a stamp
 * shows as a new date. The dates take part in equality, so documents to be compared start as
 * copies of one another.
 */
#include "model/pixel_font_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/document_difference.h"
#include "model_test_support.h"
#include "platform/date.h"

namespace kadrill {
namespace {

using test_support::FakeClock;
using test_support::inkGrid;

TEST(PixelFontDocumentTest, InitClampsSizeAndDescenders) {
  struct Case {
    std::int64_t width, height, descenders;
    std::int64_t expectedWidth, expectedHeight, expectedDescenders;
  };
  // Width is held to 3 to 48 and height to 4 to 48. Descenders go from 0 to two less than the
  // clamped height: in the fourth row height 3 becomes 4, so the 3 descenders asked for become 2.
  // The last row shows that extreme values are clamped without overflow.
  const Case cases[] = {
      {2, 60, 9, 3, 48, 9}, {8, 8, 9, 8, 8, 6}, {8, 8, -1, 8, 8, 0}, {49, 3, 3, 48, 4, 2}, {INT64_MIN, INT64_MAX, INT64_MAX, 3, 48, 46},
  };
  for (const Case& c : cases) {
    PixelFontDocument doc("Test", c.width, c.height, c.descenders);
    EXPECT_EQ(doc.gridWidth, c.expectedWidth);
    EXPECT_EQ(doc.gridHeight, c.expectedHeight);
    EXPECT_EQ(doc.descenderRows, c.expectedDescenders);
    EXPECT_EQ(doc.columnWeights, std::vector<std::int64_t>(static_cast<std::size_t>(doc.gridWidth), 1));
    EXPECT_EQ(doc.rowWeights, std::vector<std::int64_t>(static_cast<std::size_t>(doc.gridHeight), 1));
    // A grid of n rows has n + 1 horizontal boundaries, counting both outer ones, so these lists
    // are one longer than the weights. The column gaps follow the same rule.
    EXPECT_EQ(doc.rowBoundaryShifts, std::vector<double>(static_cast<std::size_t>(doc.gridHeight) + 1, 0.0));
    EXPECT_EQ(doc.rowGaps, std::vector<double>(static_cast<std::size_t>(doc.gridHeight) + 1, 0.0));
    EXPECT_EQ(doc.columnGaps, std::vector<double>(static_cast<std::size_t>(doc.gridWidth) + 1, 0.0));
  }
}

TEST(PixelFontDocumentTest, NewDocumentHasTheDefaults) {
  double seconds = 500;
  // The function holds a reference to seconds, so that variable is declared first and outlives the
  // clock. The postfix increment hands out 500 and then 501.
  ScopedClock clock([&seconds] { return Date{seconds++}; });
  PixelFontDocument doc("Kadrill", 8, 11, 2);
  EXPECT_EQ(doc.formatVersion, 1);
  EXPECT_EQ(doc.name, "Kadrill");
  // Tracking is held in quarters of a cell, and four quarters are the one whole cell checked on
  // the next line.
  EXPECT_EQ(doc.trackingQuarters, 4);
  EXPECT_EQ(doc.tracking, 1);
  EXPECT_EQ(doc.spaceWidth, 3);
  EXPECT_EQ(doc.pixelCoverage, 1.0);
  EXPECT_EQ(doc.coverageMin, 0.55);
  EXPECT_EQ(doc.coverageMax, 1.3);
  EXPECT_EQ(doc.cutWidth, 0.12);
  EXPECT_EQ(doc.strokeWidth, 0.35);
  EXPECT_EQ(doc.cornerRadius, 0.25);
  EXPECT_EQ(doc.pixelShape, PixelShapeKind::square);
  EXPECT_EQ(doc.silhouetteStyle, SilhouetteStyle::round);
  EXPECT_TRUE(doc.palette.empty());
  EXPECT_EQ(doc.customBlock, PixelGrid::defaultCustomBlock());
  EXPECT_TRUE(doc.glyphs.empty() && doc.italicGlyphs.empty() && doc.enabledCharacterSets.empty());
  // The two dates are read from the clock one after the other.
  EXPECT_EQ(doc.createdAt, Date{500});
  EXPECT_EQ(doc.modifiedAt, Date{501});
  EXPECT_NE(PixelFontDocument("Kadrill", 8, 11, 2).id, doc.id);
}

TEST(PixelFontDocumentTest, EnumerationsHaveTheirCaseNames) {
  std::vector<std::string_view> shapes;
  // The order of the lists is tested as well as the names, since the vectors are compared element
  // by element.
  for (PixelShapeKind kind : allPixelShapeKinds) shapes.push_back(pixelShapeKindName(kind));
  EXPECT_EQ(shapes, (std::vector<std::string_view>{"square", "rounded", "circle", "custom"}));
  std::vector<std::string_view> styles;
  for (SilhouetteStyle style : allSilhouetteStyles) styles.push_back(silhouetteStyleName(style));
  EXPECT_EQ(styles, (std::vector<std::string_view>{"round", "chamfer", "softChamfer"}));
  EXPECT_EQ(pixelShapeKindNamed("circle"), PixelShapeKind::circle);
  EXPECT_EQ(silhouetteStyleNamed("softChamfer"), SilhouetteStyle::softChamfer);
  // Lookup by name is exact: another letter case or an empty text gives an empty optional, not a
  // default.
  EXPECT_FALSE(pixelShapeKindNamed("Square"));
  EXPECT_FALSE(silhouetteStyleNamed(""));
}

TEST(PixelFontDocumentTest, SetGlyphStampsOnlyWhenItChangesTheMap) {
  FakeClock clock;
  PixelFontDocument doc("T", 5, 6, 1);
  const Date born = doc.modifiedAt;
  const PixelGrid a = inkGrid(5, 6, {{1, 1}});

  // Advancing first makes an unwanted stamp visible, because the new time differs from the date
  // the document was born with.
  clock.advance();
  doc.setGlyph(PixelGrid(5, 6), "a");  // empty under a key without a glyph
  EXPECT_EQ(doc.modifiedAt, born);
  EXPECT_TRUE(doc.glyphs.empty());

  const Date stored = clock.advance();
  doc.setGlyph(a, "a");
  EXPECT_EQ(doc.modifiedAt, stored);

  clock.advance();
  doc.setGlyph(a, "a");  // equal to the stored grid
  EXPECT_EQ(doc.modifiedAt, stored);

  const Date removed = clock.advance();
  // Storing an empty grid removes the glyph. That changes the map, so this call does stamp, unlike
  // the first one with an empty grid.
  doc.setGlyph(PixelGrid(5, 6), "a");
  EXPECT_EQ(doc.modifiedAt, removed);
  EXPECT_TRUE(doc.glyphs.empty());

  // A path without ink is enough to make a grid non-empty, so it is stored and not taken as a
  // removal.
  PixelGrid pathOnly(5, 6);
  pathOnly.addPath({{0, 0}, {3, 3}}, false, false);
  doc.setGlyph(pathOnly, "/");
  EXPECT_EQ(doc.glyphs.count("/"), 1u);
}

TEST(PixelFontDocumentTest, GlyphKeysAreStoredNormalisedAndFoundInAnySpelling) {
  PixelFontDocument doc("T", 5, 6, 1);
  const PixelGrid e = inkGrid(5, 6, {{2, 2}});
  doc.setGlyph(e, "e\u0301");
  ASSERT_EQ(doc.glyphs.size(), 1u);
  EXPECT_EQ(doc.glyphs.begin()->first, "\u00E9");
  // Both spellings reach the same entry, because lookup compares canonically equivalent texts as
  // one key.
  EXPECT_EQ(doc.glyph("e\u0301"), e);
  EXPECT_EQ(doc.glyph("\u00E9"), e);

  doc.setGlyph(e, "\u212A");  // KELVIN SIGN
  EXPECT_EQ(doc.glyphs.count("K"), 1u);
  // Lookup accepts equivalent spellings, so finding the entry does not show how its key was
  // stored. Reading the key itself does.
  EXPECT_EQ(doc.glyphs.find("K")->first, "K");

  doc.setGlyph(e, "\u0915\u093C");  // stays the one scalar U+0958
  EXPECT_EQ(doc.glyphs.find("\u0958")->first, "\u0958");

  // Replacing a glyph found under another spelling leaves one entry under the normalised key.
  doc.glyphs.clear();
  // Writing to the map directly leaves a decomposed key, which setGlyph would have normalised.
  doc.glyphs.emplace("e\u0301", inkGrid(5, 6, {{0, 0}}));
  doc.setGlyph(e, "\u00E9");
  ASSERT_EQ(doc.glyphs.size(), 1u);
  EXPECT_EQ(doc.glyphs.begin()->first, "\u00E9");
  EXPECT_EQ(doc.glyphs.begin()->second, e);
}

TEST(PixelFontDocumentTest, GlyphTreatsAnotherSizeAsMissing) {
  PixelFontDocument doc("T", 5, 6, 1);
  // The stored grid is 7 cells wide in a document of width 5. The answer is a blank grid of the
  // document's size, just as for the missing "b", so callers cannot tell the two apart.
  doc.glyphs.emplace("a", inkGrid(7, 6, {{1, 1}}));
  EXPECT_EQ(doc.glyph("a"), PixelGrid(5, 6));
  EXPECT_EQ(doc.glyph("b"), PixelGrid(5, 6));
}

TEST(PixelFontDocumentTest, ItalicGlyphsAlwaysStampAndAreReadOnlyWhenDrawnAtSize) {
  FakeClock clock;
  PixelFontDocument doc("T", 5, 6, 1);
  const Date first = clock.advance();
  doc.setItalicGlyph(PixelGrid(5, 6), "a");  // nothing to remove, still stamps
  EXPECT_EQ(doc.modifiedAt, first);
  EXPECT_FALSE(doc.hasItalic());

  const PixelGrid a = inkGrid(5, 6, {{1, 1}});
  doc.setItalicGlyph(a, "a\u0301");
  EXPECT_EQ(doc.italicGlyphs.begin()->first, "\u00E1");
  const Date again = clock.advance();
  doc.setItalicGlyph(a, "\u00E1");  // equal grid, stamps all the same
  EXPECT_EQ(doc.modifiedAt, again);
  EXPECT_EQ(doc.drawnGlyph("\u00E1"), a);
  EXPECT_TRUE(doc.hasItalic());

  // These entries are put in by hand, since setItalicGlyph removes the key when it is given an
  // empty grid.
  doc.italicGlyphs["b"] = PixelGrid(5, 6);  // right size, nothing drawn
  EXPECT_FALSE(doc.drawnGlyph("b"));
  doc.italicGlyphs["c"] = inkGrid(9, 9, {{8, 8}});  // drawn, another size
  EXPECT_FALSE(doc.drawnGlyph("c"));
  // What remains is the blank "b" and the drawn but wrongly sized "c".
  doc.italicGlyphs.erase("\u00E1");
  EXPECT_TRUE(doc.hasItalic());  // size does not matter here
  doc.italicGlyphs.erase("c");
  EXPECT_FALSE(doc.hasItalic());  // emptiness does

  // The hand-made blank entry is still in the map, so this checks that a removal really takes it
  // out.
  doc.setItalicGlyph(PixelGrid(5, 6), "b");
  EXPECT_EQ(doc.italicGlyphs.count("b"), 0u);
}

TEST(PixelFontDocumentTest, RightBearingIsClampedAndKeepsTheWholeCellMap) {
  FakeClock clock;
  PixelFontDocument doc("T", 5, 6, 1);
  struct Case {
    std::int64_t quarters;
    std::optional<std::int64_t> stored, whole;
  };
  // Quarters are limited to 32 either way, and a zero is not stored. The whole value is a quarter
  // of the stored one, halves rounded away from zero: -6 gives -1.5 and so -2, while 1 gives 0.25,
  // rounds to nothing and has no entry. The rows share one key, so each replaces what the one
  // before left, and the last erases it.
  const Case cases[] = {{40, 32, 8}, {-6, -6, -2},   {1, 1, std::nullopt},           {-2, -2, -1},
                        {2, 2, 1},   {-40, -32, -8}, {0, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    const Date now = clock.advance();
    doc.setRightBearingQuarters(c.quarters, "n");
    EXPECT_EQ(doc.modifiedAt, now);
    auto stored = doc.rightBearingQuarters.find("n");
    // The map is kept in a variable because the iterator found in it is used further down.
    const TextKeyedMap<std::int64_t> wholeMap = doc.rightBearings();
    auto whole = wholeMap.find("n");
    EXPECT_EQ(stored == doc.rightBearingQuarters.end() ? std::nullopt : std::optional(stored->second), c.stored) << c.quarters;
    EXPECT_EQ(whole == wholeMap.end() ? std::nullopt : std::optional(whole->second), c.whole) << c.quarters;
  }
  const Date same = clock.advance();
  doc.setRightBearingQuarters(0, "n");  // nothing to remove, stamps all the same
  EXPECT_EQ(doc.modifiedAt, same);
}

TEST(PixelFontDocumentTest, WholePixelBearingsRoundHalfAwayFromZero) {
  // Values that round to zero get no entry in the result: 1, -1 and 0 vanish, while 6 becomes 2
  // and -7 becomes -2. INT64_MIN divides evenly by four, and rounding it must not step past the
  // lowest integer.
  TextKeyedMap<std::int64_t> quarters = {{"a", 1}, {"b", -1}, {"c", 2}, {"d", -2}, {"e", 6}, {"f", -7}, {"g", 0}, {"h", INT64_MIN}};
  const TextKeyedMap<std::int64_t> expected = {{"c", 1}, {"d", -1}, {"e", 2}, {"f", -2}, {"h", INT64_MIN / 4}};
  EXPECT_EQ(PixelFontDocument::wholePixelBearings(quarters), expected);
  EXPECT_EQ(quarters.size(), 8u);
}

TEST(PixelFontDocumentTest, DerivedQueries) {
  PixelFontDocument doc("T", 5, 6, 1);
  doc.palette = {PixelColor(1, 2, 3), PixelColor(4, 5, 6)};
  PixelGrid colored = inkGrid(5, 6, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  // The arguments are slot, column and row. The cell at (0, 0) gets no colour and therefore counts
  // as slot 0, which explains the 0 in the list below.
  colored.setColor(1, 0, 0);
  colored.setColor(2, 1, 0);
  colored.setColor(3, 2, 0);
  colored.colors[PixelGrid::cellKey(4, 0)] = 1;  // no ink under it: not used
  doc.glyphs["a"] = colored;
  doc.glyphs["b"] = inkGrid(9, 9, {{8, 8}});  // any size counts
  EXPECT_EQ(doc.usedColorSlots(), (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_TRUE(doc.isColored());
  EXPECT_FALSE(doc.hasPaths());

  // Without a palette the stored colour bytes stay in the glyph, but every inked cell then counts
  // as slot 0.
  doc.palette.clear();
  EXPECT_FALSE(doc.isColored());
  EXPECT_EQ(doc.usedColorSlots(), (std::vector<std::int64_t>{0}));
  doc.italicGlyphs["p"] = doc.glyphs["a"];
  doc.italicGlyphs["p"].addPath({{0, 0}, {1, 1}}, false, false);
  EXPECT_FALSE(doc.hasPaths());  // italic glyphs are not looked at
  doc.glyphs["b"].addPath({{0, 0}, {1, 1}}, false, false);
  EXPECT_TRUE(doc.hasPaths());

  EXPECT_FALSE(doc.usesQuarterSpacing());
  // Whole cells are multiples of four, so 8 and -4 need no quarters. The kerning of -3 would, yet
  // the answer stays false because kerning is not consulted.
  doc.leftBearingQuarters = {{"a", 8}};
  doc.rightBearingQuarters = {{"a", -4}};
  doc.kerningQuarters = {{"AV", -3}};
  EXPECT_FALSE(doc.usesQuarterSpacing());
  doc.trackingQuarters = 6;
  EXPECT_TRUE(doc.usesQuarterSpacing());
  // Tracking goes back to a whole cell first, so the bearing of -5 alone can make the answer true.
  doc.trackingQuarters = 4;
  doc.rightBearingQuarters["b"] = -5;
  EXPECT_TRUE(doc.usesQuarterSpacing());
}

TEST(PixelFontDocumentTest, EqualityAndHashFollowCanonicalTextsAndSignlessZeros) {
  FakeClock clock;
  PixelFontDocument a("Cafe\u0301", 5, 6, 1);
  a.palette = {PixelColor(9, 0, 255)};
  a.glyphs["\u00E9"] = inkGrid(5, 6, {{1, 1}});
  a.kerningQuarters["AV"] = -4;
  a.enabledCharacterSets.insert("latinAccents");
  a.rowBoundaryShifts[0] = 0.0;

  // A copy keeps the id and both dates, so the lines below change nothing but spelling, palette id
  // and signs of zero.
  PixelFontDocument b = a;
  b.name = "Caf\u00E9";
  b.palette = {PixelColor(9, 0, 255)};  // a new id
  b.glyphs.clear();
  b.glyphs["e\u0301"] = inkGrid(5, 6, {{1, 1}});
  // Zero and negative zero compare equal but differ in their bits, so a hash of the raw bits would
  // break the rule that equal documents hash alike.
  b.rowBoundaryShifts[0] = -0.0;
  b.coverageBalance = -0.0;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<PixelFontDocument>{}(a), std::hash<PixelFontDocument>{}(b));

  PixelFontDocument c = a;
  c.modifiedAt = clock.advance();
  EXPECT_NE(a, c);

  // Each change is applied to a fresh copy of a, so one field at a time is tested and no change
  // carries over into the next.
  const auto differs = [&a](auto change) {
    PixelFontDocument d = a;
    change(d);
    return !(a == d);
  };
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.glyphs["\u00E9"].setInk(true, 0, 0); }));
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.palette[0].alpha = 1; }));
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.kerningQuarters["AV"] = -3; }));
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.enabledCharacterSets.insert("greek"); }));
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.kerningGroups.push_back(KerningGroup{}); }));
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.pixelCoverage = std::nan(""); }));
  // Canonical equivalence joins different encodings of the accent but not upper and lower case.
  EXPECT_TRUE(differs([](PixelFontDocument& d) { d.name = "cafe\u0301"; }));

  // A NaN equals nothing, not even the same document.
  PixelFontDocument n = a;
  n.cutWidth = std::nan("");
  EXPECT_NE(n, n);
}

TEST(PixelFontDocumentTest, DifferenceNamesChangedGlyphsAndOtherFieldsAndAgreesWithEquality) {
  FakeClock clock;
  PixelFontDocument base("Diff", 5, 6, 1);
  for (char c = 'A'; c <= 'Z'; ++c) base.glyphs[std::string(1, c)] = inkGrid(5, 6, {{1, c % 5}});
  // With the letters this makes 326 glyphs, enough that a changed glyph leaves much of the chunked
  // storage untouched.
  for (int n = 0; n < 300; ++n) base.glyphs["k" + std::to_string(n)] = inkGrid(5, 6, {{n % 5, 2}});
  for (int n = 0; n < 300; n += 2) base.leftBearingQuarters["k" + std::to_string(n)] = n % 7;
  base.italicGlyphs["B"] = inkGrid(5, 6, {{2, 2}});

  using Keys = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(PixelFontDocument&)> change;
    Keys glyphKeys;
    bool otherFields;
  };
  // Expected keys cover upright and italic glyphs in one sorted list. A bearing counts under
  // otherFields even though it is stored by character, and a changed date counts as no difference
  // at all. Writing "k7" back as a copy must be recognised as equal by its contents.
  const std::vector<Case> cases = {
      {"nothing", [](PixelFontDocument&) {}, {}, false},
      {"the date alone", [&](PixelFontDocument& d) { d.modifiedAt = clock.advance(); }, {}, false},
      {"one cell", [](PixelFontDocument& d) { d.glyphs.atForWriting("Q").setInk(true, 4, 4); }, {"Q"}, false},
      {"a glyph written back unchanged", [](PixelFontDocument& d) { d.glyphs["k7"] = PixelGrid(d.glyphs.at("k7")); }, {}, false},
      {"a glyph added",
       [](PixelFontDocument& d) {
         d.glyphs["k150a"] = inkGrid(5, 6, {{0, 0}});
       },
       {"k150a"},
       false},
      {"added, removed and italic",
       [](PixelFontDocument& d) {
         d.glyphs["\u00E9"] = inkGrid(5, 6, {{0, 0}});
         d.glyphs.erase("k42");
         d.italicGlyphs["B"] = inkGrid(5, 6, {{3, 3}});
         d.italicGlyphs["A"] = inkGrid(5, 6, {{3, 3}});
       },
       {"A", "B", "k42", "\u00E9"},
       false},
      {"a setting", [](PixelFontDocument& d) { d.cornerRadius = 0.5; }, {}, true},
      {"a bearing and a glyph",
       [](PixelFontDocument& d) {
         d.leftBearingQuarters["A"] = 2;
         d.glyphs.atForWriting("A").setInk(true, 0, 5);
       },
       {"A"},
       true},
      {"the character sets", [](PixelFontDocument& d) { d.enabledCharacterSets.insert("greek"); }, {}, true},
  };
  for (const Case& c : cases) {
    PixelFontDocument after = base;
    c.change(after);
    const DocumentDifference difference = DocumentDifference::between(base, after);
    EXPECT_EQ(difference.glyphKeys, c.glyphKeys) << c.what;
    EXPECT_EQ(difference.otherFields, c.otherFields) << c.what;
    // Nothing differs exactly when the two are equal once the dates agree.
    after.modifiedAt = base.modifiedAt;
    EXPECT_EQ(difference.empty(), after == base) << c.what;
    // Swapping the two states turns an added glyph into a removed one, but the list of keys must
    // stay the same.
    EXPECT_EQ(DocumentDifference::between(after, base).glyphKeys, c.glyphKeys) << c.what;
    // The same state read back from a file (storage of its own) and made again from the state it
    // came from: equal to it, and apart from that state only in the chunks its changes touch.
    const TextKeyedMap<PixelGrid> apart(after.glyphs.begin(), after.glyphs.end());
    const TextKeyedMap<PixelGrid> shared = sharingStorageWith(base.glyphs, apart);
    EXPECT_EQ(shared, after.glyphs) << c.what;
    // The callback does nothing; what counts is that the walk reports true within a limit of six
    // chunks' worth of entries. That is far below the whole table only if unchanged chunks are
    // shared.
    EXPECT_TRUE(TextKeyedMap<PixelGrid>::forEachDifference(base.glyphs, shared, 6 * TextKeyedMap<PixelGrid>::chunkCapacity,
                                                           [](const auto*, const auto*) {}))
        << c.what;
    EXPECT_EQ(differingGlyphKeys(base.glyphs, shared), differingGlyphKeys(base.glyphs, after.glyphs)) << c.what;
    // The whole document read back: every table keyed by character takes the storage it shares.
    PixelFontDocument readBack = after;
    readBack.glyphs = apart;
    readBack.leftBearingQuarters = TextKeyedMap<std::int64_t>(after.leftBearingQuarters.begin(), after.leftBearingQuarters.end());
    shareStorageWith(base, readBack);
    EXPECT_EQ(readBack, after) << c.what;
    // The limit is tighter here because no case changes more than one bearing.
    EXPECT_TRUE(TextKeyedMap<std::int64_t>::forEachDifference(base.leftBearingQuarters, readBack.leftBearingQuarters,
                                                              2 * TextKeyedMap<std::int64_t>::chunkCapacity,
                                                              [](const auto*, const auto*) {}))
        << c.what;
  }
  // A key spelled otherwise (an equivalent form) takes the spelling of the state read back.
  TextKeyedMap<PixelGrid> decomposed = base.glyphs;
  decomposed.emplace("e\u0301", inkGrid(5, 6, {{0, 0}}));
  TextKeyedMap<PixelGrid> composed = base.glyphs;
  composed.emplace("\u00E9", inkGrid(5, 6, {{0, 0}}));
  // The first argument offers storage and the second decides the contents, so the chunk with the
  // old spelling cannot be reused as it stands.
  const TextKeyedMap<PixelGrid> respelled = sharingStorageWith(decomposed, TextKeyedMap<PixelGrid>(composed.begin(), composed.end()));
  EXPECT_EQ(respelled, composed);
  EXPECT_EQ(respelled.find("\u00E9")->first, "\u00E9");
}

TEST(PixelFontDocumentTest, KerningTypesCompareByCanonicalText) {
  KerningGroup g;
  g.name = "ro\u0308und";
  g.members = "o\u0308";
  // Copying keeps the id, which takes part in equality, so the next checks depend on the texts
  // alone.
  KerningGroup h = g;
  h.name = "r\u00F6und";
  h.members = "\u00F6";
  EXPECT_EQ(g, h);
  EXPECT_EQ(std::hash<KerningGroup>{}(g), std::hash<KerningGroup>{}(h));
  h.side = KerningSide::left;
  EXPECT_NE(g, h);
  EXPECT_NE(g, KerningGroup{});  // another id
  EXPECT_EQ((KerningClassPair{"@r\u00F6und", "V", -4}), (KerningClassPair{"@ro\u0308und", "V", -4}));
  EXPECT_NE((KerningClassPair{"@a", "V", -4}), (KerningClassPair{"@a", "V", -3}));
  EXPECT_EQ(kerningSideNamed("both"), KerningSide::both);
  EXPECT_FALSE(kerningSideNamed("Both"));
}

}  // namespace
}  // namespace kadrill
