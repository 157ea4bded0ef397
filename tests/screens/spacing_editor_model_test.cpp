// The spacing editor's model on a document held in the test: the start glyph, the proofs' texts
// and placement, the advance and its bar, the sidebearing setters, the strip's captions and
// labels, the count of the glyph's kerning pairs, and the cell spacing steps.

#include "screens/spacing/spacing_editor_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/document_path_extent.h"
#include "library/settings.h"
#include "model/example_alphabets.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;

namespace {

using Part = SpacingEditorModel::BarPart;

// Puts a spacing model on a plain document that the tests can change and read directly. The model
// reaches the document through a binding whose getter returns a copy and whose setter stores the
// new value and counts the write. Tests usually draw glyphs or set fields on the document, then
// ask the model, which sees the change because it reads through the binding. Spacing is stored in
// quarters of a cell, while widths count 100 units to a cell, so 2 quarters equal 50 units. The
// binding captures the address of this struct, so the struct must stay in place while its model is
// in use.
struct SpacingEditor {
  PixelFontDocument document{"Test Sans", 8, 11, 2};
  // Counts the setter's calls; changes a test makes directly on the document do not raise it.
  int writes = 0;
  // Kept so that a rebuilt model begins with the same start values.
  SpacingPanelStart start;
  std::unique_ptr<SpacingEditorModel> model;

  explicit SpacingEditor(SpacingPanelStart panel = {}) : start(std::move(panel)) { rebuild(); }
  // Replaces the model with a new one on the same document. Without settings the model gets a null
  // pointer.
  void rebuild(Settings* settings = nullptr) {
    model = std::make_unique<SpacingEditorModel>(FontBinding{.get = [this] { return document; },
                                                             .set =
                                                                 [this](const PixelFontDocument& value) {
                                                                   document = value;
                                                                   ++writes;
                                                                 }},
                                                 start, settings);
  }
  // A glyph whose ink spans `columns` columns from column 1.
  void draw(const std::string& characters, std::int64_t columns = 3) {
    // Goes byte by byte, so the characters must be ASCII. The grid takes the document's size at
    // this moment, and the ink lies in row 4 alone: the default of 3 fills columns 1, 2 and 3, an
    // ink width of 300.
    for (char c : characters) {
      PixelGrid grid(document.gridWidth, document.gridHeight);
      for (std::int64_t x = 1; x <= columns; ++x) grid.setInk(true, x, 4);
      document.glyphs[std::string(1, c)] = grid;
    }
  }
};

TEST(SpacingEditorModel, StartGlyph) {
  SpacingEditor undrawn;
  undrawn.draw("zA");
  // Without a wish and without a drawn "n", the choice is "A" although "z" was drawn first: the
  // order of drawing does not matter.
  undrawn.model->selectStartGlyph();
  EXPECT_EQ(undrawn.model->character(), "A");

  SpacingEditor empty;
  // With nothing drawn the editor still needs a character and takes "n".
  empty.model->selectStartGlyph();
  EXPECT_EQ(empty.model->character(), "n");

  SpacingPanelStart at;
  at.startAt = "o";
  SpacingEditor startAt(at);
  // The wished "o" is drawn, so it wins over "n" and "A", which are drawn too.
  startAt.draw("Anox");
  startAt.model->selectStartGlyph();
  EXPECT_EQ(startAt.model->character(), "o");

  at.startAt = "q";
  SpacingEditor undrawnStart(at);
  // The wished "q" has no drawing, so the choice falls back to "n", ahead of "A".
  undrawnStart.draw("Anx");
  undrawnStart.model->selectStartGlyph();
  EXPECT_EQ(undrawnStart.model->character(), "n");
}

TEST(SpacingEditorModel, ProofTexts) {
  SpacingEditor editor;
  editor.draw("nao");
  editor.model->setCharacter("a");
  // The control character stands in pairs around the edited one: nn, a, nn, a, nn.
  EXPECT_EQ(editor.model->testBetweenText(), "nnannann");
  EXPECT_EQ(SpacingEditorModel::controlTitle("o"), "oo\u00B7oo");
  // An undrawn control character is mapped onto a drawn one of its class.
  editor.model->setControl("m");
  EXPECT_EQ(editor.model->controlCharacter().size(), 1u);
  EXPECT_NE(editor.model->controlCharacter(), "m");

  editor.model->setWords("");
  SpacingEditor drawnAll;
  drawnAll.draw("Hamburgefonts");
  // Empty words stay empty in the field, while the preview falls back to a sample word. Three
  // spaces are not empty and are shown as typed.
  drawnAll.model->setWords("");
  EXPECT_EQ(drawnAll.model->previewWords(), "Hamburgefonts");
  EXPECT_EQ(drawnAll.model->words(), "");
  drawnAll.model->setWords("   ");
  EXPECT_EQ(drawnAll.model->previewWords(), "   ");
  drawnAll.model->setWords("Hat");
  EXPECT_EQ(drawnAll.model->wordsAccessibleLabel(), "Preview of \u201CHat\u201D in this font");
}

TEST(SpacingEditorModel, ProofPlacementAndTheWordsCap) {
  SpacingEditor editor;
  editor.draw("Hamburgefonts");
  editor.model->setWords("Ha");
  const double width = PixelTextRenderer::lineWidth("Ha", editor.document);
  // 72 / 1200 is 0.06, so the cap of 0.05 already decides at this height.
  const ProofPlacement wide = editor.model->wordsPlacement(100000, 72);
  EXPECT_DOUBLE_EQ(wide.scale, std::min(0.05, 72.0 / 1200));
  const ProofPlacement tall = editor.model->wordsPlacement(100000, 7200);
  EXPECT_DOUBLE_EQ(tall.scale, 0.05);
  // The capped proof is centred both ways: 11 rows are 1100 units, or 55 at this scale, which
  // leaves (7200 - 55) / 2 = 3572.5 above.
  EXPECT_DOUBLE_EQ(tall.x, (100000 - width * 0.05) / 2);
  EXPECT_DOUBLE_EQ(tall.y, (7200 - 1100 * 0.05) / 2);
  // The top proof keeps growing with its canvas.
  const ProofPlacement top = editor.model->testBetweenPlacement(100000, 7200);
  // About 5.54, far above the 0.05 that caps the words; the canvas is wide enough for the height
  // to decide.
  EXPECT_DOUBLE_EQ(top.scale, 7200.0 / 1300);
}

TEST(SpacingEditorModel, AdvanceTextAndBar) {
  SpacingEditor editor;
  editor.draw("A");
  editor.model->setCharacter("A");
  EXPECT_EQ(editor.model->inkWidth(), 300);
  // Three cells of ink and one cell of the document's default tracking.
  EXPECT_EQ(editor.model->advanceText(), "Advance 4 cells");
  // Minus two quarters take half a cell from the advance: 4 - 0.5 = 3.5.
  editor.model->setLeftBearing(-2);
  EXPECT_EQ(editor.model->advanceText(), "Advance 3.5 cells");
  // A negative bearing has no width to show, so it becomes a mark of fixed width 3 and the ink
  // gets the remaining 300. The right bearing is zero and adds no segment.
  const auto bar = editor.model->advanceBar(303);
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0], (SpacingEditorModel::BarSegment{Part::negativeMark, 3}));
  EXPECT_EQ(bar[1], (SpacingEditorModel::BarSegment{Part::ink, 300}));

  editor.model->setLeftBearing(4);
  editor.model->setRightBearing(4);
  // One cell on each side and three of ink share 500, so a cell is 100 wide. Tracking counts in
  // the advance but has no segment in the bar.
  const auto margins = editor.model->advanceBar(500);
  ASSERT_EQ(margins.size(), 3u);
  EXPECT_EQ(margins[0], (SpacingEditorModel::BarSegment{Part::margin, 100}));
  EXPECT_EQ(margins[1], (SpacingEditorModel::BarSegment{Part::ink, 300}));
  EXPECT_EQ(margins[2], (SpacingEditorModel::BarSegment{Part::margin, 100}));

  editor.model->resetBearings();
  // Minus eight quarters are minus two cells: 3 - 2 = 1, with the singular "cell". One more
  // quarter gives 1.25 and the plural.
  editor.document.trackingQuarters = -8;
  EXPECT_EQ(editor.model->advanceText(), "Advance 1 cell");
  editor.model->setLeftBearing(1);
  EXPECT_EQ(editor.model->advanceText(), "Advance 1.25 cells");

  editor.model->setCharacter("Q");
  EXPECT_EQ(editor.model->advanceText(), "No ink \u2014 no width");
  // A bearing can be set on a glyph without ink; its bar then keeps an ink segment of width 0
  // beside the second segment.
  editor.model->setRightBearing(2);
  const auto noInk = editor.model->advanceBar(100);
  ASSERT_EQ(noInk.size(), 2u);
  EXPECT_EQ(noInk[0], (SpacingEditorModel::BarSegment{Part::ink, 0}));

  // Values are hundredths of a cell, and trailing zeros are dropped: 550 gives 5.5. The minus here
  // is a plain hyphen, unlike the minus sign in the strip's captions.
  const std::vector<std::pair<std::int64_t, std::string>> numbers = {
      {500, "5"}, {525, "5.25"}, {550, "5.5"}, {-25, "-0.25"}, {12345, "123.45"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(SpacingEditorModel::cellsNumber(value), text);
}

TEST(SpacingEditorModel, InkWidthCountsWeightsAndInnerGaps) {
  SpacingEditor editor;
  editor.draw("A");
  editor.model->setCharacter("A");
  // Column 2 is the middle one of the three inked columns, so its weight turns 100 into 200.
  editor.document.columnWeights[2] = 2;
  // Half a cell at nine positions, of which only the two between inked columns count towards the
  // ink width.
  editor.document.columnGaps = std::vector<double>(9, 0.5);
  // Columns 1…3: 100 + 200 + 100 of ink and two inner gaps of 50.
  EXPECT_EQ(editor.model->inkWidth(), 500);
}

// The advance reads what the font file advances, also where row shifts, the tilt or paths reach
// past the columns the cells fill.
TEST(SpacingEditorModel, AdvanceIsTheFontFilesAdvanceInTheSlantedExamples) {
  for (const PixelFontDocument& example : ExampleAlphabets::fonts()) {
    if (example.name != "Kadrill Slant" && example.name != "Kadrill Diagonal") continue;
    SCOPED_TRACE(example.name);
    ASSERT_FALSE(example.monospaced);
    SpacingEditor editor;
    editor.document = example;
    // Gives the replaced document a model of its own instead of the one built on the empty test
    // font.
    editor.rebuild();
    int differing = 0;
    for (const auto& [key, grid] : example.glyphs) {
      // Glyphs without any horizontal extent, from cells or paths, are left out of the comparison.
      if (!horizontalInkExtent(example, grid)) continue;
      editor.model->setCharacter(key);
      // The renderer's advance is rounded to the whole units in which the model counts.
      EXPECT_EQ(editor.model->advance(), std::llround(PixelTextRenderer::advance(key, example))) << key;
      // A glyph made of paths alone has no ink bounds and is not counted as differing. For the
      // others, plain columns 1 to 3 would be 100 * (3 - 1 + 1) = 300; another ink width means
      // that slant, shift or path took part.
      const auto columns = grid.inkBounds();
      if (columns && editor.model->inkWidth() != 100 * (columns->maxX - columns->minX + 1)) ++differing;
    }
    EXPECT_GT(differing, 0);  // the examples do reach past their columns
    if (example.name == "Kadrill Slant") {
      editor.model->setCharacter("A");
      EXPECT_EQ(editor.model->advanceText(), "Advance 8.5 cells");
    }
  }
}

TEST(SpacingEditorModel, BearingsStoreQuartersAndWholeCells) {
  SpacingEditor editor;
  editor.draw("A");
  editor.model->setCharacter("A");
  // Pairs of quarters and the whole cells derived from them. Halves round away from zero: 6
  // quarters are 1.5 cells and give 2, -6 give -2. One quarter rounds to 0, and a zero has no
  // entry.
  const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> cases = {{6, 2}, {2, 1}, {1, std::nullopt}, {-6, -2}};
  for (const auto& [quarters, whole] : cases) {
    editor.model->setLeftBearing(quarters);
    EXPECT_EQ(editor.document.leftBearingQuarters.at("A"), quarters);
    if (whole) {
      EXPECT_EQ(editor.document.leftBearings().at("A"), *whole) << quarters;
    } else {
      EXPECT_FALSE(editor.document.leftBearings().contains("A")) << quarters;
    }
  }
  // Bearings are held within 32 quarters, or 8 cells, on either side; 40 is cut to 32.
  editor.model->setRightBearing(40);
  EXPECT_EQ(editor.document.rightBearingQuarters.at("A"), 32);
  editor.model->setRightBearing(-40);
  EXPECT_EQ(editor.document.rightBearingQuarters.at("A"), -32);
  // Zero removes the entry instead of storing it, so an absent key means no bearing.
  editor.model->setLeftBearing(0);
  EXPECT_FALSE(editor.document.leftBearingQuarters.contains("A"));

  // Each step stamps the document, also when the value stays.
  editor.document.modifiedAt = Date{};
  const int writes = editor.writes;
  // -32 is the value already stored, yet the setter still writes once.
  editor.model->setRightBearing(-32);
  EXPECT_EQ(editor.writes, writes + 1);
  EXPECT_NE(editor.document.modifiedAt, Date{});

  EXPECT_TRUE(editor.model->canReset());
  editor.model->resetBearings();
  EXPECT_FALSE(editor.document.rightBearingQuarters.contains("A"));
  EXPECT_FALSE(editor.model->canReset());
  EXPECT_EQ(editor.model->sidebearingsHeader(), "Sidebearings A");
  // In a monospaced font the header no longer names the character.
  editor.document.monospaced = true;
  EXPECT_EQ(editor.model->sidebearingsHeader(), "Sidebearings");
}

TEST(SpacingEditorModel, StripCaptionsAndLabels) {
  PixelFontDocument font{"Test", 8, 11, 2};
  // Zero values are cleared from the maps to match what the model leaves behind, where a zero
  // bearing has no entry.
  const auto set = [&](std::int64_t l, std::int64_t r) {
    font.leftBearingQuarters = {{"A", l}};
    font.rightBearingQuarters = {{"A", r}};
    if (l == 0) font.leftBearingQuarters.clear();
    if (r == 0) font.rightBearingQuarters.clear();
  };
  struct Case {
    std::int64_t l, r;
    const char* caption;
    const char* label;
  };
  // Two zero bearings give a dot and the bare character; otherwise both sides are named, zero
  // included. The label uses "cell" for 1 and minus 1 only, so 0 and 0.5 take the plural.
  const std::vector<Case> cases = {
      {0, 0, "\u00B7", "A"},
      {2, 0, "0.5 | 0", "A, left 0.5 cells, right 0 cells"},
      {-4, 6, "\u22121 | 1.5", "A, left \u22121 cell, right 1.5 cells"},
      {2, -4, "0.5 | \u22121", "A, left 0.5 cells, right \u22121 cell"},
      {8, 1, "2 | 0.25", "A, left 2 cells, right 0.25 cells"},
  };
  for (const Case& c : cases) {
    set(c.l, c.r);
    EXPECT_EQ(SpacingEditorModel::bearingCaption(font, "A"), c.caption);
    EXPECT_EQ(SpacingEditorModel::chipAccessibleLabel(font, "A"), c.label);
  }
}

TEST(SpacingEditorModel, GlyphPairCount) {
  struct Case {
    const char* name;
    std::vector<KerningGroup> groups;
    std::vector<KerningClassPair> classPairs;
    TextKeyedMap<std::int64_t> plain;
    std::int64_t count;
  };
  const auto group = [](const char* name, const char* members, KerningSide side) {
    return KerningGroup{.id = Uuid::random(), .name = name, .members = members, .side = side};
  };
  // A group's side is the edge of its glyphs, not their place in the pair: a right group matches
  // the first member, a left group the second. Of the four "@r" pairs, "V" with "@r" is therefore
  // left out; "A" with "@r" counts through the plain "A". A pair matching on both sides counts
  // once, so "@b" with "@b" plus "AV" make 2. When two groups hold the glyph on the same side,
  // only one of them is used.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}, 0},
      {"plain pairs, with itself once", {}, {}, {{"AV", 1}, {"TA", 2}, {"AA", 1}, {"TV", 3}}, 3},
      {"a mark joined to it makes another character; three characters are no pair",
       {},
       {},
       {{"A\u0301V", 1}, {"VA\u0301", 1}, {"AVA", 1}, {"VA", 1}},
       1},
      {"only class pairs through a group", {group("round", "AO", KerningSide::both)}, {{"@round", "V", 1}, {"T", "@round", 2}}, {}, 2},
      {"a right group counts on the left of a class pair",
       {group("r", "A", KerningSide::right)},
       {{"@r", "V", 1}, {"V", "@r", 1}, {"A", "@r", 1}, {"@r", "@r", 1}},
       {},
       3},
      {"both sides match once", {group("b", "A", KerningSide::both)}, {{"@b", "@b", 1}}, {{"AV", 1}}, 2},
      {"only the found group yields a key",
       {group("one", "A", KerningSide::left), group("two", "A", KerningSide::left)},
       {{"V", "@one", 1}, {"V", "@two", 1}},
       {},
       1},
  };
  for (const Case& c : cases) {
    SpacingEditor editor;
    // "A" is not drawn here: the count depends on the pairs and groups, not on ink.
    editor.model->setCharacter("A");
    editor.document.kerningGroups = c.groups;
    editor.document.kerningClassPairs = c.classPairs;
    editor.document.kerningQuarters = c.plain;
    EXPECT_EQ(editor.model->glyphPairs(), c.count) << c.name;
  }
}

// The counts of a state of the pairs are kept for the next question about the same pairs, and an
// edit of the pairs (a copy that shares most of their storage) is counted anew.
TEST(SpacingEditorModel, GlyphPairCountFollowsAnEditOfThePairs) {
  SpacingEditor editor;
  editor.model->setCharacter("A");
  editor.document.kerningQuarters = {{"AV", 1}, {"TA", 2}};
  EXPECT_EQ(editor.model->glyphPairs(), 2);
  // atHand gives only counts that are already kept and null otherwise, so it shows whether the
  // question before left them behind. Comparing the pointers shows that the same counts are
  // reused, not equal ones made again.
  const auto counted = KerningPairCounts::atHand(editor.document.kerningQuarters);
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(KerningPairCounts::of(editor.document.kerningQuarters), counted);
  // The new pair changes the state, so nothing is at hand until the next question counts AV, TA
  // and AW. A negative value counts like a positive one.
  editor.document.kerningQuarters["AW"] = -1;
  EXPECT_EQ(KerningPairCounts::atHand(editor.document.kerningQuarters), nullptr);
  EXPECT_EQ(editor.model->glyphPairs(), 3);
  editor.document.kerningQuarters.erase("TA");
  EXPECT_EQ(editor.model->glyphPairs(), 2);
  // Another character on unchanged pairs: "V" occurs in AV but not in AW.
  editor.model->setCharacter("V");
  EXPECT_EQ(editor.model->glyphPairs(), 1);
}

TEST(SpacingEditorModel, CellSpacingSteps) {
  SpacingEditor editor;
  // Both fields start at zero because a new document already has tracking.
  editor.document.trackingQuarters = 0;
  editor.document.tracking = 0;
  EXPECT_EQ(editor.model->trackingText(), "0 cells");
  editor.model->loosen();
  EXPECT_EQ(editor.document.trackingQuarters, 1);
  // Whole cells are rounded from the quarters: 1 quarter gives 0, 2 quarters give 1, and -2 give
  // -1.
  EXPECT_EQ(editor.document.tracking, 0);
  editor.model->loosen();
  EXPECT_EQ(editor.document.tracking, 1);
  // Only the quarters are reset; the whole cells still hold 1 until the next step derives them
  // again.
  editor.document.trackingQuarters = 0;
  editor.model->tighten();
  editor.model->tighten();
  EXPECT_EQ(editor.document.trackingQuarters, -2);
  EXPECT_EQ(editor.document.tracking, -1);

  // A document may hold tracking beyond the steps' range. It is shown as it is, 40 / 4 = 10 cells,
  // and can move back only one quarter at a time instead of jumping to the limit.
  editor.document.trackingQuarters = 40;
  EXPECT_EQ(editor.model->trackingText(), "+10 cells");
  EXPECT_FALSE(editor.model->canLoosen());
  editor.model->tighten();
  EXPECT_EQ(editor.document.trackingQuarters, 39);
  editor.document.trackingQuarters = -40;
  EXPECT_FALSE(editor.model->canTighten());
  editor.model->loosen();
  EXPECT_EQ(editor.document.trackingQuarters, -39);
  // The lower end itself: at -32 quarters, or minus 8 cells, no further tightening is offered.
  editor.document.trackingQuarters = -32;
  EXPECT_EQ(editor.model->trackingText(), "\u22128 cells");
  EXPECT_FALSE(editor.model->canTighten());
}

TEST(SpacingEditorModel, SettingsKeepControlAndWords) {
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  SpacingEditor editor;
  // The constructor built a model without settings, so a second one is needed to have the choices
  // stored.
  editor.rebuild(&settings);
  editor.model->setControl("O");
  editor.model->setWords("minimum");
  // Read back with no save in between, so the setters themselves must have written to the
  // settings.
  const SpacingPanelStart stored = SpacingPanelStart::stored(settings);
  EXPECT_EQ(stored.control, "O");
  EXPECT_EQ(stored.words, "minimum");
}

}  // namespace
