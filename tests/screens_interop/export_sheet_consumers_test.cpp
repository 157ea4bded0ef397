// What the export screen saves, read by real consumers: the sanitiser (ots-sanitize) and fontTools
// take every TrueType, OpenType, WOFF and layered file with the chosen family name, the WOFF
// flavour and, for a variable export, the weight axis; bdftopcf compiles the BDF file; the
// atlas folder's descriptor states the chosen line height and names its page, which is there;
// headless Chromium draws the web preview otherwise than the same page without its font.
//
// Needs ots-sanitize (opentype-sanitizer), fontTools for /usr/bin/python3 (python3-fonttools),
// bdftopcf (xfonts-utils) and Chromium.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../screens/export_sheet_test_support.h"
#include "../support/headless_chromium.h"
#include "../support/scratch_folder.h"
#include "../tool/process_runner.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using export_test::drawnFont;
using export_test::FakeSaveDialog;
using testing::ProcessResult;
using testing::runProcess;

const char* const fontToolsScript = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], checkChecksums=2)
font.ensureDecompiled()
print(font['name'].getDebugName(1), font.flavor or '-', 'fvar' in font)
)";

struct Export {
  // A folder of its own: two runs of the tests on one machine never share it.
  test_support::ScratchFolder scratch;
  fs::path folder;
  ManualScheduler scheduler;
  FakeSaveDialog dialog;
  ExportSheetModel model;

  explicit Export(const std::string& leaf, PixelFontDocument font = drawnFont())
      : scratch("kadrill-export-consumers-" + leaf), folder(scratch.path()), model(std::move(font), scheduler, dialog, nullptr) {}

  // Saves under the suggested name and returns where it went.
  fs::path save() {
    model.startExport();
    scheduler.advance(0);
    // The answer is given once the request is known, like a user who accepts the proposal.
    EXPECT_TRUE(scheduler.runNextBackgroundJob());
    const fs::path target = folder / model.suggestedFileName();
    dialog.answers.push_back({.path = target, .error = std::nullopt});
    scheduler.advance(0);
    EXPECT_TRUE(scheduler.runNextBackgroundJob());  // the write
    scheduler.advance(0);
    EXPECT_EQ(model.errorMessage(), std::nullopt) << *model.errorMessage();
    EXPECT_TRUE(model.toast().has_value());
    return target;
  }
};

std::string fontToolsLine(const fs::path& file) {
  const ProcessResult result = runProcess({"/usr/bin/python3", "-c", fontToolsScript, file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

void expectSanitized(const fs::path& file) {
  const ProcessResult result = runProcess({"/usr/bin/ots-sanitize", file.string()});
  EXPECT_EQ(result.status, 0) << file << "\n" << result.out << result.err;
}

TEST(ExportSheetConsumers, FontFilesPassTheSanitiserAndFontTools) {
  struct Case {
    FontFormat format;
    bool variable;
    std::string line;
  };
  const std::vector<Case> cases{
      {FontFormat::ttf, false, "Grotesk Test - False\n"},
      {FontFormat::otf, false, "Grotesk Test - False\n"},
      {FontFormat::woff, false, "Grotesk Test woff False\n"},
      {FontFormat::ttf, true, "Grotesk Test - True\n"},
  };
  for (const Case& c : cases) {
    Export run("file");
    run.model.setFamilyName("Grotesk Test");
    run.model.setFormat(c.format);
    run.model.setVariable(c.variable);
    const fs::path file = run.save();
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    expectSanitized(file);
    EXPECT_EQ(fontToolsLine(file), c.line) << file;
  }
}

TEST(ExportSheetConsumers, LayeredFolderHoldsOneSanitaryFontPerColour) {
  const PixelFontDocument font = export_test::colouredFont();
  Export run("layers", font);
  run.model.setFormat(FontFormat::layers);
  const fs::path folder = run.save();
  ASSERT_TRUE(fs::is_directory(folder));
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    ++files;
    expectSanitized(entry.path());
  }
  EXPECT_EQ(files, 2);
}

TEST(ExportSheetConsumers, BdfCompilesAndAtlasStatesItsLineHeight) {
  Export bdf("bdf");
  bdf.model.setFormat(FontFormat::bdf);
  const fs::path bdfFile = bdf.save();
  const ProcessResult compiled = runProcess({"/usr/bin/bdftopcf", "-o", (bdf.folder / "out.pcf").string(), bdfFile.string()});
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_GT(fs::file_size(bdf.folder / "out.pcf"), 0u);

  Export atlas("atlas");
  atlas.model.setFormat(FontFormat::atlas);
  atlas.model.adoptDefaultLineHeight();
  atlas.model.setAtlasSize(32);
  const fs::path folder = atlas.save();
  ASSERT_TRUE(fs::is_directory(folder));
  std::string descriptor;
  std::string page;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".fnt") {
      std::ifstream in(entry.path());
      descriptor.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  EXPECT_NE(descriptor.find("lineHeight=32"), std::string::npos) << descriptor;
  const std::size_t file = descriptor.find("file=\"");
  ASSERT_NE(file, std::string::npos);
  page = descriptor.substr(file + 6, descriptor.find('"', file + 6) - file - 6);
  EXPECT_TRUE(fs::is_regular_file(folder / page)) << page;
}

// Chromium's picture of a page; empty when it wrote none.
std::string chromiumScreenshot(const fs::path& folder, const fs::path& page, const std::string& name) {
  std::vector<std::string> command = test_support::headlessChromium(folder / ("profile-" + name));
  const fs::path image = folder / (name + ".png");
  command.insert(command.end(),
                 {"--window-size=800,600", "--virtual-time-budget=10000", "--screenshot=" + image.string(), "file://" + page.string()});
  const ProcessResult result = runProcess(command);
  EXPECT_EQ(result.status, 0) << result.err;
  std::ifstream in(image, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportSheetConsumers, WebPreviewDrawsInItsOwnFont) {
  Export run("html");
  run.model.setFormat(FontFormat::htmlPreview);
  const fs::path page = run.save();
  std::ifstream in(page, std::ios::binary);
  std::string html(std::istreambuf_iterator<char>(in), {});
  // The same page with its font face taken away draws in a fallback font.
  const std::size_t face = html.find("src:url(");
  ASSERT_NE(face, std::string::npos);
  html.replace(face, 4, "xsrc");
  const fs::path without = run.folder / "without.html";
  std::ofstream(without, std::ios::binary) << html;

  const std::string withFont = chromiumScreenshot(run.folder, page, "with");
  const std::string withoutFont = chromiumScreenshot(run.folder, without, "without");
  ASSERT_FALSE(withFont.empty());
  ASSERT_FALSE(withoutFont.empty());
  EXPECT_NE(withFont, withoutFont);
}

}  // namespace
}  // namespace kadrill
