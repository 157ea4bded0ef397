// Exporting through both surfaces: the format words, the order in which missing and bad options
// are reported, the weight that moves the coverage of a static build, the colour fallback, the
// files written and the one line reported. The files themselves are read by real consumers in
// the interop tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "fontfile/atlas_builder.h"
#include "fontfile/bdf_reader.h"
#include "fontfile/bdf_writer.h"
#include "fontfile/layered_font_builder.h"
#include "fontfile/true_type_builder.h"
#include "model/starter_alphabet.h"
#include "platform/unicode.h"
#include "process_runner.h"
#include "tool/operations.h"
#include "tool/tool_document.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::json;
using testing::letterA;
using testing::runCaptured;

const std::string letterO = ".###.\n#...#\n#...#\n#...#\n#...#\n#...#\n.###.\n";

// "Tri": an O whose left and right columns take two more colours, three layers in all.
PixelFontDocument threeColourFont() {
  PixelFontDocument document("Tri", 5, 7, 0);
  document.palette = {PixelColor{200, 30, 30, 255}, PixelColor{30, 30, 200, 255}};
  PixelGrid o = GlyphArt::parse(letterO, std::nullopt, 5, 7);
  for (std::int64_t y = 0; y < 7; ++y) o.setColor(1, 0, y);
  for (std::int64_t y = 0; y < 7; ++y) o.setColor(2, 4, y);
  document.setGlyph(o, "O");
  return document;
}

class ExportCommands : public testing::ToolTest {
 protected:
  // What the export should have built: the document as stored, through the builder.
  Bytes expected(const std::string& path, FontFormat format, double weight = 400, bool variable = false,
                 ColorFallback fallback = ColorFallback::allInk) {
    return Operations::exportBuilder(read(path), variable, weight, fallback).build(format);
  }
  Bytes fileBytes(const std::string& path) {
    const std::string text = bytes(path);
    return Bytes(text.begin(), text.end());
  }
  std::string source() { return font("f.json", {{"A", letterA}, {"O", letterO}}); }
};

TEST_F(ExportCommands, FormatWordsWriteTheBuildersBytesAndReportOneLine) {
  const std::string path = source();
  struct Case {
    std::string word;
    FontFormat format;
  };
  for (const Case& c : {Case{"ttf", FontFormat::ttf}, Case{"otf", FontFormat::otf}, Case{"woff", FontFormat::woff},
                        Case{"html", FontFormat::htmlPreview}, Case{"htmlPreview", FontFormat::htmlPreview}}) {
    const std::string out = file("out." + c.word);
    FileIO::writeAtomically(out, std::string(100000, 'x'));  // an existing file is replaced whole
    auto result = runCaptured({"export", path, "--format", c.word, "--out", out});
    ASSERT_EQ(result.status, 0) << c.word << result.err;
    const Bytes written = fileBytes(out);
    EXPECT_EQ(written, expected(path, c.format)) << c.word;
    EXPECT_EQ(result.out, out + ": " + std::to_string(written.size()) + " bytes\n");
    EXPECT_EQ(result.err, "");

    auto tool = callTool("build_font", {{"path", path}, {"format", c.word}, {"out", out + ".tool"}});
    EXPECT_FALSE(tool.isError) << tool.text;
    EXPECT_EQ(tool.text, out + ".tool: " + std::to_string(written.size()) + " bytes");
    EXPECT_EQ(fileBytes(out + ".tool"), written);
  }
  // A relative path is taken from the working directory and printed as given.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto relative = runCaptured({"export", "f.json", "--format", "ttf", "--out", "Halle.ttf"});
  std::filesystem::current_path(here);
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_TRUE(relative.out.starts_with("Halle.ttf: ")) << relative.out;
  EXPECT_TRUE(std::filesystem::exists(file("Halle.ttf")));
}

TEST_F(ExportCommands, MissingAndUnknownArgumentsInTheirOrder) {
  const std::string path = source();
  const std::string out = file("x.ttf");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
    int status = 64;  // a slip in the command line, else 65
  };
  const Case cases[] = {
      {{"export"}, "no file given", 65},
      {{"export", "--format", "ttf", "--out", out}, "no file given", 65},
      {{"export", file("none.json"), "--format", "ttf"},
       "\u201C" + file("none.json") + "\u201D could not be read: No such file or directory.",
       65},
      {{"export", path, "--out", out}, "--format is missing"},
      {{"export", path, "--format", "TTF"}, "--out is missing"},  // the missing output comes first
      {{"export", path, "--format", "TTF", "--out", out}, "Unknown format \u201CTTF\u201D"},
      {{"export", path, "--format", "ttf", "--out", out, "--weight", "99"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "ttf", "--out", out, "--weight", "901"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "ttf", "--out", out, "--weight", "nan"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "ttf", "--out", out, "--weight", "1e999"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "ttf", "--out", out, "--weight", "99", "--fallback", "x"}, "--weight is 100 to 900"},
      {{"export", path, "--format", "ttf", "--out", out, "--fallback", "Main"}, "--fallback knows all and main, not Main"},
  };
  for (const Case& c : cases) {
    auto result = runCaptured(c.arguments);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, "Error: " + c.error + "\n") << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(out));

  // The tool checks the format word before it looks for `out`, and reads its weight as a number.
  const struct {
    MCPService::Object arguments;
    std::string error;
  } toolCases[] = {
      {{{"format", "ttf"}, {"out", out}}, "Error: \u201Cpath\u201D is missing"},
      {{{"path", path}, {"out", out}}, "Error: \u201Cformat\u201D is missing"},
      {{{"path", path}, {"format", "TTF"}}, "Error: Unknown format \u201CTTF\u201D"},
      {{{"path", path}, {"format", "ttf"}}, "Error: \u201Cout\u201D is missing"},
      {{{"path", path}, {"format", "ttf"}, {"out", out}, {"weight", 99}}, "Error: \u201Cweight\u201D is 100 to 900"},
      {{{"path", path}, {"format", "TTF"}, {"out", out}, {"weight", 1000}}, "Error: \u201Cweight\u201D is 100 to 900"},
  };
  for (const auto& c : toolCases) {
    auto result = callTool("build_font", c.arguments);
    EXPECT_TRUE(result.isError) << c.arguments.dump();
    EXPECT_EQ(result.text, c.error) << c.arguments.dump();
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ExportWeight, StaticWeightsMoveTheCoverageAlongItsRange) {
  PixelFontDocument document("W", 8, 11, 2);
  document.coverageMin = 0.5;
  document.pixelCoverage = 0.8;
  document.coverageMax = 1.3;
  const struct {
    double weight;
    bool variable;
    double coverage;
  } cases[] = {
      {100, false, 0.5}, {250, false, 0.65}, {400, false, 0.8}, {650, false, 1.05}, {900, false, 1.3}, {700, true, 0.8}, {100, true, 0.8},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Operations::documentAtWeight(document, c.weight, c.variable).pixelCoverage, c.coverage) << c.weight;
    const TrueTypeBuilder builder = Operations::exportBuilder(document, c.variable, c.weight, ColorFallback::allInk);
    EXPECT_EQ(builder.weight, c.weight);
    EXPECT_DOUBLE_EQ(builder.doc.pixelCoverage, c.coverage);
    EXPECT_EQ(builder.familyName, "W");
    EXPECT_FALSE(builder.connected);
  }
  // The new coverage is not clamped again: a stored coverage beyond the maximum goes down.
  document.pixelCoverage = 1.5;
  EXPECT_DOUBLE_EQ(Operations::documentAtWeight(document, 900, false).pixelCoverage, 1.3);
}

TEST_F(ExportCommands, WeightVariableAndFallbackReachTheBuild) {
  const std::string path = source();
  const std::string out = file("w.ttf");
  const struct {
    std::vector<std::string> options;
    double weight;
    bool variable;
    ColorFallback fallback;
  } cases[] = {
      {{}, 400, false, ColorFallback::allInk},
      {{"--weight", "450.5"}, 450.5, false, ColorFallback::allInk},
      {{"--weight", "100"}, 100, false, ColorFallback::allInk},
      {{"--weight", "900"}, 900, false, ColorFallback::allInk},
      {{"--weight", "700", "--variable"}, 700, true, ColorFallback::allInk},
      {{"--fallback", "main"}, 400, false, ColorFallback::mainLayer},
      {{"--fallback", "mainLayer"}, 400, false, ColorFallback::mainLayer},
      {{"--fallback", "allInk"}, 400, false, ColorFallback::allInk},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"export", path, "--format", "ttf", "--out", out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    ASSERT_EQ(result.status, 0) << ::testing::PrintToString(c.options) << result.err;
    EXPECT_EQ(fileBytes(out), expected(path, FontFormat::ttf, c.weight, c.variable, c.fallback)) << ::testing::PrintToString(c.options);
  }

  // The tool: `variable` only as JSON true, `fallback` main only as the word "main".
  const struct {
    MCPService::Object extra;
    double weight;
    bool variable;
    ColorFallback fallback;
  } toolCases[] = {
      {MCPService::Object::object(), 400, false, ColorFallback::allInk},
      {{{"weight", 700}, {"variable", true}}, 700, true, ColorFallback::allInk},
      {{{"variable", "true"}}, 400, false, ColorFallback::allInk},
      {{{"weight", "heavy"}}, 400, false, ColorFallback::allInk},
      {{{"weight", 250}}, 250, false, ColorFallback::allInk},
      {{{"fallback", "main"}}, 400, false, ColorFallback::mainLayer},
      {{{"fallback", "mainLayer"}}, 400, false, ColorFallback::allInk},
      {{{"fallback", "Main"}}, 400, false, ColorFallback::allInk},
  };
  for (const auto& c : toolCases) {
    MCPService::Object arguments{{"path", path}, {"format", "ttf"}, {"out", out}};
    arguments.update(c.extra);
    auto result = callTool("build_font", arguments);
    ASSERT_FALSE(result.isError) << arguments.dump() << result.text;
    EXPECT_EQ(fileBytes(out), expected(path, FontFormat::ttf, c.weight, c.variable, c.fallback)) << arguments.dump();
  }
}

TEST_F(ExportCommands, ColourFallbackMainShowsOnlyTheTextColourCells) {
  PixelFontDocument document("Colour", 5, 7, 0);
  document.palette.push_back(PixelColor{200, 30, 30, 255});
  PixelGrid o = GlyphArt::parse(letterO, std::nullopt, 5, 7);
  for (std::int64_t y = 0; y < 7; ++y) o.setColor(1, 4, y);
  document.setGlyph(o, "O");
  const std::string path = file("colour.json");
  DocumentFile::write(document, path);
  const std::string all = file("all.ttf"), main = file("main.ttf");
  ASSERT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", all}).status, 0);
  ASSERT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", main, "--fallback", "main"}).status, 0);
  EXPECT_NE(fileBytes(all), fileBytes(main));
  EXPECT_EQ(fileBytes(main), expected(path, FontFormat::ttf, 400, false, ColorFallback::mainLayer));
}

TEST_F(ExportCommands, AnExistingFileIsReplacedWhole) {
  const std::string path = source();
  const std::string fresh = file("fresh.ttf"), longer = file("longer.ttf");
  ASSERT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", fresh}).status, 0);
  {
    std::ofstream stale(longer, std::ios::binary);
    stale << std::string(fileBytes(fresh).size() * 3, 'z');
  }
  ASSERT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", longer}).status, 0);
  EXPECT_EQ(fileBytes(longer), fileBytes(fresh));
  // What is not a regular file is written without being cut to length.
  EXPECT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", "/dev/null"}).status, 0);
}

TEST_F(ExportCommands, BuilderAndFileFailures) {
  // A font with nothing drawn is refused in every format that builds through the driver, BDF too.
  const std::string empty = font("empty.json");
  for (const std::string format : {"woff", "bdf"}) {
    auto nothing = runCaptured({"export", empty, "--format", format, "--out", file("e." + format)});
    EXPECT_EQ(nothing.status, 70) << format;  // the builder's error is not one the command words itself
    EXPECT_EQ(nothing.err, "Error: This font has no drawn glyphs.\n") << format;
    EXPECT_EQ(nothing.out, "") << format;
    EXPECT_FALSE(std::filesystem::exists(file("e." + format))) << format;
  }
  for (const std::string format : {"html", "bdf"}) {
    auto tool = callTool("build_font", {{"path", empty}, {"format", format}, {"out", file("e." + format)}});
    EXPECT_TRUE(tool.isError) << format;
    EXPECT_EQ(tool.text, "Error: This font has no drawn glyphs.") << format;
    EXPECT_FALSE(std::filesystem::exists(file("e." + format))) << format;
  }

  // The output folder is not made for a single file.
  const std::string path = source();
  auto missingFolder = runCaptured({"export", path, "--format", "ttf", "--out", file("no/such/x.ttf")});
  EXPECT_EQ(missingFolder.status, 70);
  EXPECT_TRUE(missingFolder.err.starts_with("Error: The file \u201C" + file("no/such/x.ttf") + "\u201D could not be written: "))
      << missingFolder.err;
  EXPECT_TRUE(callTool("build_font", {{"path", path}, {"format", "ttf"}, {"out", file("no/such/x.ttf")}}).isError);

  // The document itself is never written.
  const std::string before = bytes(path);
  ASSERT_EQ(runCaptured({"export", path, "--format", "ttf", "--out", file("x.ttf")}).status, 0);
  EXPECT_EQ(bytes(path), before);
}

TEST_F(ExportCommands, LayersWriteOneFilePerColourIntoAFolder) {
  const std::string single = source();
  auto refused = runCaptured({"export", single, "--format", "layers", "--out", file("one")});
  EXPECT_EQ(refused.status, 65) << refused.err;
  EXPECT_TRUE(refused.err.starts_with("Error: ")) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(file("one")));
  EXPECT_TRUE(callTool("build_font", {{"path", single}, {"format", "layers"}, {"out", file("one")}}).isError);
  EXPECT_FALSE(std::filesystem::exists(file("one")));

  const PixelFontDocument document = threeColourFont();
  const std::string path = file("tri.json");
  DocumentFile::write(document, path);

  const std::string out = file("deep/layers");
  auto result = runCaptured({"export", path, "--format", "layers", "--out", out, "--variable", "--fallback", "nonsense"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<LayeredFontBuilder::Layer> layers = LayeredFontBuilder::build(read(path), "Tri", true, 400);
  ASSERT_EQ(layers.size(), 3u);
  std::vector<std::string> names;
  for (const auto& layer : layers) {
    names.push_back(layer.fileName);
    EXPECT_EQ(fileBytes(out + "/" + layer.fileName), layer.data) << layer.fileName;
  }
  EXPECT_EQ(result.out, out + ": 3 layers \u2014 " + names[0] + ", " + names[1] + ", " + names[2] +
                            "\nStack them: one text frame per file, each in its own colour.\n");

  // An existing folder is fine; the tool reports one line.
  auto tool = callTool("build_font", {{"path", path}, {"format", "layers"}, {"out", out}});
  EXPECT_FALSE(tool.isError) << tool.text;
  EXPECT_EQ(tool.text, out + ": 3 layers \u2014 " + names[0] + ", " + names[1] + ", " + names[2]);

  // A folder that cannot be made is reported as every other write failure is, for the layers and
  // for the tool's atlas folder alike.
  const std::string blocker = file("file.json");
  std::ofstream(blocker) << "{}";
  const std::string refusal =
      "Error: The folder \u201Csub\u201D couldn\u2019t be saved in the folder \u201C" + blocker + "\u201D: Not a directory.";
  auto blocked = runCaptured({"export", path, "--format", "layers", "--out", blocker + "/sub"});
  EXPECT_EQ(blocked.status, 70);
  EXPECT_EQ(blocked.err, refusal + "\n");
  for (const std::string format : {"layers", "atlas"}) {
    auto blockedTool = callTool("build_font", {{"path", path}, {"format", format}, {"out", blocker + "/sub"}});
    EXPECT_TRUE(blockedTool.isError) << format;
    EXPECT_EQ(blockedTool.text, refusal) << format;
  }
}

TEST_F(ExportCommands, BdfOfTheStarterFontIsReadByBdftopcfAndImportsBack) {
  // Its texts hold quotes, which BDF writes doubled.
  PixelFontDocument starter = FontAutomation::starterFont("Star \"ter\"");
  starter.copyrightNotice = "(c) 2026 \"Ann\"";
  starter.license = "SIL Open Font License \"1.1\"";
  const std::string path = file("starter.json");
  DocumentFile::write(starter, path);
  const std::string drawn = std::to_string(drawnGlyphs(starter.glyphs).size());
  ASSERT_NE(drawn, "0");

  const std::string out = file("starter.bdf");
  auto result = runCaptured({"export", path, "--format", "bdf", "--out", out, "--fallback", "nonsense", "--variable"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, out + ": " + drawn + " glyphs\n");  // the starter font loses nothing
  EXPECT_EQ(bytes(out), BDFWriter::write(read(path)).text);

  auto tool = callTool("build_font", {{"path", path}, {"format", "bdf"}, {"out", out + ".tool"}});
  EXPECT_FALSE(tool.isError) << tool.text;
  EXPECT_EQ(tool.text, out + ".tool: " + drawn + " glyphs");
  EXPECT_EQ(bytes(out + ".tool"), bytes(out));

  // Every drawn character comes back from the file with its cells.
  const auto inkCount = [](const PixelGrid& grid) {
    std::int64_t count = 0;
    for (const std::uint64_t row : grid.rows) count += std::popcount(row & grid.rowMask());
    return count;
  };
  const BDFReader::Result back = BDFReader::read(bytes(out), "Starter");
  EXPECT_EQ(std::to_string(drawnGlyphs(back.document.glyphs).size()), drawn);
  EXPECT_EQ(back.document.name, starter.name);
  EXPECT_EQ(back.document.copyrightNotice, starter.copyrightNotice);
  EXPECT_EQ(back.document.license, starter.license);
  for (const DrawnGlyph& glyph : drawnGlyphs(starter.glyphs)) {
    EXPECT_EQ(inkCount(back.document.glyph(glyph.key)), inkCount(glyph.grid)) << glyph.key;
  }

  if (!std::filesystem::exists("/usr/bin/bdftopcf")) GTEST_SKIP() << "install xfonts-utils for bdftopcf";
  const std::string pcf = file("starter.pcf");
  const testing::ProcessResult compiled = testing::runProcess({"/usr/bin/bdftopcf", "-o", pcf, out});
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(compiled.err, "");
  EXPECT_GT(std::filesystem::file_size(pcf), 0u);
}

TEST_F(ExportCommands, BdfNamesTheGlyphsThatLoseDrawingOnEachSurface) {
  PixelFontDocument document("Lossy", 8, 11, 2);
  PixelGrid pathOnly(8, 11);
  pathOnly.addPath({{1, 1}, {6, 9}}, false, false);
  document.setGlyph(pathOnly, "A");
  PixelGrid shaped = GlyphArt::parse(letterO, std::nullopt, 8, 11);
  shaped.setStyle(1, 1, 0);
  document.setGlyph(shaped, "O");
  PixelGrid cut = GlyphArt::parse(letterA, std::nullopt, 8, 11);
  cut.cuts[3 * PixelGrid::keyStride + 1] = PixelCuts::left.rawValue;
  cut.paths = pathOnly.paths;
  document.setGlyph(cut, "H");
  const std::string path = file("lossy.json");
  DocumentFile::write(document, path);
  const BDFWriter::Output expected = BDFWriter::write(read(path));
  ASSERT_EQ(expected.shapesLost, std::vector<std::string>{"O"});
  ASSERT_EQ(expected.cutsLost, std::vector<std::string>{"H"});
  ASSERT_EQ(expected.pathsLost, (std::vector<std::string>{"A", "H"}));

  const std::string out = file("lossy.bdf");
  auto result = runCaptured({"export", path, "--format", "bdf", "--out", out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            out +
                ": 3 glyphs\n"
                "Written without cell shapes (BDF knows only on and off): O\n"
                "Written without cut edges: H\n"
                "Written WITHOUT PATHS \u2014 anything drawn only as a path sits in no cell and is missing from the file: A H\n");
  EXPECT_EQ(bytes(out), expected.text);
  auto tool = callTool("build_font", {{"path", path}, {"format", "bdf"}, {"out", out}});
  EXPECT_FALSE(tool.isError) << tool.text;
  EXPECT_EQ(tool.text, out +
                           ": 3 glyphs\n"
                           "Without cell shapes (BDF knows only on and off): O\n"
                           "Without cut edges: H\n"
                           "WITHOUT PATHS \u2014 anything drawn only as a path sits in no cell and is missing from the file: A H");

  // The tool reports an unknown format before a missing output, and a missing output for bdf.
  EXPECT_EQ(callTool("build_font", {{"path", path}, {"format", "bdf"}}).text, "Error: \u201Cout\u201D is missing");
}

TEST_F(ExportCommands, AtlasWritesTheDescriptorAndItsPageBesideIt) {
  const std::string path = source();
  const PixelFontDocument document = read(path);
  const struct {
    std::vector<std::string> options;
    std::int64_t size;
    std::int64_t padding;
    double weight;
  } cases[] = {
      {{}, 11, 1, 400},  // the whole-pixel height of a plain 8 × 11 grid
      {{"--size", "+11", "--padding", "-0"}, 11, 0, 400},
      {{"--size", "22", "--padding", "3", "--weight", "700"}, 22, 3, 700},
  };
  for (const auto& c : cases) {
    const std::string name = "any name.fnt";
    std::vector<std::string> arguments{"export", path, "--format", "atlas", "--out", file(name)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = runCaptured(arguments);
    ASSERT_EQ(result.status, 0) << ::testing::PrintToString(c.options) << result.err;
    // The page is named after the descriptor.
    const AtlasBuilder::Atlas atlas =
        AtlasBuilder::build(document, document.name, c.weight, c.size, c.padding, {.stem = "any name", .maximumBytes = 255});
    EXPECT_EQ(atlas.imageName, "any name_0.png");
    EXPECT_EQ(fileBytes(file(name)), atlas.descriptor) << ::testing::PrintToString(c.options);
    EXPECT_EQ(fileBytes(file(atlas.imageName)), atlas.image) << ::testing::PrintToString(c.options);
    const std::string side = std::to_string(atlas.pageSize);
    EXPECT_EQ(result.out, name + " + " + atlas.imageName + ": 3 glyphs on a page of " + side + "\u00D7" + side + " px, line height " +
                              std::to_string(c.size) + " px\n");
  }
  EXPECT_EQ(AtlasBuilder::build(document, document.name, 400, 11, 1).imageName, "Test_0.png");

  // The builder refuses a line height of zero; nothing is written.
  auto zero = runCaptured({"export", path, "--format", "atlas", "--out", file("zero.fnt"), "--size", "0"});
  EXPECT_EQ(zero.status, 65);
  EXPECT_EQ(zero.err, "Error: The size must be greater than zero.\n");
  EXPECT_FALSE(std::filesystem::exists(file("zero.fnt")));

  // The tool takes `out` as a folder, makes it, and writes both files under the atlas's names.
  const std::string out = file("deep/atlas");
  auto tool = callTool("build_font", {{"path", path}, {"format", "atlas"}, {"out", out}, {"weight", 700}});
  ASSERT_FALSE(tool.isError) << tool.text;
  const AtlasBuilder::Atlas atlas = AtlasBuilder::build(document, document.name, 700, 11, 1);
  EXPECT_EQ(atlas.descriptorName, "Test-Bold.fnt");
  EXPECT_EQ(atlas.imageName, "Test-Bold_0.png");
  EXPECT_EQ(tool.text, out + ": " + atlas.descriptorName + " + " + atlas.imageName + ", 3 glyphs");
  EXPECT_EQ(fileBytes(out + "/" + atlas.descriptorName), atlas.descriptor);
  EXPECT_EQ(fileBytes(out + "/" + atlas.imageName), atlas.image);
}
// Atlases of one font at two sizes share a folder: each page is named after its descriptor. A
// descriptor named like a page still gets a page of its own; no file of an export is written over
// another file of it, through a link or a second name neither (refused, nothing written); and a
// write that fails writes none of them.
TEST_F(ExportCommands, AtlasPagesAreNamedAfterTheirDescriptorAndNeverWrittenOverOne) {
  const std::string path = source();
  const PixelFontDocument document = read(path);
  std::filesystem::create_directories(file("two"));
  for (const std::int64_t size : {16, 32}) {
    const std::string stem = "font" + std::to_string(size);
    auto result = runCaptured({"export", path, "--format", "atlas", "--out", file("two/" + stem + ".fnt"), "--size", std::to_string(size)});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  for (const std::int64_t size : {16, 32}) {
    const std::string stem = "font" + std::to_string(size);
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(document, document.name, 400, size, 1, {.stem = stem, .maximumBytes = 255});
    EXPECT_EQ(fileBytes(file("two/" + stem + ".fnt")), atlas.descriptor) << size;
    EXPECT_EQ(fileBytes(file("two/" + stem + "_0.png")), atlas.image) << size;
    EXPECT_NE(bytes(file("two/" + stem + ".fnt")).find("page id=0 file=\"" + stem + "_0.png\""), std::string::npos) << size;
  }

  // --out naming what looks like the page: the descriptor there, its page beside it.
  std::filesystem::create_directories(file("ad"));
  auto named = runCaptured({"export", path, "--format", "atlas", "--out", file("ad/Base_0.png")});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "Base_0.png + Base_0_0.png: 3 glyphs on a page of 64\u00D764 px, line height 11 px\n");
  EXPECT_TRUE(bytes(file("ad/Base_0.png")).starts_with("info face="));
  EXPECT_TRUE(bytes(file("ad/Base_0_0.png")).starts_with("\x89PNG"));

  // The page a link to the descriptor, or a second name of it: refused, nothing written.
  std::filesystem::create_directories(file("links"));
  std::filesystem::create_symlink("x.fnt", file("links/x_0.png"));  // to a file not there yet
  std::ofstream(file("links/y.fnt")) << "old";
  std::filesystem::create_hard_link(file("links/y.fnt"), file("links/y_0.png"));
  for (const std::string stem : {"x", "y"}) {
    auto refused = runCaptured({"export", path, "--format", "atlas", "--out", file("links/" + stem + ".fnt")});
    EXPECT_EQ(refused.status, 70) << stem;
    EXPECT_EQ(refused.err, "Error: \u201C" + file("links/" + stem + ".fnt") + "\u201D and \u201C" + file("links/" + stem + "_0.png") +
                               "\u201D are one file: an export never writes one of its files over another.\n");
    EXPECT_EQ(refused.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(file("links/x.fnt")));
  EXPECT_EQ(bytes(file("links/y.fnt")), "old");
  // The tool's atlas folder alike.
  std::filesystem::create_directories(file("tool"));
  std::filesystem::create_symlink("Test.fnt", file("tool/Test_0.png"));
  EXPECT_TRUE(callTool("build_font", {{"path", path}, {"format", "atlas"}, {"out", file("tool")}})
                  .text.ends_with("are one file: an export never writes one of its files over another."));
  EXPECT_FALSE(std::filesystem::exists(file("tool/Test.fnt")));

  // A page that cannot be written (a folder holds its name): the descriptor is not written either.
  std::filesystem::create_directories(file("half/z_0.png"));
  auto half = runCaptured({"export", path, "--format", "atlas", "--out", file("half/z.fnt")});
  EXPECT_EQ(half.status, 70) << half.err;
  EXPECT_FALSE(std::filesystem::exists(file("half/z.fnt")));
  EXPECT_TRUE(std::filesystem::is_directory(file("half/z_0.png")));
  // The tool's folder that the export made goes too.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  EXPECT_TRUE(callTool("build_font", {{"path", path}, {"format", "atlas"}, {"out", file("made/here")}}).isError);
  FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
  EXPECT_FALSE(std::filesystem::exists(file("made")));
}

// File names made from a family name are cut to what the file system takes, at a whole
// character, keeping what tells the files apart: a family of 300 letters or of 90 CJK characters
// exports as an atlas and as layers.
TEST_F(ExportCommands, NamesFromALongFamilyAreCutToWhatTheFileSystemTakes) {
  std::string letters(300, 'F');
  std::string cjk;
  for (int i = 0; i < 90; ++i) cjk += "\u52C7";  // three bytes each
  for (const std::string& family : {letters, cjk}) {
    SCOPED_TRACE(family.size());
    PixelFontDocument document(family, 5, 7, 0);
    document.palette = {PixelColor{200, 30, 30, 255}};
    PixelGrid o = GlyphArt::parse(letterO, std::nullopt, 5, 7);
    for (std::int64_t y = 0; y < 7; ++y) o.setColor(1, 0, y);
    document.setGlyph(o, "O");
    const std::string path = file("long.json");
    DocumentFile::write(document, path);
    std::filesystem::remove_all(file("out"));

    auto atlas = callTool("build_font", {{"path", path}, {"format", "atlas"}, {"out", file("out/atlas")}});
    ASSERT_FALSE(atlas.isError) << atlas.text;
    auto layers = runCaptured({"export", path, "--format", "layers", "--out", file("out/layers")});
    ASSERT_EQ(layers.status, 0) << layers.err;
    std::vector<std::string> names;
    for (const std::string folder : {"out/atlas", "out/layers"})
      for (const auto& entry : std::filesystem::directory_iterator(file(folder))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u);
    for (const std::string& name : names) {
      EXPECT_LE(name.size(), 255u) << name;
      EXPECT_GE(name.size(), 240u) << name;
      EXPECT_TRUE(Unicode::isValidUTF8(name)) << name;
      EXPECT_TRUE(family.starts_with(name.substr(0, name.find_first_of("_-.")))) << name;
    }
    EXPECT_TRUE(names[0].ends_with("-Layer-1.ttf")) << names[0];
    EXPECT_TRUE(names[1].ends_with("-Layer-2.ttf")) << names[1];
    EXPECT_TRUE(names[2].ends_with(".fnt")) << names[2];
    EXPECT_TRUE(names[3].ends_with("_0.png")) << names[3];
    EXPECT_NE(bytes(file("out/atlas/" + names[2])).find("file=\"" + names[3] + "\""), std::string::npos);
  }
}

// Every file in a folder, its bytes, and "(folder)" for each folder in it: what an export left.
std::map<std::string, std::string> folderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    contents[name] = entry.is_directory() ? std::string("(folder)") : FileIO::readFile(entry.path());
  }
  return contents;
}

// An export that fails leaves every file that was there before as it was: yesterday's export of
// a font whose glyphs have changed since, then today's with one of its files blocked by a folder
// in its place (a write that fails for root as for anyone), or with the disk failing.
TEST_F(ExportCommands, AFailedExportLeavesEveryFileThatWasThere) {
  const PixelFontDocument document = threeColourFont();
  const std::string path = file("tri.json");
  DocumentFile::write(document, path);
  const std::vector<std::string> layerNames = [&] {
    std::vector<std::string> names;
    for (const auto& layer : LayeredFontBuilder::build(document, "Tri", true, 400)) names.push_back(layer.fileName);
    return names;
  }();
  ASSERT_EQ(layerNames.size(), 3u);

  struct Case {
    std::string label;
    std::function<bool(const std::string& out)> run;  // exports into the folder `out`; true when it succeeded
    std::string blocked;                              // the file a folder takes the place of today, if any
    FileIO::FailureStep failure = FileIO::FailureStep::none;
  };
  const auto command = [&](std::vector<std::string> options) {
    return [path, options](const std::string& out) {
      std::vector<std::string> arguments{"export", path};
      for (const std::string& option : options)
        arguments.push_back(option == "OUT" ? out : option.starts_with("OUT/") ? out + option.substr(3) : option);
      const auto result = runCaptured(arguments);
      if (result.status != 0) {
        EXPECT_EQ(result.status, 70) << result.err;
        EXPECT_EQ(result.out, "");
      }
      return result.status == 0;
    };
  };
  const auto tool = [&](const std::string& format) {
    return [path, format](const std::string& out) {
      return !callTool("build_font", {{"path", path}, {"format", format}, {"out", out}}).isError;
    };
  };
  const Case cases[] = {
      {"command atlas, page blocked", command({"--format", "atlas", "--out", "OUT/f.fnt"}), "f_0.png"},
      {"command atlas, descriptor blocked", command({"--format", "atlas", "--out", "OUT/f.fnt"}), "f.fnt"},
      {"tool atlas, page blocked", tool("atlas"), "Tri_0.png"},
      {"command layers, last layer blocked", command({"--format", "layers", "--out", "OUT"}), layerNames[2]},
      {"command layers, first layer blocked", command({"--format", "layers", "--out", "OUT"}), layerNames[0]},
      {"tool layers, last layer blocked", tool("layers"), layerNames[2]},
      {"command atlas, disk fails", command({"--format", "atlas", "--out", "OUT/f.fnt"}), "", FileIO::FailureStep::rename},
      {"command layers, disk fails", command({"--format", "layers", "--out", "OUT"}), "", FileIO::FailureStep::write},
      {"command ttf, disk fails", command({"--format", "ttf", "--out", "OUT/f.ttf"}), "", FileIO::FailureStep::rename},
      {"command bdf, disk fails", command({"--format", "bdf", "--out", "OUT/f.bdf"}), "", FileIO::FailureStep::write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DocumentFile::write(document, path);
    const std::string out = file("out");
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    ASSERT_TRUE(c.run(out));  // yesterday's export
    if (!c.blocked.empty()) {
      ASSERT_TRUE(std::filesystem::remove(out + "/" + c.blocked));
      std::filesystem::create_directories(out + "/" + c.blocked);
    }
    const std::map<std::string, std::string> yesterday = folderContents(out);

    // Today the glyph has changed, so every file of the export would differ.
    PixelFontDocument changed = document;
    PixelGrid grid = changed.glyph("O");
    grid.setInk(true, 2, 3);
    changed.setGlyph(grid, "O");
    DocumentFile::write(changed, path);
    FileIO::failNextWriteForTesting(c.failure);
    EXPECT_FALSE(c.run(out));
    FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
    EXPECT_EQ(folderContents(out), yesterday);
  }

  // The refusal names the file that was in the way and says, truly, that nothing was written.
  std::filesystem::remove_all(file("out"));
  std::filesystem::create_directories(file("out/f_0.png"));
  const auto refused = runCaptured({"export", path, "--format", "atlas", "--out", file("out/f.fnt")});
  EXPECT_EQ(refused.err, "Error: \u201C" + file("out/f_0.png") + "\u201D is a folder, not a file; nothing was written.\n");
  EXPECT_EQ(folderContents(file("out")), (std::map<std::string, std::string>{{"f_0.png", "(folder)"}}));
}

}  // namespace
}  // namespace kadrill
