/*
 * Checks how a PixelFontDocument edits its kerning: values for plain pairs, pairs that name a
 * group as "@name", and the groups themselves. The fixture fills the document directly or through
 * its methods, runs edits under a clock it advances, and so sees both the new data and whether
 * modifiedAt was stamped. Groups and class pairs are linked by name only, so renaming or removing
 * a group has to rewrite the pair list too. Where the effect matters more than the stored form,
 * the tests ask the lookup what a pair of characters gets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "model_test_support.h"
#include "platform/date.h"

using namespace kadrill;

namespace {

// A document whose clock the test moves by hand: every stamp is visible as a new modifiedAt.
struct KerningFixture : ::testing::Test {
  double seconds = 1000;
  // The order of these members matters: they are initialised from top to bottom, so the seconds
  // exist before the clock reads them and the clock is in place before the document is built. The
  // lambda reads the field at each call, so advancing it moves the time.
  ScopedClock clock{[this] { return Date{seconds}; }};
  PixelFontDocument doc{"Kerning", 8, 11, 2};

  // Runs the edit one second later and tells whether it stamped.
  template <typename Edit>
  bool stamps(Edit&& edit) {
    // The time has to move before the edit. A stamp made within the same second would equal the
    // old one and go unseen.
    seconds += 1;
    const Date before = doc.modifiedAt;
    edit();
    return doc.modifiedAt != before;
  }

  // Appends the group as given, with no cleaning of name or members and no taking of members from
  // other groups. Tests use this to set up states the editing methods would not produce, such as
  // "O O" or two left groups sharing a letter.
  Uuid addGroup(std::string name, std::string members, KerningSide side) {
    KerningGroup group;
    group.name = std::move(name);
    group.members = std::move(members);
    group.side = side;
    doc.kerningGroups.push_back(group);
    return group.id;
  }

  std::int64_t lookup(std::string_view left, std::string_view right) const {
    // The tables are requested anew at each call, so changes a test writes straight into the
    // document count in the next lookup.
    return KerningGroup::lookupKerning(left, right, doc.kerningLookupTables());
  }
};

using test_support::composedE;
using test_support::decomposedE;

}  // namespace

TEST_F(KerningFixture, SetKerningClampsRemovesAndStampsOnlyOnChange) {
  EXPECT_TRUE(stamps([&] { doc.setKerning(10, "A", "V"); }));
  EXPECT_EQ(doc.kerningQuarters, (TextKeyedMap<std::int64_t>{{"AV", 10}}));
  EXPECT_FALSE(stamps([&] { doc.setKerning(10, "A", "V"); }));
  EXPECT_TRUE(stamps([&] { doc.setKerning(40, "A", "V"); }));
  // Values are held within −32 to 32, so 40 is stored as 32. The change test must compare the
  // clamped value, or the 33 below would stamp without altering anything.
  EXPECT_EQ(doc.kerningQuarters.at("AV"), 32);
  EXPECT_FALSE(stamps([&] { doc.setKerning(33, "A", "V"); }));  // clamps to the stored value
  EXPECT_TRUE(stamps([&] { doc.setKerning(-40, "A", "V"); }));
  EXPECT_EQ(doc.kerningQuarters.at("AV"), -32);
  EXPECT_TRUE(stamps([&] { doc.setKerning(0, "A", "V"); }));
  EXPECT_TRUE(doc.kerningQuarters.empty());
  EXPECT_FALSE(stamps([&] { doc.setKerning(0, "A", "V"); }));
  // A pair needs both sides; with an empty one the call neither stores nor stamps.
  EXPECT_FALSE(stamps([&] { doc.setKerning(3, "", "V"); }));
  EXPECT_FALSE(stamps([&] { doc.setKerning(3, "A", ""); }));
  EXPECT_TRUE(doc.kerningQuarters.empty());

  // An equivalent spelling of a stored key edits that entry.
  doc.setKerning(2, composedE, "V");
  doc.setKerning(5, decomposedE, "V");
  EXPECT_EQ(doc.kerningQuarters.size(), 1u);
  // The entry keeps the key it was first stored under; only the value follows the later spelling.
  EXPECT_EQ(doc.kerningQuarters.begin()->first, composedE + "V");
  EXPECT_EQ(doc.kerningQuarters.begin()->second, 5);
  // The smallest 64-bit integer must clamp like any other value. Negating it to get a magnitude
  // would overflow.
  EXPECT_TRUE(stamps([&] { doc.setKerning(std::numeric_limits<std::int64_t>::min(), decomposedE, "V"); }));
  EXPECT_EQ(doc.kerningQuarters.begin()->second, -32);
}

TEST_F(KerningFixture, SetKerningEntryRoutesPlainPairsAndEditsClassPairs) {
  // Neither side starts with "@", so the entry goes to the same map that setKerning edits.
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(2, "A", "V"); }));
  EXPECT_EQ(doc.kerningQuarters.at("AV"), 2);
  EXPECT_TRUE(doc.kerningClassPairs.empty());

  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(-3, "T", "@diagonal"); }));  // no such group: stored all the same
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"T", "@diagonal", -3}}));
  EXPECT_FALSE(stamps([&] { doc.setKerningEntry(-3, "T", "@diagonal"); }));
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(-5, "T", "@diagonal"); }));
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(9, "@a", "@b"); }));
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(-99, "@a", "V"); }));
  // An edited pair keeps its place and new ones are appended. The clamp applies here as well: −99
  // became −32.
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"T", "@diagonal", -5}, {"@a", "@b", 9}, {"@a", "V", -32}}));
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(0, "T", "@diagonal"); }));
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"@a", "@b", 9}, {"@a", "V", -32}}));
  EXPECT_FALSE(stamps([&] { doc.setKerningEntry(0, "T", "@diagonal"); }));
  EXPECT_FALSE(stamps([&] { doc.setKerningEntry(4, "", "@a"); }));
  EXPECT_EQ(doc.kerningQuarters.size(), 1u);

  // Only once a group bears the name does the stored pair reach the lookup.
  doc.setKerningEntry(-3, "T", "@diagonal");
  EXPECT_EQ(lookup("T", "A"), 0);
  addGroup("diagonal", "AVW", KerningSide::right);
  EXPECT_EQ(lookup("T", "A"), -3);
}

TEST_F(KerningFixture, DuplicatedClassPairsAllTakeTheEdit) {
  addGroup("g", "A", KerningSide::right);
  doc.kerningClassPairs = {{"T", "@g", -2}, {"@g", "V", 1}, {"T", "@g", -5}};
  // Of two entries for the same pair the later one decides the lookup, −5 over −2.
  EXPECT_EQ(lookup("T", "A"), -5);

  // Editing only the first match would leave the lookup at −5, so both copies have to take the
  // value.
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(-1, "T", "@g"); }));
  EXPECT_EQ(lookup("T", "A"), -1);
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"T", "@g", -1}, {"@g", "V", 1}, {"T", "@g", -1}}));
  EXPECT_FALSE(stamps([&] { doc.setKerningEntry(-1, "T", "@g"); }));

  // One of them alone holding another value still counts as a change.
  doc.kerningClassPairs[0].quarters = 7;
  // The last copy already holds −1, so the lookup would not change. The edit still has to compare
  // each copy, not just the one in effect.
  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(-1, "T", "@g"); }));
  EXPECT_EQ(doc.kerningClassPairs[0].quarters, -1);

  EXPECT_TRUE(stamps([&] { doc.setKerningEntry(0, "T", "@g"); }));
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"@g", "V", 1}}));
  EXPECT_EQ(lookup("T", "A"), 0);
}

TEST_F(KerningFixture, KerningPairsListTwoCharacterKeysInOrder) {
  // Only keys of exactly two characters are listed: "ABC" and "A" are left out, and the decomposed
  // letter counts as one character. A stored 0 is listed as well.
  doc.kerningQuarters = {{"VA", -2}, {"AV", -4}, {"AT", -1}, {"ABC", 3}, {"A", 1}, {"LT", 0}, {composedE + "V", 2}, {"A" + decomposedE, 5}};
  EXPECT_EQ(doc.kerningPairs(),
            (std::vector<KerningPair>{
                {"A", "T", -1}, {"A", "V", -4}, {"A", decomposedE, 5}, {"L", "T", 0}, {"V", "A", -2}, {composedE, "V", 2}}));
  const Date before = doc.modifiedAt;
  doc.kerningPairs();
  EXPECT_EQ(doc.modifiedAt, before);
}

TEST_F(KerningFixture, GroupContainingPrefersSideSpecificGroups) {
  addGroup("round", "OC", KerningSide::both);
  addGroup("rightO", "OQ", KerningSide::right);
  // The flag asks for the right side. "round" comes first in the list and also holds the letter,
  // but the group made for that side alone wins; "both" is the fallback, as the next check shows.
  EXPECT_EQ(doc.kerningGroupContaining("O", true)->name, "rightO");
  EXPECT_EQ(doc.kerningGroupContaining("O", false)->name, "round");
  EXPECT_EQ(doc.kerningGroupContaining("X", false), std::nullopt);
  doc.kerningGroups.erase(doc.kerningGroups.begin());
  // With "round" erased only the right-hand group still holds O, and it does not serve the left
  // side.
  EXPECT_EQ(doc.kerningGroupContaining("O", false), std::nullopt);
  addGroup("accents", decomposedE, KerningSide::left);
  EXPECT_EQ(doc.kerningGroupContaining(composedE, false)->name, "accents");
  EXPECT_EQ(doc.kerningGroupContaining("E", false), std::nullopt);  // a part of a character is no member
}

TEST_F(KerningFixture, ExpandKerningSide) {
  addGroup("diagonal", "AVW", KerningSide::both);
  addGroup("empty", "", KerningSide::both);
  // A side starting with "@" gives the members of the group so named, and nothing if the group is
  // empty or unknown. Any other text stands for itself.
  EXPECT_EQ(doc.expandKerningSide("@diagonal"), (std::vector<std::string>{"A", "V", "W"}));
  EXPECT_TRUE(doc.expandKerningSide("@empty").empty());
  EXPECT_TRUE(doc.expandKerningSide("@nobody").empty());
  EXPECT_EQ(doc.expandKerningSide("A"), (std::vector<std::string>{"A"}));
}

TEST_F(KerningFixture, RenameFollowsThroughClassPairs) {
  const Uuid diagonal = addGroup("diagonal", "AVW", KerningSide::right);
  addGroup("other", "T", KerningSide::left);
  doc.kerningClassPairs = {{"T", "@diagonal", -3}, {"@diagonal", "@diagonal", 2}, {"@other", "@diagonal", -1}, {"@other", "A", 4}};
  // This key merely looks like a reference to the group. It belongs to the plain pairs, which a
  // rename must leave alone.
  doc.kerningQuarters = {{"@diagonalA", 1}};

  EXPECT_TRUE(stamps([&] { doc.renameKerningGroup(diagonal, "  @Diagonal letters "); }));
  // Spaces and "@" are dropped from the name, inside it as well as at the ends. The references are
  // rewritten with the cleaned name, on either side of a pair.
  EXPECT_EQ(doc.kerningGroups[0].name, "Diagonalletters");
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"T", "@Diagonalletters", -3},
                                                                  {"@Diagonalletters", "@Diagonalletters", 2},
                                                                  {"@other", "@Diagonalletters", -1},
                                                                  {"@other", "A", 4}}));
  EXPECT_EQ(doc.kerningQuarters.count("@diagonalA"), 1u);
  EXPECT_EQ(lookup("T", "A"), -3);

  EXPECT_FALSE(stamps([&] { doc.renameKerningGroup(diagonal, "Diagonalletters"); }));
  // The text differs, but it cleans to the name already stored, so comparison has to come after
  // cleaning.
  EXPECT_FALSE(stamps([&] { doc.renameKerningGroup(diagonal, " @Diagonal letters"); }));
  EXPECT_FALSE(stamps([&] { doc.renameKerningGroup(Uuid::random(), "x"); }));

  // A name another group bears becomes free by a number; the empty text becomes "group".
  EXPECT_TRUE(stamps([&] { doc.renameKerningGroup(diagonal, "other"); }));
  EXPECT_EQ(doc.kerningGroups[0].name, "other2");
  EXPECT_EQ(doc.kerningClassPairs[0], (KerningClassPair{"T", "@other2", -3}));
  EXPECT_EQ(doc.kerningClassPairs[3], (KerningClassPair{"@other", "A", 4}));  // the other group's pairs stay
  doc.renameKerningGroup(diagonal, "");
  EXPECT_EQ(doc.kerningGroups[0].name, "group");
}

TEST_F(KerningFixture, MembersAreCleanedAndExclusivePerSide) {
  const Uuid g = addGroup("g", "AOV", KerningSide::left);
  const Uuid h = addGroup("h", "O", KerningSide::left);
  addGroup("round", "O O", KerningSide::both);
  addGroup("r", "OQ", KerningSide::right);

  // A character belongs to one group per side setting. Both g and h are left groups, so g loses
  // its O; the "both" and right groups do not compete with them.
  EXPECT_TRUE(stamps([&] { doc.setKerningGroupMembers("OQ", h); }));
  EXPECT_EQ(doc.kerningGroups[0].members, "AV");
  EXPECT_EQ(doc.kerningGroups[1].members, "OQ");
  EXPECT_EQ(doc.kerningGroups[2].members, "O O");  // other sides keep theirs, spaces and repeats included
  EXPECT_EQ(doc.kerningGroups[3].members, "OQ");

  // Cleaning drops spaces, the tab, "@" and repeats. The two spellings of the last letter count as
  // a repeat too, and the first one given is kept.
  EXPECT_TRUE(stamps([&] { doc.setKerningGroupMembers(" AVVA@\t" + decomposedE + composedE + " ", g); }));
  EXPECT_EQ(doc.kerningGroups[0].members, "AV" + decomposedE);  // stored as given, not normalised
  EXPECT_TRUE(stamps([&] { doc.setKerningGroupMembers(composedE + "O", h); }));
  // Ownership is decided by equivalence as well: h was given the composed spelling, and g loses
  // its decomposed one.
  EXPECT_EQ(doc.kerningGroups[0].members, "AV");
  EXPECT_EQ(doc.kerningGroups[1].members, composedE + "O");

  // The same members again change no text but stamp; an unknown id does nothing.
  const std::vector<KerningGroup> before = doc.kerningGroups;
  EXPECT_TRUE(stamps([&] { doc.setKerningGroupMembers(composedE + "O", h); }));
  EXPECT_EQ(doc.kerningGroups, before);
  EXPECT_FALSE(stamps([&] { doc.setKerningGroupMembers("Z", Uuid::random()); }));
}

// Members are looked up by hash: a list of tens of thousands takes what its length takes (with a
// scan per member the list below took minutes), and the other group of the side loses every one
// of them.
TEST_F(KerningFixture, ALongMemberListIsTakenWhole) {
  const Uuid g = addGroup("g", "", KerningSide::both);
  addGroup("h", "", KerningSide::both);
  std::string members;
  for (char32_t scalar = 0x20000; scalar < 0x20000 + 60000; ++scalar) members += Unicode::fromScalar(scalar);
  // Each of these characters takes four bytes in UTF-8, so 4000 bytes are the first 1000 of them.
  // The added A is not in the new list and has to survive.
  doc.kerningGroups[1].members = members.substr(0, 4000) + "A";
  // The list is passed twice over, so 120,000 characters must shrink to 60,000 in their first
  // order.
  doc.setKerningGroupMembers(members + members, g);
  EXPECT_TRUE(doc.kerningGroups[0].members == members);  // not printed: 240 kB
  EXPECT_EQ(doc.kerningGroups[1].members, "A");
}

// What a change of a group did to the others, read against the state before it: the members they
// lost, and the class pairs that took effect and take none now.
TEST_F(KerningFixture, AGroupChangeNamesWhatItTookAndThePairsItStranded) {
  using Taken = PixelFontDocument::KerningGroupsChange::Taken;
  // Positions in the list of groups built for each case below; the two must be kept in step.
  constexpr std::size_t round = 0, curvy = 3;
  struct Case {
    const char* what;
    std::size_t changed;  // the group changed
    std::function<void(PixelFontDocument&, const Uuid&)> change;
    std::vector<Taken> taken;
    std::vector<KerningClassPair> stranded;
  };
  const auto members = [](std::string text) {
    // The text is captured by value because the returned function outlives the parameter.
    return [text](PixelFontDocument& d, const Uuid& id) { d.setKerningGroupMembers(text, id); };
  };
  const auto side = [](KerningSide to) { return [to](PixelFontDocument& d, const Uuid& id) { d.setKerningGroupSide(to, id); }; };
  // A pair is stranded when it had an effect before and a side of it has no usable members now. In
  // the fourth case "round" becomes a right group and takes "c" from "tail", which empties it, so
  // T with @tail goes. @round with @round goes because nothing is left for its left side, while T
  // with @round still works. The last case strands nothing: the pair with "spare" is worth 0 and
  // had no effect to lose.
  const Case cases[] = {
      {"members that leave a used group empty", curvy, members("oce"), {{"@round", "oc"}}, {{"T", "@round", -2}, {"@round", "@round", 1}}},
      {"members that leave it one", curvy, members("oe"), {{"@round", "o"}}, {}},
      {"its own members emptied", round, members(" @"), {}, {{"T", "@round", -2}, {"@round", "@round", 1}}},
      {"a side that takes the last member of a used group",
       round,
       side(KerningSide::right),
       {{"@tail", "c"}},
       {{"@round", "@round", 1}, {"T", "@tail", 3}}},
      {"a side that puts its pairs where it is not kept",
       round,
       side(KerningSide::left),
       {},
       {{"T", "@round", -2}, {"@round", "@round", 1}}},
      {"an unused group emptied", curvy, members("z"), {{"@spare", "z"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelFontDocument font{"Kerning", 8, 11, 2};
    font.kerningGroups = {{.id = Uuid::random(), .name = "round", .members = "oc", .side = KerningSide::both},
                          {.id = Uuid::random(), .name = "tail", .members = "c", .side = KerningSide::right},
                          {.id = Uuid::random(), .name = "spare", .members = "z", .side = KerningSide::both},
                          {.id = Uuid::random(), .name = "curvy", .members = "", .side = KerningSide::both}};
    font.kerningClassPairs = {{"T", "@round", -2}, {"@round", "@round", 1}, {"T", "@tail", 3}, {"T", "@spare", 0}};
    const PixelFontDocument before = font;
    const Uuid id = font.kerningGroups[c.changed].id;
    c.change(font, id);
    // The copy keeps the ids of the groups, so the comparison can find the changed group on both
    // sides by the same id.
    const auto effect = font.kerningGroupsChangeSince(before, id);
    // Must stop the test on a mismatch, since the loop below indexes both lists up to the expected
    // size.
    ASSERT_EQ(effect.taken.size(), c.taken.size());
    for (std::size_t i = 0; i < c.taken.size(); ++i) {
      EXPECT_EQ(effect.taken[i].group, c.taken[i].group);
      EXPECT_EQ(effect.taken[i].members, c.taken[i].members);
    }
    EXPECT_EQ(effect.stranded, c.stranded);
  }
}

TEST_F(KerningFixture, SideChangeTakesMembersFromTheNewSide) {
  const Uuid g = addGroup("g", "AV", KerningSide::left);
  addGroup("r", "VW", KerningSide::right);
  addGroup("l", "A", KerningSide::left);
  EXPECT_TRUE(stamps([&] { doc.setKerningGroupSide(KerningSide::right, g); }));
  EXPECT_EQ(doc.kerningGroups[0].side, KerningSide::right);
  EXPECT_EQ(doc.kerningGroups[0].members, "AV");
  // V was held by a group of the side that g moves to, so it changes hands. The left group further
  // down keeps its A, although g has one too.
  EXPECT_EQ(doc.kerningGroups[1].members, "W");
  EXPECT_EQ(doc.kerningGroups[2].members, "A");
  EXPECT_FALSE(stamps([&] { doc.setKerningGroupSide(KerningSide::right, g); }));
  EXPECT_FALSE(stamps([&] { doc.setKerningGroupSide(KerningSide::left, Uuid::random()); }));
}

TEST_F(KerningFixture, RemoveTakesItsClassPairsAlong) {
  const Uuid g = addGroup("g", "A", KerningSide::right);
  addGroup("h", "V", KerningSide::right);
  doc.kerningClassPairs = {{"T", "@g", -2}, {"T", "@h", -3}, {"@g", "@h", -1}, {"L", "@h", 1}};
  doc.kerningQuarters = {{"TA", 2}};
  EXPECT_FALSE(stamps([&] { doc.removeKerningGroup(Uuid::random()); }));
  EXPECT_TRUE(stamps([&] { doc.removeKerningGroup(g); }));
  ASSERT_EQ(doc.kerningGroups.size(), 1u);
  EXPECT_EQ(doc.kerningGroups[0].name, "h");
  // A pair goes if either side names the group, so @g with @h is lost even though h remains. The
  // plain pair TA stays, although A was a member.
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"T", "@h", -3}, {"L", "@h", 1}}));
  EXPECT_EQ(doc.kerningQuarters.size(), 1u);
}

TEST_F(KerningFixture, GroupsWithOneIdActOnTheFirstAndAreRemovedTogether) {
  const Uuid id = addGroup("first", "A", KerningSide::left);
  // Gives two groups the same id, a state in which an edit by id has to settle for one of them.
  doc.kerningGroups.push_back(doc.kerningGroups[0]);
  doc.kerningGroups[1].name = "second";
  doc.kerningGroups[1].members = "AB";
  doc.kerningClassPairs = {{"@first", "V", -1}, {"@second", "V", -2}};

  doc.renameKerningGroup(id, "renamed");
  EXPECT_EQ(doc.kerningGroups[0].name, "renamed");
  EXPECT_EQ(doc.kerningGroups[1].name, "second");
  doc.setKerningGroupSide(KerningSide::both, id);
  EXPECT_EQ(doc.kerningGroups[0].side, KerningSide::both);
  EXPECT_EQ(doc.kerningGroups[1].side, KerningSide::left);

  // The pair stored as @first was rewritten to @renamed above, so the removal has to match the
  // group's current name. The pair of the second group stays, although no group bears that name
  // any more.
  doc.removeKerningGroup(id);
  EXPECT_TRUE(doc.kerningGroups.empty());
  // Only the first group's references go with it.
  EXPECT_EQ(doc.kerningClassPairs, (std::vector<KerningClassPair>{{"@second", "V", -2}}));
}
