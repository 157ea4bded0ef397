/*
 * Checks what kerning two characters get once hand-set pairs, groups and class pairs are combined,
 * along with the helpers that name groups, list their members and split a typed pair. A lookup has
 * two steps: kerningLookupTables turns the three inputs into flat tables, in which a character
 * leads to its group's reference separately for left and right, and lookupKerning then goes from
 * the most specific match to the least. É in its two spellings runs through many cases, because
 * both must count as one character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/kerning_group.h"
#include "model/pixel_font_document.h"
#include "model_test_support.h"

using namespace kadrill;

namespace {

KerningGroup group(std::string name, std::string members, KerningSide side) {
  KerningGroup g;
  g.name = std::move(name);
  g.members = std::move(members);
  g.side = side;
  return g;
}

// Builds the tables afresh on each call, so no row of a case table can affect another.
std::int64_t lookup(const TextKeyedMap<std::int64_t>& pairs, const std::vector<KerningGroup>& groups,
                    const std::vector<KerningClassPair>& classPairs, std::string_view left, std::string_view right) {
  return KerningGroup::lookupKerning(left, right, PixelFontDocument::kerningLookupTables(pairs, groups, classPairs));
}

using test_support::composedE;
using test_support::decomposedE;

}  // namespace

TEST(KerningLookup, PrecedenceHandPairThenCharacterAgainstGroupThenGroupAgainstCharacterThenGroups) {
  // T is in h on the left, A in g on the right.
  const std::vector<KerningGroup> groups = {group("g", "AÀ", KerningSide::right), group("h", "T", KerningSide::left)};
  // All three class pairs fit T followed by A, each with its own amount, so the number returned
  // tells which one was used.
  const KerningClassPair charGroup{"T", "@g", -2};
  const KerningClassPair groupChar{"@h", "A", -6};
  const KerningClassPair groupGroup{"@h", "@g", -7};
  struct Case {
    const char* name;
    TextKeyedMap<std::int64_t> pairs;
    std::vector<KerningClassPair> classPairs;
    std::string left, right;
    std::int64_t expected;
  };
  // Class pairs are listed from least to most specific, so -2 comes from precedence and not from
  // standing first. Without charGroup the answer is -6, and with groupGroup alone -7. Zero means
  // two things: a hand pair of 0 is an answer and ends the search, while a class pair of 0 counts
  // as absent and lets -7 through.
  const Case cases[] = {
      {"a hand pair wins over every class pair", {{"TA", -1}}, {groupGroup, groupChar, charGroup}, "T", "A", -1},
      {"a hand pair of 0 hides the groups", {{"TA", 0}}, {groupGroup, groupChar, charGroup}, "T", "A", 0},
      {"character against group wins over group against character", {}, {groupGroup, groupChar, charGroup}, "T", "A", -2},
      {"group against character wins over group against group", {}, {groupGroup, groupChar}, "T", "A", -6},
      {"group against group comes last", {}, {groupGroup}, "T", "A", -7},
      {"another member of the group", {}, {groupGroup}, "T", "À", -7},
      {"nothing applies", {{"AV", -4}}, {}, "T", "A", 0},
      {"the plain pair reads one way only", {{"AV", -4}}, {}, "V", "A", 0},
      {"groups apply only at their side", {}, {groupGroup, groupChar, charGroup}, "A", "T", 0},
      {"a class pair of 0 lets the one behind it apply", {}, {groupGroup, {"T", "@g", 0}}, "T", "A", -7},
      {"the later of two class pairs with one set of sides wins", {}, {charGroup, {"T", "@g", -5}}, "T", "A", -5},
      {"a reference to no group is never reached", {}, {{"T", "@nobody", -3}}, "T", "A", 0},
      {"a class pair of two plain sides is never reached", {{"AV", 1}}, {{"T", "A", -3}}, "T", "A", 0},
      {"a hand pair key read as equivalent text", {{"T" + decomposedE, -3}}, {groupGroup}, "T", composedE, -3},
      {"a class pair side read as equivalent text", {}, {{decomposedE, "@g", -4}}, composedE, "A", -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lookup(c.pairs, groups, c.classPairs, c.left, c.right), c.expected);
  }
}

TEST(KerningLookup, GroupSideDecidesWhereItClassifies) {
  const std::vector<KerningClassPair> classPairs = {{"T", "@diagonal", -3}};
  struct Case {
    KerningSide side;
    std::int64_t tThenA, aThenT;
  };
  // With right, A is classified only as the second character: T then A gives -3. With left it has
  // no class there, so both orders give 0. With both, A is classified in first place too, but the
  // only class pair names the group on its right side, so A then T stays 0.
  for (const Case& c : {Case{KerningSide::right, -3, 0}, Case{KerningSide::left, 0, 0}, Case{KerningSide::both, -3, 0}}) {
    SCOPED_TRACE(std::string(kerningSideName(c.side)));
    const std::vector<KerningGroup> groups = {group("diagonal", "AVW", c.side)};
    EXPECT_EQ(lookup({}, groups, classPairs, "T", "A"), c.tThenA);
    EXPECT_EQ(lookup({}, groups, classPairs, "A", "T"), c.aThenT);
  }
}

TEST(KerningLookup, SideSpecificGroupsClassifyBeforeBothAndEarlierBeforeLater) {
  const std::vector<KerningGroup> groups = {group("round", "OC" + decomposedE, KerningSide::both), group("oLeft", "OQ", KerningSide::left),
                                            group("oLeftToo", "O", KerningSide::left), group("eRight", composedE, KerningSide::right)};
  // O is in three groups. On the left oLeft wins: round is listed earlier but serves both sides
  // and so ranks behind, and oLeftToo comes later. On the right only round offers O.
  const KerningLookupTables tables = PixelFontDocument::kerningLookupTables({}, groups, {});
  EXPECT_EQ(tables.leftClasses.at("O"), "@oLeft");
  EXPECT_EQ(tables.rightClasses.at("O"), "@round");
  EXPECT_EQ(tables.leftClasses.at("C"), "@round");
  EXPECT_EQ(tables.rightClasses.at(composedE), "@eRight");
  // round spells this member decomposed, yet the composed key finds it.
  EXPECT_EQ(tables.leftClasses.at(composedE), "@round");
  // Q belongs to a left group only, so the right table has no entry for it at all.
  EXPECT_FALSE(tables.rightClasses.count("Q"));

  std::vector<KerningGroup> ordered = groups;
  // Orders in place, hence the copy. round moves from first to last, and the one-sided groups keep
  // their listed order.
  KerningGroup::orderForLookup(ordered);
  std::vector<std::string> names;
  for (const KerningGroup& g : ordered) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string>{"oLeft", "oLeftToo", "eRight", "round"}));
}

TEST(KerningLookup, TablesKeepZeroPairsDropZeroClassPairsAndEmptyIsShared) {
  const std::vector<KerningGroup> groups = {group("g", "A", KerningSide::both)};
  // The hand pair AV of 0 must survive, because it can hide a class pair. The class pair of 0 is
  // dropped while building, which lets a less specific one apply.
  const KerningLookupTables tables =
      PixelFontDocument::kerningLookupTables({{"AV", 0}, {"AT", 2}}, groups, {{"@g", "V", 0}, {"@g", "T", 3}});
  EXPECT_EQ(tables.pairs.size(), 2u);
  EXPECT_EQ(tables.classPairs.size(), 1u);
  // The key joins both sides with the control character 0x1F. The escape ends before T only
  // because T is no hex digit; a right side starting with A to F would be read as part of it.
  EXPECT_EQ(tables.classPairs.at("@g\x1FT"), 3);

  // Groups without pairs or class pairs change nothing, exactly like the shared empty record.
  const KerningLookupTables groupsOnly = PixelFontDocument::kerningLookupTables({}, groups, {});
  for (const char* right : {"A", "V", "T"}) {
    EXPECT_EQ(KerningGroup::lookupKerning("A", right, groupsOnly), 0);
    EXPECT_EQ(KerningGroup::lookupKerning("A", right, KerningLookupTables::empty()), 0);
  }
  // Compares addresses: every call has to return the same object.
  EXPECT_EQ(&KerningLookupTables::empty(), &KerningLookupTables::empty());
  EXPECT_TRUE(KerningLookupTables::empty().pairs.empty() && KerningLookupTables::empty().leftClasses.empty());
}

TEST(KerningLookup, MemberListKeepsRepeatsAndSpacesAndCountsCharacters) {
  EXPECT_EQ(group("g", "AAV ", KerningSide::both).memberList(), (std::vector<std::string>{"A", "A", "V", " "}));
  // E and its combining accent are two code points but one member, which keeps its decomposed
  // spelling.
  EXPECT_EQ(group("g", decomposedE + "x", KerningSide::both).memberList(), (std::vector<std::string>{decomposedE, "x"}));
  EXPECT_TRUE(group("g", "", KerningSide::both).memberList().empty());
}

TEST(KerningLookup, SideNames) {
  EXPECT_EQ(kerningSideNamed("left"), KerningSide::left);
  EXPECT_EQ(kerningSideNamed("right"), KerningSide::right);
  EXPECT_EQ(kerningSideNamed("both"), KerningSide::both);
  // Matching is exact; another case or an empty text gives no side instead of a default.
  EXPECT_EQ(kerningSideNamed("Left"), std::nullopt);
  EXPECT_EQ(kerningSideNamed(""), std::nullopt);
}

TEST(KerningLookup, CleanName) {
  // Spaces go from the middle as well as the ends, and if nothing remains the name becomes
  // "group". The limit is 24 characters, not bytes: 30 letters are cut after x, while 23 letters
  // plus a decomposed É fit exactly although they take 26 bytes.
  const std::pair<std::string, std::string> cases[] = {
      {" @diagonal strokes\t", "diagonalstrokes"},
      {"@@ ", "group"},
      {"", "group"},
      {"\xE2\x80\x83wide\xE2\x80\xA8space", "widespace"},  // em space, line separator
      {"abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnopqrstuvwx"},
      {std::string(23, 'a') + decomposedE + "zz", std::string(23, 'a') + decomposedE},  // an accented letter is one character
      {"Gruppe", "Gruppe"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(KerningGroup::cleanName(input), expected) << input;
}

TEST(KerningLookup, UniqueGroupName) {
  std::vector<KerningGroup> groups = {group("group", "", KerningSide::both), group("group2", "", KerningSide::left),
                                      group("Group", "", KerningSide::right)};
  // Numbering starts at 2; "group" and "group2" are taken, so the first free name is "group3".
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName(groups, "group"), "group3");
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName(groups, "fresh"), "fresh");
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName(groups, "GROUP"), "GROUP");  // case matters
  // The id passed last leaves that group out of the comparison, so a group may keep its own name.
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName({groups[0]}, "group", groups[0].id), "group");
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName({groups[2]}, "group"), "group");
  // Canonically equivalent names are the same name.
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName({group(composedE, "", KerningSide::both)}, decomposedE), decomposedE + "2");
  // The digits may take a name beyond 24 characters.
  const std::string long24(24, 'x');
  EXPECT_EQ(PixelFontDocument::uniqueKerningGroupName({group(long24, "", KerningSide::both)}, long24), long24 + "2");
}

TEST(KerningLookup, SplitPairSpec) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  // Without spaces the text must be exactly two characters. With spaces it must have exactly two
  // parts, which may be longer, as "AB" is: "AV " has one part and "A B C" three, so both are
  // refused. A tab does not separate, which leaves "A\tV" as three characters.
  const std::pair<std::string, Split> cases[] = {
      {"AV", Split({"A", "V"})},
      {"T @diagonal", Split({"T", "@diagonal"})},
      {"  T   @diagonal  ", Split({"T", "@diagonal"})},
      {"@a @b", Split({"@a", "@b"})},
      {"AB @g", Split({"AB", "@g"})},
      {composedE + decomposedE, Split({composedE, decomposedE})},
      {"AVA", std::nullopt},
      {"A", std::nullopt},
      {"", std::nullopt},
      {"AV ", std::nullopt},
      {"A B C", std::nullopt},
      {"A\tV", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(KerningGroup::splitPairSpec(input), expected) << "[" << input << "]";
}

TEST(KerningTypes, EqualityAndHashFollowCanonicalEquivalence) {
  const KerningPair a{composedE, "V", -2};
  const KerningPair b{decomposedE, "V", -2};
  EXPECT_EQ(a, b);
  // Equal values must hash alike, or an unordered container could miss a pair spelled the other
  // way.
  EXPECT_EQ(std::hash<KerningPair>{}(a), std::hash<KerningPair>{}(b));
  EXPECT_NE(a, (KerningPair{composedE, "V", -3}));
  EXPECT_NE(a, (KerningPair{"V", composedE, -2}));
}
