/*
 * Covers the letters and hidden marks kept per glyph in the settings, and the outline built from a
 * pixel grid. The settings tests write through the setters, or plant a raw value, and read back
 * single entries and the whole stored text. The outline tests go from grid, font and scale to a
 * path, judged by its bounds and polygons. The last test hands such a path to ComponentMerge,
 * which joins overlapping pieces and keeps the outcome under a key.
 */
#include "editor/glyph_underlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/settings.h"
#include "render/path_boolean.h"

namespace kadrill {
namespace {

TEST(GlyphUnderlay, LettersAndHiddenMarksLiveInOneJSONTextEach) {
  Settings settings(std::make_unique<MemorySettingsStorage>());
  const Uuid font = *Uuid::parse("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(GlyphUnderlay::key("a", font), "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|a");

  GlyphUnderlay::setHidden(settings, true, "a", font);
  GlyphUnderlay::setLetter(settings, "o", "a", font);
  GlyphUnderlay::setLetter(settings, "H", "/", font);
  EXPECT_EQ(GlyphUnderlay::letter(settings, "a", font), "o");
  EXPECT_EQ(GlyphUnderlay::letter(settings, "/", font), "H");
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));  // setting a letter clears the mark
  // The keys come out sorted, not in the order of the calls: the slash stands before the a
  // although its letter was set last.
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlays),
            QString("{\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|/\":\"H\",\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|a\":\"o\"}"));

  // Hidden keys are listed once, in ascending order.
  GlyphUnderlay::setHidden(settings, true, "b", font);
  GlyphUnderlay::setHidden(settings, true, "b", font);
  GlyphUnderlay::setHidden(settings, true, "A", font);
  GlyphUnderlay::setHidden(settings, false, "z", font);
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlaysHidden),
            QString("[\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|A\",\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|b\"]"));
  EXPECT_TRUE(GlyphUnderlay::isHidden(settings, "b", font));

  // Removing the letter removes its key and its mark.
  GlyphUnderlay::setLetter(settings, std::nullopt, "b", font);
  // The mark goes even though no letter was ever stored for b.
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "b", font));
  EXPECT_EQ(GlyphUnderlay::letter(settings, "b", font), std::nullopt);
}

TEST(GlyphUnderlay, StoredValuesAreReadStrictly) {
  Settings settings(std::make_unique<MemorySettingsStorage>());
  const Uuid font = Uuid::random();
  const QString key = QString::fromStdString(GlyphUnderlay::key("a", font));
  settings.setString(SettingsKey::glyphUnderlays, "{\"" + key + "\":\"o\",\"x\":1}");
  EXPECT_EQ(GlyphUnderlay::letter(settings, "a", font), std::nullopt);  // one number spoils the map
  GlyphUnderlay::setLetter(settings, "e", "c", font);
  // A spoiled map counts as empty when the next letter is written, so the old entry for a is gone
  // and only the new one is stored.
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlays), "{\"" + QString::fromStdString(GlyphUnderlay::key("c", font)) + "\":\"e\"}");

  for (const QString& stored : {QString("not json"), QString("[\"a\"]"), QString("{\"k\":null}")}) {
    settings.setString(SettingsKey::glyphUnderlays, stored);
    EXPECT_EQ(GlyphUnderlay::letter(settings, "c", font), std::nullopt) << stored.toStdString();
  }
  settings.setString(SettingsKey::glyphUnderlaysHidden, "[\"" + key + "\", 3]");
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));
  settings.setValue(SettingsKey::glyphUnderlaysHidden, QVariant(QStringList{key}));  // not a JSON text
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

// Setting coverage and balance here keeps the expected sizes free of the font's defaults for them:
// at scale 0.1 a 100-unit cell is 10 points wide and its shape 9.
PixelFontDocument plainFont(std::int64_t width = 4, std::int64_t height = 4) {
  PixelFontDocument font("Underlay", width, height, 1);
  font.pixelCoverage = 1.0;
  font.coverageBalance = 0;
  return font;
}

TEST(GlyphUnderlayOutline, CellsRegionsCutsAndTilt) {
  SilhouetteCache silhouettes;
  PixelFontDocument font = plainFont();
  PixelGrid grid(4, 4);
  grid.setInk(true, 1, 1);

  // A plain 10 × 10-point cell: a 9 × 9 shape centred in its ink box.
  auto cell = GlyphUnderlay::outline(grid, font, 0.1, false, silhouettes);
  EXPECT_FALSE(cell.absorbsPaths);
  // (10 − 9) / 2 leaves 0.5 points on each side, so the cell in column 1, which starts at 10, is
  // filled from 10.5 to 19.5.
  EXPECT_EQ(cell.path.controlBounds(), (RectF{10.5, 10.5, 9, 9}));

  // A cut on the left edge next to a plain inked cell sets in half a cut width; a cut that no
  // longer joins two cells sets in nothing.
  const double cutWidth = static_cast<double>(font.cutWidthUnits(100)) * 0.1;
  PixelGrid pair(4, 4);
  pair.setInk(true, 0, 1);
  pair.setInk(true, 1, 1);
  pair.cuts[PixelGrid::cellKey(1, 1)] = PixelCuts::left.rawValue;
  const auto polygons = GlyphUnderlay::outline(pair, font, 0.1, false, silhouettes).path.polygons();
  ASSERT_EQ(polygons.size(), 2u);
  const auto minX = [](const std::vector<PointF>& polygon) {
    return std::min_element(polygon.begin(), polygon.end(), [](PointF a, PointF b) { return a.x < b.x; })->x;
  };
  const auto maxX = [](const std::vector<PointF>& polygon) {
    return std::max_element(polygon.begin(), polygon.end(), [](PointF a, PointF b) { return a.x < b.x; })->x;
  };
  // Without the cut the shapes would end at 9.5 and start at 10.5, a gap of 1 point. Each side
  // gives up half the cut, so the gap grows to 1 + cutWidth.
  EXPECT_NEAR(maxX(polygons[0]), 9.5 - cutWidth / 2, 1e-9);
  EXPECT_NEAR(minX(polygons[1]), 10.5 + cutWidth / 2, 1e-9);
  pair.setInk(false, 0, 1);
  EXPECT_EQ(GlyphUnderlay::outline(pair, font, 0.1, false, silhouettes).path.controlBounds(), (RectF{10.5, 10.5, 9, 9}));

  // Regions lying inside the grid are drawn; a glyph without anything gives an empty path.
  PixelGrid withRegion(4, 4);
  withRegion.addRegion(ShapeRegion{0, 0, 2, 2, PixelStyle(1)});
  EXPECT_FALSE(GlyphUnderlay::outline(withRegion, font, 0.1, false, silhouettes).path.isEmpty());
  EXPECT_TRUE(GlyphUnderlay::outline(PixelGrid(4, 4), font, 0.1, false, silhouettes).path.isEmpty());

  // Shifts 0 and 0.5 at the top and bottom of row 1: the bottom lies 50 × scale to the right.
  PixelFontDocument leaning = font;
  // One shift for each row boundary, five for four rows: entry 1 is the top of row 1 and entry 2
  // its bottom.
  leaning.rowBoundaryShifts = {0, 0, 0.5, 0.5, 0.5};
  PixelGrid one(4, 4);
  one.setInk(true, 1, 1);
  const auto bounds = GlyphUnderlay::outline(one, leaning, 0.1, false, silhouettes).path.controlBounds();
  ASSERT_TRUE(bounds.has_value());
  // The lean is 0.5 × 100 units × 0.1 = 5 points over the full row, but the shape covers only 0.9
  // of the row's height, so its bounds widen by 4.5 to 13.5.
  EXPECT_NEAR(bounds->width, 9 + 0.9 * 5, 1e-9);
}

TEST(GlyphUnderlayOutline, MergeKeepsOneSlot) {
  PixelFontDocument font = plainFont();
  SilhouetteCache silhouettes;
  PixelGrid grid(4, 4);
  grid.setInk(true, 0, 0);
  grid.setInk(true, 1, 0);
  font.pixelCoverage = 1.2;  // neighbouring cells overlap
  const auto pieces = GlyphUnderlay::outline(grid, font, 0.1, false, silhouettes).path;
  GlyphUnderlay::ComponentMerge merge;
  const GlyphUnderlay::ComponentMerge::Key key{grid, font.shapeSignature(), 0.1};
  const RenderPath merged = merge.merged(pieces, key);
  EXPECT_EQ(merged.polygons().size(), 1u);
  EXPECT_NEAR(PathBoolean::filledArea(merged), PathBoolean::filledArea(PathBoolean::unite({pieces})), 1e-6);
  // The empty path is ignored because the key matches. Whatever changes the pieces must therefore
  // also change the grid, the shape signature or the scale in the key, or a stale outline comes
  // back.
  EXPECT_EQ(merge.merged(RenderPath(), key), merged);  // the stored path
  EXPECT_EQ(merge.builds(), 1);
  const GlyphUnderlay::ComponentMerge::Key other{grid, font.shapeSignature(), 0.2};
  // Another scale alone forces a rebuild, this time from the empty path just given.
  EXPECT_TRUE(merge.merged(RenderPath(), other).isEmpty());
  EXPECT_EQ(merge.builds(), 2);
}

}  // namespace
}  // namespace kadrill
