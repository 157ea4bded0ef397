// Importing a BDF font from the command line (`kadrill import`, run as a process) and through the
// MCP tool `convert_bdf`.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "model/document_file.h"
#include "process_runner.h"
#include "tool/mcp_service.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using testing::runKadrill;

// A 4 × 4 font: A fits, the bar reaches above the grid, one glyph has no encoding.
const std::string clippedFont = R"(STARTFONT 2.1
FAMILY_NAME "Tiny"
FONT_ASCENT 3
FONT_DESCENT 1
STARTCHAR A
ENCODING 65
DWIDTH 4 0
BBX 4 3 0 0
BITMAP
60
F0
90
ENDCHAR
STARTCHAR bar
ENCODING 124
DWIDTH 4 0
BBX 1 6 1 -1
BITMAP
80
80
80
80
80
80
ENDCHAR
STARTCHAR mystery
ENCODING -1
DWIDTH 4 0
BBX 1 1 0 0
BITMAP
80
ENDCHAR
ENDFONT
)";

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("kadrill-import-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string file(const std::string& name, const std::string& content) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  testing::ProcessOptions inFolder() const {
    testing::ProcessOptions options;
    options.workingDirectory = folder.string();
    return options;
  }

  static PixelFontDocument readDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return DocumentFile::decode(std::string(std::istreambuf_iterator<char>(in), {}), path);
  }

  // The text of a convert_bdf call and whether it is an error result.
  static std::pair<std::string, bool> callTool(const std::string& source, const std::string& out) {
    MCPService::Object arguments = MCPService::Object::object();
    if (!source.empty()) arguments["source"] = source;
    if (!out.empty()) arguments["out"] = out;
    MCPService::Object request = MCPService::Object::parse(R"({"id":1,"method":"tools/call","params":{"name":"convert_bdf"}})");
    request["params"]["arguments"] = arguments;
    const std::optional<MCPService::Object> response = MCPService::handleMessage(request);
    const MCPService::Object& result = (*response)["result"];
    return {result["content"][0]["text"].get<std::string>(), result.contains("isError") && result["isError"].get<bool>()};
  }

  fs::path folder;
};

TEST_F(Import, ChecksItsArgumentsBeforeReadingAnything) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
    int status = 65;
  };
  const std::vector<Case> cases = {
      {{"import"}, "Error: no BDF file given\n"},
      {{"import", "--out", "x.json"}, "Error: no BDF file given\n"},
      {{"import", "missing.bdf"}, "Error: --out is missing\n", 64},  // a slip in the command line
      {{"import", "missing.bdf", "--out", "x.json"}, "Error: \u201Cmissing.bdf\u201D could not be read: No such file or directory.\n"},
  };
  for (const Case& c : cases) {
    const auto result = runKadrill(c.arguments, inFolder());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(folder / "x.json"));
}

// The Ohm, Kelvin and Angstrom signs have canonical equivalents: their glyphs are stored under Ω,
// K and Å, and the report names them with their code points and those of the key they went to,
// since they look just like those. The Ohm sign is drawn unlike the Ω that takes its key.
TEST_F(Import, ReportsGlyphsFoldedIntoAnotherCharacter) {
  const std::string source = file("signs.bdf", R"(STARTFONT 2.1
FONT_ASCENT 3
FONT_DESCENT 1
STARTCHAR Omega
ENCODING 937
DWIDTH 4 0
BBX 4 3 0 0
BITMAP
60
90
F0
ENDCHAR
STARTCHAR ohm
ENCODING 8486
DWIDTH 4 0
BBX 4 3 0 0
BITMAP
F0
90
90
ENDCHAR
STARTCHAR kelvin
ENCODING 8490
DWIDTH 4 0
BBX 4 3 0 0
BITMAP
90
E0
90
ENDCHAR
STARTCHAR angstrom
ENCODING 8491
DWIDTH 4 0
BBX 4 3 0 0
BITMAP
60
F0
90
ENDCHAR
ENDFONT
)");
  const std::string folded = "\u2126 (U+2126 \u2192 U+03A9), \u212A (U+212A \u2192 U+004B), \u212B (U+212B \u2192 U+00C5)";
  const auto result = runKadrill({"import", source, "--out", path("signs.json")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, path("signs.json") +
                            ": \u201Csigns\u201D, 4\u00D74, 3 glyphs, fixed advance\n"
                            "Folded into another character: " +
                            folded + "\n");
  const PixelFontDocument document = readDocument(path("signs.json"));
  EXPECT_TRUE(document.glyphs.contains("\u03A9"));
  EXPECT_TRUE(document.glyphs.contains("K"));
  EXPECT_TRUE(document.glyphs.contains("\u00C5"));
  const auto [text, isError] = callTool(source, path("tool.json"));
  EXPECT_FALSE(isError);
  EXPECT_EQ(text, path("tool.json") + ": \u201Csigns\u201D, 4\u00D74, 3 glyphs\nFolded into another character: " + folded);
}

TEST_F(Import, WritesTheDocumentAndReportsClippedAndUnencodedGlyphs) {
  const std::string source = file("tiny.bdf", clippedFont);
  const auto result = runKadrill({"import", source, "--out", path("tiny.json")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, path("tiny.json") +
                            ": \u201CTiny\u201D, 4\u00D74, 2 glyphs, fixed advance\n"
                            "Clipped (did not fit the shared grid): |\n"
                            "Skipped (no encoding): 1\n");
  const PixelFontDocument document = readDocument(path("tiny.json"));
  EXPECT_EQ(document.name, "Tiny");
  EXPECT_TRUE(document.monospaced);
  EXPECT_EQ(document.glyphs.size(), 2u);
  EXPECT_TRUE(document.glyphs.at("A").isInk(1, 0));

  // The tool reports the same facts in its own words and never mentions the fixed advance.
  const auto [text, isError] = callTool(source, path("tool.json"));
  EXPECT_FALSE(isError);
  EXPECT_EQ(text, path("tool.json") + ": \u201CTiny\u201D, 4\u00D74, 2 glyphs\nBeschnitten: |\nSkipped, no encoding: 1");
  EXPECT_EQ(readDocument(path("tool.json")).glyphs, document.glyphs);
}

// A font's blank characters come along with their advance as far as two bearings of 8 cells make
// it, the space's as the space width; its COPYRIGHT and NOTICE become the document's copyright and
// licence; and the report says what was cut or left out, not that anything was clipped.
TEST_F(Import, KeepsBlankCharactersAndTheFontsTermsAndNamesWhatItChanged) {
  const std::string source = KADRILL_FIXTURES "/bdf/blank-and-notice.bdf";
  const std::string lines =
      ": \u201CQuiet\u201D, 16\u00D710, 2 glyphs\n"  // the 20-pixel blank left out does not widen the grid
      "Advance cut at the bearing limit of 8 cells: \u3001 16 \u2192 12\n"
      "Left out (blank, wider than two bearings of 8 cells): U+00A0\n"
      "Folded into another character: \u2000 (U+2000 \u2192 U+2002)";
  const auto result = runKadrill({"import", source, "--out", path("quiet.json")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, path("quiet.json") + lines + "\n");
  const PixelFontDocument document = readDocument(path("quiet.json"));
  EXPECT_EQ(document.copyrightNotice, "Copyright 2024 Ann \"Pixel\" Example");
  EXPECT_EQ(document.license, "Licensed under the SIL Open Font License 1.1.");
  EXPECT_EQ(document.spaceWidth, 4);
  // The ideographic space is 4 + 8 cells of bearings, the en quad folds into the en space (6 + 0).
  for (const auto& [key, left, right] : {std::tuple{"\u3000", 16, 32}, std::tuple{"\u2002", 0, 24}}) {
    ASSERT_TRUE(document.glyphs.contains(key)) << key;
    EXPECT_TRUE(document.glyphs.at(key).isEmpty()) << key;
    EXPECT_EQ(document.leftBearingQuarters.contains(key) ? document.leftBearingQuarters.at(key) : 0, left) << key;
    EXPECT_EQ(document.rightBearingQuarters.at(key), right) << key;
  }
  EXPECT_FALSE(document.glyphs.contains("\u00A0"));
  EXPECT_TRUE(document.holdsCharacter("\u3000"));
  EXPECT_FALSE(document.holdsCharacter("\u00A0"));

  const auto [text, isError] = callTool(source, path("tool.json"));
  EXPECT_FALSE(isError);
  EXPECT_EQ(text, path("tool.json") + lines);
  EXPECT_EQ(readDocument(path("tool.json")).glyphs, document.glyphs);
}

TEST_F(Import, NamesTheFontAfterTheFileWithoutAFamilyAndReadsLatin1) {
  std::string unnamed = clippedFont;
  unnamed.erase(unnamed.find("FAMILY_NAME"), std::string("FAMILY_NAME \"Tiny\"\n").size());
  fs::create_directories(folder / "sub");
  const auto result = runKadrill({"import", "sub/Tiny Font.v2.bdf", "--out", "out.json"}, inFolder());
  EXPECT_EQ(result.err, "Error: \u201Csub/Tiny Font.v2.bdf\u201D could not be read: No such file or directory.\n");
  file("sub/Tiny Font.v2.bdf", unnamed);
  const auto named = runKadrill({"import", "sub/Tiny Font.v2.bdf", "--out", "out.json"}, inFolder());
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out.substr(0, named.out.find('\n')), "out.json: \u201CTiny Font.v2\u201D, 4\u00D74, 2 glyphs, fixed advance");

  // Old BDF files carry Latin-1 in their comments and names; CR LF line ends are line ends.
  const auto latin1 = runKadrill({"import", KADRILL_FIXTURES "/bdf/latin1-crlf.bdf", "--out", path("latin1.json")});
  EXPECT_EQ(latin1.status, 0) << latin1.err;
  EXPECT_EQ(latin1.out, path("latin1.json") + ": \u201CGr\u00FCn\u201D, 5\u00D76, 2 glyphs, fixed advance\n");
}

TEST_F(Import, TheReadersErrorsAreReportedAndNothingIsWritten) {
  const std::string notBdf = file("glyphs.bdf", clippedFont.substr(clippedFont.find("STARTCHAR")));
  const std::string wide = file("wide.bdf", "STARTFONT 2.1\nSTARTCHAR w\nENCODING 87\nDWIDTH 60 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n");
  const std::string empty = file("empty.bdf", "STARTFONT 2.1\nENDFONT\n");
  const std::pair<std::string, std::string> cases[] = {
      {notBdf, "This is not a BDF file (no STARTFONT line)."},
      {wide, "The grid would be 60 cells wide \u2014 a grid holds at most 48."},
      {empty, "The file contains no readable glyphs."},
  };
  for (const auto& [source, sentence] : cases) {
    const auto result = runKadrill({"import", source, "--out", path("out.json")});
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, "Error: " + sentence + "\n");
    const auto [text, isError] = callTool(source, path("out.json"));
    EXPECT_TRUE(isError);
    EXPECT_EQ(text, "Error: " + sentence);
  }
  EXPECT_FALSE(fs::exists(folder / "out.json"));

  // The tool reads "source" before "out".
  EXPECT_EQ(callTool("", "").first, "Error: \u201Csource\u201D is missing");
  EXPECT_EQ(callTool(notBdf, "").first, "Error: \u201Cout\u201D is missing");
  EXPECT_EQ(callTool(path("missing.bdf"), path("out.json")).first,
            "Error: \u201C" + path("missing.bdf") + "\u201D could not be read: No such file or directory.");
}

TEST_F(Import, AnOutputThatCannotBeWrittenEndsWithStatus70) {
  const std::string source = file("tiny.bdf", clippedFont);
  const auto result = runKadrill({"import", source, "--out", path("no/such/folder/out.json")});
  EXPECT_EQ(result.status, 70);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("Error: ", 0), 0u);
}

}  // namespace
}  // namespace kadrill
