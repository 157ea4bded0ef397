// Test fonts reach other programs: a three-glyph "Probe Sans", built by the real builder and
// registered through fontconfig in a home folder of its own, is listed and matched by the
// fontconfig tools and drawn by headless Chromium, and is gone from all of them once taken back.
//
// Needs Debian's `fontconfig` (fc-list, fc-match) and `chromium`.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../library/test_support.h"
#include "../support/headless_chromium.h"
#include "../tool/process_runner.h"
#include "model/glyph_art.h"
#include "platform/codec.h"
#include "platform/fontconfig_registrar.h"
#include "runtime/manual_scheduler.h"
#include "screens/font_activation.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// The name goes into the font document, the fc-match query and the expected fc-list line. The CSS
// in screenshot() spells it out again, so change both together. No installed font may bear it, or
// expectGone() fails.
const std::string family = "Probe Sans";

// Heavy, wide glyphs, so that the text set in them looks nothing like a fallback font.
PixelFontDocument probeSans() {
  PixelFontDocument font(family, 6, 8, 1);
  // Each drawing is seven rows of six cells, parsed with 6 and 8. Only H, a and 1 get a glyph, so
  // the rest of "Hamburg 123" is drawn in the fallback.
  auto set = [&](const char* art, const char* key) { font.setGlyph(GlyphArt::parse(art, std::nullopt, 6, 8), key); };
  set("##..##\n##..##\n##..##\n######\n######\n##..##\n##..##", "H");
  set("......\n......\n######\n....##\n######\n##..##\n######", "a");
  set("..##..\n.###..\n######\n..##..\n..##..\n..##..\n######", "1");
  return font;
}

class TestFontsInOtherPrograms : public ::testing::Test {
 protected:
  // The order matters: the variables must point into the temporary folder before forUser() derives
  // the font folder from them, and the service is built from that result.
  void SetUp() override {
    ASSERT_FALSE(temporary_.path().empty());
    dir_ = temporary_.path();
    const fs::path home = dir_ / "home";
    for (const auto& [name, value] : std::map<std::string, fs::path>{{"HOME", home},
                                                                     {"XDG_DATA_HOME", home / ".local/share"},
                                                                     {"XDG_CACHE_HOME", home / ".cache"},
                                                                     {"XDG_CONFIG_HOME", home / ".config"}}) {
      const char* old = std::getenv(name.c_str());
      // An empty optional records that the variable was unset, which TearDown must tell apart from
      // one set to an empty string.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      fs::create_directories(value);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    folders_ = TestFontFolders::forUser();
    ASSERT_TRUE(folders_.has_value());
    // A mismatch leaves SetUp here, so purgeLeftovers() never runs on a folder outside the
    // temporary home.
    ASSERT_EQ(folders_->fonts, home / ".local/share/fonts/KadrillLab/AktiveSchriften");
    service_.emplace(scheduler_, registrar_, folders_);
    service_->purgeLeftovers();
  }
  void TearDown() override {
    // The service goes first, while the variables still name the temporary home. GoogleTest calls
    // TearDown even after a fatal failure in SetUp, so the optional may be empty and saved_
    // incomplete; both are handled.
    service_.reset();
    for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

  // Alternates between due callbacks and background jobs, so a job queued by the callback of an
  // earlier one is run too. Ends once no job is waiting.
  void settle() {
    scheduler_.advance(0);
    while (scheduler_.runNextBackgroundJob()) scheduler_.advance(0);
  }
  void activate() {
    service_->toggle(font_, {family, false, true, false});
    settle();
    ASSERT_EQ(service_->lastError(), std::nullopt);
    ASSERT_TRUE(service_->active().contains(font_.id));
  }

  // `fc-list : family file` lines under the test-font folder.
  std::vector<std::string> listedUnderFolder() {
    const auto listed = kadrill::testing::runProcess({"/usr/bin/fc-list", ":", "family", "file"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Cuts the output at newlines: "a\nb\n" gives "a" and "b", then the search from 4 finds
    // nothing. A last piece without a newline would be dropped.
    for (std::size_t to; (to = listed.out.find('\n', from)) != std::string::npos; from = to + 1) {
      std::string line = listed.out.substr(from, to - from);
      // The added slash keeps out sibling folders whose names merely begin the same way.
      if (line.starts_with(folders_->fonts.string() + "/")) lines.push_back(line);
    }
    return lines;
  }
  // fc-match answers with the nearest font even when the family is unknown, so absence shows as a
  // different name, not as empty output. The format adds no newline, so the result compares
  // directly with the family.
  std::string matched() {
    const auto match = kadrill::testing::runProcess({"/usr/bin/fc-match", "-f", "%{family}", family});
    EXPECT_EQ(match.status, 0) << match.err;
    return match.out;
  }
  bool folderHoldsTtf() {
    // This iterator throws when the folder is missing, so the folder must exist even while no font
    // is active.
    for (const auto& entry : fs::directory_iterator(folders_->fonts))
      if (entry.path().extension() == ".ttf") return true;
    return false;
  }
  void expectGone() {
    EXPECT_EQ(listedUnderFolder(), std::vector<std::string>{});
    EXPECT_NE(matched(), family);
    EXPECT_FALSE(folderHoldsTtf());
  }

  // A screenshot of the sample line in the family, with monospace as the fallback.
  Codec::RgbaImage screenshot(const std::string& name) {
    const fs::path page = dir_ / "sample.html";
    // The stream is a temporary, closed at the end of this statement, so the page is fully written
    // before Chromium starts.
    std::ofstream(page) << "<!doctype html><html><body style=\"margin:16px;background:#fff\">"
                           "<span style=\"font:64px 'Probe Sans',monospace\">Hamburg 123</span></body></html>\n";
    const fs::path shot = dir_ / (name + ".png");
    std::vector<std::string> command = test_support::headlessChromium(dir_ / ("profile-" + name));
    // A smaller window cuts the text off in headless screenshots.
    command.insert(command.end(),
                   {"--hide-scrollbars", "--window-size=800,300", "--screenshot=" + shot.string(), "file://" + page.string()});
    const auto result = kadrill::testing::runProcess(command);
    EXPECT_EQ(result.status, 0) << result.err;
    std::ifstream in(shot, std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(png.empty()) << result.err;
    // ASSERT macros need a void function, so a missing picture is reported above and an empty
    // image returned.
    if (png.empty()) return {};
    if (const char* keep = std::getenv("KADRILL_KEEP_SCREENSHOTS"))
      fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing);
    return Codec::decodePng(png);
  }

  test_support::TemporaryFolder temporary_;
  fs::path dir_;
  std::map<std::string, std::optional<std::string>> saved_;
  std::optional<TestFontFolders> folders_;
  ManualScheduler scheduler_;
  FontconfigRegistrar registrar_;
  // Optional because it can only be built once SetUp knows the folders. Declared after the
  // scheduler and registrar it is given, so it is destroyed before them.
  std::optional<FontActivation> service_;
  PixelFontDocument font_ = probeSans();
};

TEST_F(TestFontsInOtherPrograms, FontconfigClientsFindTheFontOnlyWhileItIsRegistered) {
  expectGone();

  activate();
  const std::vector<std::string> listed = listedUnderFolder();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], service_->registered().at(font_.id).url.string() + ": " + family);
  EXPECT_EQ(matched(), family);

  // No settle() follows, so the font must be gone by the time the call returns; deactivateAll()
  // below is held to the same.
  service_->deactivate(font_);
  expectGone();

  activate();
  EXPECT_EQ(matched(), family);
  service_->deactivateAll();
  expectGone();
}

TEST_F(TestFontsInOtherPrograms, FontconfigRefusesAFileWithoutAFace) {
  const fs::path bogus = dir_ / "bogus.ttf";
  std::ofstream(bogus) << "not a font";
  // Calls the registrar directly, past the service. A refusal shows as registered being false with
  // no error description.
  const RegistrationResult result = registrar_.registerFont(bogus);
  EXPECT_FALSE(result.registered);
  EXPECT_EQ(result.errorDescription, std::nullopt);
}

TEST_F(TestFontsInOtherPrograms, ChromiumDrawsTheSampleInTheRegisteredFont) {
  ASSERT_TRUE(fs::exists(test_support::chromiumPath)) << "headless Chromium is missing (Debian package chromium)";
  const Codec::RgbaImage before = screenshot("before");
  activate();
  const Codec::RgbaImage registered = screenshot("registered");
  service_->deactivateAll();
  const Codec::RgbaImage after = screenshot("after");

  // Equal sizes come first, so that a difference in pixels can't stem from a differently sized
  // picture.
  ASSERT_EQ(registered.width, before.width);
  ASSERT_EQ(registered.height, before.height);
  EXPECT_NE(registered.pixels, before.pixels);
  // Without the registration Chromium falls back the same way before and after.
  EXPECT_EQ(after.pixels, before.pixels);
}

}  // namespace
