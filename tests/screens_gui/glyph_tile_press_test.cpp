// The font home screen's glyph tiles press like chips, eased: the tile shrinks under its faint
// overlay as the press moves in, lets go off the tile, and still opens its glyph on a click.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

TEST(GlyphTilePress, ATilesPressEasesInAndOutAndAClickStillOpens) {
  const bool effects = QApplication::isEffectEnabled(Qt::UI_General);
  QApplication::setEffectEnabled(Qt::UI_General, true);
  GlyphTileGrid grid({"A", "B", "C"});
  grid.setFont(PixelFontDocument("Probe", 5, 7, 1));
  grid.resize(300, grid.heightForWidth(300));
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  std::vector<std::string> opened;
  QObject::connect(&grid, &GlyphTileGrid::tileActivated, [&](const std::string& character) { opened.push_back(character); });
  const QPoint b = grid.tileRect(1).center();
  const QImage released = grid.grab().toImage();

  QTest::mousePress(&grid, Qt::LeftButton, {}, b);
  EXPECT_TRUE(grid.press().isAnimating());
  EXPECT_EQ(grid.press().animation().duration(), PressableChipStyle::pressMilliseconds);
  grid.press().animation().setCurrentTime(PressableChipStyle::pressMilliseconds / 2);
  EXPECT_GT(grid.pressProgress(1), 0.5);
  EXPECT_LT(grid.pressProgress(1), 1.0);
  EXPECT_EQ(grid.pressProgress(0), 0.0);
  grid.press().animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(grid.pressProgress(1), 1.0);
  // Shrunk to 96 %: the dark box's top-left corner pixel column is background now.
  const QImage pressed = grid.grab().toImage();
  const QRect tile = grid.tileRect(1);
  EXPECT_NE(pressed.pixel(tile.left() + 1, tile.top() + GlyphTileGrid::boxHeight / 2),
            released.pixel(tile.left() + 1, tile.top() + GlyphTileGrid::boxHeight / 2));

  // Off the tile with the button held it lets go; back on it presses again.
  QTest::mouseMove(&grid, grid.tileRect(2).center());
  grid.press().animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(grid.pressProgress(1), 0.0);
  QTest::mouseMove(&grid, b);
  grid.press().animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(grid.pressProgress(1), 1.0);

  QTest::mouseRelease(&grid, Qt::LeftButton, {}, b);
  EXPECT_TRUE(grid.press().isAnimating());
  grid.press().animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(grid.pressProgress(1), 0.0);
  EXPECT_EQ(opened, std::vector<std::string>{"B"});

  // Reduced motion: pressed at once.
  QApplication::setEffectEnabled(Qt::UI_General, false);
  QTest::mousePress(&grid, Qt::LeftButton, {}, b);
  EXPECT_FALSE(grid.press().isAnimating());
  EXPECT_EQ(grid.pressProgress(1), 1.0);
  QTest::mouseRelease(&grid, Qt::LeftButton, {}, b);
  EXPECT_EQ(grid.pressProgress(1), 0.0);
  QApplication::setEffectEnabled(Qt::UI_General, effects);
}

}  // namespace
}  // namespace kadrill
