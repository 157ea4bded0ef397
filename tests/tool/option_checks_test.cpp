// Every command holds its options against what it takes: a mistyped name, a flag given a value, an
// option without one and a number that does not read end the program with status 64 and a line
// that names the option, before anything is read or written. Only an option that is not there at
// all takes its default.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::runCaptured;

class OptionChecks : public testing::ToolTest {};

TEST_F(OptionChecks, MistypedOptionsAndUnreadableValuesAreUsageErrorsNamingTheOption) {
  const std::string path = font("f.json", {{"A", "##\n##"}});
  const std::string before = bytes(path);
  const std::string fnt = file("o.fnt"), ttf = file("o.ttf"), png = file("o.png"), made = file("n.json");
  const std::string exportOptions = "export takes --format, --out, --weight, --size, --padding, --fallback and --variable.";
  const std::vector<std::string> atlas = {"export", path, "--format", "atlas", "--out", fnt};
  const auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // after "Error: "
  };
  const Case cases[] = {
      // Names a command does not take.
      {with(atlas, {"--sizee", "32"}), "Unknown option \u201C--sizee\u201D. " + exportOptions},
      {with(atlas, {"--"}), "Unknown option \u201C--\u201D. " + exportOptions},
      {{"new", made, "--nmae", "Hall"},
       "Unknown option \u201C--nmae\u201D. new takes --name, --width, --height, --descenders, --starter and --replace."},
      {{"import", "x.bdf", "--name", "N", "--out", made}, "Unknown option \u201C--name\u201D. import takes --out and --replace."},
      {{"info", path, "--verbose"}, "Unknown option \u201C--verbose\u201D. info takes no options."},
      {{"get", path, "A", "--grid"}, "Unknown option \u201C--grid\u201D. get takes no options."},
      {{"check", path, "--strict"}, "Unknown option \u201C--strict\u201D. check takes no options."},
      {{"set", path, "A", "--artt", "x"}, "Unknown option \u201C--artt\u201D. set takes --art and --styles."},
      {{"transform", path, "invert", "--chars", "A"}, "Unknown option \u201C--chars\u201D. transform takes --char."},
      {{"region", path, "A", "--at", "0,0", "--size", "1x1", "--styl", "1"},
       "Unknown option \u201C--styl\u201D. region takes --at, --size, --style, --remove and --clear."},
      {{"preview", path, "--out", png, "--txt", "A"}, "Unknown option \u201C--txt\u201D. preview takes --text, --out and --size."},
      // Numbers that do not read are never taken for the default.
      {with(atlas, {"--size", "1x6"}), "--size takes a whole number, not \u201C1x6\u201D."},
      {with(atlas, {"--padding", "two"}), "--padding takes a whole number, not \u201Ctwo\u201D."},
      {with(atlas, {"--size", "abc", "--padding", "x"}), "--size takes a whole number, not \u201Cabc\u201D."},  // the first slip
      {with(atlas, {"--size", "16.0"}), "--size takes a whole number, not \u201C16.0\u201D."},
      {{"export", path, "--format", "ttf", "--out", ttf, "--weight", "abc"}, "--weight takes a number, not \u201Cabc\u201D."},
      {{"export", path, "--format", "ttf", "--out", ttf, "--weight", " 500"}, "--weight takes a number, not \u201C 500\u201D."},
      {{"new", made, "--width", "wide"}, "--width takes a whole number, not \u201Cwide\u201D."},
      {{"new", made, "--width", "99999999999999999999"}, "--width takes a whole number, not \u201C99999999999999999999\u201D."},
      {{"kern", path, "--pair", "AV", "--quarters", "1.5", "--cells", "0.5"}, "--quarters takes a whole number, not \u201C1.5\u201D."},
      {{"kern", path, "--pair", "AV", "--quarters", "abc", "--cells", "0x1p-1"}, "--quarters takes a whole number, not \u201Cabc\u201D."},
      {{"path", path, "A", "--from", "0,0", "--to", "1,1", "--width", "abc"}, "--width takes a number, not \u201Cabc\u201D."},
      {{"path", path, "A", "--from", "0,0", "--to", "1,1", "--width", " 0.5"}, "--width takes a number, not \u201C 0.5\u201D."},
      {{"preview", path, "--out", png, "--size", "abc"}, "--size takes a number, not \u201Cabc\u201D."},
      // A flag takes no value, and an option needs one.
      {{"export", path, "--format", "ttf", "--out", ttf, "--variable", "yes"},
       "--variable takes no value, but \u201Cyes\u201D follows it."},
      {{"new", "--starter", made}, "--starter takes no value, but \u201C" + made + "\u201D follows it."},
      {{"group", path, "--name", "g", "--remove", "now"}, "--remove takes no value, but \u201Cnow\u201D follows it."},
      {{"export", path, "--format", "--out", ttf}, "--format needs a value."},
      {with(atlas, {"--size"}), "--size needs a value."},
      {{"import", "x.bdf", "--out"}, "--out needs a value."},
      {{"import", "x.bdf", "--out", "--name"}, "--out needs a value."},
      {{"cut", path, "A", "--at", "0,0", "--edge"}, "--edge needs a value."},
  };
  for (const Case& c : cases) {
    const auto result = runCaptured(c.arguments);
    EXPECT_EQ(result.status, 64) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, "Error: " + c.err + "\n") << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(bytes(path), before);
  for (const std::string& output : {fnt, ttf, png, made}) EXPECT_FALSE(std::filesystem::exists(output)) << output;

  // Options in their right forms still go through; a value may begin with one dash.
  EXPECT_EQ(runCaptured(with(atlas, {"--size", "+16", "--padding", "-0"})).status, 0);
  EXPECT_EQ(runCaptured({"kern", path, "--pair", "AV", "--cells", "-0x1p-1"}).out, "AV: -2 quarters\n");
  EXPECT_EQ(runCaptured({"new", made, "--starter", "--width", "5"}).status, 0);
}

// A word that is no option and no option's value is never passed over, and neither is an option
// with one dash: `-size 32` and a stray `32` would otherwise export at the default size. A value
// outside an option's words and a required option left out are slips of the same kind.
TEST_F(OptionChecks, StrayWordsOneDashOptionsAndUnreadableWordsAreUsageErrorsNamingTheWord) {
  const std::string path = font("f.json", {{"A", "##\n##"}, {"B", "#.\n##"}});
  const std::string before = bytes(path);
  const std::string fnt = file("o.fnt"), ttf = file("o.ttf"), png = file("o.png"), made = file("n.json");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // after "Error: "
  };
  const Case cases[] = {
      // Words that are not options, per command.
      {{"export", path, "--format", "atlas", "--out", fnt, "32"}, "Unexpected \u201C32\u201D: export takes one file and its options."},
      {{"export", path, "32", "--format", "atlas", "--out", fnt}, "Unexpected \u201C32\u201D: export takes one file and its options."},
      {{"new", made, "Hall", "--name", "H"}, "Unexpected \u201CHall\u201D: new takes one file and its options."},
      {{"info", path, path}, "Unexpected \u201C" + path + "\u201D: info takes one file and its options."},
      {{"check", path, "now"}, "Unexpected \u201Cnow\u201D: check takes one file and its options."},
      {{"get", path, "A", "B"}, "Unexpected \u201CB\u201D: get takes a file and a character and its options."},
      {{"set", path, "A", "extra"}, "Unexpected \u201Cextra\u201D: set takes a file and a character and its options."},
      {{"transform", path, "invert", "A"}, "Unexpected \u201CA\u201D: transform takes a file and an action and its options."},
      {{"kern", path, "--pair", "AB", "--cells", "1", "AB"}, "Unexpected \u201CAB\u201D: kern takes one file and its options."},
      {{"group", path, "--name", "g", "round"}, "Unexpected \u201Cround\u201D: group takes one file and its options."},
      {{"cut", path, "A", "--at", "1,0", "left"}, "Unexpected \u201Cleft\u201D: cut takes a file and a character and its options."},
      {{"region", path, "A", "--at", "0,0", "--size", "1x1", "1"},
       "Unexpected \u201C1\u201D: region takes a file and a character and its options."},
      {{"path", path, "A", "--from", "0,0", "--to", "1,1", "0.5"},
       "Unexpected \u201C0.5\u201D: path takes a file and a character and its options."},
      {{"preview", path, "--out", png, "Hello"}, "Unexpected \u201CHello\u201D: preview takes one file and its options."},
      {{"import", "x.bdf", "--out", made, "y.bdf"}, "Unexpected \u201Cy.bdf\u201D: import takes one file and its options."},
      // Options written with one dash, wherever they stand.
      {{"export", path, "--format", "atlas", "--out", fnt, "-size", "32"},
       "Unknown option \u201C-size\u201D: options begin with two dashes, as in \u201C--size\u201D."},
      {{"export", "-format", "ttf", path, "--out", ttf},
       "Unknown option \u201C-format\u201D: options begin with two dashes, as in \u201C--format\u201D."},
      {{"get", path, "A", "-x"}, "Unknown option \u201C-x\u201D: options begin with two dashes, as in \u201C--x\u201D."},
      // Words an option does not know, and options a command cannot do without.
      {{"export", path, "--format", "ttf", "--out", ttf, "--fallback", "al"}, "--fallback knows all and main, not al"},
      {{"export", path, "--format", "TTF", "--out", ttf}, "Unknown format \u201CTTF\u201D"},
      {{"export", path, "--format", "ttf", "--out", ttf, "--weight", "99"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "atlas"}, "--out is missing"},
      {{"export", path, "--out", ttf}, "--format is missing"},
      {{"preview", path, "--text", "A"}, "--out is missing"},
      {{"import", "x.bdf"}, "--out is missing"},
      {{"group", path, "--name", "g", "--side", "lfet"}, "--side is left, right or both"},
      {{"cut", path, "A", "--at", "1,0", "--edge", "right"}, "--edge is left or top"},
  };
  for (const Case& c : cases) {
    const auto result = runCaptured(c.arguments);
    EXPECT_EQ(result.status, 64) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, "Error: " + c.err + "\n") << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.out, "") << ::testing::PrintToString(c.arguments);
  }
  EXPECT_EQ(bytes(path), before);
  for (const std::string& output : {fnt, ttf, png, made}) EXPECT_FALSE(std::filesystem::exists(output)) << output;

  // What looks like a word with a dash but is a character or a value still goes through.
  EXPECT_EQ(runCaptured({"set", path, "-", "--art", "-"}, "#\n").status, 0);
  EXPECT_EQ(runCaptured({"get", path, "-"}).status, 0);
  EXPECT_EQ(runCaptured({"kern", path, "--pair", "AB", "--quarters", "-2"}).status, 0);
}

}  // namespace
}  // namespace kadrill
