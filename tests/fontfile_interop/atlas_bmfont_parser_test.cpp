// A BMFont parser reads our sprite atlases: parse-bmfont-ascii (npm), installed into
// tests/fontfile_interop/bmfont with `npm ci` when it is not there yet, parses the `.fnt` of the
// starter font and of imported BDF fonts (a small fixture, and Debian's 6 × 13 terminal font turned
// into BDF with pcf2bdf); the page and the character
// rectangles it reports are then held against the PNG page.
//
// Needs Node.js and npm (Debian: nodejs, npm), xfonts-base and pcf2bdf.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/debian_programs.h"
#include "../support/file_contents.h"
#include "../support/scratch_folder.h"
#include "../tool/process_runner.h"
#include "fontfile/atlas_builder.h"
#include "fontfile/bdf_reader.h"
#include "model/character_key.h"
#include "model/starter_alphabet.h"
#include "platform/json.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const std::string parserFolder = KADRILL_SOURCE_DIR "/tests/fontfile_interop/bmfont";

bool hasCommand(const std::string& name) {
  return kadrill::testing::runProcess({"/bin/sh", "-c", "command -v \"$0\" >/dev/null", name}).status == 0;
}

const fs::path xFont = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
using test_support::pcf2bdf;

struct AtlasSample {
  std::string name;
  PixelFontDocument document;
  std::optional<std::string> family;
  std::int64_t size;
  std::string face;
  std::int64_t kernings;
  // The characters that only advance (the space, blank characters): id and advance in pixels.
  std::map<std::int64_t, std::int64_t> gaps;
};

}  // namespace

TEST(AtlasBMFontParser, ParsesStarterAndImportedBDFFontAtlases) {
  if (!hasCommand("npm") || !hasCommand("node")) {
    GTEST_SKIP() << "npm or node is not installed: the BMFont parser test needs Node.js and npm (Debian: nodejs, npm)";
  }
  kadrill::testing::ProcessOptions inFolder;
  inFolder.workingDirectory = parserFolder;
  if (!fs::exists(parserFolder + "/node_modules/parse-bmfont-ascii/package.json")) {
    auto install = kadrill::testing::runProcess({"/bin/sh", "-c", "exec npm ci --no-audit --no-fund --loglevel=error"}, inFolder);
    ASSERT_EQ(install.status, 0) << "npm ci failed:\n" << install.out << install.err;
  }
  kadrill::test_support::ScratchFolder folder("kadrill-bmfont");
  ASSERT_FALSE(folder.path().empty());

  PixelFontDocument kerned = FontAutomation::starterFont("Starter");
  kerned.setKerning(-4, "A", "V");
  kerned.setKerning(-1, "L", "T");  // a quarter cell at 11 pixels rounds to 0: no line
  std::vector<AtlasSample> samples = {
      {"starter", FontAutomation::starterFont("Starter"), std::nullopt, 11, "Starter", 0, {{32, 3}}},
      {"starter kerned", kerned, std::nullopt, 11, "Starter", 1, {{32, 3}}},
      // A small BDF file with a Latin-1 family name.
      {"BDF fixture",
       BDFReader::read(BDFReader::textOfFile(test_support::fileText(KADRILL_FIXTURES "/bdf/latin1-crlf.bdf")), "fixture").document,
       std::nullopt,
       24,
       "Gr\u00FCn",
       0,
       {}},
      // One with a space of 4 pixels and blank characters: an en space of 6, an ideographic one of 12.
      {"BDF fixture with blank characters",
       BDFReader::read(BDFReader::textOfFile(test_support::fileText(KADRILL_FIXTURES "/bdf/blank-and-notice.bdf")), "fixture").document,
       std::nullopt,
       10,
       "Quiet",
       0,
       {{32, 4}, {0x2002, 6}, {0x3000, 12}}},
  };
  // Debian's 6 × 13 terminal font, thousands of characters, under a family name with quotes.
  if (fs::exists(pcf2bdf) && fs::exists(xFont)) {
    const fs::path bdf = folder.path() / "6x13.bdf";
    const auto convert = kadrill::testing::runProcess({pcf2bdf, "-o", bdf.string(), xFont.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    PixelFontDocument fixed = BDFReader::read(BDFReader::textOfFile(test_support::fileText(bdf)), "6x13").document;
    fixed.setKerning(-4, "A", "V");
    fixed.setKerning(-4, "V", "A");
    samples.push_back({"6x13 from BDF", fixed, std::string("Fixed \"6x13\""), 13, "Fixed '6x13'", 2, {{32, 6}}});
  } else {
    ADD_FAILURE() << "install xfonts-base and pcf2bdf for the atlas of an imported X11 bitmap font";
  }
  for (const AtlasSample& sample : samples) {
    SCOPED_TRACE(sample.name);
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(sample.document, sample.family, 400, sample.size, 1);
    const fs::path fnt = folder.path() / atlas.descriptorName;
    std::ofstream(fnt, std::ios::binary)
        .write(reinterpret_cast<const char*>(atlas.descriptor.data()), static_cast<std::streamsize>(atlas.descriptor.size()));

    auto run = kadrill::testing::runProcess({"/bin/sh", "-c", "exec node parse.mjs \"$0\"", fnt.string()}, inFolder);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json::Value parsed = Json::parse(run.out);

    EXPECT_EQ(parsed.at("info").at("face"), sample.face);
    EXPECT_EQ(parsed.at("info").at("size"), sample.size);
    EXPECT_EQ(parsed.at("common").at("lineHeight"), sample.size);
    EXPECT_EQ(parsed.at("common").at("pages"), 1);
    ASSERT_EQ(parsed.at("pages").size(), 1u);
    EXPECT_EQ(parsed.at("pages").at(0), atlas.imageName);
    EXPECT_EQ(parsed.at("kernings").size(), static_cast<std::size_t>(sample.kernings));
    for (const Json::Value& kerning : parsed.at("kernings")) EXPECT_NE(kerning.at("amount"), 0);

    // The page the parser's numbers describe.
    const std::int64_t side = parsed.at("common").at("scaleW");
    EXPECT_EQ(parsed.at("common").at("scaleH"), side);
    EXPECT_EQ(side, atlas.pageSize);
    EXPECT_TRUE(side >= 64 && side <= 8192 && (side & (side - 1)) == 0) << side;
    const Codec::RgbaImage page = Codec::decodePng(atlas.image);
    ASSERT_EQ(page.width, side);
    ASSERT_EQ(page.height, side);
    for (std::size_t i = 0; i < page.pixels.size(); i += 4) {
      const std::uint8_t red = page.pixels[i], green = page.pixels[i + 1], blue = page.pixels[i + 2], alpha = page.pixels[i + 3];
      ASSERT_TRUE((red == 0 && green == 0 && blue == 0 && alpha == 0) || (red == 255 && green == 255 && blue == 255 && alpha == 255))
          << "pixel " << i / 4 % page.width << "," << i / 4 / page.width;
    }

    // Every rectangle on the page, none overlapping another, every drawn character present.
    const Json::Value& chars = parsed.at("chars");
    EXPECT_EQ(static_cast<std::int64_t>(chars.size()), atlas.glyphCount);
    std::set<std::int64_t> ids;
    std::vector<char> taken(static_cast<std::size_t>(side * side), 0);
    for (const Json::Value& c : chars) {
      const std::int64_t id = c.at("id"), x = c.at("x"), y = c.at("y"), w = c.at("width"), h = c.at("height");
      EXPECT_TRUE(ids.insert(id).second) << "char " << id << " twice";
      EXPECT_EQ(c.at("page"), 0);
      ASSERT_TRUE(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= side && y + h <= side) << "char " << id << " leaves the page";
      for (std::int64_t row = y; row < y + h; ++row) {
        for (std::int64_t column = x; column < x + w; ++column) {
          char& mark = taken[static_cast<std::size_t>(row * side + column)];
          ASSERT_EQ(mark, 0) << "char " << id << " overlaps another at " << column << "," << row;
          mark = 1;
        }
      }
      if (w > 0) {
        EXPECT_GT(c.at("xadvance"), 0) << "char " << id;
      }
      if (const auto gap = sample.gaps.find(id); gap != sample.gaps.end()) {
        EXPECT_EQ(w, 0) << "char " << id;
        EXPECT_EQ(h, 0) << "char " << id;
        EXPECT_EQ(c.at("xadvance"), gap->second) << "char " << id;
      }
    }
    for (const auto& [id, advance] : sample.gaps) EXPECT_TRUE(ids.count(id)) << "char " << id << " is missing";
    for (std::size_t i = 0; i < page.pixels.size(); i += 4) {
      if (page.pixels[i + 3] != 0) {
        ASSERT_TRUE(taken[i / 4]) << "ink outside every rectangle at pixel " << i / 4;
      }
    }
    // Every drawn character of the document is on the page.
    for (const auto& [key, grid] : sample.document.glyphs) {
      if (auto entry = CharacterKey::characterMapEntry(key, grid)) {
        EXPECT_TRUE(ids.count(static_cast<std::int64_t>(entry->scalar))) << "char " << static_cast<std::int64_t>(entry->scalar);
      }
    }
  }
}
