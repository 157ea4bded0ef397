/*
 * Pins down what normalizeAfterDecode makes of a PixelFontDocument holding odd values: scalars are
 * clamped, lists of the wrong length replaced, long texts cut and glyph grids fitted to one size.
 * The field tests hand a setter to repaired, which applies it to a fresh document, runs the repair
 * and returns the result. Tests that need glyphs or a before-and-after comparison build the
 * document themselves and call the repair directly. The functions dominantGlyphSize and
 * normalizedGlyphKeys are also checked on their own. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/grid_resize.h"
#include "model/pixel_font_document.h"

namespace kadrill {
namespace {

// Used as an input, not as an expected value: NaN compares unequal even to itself, so EXPECT_EQ
// could not match it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using Size = std::pair<std::int64_t, std::int64_t>;

// A grid with one ink cell per row in its last column, so that a resize visibly moves or drops ink.
PixelGrid markedGrid(std::int64_t width, std::int64_t height) {
  PixelGrid grid(width, height);
  // The ink follows a diagonal that wraps at the width: in a 6 by 9 grid, rows 0 to 5 mark columns
  // 0 to 5 and rows 6 to 8 mark columns 0 to 2. The width must not be zero when there are rows,
  // because of the remainder.
  for (std::int64_t y = 0; y < height; ++y) grid.setInk(true, y % width, y);
  return grid;
}

// The default size fixes the list lengths the tests below rely on: 8 column weights, 11 row
// weights, 9 column gaps, and 12 row gaps and row boundary shifts. Gaps and shifts have one entry
// more than the cells along their axis.
PixelFontDocument document(std::int64_t width = 8, std::int64_t height = 11, std::int64_t descenders = 2) {
  return PixelFontDocument("Repair", width, height, descenders);
}

// Repairs a document whose fields the case set.
template <typename Set>
PixelFontDocument repaired(Set set) {
  PixelFontDocument doc = document();
  set(doc);
  // The repair must follow the setter, since it works on the values the setter has left in the
  // document.
  doc.normalizeAfterDecode();
  return doc;
}

TEST(DocumentRepairTest, FloatingPointFieldsAreMadeFiniteAndClamped) {
  using D = PixelFontDocument;
  struct Case {
    const char* field;
    // A pointer to member lets one loop set and read back a different field in each case, while
    // the other fields keep their starting values.
    double D::*member;
    double input;
    double expected;
  };
  // Infinity is treated like NaN here and takes the field's fallback, not the nearer bound:
  // pixelCoverage turns infinity into 1.0, while the finite 9 is clamped to 4.0.
  const Case cases[] = {
      {"pixelCoverage", &D::pixelCoverage, nan, 1.0},
      {"pixelCoverage", &D::pixelCoverage, inf, 1.0},
      {"pixelCoverage", &D::pixelCoverage, 0.01, 0.05},
      {"pixelCoverage", &D::pixelCoverage, 9, 4.0},
      {"pixelCoverage", &D::pixelCoverage, 2.5, 2.5},
      {"coverageMin", &D::coverageMin, -inf, 1.0},
      {"coverageMin", &D::coverageMin, 0.01, 0.05},
      {"coverageMax", &D::coverageMax, nan, 1.0},
      {"coverageMax", &D::coverageMax, 9, 4.0},
      {"coverageBalance", &D::coverageBalance, nan, 0},
      {"coverageBalance", &D::coverageBalance, 0.5, 0.35},
      {"coverageBalance", &D::coverageBalance, -1, -0.35},
      {"coverageBalance", &D::coverageBalance, 0.2, 0.2},
      {"cornerRadius", &D::cornerRadius, nan, 0.25},
      {"cornerRadius", &D::cornerRadius, -1, 0},
      {"cornerRadius", &D::cornerRadius, 0.7, 0.5},
      {"cornerRadius", &D::cornerRadius, 0.3, 0.3},
      {"strokeWidth", &D::strokeWidth, nan, 0.35},
      {"strokeWidth", &D::strokeWidth, 0.01, 0.05},
      {"strokeWidth", &D::strokeWidth, 2, 1.0},
      {"cutWidth", &D::cutWidth, inf, 0.12},
      {"cutWidth", &D::cutWidth, 0.01, 0.02},
      {"cutWidth", &D::cutWidth, 0.9, 0.5},
      // No range on reading for these two.
      {"silhouetteRadius", &D::silhouetteRadius, -3, -3},
      {"silhouetteRadius", &D::silhouetteRadius, 100, 100},
      {"outlineWidth", &D::outlineWidth, -1, -1},
  };
  for (const Case& c : cases) {
    const D doc = repaired([&](D& d) { d.*c.member = c.input; });
    // The comparison is exact, with no tolerance, so a value already in range, such as 2.5, has to
    // come through unchanged.
    EXPECT_EQ(doc.*c.member, c.expected) << c.field << " from " << c.input;
  }
}

TEST(DocumentRepairTest, CoverageMinAndMaxAreSwappedWhenCrossed) {
  const PixelFontDocument doc = repaired([](PixelFontDocument& d) {
    // Both values lie within 0.05 to 4.0, so clamping leaves them alone and the swap is the sole
    // change.
    d.coverageMin = 3.0;
    d.coverageMax = 0.5;
  });
  EXPECT_EQ(doc.coverageMin, 0.5);
  EXPECT_EQ(doc.coverageMax, 3.0);
  // The clamp comes first: 9 becomes 4.0, which then lies above the maximum.
  const PixelFontDocument clamped = repaired([](PixelFontDocument& d) { d.coverageMin = 9; });
  // 1.3 is the coverageMax the document started with; the swap moves it down to the minimum and
  // puts the clamped 4.0 in its place.
  EXPECT_EQ(clamped.coverageMin, 1.3);
  EXPECT_EQ(clamped.coverageMax, 4.0);
}

TEST(DocumentRepairTest, IntegerFieldsAreClamped) {
  using D = PixelFontDocument;
  struct Case {
    const char* field;
    std::int64_t D::*member;
    std::int64_t input;
    std::int64_t expected;
  };
  // The bound on descenderRows depends on the grid height: with 11 rows it is 9, two less than the
  // height. A negative formatVersion passes through, as the repair sets no range for it.
  const Case cases[] = {
      {"spaceWidth", &D::spaceWidth, -1, 0},
      {"spaceWidth", &D::spaceWidth, 300, 256},
      {"spaceWidth", &D::spaceWidth, 7, 7},
      {"widthMinPercent", &D::widthMinPercent, 5, 10},
      {"widthMinPercent", &D::widthMinPercent, 150, 100},
      {"widthMaxPercent", &D::widthMaxPercent, 50, 100},
      {"widthMaxPercent", &D::widthMaxPercent, 500, 400},
      {"slantMaxDegrees", &D::slantMaxDegrees, -1, 0},
      {"slantMaxDegrees", &D::slantMaxDegrees, 60, 45},
      {"descenderRows", &D::descenderRows, -3, 0},
      {"descenderRows", &D::descenderRows, 9, 9},
      {"descenderRows", &D::descenderRows, 10, 9},
      {"descenderRows", &D::descenderRows, INT64_MAX, 9},
      {"formatVersion", &D::formatVersion, -4, -4},
  };
  for (const Case& c : cases) {
    const D doc = repaired([&](D& d) { d.*c.member = c.input; });
    EXPECT_EQ(doc.*c.member, c.expected) << c.field << " from " << c.input;
  }
  // Width and slant ranges are clamped independently, never swapped.
  const D independent = repaired([](D& d) {
    // The minimum may be 10 to 100 and the maximum 100 to 400, so the two ranges share just the
    // value 100 and clamped values cannot cross.
    d.widthMinPercent = 100;
    d.widthMaxPercent = 100;
  });
  EXPECT_EQ(independent.widthMinPercent, 100);
  EXPECT_EQ(independent.widthMaxPercent, 100);
}

// The quarters are the source and whole tracking is derived from them, so a stored tracking that
// disagrees is overwritten: 1 quarter with a stored 5 gives 0.
TEST(DocumentRepairTest, TrackingFollowsItsQuarters) {
  struct Case {
    std::int64_t quarters, storedTracking;
    std::int64_t expectedQuarters, expectedTracking;
  };
  // Halves round away from zero: 2 quarters are 0.5 and give 1, -6 are -1.5 and give -2. The clamp
  // to 1024 quarters either way comes before the division, so 5000 gives 256 and not 1250.
  const Case cases[] = {
      {2, 0, 2, 1},
      {-2, 0, -2, -1},
      {1, 5, 1, 0},
      {6, 0, 6, 2},
      {-6, 0, -6, -2},
      {3, 0, 3, 1},
      {0, 9, 0, 0},
      {5000, 0, 1024, 256},
      {-5000, 0, -1024, -256},
      {INT64_MIN, 0, -1024, -256},
  };
  for (const Case& c : cases) {
    const PixelFontDocument doc = repaired([&](PixelFontDocument& d) {
      d.trackingQuarters = c.quarters;
      d.tracking = c.storedTracking;
    });
    EXPECT_EQ(doc.trackingQuarters, c.expectedQuarters) << c.quarters;
    EXPECT_EQ(doc.tracking, c.expectedTracking) << c.quarters;
  }
}

TEST(DocumentRepairTest, ListEntriesAreBroughtIntoRange) {
  const PixelFontDocument doc = repaired([](PixelFontDocument& d) {
    // Eight entries match the eight columns; any other count would replace the list before its
    // values could be tested. Weights are held to 1 to 4.
    d.columnWeights = {0, -5, 1, 2, 4, 9, INT64_MAX, INT64_MIN};
    d.rowWeights.assign(11, 3);
    d.rowWeights[0] = 7;
    // Gaps are rounded to quarters and held to 0 to 2. The halfway value 0.125 goes up to 0.25,
    // and 0.6 in the rows below becomes 0.5. Infinity lands on the bound 2 here, while NaN becomes
    // 0.
    d.columnGaps = {0.1, 0.125, -0.3, 2.2, 0.375, nan, inf, -inf, 1.75};
    d.rowGaps.assign(12, 0.6);
    // Unlike the gaps, an infinite shift becomes 0 just as NaN does; finite ones are held to -2 to
    // 2.
    d.rowBoundaryShifts = {0.1, -3, nan, inf, 2, -2, 0.33, 0, 0, 0, 0, 0};
  });
  EXPECT_EQ(doc.columnWeights, (std::vector<std::int64_t>{1, 1, 1, 2, 4, 4, 4, 1}));
  EXPECT_EQ(doc.rowWeights[0], 4);
  EXPECT_EQ(doc.rowWeights[1], 3);
  EXPECT_EQ(doc.columnGaps, (std::vector<double>{0, 0.25, 0, 2, 0.5, 0, 2, 0, 1.75}));
  EXPECT_EQ(doc.rowGaps, std::vector<double>(12, 0.5));
  // Shifts are not rounded to quarter cells here.
  EXPECT_EQ(doc.rowBoundaryShifts, (std::vector<double>{0.1, -2, 0, 0, 2, -2, 0.33, 0, 0, 0, 0, 0}));
}

TEST(DocumentRepairTest, ListsOfTheWrongLengthStartOver) {
  struct Case {
    const char* list;
    void (*set)(PixelFontDocument&);
  };
  // The filled lists hold values that are in range but differ from the starting ones, so their
  // length alone can cause the replacement. Both too short and too long are covered, and an empty
  // list counts as too short.
  const Case cases[] = {
      {"columnWeights", [](PixelFontDocument& d) { d.columnWeights.assign(7, 3); }},
      {"rowWeights", [](PixelFontDocument& d) { d.rowWeights.assign(12, 3); }},
      {"columnGaps", [](PixelFontDocument& d) { d.columnGaps.assign(8, 1.0); }},  // one short
      {"rowGaps", [](PixelFontDocument& d) { d.rowGaps.clear(); }},
      {"rowBoundaryShifts", [](PixelFontDocument& d) { d.rowBoundaryShifts.assign(11, 1.0); }},
  };
  for (const Case& c : cases) {
    // The lambdas capture nothing, which is what allows them to be stored as plain function
    // pointers and passed on here.
    const PixelFontDocument doc = repaired(c.set);
    EXPECT_EQ(doc.columnWeights, std::vector<std::int64_t>(8, 1)) << c.list;
    EXPECT_EQ(doc.rowWeights, std::vector<std::int64_t>(11, 1)) << c.list;
    EXPECT_EQ(doc.columnGaps, std::vector<double>(9, 0)) << c.list;
    EXPECT_EQ(doc.rowGaps, std::vector<double>(12, 0)) << c.list;
    EXPECT_EQ(doc.rowBoundaryShifts, std::vector<double>(12, 0)) << c.list;
  }
}

TEST(DocumentRepairTest, TextsAreCutToUserPerceivedCharacters) {
  const std::string accented = "e\u0301";  // one character, two code points
  // Two regional indicators of four bytes each form one character, so 1024 flags take 8192 bytes
  // and must still fit a limit of 1024. A cut by bytes or code points would fail.
  const std::string flag = "\U0001F1E9\U0001F1EA";
  struct Case {
    std::string PixelFontDocument::*member;
    std::string input;
    std::string expected;
  };
  std::string accented200, accented201, flags1024, flags1025;
  for (int i = 0; i < 200; ++i) accented200 += accented;
  accented201 = accented200 + accented;
  for (int i = 0; i < 1024; ++i) flags1024 += flag;
  flags1025 = flags1024 + flag;
  using D = PixelFontDocument;
  // proofText has a limit of 200 characters, the other texts here 1024. Inputs exactly at the
  // limit must come back whole, and one character more loses just the last one.
  const Case cases[] = {
      {&D::name, std::string(1100, 'a'), std::string(1024, 'a')},
      {&D::name, flags1025, flags1024},
      {&D::designer, std::string(1025, 'b'), std::string(1024, 'b')},
      {&D::designerURL, std::string(1025, 'c'), std::string(1024, 'c')},
      {&D::copyrightNotice, std::string(1025, 'd'), std::string(1024, 'd')},
      {&D::license, std::string(1025, 'e'), std::string(1024, 'e')},
      {&D::licenseURL, std::string(1025, 'f'), std::string(1024, 'f')},
      {&D::licenseURL, std::string(1024, 'f'), std::string(1024, 'f')},
      {&D::proofText, accented200, accented200},  // 400 code points, 200 characters
      {&D::proofText, accented201, accented200},
      {&D::proofText, std::string(201, ' '), std::string(200, ' ')},  // nothing is trimmed
  };
  for (const Case& c : cases) {
    const D doc = repaired([&](D& d) { d.*c.member = c.input; });
    // A failure is labelled with the input's length in bytes, not characters: accented201 shows as
    // 603.
    EXPECT_EQ(doc.*c.member, c.expected) << c.input.size();
  }
}

TEST(DocumentRepairTest, SpacingAndKerningValuesAreClampedAndWholeBearingsDerived) {
  const PixelFontDocument doc = repaired([](PixelFontDocument& d) {
    // Quarters are held to 32 either way. Whole bearings then divide by 4, rounding halves away
    // from zero: -6 gives -2 and 40 gives 32, then 8. Entries whose whole bearing is 0 are left
    // out of the derived map, though the quarters keep them, as "Z" shows.
    d.leftBearingQuarters = {{"A", 1}, {"B", -6}, {"D", 40}, {"Z", 0}};
    d.rightBearingQuarters = {{"E", -33}};
    // Shifts have the narrower range of 8 either way.
    d.monospaceShifts = {{"M", 12}, {"N", -9}, {"O", 3}};
    d.kerningQuarters = {{"AV", -50}, {"To", 33}, {"LT", 0}};
    // Clamping must keep the order of the pairs, which are compared by index below, and leave
    // their class and glyph names alone.
    d.kerningClassPairs = {{"@round", "o", 33}, {"T", "@round", -40}, {"A", "V", 5}};
  });
  EXPECT_EQ(doc.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"A", 1}, {"B", -6}, {"D", 32}, {"Z", 0}}));
  EXPECT_EQ(doc.leftBearings(), (TextKeyedMap<std::int64_t>{{"B", -2}, {"D", 8}}));  // "A" rounds to 0
  EXPECT_EQ(doc.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"E", -32}}));
  EXPECT_EQ(doc.rightBearings(), (TextKeyedMap<std::int64_t>{{"E", -8}}));
  EXPECT_EQ(doc.monospaceShifts, (TextKeyedMap<std::int64_t>{{"M", 8}, {"N", -8}, {"O", 3}}));
  EXPECT_EQ(doc.kerningQuarters, (TextKeyedMap<std::int64_t>{{"AV", -32}, {"To", 32}, {"LT", 0}}));
  // Stops the test on a wrong count, before the indexing below could read past the end.
  ASSERT_EQ(doc.kerningClassPairs.size(), 3u);
  EXPECT_EQ(doc.kerningClassPairs[0], (KerningClassPair{"@round", "o", 32}));
  EXPECT_EQ(doc.kerningClassPairs[1], (KerningClassPair{"T", "@round", -32}));
  EXPECT_EQ(doc.kerningClassPairs[2], (KerningClassPair{"A", "V", 5}));
}

TEST(DocumentRepairTest, DominantGlyphSize) {
  struct Case {
    const char* label;
    std::vector<Size> upright;
    std::vector<Size> italic;
    std::optional<Size> expected;
  };
  // A size must cover more than half of the upright glyphs: 3 of 5 is enough, 2 of 4 is not. It
  // must also be an allowed size, so a lone 2 by 7 glyph yields nothing although it is the whole
  // count.
  const Case cases[] = {
      {"no glyphs", {}, {}, std::nullopt},
      {"strict majority", {{6, 9}, {6, 9}, {6, 9}, {8, 11}, {8, 11}}, {}, Size{6, 9}},
      {"a tie is no majority", {{6, 9}, {6, 9}, {8, 11}, {8, 11}}, {}, std::nullopt},
      {"three sizes, none above half", {{6, 9}, {6, 9}, {8, 11}, {5, 5}}, {}, std::nullopt},
      {"one glyph", {{5, 7}}, {}, Size{5, 7}},
      {"too narrow", {{2, 7}}, {}, std::nullopt},
      {"too low", {{5, 3}}, {}, std::nullopt},
      {"largest valid", {{48, 48}}, {}, Size{48, 48}},
      {"italics are not counted", {{6, 9}}, {{5, 5}, {5, 5}, {5, 5}}, Size{6, 9}},
      {"italics alone", {}, {{5, 5}}, std::nullopt},
  };
  for (const Case& c : cases) {
    PixelFontDocument doc = document();
    // The counter runs on from the upright loop into the italic one, which gives each glyph its
    // own key within its map; a repeated key would lose a grid from the count.
    int n = 0;
    for (auto [w, h] : c.upright) doc.glyphs.emplace(std::string(1, static_cast<char>('A' + n++)), markedGrid(w, h));
    for (auto [w, h] : c.italic) doc.italicGlyphs.emplace(std::string(1, static_cast<char>('a' + n++)), markedGrid(w, h));
    EXPECT_EQ(doc.dominantGlyphSize(), c.expected) << c.label;
  }
}

TEST(DocumentRepairTest, GlyphsDecideTheGridSizeAndAreFittedToIt) {
  // Nine descender rows are within bounds for 11 rows but not for the 9 rows the glyphs impose, so
  // the clamp has to act after the grid has shrunk.
  PixelFontDocument doc = document(8, 11, 9);
  for (const char* key : {"A", "B", "C"}) doc.glyphs.emplace(key, markedGrid(6, 9));
  for (const char* key : {"D", "E"}) doc.glyphs.emplace(key, markedGrid(8, 11));
  doc.italicGlyphs.emplace("A", markedGrid(10, 12));
  doc.rowWeights.assign(9, 2);  // already of the new length: kept
  doc.normalizeAfterDecode();

  // Three of the five upright glyphs are 6 by 9, which outvotes the stored 8 by 11. The list
  // lengths are then judged against the new size: rowWeights survives with 9 entries while the 8
  // column weights start over as 6.
  EXPECT_EQ(doc.gridWidth, 6);
  EXPECT_EQ(doc.gridHeight, 9);
  EXPECT_EQ(doc.descenderRows, 7);
  EXPECT_EQ(doc.columnWeights, std::vector<std::int64_t>(6, 1));
  EXPECT_EQ(doc.rowWeights, std::vector<std::int64_t>(9, 2));
  EXPECT_EQ(doc.columnGaps, std::vector<double>(7, 0));
  EXPECT_EQ(doc.rowGaps, std::vector<double>(10, 0));
  EXPECT_EQ(doc.rowBoundaryShifts, std::vector<double>(10, 0));
  EXPECT_EQ(doc.glyphs.at("A"), markedGrid(6, 9));
  // Resized on the baseline with the repaired descender count as both the old and the new one.
  EXPECT_EQ(doc.glyphs.at("D"), resizedOnBaseline(markedGrid(8, 11), 6, 9, 7, 7));
  // The italic glyph had no say in the size but is fitted to it all the same.
  EXPECT_EQ(doc.italicGlyphs.at("A"), resizedOnBaseline(markedGrid(10, 12), 6, 9, 7, 7));
  for (const auto& [key, grid] : doc.glyphs) EXPECT_TRUE(grid.width == 6 && grid.height == 9) << key;
}

TEST(DocumentRepairTest, WithoutADominantSizeTheStoredSizeStays) {
  struct Case {
    const char* label;
    std::vector<Size> upright;
    std::vector<Size> italic;
  };
  // In each case no size wins, so the glyphs adapt to the stored 8 by 11 and not the other way
  // round; even the 2 by 7 glyph is enlarged.
  const Case cases[] = {
      {"tie", {{6, 9}, {6, 9}, {8, 11}, {8, 11}}, {}},
      {"invalid majority", {{2, 7}}, {}},
      {"italics of another size", {}, {{6, 9}, {6, 9}}},
  };
  for (const Case& c : cases) {
    PixelFontDocument doc = document(8, 11, 2);
    int n = 0;
    for (auto [w, h] : c.upright) doc.glyphs.emplace(std::string(1, static_cast<char>('A' + n++)), markedGrid(w, h));
    for (auto [w, h] : c.italic) doc.italicGlyphs.emplace(std::string(1, static_cast<char>('a' + n++)), markedGrid(w, h));
    doc.normalizeAfterDecode();
    EXPECT_EQ(doc.gridWidth, 8) << c.label;
    EXPECT_EQ(doc.gridHeight, 11) << c.label;
    for (const auto& [key, grid] : doc.glyphs) EXPECT_TRUE(grid.width == 8 && grid.height == 11) << c.label << " " << key;
    for (const auto& [key, grid] : doc.italicGlyphs) EXPECT_TRUE(grid.width == 8 && grid.height == 11) << c.label << " " << key;
  }
}

TEST(DocumentRepairTest, AGridOfTheRightSizeIsNotTouched) {
  PixelFontDocument doc = document(8, 11, 2);
  PixelGrid grid = markedGrid(8, 11);
  // The marked diagonal passes through column 7 of row 7, so this style sits on an inked cell.
  grid.styles[PixelGrid::cellKey(7, 7)] = 99;  // a value a resize would drop
  doc.glyphs.emplace("A", grid);
  doc.normalizeAfterDecode();
  EXPECT_EQ(doc.glyphs.at("A").styles, grid.styles);
}

TEST(DocumentRepairTest, RepairLeavesDatesAndFreeFieldsAlone) {
  PixelFontDocument doc = document();
  doc.createdAt = Date{12.5};
  doc.modifiedAt = Date{99.75};
  doc.customCharacters = "e\u0301";
  doc.enabledCharacterSets = {"noSuchSet"};
  // The copy is taken after the fields are set, so equality shows both that these fields stay and
  // that a fresh document already meets the rules the repair enforces.
  const PixelFontDocument before = doc;
  doc.normalizeAfterDecode();
  EXPECT_EQ(doc, before);
  EXPECT_EQ(doc.customCharacters, "e\u0301");  // equality alone would accept the composed form
}

// Keys that are canonically equivalent collapse into one entry. The grid stored under the already
// normalised key wins wherever it sorts; without such a key, the last in code-point order wins.
TEST(DocumentRepairTest, GlyphKeysAreNormalisedWithAFixedSurvivor) {
  const std::string composedE = "\u00E9", decomposedE = "e\u0301";
  const std::string kelvin = "\u212A", angstrom = "\u212B", ringA = "A\u030A", composedA = "\u00C5";
  const std::string qa = "\u0958", qaDecomposed = "\u0915\u093C";
  struct Case {
    const char* label;
    std::vector<std::string> keys;  // each gets a grid of its own
    std::string normalKey;
    std::string survivor;
  };
  // The plain "A" plus ring sorts before the angstrom sign, so with neither normalised the
  // angstrom sign's grid survives, stored under the composed letter. A key with no rival is still
  // rewritten to its normalised form.
  const Case cases[] = {
      {"normalised key last in order", {decomposedE, composedE}, composedE, composedE},
      {"normalised key first in order", {"K", kelvin}, "K", "K"},
      {"none normalised: last in code-point order", {ringA, angstrom}, composedA, angstrom},
      {"normalised key between others", {ringA, composedA, angstrom}, composedA, composedA},
      {"composition exclusion", {qaDecomposed, qa}, qa, qa},
      {"one key alone", {decomposedE}, composedE, decomposedE},
  };
  for (const Case& c : cases) {
    std::map<std::string, PixelGrid> given;
    std::int64_t width = 3;
    std::map<std::string, PixelGrid> byKey;
    for (const std::string& key : c.keys) {
      // Each grid gets a different width, 3, 4 and so on, so the surviving grid reveals which key
      // it came from.
      byKey[key] = markedGrid(width++, 5);
      given.emplace(key, byKey[key]);
    }
    const TextKeyedMap<PixelGrid> out = PixelFontDocument::normalizedGlyphKeys(given);
    // Guards the dereference of begin() below, which needs an entry.
    ASSERT_EQ(out.size(), 1u) << c.label;
    EXPECT_EQ(out.begin()->first, c.normalKey) << c.label;  // stored in normalised bytes
    EXPECT_EQ(out.begin()->second, byKey[c.survivor]) << c.label;
  }
}

TEST(DocumentRepairTest, NormalisingKeysKeepsDistinctGlyphs) {
  // An empty key and a key of two letters are kept like any other; the different widths show that
  // no grid has moved to another key.
  const std::map<std::string, PixelGrid> given = {{"A", markedGrid(3, 4)}, {"ab", markedGrid(4, 4)}, {"", markedGrid(5, 4)}};
  const TextKeyedMap<PixelGrid> out = PixelFontDocument::normalizedGlyphKeys(given);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out.at("ab"), markedGrid(4, 4));
  EXPECT_EQ(out.at(""), markedGrid(5, 4));
}

}  // namespace
}  // namespace kadrill
