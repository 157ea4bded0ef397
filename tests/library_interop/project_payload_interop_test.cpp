// Folder payloads of real exports land on disk as exactly their files, and real consumers read
// them there: the BMFont parser (parse-bmfont-ascii, npm, in tests/fontfile_interop/bmfont) the
// atlas descriptor, ots-sanitize every layer font.
//
// Needs Node.js and npm, and ots-sanitize (opentype-sanitizer).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../library/test_support.h"
#include "../tool/process_runner.h"
#include "fontfile/atlas_builder.h"
#include "fontfile/layered_font_builder.h"
#include "library/exported_payload.h"
#include "model/glyph_art.h"
#include "model/starter_alphabet.h"
#include "platform/json.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// The macro has to be a string literal from the build, since it is joined to the path by literal
// concatenation.
const std::string parserFolder = KADRILL_SOURCE_DIR "/tests/fontfile_interop/bmfont";

// A file that cannot be opened reads as an empty string, so this alone cannot tell a missing file
// from an empty one.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes the payload and checks that the folder holds exactly its entries, byte for byte.
void expectWrittenExactly(const ExportedPayload& payload, const fs::path& target) {
  // Both callers pass a subfolder that they have not created themselves, so the write has to make
  // it.
  payload.write(target, false);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(target)) names.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (const auto& [name, bytes] : payload.folderEntries()) {
    expected.insert(name);
    EXPECT_EQ(contents(target / name), bytes) << name;
  }
  // Comparing the names catches what the loop above cannot: a file that belongs to no entry, or a
  // missing file whose entry is empty.
  EXPECT_EQ(names, expected);
}

}  // namespace

TEST(ProjectPayloadInterop, AnAtlasFolderIsReadByABMFontParser) {
  // "command -v" is built into the shell, hence the detour through /bin/sh.
  if (kadrill::testing::runProcess({"/bin/sh", "-c", "command -v node && command -v npm"}).status != 0) {
    GTEST_SKIP() << "Node.js and npm are needed for the BMFont parser";
  }
  kadrill::testing::ProcessOptions inFolder;
  inFolder.workingDirectory = parserFolder;
  // An installed package is reused, so npm runs only when the parser is not there yet.
  if (!fs::exists(parserFolder + "/node_modules/parse-bmfont-ascii/package.json")) {
    auto install = kadrill::testing::runProcess({"/bin/sh", "-c", "exec npm ci --no-audit --no-fund --loglevel=error"}, inFolder);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
  }
  test_support::TemporaryFolder folder;
  const AtlasBuilder::Atlas atlas = AtlasBuilder::build(FontAutomation::starterFont("Starter"), std::nullopt, 400, 11, 1);
  const ExportedPayload payload =
      ExportedPayload::folder({{atlas.descriptorName, text(atlas.descriptor)}, {atlas.imageName, text(atlas.image)}});
  const fs::path target = folder.path() / "Starter atlas";
  expectWrittenExactly(payload, target);

  // The first argument after the script of "sh -c" becomes $0. Passing the path that way, in
  // quotes, keeps the space in "Starter atlas" from splitting it.
  auto run =
      kadrill::testing::runProcess({"/bin/sh", "-c", "exec node parse.mjs \"$0\"", (target / atlas.descriptorName).string()}, inFolder);
  ASSERT_EQ(run.status, 0) << run.err;
  const Json::Value parsed = Json::parse(run.out);
  EXPECT_EQ(parsed.at("info").at("face"), "Starter");
  // The page name that the parser reads must be the name of the image lying beside the descriptor,
  // or a consumer could not find it.
  EXPECT_EQ(parsed.at("pages").at(0), atlas.imageName);
  EXPECT_TRUE(fs::exists(target / atlas.imageName));
}

TEST(ProjectPayloadInterop, EveryLayerFontOfALayersFolderPassesTheSanitiser) {
  const std::string otsSanitize = "/usr/bin/ots-sanitize";
  // A missing sanitiser fails the test, whereas missing Node.js skips the one above.
  ASSERT_TRUE(fs::exists(otsSanitize)) << "ots-sanitize is missing (Debian package opentype-sanitizer)";
  PixelFontDocument document("Layered", 5, 7, 1);
  document.palette = {PixelColor{200, 40, 40}, PixelColor{40, 40, 200}};
  PixelGrid grid = GlyphArt::parse(".###.\n#...#\n#...#\n#####\n#...#\n#...#\n", std::nullopt, 5, 7);
  // Two cells get colours 1 and 2 and the others keep none, which makes the three layers expected
  // below.
  grid.setColor(1, 0, 5);
  grid.setColor(2, 2, 3);
  document.setGlyph(grid, "A");

  ExportedPayload::Folder entries;
  for (const LayeredFontBuilder::Layer& layer : LayeredFontBuilder::build(document, std::nullopt, false, 400))
    entries[layer.fileName] = text(layer.data);
  // Entries are keyed by file name, so the count also shows that no two layers share a name and
  // overwrite each other.
  ASSERT_EQ(entries.size(), 3u);
  test_support::TemporaryFolder folder;
  const fs::path target = folder.path() / "Layered layers";
  expectWrittenExactly(ExportedPayload::folder(entries), target);

  for (const auto& [name, bytes] : entries) {
    // The sanitised copy goes beside the layers folder, not into it, so the folder keeps exactly
    // its entries.
    const auto result = kadrill::testing::runProcess({otsSanitize, (target / name).string(), (folder.path() / (name + ".out")).string()});
    EXPECT_EQ(result.status, 0) << name << ": " << result.out << result.err;
  }
}
