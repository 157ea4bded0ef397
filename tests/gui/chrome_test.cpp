// Colours on screen, the symbol table and the stretch grid icon as drawn.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <set>

#include "editor/editor_test_support.h"
#include "editor/editor_tool.h"
#include "model/glyph_action.h"
#include "ui/optical_centre.h"
#include "ui/stretch_grid_icon.h"
#include "ui/studio_fill.h"
#include "ui/symbols.h"
#include "../support/palettes.h"

namespace kadrill {
namespace {

using test_support::paletteWith;

// Counts the paint events of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(StudioFillTest, APaletteSwitchRepaintsInTheOtherAppearance) {
  const QPalette original = QApplication::palette();
  QApplication::setPalette(paletteWith(QColor(239, 239, 239), Qt::black));
  StudioFill fill(StudioColor::background);
  fill.resize(40, 40);
  fill.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fill));
  EXPECT_EQ(fill.grab().toImage().pixel(20, 20), qRgb(237, 237, 239));

  PaintCounter counter;
  fill.installEventFilter(&counter);
  QApplication::setPalette(paletteWith(QColor(30, 30, 30), Qt::white));
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
  const QColor dark = fill.grab().toImage().pixelColor(20, 20);
  EXPECT_EQ(dark.rgb(), QColor::fromRgbF(0.075f, 0.078f, 0.09f).rgb());
  QApplication::setPalette(original);
}

bool hasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

void expectResolves(std::string_view name) {
  const auto image = symbolImage(name, Qt::red, QSize(16, 16));
  ASSERT_TRUE(image) << name << " does not resolve";
  EXPECT_TRUE(hasInk(*image)) << name << " draws nothing";
  // Recoloured: every pixel it draws is in the asked colour.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QColor pixel = image->pixelColor(x, y);
      if (pixel.alpha() > 0) {
        EXPECT_TRUE(pixel.green() == 0 && pixel.blue() == 0) << name;
      }
    }
  }
}

TEST(SymbolsTest, EveryTableNameResolves) {
  for (const SymbolEntry& entry : symbolTable()) expectResolves(entry.name);
}

TEST(SymbolsTest, EverySymbolTheScreensNameResolves) {
  for (GlyphAction action : allGlyphActions) expectResolves(glyphActionSystemImage(action));
  expectResolves("checkmark.circle.fill");                                                             // the confirmation toast
  for (const char* name : {"magnifyingglass", "arrow.up.arrow.down", "return"}) expectResolves(name);  // the command palette
  for (const char* name : {"square.and.arrow.down", "square.and.arrow.up", "square.and.pencil"}) {
    EXPECT_GT(OpticalCentre::nudge(name), 0);
    expectResolves(name);
  }
}

TEST(SymbolsTest, EveryGlyphEditorToolAndCommandSymbolResolves) {
  // The tool dock shows the tools side by side: each needs an icon of its own.
  std::vector<QImage> toolIcons;
  for (EditorTool tool : allEditorTools) {
    expectResolves(editorToolSymbol(tool));
    const auto image = symbolImage(editorToolSymbol(tool), Qt::black, QSize(16, 16));
    if (!image) continue;
    for (const QImage& other : toolIcons) EXPECT_NE(*image, other) << editorToolSymbol(tool) << " looks like another tool";
    toolIcons.push_back(*image);
  }

  // A character in the middle of the order, with an underlay, shown and hidden, and a glyph on
  // the clipboard brings out every command the editor can offer.
  test_support::EditorWorld world(8, 8, 1);
  auto session = world.open("B");
  session->setUnderlay("O");
  std::set<std::string> symbols;
  for (const PaletteCommand& command : session->paletteCommands()) symbols.insert(command.symbol);
  session->toggleUnderlay();
  session->copyGlyph();
  for (const PaletteCommand& command : session->paletteCommands()) symbols.insert(command.symbol);
  for (const char* expected : {"eye", "eye.slash", "doc.on.clipboard", "chevron.left", "chevron.right"})
    EXPECT_TRUE(symbols.contains(expected)) << expected << " was not offered";
  for (const std::string& symbol : symbols) expectResolves(symbol);
}

TEST(SymbolsTest, ANameOutsideTheTableDoesNotResolve) {
  EXPECT_FALSE(symbolImage("no.such.symbol", Qt::red, QSize(16, 16)));
  EXPECT_FALSE(symbolIcon("", Qt::red));
  const auto icon = symbolIcon("trash", Qt::blue);
  ASSERT_TRUE(icon);
  const QImage drawn = icon->pixmap(QSize(24, 24)).toImage();
  EXPECT_TRUE(hasInk(drawn));
}

TEST(StretchGridIconTest, DrawsTheToolDockIconWithItsHighlightedCell) {
  QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  StretchGridIcon::draw(painter, QSizeF(18, 18), Qt::black, {1, 2, 1}, {1, 1, 2});
  painter.end();
  auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
  // Inner vertical lines at 5 and 13 (the pixels on both sides of each line carry its ink).
  EXPECT_GT(alpha(4, 3) + alpha(5, 3), 200);
  EXPECT_GT(alpha(12, 3) + alpha(13, 3), 200);
  EXPECT_EQ(alpha(8, 3), 0);  // the middle of the wide column, in the top row
  // The filled cell: 5–13 across, 9–17 down, at 55 %.
  EXPECT_NEAR(alpha(9, 13), 140, 3);
  EXPECT_NEAR(alpha(7, 11), 140, 3);
  EXPECT_EQ(alpha(9, 7), 0);   // above it
  EXPECT_EQ(alpha(2, 13), 0);  // left of it
}

TEST(StretchGridIconTest, TooFewWeightsDrawLinesOnlyAndReadNothingOutOfRange) {
  for (const auto& [columns, rows] : std::vector<std::pair<std::vector<double>, std::vector<double>>>{
           {{1}, {1, 1, 2}}, {{1, 2, 1}, {1, 1}}, {{}, {}}, {{0, 0, 0}, {1, 1, 2}}}) {
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StretchGridIcon::draw(painter, QSizeF(18, 18), Qt::black, columns, rows);
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(9, 13)), 0);
    EXPECT_GT(qAlpha(image.pixel(1, 9)), 0);  // the outer lines stand
  }
}

}  // namespace
}  // namespace kadrill
