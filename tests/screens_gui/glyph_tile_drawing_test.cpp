// What a glyph tile of the font home draws: the glyph as a line of text draws it, palette colours
// included, also right after cells are coloured; and a caption whole, marks above capitals
// included. A repaint the grid did not ask for draws no tile again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "screens/font_detail/glyph_tile_grid.h"

using namespace kadrill;

namespace {

QImage grabOf(GlyphTileGrid& grid) { return grid.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Pixels of the tile's box close to the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) + std::abs(seen.blue() - colour.blue()) < 40)
        ++count;
    }
  return count;
}

TEST(GlyphTileDrawing, TilesDrawPaletteColoursAlsoRightAfterCellsAreColoured) {
  PixelFontDocument font("Colours", 5, 7, 1);
  font.palette = {PixelColor(230, 40, 40), PixelColor(40, 200, 60)};
  PixelGrid h(5, 7);
  for (std::int64_t y = 1; y <= 5; ++y) {
    h.setInk(true, 0, y);
    h.setInk(true, 4, y);
  }
  for (std::int64_t x = 1; x <= 3; ++x) h.setInk(true, x, 3);
  font.setGlyph(h, "H");
  font.setGlyph(h, "I");

  GlyphTileGrid grid({"H", "I"});
  grid.resize(400, 200);
  grid.setFont(font);
  grid.show();
  const QColor red(230, 40, 40), green(40, 200, 60);
  const QRect box(grid.tileRect(0).topLeft(), QSize(grid.tileRect(0).width(), GlyphTileGrid::boxHeight));
  EXPECT_EQ(pixelsNear(grabOf(grid), box, red), 0);

  // The crossbar red, the stems green: each cell keeps its place and takes its colour.
  for (std::int64_t x = 1; x <= 3; ++x) font.glyphs["H"].setColor(1, x, 3);
  for (std::int64_t y = 1; y <= 5; ++y) font.glyphs["H"].setColor(2, 0, y);
  grid.setGlyphs(font, {"H"});
  QImage image = grabOf(grid);
  EXPECT_GT(pixelsNear(image, box, red), 20) << "the crossbar is drawn in its colour";
  EXPECT_GT(pixelsNear(image, box, green), 40) << "the left stem is drawn in its colour";
  EXPECT_GT(pixelsNear(image, box, Qt::white), 40) << "the right stem stays in the text colour";

  // A font the grid meets anew draws the same.
  GlyphTileGrid fresh({"H"});
  fresh.resize(400, 200);
  fresh.setFont(font);
  fresh.show();
  image = grabOf(fresh);
  EXPECT_GT(pixelsNear(image, box, red), 20);
  EXPECT_GT(pixelsNear(image, box, green), 40);
}

// The topmost row with caption ink below the tile's box.
int captionTop(const QImage& image, const QRect& tile) {
  const QColor background = image.pixelColor(tile.left(), tile.bottom());
  for (int y = tile.top() + GlyphTileGrid::boxHeight; y <= tile.bottom(); ++y)
    for (int x = tile.left(); x <= tile.right(); ++x)
      if (image.pixelColor(x, y) != background) return y;
  return -1;
}

TEST(GlyphTileDrawing, CaptionsOfAccentedCapitalsKeepTheirMarks) {
  GlyphTileGrid grid({"A", "\u00C0", "\u00C4", "\u00D1", "\u00D6", "\u00DC", "\x01"});
  grid.resize(900, 200);
  grid.setFont(PixelFontDocument("Empty", 5, 7, 1));
  grid.show();
  const QImage image = grabOf(grid);
  const int plain = captionTop(image, grid.tileRect(0));
  ASSERT_GT(plain, 0);
  for (std::size_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(grid.characters()[i]);
    const int top = captionTop(image, grid.tileRect(i));
    EXPECT_LT(top, plain) << "the mark above the capital is drawn";
    EXPECT_GT(top, grid.tileRect(i).top() + GlyphTileGrid::boxHeight) << "and lies below the box, inside the tile";
  }
  // A control key's caption reads U+0001, whole: its ink stays inside its tile.
  const QRect controlTile = grid.tileRect(6);
  const QColor background = image.pixelColor(controlTile.left(), controlTile.bottom());
  for (int y = controlTile.top() + GlyphTileGrid::boxHeight; y <= controlTile.bottom(); ++y) {
    EXPECT_EQ(image.pixelColor(controlTile.left(), y), background);
    EXPECT_EQ(image.pixelColor(controlTile.right(), y), background);
  }
}

// A repaint the grid did not ask for (a sheet laid over it, a window uncovering it) copies the
// tiles as they were drawn; a tile whose glyph changed is drawn again, and it alone.
TEST(GlyphTileDrawing, ARepaintTheGridDidNotAskForDrawsNoTileAgain) {
  PixelFontDocument font("Kept", 5, 7, 1);
  PixelGrid stem(5, 7);
  for (std::int64_t y = 1; y <= 5; ++y) stem.setInk(true, 0, y);
  font.setGlyph(stem, "H");
  font.setGlyph(stem, "I");
  GlyphTileGrid grid({"H", "I", "J"});
  grid.resize(400, 200);
  grid.setFont(font);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  const QImage before = grabOf(grid);
  const std::int64_t drawn = grid.tilesDrawn();
  EXPECT_GE(drawn, 3);
  grid.repaint();
  EXPECT_EQ(grid.tilesDrawn(), drawn);
  EXPECT_EQ(grabOf(grid), before);

  PixelGrid bar = stem;
  for (std::int64_t x = 1; x <= 4; ++x) bar.setInk(true, x, 3);
  font.setGlyph(bar, "I");
  grid.setGlyphs(font, {"I"});
  grid.repaint();
  EXPECT_EQ(grid.tilesDrawn(), drawn + 1);
  const QImage after = grabOf(grid);
  const QRect changed = grid.tileRect(1);
  EXPECT_NE(after.copy(changed), before.copy(changed));
  EXPECT_EQ(after.copy(grid.tileRect(0)), before.copy(grid.tileRect(0)));
}

}  // namespace
