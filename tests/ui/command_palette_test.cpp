#include "ui/command_palette.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kadrill;

namespace {

PaletteCommand command(std::string id, std::string title, std::string group = "Library", std::vector<std::string> keywords = {}) {
  return PaletteCommand{std::move(id), std::move(title), std::move(group), "plus", std::nullopt, std::move(keywords), [] {}};
}

std::vector<std::string> ids(const std::vector<PaletteCommand>& commands) {
  std::vector<std::string> out;
  for (const PaletteCommand& c : commands) out.push_back(c.id);
  return out;
}

TEST(CommandPaletteMatchScore, Table) {
  const struct {
    const char* query;
    const char* text;
    std::optional<std::int64_t> score;
  } cases[] = {
      {"sync", "sync with icloud now", 5880},
      {"new", "new font", 5192},
      {"gt", "guides and tips", 2585},
      {"ip", "import project \u2026", 1384},  // greedy: p inside "import", the second word's start is never tried
      {"ks", "kerning", std::nullopt},
      {"ab", "ba", std::nullopt},  // characters in another order
      {"abc", "ab", std::nullopt},
      {"", "anything", 0},
      {"", "", 0},
      {"x", "", std::nullopt},
      // Each of the seven word separators makes the next character a word start (13), others do not (1).
      {"b", "a b", 1297},
      {"b", "a-b", 1297},
      {"b", "a\u2013b", 1297},
      {"b", "a\u2014b", 1297},
      {"b", "a/b", 1297},
      {"b", "a\u00B7b", 1297},
      {"b", "a(b", 1297},
      {"b", "a_b", 97},
      {"b", "a.b", 97},
      {"b", "a\tb", 97},
      {"b", "a)b", 97},
      // Characters are grapheme clusters compared by canonical equivalence, and the text's length
      // counts clusters.
      {"e\u0301", "\u00E9t\u00E9", 3797},  // 13 + 25 prefix, 3 characters
      {"t", "e\u0301t", 98},               // the t follows one character, not two
      {"e", "e\u0301", std::nullopt},      // an e with a mark is another character
      {"x", "\U0001F1E9\U0001F1EAx", 98},  // a flag is one character
      {"a", "a\u0300", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandPalette::matchScore(c.query, c.text), c.score) << '"' << c.query << "\" in \"" << c.text << '"';
  }

  // A text equal to an n-character query without separators: every hit after the first follows
  // its predecessor directly.
  for (const std::string text : {"a", "ab", "font", "settings", "abcdefghijklmnopqrstuvwxyz", "\u00E9t\u00E9"}) {
    const auto n = static_cast<std::int64_t>(text == "\u00E9t\u00E9" ? 3 : text.size());
    EXPECT_EQ(CommandPalette::matchScore(text, text), (13 + 7 * (n - 1) + 25) * 100 - n) << text;
  }
}

// Two scopes: "library" with l1, l2 and "font" with f1, f2.
struct TwoScopes : testing::Test {
  CommandPalette palette;
  Uuid library = Uuid::random(), font = Uuid::random();
  void SetUp() override {
    palette.registerScope("library", library, {command("l1", "Sync Now"), command("l2", "New Font")});
    palette.registerScope("font", font, {command("f1", "Export Font", "Font"), command("f2", "Settings", "Font")});
  }
};

TEST_F(TwoScopes, BlankQueryListsEveryCommandInExactReverse) {
  EXPECT_EQ(ids(palette.allCommands()), (std::vector<std::string>{"l1", "l2", "f1", "f2"}));
  for (const char* query : {"", " ", " \t\r\n\u3000\u2028 ", "\u0301"}) {
    EXPECT_EQ(ids(palette.results(query)), (std::vector<std::string>{"f2", "f1", "l2", "l1"})) << '"' << query << '"';
  }
}

TEST_F(TwoScopes, CaseAndDiacriticsDoNotMatter) {
  palette.registerScope("editor", Uuid::random(), {command("e1", "R\u00E9sum\u00E9", "Editor"), command("e2", "Cafe", "Editor")});
  // "É" finds a plain e, "e" + U+0301 and "é" find "é", and each with the same score as "e".
  const std::vector<std::string> plain = ids(palette.results("e"));
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "e2"), plain.end());
  for (const char* query : {"\u00C9", "e\u0301", "\u00E9", "E", " e\n"}) EXPECT_EQ(ids(palette.results(query)), plain) << query;
  EXPECT_EQ(ids(palette.results("r\u00E9s")), (std::vector<std::string>{"e1"}));
  EXPECT_EQ(ids(palette.results("RESUME")), (std::vector<std::string>{"e1"}));

  // Capitals score as small letters, so the order is the same, not just the set.
  for (const char* query : {"font", "sn", "set"}) {
    std::string upper = query;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    EXPECT_EQ(ids(palette.results(upper)), ids(palette.results(query))) << query;
  }
}

TEST_F(TwoScopes, OrderIsBestScoreFirstThenRegistryOrder) {
  // "font": f1 and f2 tie by their group "Font" (5896), so they keep registry order, before l2's
  // title "New Font" (3392); f1's own title "Export Font" (3389) does not count.
  EXPECT_EQ(ids(palette.results("font")), (std::vector<std::string>{"f1", "f2", "l2"}));
  // Letters in another order miss.
  EXPECT_EQ(ids(palette.results("cnys")), std::vector<std::string>{});
  EXPECT_EQ(ids(palette.results("sync")), (std::vector<std::string>{"l1"}));
}

TEST(CommandPaletteResults, KeywordAndGroupMatchesAreListedWithThatTextsScore) {
  CommandPalette palette;
  palette.registerScope("library", Uuid::random(),
                        {command("sound", "Play launch sound", "Audio"), command("open", "Open", "Library", {"unused", "launch"}),
                         command("grouped", "Zoom", "Laundry")});
  // "lau": "launch" as a keyword (13 + 7 + 7 + 25 prefix) beats the title whose l comes in "play";
  // the group "Laundry" starts with it too but is one character longer.
  EXPECT_EQ(ids(palette.results("lau")), (std::vector<std::string>{"open", "grouped", "sound"}));
  EXPECT_EQ(ids(palette.results("laundry")), (std::vector<std::string>{"grouped"}));
}

TEST(CommandPaletteResults, EqualScoresKeepRegistryOrder) {
  CommandPalette palette;
  palette.registerScope("library", Uuid::random(), {command("a", "Same"), command("b", "Other"), command("c", "Same")});
  palette.registerScope("font", Uuid::random(), {command("d", "Same"), command("a", "Same")});
  EXPECT_EQ(ids(palette.results("same")), (std::vector<std::string>{"a", "c", "d", "a"}));
  EXPECT_EQ(ids(palette.results("s")), (std::vector<std::string>{"a", "c", "d", "a"}));  // "Other" holds no s
}

TEST(CommandPaletteResults, FollowEveryRegistrationOfAScopeAndPointIntoTheScopes) {
  CommandPalette palette;
  const Uuid owner = Uuid::random();
  palette.registerScope("font", owner, {command("g1", "Glyph \u00E9"), command("g2", "Glyph e"), command("x", "Export", "Caf\u00E9")});
  palette.registerScope("library", Uuid::random(), {command("l1", "Sync Now")});
  // The texts are folded once and searched by every later query.
  EXPECT_EQ(ids(palette.results("glyph e")), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_EQ(ids(palette.results("cafe")), std::vector<std::string>{"x"});

  // The same scope registered again with other texts is searched with its new texts, also when
  // only a keyword or the group changed.
  palette.registerScope("font", owner, {command("g1", "Glyph \u00E9", "Font", {"accent"}), command("x", "Export", "Fonts")});
  EXPECT_EQ(ids(palette.results("glyph e")), std::vector<std::string>{"g1"});
  EXPECT_EQ(ids(palette.results("accent")), std::vector<std::string>{"g1"});
  EXPECT_EQ(ids(palette.results("cafe")), std::vector<std::string>{});
  EXPECT_EQ(ids(palette.results("fonts")), std::vector<std::string>{"x"});
  // A scope that goes and comes back (to the end) is searched anew as well.
  palette.unregister("font", owner);
  EXPECT_EQ(ids(palette.results("n")), std::vector<std::string>{"l1"});
  palette.registerScope("font", owner, {command("n1", "New")});
  EXPECT_EQ(ids(palette.results("n")), (std::vector<std::string>{"n1", "l1"}));

  // matches() lists the same commands as results(), as the scopes hold them.
  for (const char* query : {"", "n", "sync", "zz"}) {
    const std::vector<const PaletteCommand*> matched = palette.matches(query);
    const std::vector<PaletteCommand> results = palette.results(query);
    ASSERT_EQ(matched.size(), results.size()) << query;
    for (std::size_t i = 0; i < matched.size(); ++i) {
      EXPECT_EQ(matched[i]->id, results[i].id) << query;
      bool inScopes = false;
      for (const CommandPalette::Scope& scope : palette.scopes())
        for (const PaletteCommand& held : scope.commands) inScopes = inScopes || &held == matched[i];
      EXPECT_TRUE(inScopes) << query;
    }
  }
}

TEST(CommandPaletteRegistry, Table) {
  enum Op { registerScope, unregister };
  struct Step {
    Op op;
    const char* scope;
    char owner;
    std::vector<std::string> commands = {};
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> scopes;  // "id owner: command ids"
  } cases[] = {
      {"new scopes go to the end",
       {{registerScope, "library", 'A', {"l1"}}, {registerScope, "font", 'B', {"f1"}}},
       {"library A: l1", "font B: f1"}},
      {"a replaced scope keeps its place and takes the new owner and commands",
       {{registerScope, "library", 'A', {"l1"}}, {registerScope, "font", 'B', {"f1"}}, {registerScope, "library", 'C', {"l2", "l3"}}},
       {"library C: l2 l3", "font B: f1"}},
      {"a stale owner's unregister removes nothing",
       {{registerScope, "library", 'A', {"l1"}}, {registerScope, "library", 'C', {"l2"}}, {unregister, "library", 'A'}},
       {"library C: l2"}},
      {"the owner's unregister removes its scope, the rest keep their order",
       {{registerScope, "library", 'A', {"l1"}},
        {registerScope, "font", 'B', {"f1"}},
        {registerScope, "editor", 'D', {"e1"}},
        {unregister, "font", 'B'}},
       {"library A: l1", "editor D: e1"}},
      {"removed and registered again goes to the end",
       {{registerScope, "library", 'A', {"l1"}},
        {registerScope, "font", 'B', {"f1"}},
        {unregister, "library", 'A'},
        {registerScope, "library", 'A', {"l1"}}},
       {"font B: f1", "library A: l1"}},
      {"unregistering an id not registered changes nothing",
       {{registerScope, "library", 'A', {"l1"}}, {unregister, "font", 'A'}},
       {"library A: l1"}},
      {"an owner's unregister is by scope id",
       {{registerScope, "library", 'A', {"l1"}}, {registerScope, "font", 'A', {"f1"}}, {unregister, "font", 'A'}},
       {"library A: l1"}},
      {"an empty list is a scope too", {{registerScope, "library", 'A', {}}}, {"library A:"}},
  };
  std::map<char, Uuid> owners;
  for (char name : std::string("ABCD")) owners[name] = Uuid::random();
  for (const auto& c : cases) {
    CommandPalette palette;
    QSignalSpy changes(&palette, &CommandPalette::scopesChanged);
    for (const Step& step : c.steps) {
      if (step.op == registerScope) {
        std::vector<PaletteCommand> commands;
        for (const std::string& id : step.commands) commands.push_back(command(id, id));
        palette.registerScope(step.scope, owners.at(step.owner), commands);
      } else {
        palette.unregister(step.scope, owners.at(step.owner));
      }
    }
    std::vector<std::string> scopes;
    for (const CommandPalette::Scope& scope : palette.scopes()) {
      char owner = '?';
      for (const auto& [name, uuid] : owners) {
        if (uuid == scope.owner) owner = name;
      }
      std::string line = scope.id + ' ' + owner + ":";
      for (const PaletteCommand& command : scope.commands) line += ' ' + command.id;
      scopes.push_back(line);
    }
    EXPECT_EQ(scopes, c.scopes) << c.name;
    // Every call notifies, also one that changes nothing.
    EXPECT_EQ(changes.count(), static_cast<int>(c.steps.size())) << c.name;
  }
}

TEST(CommandPaletteRegistry, DuplicateIdsAreBothListedAndLookupTakesTheEarlierScope) {
  CommandPalette palette;
  palette.registerScope("library", Uuid::random(), {command("lib.sync", "Sync Now", "Library")});
  palette.registerScope("font", Uuid::random(), {command("lib.sync", "Sync Font", "Font"), command("lib.sync", "Sync Again", "Font")});
  const std::vector<PaletteCommand> all = palette.allCommands();
  ASSERT_EQ(all.size(), 3u);
  const auto found = std::find_if(all.begin(), all.end(), [](const PaletteCommand& c) { return c.id == "lib.sync"; });
  EXPECT_EQ(found->title, "Sync Now");
  EXPECT_EQ(palette.results("sync").size(), 3u);
  EXPECT_EQ(palette.results("").size(), 3u);
}

TEST(CommandPaletteRegistry, PresentedFlagStartsFalseAndSignalsChanges) {
  CommandPalette palette;
  EXPECT_FALSE(palette.isPresented());
  EXPECT_TRUE(palette.scopes().empty());
  QSignalSpy presented(&palette, &CommandPalette::isPresentedChanged);
  palette.setPresented(true);
  palette.setPresented(true);
  palette.setPresented(false);
  ASSERT_EQ(presented.count(), 2);
  EXPECT_EQ(presented.at(0).at(0).toBool(), true);
  EXPECT_EQ(presented.at(1).at(0).toBool(), false);
}

}  // namespace

// A family of glyph commands as the font home registers it, over `keys`.
PaletteCommandFamily glyphFamily(std::vector<std::string> keys, int* asked = nullptr, std::vector<std::string>* ran = nullptr) {
  return {"glyph.", "Glyph ", "Font", "square.grid.3x3", {"glyph", "letter"},
          [keys, asked] {
            if (asked) ++*asked;
            return keys;
          },
          [ran](const std::string& key) {
            if (ran) ran->push_back(key);
          }};
}

// A scope of two commands of its own and a family of two glyph commands, after a "library"
// scope; `asked` counts the calls for the family's keys.
struct FamilyScope : testing::Test {
  CommandPalette palette;
  int asked = 0;
  std::vector<std::string> ran;
  void SetUp() override {
    palette.registerScope("library", Uuid::random(), {command("l1", "Sync Now")});
    palette.registerScope("font", Uuid::random(), {command("f1", "Export", "Font"), command("f2", "Settings", "Font")},
                          glyphFamily({"a", "b"}, &asked, &ran));
  }
};

TEST_F(FamilyScope, KeysAreAskedForOnceWhenFirstReadAndMembersFollowTheScopesOwnCommands) {
  // Looking up ids outside the prefix asks for nothing, also where none is found.
  EXPECT_EQ(palette.firstCommand("f2")->title, "Settings");
  EXPECT_EQ(palette.firstCommand("l1")->title, "Sync Now");
  EXPECT_FALSE(palette.firstCommand("font.export"));
  EXPECT_EQ(asked, 0);

  EXPECT_EQ(ids(palette.results("")), (std::vector<std::string>{"glyph.b", "glyph.a", "f2", "f1", "l1"}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ids(palette.results("glyph b")), std::vector<std::string>{"glyph.b"});
  const PaletteCommand b = *palette.firstCommand("glyph.b");
  EXPECT_EQ(b.title, "Glyph b");
  EXPECT_EQ(b.group, "Font");
  EXPECT_EQ(b.symbol, "square.grid.3x3");
  EXPECT_EQ(b.keywords, (std::vector<std::string>{"b", "glyph", "letter"}));
  b.run();
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
  EXPECT_FALSE(palette.firstCommand("glyph.c"));
  EXPECT_EQ(ids(palette.allCommands()), (std::vector<std::string>{"l1", "f1", "f2", "glyph.a", "glyph.b"}));
  EXPECT_EQ(asked, 1);
  // Made into commands of the scope, the members are searched as they were.
  EXPECT_EQ(ids(palette.results("glyph b")), std::vector<std::string>{"glyph.b"});
}

TEST_F(FamilyScope, EveryWayOfReadingAsksForTheKeys) {
  const std::vector<std::function<bool(const CommandPalette&)>> reads = {
      [](const CommandPalette& p) { return p.firstCommand("glyph.b").has_value(); },
      [](const CommandPalette& p) { return p.results("gly").size() == 2; },
      [](const CommandPalette& p) { return p.search("").size() == 5; },
      [](const CommandPalette& p) { return p.matches("").size() == 5; },
      [](const CommandPalette& p) { return p.allCommands().size() == 5; },
      [](const CommandPalette& p) { return p.scopes().back().commands.size() == 4; },
  };
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SetUp();  // registers the scope again: the keys are to be asked for anew
    asked = 0;
    EXPECT_TRUE(reads[i](palette)) << i;
    EXPECT_EQ(asked, 1) << i;
  }
}

TEST_F(FamilyScope, RegisteringAgainDropsTheMembersAndTheirSearchTexts) {
  EXPECT_EQ(ids(palette.results("glyph")), (std::vector<std::string>{"glyph.a", "glyph.b"}));
  const Uuid owner = palette.scopes().back().owner;
  palette.registerScope("font", owner, {command("f1", "Export", "Font")}, glyphFamily({"c"}));
  EXPECT_EQ(ids(palette.results("glyph")), std::vector<std::string>{"glyph.c"});
  palette.registerScope("font", owner, {command("f1", "Export", "Font")});
  EXPECT_EQ(ids(palette.results("glyph")), std::vector<std::string>{});
  // Unregistered before they were read: their keys are never asked for.
  palette.registerScope("font", owner, {}, glyphFamily({}, &asked));
  palette.unregister("font", owner);
  EXPECT_EQ(ids(palette.results("")), std::vector<std::string>{"l1"});
  EXPECT_EQ(asked, 1);  // the first registration's, read above
}

// A family finds what the same commands made one by one find, in the same order: keys that fold
// (capitals, accents, ß, a ligature, a decomposed letter), keys that begin with a mark or a
// spacing vowel sign (the title's space and the key's first character are one cluster), Hangul,
// ideographs and a key of two characters.
TEST(CommandPaletteFamily, FindsWhatTheCommandsMadeOneByOneFind) {
  const std::vector<std::string> keys = {"a", "A", "g", "G", "\u00C9", "e", "\u00DF", "s", "\uFB01", "e\u0301", "\u0301", "\u0903",
                                         "\u200D", "\uAC01", "\u4E00", "\u0915\u093F", "l", "(", "-", " ", "y"};
  CommandPalette family, plain;
  for (CommandPalette* palette : {&family, &plain})
    palette->registerScope("library", Uuid::random(), {command("l1", "Glyph tips", "Library", {"letters"})});
  family.registerScope("font", Uuid::random(), {command("f1", "Export", "Font")}, glyphFamily(keys));
  std::vector<PaletteCommand> made = {command("f1", "Export", "Font")};
  const PaletteCommandFamily members = glyphFamily(keys);
  for (const std::string& key : keys) made.push_back(members.member(key));
  plain.registerScope("font", Uuid::random(), made);

  for (const char* query : {"", "g", "G", "glyph", "Glyph ", "glyph e", "glyph \u00E9", "e", "\u00E9", "ss", "glyph ss", "fi", "\uFB01",
                            "\u0301", "glyph \u0301", "\u0903", "glyph \u0903", "\uAC01", "\u4E00", "\u0915", "l", "le", "ga", "gy",
                            "font", "letter", "glyph (", "-", "yph", "zz"}) {
    const std::vector<PaletteCommand> found = family.results(query);
    EXPECT_EQ(ids(found), ids(plain.results(query))) << query;
    for (const PaletteCommand& command : found) {
      if (!command.id.starts_with("glyph.")) continue;
      EXPECT_EQ(command.title, "Glyph " + command.id.substr(6)) << query;
    }
  }
}
