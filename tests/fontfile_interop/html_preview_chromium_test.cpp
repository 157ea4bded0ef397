// Headless Chromium loads the preview page: the embedded WOFF must pass the browser's font
// sanitiser (OTS) and load, the escaped texts must come out as plain text, and moving a slider of
// a variable page must change the font variation settings of the samples.
//
// Needs Debian's `chromium`; the fonts come from fonts-dejavu-core and tests/fixtures/fonts.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/file_contents.h"
#include "../support/headless_chromium.h"
#include "../support/scratch_folder.h"
#include "../tool/process_runner.h"
#include "fontfile/html_preview.h"
#include "fontfile/woff_writer.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const std::string chromium = test_support::chromiumPath;
const std::string dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string colourFont = KADRILL_FIXTURES "/fonts/colour-test.ttf";

// Runs after the page's own script. It waits for the font, reports every face with its status,
// the title and heading as the browser reads them, and, on a variable page, moves the first
// slider to 700 and then the second to its minimum, reporting the computed settings after each
// move. The report goes into the DOM, which --dump-dom prints.
const std::string probe = R"(<script>
(async function () {
  const lines = [];
  try { await document.fonts.load('40px PT'); } catch (e) { lines.push('load-failed ' + e.name); }
  await document.fonts.ready;
  document.fonts.forEach(function (face) { lines.push('face ' + face.family + ' ' + face.status); });
  lines.push('title ' + document.title);
  lines.push('h1 ' + document.querySelector('h1').textContent);
  lines.push('injected ' + (window.injected ? 'yes' : 'no'));
  const hero = document.querySelector('.hero');
  const setRow = document.querySelector('.row.set');
  lines.push('initial ' + getComputedStyle(hero).fontVariationSettings);
  const sliders = document.querySelectorAll('.axes input');
  if (sliders.length >= 2) {
    sliders[0].value = '700';
    sliders[0].dispatchEvent(new Event('input'));
    lines.push('moved ' + getComputedStyle(hero).fontVariationSettings + ' | ' + getComputedStyle(setRow).fontVariationSettings +
               ' | ' + sliders[0].nextElementSibling.textContent);
    sliders[1].value = sliders[1].min;
    sliders[1].dispatchEvent(new Event('input'));
    lines.push('moved ' + getComputedStyle(hero).fontVariationSettings + ' | ' + sliders[1].nextElementSibling.textContent);
  }
  const report = document.createElement('pre');
  report.id = 'probe-report';
  report.textContent = lines.join('\n');
  document.body.appendChild(report);
})();
</script>
)";

struct BrowserRun {
  std::vector<std::string> report;  // the probe's lines
  std::string log;                  // Chromium's standard error, console messages included
};

class ChromiumPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(chromium)) << "headless Chromium is missing (Debian package chromium)";
    ASSERT_TRUE(fs::exists(dejaVuSans)) << "DejaVu Sans is missing (Debian package fonts-dejavu-core)";
  }

  BrowserRun open(const Bytes& page) {
    std::string html(page.begin(), page.end());
    const std::string end = "</body></html>\n";
    EXPECT_TRUE(html.ends_with(end));
    html.insert(html.size() - end.size(), probe);
    const fs::path file = dir_ / "page.html";
    std::ofstream(file, std::ios::binary) << html;

    std::vector<std::string> command = test_support::headlessChromium(dir_ / "profile");
    command.insert(command.end(),
                   {"--enable-logging=stderr", "--v=0", "--virtual-time-budget=10000", "--dump-dom", "file://" + file.string()});
    const kadrill::testing::ProcessResult result = kadrill::testing::runProcess(command);
    EXPECT_EQ(result.status, 0) << result.err;

    BrowserRun run;
    run.log = result.err;
    const std::string open = "<pre id=\"probe-report\">";
    const std::size_t start = result.out.find(open);
    if (start == std::string::npos) {
      ADD_FAILURE() << "the probe wrote no report\n" << result.err;
      return run;
    }
    std::string text = result.out.substr(start + open.size(), result.out.find("</pre>", start) - start - open.size());
    for (const auto& [entity, character] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\u00a0"}, {"&amp;", "&"}}) {
      for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), character);
    }
    std::size_t from = 0;
    for (std::size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
      run.report.push_back(text.substr(from, to - from));
    run.report.push_back(text.substr(from));
    return run;
  }

  static void expectLoadedCleanly(const BrowserRun& run) {
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "face PT loaded"), run.report.end()) << ::testing::PrintToString(run.report);
    EXPECT_EQ(run.log.find("OTS parsing error"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Failed to decode downloaded font"), std::string::npos) << run.log;
  }

  kadrill::test_support::ScratchFolder scratch_{"kadrill-html-preview"};
  fs::path dir_ = scratch_.path();
};

HtmlPreview::Content staticContent(std::string family) { return {std::move(family), false, {}, "Hamburgefonts 123"}; }

}  // namespace

TEST_F(ChromiumPage, StaticPageLoadsItsFontAndShowsTheFamilyAsText) {
  const std::string family = "Bad </title><script>window.injected = 1</script> & \"Co\" <b>";
  const BrowserRun run = open(HtmlPreview::page(WoffWriter::write(test_support::fileBytes(dejaVuSans)), staticContent(family)));
  expectLoadedCleanly(run);
  const std::vector<std::string> expected = {"face PT loaded", "title " + family + " \u2014 Preview", "h1 " + family, "injected no",
                                             "initial normal"};
  EXPECT_EQ(run.report, expected);
}

TEST_F(ChromiumPage, ColourFontLoads) {
  ASSERT_TRUE(fs::exists(colourFont));
  const BrowserRun run = open(HtmlPreview::page(WoffWriter::write(test_support::fileBytes(colourFont)), staticContent("Colour")));
  expectLoadedCleanly(run);
}

TEST_F(ChromiumPage, MovingASliderChangesTheVariationSettingsOfEverySample) {
  // The page's behaviour is under test, not the font's: DejaVu Sans has no axes, the page
  // declares two.
  const HtmlPreview::Content content{"Variable", true, {{"wght", 100, 400, 900}, {"wdth", 75, 100, 125}}, "Hamburgefonts 123"};
  const BrowserRun run = open(HtmlPreview::page(WoffWriter::write(test_support::fileBytes(dejaVuSans)), content));
  expectLoadedCleanly(run);
  const std::vector<std::string> expected = {"face PT loaded",
                                             "title Variable \u2014 Preview",
                                             "h1 Variable",
                                             "injected no",
                                             "initial \"wdth\" 100, \"wght\" 400",
                                             "moved \"wdth\" 100, \"wght\" 700 | \"wdth\" 100, \"wght\" 700 | 700",
                                             "moved \"wdth\" 75, \"wght\" 700 | 75"};
  EXPECT_EQ(run.report, expected);
}

// The harness itself must see a font the sanitiser refuses: one table's offset points past the
// end of the file.
TEST_F(ChromiumPage, ARefusedFontIsSeen) {
  Bytes woff = WoffWriter::write(test_support::fileBytes(dejaVuSans));
  const std::size_t offsetField = 44 + 20 * 3 + 4;
  woff[offsetField] = 0x7F;
  const BrowserRun run = open(HtmlPreview::page(woff, staticContent("Broken")));
  EXPECT_NE(std::find(run.report.begin(), run.report.end(), "face PT error"), run.report.end()) << ::testing::PrintToString(run.report);
  EXPECT_NE(run.log.find("OTS parsing error"), std::string::npos) << run.log;
}

// The page `kadrill export --format html` writes: the starter font, static and variable, loads in
// the browser, and the variable page's sliders drive the font's own axes.
TEST_F(ChromiumPage, ExportedPagesOfTheStarterFontLoad) {
  const std::string font = (dir_ / "starter.json").string();
  const auto made = kadrill::testing::runKadrill({"new", font, "--starter", "--name", "Starter & <Co>"});
  ASSERT_EQ(made.status, 0) << made.err;

  const std::string staticPage = (dir_ / "static.html").string();
  const auto exported = kadrill::testing::runKadrill({"export", font, "--format", "html", "--out", staticPage});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const BrowserRun run = open(test_support::fileBytes(staticPage));
  expectLoadedCleanly(run);
  ASSERT_GE(run.report.size(), 3u);
  EXPECT_EQ(run.report[1], "title Starter & <Co> \u2014 Preview");

  const std::string variablePage = (dir_ / "variable.html").string();
  const auto variable = kadrill::testing::runKadrill({"export", font, "--format", "htmlPreview", "--variable", "--out", variablePage});
  ASSERT_EQ(variable.status, 0) << variable.err;
  const BrowserRun variableRun = open(test_support::fileBytes(variablePage));
  expectLoadedCleanly(variableRun);
  // The first slider is the weight axis.
  EXPECT_NE(
      std::find_if(variableRun.report.begin(), variableRun.report.end(),
                   [](const std::string& line) { return line.starts_with("moved ") && line.find("\"wght\" 700") != std::string::npos; }),
      variableRun.report.end())
      << ::testing::PrintToString(variableRun.report);
}
