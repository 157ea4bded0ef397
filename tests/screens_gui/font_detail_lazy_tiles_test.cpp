// With 2,000 drawn characters in a 1440 × 900 window, only the tiles near the viewport get a
// thumbnail: when the screen opens and after scrolling to the end. A character set switched on
// or off changes only the grids of the sections it changes; the palette's glyph commands of a
// large font are found and run. A font of thousands of glyphs gets its tiles from the background.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "font_detail_test_support.h"
#include "library/font_store.h"
#include "platform/unicode.h"
#include "screens/character_sets/character_sets_sheet.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/sheet_host.h"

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

TEST(FontDetailLazyTiles, AnEditRedrawsOnlyTheTilesOfTheGlyphsItChanged) {
  FontDetailWorld world;
  world.draw("ABC");
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  view.grab();
  const std::vector<GlyphTileGrid*> grids = view.tileGrids();
  GlyphTileGrid* uppercase = grids.front();
  ASSERT_EQ(uppercase->characters().front(), "A");
  const auto takeAll = [&grids] {
    std::vector<QRegion> regions;
    for (GlyphTileGrid* grid : grids) regions.push_back(grid->takeInvalidated());
    return regions;
  };
  // Only the uppercase grid was redrawn, and only in the tiles of these indices.
  const auto expectOnlyUppercaseTiles = [&](std::initializer_list<std::size_t> tiles, const char* what) {
    const std::vector<QRegion> regions = takeAll();
    QRegion expected;
    for (std::size_t tile : tiles) expected += uppercase->tileRect(tile);
    EXPECT_EQ(regions.front(), expected) << what;
    for (std::size_t i = 1; i < regions.size(); ++i) EXPECT_TRUE(regions[i].isEmpty()) << what << " " << i;
  };
  const auto redraw = [&world](const std::string& character, std::int64_t x) {
    world.edit([&](PixelFontDocument& font) { font.glyphs[character] = FontDetailWorld::inked(font, x); });
  };
  takeAll();
  const std::int64_t made = uppercase->thumbnailsMade();

  redraw("A", 1);
  expectOnlyUppercaseTiles({0}, "one glyph");
  view.grab();
  EXPECT_EQ(uppercase->thumbnailsMade(), made + 1);
  redraw("D", 1);  // a new glyph with a tile of its own
  expectOnlyUppercaseTiles({3}, "a new glyph");

  // A setting reaches every tile of every grid.
  world.edit([](PixelFontDocument& font) { font.cornerRadius = 0.5; });
  const std::vector<QRegion> all = takeAll();
  for (std::size_t i = 0; i < grids.size(); ++i) EXPECT_EQ(all[i], QRegion(grids[i]->rect())) << i;

  // Under a glyph editor nothing is redrawn; back on show, the tiles of the glyphs edited meanwhile are.
  view.openGlyph("A");
  redraw("B", 3);
  redraw("C", 3);
  expectOnlyUppercaseTiles({}, "hidden");
  view.goBack();
  expectOnlyUppercaseTiles({1, 2}, "back");
}

// A tile shows its glyph's ink where the glyph has it, and after an edit the new drawing, not the
// one it showed before.
TEST(FontDetailLazyTiles, ATileShowsItsGlyphAsDrawnNow) {
  FontDetailWorld world;
  const auto half = [&world](bool left) {
    world.edit([left](PixelFontDocument& font) {
      PixelGrid grid(font.gridWidth, font.gridHeight);
      for (std::int64_t y = 0; y < font.gridHeight; ++y)
        for (std::int64_t x = left ? 0 : font.gridWidth / 2; x < (left ? font.gridWidth / 2 : font.gridWidth); ++x) grid.setInk(true, x, y);
      font.glyphs["A"] = grid;
    });
  };
  half(true);
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  GlyphTileGrid* uppercase = view.tileGrids().front();
  ASSERT_EQ(uppercase->characters().front(), "A");
  const QRect tile = uppercase->tileRect(0);
  const QPoint centre(tile.center().x(), tile.top() + GlyphTileGrid::boxHeight / 2);
  // Whether the tile is light a few pixels left and right of its box's centre.
  const auto lit = [&] {
    const QImage pixels = uppercase->grab().toImage();
    const auto light = [&](int dx) { return qRed(pixels.pixel(centre + QPoint(dx, 0))) > 200; };
    return std::pair{light(-4), light(4)};
  };
  EXPECT_EQ(lit(), std::pair(true, false));
  half(false);
  QApplication::processEvents();
  EXPECT_EQ(lit(), std::pair(false, true));
}

// A font of thousands of glyphs opens before its sections are made: its tiles come from the
// background, are laid out and drawn, the card below them with them; a screen gone before they
// come takes nothing.
TEST(FontDetailLazyTiles, TheTilesOfALargeFontComeFromTheBackgroundAndAreDrawn) {
  FontDetailWorld world;
  constexpr std::size_t count = FontDetailView::sectionsInBackgroundFrom + 3;
  world.edit([](PixelFontDocument& font) {
    const PixelGrid grid = FontDetailWorld::inked(font);
    for (char32_t scalar = 0x4E00; scalar < 0x4E00 + count; ++scalar) {
      const std::string character = Unicode::fromScalar(scalar);
      font.customCharacters += character;
      font.glyphs[character] = grid;
    }
  });
  {
    auto gone = std::make_unique<FontDetailView>(*world.store, world.binding(), &world.palette, world.settings);
    gone.reset();
    ASSERT_EQ(world.scheduler.waitingBackgroundJobs(), 1u);
    world.scheduler.runNextBackgroundJob();
    world.scheduler.advance(0);  // delivered to nobody
  }
  // A glyph more: sections nobody has made yet.
  world.draw("\u00C5");
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(view.tileGrids().empty());
  EXPECT_FALSE(view.characterSetsButton()->isVisible());  // the card below the tiles comes with them
  // The sections, and the glyph keys of the palette's scope that the screen registered on showing.
  ASSERT_EQ(world.scheduler.waitingBackgroundJobs(), 2u);

  world.scheduler.runNextBackgroundJob();
  world.scheduler.advance(0);
  world.scheduler.runNextBackgroundJob();
  world.scheduler.advance(0);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_FALSE(view.tileGrids().empty());
  EXPECT_TRUE(view.characterSetsButton()->isVisible());
  GlyphTileGrid* custom = view.tileGrids().back();
  EXPECT_GE(custom->characters().size(), count);
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  bar->setValue(bar->value() + custom->mapTo(view.scrollArea()->viewport(), QPoint()).y());
  QApplication::processEvents();
  view.grab();
  EXPECT_GT(custom->height(), 0);
  EXPECT_GT(custom->thumbnailsMade(), 0);

  // Made once, the sections serve the next opening at once, and so does the index of the large
  // section's tiles, made in the background meanwhile.
  while (world.scheduler.runNextBackgroundJob()) world.scheduler.advance(0);
  FontDetailView again(*world.store, world.binding(), &world.palette, world.settings);
  EXPECT_EQ(again.tileGrids().size(), view.tileGrids().size());
  EXPECT_EQ(world.scheduler.waitingBackgroundJobs(), 0u);
}

namespace {

// The title shown above each grid, in order.
std::vector<std::string> sectionTitles(const FontDetailView& view) {
  std::vector<std::string> titles;
  for (GlyphTileGrid* grid : view.tileGrids()) titles.push_back(grid->parentWidget()->findChild<QLabel*>()->text().toStdString());
  return titles;
}

}  // namespace

TEST(FontDetailLazyTiles, ACharacterSetSwitchedOnShowsItsTilesAndKeepsTheGridsItDoesNotChange) {
  FontDetailWorld world;
  fillWithTwoThousandGlyphs(world);
  world.draw("A\u03A9");  // Ω: custom until Greek is on
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.setCharacterSetsSheetFactory([&world](FontBinding font, std::function<void()> dismiss, QWidget* parent) -> QWidget* {
    auto* sheet = new CharacterSetsSheet(std::move(font), std::move(dismiss), parent);
    QObject::connect(world.store.get(), &FontStore::fontsChanged, sheet, &CharacterSetsSheet::documentChanged);
    return sheet;
  });
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  QTest::mouseClick(view.characterSetsButton(), Qt::LeftButton);
  auto* sheet = qobject_cast<CharacterSetsSheet*>(view.sheets().topSheet());
  ASSERT_NE(sheet, nullptr);
  const std::vector<GlyphTileGrid*> before = view.tileGrids();
  ASSERT_EQ(sectionTitles(view), (std::vector<std::string>{"Uppercase", "Lowercase", "Figures", "Punctuation", "Custom"}));
  EXPECT_EQ(before.back()->characters().front(), "\u03A9");

  QTest::mouseClick(sheet->toggle(CharacterSetGroup::greek), Qt::LeftButton);
  QApplication::processEvents();
  std::vector<GlyphTileGrid*> grids = view.tileGrids();
  ASSERT_EQ(sectionTitles(view), (std::vector<std::string>{"Uppercase", "Lowercase", "Figures", "Punctuation", "Greek", "Custom"}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(grids[i], before[i]) << i;  // the same widgets, thumbnails and all
  GlyphTileGrid* greek = grids[4];
  EXPECT_EQ(greek->characters(), characterSetGroupCharacters(CharacterSetGroup::greek));
  EXPECT_EQ(grids[5]->characters().size(), 2000u);  // Ω left the custom section
  EXPECT_EQ(grids[5]->characters().front(), Unicode::fromScalar(0x4E00));

  // The new section's tiles are laid out and painted: Ω gets its thumbnail where it now stands.
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  bar->setValue(bar->value() + greek->mapTo(view.scrollArea()->viewport(), QPoint()).y());
  QApplication::processEvents();
  view.grab();
  const auto omega = std::find(greek->characters().begin(), greek->characters().end(), "\u03A9") - greek->characters().begin();
  EXPECT_GT(greek->height(), 0);
  EXPECT_EQ(greek->tilesWithThumbnails(), std::vector<std::size_t>{static_cast<std::size_t>(omega)});
  EXPECT_FALSE(greek->tileRect(static_cast<std::size_t>(omega)).isEmpty());

  // Off again: Ω goes back to Custom, and the basic grids are still the same.
  QTest::mouseClick(sheet->toggle(CharacterSetGroup::greek), Qt::LeftButton);
  QApplication::processEvents();
  grids = view.tileGrids();
  ASSERT_EQ(sectionTitles(view), (std::vector<std::string>{"Uppercase", "Lowercase", "Figures", "Punctuation", "Custom"}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(grids[i], before[i]) << i;
  EXPECT_EQ(grids.back()->characters().front(), "\u03A9");
  EXPECT_EQ(grids.back()->characters().size(), 2001u);
}

TEST(FontDetailLazyTiles, ThePaletteFindsAndRunsTheGlyphCommandsOfALargeFont) {
  FontDetailWorld world;
  fillWithTwoThousandGlyphs(world);
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  std::vector<std::string> opened;
  view.setGlyphEditorFactory([&opened](FontBinding, const std::string& character, std::function<void()>, QWidget* parent) {
    opened.push_back(character);
    return new QLabel("editor", parent);
  });
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();

  // The last custom character's command, found by its title and by the character alone.
  const std::string last = Unicode::fromScalar(0x4E00 + 1999);
  for (const std::string& query : {"Glyph " + last, last}) {
    const std::vector<PaletteCommand> found = world.palette.results(query);
    ASSERT_FALSE(found.empty()) << query;
    EXPECT_EQ(found.front().id, "font.glyph." + last) << query;
    EXPECT_EQ(found.front().title, "Glyph " + last) << query;
  }
  // Every drawn glyph has its command, in section order, after the eight of the screen.
  const CommandPalette::Scope* scope = world.fontScope();
  ASSERT_NE(scope, nullptr);
  ASSERT_EQ(scope->commands.size(), 8u + 2000u);
  EXPECT_EQ(scope->commands[8].id, "font.glyph." + Unicode::fromScalar(0x4E00));
  EXPECT_EQ(scope->commands.back().id, "font.glyph." + last);

  world.palette.results("Glyph " + last).front().run();
  EXPECT_EQ(opened, std::vector<std::string>{last});
  EXPECT_EQ(view.path(), std::vector<std::string>{last});
}
