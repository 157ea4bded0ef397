// What the spacing and kerning editors write reaches HarfBuzz: the document the editors changed
// is built with the font builder and shaped with hb-shape. Needs hb-shape (libharfbuzz-bin).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/scratch_folder.h"
#include "../tool/process_runner.h"
#include "fontfile/true_type_builder.h"
#include "screens/kerning/kerning_editor_model.h"
#include "screens/spacing/spacing_editor_model.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// A, V and n drawn 3 columns wide, no paths, tilt or gaps.
PixelFontDocument threeCellFont() {
  // Every glyph gets the same grid, so "A" and "V" are equally wide and differ only in what the
  // editors write for them.
  PixelFontDocument doc = test::smallDocument();
  PixelGrid grid(doc.gridWidth, doc.gridHeight);
  for (std::int64_t x = 1; x <= 3; ++x)
    for (std::int64_t y = 1; y <= 5; ++y) grid.setInk(true, x, y);
  for (const char* key : {"A", "V", "n"}) doc.setGlyph(grid, key);
  return doc;
}

// The x advances hb-shape gives the text in the built font.
std::vector<long> shapedAdvances(const PixelFontDocument& doc, const std::string& text) {
  // Declared first so that it outlives the hb-shape run, which reads the font file inside it.
  const kadrill::test_support::ScratchFolder folder("kadrill-spacing");
  const fs::path file = folder / "font.ttf";
  const Bytes bytes = test::builderFor(doc).build(FontFormat::ttf);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // hb-shape opens the file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const kadrill::testing::ProcessResult result =
      kadrill::testing::runProcess({"/usr/bin/hb-shape", "--no-glyph-names", "--no-clusters", file.string(), text});
  // A failure is noted but does not stop the function, so callers assert the number of advances
  // before they index into them.
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<long> out;
  // Without glyph names or clusters, a plus sign stands only before an advance: "[1+400|2+300]"
  // gives 400 and 300. The increment steps past the sign just found, or the search would find it
  // again.
  for (std::size_t at = 0; (at = result.out.find('+', at)) != std::string::npos; ++at) out.push_back(std::stol(result.out.substr(at + 1)));
  return out;
}

// Both functions hold a reference to the document, which must outlive the model; edits land in it
// at once, so a test can build the font from it straight after.
FontBinding bindingOver(PixelFontDocument& doc) {
  return {.get = [&doc] { return doc; }, .set = [&doc](const PixelFontDocument& value) { doc = value; }};
}

TEST(SpacingKerningInterop, KerningEditorPairShortensTheAdvanceByItsValue) {
  PixelFontDocument doc = threeCellFont();
  KerningEditorModel editor(bindingOver(doc));
  editor.adoptDrawnCharacters();
  ASSERT_EQ(editor.header(), "Kerning AV");
  // Each step takes off a quarter of a cell, so four steps make the pair exactly one cell tighter.
  for (int step = 0; step < 4; ++step) editor.decrease();
  ASSERT_EQ(doc.kerningQuarters.at("AV"), -4);

  const auto kerned = shapedAdvances(doc, "AV");
  // "AA" has no kerning set here, so its first advance is the plain width of the same "A".
  const auto plain = shapedAdvances(doc, "AA");
  ASSERT_EQ(kerned.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0] - kerned[0], test::builderFor(doc).unitsPerCell());
}

TEST(SpacingKerningInterop, AdvanceReadOutMatchesTheShapedAdvance) {
  PixelFontDocument doc = threeCellFont();
  SpacingEditorModel editor(bindingOver(doc), SpacingPanelStart{});
  editor.setCharacter("A");
  EXPECT_EQ(editor.advanceText(), "Advance 4 cells");
  // The bearing counts in quarter cells: -2 takes half a cell off the 4.
  editor.setLeftBearing(-2);
  ASSERT_EQ(editor.advanceText(), "Advance 3.5 cells");

  const auto advances = shapedAdvances(doc, "A");
  ASSERT_EQ(advances.size(), 1u);
  // Both sides are doubled to compare 3.5 cells in whole units: at 100 units a cell, 350 * 2
  // equals 7 * 100.
  EXPECT_EQ(advances[0] * 2, 7 * test::builderFor(doc).unitsPerCell());
}

}  // namespace
