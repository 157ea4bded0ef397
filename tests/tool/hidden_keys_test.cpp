// Keys made of control and format characters (a BDF font such as Unifont draws every C0 and C1
// control): every line the command line prints for a terminal names them as U+XXXX, so that no
// document can steer the terminal; the MCP tools answer in JSON and keep the keys as they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/glyph_art.h"
#include "platform/unicode.h"
#include "process_runner.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::runCaptured;

const std::string esc = "\u001B";

// What a terminal must never receive from a report: C0 controls but the line feed (and the tab
// that separates columns where asked), DEL, C1 controls, and the format characters of the keys
// below.
std::string firstHiddenCharacter(const std::string& text, bool tabs = false) {
  for (char32_t c : Unicode::scalars(text)) {
    if (c == '\n' || (tabs && c == '\t')) continue;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0xFEFF) return Unicode::visibleKey(Unicode::fromScalar(c));
  }
  return "";
}

class HiddenKeys : public testing::ToolTest {
 protected:
  // A monospaced 8 × 11 font with the given keys drawn as full-width bars, a kerning pair between
  // ESC and A and a group with a BEL among its members.
  std::string fontWithKeys(const std::string& name, const std::vector<std::string>& keys) {
    PixelFontDocument document("Hidden", 8, 11, 2);
    document.monospaced = true;
    document.trackingQuarters = 0;
    for (const std::string& key : keys) document.setGlyph(GlyphArt::parse("########", std::nullopt, 8, 11), key);
    document.setKerningEntry(4, esc, "A");
    KerningGroup group;
    group.name = "g";
    group.members = "A\u0007";
    document.kerningGroups.push_back(group);
    const std::string path = file(name);
    DocumentFile::write(document, path);
    return path;
  }
};

TEST_F(HiddenKeys, InfoAndCheckNameControlAndFormatKeysByCodePointAndTheToolKeepsThem) {
  const std::string path = fontWithKeys("keys.json", {"A", "\u00E9", "\u0007", esc, "\u009B", "\u200E"});

  const auto info = runCaptured({"info", path});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\nCharacters: U+0007 U+001B A U+009B \u00E9 U+200E\n"), std::string::npos) << info.out;
  EXPECT_EQ(firstHiddenCharacter(info.out), "");

  const auto check = runCaptured({"check", path});
  EXPECT_NE(check.out.find("touch their neighbours: U+0007 U+001B A U+009B \u00E9 U+200E."), std::string::npos) << check.out;
  EXPECT_EQ(firstHiddenCharacter(check.out), "");

  // The same summary and findings over MCP carry the keys themselves.
  EXPECT_NE(callTool("describe_font", {{"path", path}}).text.find("Characters: \u0007 \u001B A \u009B \u00E9 \u200E"), std::string::npos);
  EXPECT_NE(callTool("review_font", {{"path", path}}).text.find(": \u0007 \u001B A \u009B \u00E9 \u200E."), std::string::npos);
}

TEST_F(HiddenKeys, EveryCommandThatQuotesAKeyNamesItByCodePoint) {
  const std::string path = fontWithKeys("commands.json", {"A"});
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string expected;  // a line of the output, or of standard error
  } cases[] = {
      {{"transform", path, "flipHorizontal", "--char", esc}, "", "flipHorizontal on U+001B"},
      {{"set", path, esc}, "##\n##\n", "U+001B: 4 pixels set"},
      {{"cut", path, esc, "--at", "1,0"}, "", "U+001B: edge left at 1,0 cut open"},
      {{"cut", path, esc, "--at", "1,5"}, "", "Error: The left edge of cell 1,5 in U+001B cannot be cut"},
      {{"path", path, esc, "--from", "0,0", "--to", "2,2"}, "", "U+001B: 1 path(s) \u2014 0,0 \u2192 2,2"},
      {{"path", path, esc, "--remove", "--from", "5,5", "--to", "6,6"}, "", "Error: There is no such path in U+001B"},
      {{"get", path, esc}, "", "U+001B: 1 path(s)"},
      {{"path", path, esc, "--clear"}, "", "U+001B: paths removed"},
      {{"region", path, esc, "--at", "0,0", "--size", "1x1"}, "", "U+001B: 1 region(s) \u2014 0,0 1\u00D71"},
      {{"region", path, esc}, "", "U+001B: 1 region(s)"},
      {{"region", path, esc, "--at", "5,5", "--remove"}, "", "Error: There is no region at 5,5 in U+001B"},
      {{"region", path, esc, "--clear"}, "", "U+001B: no regions"},
      {{"kern", path}, "", "U+001BA\t4 quarters\t(1.0 cells)"},
      {{"kern", path, "--pair", esc + "A", "--quarters", "-4"}, "", "U+001BA: -4 quarters"},
      {{"kern", path, "--pair", "\u0007 @g", "--quarters", "2"}, "", "U+0007 @g: 2 quarters"},
      {{"kern", path, "--pair", "AV", "--quarters", "2"}, "", "AV: 2 quarters"},
      {{"group", path}, "", "@g\tboth\tAU+0007"},
  };
  for (const auto& c : cases) {
    const auto result = runCaptured(c.arguments, c.input);
    const std::string output = result.out + result.err;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.arguments[0] << ": " << output;
    EXPECT_EQ(firstHiddenCharacter(output, true), "") << c.arguments[0] << ": " << output;
  }

  // The export's loss lines: the glyph under ESC has a cut edge that BDF cannot keep.
  const auto bdf = runCaptured({"export", path, "--format", "bdf", "--out", file("out.bdf")});
  EXPECT_NE(bdf.out.find("Written without cut edges: U+001B\n"), std::string::npos) << bdf.out;
  EXPECT_EQ(firstHiddenCharacter(bdf.out), "");

  // The tools answer with the key as it is.
  EXPECT_EQ(callTool("set_glyph", {{"path", path}, {"character", esc}, {"ink", "#"}}).text, esc + ": 1 pixels");
  const auto missing = callTool("place_region", {{"path", path}, {"character", esc}, {"mode", "remove"}, {"x", 5}, {"y", 5}});
  EXPECT_TRUE(missing.isError);
  EXPECT_EQ(missing.text, "Error: There is no region at 5,5 in " + esc);
}

// The program itself, as a terminal runs it, on every C0 and C1 control and two format characters.
TEST_F(HiddenKeys, InfoPrintsNoControlCharacterButItsLineFeeds) {
  std::vector<std::string> keys{"A", "\u200E", "\uFEFF"};
  for (char32_t c = 0; c < 0x20; ++c) keys.push_back(Unicode::fromScalar(c));
  for (char32_t c = 0x7F; c < 0xA0; ++c) keys.push_back(Unicode::fromScalar(c));
  const std::string path = fontWithKeys("controls.json", keys);

  const auto run = testing::runProcess({testing::kadrillBinary, "info", path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(firstHiddenCharacter(run.out), "");
  for (unsigned char byte : run.out) EXPECT_TRUE(byte >= 0x20 || byte == '\n') << int(byte);
  EXPECT_NE(run.out.find("Glyphs:     68\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Characters: U+0000 U+0001 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" U+001F A U+007F "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" U+009F U+200E U+FEFF\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kadrill
