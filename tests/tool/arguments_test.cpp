/*
 * Checks how a command line is sorted into positionals, options and flags, and how text becomes
 * numbers, cell points and size pieces. Most tests run a table of inputs through one parser and
 * print the input on a mismatch, so a failing row can be told from its neighbours. The number
 * tests go through parseArguments first, so its rules decide what text reaches the typed
 * accessors. Those accessors answer unreadable text with nullopt, while parseCellPoint throws a
 * CLIError.
 */
#include "tool/arguments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/cli_error.h"

namespace kadrill {
namespace {

using Strings = std::vector<std::string>;

// Whether a name is an option or a flag depends only on what follows it. In "--off --off yes" the
// first is followed by another "--" and becomes a flag, the second takes "yes", so the name ends
// up in both sets.
TEST(ParseArguments, SplitsPositionalsOptionsAndFlags) {
  struct Case {
    Strings arguments;
    Strings positionals;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
  };
  const Case cases[] = {
      // An option swallows the next argument unless it begins with "--".
      {{"--starter", "font.json"}, {}, {{"starter", "font.json"}}, {}},
      {{"font.json", "--starter"}, {"font.json"}, {}, {"starter"}},
      // Values may begin with a single dash.
      {{"--quarters", "-2"}, {}, {{"quarters", "-2"}}, {}},
      {{"--cells", "-0.5", "--x", "-"}, {}, {{"cells", "-0.5"}, {"x", "-"}}, {}},
      {{"--quarters", "--cells", "1"}, {}, {{"cells", "1"}}, {"quarters"}},
      // The last occurrence wins; a name can be both option and flag.
      {{"--width", "5", "--width", "9"}, {}, {{"width", "9"}}, {}},
      {{"--off", "--off", "yes"}, {}, {{"off", "yes"}}, {"off"}},
      // Two dashes alone are the empty name; a single dash is a positional.
      {{"--"}, {}, {}, {""}},
      {{"-", "-h", "a", "--name", "N", "b"}, {"-", "-h", "a", "b"}, {{"name", "N"}}, {}},
      {{}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    ParsedArguments parsed = parseArguments(c.arguments);
    EXPECT_EQ(parsed.positionals, c.positionals) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.options, c.options) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.flags, c.flags) << ::testing::PrintToString(c.arguments);
  }
}

// "--flag" is followed by "--name" and so has no value. The accessors then answer as they do for a
// name never given; only the flags set tells the two apart.
TEST(ParseArguments, AccessorsReadOptionsOnly) {
  ParsedArguments parsed = parseArguments({"--flag", "--name", "Halle"});
  EXPECT_EQ(parsed.stringOption("name"), "Halle");
  EXPECT_EQ(parsed.stringOption("flag"), std::nullopt);
  EXPECT_EQ(parsed.intOption("flag"), std::nullopt);
  EXPECT_EQ(parsed.doubleOption("flag"), std::nullopt);
  EXPECT_EQ(parsed.stringOption("missing"), std::nullopt);
}

// The whole text must be the number, and a value one past INT64_MAX gives nullopt instead of
// wrapping or clamping. The "--5" row never reaches the number reading: it begins with two dashes,
// so "width" becomes a flag without a value.
TEST(ParseArguments, IntOptionReadsWholeDecimalIntegersOnly) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"7", 7},
      {"+7", 7},
      {"-0", 0},
      {"-12", -12},
      {"0042", 42},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"five", std::nullopt},
      {"", std::nullopt},
      {"7 ", std::nullopt},
      {" 7", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"12px", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE is no ASCII digit
  };
  for (const auto& [text, expected] : cases) {
    ParsedArguments parsed = parseArguments({"--width", text});
    EXPECT_EQ(parsed.intOption("width"), expected) << '"' << text << '"';
  }
}

// Stricter than strtod itself, which would skip the leading space of " 0.5" and stop quietly at
// the "a" of "0.5a". Hexadecimal floats count: 0x1p3 is 1 × 2^3 = 8.
TEST(ParseArguments, DoubleOptionReadsStrtodFormsInTheCLocale) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1e-1", 0.1},      {"-0.5", -0.5},        {"12.9", 12.9},         {"0x1p3", 8.0},
      {"7", 7.0},         {"+2.5", 2.5},         {" 0.5", std::nullopt}, {"0.5a", std::nullopt},
      {"", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt},  {"0.5 ", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    ParsedArguments parsed = parseArguments({"--cells", text});
    EXPECT_EQ(parsed.doubleOption("cells"), expected) << '"' << text << '"';
  }
  // Infinities and NaN are accepted as values, so a caller that needs a finite number has to check
  // for it.
  ParsedArguments special = parseArguments({"--a", "inf", "--b", "nan", "--c", "-Infinity"});
  EXPECT_EQ(special.doubleOption("a"), std::numeric_limits<double>::infinity());
  // Stops the test here if there is no value, because the next line dereferences it; NaN differs
  // even from itself, hence isnan instead of EXPECT_EQ.
  ASSERT_TRUE(special.doubleOption("b").has_value());
  EXPECT_TRUE(std::isnan(*special.doubleOption("b")));
  EXPECT_EQ(special.doubleOption("c"), -std::numeric_limits<double>::infinity());
}

// Pieces that are not integers are dropped rather than refused, so "a,3,4" still gives (3, 4).
// Blanks around a number are allowed here, unlike in intOption.
TEST(ParseCellPoint, ReadsTwoIntegersBetweenCommas) {
  const std::pair<std::string, std::pair<std::int64_t, std::int64_t>> cases[] = {
      {"3,4", {3, 4}},        {" 3 , 4 ", {3, 4}}, {"3,,4", {3, 4}},  {"a,3,4", {3, 4}},
      {"\t-1,\t+2", {-1, 2}}, {",3,4,", {3, 4}},   {"3, ,4", {3, 4}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseCellPoint(text, "--from"), expected) << text;
}

// Exactly two integers must remain after the dropping: "3,4,5" leaves three, "3.5,4" only the 4.
TEST(ParseCellPoint, RejectsAnythingButTwoIntegers) {
  for (const char* text : {"3", "3,4,5", "3;4", "", ",", "3.5,4", "x,y"}) {
    try {
      parseCellPoint(text, "--points");
      // Reached only when nothing was thrown; without it, accepted text would pass unnoticed.
      ADD_FAILURE() << "accepted " << text;
    } catch (const CLIError& error) {
      EXPECT_EQ(error.message, "--points erwartet x,y") << text;
    }
  }
}

TEST(ParseCellSize, SplitsAtXAndMultiplicationSign) {
  struct Case {
    std::string text;
    std::size_t maxSplits;
    bool omittingEmpty;
    Strings pieces;
  };
  // The largest count, in effect no limit on the splits.
  const std::size_t all = std::numeric_limits<std::size_t>::max();
  const Case cases[] = {
      {"3x6", all, true, {"3", "6"}},
      {"3\u00D76", all, true, {"3", "6"}},
      {" 3 \u00D7 6 ", all, true, {" 3 ", " 6 "}},
      {"3xx6", all, true, {"3", "6"}},
      {"3xx6", all, false, {"3", "", "6"}},
      {"x3x", all, true, {"3"}},
      {"x3x", all, false, {"", "3", ""}},
      {"3x6x9", all, true, {"3", "6", "9"}},
      {"3x6x9", 1, true, {"3", "6x9"}},
      {"xx3x6", 1, true, {"3", "6"}},  // empty pieces dropped do not count as splits
      {"3x6", 0, true, {"3x6"}},
      {"3X6", all, true, {"3X6"}},  // only the lower-case letter separates
      {"", all, true, {}},
      {"", all, false, {""}},
      {"\u00D7", all, false, {"", ""}},
      {"3x\u03036", all, true, {"3x\u03036"}},  // an x with a combining tilde is another character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseCellSize(c.text, c.maxSplits, c.omittingEmpty), c.pieces)
        << '"' << c.text << "\" " << c.maxSplits << ' ' << c.omittingEmpty;
  }
}

}  // namespace
}  // namespace kadrill
