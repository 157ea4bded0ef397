// What `kadrill export` writes, read by real consumers: for the starter font and every example
// font, the sanitiser (ots-sanitize) accepts the TrueType, OpenType and WOFF files, fontTools
// decompiles every table with its checksum checked and FreeType loads them; a variable export
// carries its axes and glyph variations, a static export at weight 700 is a bold font with more
// ink, and a layered export is one font per colour with the same advances in every file.
//
// Needs the kadrill binary of this build, ots-sanitize (opentype-sanitizer), fontTools for
// /usr/bin/python3 (python3-fonttools) and FreeType.

#include <ft2build.h>

#include <nlohmann/json.hpp>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/free_type.h"
#include "../tool/process_runner.h"
#include "model/document_file.h"
#include "model/example_alphabets.h"
#include "model/glyph_art.h"
#include "platform/json.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// Tests run the export command as a separate process and judge the files only through other
// programs. The suite's set-up writes a set of JSON fonts into one temporary folder, and the tests
// export from those, leaving their results beside them. Each test gathers its paths first, has the
// sanitiser check exported files one at a time, then gets a single fontTools report on the whole
// batch. That report is keyed by path, so its entries must be looked up with exactly the strings
// passed in.
const std::string otsSanitize = "/usr/bin/ots-sanitize";

// One JSON object per file: its tables, glyph count, weight class and style names, and per code
// point the advance and a digest of the outline.
const char* const exportReportScript = R"(
import sys, json, hashlib
from fontTools.ttLib import TTFont
report = {}
for path in sys.argv[1:]:
    font = TTFont(path, checkChecksums=2)
    font.ensureDecompiled()
    info = {'tables': sorted(t for t in font.keys() if t != 'GlyphOrder'), 'glyphs': len(font.getGlyphOrder())}
    if 'OS/2' in font:
        info['weightClass'] = font['OS/2'].usWeightClass
    if 'name' in font:
        info['subfamily'] = font['name'].getDebugName(2)
        info['typographicSubfamily'] = font['name'].getDebugName(17)
    glyf, hmtx = font['glyf'], font['hmtx']
    info['advances'] = {}
    info['outlines'] = {}
    for code, name in font.getBestCmap().items():
        info['advances'][str(code)] = hmtx[name][0]
        glyph = glyf[name]
        coordinates = list(glyph.getCoordinates(glyf)[0]) if glyph.numberOfContours else []
        info['outlines'][str(code)] = hashlib.sha1(repr(coordinates).encode()).hexdigest()
    report[path] = info
print(json.dumps(report))
)";

// The path has to end in ".json": the tests cut its last five characters to build output names, so
// "starter.json" with the suffix "-700.ttf" becomes "starter-700.ttf".
struct Font {
  std::string name;
  std::string path;  // the JSON document
};

// The folder and the font list are shared by the whole suite, so files exported by one test are
// still there for the next. Each test therefore uses its own suffix, unless it means to reuse a
// file.
class ExportConsumers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kadrill-export-consumers-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern holds the real folder name only after
    // this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = new fs::path(pattern);
    fonts_ = new std::vector<Font>();
    // The starter font as a user makes it, through the tool.
    const std::string starter = (*folder_ / "starter.json").string();
    const auto made = kadrill::testing::runKadrill({"new", starter, "--starter", "--name", "Starter"});
    ASSERT_EQ(made.status, 0) << made.err;
    fonts_->push_back({"Starter", starter});
    int index = 0;
    for (const PixelFontDocument& document : ExampleAlphabets::fonts()) {
      // The file name comes from a running number, so spaces, slashes or repeats in a font's own
      // name cannot upset the path.
      const std::string path = (*folder_ / ("example-" + std::to_string(index++) + ".json")).string();
      DocumentFile::write(document, path);
      fonts_->push_back({document.name, path});
    }
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // With an error code passed in, a failed removal does not throw, so leftover files cannot fail
    // the run.
    fs::remove_all(*folder_, ignored);
    delete folder_;
    delete fonts_;
  }
  void SetUp() override {
    // A missing tool fails the test instead of skipping it, and a fatal failure in SetUp keeps the
    // test body from running.
    ASSERT_TRUE(fs::exists(otsSanitize)) << "ots-sanitize is missing (Debian package opentype-sanitizer)";
    ASSERT_TRUE(fs::exists(kadrill::testing::kadrillBinary));
  }

  // Returns the path of the exported file. The checks are EXPECT because ASSERT needs a void
  // function, so the path comes back even after a failed export and later steps then report on
  // that file too.
  static std::string exported(const Font& font, const std::string& suffix, std::vector<std::string> options) {
    const std::string out = font.path.substr(0, font.path.size() - 5) + suffix;
    std::vector<std::string> arguments{"export", font.path, "--out", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto result = kadrill::testing::runKadrill(arguments);
    EXPECT_EQ(result.status, 0) << font.name << " " << ::testing::PrintToString(options) << "\n" << result.err;
    // The tool's output must begin with the very path it was given, followed by a colon and a
    // space.
    EXPECT_EQ(result.out.substr(0, out.size() + 2), out + ": ") << result.out;
    return out;
  }

  static void expectSanitised(const std::string& file) {
    // The exit status is the verdict. The sanitiser's rewritten copy is not inspected, and it is
    // removed so that it does not pile up beside the exports.
    const auto result = kadrill::testing::runProcess({otsSanitize, file, file + ".sanitised"});
    EXPECT_EQ(result.status, 0) << file << "\n" << result.out << result.err;
    std::error_code ignored;
    fs::remove(file + ".sanitised", ignored);
  }

  // fontTools' report on the files, by path.
  static Json::Value fontTools(const std::vector<std::string>& files) {
    // With -c, Python puts "-c" itself in sys.argv[0], which is why the script reads its files
    // from sys.argv[1:].
    std::vector<std::string> argv{"/usr/bin/python3", "-c", exportReportScript};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto result = kadrill::testing::runProcess(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    // An empty object stands in for the report when the script fails. Tests that first assert the
    // report contains their file then stop there, before reading its fields.
    if (result.status != 0) return Json::Value::object();
    return Json::Value::parse(result.out);
  }

  static bool hasTable(const Json::Value& info, const std::string& tag) {
    for (const auto& table : info["tables"])
      if (table == tag) return true;
    return false;
  }

  static inline fs::path* folder_ = nullptr;
  static inline std::vector<Font>* fonts_ = nullptr;
};

TEST_F(ExportConsumers, StaticFilesPassTheSanitiserDecompileAndLoad) {
  std::vector<std::string> files;
  for (const Font& font : *fonts_) {
    for (const std::string format : {"ttf", "otf", "woff"}) files.push_back(exported(font, "." + format, {"--format", format}));
  }
  for (const std::string& file : files) expectSanitised(file);

  const Json::Value report = fontTools(files);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(report.contains(file));
    const Json::Value& info = report[file];
    // The same list applies to all three formats, so the .otf file is also expected to hold its
    // outlines in glyf.
    for (const std::string tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "OS/2", "post"})
      EXPECT_TRUE(hasTable(info, tag)) << tag;
    EXPECT_FALSE(hasTable(info, "fvar"));
    EXPECT_GT(info["glyphs"].get<int>(), 20);
    EXPECT_EQ(info["weightClass"], 400);
    EXPECT_EQ(info["subfamily"], "Regular");
  }

  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  for (const std::string& file : files) {
    const test_support::FreeTypeFace face = freeType.openFace(file);
    ASSERT_EQ(face.error(), 0) << file;
    // Two independent readers must agree on the glyph count: FreeType's own figure is compared
    // with the one from fontTools.
    EXPECT_EQ(face->num_glyphs, report[file]["glyphs"].get<int>()) << file;
    EXPECT_NE(FT_Get_Char_Index(face, 'a'), 0u) << file;
    // FT_LOAD_NO_SCALE loads the outline in font units, so no character size has to be set on the
    // face first.
    EXPECT_EQ(FT_Load_Char(face, 'a', FT_LOAD_NO_SCALE), 0) << file;
  }
}

TEST_F(ExportConsumers, VariableExportsCarryTheirAxesAndVariations) {
  std::vector<std::string> files;
  for (const Font& font : *fonts_) files.push_back(exported(font, "-variable.ttf", {"--format", "ttf", "--variable"}));
  for (const std::string& file : files) expectSanitised(file);
  const Json::Value report = fontTools(files);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(report.contains(file));
    for (const std::string tag : {"fvar", "gvar", "STAT"}) EXPECT_TRUE(hasTable(report[file], tag)) << tag;
  }
}

TEST_F(ExportConsumers, WeightSevenHundredIsBoldWithMoreInk) {
  std::vector<std::string> regular, bold;
  for (const Font& font : *fonts_) {
    regular.push_back(font.path.substr(0, font.path.size() - 5) + ".ttf");
    // The plain .ttf has the same name as the one the static test exports, so it is reused if
    // present. When this test runs alone, it is exported here.
    if (!fs::exists(regular.back())) exported(font, ".ttf", {"--format", "ttf"});
    bold.push_back(exported(font, "-700.ttf", {"--format", "ttf", "--weight", "700"}));
  }
  for (const std::string& file : bold) expectSanitised(file);
  std::vector<std::string> all = regular;
  all.insert(all.end(), bold.begin(), bold.end());
  const Json::Value report = fontTools(all);
  // Both lists were filled in the same loop, so index i is the same font at both weights.
  for (std::size_t i = 0; i < bold.size(); ++i) {
    SCOPED_TRACE(bold[i]);
    const Json::Value& info = report[bold[i]];
    EXPECT_EQ(info["weightClass"], 700);
    // The subfamily is name record 2, which has to change along with the weight class.
    EXPECT_EQ(info["subfamily"], "Bold");
    // The coverage moved toward its maximum: the letters are drawn anew, the advances stay.
    EXPECT_NE(info["outlines"], report[regular[i]]["outlines"]);
    EXPECT_EQ(info["advances"], report[regular[i]]["advances"]);
  }
}

TEST_F(ExportConsumers, LayersAreOneFontPerColourWithTheSameAdvances) {
  // Three colours: the text colour and two palette entries, on letters of different widths.
  PixelFontDocument document("Layered", 5, 7, 1);
  document.palette = {PixelColor{200, 40, 40}, PixelColor{40, 40, 200}};
  const std::vector<std::pair<std::string, std::string>> letters = {
      {"A", ".###.\n#...#\n#...#\n#####\n#...#\n#...#\n"}, {"i", "#\n.\n#\n#\n#\n#\n"}, {"m", "....\n....\n####\n#.##\n#.##\n#.##\n"}};
  for (const auto& [key, art] : letters) {
    // The drawings are 5, 1 and 4 cells wide, so equal advances across the layers cannot come from
    // one fixed width.
    PixelGrid grid = GlyphArt::parse(art, std::nullopt, 5, 7);
    grid.setColor(1, 0, 5);
    // The letter i is a single column wide and has no cell at this position, so only A and m use
    // the second palette colour.
    if (key != "i") grid.setColor(2, 2, 3);
    document.setGlyph(grid, key);
  }
  // One letter gets a spacing value of its own, so a layer that ignored it would differ in its
  // advances.
  document.rightBearingQuarters["i"] = 2;
  const std::string path = (*folder_ / "layered.json").string();
  DocumentFile::write(document, path);

  const std::string out = (*folder_ / "layers").string();
  const auto result = kadrill::testing::runKadrill({"export", path, "--format", "layers", "--out", out});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().string());
  // A directory iterator gives no fixed order. Sorting makes files[0] and the neighbour
  // comparisons below the same on each run.
  std::sort(files.begin(), files.end());
  // This must be fatal, because the code below indexes files[0] and compares neighbours.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_NE(result.out.find(": 3 layers \u2014 "), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("\nStack them: one text frame per file, each in its own colour.\n")) << result.out;

  for (const std::string& file : files) expectSanitised(file);
  const Json::Value report = fontTools(files);
  ASSERT_EQ(report.size(), 3u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_FALSE(hasTable(report[files[i]], "COLR"));
    EXPECT_EQ(report[files[i]]["advances"], report[files[0]]["advances"]);
    // Each layer draws its own cells.
    if (i > 0) {
      // Neighbours are compared, layer 1 with 0 and layer 2 with 1. The digests are compared as a
      // whole, so one differing letter is enough.
      EXPECT_NE(report[files[i]]["outlines"], report[files[i - 1]]["outlines"]);
    }
  }
  // Checking the first file is enough for the count, since the loop has already compared the
  // others' advances with it.
  EXPECT_EQ(report[files[0]]["advances"].size(), 4u);  // space, A, i, m
}

}  // namespace
