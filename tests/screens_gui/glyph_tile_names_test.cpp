// What a screen reader hears of the tiles' names: a tile it has read and whose glyph is then drawn
// or cleared is told of again; the tiles it never asked about are not, so that the first font of
// a grid of thousands of tiles costs no event and no interface per tile; and a font whose glyphs
// differ in a few tells of those few, also when every tile has been read.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "support/accessibility_events.h"
#include "ui/key_text.h"

using namespace kadrill;

namespace {

int renamed(const test_support::AccessibilityEvents& events, const QObject* grid) {
  int count = 0;
  for (const auto& heard : events.heard)
    if (heard.object == grid && heard.type == QAccessible::NameChanged) ++count;
  return count;
}

TEST(GlyphTileNames, OnlyTilesAScreenReaderHasReadAreToldOfAgain) {
  std::vector<std::string> characters;
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 3000; ++scalar) characters.push_back(Unicode::fromScalar(scalar));
  PixelFontDocument font("Names", 8, 8, 1);
  PixelGrid inked(8, 8);
  inked.setInk(true, 2, 2);
  for (const std::string& character : characters) font.setGlyph(inked, character);

  test_support::AccessibilityEvents events;
  GlyphTileGrid grid(characters);
  grid.resize(600, 400);
  grid.show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid);
  ASSERT_NE(list, nullptr);
  // Read as empty: the first tile and the last.
  EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(), glyphTileName(characters.front(), false).toStdString());
  EXPECT_EQ(list->child(2999)->text(QAccessible::Name).toStdString(), glyphTileName(characters.back(), false).toStdString());

  // The font comes with every glyph drawn: the two tiles read are told of, none of the others.
  grid.setFont(font);
  EXPECT_EQ(renamed(events, &grid), 2);
  EXPECT_TRUE(events.contains(&grid, QAccessible::NameChanged, 0));
  EXPECT_TRUE(events.contains(&grid, QAccessible::NameChanged, 2999));
  EXPECT_EQ(list->child(1)->text(QAccessible::Name).toStdString(), glyphTileName(characters[1], true).toStdString());

  // One glyph cleared: its tile, read just now, is told of; a tile cleared unread is not.
  events.heard.clear();
  font.glyphs.erase(characters[1]);
  font.glyphs.erase(characters[2]);
  grid.setGlyphs(font, {characters[1], characters[2]});
  EXPECT_EQ(renamed(events, &grid), 1);
  EXPECT_TRUE(events.contains(&grid, QAccessible::NameChanged, 1));
  EXPECT_EQ(list->child(2)->text(QAccessible::Name).toStdString(), glyphTileName(characters[2], false).toStdString());

  // A client that has read every tile: the same glyphs again tell of none; one glyph cleared and
  // one drawn anew, of those two.
  for (int i = 0; i < 3000; ++i) list->child(i);
  events.heard.clear();
  grid.setFont(font);
  EXPECT_EQ(renamed(events, &grid), 0);
  font.glyphs.erase(characters[2000]);
  font.setGlyph(inked, characters[2]);
  grid.setFont(font);
  EXPECT_EQ(renamed(events, &grid), 2);
  EXPECT_TRUE(events.contains(&grid, QAccessible::NameChanged, 2000));
  EXPECT_TRUE(events.contains(&grid, QAccessible::NameChanged, 2));
}

}  // namespace
