// With 2,000 drawn characters in a 1440 × 900 window, only the tiles near the viewport get a
// thumbnail: when the screen opens and after scrolling to the end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <set>
#include <utility>

#include "font_detail_test_support.h"
#include "platform/unicode.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

// The custom characters U+4E00 … U+55CF, every one drawn.
void fillWithTwoThousandGlyphs(FontDetailWorld& world) {
  world.edit([](PixelFontDocument& font) {
    const PixelGrid grid = FontDetailWorld::inked(font);
    for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 2000; ++scalar) {
      const std::string character = Unicode::fromScalar(scalar);
      font.customCharacters += character;
      font.glyphs[character] = grid;
    }
  });
}

using Made = std::set<std::pair<const GlyphTileGrid*, std::size_t>>;

Made thumbnails(const FontDetailView& view) {
  Made made;
  for (GlyphTileGrid* grid : view.tileGrids())
    for (std::size_t index : grid->tilesWithThumbnails()) made.insert({grid, index});
  return made;
}

// Every tile given a thumbnail since `before` lies within `margin` of the visible part of the
// scroll area.
void expectOnlyNearTheViewport(const FontDetailView& view, const Made& before, int margin) {
  QWidget* viewport = view.scrollArea()->viewport();
  const QRect near = viewport->rect().adjusted(0, -margin, 0, margin);
  for (const auto& [grid, index] : thumbnails(view)) {
    if (before.count({grid, index}) != 0) continue;
    const QRect tile(grid->mapTo(viewport, grid->tileRect(index).topLeft()), grid->tileRect(index).size());
    EXPECT_TRUE(near.intersects(tile)) << grid->characters()[index];
  }
}

}  // namespace

TEST(FontDetailLazyTiles, ThumbnailsAreMadeOnlyNearTheViewport) {
  FontDetailWorld world;
  fillWithTwoThousandGlyphs(world);
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  const std::int64_t before = GlyphTileGrid::totalThumbnailsMade();
  view.grab();  // paints what is on screen

  GlyphTileGrid* custom = view.tileGrids().back();
  ASSERT_EQ(custom->characters().size(), 2000u);
  const std::int64_t atOpen = GlyphTileGrid::totalThumbnailsMade() - before;
  EXPECT_LT(atOpen, 200);
  EXPECT_EQ(custom->thumbnailsMade(), atOpen);  // only the custom characters are drawn
  expectOnlyNearTheViewport(view, {}, 0);

  const Made opened = thumbnails(view);
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  view.grab();
  EXPECT_GT(custom->thumbnailsMade(), atOpen);
  EXPECT_LT(custom->thumbnailsMade(), atOpen + 200);
  expectOnlyNearTheViewport(view, opened, 0);
  EXPECT_EQ(thumbnails(view).count({custom, 1999}), 1u);

  // Painting again makes nothing new.
  const std::int64_t made = custom->thumbnailsMade();
  view.grab();
  EXPECT_EQ(custom->thumbnailsMade(), made);
  // A glyph drawn anew is made again; the others are kept.
  world.edit([](PixelFontDocument& font) {
    PixelGrid grid = FontDetailWorld::inked(font);
    grid.setInk(true, 0, 0);
    font.glyphs[Unicode::fromScalar(0x4E00 + 1999)] = grid;
  });
  view.grab();
  EXPECT_EQ(custom->thumbnailsMade(), made + 1);
}
