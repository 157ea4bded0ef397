// Kerning pairs and groups through the command line and the MCP tools.

#include <gtest/gtest.h>

#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::runCaptured;

// These tests run the command line and the tool calls against small font files, then check the
// printed text, the exit status and the document read back from disk. Each test builds its own
// file and mostly works through a table of cases. In several tables the cases share one file, so a
// row starts from what the row before it stored, and reordering rows changes the expected output.
// Refusals are checked by comparing the bytes of the file before and after. The later tests cover
// the link between groups and pairs: a group has a side, and changes that would leave a pair
// without effect are refused.
class KerningCommands : public testing::ToolTest {};

// Amounts end up as whole quarters of a cell, held between -32 and 32, and the printed number is
// the stored one, not the one typed. A result of 0 removes the pair instead of storing a zero.
TEST_F(KerningCommands, KernSetsAPairAndPrintsTheStoredQuarters) {
  std::string path = font("kern.json");
  struct Case {
    // Appended after "kern" and the path, so a row lists just what varies between the cases.
    std::vector<std::string> options;
    std::string out;
    std::optional<std::int64_t> stored;  // under the key AV
  };
  // The rows run in order on one file. Cells are multiplied by four and rounded, halves away from
  // zero: 0.125 is 0.5 quarters and stores 1, 0.3 is 1.2 and stores 1, 0.1 is 0.4 and stores 0.
  // The words "the pair was removed" appear when the earlier row left a pair behind, which is why
  // the two zero rows in the middle print differently.
  const Case cases[] = {
      {{"--pair", "AV", "--quarters", "-2"}, "AV: -2 quarters\n", -2},
      {{"--pair", "AV", "--quarters", "40"}, "AV: 32 quarters\n", 32},
      {{"--pair", "AV", "--cells", "0.125"}, "AV: 1 quarters\n", 1},
      {{"--pair", "AV", "--cells", "-0.125"}, "AV: -1 quarters\n", -1},
      {{"--pair", "AV", "--cells", "0x1p-1"}, "AV: 2 quarters\n", 2},
      {{"--pair", "AV", "--cells", "1e300"}, "AV: 32 quarters\n", 32},  // saturates, never overflows
      {{"--pair", "AV", "--quarters", "-9223372036854775808"}, "AV: -32 quarters\n", -32},
      {{"--pair", " A  V ", "--quarters", "0"}, " A  V : 0 quarters, the pair was removed\n", std::nullopt},
      {{"--pair", "AV", "--quarters", "0"}, "AV: 0 quarters\n", std::nullopt},  // nothing to remove, still written
      {{"--pair", "AV", "--cells", "0.3"}, "AV: 1 quarters\n", 1},
      {{"--pair", "AV", "--cells", "0.1"}, "AV: 0 quarters, the pair was removed\n", std::nullopt},  // rounds away
      {{"--pair", "AV", "--cells", "-0.1"}, "AV: 0 quarters\n", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"kern", path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    PixelFontDocument document = read(path);
    // The lookup uses AV even for the row typed as " A  V ": the output echoes the pair as it was
    // given, while the stored key has no spaces.
    auto found = document.kerningQuarters.find("AV");
    // A missing key becomes nullopt, so a removed pair is told apart from one stored with the
    // value 0.
    EXPECT_EQ(found != document.kerningQuarters.end() ? std::optional<std::int64_t>(found->second) : std::nullopt, c.stored) << c.out;
  }
  // A class pair reports the same way.
  ASSERT_EQ(runCaptured({"group", path, "--name", "round", "--members", "OQ"}).status, 0);
  // Here -0.6 cells is -2.4 quarters and rounds to -2. The next call gives 0.48 quarters, which
  // rounds to 0 and takes the class pair out again.
  EXPECT_EQ(runCaptured({"kern", path, "--pair", "T @round", "--cells", "-0.6"}).out, "T @round: -2 quarters\n");
  EXPECT_EQ(runCaptured({"kern", path, "--pair", "T @round", "--cells", "0.12"}).out, "T @round: 0 quarters, the pair was removed\n");
  EXPECT_TRUE(read(path).kerningClassPairs.empty());
}

// Several rows break more than one rule, and the message shows which check comes first: the file,
// then the shape of the pair, then the amount, then whether the group exists.
TEST_F(KerningCommands, KernRefusesInTheOrderOfItsChecksAndWritesNothing) {
  std::string path = font("refuse.json");
  // Taken once before the loop, so a write by any of the refused rows would show in the comparison
  // at the end.
  const std::string before = bytes(path);
  const std::string pairMessage = "Error: --pair needs two characters (\"AV\") or two tokens separated by a space (\"T @diagonal\")\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // "A B C" has no amount either, yet the pair message wins; "T @diagonal" without an amount asks
  // for the amount before it looks for the group. Infinity and NaN count as no amount at all,
  // unlike a huge finite number, which is limited to 32. A zero amount does not excuse an unknown
  // group.
  const Case cases[] = {
      {{"kern"}, "Error: no file given\n"},
      {{"kern", path, "--pair", "AVW", "--quarters", "1"}, pairMessage},
      {{"kern", path, "--pair", "A B C"}, pairMessage},
      {{"kern", path, "--pair", "T @diagonal"}, "Error: give --quarters or --cells\n"},
      {{"kern", path, "--pair", "AV", "--cells", "inf"}, "Error: give --quarters or --cells\n"},
      {{"kern", path, "--pair", "AV", "--cells", "nan"}, "Error: give --quarters or --cells\n"},
      {{"kern", path, "--pair", "T @diagonal", "--quarters", "0"},
       "Error: There is no group @diagonal \u2014 create it with \u201Cgroup\u201D\n"},
  };
  for (const Case& c : cases) {
    auto result = runCaptured(c.arguments);
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(bytes(path), before);
}

// Without --pair the command lists, even when an amount is given. Groups are listed along with the
// pairs, and a font that has groups but no pairs still gets the "No kerning pairs" line after
// them.
TEST_F(KerningCommands, TheListingShowsPairsClassPairsAndGroups) {
  std::string path = font("list.json");
  EXPECT_EQ(runCaptured({"kern", path}).out, "No kerning pairs\n");
  ASSERT_EQ(runCaptured({"group", path, "--name", "diagonal", "--members", "AVW", "--side", "both"}).status, 0);
  const std::string before = bytes(path);
  // The stray --quarters 3 has no pair to apply to, so it is ignored and not reported as an error.
  EXPECT_EQ(runCaptured({"kern", path, "--quarters", "3"}).out, "@diagonal\tboth\tAVW\nNo kerning pairs\n");
  EXPECT_EQ(bytes(path), before);  // a listing writes nothing

  // The first element names its type so that the bare braces after it can be converted to the same
  // type. The plain pairs go in as Ta, AV, AB on purpose: the listing below has them sorted, which
  // an already sorted input would not show.
  for (auto [pair, quarters] : {std::pair{"Ta", "-3"}, {"AV", "-2"}, {"AB", "4"}, {"@diagonal @diagonal", "1"}, {"T @diagonal", "-5"}}) {
    ASSERT_EQ(runCaptured({"kern", path, "--pair", pair, "--quarters", quarters}).status, 0) << pair;
  }
  // Four quarters make one cell, so -3 quarters is shown as -0.75 cells. Plain pairs come first,
  // then class pairs, then the groups.
  EXPECT_EQ(runCaptured({"kern", path}).out,
            "AB\t4 quarters\t(1.0 cells)\nAV\t-2 quarters\t(-0.5 cells)\nTa\t-3 quarters\t(-0.75 cells)\n"
            "@diagonal @diagonal\t1 quarters\t(0.25 cells)\nT @diagonal\t-5 quarters\t(-1.25 cells)\n@diagonal\tboth\tAVW\n");
}

// The tool differs from the command at the limits: a value beyond 8 cells, which is 32 quarters,
// is refused here, where the command stores the nearest allowed amount.
TEST_F(KerningCommands, SetKerningTakesCellsWithinEightAndReportsWhatItStored) {
  std::string path = font("tool.json");
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "AV"}, {"cells", 1}}).text, "AV: 1.0 cells");
  EXPECT_EQ(read(path).kerningQuarters.at("AV"), 4);
  // Both spellings reach the same entry: "A V" overwrites the 4 quarters stored under AV with -2,
  // while the answer repeats the spelling of the call.
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "A V"}, {"cells", -0.5}}).text, "A V: -0.5 cells");
  EXPECT_EQ(read(path).kerningQuarters.at("AV"), -2);
  // The answer is what was stored: the value rounded to quarters, and a removal said as one.
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "AV"}, {"cells", 0.3}}).text, "AV: 0.25 cells");
  // 0.1 cells is 0.4 quarters and rounds to 0, so the pair stored just before goes away. Repeating
  // the call finds nothing to remove, and the answer then drops the remark.
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "AV"}, {"cells", 0.1}}).text, "AV: 0.0 cells, the pair was removed");
  EXPECT_FALSE(read(path).kerningQuarters.contains("AV"));
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "AV"}, {"cells", 0.1}}).text, "AV: 0.0 cells");
  // Puts a pair back before the snapshot, so the refused calls below run against a file that has a
  // value for AV they could have damaged.
  EXPECT_EQ(callTool("set_kerning", {{"path", path}, {"pair", "AV"}, {"cells", -0.5}}).text, "AV: -0.5 cells");
  const std::string before = bytes(path);
  struct Case {
    MCPService::Object arguments;
    std::string text;
  };
  // The row with "T @round" and no cells shows that the amount is checked before the group. With
  // an amount present, the same pair gets as far as the missing group.
  const Case cases[] = {
      {{{"path", path}, {"pair", "AV"}, {"cells", 8.5}}, "Error: \u201Ccells\u201D is -8 to 8"},
      {{{"path", path}, {"pair", "AV"}, {"cells", -9}}, "Error: \u201Ccells\u201D is -8 to 8"},
      {{{"path", path}, {"pair", "AV"}, {"cells", 1e300}}, "Error: \u201Ccells\u201D is -8 to 8"},
      {{{"path", path}, {"pair", "AV"}}, "Error: \u201Ccells\u201D is missing"},
      {{{"path", path}, {"pair", "AVW"}, {"cells", 1}},
       "Error: \u201Cpair\u201D needs two characters (\"AV\") or two tokens separated by a space (\"T @diagonal\")"},
      {{{"path", path}, {"pair", "T @round"}}, "Error: \u201Ccells\u201D is missing"},
      {{{"path", path}, {"pair", "T @round"}, {"cells", 1}},
       "Error: There is no group @round \u2014 create it with set_kerning_group first"},
  };
  for (const Case& c : cases) {
    auto result = callTool("set_kerning", c.arguments);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, c.text);
  }
  EXPECT_EQ(bytes(path), before);
}

// A name that matches an existing group changes that group; otherwise a new one is made under a
// cleaned-up name. The steps build on each other, and the listing after the loop checks their
// combined result.
TEST_F(KerningCommands, GroupCreatesChangesAndRemoves) {
  std::string path = font("groups.json");
  EXPECT_EQ(runCaptured({"group", path}).out, "No groups\n");
  struct Step {
    std::vector<std::string> options;
    std::string out;
  };
  // Stored names lose spaces and leading @ signs, are cut to 24 characters, fall back to "group"
  // when nothing is left, and get a number when taken. Members lose their spaces. A character
  // belongs to one group per side: left2 takes B from left1, and diagonal takes A once it becomes
  // a left group. While diagonal was kept for both sides, it and left1 could both hold A.
  const Step steps[] = {
      {{"--name", "@diagonal", "--members", "A V W"}, "@diagonal\tboth\tAVW\n"},
      {{"--name", "my group"}, "@mygroup\tboth\t\n"},
      {{"--name", "my group"}, "@mygroup2\tboth\t\n"},  // "my group" names no group: a second one
      {{"--name", "@"}, "@group\tboth\t\n"},
      {{"--name", "@@x"}, "@x\tboth\t\n"},
      {{"--name", "abcdefghijklmnopqrstuvwxyz1234"}, "@abcdefghijklmnopqrstuvwx\tboth\t\n"},
      {{"--name", "left1", "--members", "AB", "--side", "left"}, "@left1\tleft\tAB\n"},
      {{"--name", "left2", "--members", "BC", "--side", "left"}, "@left2\tleft\tBC\n"},
      {{"--name", "diagonal"}, "@diagonal\tboth\tAVW\n"},                    // neither side nor members: unchanged
      {{"--name", "diagonal", "--side", "left"}, "@diagonal\tleft\tAVW\n"},  // takes A from left1
  };
  for (const Step& step : steps) {
    std::vector<std::string> arguments{"group", path};
    arguments.insert(arguments.end(), step.options.begin(), step.options.end());
    auto result = runCaptured(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, step.out);
  }
  // left1 started with AB and is now empty but still listed: losing its members does not delete a
  // group. No pair used it, so nothing stood in the way.
  EXPECT_EQ(runCaptured({"group", path}).out,
            "@diagonal\tleft\tAVW\n@mygroup\tboth\t\n@mygroup2\tboth\t\n@group\tboth\t\n@x\tboth\t\n@abcdefghijklmnopqrstuvwx\tboth\t\n"
            "@left1\tleft\t\n@left2\tleft\tBC\n");

  ASSERT_EQ(runCaptured({"kern", path, "--pair", "@diagonal T", "--quarters", "-2"}).status, 0);
  ASSERT_EQ(runCaptured({"kern", path, "--pair", "AV", "--quarters", "-2"}).status, 0);
  // Removal is handled before the side is looked at, so the invalid "sideways" does no harm here,
  // while the same value without --remove is refused further down.
  auto removed = runCaptured({"group", path, "--name", "diagonal", "--remove", "--side", "sideways"});
  EXPECT_EQ(removed.out, "@diagonal removed\n");
  PixelFontDocument document = read(path);
  // Removing a group takes the class pairs that name it along, here "@diagonal T". The plain pair
  // AV stays, although both characters were members of the group.
  EXPECT_TRUE(document.kerningClassPairs.empty());
  EXPECT_EQ(document.kerningQuarters.size(), 1u);

  const std::string before = bytes(path);
  EXPECT_EQ(runCaptured({"group", path, "--name", "diagonal", "--remove"}).err, "Error: There is no group @diagonal\n");
  EXPECT_EQ(runCaptured({"group", path, "--name", "x", "--side", "sideways"}).err, "Error: --side is left, right or both\n");
  EXPECT_EQ(runCaptured({"group"}).err, "Error: no file given\n");
  EXPECT_EQ(bytes(path), before);
}

// An argument of the wrong JSON type counts as not given, so the number 3 as a side and the string
// "true" as remove change nothing. A string that is not a known side is still an error.
TEST_F(KerningCommands, SetKerningGroupReadsOnlyTheTypesItExpects) {
  std::string path = font("toolgroups.json");
  // An empty members string is a given value and creates an empty group. Leaving members out
  // altogether would be a lookup of an existing group.
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "round"}, {"members", ""}}).text, "@round (both): empty");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "@diagonal"}, {"members", "AVWY"}}).text, "@diagonal (both): AVWY");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"side", 3}}).text, "@diagonal (both): AVWY");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"remove", "true"}}).text, "@diagonal (both): AVWY");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"side", "up"}}).text,
            "Error: \u201Cside\u201D is left, right or both");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"remove", true}}).text, "@diagonal removed");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"remove", true}}).text,
            "Error: There is no group @diagonal");
  EXPECT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", ""}}).text, "Error: \u201Cname\u201D is missing");
  // The group that remains is round; diagonal was created, survived the ignored arguments and was
  // then removed.
  EXPECT_EQ(read(path).kerningGroups.size(), 1u);
}

// This is where the tool parts from the command: "group --name" with an unknown name creates the
// group, while the tool given a name alone answers with an error.
TEST_F(KerningCommands, SetKerningGroupWithOnlyANameReadsAndWritesNothing) {
  std::string path = font("readgroups.json");
  ASSERT_EQ(callTool("set_kerning_group", {{"path", path}, {"name", "diagonal"}, {"members", "AVW"}, {"side", "left"}}).text,
            "@diagonal (left): AVW");
  const std::string before = bytes(path);
  // A null members, a numeric side and a false remove all leave the call a plain read, so none of
  // them clears the members or creates round.
  const std::pair<MCPService::Object, std::string> reads[] = {
      {{{"path", path}, {"name", "diagonal"}}, "@diagonal (left): AVW"},
      {{{"path", path}, {"name", "@diagonal"}}, "@diagonal (left): AVW"},
      {{{"path", path}, {"name", "diagonal"}, {"side", 3}, {"members", nullptr}}, "@diagonal (left): AVW"},
      {{{"path", path}, {"name", "round"}}, "Error: There is no group @round"},
      {{{"path", path}, {"name", "@round"}, {"remove", false}}, "Error: There is no group @round"},
  };
  for (const auto& [arguments, text] : reads) EXPECT_EQ(callTool("set_kerning_group", arguments).text, text) << arguments.dump();
  EXPECT_EQ(bytes(path), before);
  EXPECT_EQ(read(path).kerningGroups.size(), 1u);
}

// A pair takes a group only on a side the group is kept for: elsewhere the font file and the
// atlas leave it out, so the pair would be listed and do nothing. Every side of a group against
// every place in a pair, through both surfaces; what is taken, the font's kerning uses.
TEST_F(KerningCommands, AGroupIsTakenOnlyOnTheSideItIsKeptFor) {
  struct Case {
    std::string side;  // the group's
    std::string pair;  // where the pair puts it
    bool taken;
    std::string where;  // the side of the pair the refusal names
  };
  // With "@round @round" the group stands in both places, so a one-sided group always fails at the
  // other one: a left group is refused for the right place, a right group for the left.
  const Case cases[] = {
      {"left", "@round T", true, ""},  {"left", "T @round", false, "right"}, {"left", "@round @round", false, "right"},
      {"right", "T @round", true, ""}, {"right", "@round T", false, "left"}, {"right", "@round @round", false, "left"},
      {"both", "@round T", true, ""},  {"both", "T @round", true, ""},       {"both", "@round @round", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side + " / " + c.pair);
    const std::string path = font("k.json", {{"T", "###\n.#.\n.#."}, {"o", "###\n#.#\n###"}, {"c", "###\n#..\n###"}});
    ASSERT_EQ(runCaptured({"group", path, "--name", "round", "--members", "oc", "--side", c.side}).status, 0);
    const std::string before = bytes(path);
    const auto command = runCaptured({"kern", path, "--pair", c.pair, "--cells", "-0.5"});
    // Held back in a lambda so that the tool runs after the command's result has been checked. In
    // the accepted cases it then sets the same pair to the same value again.
    const auto tool = [&] { return callTool("set_kerning", {{"path", path}, {"pair", c.pair}, {"cells", -0.5}}); };
    if (c.taken) {
      EXPECT_EQ(command.status, 0) << command.err;
      const PixelFontDocument document = read(path);
      // Splits at the single space: "@round T" becomes "@round" and "T".
      const std::vector<std::string> sides = {c.pair.substr(0, c.pair.find(' ')), c.pair.substr(c.pair.find(' ') + 1)};
      // A member stands in for the group, o on the left and c on the right. The lookup below
      // therefore has to go through the group, since no plain pair was stored for these
      // characters. The expected -2 is -0.5 cells in quarters.
      const std::string left = sides[0] == "@round" ? "o" : "T", right = sides[1] == "@round" ? "c" : "T";
      EXPECT_EQ(KerningGroup::lookupKerning(left, right, document.kerningLookupTables()), -2);
      EXPECT_FALSE(tool().isError);
      continue;
    }
    // Both surfaces share this wording up to the advice at the end, where each names its own way
    // to change the side.
    const std::string refusal = "@round is kept for the " + c.side + " side of a pair; in \u201C" + c.pair + "\u201D it stands on the " +
                                c.where + ", where it would do nothing. ";
    EXPECT_EQ(command.status, 65);
    EXPECT_EQ(command.err, "Error: " + refusal + "Set its side to " + c.where + " or both with \u201Cgroup --side\u201D.\n");
    EXPECT_EQ(command.out, "");
    const auto refused = tool();
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, "Error: " + refusal + "Set its side to " + c.where + " or both with set_kerning_group.");
    EXPECT_EQ(bytes(path), before);
  }

  // A pair made before its group's side changed is named by the check.
  const std::string path = font("late.json", {{"T", "###\n.#.\n.#."}, {"o", "###\n#.#\n###"}});
  ASSERT_EQ(runCaptured({"group", path, "--name", "round", "--members", "o"}).status, 0);
  ASSERT_EQ(runCaptured({"kern", path, "--pair", "T @round", "--cells", "-0.5"}).status, 0);
  PixelFontDocument document = read(path);
  // The side is changed in the document directly, because the group command refuses a side that
  // strands a pair, as the last part of this test shows.
  document.kerningGroups[0].side = KerningSide::left;
  DocumentFile::write(document, path);
  const auto check = runCaptured({"check", path});
  EXPECT_NE(check.out.find("WARNING  1 kerning pair uses a group on a side it is not kept for\n"
                           "         These pairs have no effect: T @round (@round is kept for the left side)."),
            std::string::npos)
      << check.out;
  // Such a pair can still be taken away, by either surface: a value of 0 is no use of the group.
  const std::string stranded = bytes(path);
  // The zero exception covers a group that exists but stands on the wrong side. A zero for a group
  // that does not exist is refused.
  const auto removal = runCaptured({"kern", path, "--pair", "T @round", "--quarters", "0"});
  EXPECT_EQ(removal.status, 0) << removal.err;
  EXPECT_EQ(removal.out, "T @round: 0 quarters, the pair was removed\n");
  EXPECT_TRUE(read(path).kerningClassPairs.empty());
  // The same bytes back, not a new write: a write stamps the second it happens in.
  FileIO::writeAtomically(path, stranded);
  // Makes sure the stranded pair is really back; otherwise the tool call would have nothing to
  // remove and its answer would lack the removal remark.
  ASSERT_EQ(bytes(path), stranded);
  const auto toolRemoval = callTool("set_kerning", {{"path", path}, {"pair", "T @round"}, {"cells", 0}});
  EXPECT_FALSE(toolRemoval.isError) << toolRemoval.text;
  EXPECT_EQ(toolRemoval.text, "T @round: 0.0 cells, the pair was removed");
  EXPECT_TRUE(read(path).kerningClassPairs.empty());

  // A side that would leave one of the group's pairs on the other side is refused.
  const std::string pairs = font("pairs.json", {{"T", "###\n.#.\n.#."}, {"o", "###\n#.#\n###"}});
  ASSERT_EQ(runCaptured({"group", pairs, "--name", "round", "--members", "o"}).status, 0);
  ASSERT_EQ(runCaptured({"kern", pairs, "--pair", "T @round", "--cells", "-0.5"}).status, 0);
  const std::string kept = bytes(pairs);
  // The pair holds round on the right, so left would strand it. The same command with right
  // succeeds below, because the pair keeps its effect.
  const auto sideChange = runCaptured({"group", pairs, "--name", "round", "--side", "left"});
  EXPECT_EQ(sideChange.status, 65);
  EXPECT_EQ(sideChange.err,
            "Error: @round stands on the right in \u201CT @round\u201D, where a group kept for the left side would do nothing. Remove "
            "that pair first, or keep the side both.\n");
  EXPECT_EQ(bytes(pairs), kept);
  EXPECT_EQ(runCaptured({"group", pairs, "--name", "round", "--side", "right"}).status, 0);

  // The help says what a side is.
  const std::string help = runCaptured({"help"}).out;
  EXPECT_NE(help.find("--side"), std::string::npos);
  EXPECT_NE(help.find("when its characters come first (\"@round T\")"), std::string::npos) << help;
}

// A group's members leave the other groups of its side. Members that would leave a group some
// pair uses without any are refused, as a side that strands a pair is, and nothing is written;
// members taken from a group that keeps some are named. Both surfaces, each from the same start.
TEST_F(KerningCommands, GroupMembersThatWouldStrandAPairAreRefusedAndMovesAreNamed) {
  struct Case {
    std::vector<std::string> options;             // of `group`
    MCPService::Object arguments;                 // of set_kerning_group, besides the path
    std::string refusal;                          // as the command words it; none when the change is made
    std::string out = "", moved = "", text = "";  // when it is made: the command's line and notice, the tool's text
  };
  const std::string stranded = " would do nothing. Remove that pair first, or ";
  const std::string emptied = "@round would have no members left, so \u201CT @round\u201D" + stranded +
                              "remove the group together with its pairs (\u201Cgroup --remove\u201D).";
  // Every row starts from round (both, oc), tail (right, c) and spare (both, z), with pairs on
  // round and tail. Giving curvy "oce" would empty round, while "oe" leaves it c and is allowed.
  // Tail may share c with round because their sides differ; once round turns right, it would take
  // that c and empty tail. The members " @ " clean down to nothing and are refused like an empty
  // string. Dropping c from round itself is no move, so no notice follows.
  const Case cases[] = {
      {{"--name", "curvy", "--members", "oce"},
       {{"name", "curvy"}, {"members", "oce"}},
       "@curvy would take the last members of @round (oc), so \u201CT @round\u201D" + stranded +
           "leave @round at least one of its members."},
      {{"--name", "round", "--members", ""}, {{"name", "round"}, {"members", ""}}, emptied},
      {{"--name", "round", "--members", " @ "}, {{"name", "round"}, {"members", " @ "}}, emptied},
      // A side that takes a used group's last member from the groups of that side.
      {{"--name", "round", "--side", "right"},
       {{"name", "round"}, {"side", "right"}},
       "@round would take the last members of @tail (c), so \u201CT @tail\u201D" + stranded + "leave @tail at least one of its members."},
      {{"--name", "curvy", "--members", "oe"},
       {{"name", "curvy"}, {"members", "oe"}},
       "",
       "@curvy\tboth\toe\n",
       "o moved from @round to @curvy",
       "@curvy (both): oe"},
      // A group no pair uses may be emptied; the move is named all the same.
      {{"--name", "spares", "--members", "z"},
       {{"name", "spares"}, {"members", "z"}},
       "",
       "@spares\tboth\tz\n",
       "z moved from @spare to @spares",
       "@spares (both): z"},
      {{"--name", "round", "--members", "o"}, {{"name", "round"}, {"members", "o"}}, "", "@round\tboth\to\n", "", "@round (both): o"},
  };
  // Builds the file afresh for each surface, so the tool does not start from what the command just
  // changed.
  const auto start = [&] {
    const std::string path = font("strand.json", {{"T", "###\n.#.\n.#."}, {"o", "###\n#.#\n###"}, {"c", "###\n#..\n###"}});
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"group", path, "--name", "round", "--members", "oc"},
                                                      {"group", path, "--name", "tail", "--members", "c", "--side", "right"},
                                                      {"group", path, "--name", "spare", "--members", "z"},
                                                      {"kern", path, "--pair", "T @round", "--quarters", "-2"},
                                                      {"kern", path, "--pair", "T @tail", "--quarters", "-1"}}) {
      // EXPECT is needed here because ASSERT returns without a value, which a lambda returning a
      // string cannot do.
      EXPECT_EQ(runCaptured(arguments).status, 0) << arguments[1];
    }
    return path;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    std::string path = start();
    std::string before = bytes(path);
    std::vector<std::string> arguments{"group", path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const bool refused = !c.refusal.empty();
    const auto command = runCaptured(arguments);
    EXPECT_EQ(command.status, refused ? 65 : 0);
    EXPECT_EQ(command.out, c.out);
    // The notice about moved members goes to the error stream although the status is 0, which
    // keeps the output line the same as for a change without moves.
    EXPECT_EQ(command.err, refused ? "Error: " + c.refusal + "\n" : c.moved.empty() ? "" : c.moved + "\n");
    // Works both ways: a refused change must leave the bytes alone, and an accepted one must alter
    // them.
    EXPECT_EQ(bytes(path) == before, refused);

    path = start();
    before = bytes(path);
    MCPService::Object toolArguments = c.arguments;
    toolArguments["path"] = path;
    const auto tool = callTool("set_kerning_group", toolArguments);
    std::string toolRefusal = c.refusal;
    // Only the refusal for emptying a group names the command's own option, so this one phrase is
    // swapped for the tool's wording. The other refusals are expected word for word.
    if (const auto at = toolRefusal.find("\u201Cgroup --remove\u201D"); at != std::string::npos)
      toolRefusal.replace(at, std::string("\u201Cgroup --remove\u201D").size(), "set_kerning_group with remove");
    EXPECT_EQ(tool.isError, refused);
    // The tool has a single text, so a move follows the group's line after a line break instead of
    // going to a separate stream.
    EXPECT_EQ(tool.text, refused ? "Error: " + toolRefusal : c.moved.empty() ? c.text : c.text + "\n" + c.moved);
    EXPECT_EQ(bytes(path) == before, refused);
  }

  // Two groups of one id, as a file may hold them: the first takes the second's members, and the
  // pair the second is used in is named without a group to blame.
  const std::string twins = font("twins.json");
  // The document is put together by hand to get two groups with the same id, which random ids from
  // separate calls would not give.
  PixelFontDocument document = read(twins);
  const Uuid id = Uuid::random();
  document.kerningGroups = {{.id = id, .name = "first", .members = "A", .side = KerningSide::both},
                            {.id = id, .name = "second", .members = "B", .side = KerningSide::both}};
  document.kerningClassPairs = {{"T", "@second", -2}};
  DocumentFile::write(document, twins);
  // Adding B to first would take the last member of second, since both are kept for both sides,
  // and "T @second" would lose its effect. The message names the pair and the group being changed,
  // but not second as a group that lost its members.
  const auto refused = runCaptured({"group", twins, "--name", "first", "--members", "AB"});
  EXPECT_EQ(refused.status, 65);
  EXPECT_EQ(refused.err, "Error: The change of @first would leave \u201CT @second\u201D doing nothing. Remove that pair first.\n");
}

}  // namespace
}  // namespace kadrill
