// The specimen sheet's content without a window: counts, sample mapping, every line's settings
// and where dividers go.

#include "render/specimen_sheet.h"

#include <gtest/gtest.h>

using namespace kadrill;

namespace {

// The sheet takes the ink colour as an argument for its lines. These tests read back text, labels
// and settings, not colour, so one value serves nearly every call.
const RenderColor primary{0, 0, 0, 1};

// A single stroke in column 2, rows 1 to 8. Tests store it under every key they need, since they
// depend on which glyphs exist and not on how they look.
PixelGrid bar() {
  PixelGrid grid(8, 11);
  for (std::int64_t y = 1; y <= 8; ++y) grid.setInk(true, 2, y);
  return grid;
}

TEST(SpecimenSheet, FontWithoutDrawnGlyphsShowsEverySection) {
  // With no glyph to map to, prepareSample leaves the default sample in place instead of emptying
  // it, so the sheet still has text to show.
  SpecimenSheet sheet(PixelFontDocument("Empty", 8, 11, 2));
  sheet.prepareSample();
  EXPECT_EQ(sheet.countsText(), "0 GLYPHS   /   8×11 GRID");
  EXPECT_EQ(sheet.sample, SpecimenSheet::defaultSample);
  EXPECT_EQ(SpecimenSheet::sections().size(), 3u);
  EXPECT_EQ(sheet.scaleRows(primary).size(), 5u);
  EXPECT_FALSE(sheet.inventoryRows(primary).empty());
  EXPECT_EQ(sheet.weightRows(primary).size(), 3u);
  EXPECT_EQ(sheet.widthAndSlantRows(primary).size(), 4u);
}

TEST(SpecimenSheet, CountsAndSampleMappedOnceTypedTextKept) {
  PixelFontDocument font("Counts", 8, 11, 2);
  for (const char* key : {"A", "B", "o"}) font.setGlyph(bar(), key);
  SpecimenSheet sheet(font);
  EXPECT_EQ(sheet.countsText(), "3 GLYPHS   /   8×11 GRID");
  sheet.prepareSample();
  EXPECT_EQ(sheet.sample, font.drawableText(SpecimenSheet::defaultSample));
  // Guards the line above: if mapping to A, B and o changed nothing, that comparison would also
  // pass for a sheet that never mapped its sample.
  EXPECT_NE(sheet.sample, SpecimenSheet::defaultSample);
  sheet.sample = "xyz";  // typed: not mapped again
  EXPECT_EQ(sheet.scaleRows(primary).front().line.text, "xyz");
  EXPECT_EQ(sheet.liveProof(primary).text, "xyz");
}

TEST(SpecimenSheet, LineSettingsAndDividers) {
  PixelFontDocument font("Rows", 8, 11, 2);
  font.widthMinPercent = 60;
  font.widthMaxPercent = 140;
  font.slantMaxDegrees = 15;
  font.setGlyph(bar(), "A");
  SpecimenSheet sheet(font);

  const SpecimenLine proof = sheet.liveProof(RenderColor{1, 1, 1, 1});
  EXPECT_EQ(proof.sizePt, 82);
  EXPECT_EQ(proof.fit, SpecimenLine::Fit::size);

  const auto scale = sheet.scaleRows(primary);
  std::vector<std::string> labels;
  for (const auto& row : scale) labels.push_back(row.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"64", "46", "34", "24", "17"}));
  for (std::size_t i = 0; i < scale.size(); ++i) {
    // Dividers separate rows, so the last one has none: of five rows, indexes 0 to 3 carry one and
    // index 4 does not.
    EXPECT_EQ(scale[i].dividerBelow, i + 1 < scale.size()) << i;
    EXPECT_EQ(scale[i].line.sizePt, std::stod(scale[i].label));
  }

  const auto inventory = sheet.inventoryRows(primary);
  ASSERT_FALSE(inventory.empty());
  for (std::size_t i = 0; i < inventory.size(); ++i) {
    EXPECT_EQ(inventory[i].dividerBelow, i + 1 < inventory.size());
    EXPECT_EQ(inventory[i].line.fit, SpecimenLine::Fit::width);
    EXPECT_EQ(inventory[i].line.sizePt, 27);
  }

  const auto weights = sheet.weightRows(primary);
  EXPECT_EQ(weights[0].line.weight, 100);
  EXPECT_EQ(weights[1].line.weight, 400);
  EXPECT_EQ(weights[2].line.weight, 900);
  // The width rows take the font's own limits, 60 and 140. The single slant limit of 15 gives two
  // rows, one for each sign, and the row labelled Backslant holds the positive angle.
  const auto shapes = sheet.widthAndSlantRows(primary);
  EXPECT_EQ(shapes[0].line.widthPercent, 60);
  EXPECT_EQ(shapes[1].line.widthPercent, 140);
  EXPECT_EQ(shapes[2].line.slantDegrees, -15);
  EXPECT_EQ(shapes[3].label, "Backslant");
  EXPECT_EQ(shapes[3].line.slantDegrees, 15);

  // Clearing the sample empties every sample line; the inventory keeps its text.
  sheet.sample.clear();
  EXPECT_EQ(sheet.liveProof(primary).text, "");
  for (const auto& row : sheet.scaleRows(primary)) EXPECT_EQ(row.line.text, "");
  for (const auto& row : sheet.weightRows(primary)) EXPECT_EQ(row.line.text, "");
  for (const auto& row : sheet.widthAndSlantRows(primary)) EXPECT_EQ(row.line.text, "");
  EXPECT_EQ(sheet.inventoryRows(primary).front().line.text, inventory.front().line.text);
}

}  // namespace
