// The kerning editor's model on a document held in the test: the value texts, the side keys and
// the three values of the current pair, writing through the sides, new groups, the defined-pairs
// list and selecting from it, the pair preview's placement.

#include "screens/kerning/kerning_editor_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/pixel_text_renderer.h"

using namespace kadrill;

namespace {

// The model reads and writes through lambdas that hold this Editor's address, so an Editor must
// stay where it was built: a copied or moved one would have a model still bound to the first
// document. Reads go through the binding too, which is why tests may change `document` directly
// and see the change in the next model call.
struct Editor {
  PixelFontDocument document{"Test Sans", 8, 11, 2};
  int writes = 0;
  KerningEditorModel model{FontBinding{.get = [this] { return document; },
                                       .set =
                                           [this](const PixelFontDocument& value) {
                                             // A write replaces the whole document, so a reference
                                             // into its groups or glyphs taken before a model edit
                                             // must not be used after it.
                                             document = value;
                                             ++writes;
                                           }}};

  // Takes the string byte by byte, so it serves ASCII characters only; a longer UTF-8 character
  // would be split into several wrong keys. A character drawn before gets a fresh grid.
  void draw(const std::string& characters) {
    for (char c : characters) {
      PixelGrid grid(document.gridWidth, document.gridHeight);
      grid.setInk(true, 1, 1);
      grid.setInk(true, 3, 4);
      document.glyphs[std::string(1, c)] = grid;
    }
  }
  // Appends straight to the document without going through the model. The returned reference lasts
  // only until the next group is added, since the vector may then move its elements.
  KerningGroup& addGroup(const std::string& name, const std::string& members, KerningSide side) {
    document.kerningGroups.push_back(KerningGroup{.id = Uuid::random(), .name = name, .members = members, .side = side});
    return document.kerningGroups.back();
  }
};

TEST(KerningEditorModel, CellsNumberTextAndRowText) {
  // Values are stored in quarters of a cell: 6 / 4 is 1.5 and -3 / 4 is -0.75. Positive values
  // carry a plus, 0 has no sign, and trailing zeros are dropped, so 8 reads "+2" rather than
  // "+2.00".
  const std::vector<std::pair<std::int64_t, std::string>> cases = {{6, "+1.5"}, {1, "+0.25"},  {8, "+2"},
                                                                   {0, "0"},    {-3, "-0.75"}, {-32, "-8"}};
  for (const auto& [quarters, text] : cases) EXPECT_EQ(KerningEditorModel::cellsNumberText(quarters), text) << quarters;
  EXPECT_EQ(KerningEditorModel::cellsText(-4), "-1 cells");
  EXPECT_EQ(KerningEditorModel::cellsText(1), "+0.25 cells");
}

TEST(KerningEditorModel, DrawnCharactersFollowSectionsWithoutSpaceOrItalics) {
  Editor editor;
  // The trailing blank draws a glyph for the space as well, which the list below has to leave out.
  editor.draw("a1A ");
  const PixelGrid drawn = editor.document.glyphs.at("A");  // a reference would not outlive the insertion
  editor.document.glyphs["\u2603"] = drawn;                // a custom character
  // B exists only among the italics, so it must not turn up in the result.
  editor.document.italicGlyphs["B"] = editor.document.glyphs["A"];
  // The order is capitals, small letters, digits, then custom characters, whatever order the
  // glyphs were drawn in.
  EXPECT_EQ(KerningEditorModel::drawnCharacters(editor.document), (std::vector<std::string>{"A", "a", "1", "\u2603"}));
}

TEST(KerningEditorModel, AdoptsDrawnCharactersForItsSides) {
  Editor none;
  // With nothing drawn there is nothing to adopt, and the sides stay at A and V.
  none.model.adoptDrawnCharacters();
  EXPECT_EQ(none.model.header(), "Kerning AV");

  Editor one;
  // A single drawn character has to fill both sides, because neither A nor V has a glyph here.
  one.draw("x");
  one.model.adoptDrawnCharacters();
  EXPECT_EQ(one.model.sideKey(false), "x");
  EXPECT_EQ(one.model.sideKey(true), "x");

  Editor both;
  both.draw("AVT");
  // Q has no glyph and so gives way to A. The right side still holds V, which is drawn and stays.
  both.model.left = "Q";
  both.model.adoptDrawnCharacters();
  EXPECT_EQ(both.model.left, "A");
  EXPECT_EQ(both.model.right, "V");
}

TEST(KerningEditorModel, GroupValueShowsUntilAPairIsSetByHand) {
  Editor editor;
  editor.draw("AV");
  editor.addGroup("round", "A", KerningSide::left);
  editor.addGroup("diag", "V", KerningSide::right);
  // The "@" marks a key as a group's name. The value 4 is in quarters, one whole cell.
  editor.document.kerningClassPairs.push_back({"@round", "@diag", 4});
  auto& m = editor.model;
  // With both group flags off, the entry is the plain pair AV, which is not set and reads 0. The
  // effective value is the one that applies after the groups are looked up, here 4 from @round and
  // @diag.
  EXPECT_EQ(m.entryValue(), 0);
  EXPECT_EQ(m.effectiveValue(), 4);
  EXPECT_TRUE(m.valueFromGroup());
  EXPECT_EQ(KerningEditorModel::cellsNumberText(m.effectiveValue()) + " from group", "+1 from group");

  // The step starts from the entry's own 0 and not from the 4 that the groups give, so AV becomes
  // 1 and not 5. From then on the plain pair hides the group value.
  m.increase();
  EXPECT_EQ(editor.document.kerningQuarters.at("AV"), 1);
  EXPECT_EQ(m.effectiveValue(), 1);
  EXPECT_FALSE(m.valueFromGroup());
  // Going from 1 to 0 erases the key instead of storing a 0, and that is what lets the group value
  // show again. The class pair itself is never touched by these edits.
  m.decrease();
  EXPECT_FALSE(editor.document.kerningQuarters.contains("AV"));
  EXPECT_TRUE(m.valueFromGroup());
  EXPECT_EQ(editor.document.kerningClassPairs.size(), 1u);
}

TEST(KerningEditorModel, EntryValueTable) {
  struct Case {
    const char* name;
    bool leftIsGroup;
    std::vector<KerningClassPair> classPairs;
    std::int64_t plainAV;
    std::int64_t entry;
    std::int64_t effective;
  };
  // Of duplicate class pairs the entry shows the one the lookup uses: the last that is not 0.
  constexpr std::int64_t notChecked = 99;
  // Entry and effective value part in the second row: with the left side set to its group the
  // entry is the class pair's 7, yet the plain AV of 3 still takes precedence when the pair is
  // resolved. In the last row A is in both groups, but the left-side group @bowl is the one looked
  // up, so the 5 stored under @other counts neither as the entry nor as the effective value.
  const std::vector<Case> cases = {
      {"plain pair ignores class pairs", false, {{"@bowl", "V", 7}}, 3, 3, 3},
      {"group side reads its class pair", true, {{"@bowl", "V", 7}}, 3, 7, 3},
      {"the last duplicate takes effect", true, {{"@bowl", "V", 5}, {"@bowl", "V", 9}}, 0, 9, 9},
      {"a duplicate of 0 takes no effect", true, {{"@bowl", "V", 5}, {"@bowl", "V", 0}}, 0, 5, 5},
      {"no entry reads 0", true, {{"@other", "V", 5}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Editor editor;
    editor.draw("AV");
    editor.addGroup("bowl", "A", KerningSide::left);
    editor.addGroup("other", "A", KerningSide::both);
    editor.document.kerningClassPairs = c.classPairs;
    // A 0 in the table stands for a pair that is not stored, so the key is left out rather than
    // written as 0.
    if (c.plainAV != 0) editor.document.kerningQuarters["AV"] = c.plainAV;
    editor.model.leftIsGroup = c.leftIsGroup;
    EXPECT_EQ(editor.model.entryValue(), c.entry) << c.name;
    if (c.effective != notChecked) {
      EXPECT_EQ(editor.model.effectiveValue(), c.effective) << c.name;
    }
  }
}

// Plus and minus on a class pair stored twice change what the preview and the font use; 0 removes
// every copy.
TEST(KerningEditorModel, EditingADuplicatedClassPairEditsEveryCopy) {
  Editor editor;
  editor.draw("AV");
  editor.addGroup("bowl", "A", KerningSide::left);
  editor.document.kerningClassPairs = {{"@bowl", "V", 5}, {"@bowl", "V", 9}};
  editor.model.leftIsGroup = true;
  // The step starts from 9, the copy in effect, and the result 10 is written to both copies. The
  // first one therefore jumps from 5 to 10, and its old value is gone.
  editor.model.increase();
  EXPECT_EQ(editor.model.entryValue(), 10);
  EXPECT_EQ(editor.model.effectiveValue(), 10);
  EXPECT_EQ(editor.document.kerningClassPairs, (std::vector<KerningClassPair>{{"@bowl", "V", 10}, {"@bowl", "V", 10}}));
  editor.model.decrease();
  EXPECT_EQ(editor.model.effectiveValue(), 9);
  // Were only one copy removed, the other would take effect at once and the pair could not be
  // cleared.
  editor.model.setValue(0);
  EXPECT_TRUE(editor.document.kerningClassPairs.empty());
  EXPECT_EQ(editor.model.effectiveValue(), 0);
}

TEST(KerningEditorModel, LeftSideGroupWinsOverBothSidesGroup) {
  Editor editor;
  editor.draw("AV");
  // The both-sides group is added first, so the order in the document cannot be what makes @bowl
  // win.
  editor.addGroup("wide", "A", KerningSide::both);
  editor.addGroup("bowl", "A", KerningSide::left);
  editor.model.leftIsGroup = true;
  EXPECT_EQ(editor.model.header(), "Kerning @bowl V");
  // With the left flag on, the edit goes to the class pair keyed by the group, and the table of
  // plain pairs must stay empty.
  editor.model.increase();
  ASSERT_EQ(editor.document.kerningClassPairs.size(), 1u);
  EXPECT_EQ(editor.document.kerningClassPairs[0], (KerningClassPair{"@bowl", "V", 1}));
  EXPECT_TRUE(editor.document.kerningQuarters.empty());
  // 1 - 1 is 0, and as with plain pairs a 0 removes the class pair instead of keeping it.
  editor.model.decrease();
  EXPECT_TRUE(editor.document.kerningClassPairs.empty());

  // A character in no group: the side falls back to the character, the flag stays on.
  editor.model.left = "V";
  EXPECT_EQ(editor.model.header(), "Kerning VV");
  EXPECT_TRUE(editor.model.leftIsGroup);
}

TEST(KerningEditorModel, ValuesStopAtTheEnds) {
  Editor editor;
  editor.draw("AV");
  // The range is -32 to 32 quarters, eight cells either way, so 40 is stored as 32.
  editor.model.setValue(40);
  EXPECT_EQ(editor.document.kerningQuarters.at("AV"), 32);
  EXPECT_FALSE(editor.model.canIncrease());
  // The slider's number is in quarters and is rounded to a whole one, halves away from zero: -2.5
  // becomes -3, not -2.
  editor.model.setSliderValue(-2.5);
  EXPECT_EQ(editor.document.kerningQuarters.at("AV"), -3);
  // -40 is held at the lower end, -32, so no further step down is offered.
  editor.model.setSliderValue(-40);
  EXPECT_FALSE(editor.model.canDecrease());
  // 0.4 rounds to 0, and the pair is removed rather than stored.
  editor.model.setSliderValue(0.4);
  EXPECT_FALSE(editor.document.kerningQuarters.contains("AV"));
}

TEST(KerningEditorModel, NewGroupsAreNumberedAndTakeTheRightCharacter) {
  Editor editor;
  editor.draw("AV");
  auto& other = editor.addGroup("x", "VW", KerningSide::both);
  // The id is copied now because the next addGroup may move the groups and leave `other` dangling.
  const Uuid otherID = other.id;
  editor.addGroup("r", "V", KerningSide::right);
  EXPECT_EQ(editor.model.newGroup().name, "group");
  EXPECT_EQ(editor.model.newGroup().name, "group2");
  // The first free name has no number, the next ones count from 2. The members come from the right
  // side of the current pair, V, and the new group applies to both sides.
  const KerningGroup third = editor.model.newGroup();
  EXPECT_EQ(third.name, "group3");
  EXPECT_EQ(third.members, "V");
  EXPECT_EQ(third.side, KerningSide::both);
  for (const auto& group : editor.document.kerningGroups) {
    // A both-sides group gives V up to the new both-sides group, so "VW" shrinks to "W". The group
    // "r" is for the right side only and keeps its V.
    if (group.id == otherID) {
      EXPECT_EQ(group.members, "W");
    }
    if (group.name == "r") {
      EXPECT_EQ(group.members, "V");
    }
  }

  Editor gap;
  // "group2" is taken but plain "group" is free, so the name is found by looking for the first
  // free one and not by counting the groups.
  gap.addGroup("group2", "", KerningSide::both);
  // With a space on the right side the new group starts out without members.
  gap.model.right = " ";
  const KerningGroup group = gap.model.newGroup();
  EXPECT_EQ(group.name, "group");
  EXPECT_EQ(group.members, "");
}

TEST(KerningEditorModel, DefinedPairsOrderCountAndRemoval) {
  Editor editor;
  EXPECT_EQ(editor.model.definedPairCount(), 0);
  editor.document.kerningQuarters = {{"TA", -2}, {"AW", -1}, {"AV", -4}};
  // Stored in an order that differs from the listed one. The list goes by the left key's
  // characters: "1" comes before "@", and "@" before "V".
  editor.document.kerningClassPairs = {{"V", "@bowl", 2}, {"@bowl", "A", 3}, {"1", "@bowl", 1}};
  std::vector<std::string> plain;
  for (const auto& pair : editor.model.plainPairs()) plain.push_back(pair.left + pair.right);
  EXPECT_EQ(plain, (std::vector<std::string>{"AV", "AW", "TA"}));
  std::vector<std::string> grouped;
  for (const auto& pair : editor.model.orderedClassPairs()) grouped.push_back(pair.left + " " + pair.right);
  EXPECT_EQ(grouped, (std::vector<std::string>{"1 @bowl", "@bowl A", "V @bowl"}));
  // Three plain pairs and three class pairs are counted together.
  EXPECT_EQ(editor.model.definedPairCount(), 6);
  // The stored order stays.
  EXPECT_EQ(editor.document.kerningClassPairs[0].left, "V");

  // The plain list starts with AV. Removing it must leave all three class pairs in place.
  editor.model.removePair(editor.model.plainPairs()[0]);
  EXPECT_FALSE(editor.document.kerningQuarters.contains("AV"));
  EXPECT_EQ(editor.document.kerningClassPairs.size(), 3u);
  // Index 1 of the ordered list is @bowl with A. The pair itself is handed over, not its position,
  // so the sorted view can be used to remove from the unsorted store.
  editor.model.removeClassPair(editor.model.orderedClassPairs()[1]);
  EXPECT_EQ(editor.document.kerningClassPairs.size(), 2u);
  EXPECT_EQ(editor.document.kerningQuarters.size(), 2u);
  // Group keys are parted by a space, while two plain characters are run together.
  EXPECT_EQ(KerningEditorModel::removeLabel("@bowl", "V", true), "Remove kerning for @bowl V");
  EXPECT_EQ(KerningEditorModel::removeLabel("A", "V", false), "Remove kerning for AV");
}

TEST(KerningEditorModel, SelectingRowsSetsSidesAndFlags) {
  Editor editor;
  editor.draw("AOQV");
  editor.addGroup("bowl", "OQ", KerningSide::both);
  editor.addGroup("round", "O", KerningSide::left);
  // A group side puts the group's first member, O of "OQ", on that side and turns its flag on. The
  // plain V turns the right flag off.
  editor.model.selectClassPair({"@bowl", "V", 2});
  EXPECT_EQ(editor.model.left, "O");
  EXPECT_EQ(editor.model.right, "V");
  EXPECT_TRUE(editor.model.leftIsGroup);
  EXPECT_FALSE(editor.model.rightIsGroup);
  // The character's own left-side group is preferred over the both-sides group.
  EXPECT_EQ(editor.model.sideKey(false), "@round");

  // Selecting a plain pair leaves the left flag on. A is in no group, so the side key is still the
  // character.
  editor.model.selectPair({"A", "Q", 1});
  EXPECT_TRUE(editor.model.leftIsGroup);
  EXPECT_EQ(editor.model.sideKey(false), "A");

  // A group that does not exist has no member to show, so the left side keeps its A, while the
  // right side is still set from @bowl.
  editor.model.selectClassPair({"@missing", "@bowl", 2});
  EXPECT_EQ(editor.model.left, "A");
  EXPECT_EQ(editor.model.right, "O");
  EXPECT_TRUE(editor.model.rightIsGroup);
}

TEST(KerningEditorModel, SideMarks) {
  EXPECT_EQ(KerningEditorModel::sideMark(KerningSide::left), "L");
  EXPECT_EQ(KerningEditorModel::sideMark(KerningSide::right), "R");
  EXPECT_EQ(KerningEditorModel::sideMark(KerningSide::both), "L R");
}

TEST(KerningEditorModel, PreviewIsCentredWithACellAboveAndBelow) {
  Editor editor;
  editor.draw("AV");
  const double width = PixelTextRenderer::lineWidth("AV", editor.document);
  const ProofPlacement placement = editor.model.previewPlacement(400, 150);
  // A cell is 100 units, and the 200 added below is the one free cell above and the one below: 150
  // / 1300 is the limit set by the height.
  const double height = 1100;  // 11 rows
  EXPECT_DOUBLE_EQ(placement.scale, std::min(150.0 / (height + 200), 400.0 / (width + 2)));
  // Half of the space left over goes to each side, so the scaled line sits in the middle in both
  // directions.
  EXPECT_DOUBLE_EQ(placement.x, (400 - width * placement.scale) / 2);
  EXPECT_DOUBLE_EQ(placement.y, (150 - height * placement.scale) / 2);

  Editor empty;
  const ProofPlacement none = empty.model.previewPlacement(400, 150);
  // With no glyphs the width limit is 400 / 3, about 133, far above 150 / 1300, so the height
  // decides and an empty line causes no division by zero.
  EXPECT_DOUBLE_EQ(none.scale, std::min(150.0 / 1300, 400.0 / 3));
}

}  // namespace

namespace {

// The plain rows of the list as kerningPairs lists them, and as the rows give them.
std::vector<KerningPairRows::Row> listed(const PixelFontDocument& font) {
  // The last field tells the kinds of row apart: false for a plain pair, true for a class pair.
  std::vector<KerningPairRows::Row> rows;
  for (const KerningPair& pair : font.kerningPairs()) rows.push_back({pair.left, pair.right, pair.value, false});
  return rows;
}

// Plain rows come first in the list, so they are exactly the range from 0 up to plainCount().
std::vector<KerningPairRows::Row> plainRows(const KerningPairRows& rows) { return rows.rows(0, rows.plainCount()); }

TEST(KerningPairRows, PlainKeysAreTwoCharactersThatStandAlone) {
  // A key passes only if it is two code points that are also two separate characters. A with
  // U+0301 joins into one, as do the two flag letters, \r\n and the two Hangul parts; g with
  // U+0308 and Z is three code points. U+212B fails although U+00C5 passes, since normalization
  // turns the former into the latter. \x41 is written out because a plain A would be read as
  // another digit of the \xFF escape.
  const std::vector<std::pair<std::string, bool>> cases = {{"AV", true},       {"\u4E00\u4E01", true}, {"\u00C5A", true},
                                                           {"A\u4E00", true},  {"ABC", false},         {"A", false},
                                                           {"", false},        {"A\u0301", false},     {"g\u0308Z", false},
                                                           {"\u212BA", false}, {"\xFF\x41", false},    {"\U0001F1E9\U0001F1EA", false},
                                                           {"\r\n", false},    {"\u1100\u1161", false}};
  for (const auto& [key, plain] : cases) EXPECT_EQ(KerningPairRows::isPlainKey(key), plain) << key;
}

// Whatever keys the map holds, the rows are kerningPairs followed by the ordered class pairs, and
// they follow every edit of either without being made anew for it.
TEST(KerningPairRows, RowsAreTheListOfDefinedPairsThroughEdits) {
  PixelFontDocument font("Rows", 8, 11, 2);
  for (const char* key : {"TA", "AW", "AV", "\u4E00\u4E01", "gZ", "g\u4E00"}) font.kerningQuarters.emplace(key, 1);
  font.kerningClassPairs = {{"V", "@bowl", 2}, {"@bowl", "A", 3}};
  KerningPairRows rows;
  rows.follow(font);

  struct Edit {
    const char* name;
    std::function<void(PixelFontDocument&)> apply;
  };
  // The edits build on each other, so their order matters. The key with the combining mark and the
  // three-character key are both present for a while, then leave one at a time, which takes the
  // rows from keys that are all plain to mixed ones and back again.
  const std::vector<Edit> edits = {
      {"a value", [](PixelFontDocument& f) { f.setKerning(-3, "A", "V"); }},
      {"a new pair", [](PixelFontDocument& f) { f.setKerning(2, "B", "A"); }},
      {"a pair removed", [](PixelFontDocument& f) { f.setKerning(0, "T", "A"); }},
      // A left character that continues another one orders apart from the keys run together.
      {"a combining left side", [](PixelFontDocument& f) { f.setKerning(4, "g\u0308", "Z"); }},
      {"a key of three characters", [](PixelFontDocument& f) { f.kerningQuarters.emplace("ABC", 3); }},
      {"the combining side removed", [](PixelFontDocument& f) { f.setKerning(0, "g\u0308", "Z"); }},
      {"the long key removed", [](PixelFontDocument& f) { f.kerningQuarters.erase("ABC"); }},
      {"a class pair", [](PixelFontDocument& f) { f.setKerningEntry(-1, "@bowl", "@bowl"); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    edit.apply(font);
    rows.follow(font);
    EXPECT_EQ(plainRows(rows), listed(font));
    // The count is compared with kerningPairs() and not with the size of the map.
    EXPECT_EQ(rows.plainCount(), font.kerningPairs().size());
    EXPECT_EQ(rows.size(), rows.plainCount() + font.kerningClassPairs.size());
    std::vector<KerningPairRows::Row> grouped;
    for (const KerningClassPair& pair : KerningPairRows::ordered(font.kerningClassPairs))
      grouped.push_back({pair.left, pair.right, pair.quarters, true});
    // Everything from plainCount() on is a class pair, in the same order that ordered() gives.
    EXPECT_EQ(rows.rows(rows.plainCount(), rows.size()), grouped);
    // A window of rows is the same rows.
    const std::vector<KerningPairRows::Row> all = rows.rows(0, rows.size());
    // The end is exclusive: rows(1, 4) gives the three rows 1, 2 and 3.
    EXPECT_EQ(rows.rows(1, 4), std::vector<KerningPairRows::Row>(all.begin() + 1, all.begin() + 4));
  }
  // A document that is not an edit of the one followed is followed all the same.
  PixelFontDocument other("Other", 8, 11, 2);
  // The only key here has a combining mark on its left side, so nothing of the rows kept for
  // `font` fits it. Going back to `font` afterwards shows that nothing of this document lingers
  // either.
  other.kerningQuarters.emplace("g\u0308A", 1);
  rows.follow(other);
  EXPECT_EQ(plainRows(rows), listed(other));
  rows.follow(font);
  EXPECT_EQ(plainRows(rows), listed(font));
}

}  // namespace
