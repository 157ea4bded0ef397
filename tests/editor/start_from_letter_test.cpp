// The road of one edit, end to end: a glyph started from another letter in the editor reaches
// the font's file after the library store's quiet time, and the command-line tool reads the
// other letter's drawing back from that file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../tool/process_runner.h"
#include "editor_test_support.h"
#include "model/glyph_art.h"
#include "platform/json.h"

namespace kadrill {
namespace {

bool fileHoldsGlyph(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const Json::Value document = Json::parse(bytes.str());
  return document.contains("glyphs") && document["glyphs"].contains(key);
}

TEST(GlyphEditorSession, StartingFromAnotherLetterReachesTheFontFile) {
  test_support::EditorWorld world;
  PixelGrid a = test_support::gridFromRows(8, 10, {"", "", "..##..", ".#..#.", ".####.", ".#..#.", ".#..#.", ".#..#."});
  a.setStyle(3, 2, 2);
  a.setStyle(6, 3, 2);
  world.changeOutside([&](PixelFontDocument& font) { font.setGlyph(a, "A"); });
  world.scheduler.advance(1);
  const std::filesystem::path file = world.folder.path() / (world.id.string() + ".json");
  ASSERT_TRUE(fileHoldsGlyph(file, "A"));

  auto session = world.open("B");
  session->startFromLetter("A");
  EXPECT_EQ(session->state().toast, "Started from \u201CA\u201D");
  EXPECT_EQ(session->state().history.undoEntries.size(), 1u);

  world.scheduler.advance(0.39);
  EXPECT_FALSE(fileHoldsGlyph(file, "B"));
  world.scheduler.advance(0.01);
  EXPECT_TRUE(fileHoldsGlyph(file, "B"));

  const auto printed = testing::runProcess({testing::kadrillBinary, "get", file.string(), "B"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, GlyphArt::inkArt(a) + "\n\n" + GlyphArt::styleArt(a) + "\n");
}

}  // namespace
}  // namespace kadrill
