// Lines of text on the display list: advances, widths and where each glyph lands agree with one
// another and with the font file's spacing; colour layers, cell batching and paint order.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/display_list.h"
#include "render/display_list_qt.h"
#include "render/pixel_text_renderer.h"
#include "render_fixtures.h"

using namespace kadrill;
namespace R = PixelTextRenderer;

namespace {

using test_support::black;

// Inks columns first to last, both included, in every row except the top and bottom one. At height
// 7 that is rows 1 to 5, so the ink begins 100 units below the top of the line.
PixelGrid columns(std::int64_t width, std::int64_t height, std::int64_t first, std::int64_t last) {
  PixelGrid grid(width, height);
  for (std::int64_t y = 1; y < height - 1; ++y) {
    for (std::int64_t x = first; x <= last; ++x) grid.setInk(true, x, y);
  }
  return grid;
}

// A proportional font of 5 × 7 cells: "I" one column wide, "A" and "V" three, no tracking.
PixelFontDocument proportional() {
  PixelFontDocument font("Lines", 5, 7, 1);
  // Without tracking, an advance is just the inked width at 100 units a column: 100 for "I" and
  // 300 for "A". The blank columns around the ink do not count, so "I" drawn in column 2 still
  // starts at the pen.
  font.trackingQuarters = 0;
  font.setGlyph(columns(5, 7, 2, 2), "I");
  font.setGlyph(columns(5, 7, 1, 3), "A");
  font.setGlyph(columns(5, 7, 1, 3), "V");
  return font;
}

// Monospaced, 8 columns of weight 1, tracking 4 quarters; "I" spans columns 2 … 4.
PixelFontDocument monospacedFont() {
  PixelFontDocument font("Mono", 8, 7, 1);
  font.monospaced = true;
  font.trackingQuarters = 4;
  // Has no effect on the expected advances: a space in this monospaced font moves the pen 800 +
  // 100 = 900, as a glyph does, and not 300.
  font.spaceWidth = 3;
  font.setGlyph(columns(8, 7, 2, 4), "I");
  return font;
}

// Draws from the origin at full coverage. At the default scale the resulting edges are in font
// units, 100 to a cell, and compare directly with advances and widths.
DisplayList drawn(const std::string& text, const PixelFontDocument& font, double scale = 1) {
  DisplayList list;
  R::drawLine(text, font, list, black, 0, 0, scale, 1);
  return list;
}

// The left edge of every fill, in drawing order.
std::vector<double> leftEdges(const DisplayList& list) {
  // One entry per fill, not per character: a space adds none, and a glyph with colour layers would
  // add several.
  std::vector<double> edges;
  for (const DisplayList::Fill& fill : list.fills()) edges.push_back(fill.path.controlBounds()->minX());
  return edges;
}

struct Case {
  std::string name;
  // A function instead of a font, so that each row starts from a fresh font and its changes cannot
  // reach another row.
  std::function<PixelFontDocument()> font;
  std::string text;
  double advanceOfFirst;        // advance of the first character
  double width;                 // lineWidth of the text
  std::vector<double> inkLeft;  // left edge of each fill drawn, in order
};

// Measures each text in three ways, with advance, lineWidth and drawLine. A change to tracking,
// kerning or tilt that reaches only one of them makes the caret, the layout and the drawn ink
// disagree, and fails here.
TEST(TextLine, AdvanceWidthAndDrawingAgree) {
  const std::vector<Case> cases = {
      {"proportional space is the space width", proportional, " I", 300, 400, {300}},
      {"monospaced glyph is grid plus tracking; ink centred, half the tracking after", monospacedFont, "I", 900, 900, {250}},
      {"monospaced space moves the pen as it is measured", monospacedFont, " I", 900, 1800, {1150}},
      {"monospaced glyphs follow one another by grid plus tracking", monospacedFont, "I I", 900, 2700, {250, 2050}},
      {"monospace shift moves the ink a cell right, not the advance",
       [] {
         PixelFontDocument font = monospacedFont();
         // One cell is 100 units: the ink moves from 250 to 350 and the second glyph from 1150 to
         // 1250, while both advances stay 900.
         font.monospaceShifts["I"] = 1;
         return font;
       },
       "II",
       900,
       1800,
       {350, 1250}},
      {"negative tracking takes 75 from every glyph advance; a proportional space has none",
       [] {
         PixelFontDocument font = proportional();
         // Three quarters of a cell are 75 units, so "I" advances 100 − 75 = 25 and the second one
         // starts at 25, over the first. The space keeps its full 300.
         font.trackingQuarters = -3;
         return font;
       },
       "II ",
       25,
       25 + 25 + 300,
       {0, 25}},
      {"negative tracking in a monospaced font",
       [] {
         PixelFontDocument font = monospacedFont();
         // Unlike a proportional space, a monospaced one takes the tracking: 800 − 75 = 725.
         font.trackingQuarters = -3;
         return font;
       },
       " ",
       725,
       725,
       {}},
      {"a kerning pair moves V 100 to the left",
       [] {
         PixelFontDocument font = proportional();
         // Kerning counts in quarter cells, so −4 is −100: V lands at 300 − 100 = 200 and the line
         // is 500 wide. The advance of A alone stays 300, because kerning belongs to the pair and
         // only shows in the line.
         font.setKerning(-4, "A", "V");
         return font;
       },
       "AV",
       300,
       500,
       {0, 200}},
      {"a class pair applies when no pair is stored",
       [] {
         PixelFontDocument font = proportional();
         font.kerningGroups = {KerningGroup{.name = "left", .members = "A", .side = KerningSide::left},
                               KerningGroup{.name = "right", .members = "V", .side = KerningSide::right}};
         // Refers to the groups by name with a leading "@". A belongs to the group for the left
         // side and V to the one for the right, so "AV" gets the same −100 as a stored pair.
         font.kerningClassPairs = {KerningClassPair{"@left", "@right", -4}};
         return font;
       },
       "AV",
       300,
       500,
       {0, 200}},
      {"a stored pair wins over the class pair",
       [] {
         PixelFontDocument font = proportional();
         font.kerningGroups = {KerningGroup{.name = "left", .members = "A", .side = KerningSide::left},
                               KerningGroup{.name = "right", .members = "V", .side = KerningSide::right}};
         font.kerningClassPairs = {KerningClassPair{"@left", "@right", -4}};
         // Replaces the class value instead of adding to it: V lands at 300 + 50 = 350. The sum of
         // both would put it at 250.
         font.setKerning(2, "A", "V");
         return font;
       },
       "AV",
       300,
       650,
       {0, 350}},
      {"an undrawn character advances 0 and is still kerned",
       [] {
         PixelFontDocument font = proportional();
         // "x" has no glyph, so it draws nothing and leaves the pen at 0. The pair still moves V
         // to −100, and the line ends at −100 + 300 = 200.
         font.setKerning(-4, "x", "V");
         return font;
       },
       "xV",
       0,
       200,
       {-100}},
      {"an empty text", proportional, "", 0, 0, {}},
      {"a decomposed key finds the composed glyph",
       [] {
         PixelFontDocument font = proportional();
         // Stored under the single code point, while the text spells the letter as "e" plus a
         // combining accent. Both must lead to the same glyph, or the first advance would not be
         // 100.
         font.setGlyph(columns(5, 7, 2, 2), "\u00e9");
         return font;
       },
       "e\u0301I",
       100,
       200,
       {0, 100}},
      {"a monospaced font with tilt advances every glyph and space by the tilt's room",
       [] {
         PixelFontDocument font = monospacedFont();
         // Seven rows have eight boundaries, hence eight shifts. They reach from −0.5 to 0.25 of a
         // cell, a span of 75 units, which widens each advance from 900 to 975.
         std::vector<double> shifts(8, 0.0);
         shifts.front() = -0.5;
         shifts.back() = 0.25;
         font.setRowBoundaryShifts(shifts);
         return font;
       },
       "I I",
       975,
       3 * 975,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelFontDocument font = c.font();
    // Splits by grapheme, not by byte or code point, so that "e" with its combining accent counts
    // as one first character.
    const std::vector<std::string> characters = Unicode::graphemes(c.text);
    EXPECT_DOUBLE_EQ(characters.empty() ? 0.0 : R::advance(characters.front(), font), c.advanceOfFirst);
    EXPECT_DOUBLE_EQ(R::lineWidth(c.text, font), c.width);
    const DisplayList list = drawn(c.text, font);
    // An empty inkLeft means "nothing is drawn" only for the empty text and the single space. For
    // the tilted font it means the edges are not compared here; the step between its glyphs has
    // its own test below.
    if (!c.inkLeft.empty() || c.text.empty() || c.text == " ") {
      const std::vector<double> edges = leftEdges(list);
      ASSERT_EQ(edges.size(), c.inkLeft.size());
      for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(edges[i], c.inkLeft[i], 1e-9) << "fill " << i;
    }
  }
}

// The scale applies to pen and ink, and the origin is added afterwards, unscaled: the first edge
// is 10 + 62.5 = 72.5. The space moves the pen without a fill, so three characters give two fills.
TEST(TextLine, ScaleAndOriginApplyToPlacement) {
  const PixelFontDocument font = monospacedFont();
  DisplayList list;
  R::drawLine("I I", font, list, black, 10, 20, 0.25, 1);
  const auto fills = list.fills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NEAR(fills[0].path.controlBounds()->minX(), 10 + 250 * 0.25, 1e-9);
  EXPECT_NEAR(fills[1].path.controlBounds()->minX(), 10 + 2050 * 0.25, 1e-9);
  EXPECT_NEAR(fills[0].path.controlBounds()->minY(), 20 + 100 * 0.25, 1e-9);
}

// The tilted monospaced glyph (drawn as a silhouette) steps by 975 units.
TEST(TextLine, TiltedMonospacedGlyphsStepByTheTiltRoom) {
  PixelFontDocument font = monospacedFont();
  std::vector<double> shifts(8, 0.0);
  shifts.front() = -0.5;
  shifts.back() = 0.25;
  font.setRowBoundaryShifts(shifts);
  const auto fills = drawn("II", font).fills();
  ASSERT_EQ(fills.size(), 2u);
  // Compares the distance between two equal glyphs, so whatever the tilt does to the left edge of
  // the silhouette cancels out and only the advance remains.
  EXPECT_NEAR(fills[1].path.controlBounds()->minX() - fills[0].path.controlBounds()->minX(), 975, 1e-9);
}

// Maps 0 … 255 to 0 … 1, alpha included: 128 becomes about 0.502. Dividing by 255.0 keeps the
// fraction that integer division would drop.
RenderColor paletteColor(const PixelColor& c) { return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0}; }

TEST(TextLine, ColourLayersAndPaintOrder) {
  struct ColourCase {
    std::string name;
    std::vector<PixelColor> palette;
    bool colourGlyph;    // cells of slot 2 in the drawn glyph
    bool otherColoured;  // another glyph carries slot 1, so the font is coloured
    std::vector<RenderColor> fills;
  };
  // Slot 0 is the text colour and slot n takes palette entry n − 1, so slot 2 is blue in a palette
  // of two. With red alone, slot 2 has no entry: it falls back to the text colour but remains a
  // layer of its own, which gives two black fills.
  const PixelColor red(255, 0, 0), blue(0, 0, 255, 128);
  const std::vector<ColourCase> cases = {
      {"slot beyond a one-colour palette takes the text colour", {red}, true, false, {black, black}},
      {"two layers in slot order, slot 0 first", {red, blue}, true, false, {black, paletteColor(blue)}},
      {"a palette but no colours in this glyph draws one pass", {red, blue}, false, true, {black}},
      {"colours without a palette draw one pass", {}, true, false, {black}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument font = proportional();
    font.palette = c.palette;
    PixelGrid grid = columns(5, 7, 1, 3);
    if (c.colourGlyph) {
      // Colours the whole of column 3 and leaves columns 1 and 2 in slot 0, so both layers have
      // cells to fill.
      for (std::int64_t y = 1; y < 6; ++y) grid.setColor(2, 3, y);
    }
    font.setGlyph(grid, "O");
    // This glyph is never drawn. It only makes the font a coloured one, to show that layers depend
    // on the colours of the glyph being drawn and not on those of the font.
    if (c.otherColoured) {
      PixelGrid other = columns(5, 7, 2, 2);
      other.setColor(1, 2, 2);
      font.setGlyph(other, "C");
    }
    const auto fills = drawn("O", font).fills();
    ASSERT_EQ(fills.size(), c.fills.size());
    for (std::size_t i = 0; i < fills.size(); ++i) EXPECT_EQ(fills[i].color, c.fills[i]) << "fill " << i;
  }
}

TEST(TextLine, PathsAfterLayersAndAbsorbedPathsNotAgain) {
  PixelFontDocument font = proportional();
  font.silhouetteRadius = 0.25;  // a silhouette, which takes the paths in
  PixelGrid grid = columns(5, 7, 1, 3);
  // A triangle that does not cross itself, which the union with the cells can take in. Cells and
  // path then come out as one fill, and a second fill would mean that the path was painted twice.
  grid.addPath({{1, 1}, {4, 1}, {4, 4}}, true, true);
  font.setGlyph(grid, "P");
  EXPECT_EQ(drawn("P", font).fills().size(), 1u);

  font.palette = {PixelColor(255, 0, 0)};
  // One coloured cell is enough to switch the glyph to layers. The path is then no longer part of
  // an outline and gets its own fill, last and in the text colour.
  grid.setColor(1, 1, 2);
  font.setGlyph(grid, "P");
  const auto fills = drawn("P", font).fills();
  ASSERT_EQ(fills.size(), 3u);  // slot 0, slot 1, then the paths
  EXPECT_EQ(fills[0].color, black);
  EXPECT_EQ(fills[1].color, paletteColor(PixelColor(255, 0, 0)));
  EXPECT_EQ(fills[2].color, black);
}

// A glyph's cells, square and shaped alike, fill as one path: filled apart, the antialiased edges
// where a shape meets a square would leave a hairline seam that the font file does not have.
TEST(TextLine, PlainAndShapedCellsFillAsOnePath) {
  struct ShapeCase {
    std::string name;
    std::function<void(PixelFontDocument&, PixelGrid&)> set;
    std::size_t fills;
  };
  const std::vector<ShapeCase> cases = {
      {"square cells in one batch", [](PixelFontDocument&, PixelGrid&) {}, 1},
      {"rounded without radius is plain",
       [](PixelFontDocument& f, PixelGrid&) {
         f.pixelShape = PixelShapeKind::rounded;
         f.cornerRadius = 0;
       },
       1},
      {"circle cells join the batch", [](PixelFontDocument& f, PixelGrid&) { f.pixelShape = PixelShapeKind::circle; }, 1},
      {"an empty custom block is plain",
       [](PixelFontDocument& f, PixelGrid&) {
         f.pixelShape = PixelShapeKind::custom;
         f.customBlock = PixelGrid(4, 4);
       },
       1},
      {"code 0x2F counts as plain", [](PixelFontDocument&, PixelGrid& g) { g.styles[PixelGrid::cellKey(1, 1)] = 0x2F; }, 1},
      {"code 0x3F counts as plain", [](PixelFontDocument&, PixelGrid& g) { g.styles[PixelGrid::cellKey(1, 1)] = 0x3F; }, 1},
      {"code 0x21 joins the batch", [](PixelFontDocument&, PixelGrid& g) { g.styles[PixelGrid::cellKey(1, 1)] = 0x21; }, 1},
      {"cells under a region go with the region into the batch",
       [](PixelFontDocument&, PixelGrid& g) {
         // Covers rows 1 to 3 of the three inked columns and leaves rows 4 and 5 to plain cells,
         // so the batch has to join both kinds.
         g.addRegion(ShapeRegion{1, 1, 3, 3, PixelStyle(1)});
       },
       1},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument font = proportional();
    PixelGrid grid = columns(5, 7, 1, 3);
    c.set(font, grid);
    font.setGlyph(grid, "O");
    const DisplayList list = drawn("O", font);
    EXPECT_EQ(list.fills().size(), c.fills);
  }
  // 0x21 cuts the ne corner: the one path is no longer the square cells' path.
  PixelFontDocument font = proportional();
  // A count of one fill cannot tell whether the shape was drawn at all, since plain cells give one
  // fill too. Comparing the path with that of the same glyph without the style shows that it was.
  PixelGrid grid = columns(5, 7, 1, 3);
  grid.styles[PixelGrid::cellKey(1, 1)] = 0x21;
  font.setGlyph(grid, "O");
  const auto fills = drawn("O", font).fills();
  ASSERT_EQ(fills.size(), 1u);
  const PixelFontDocument square = proportional();
  PixelGrid plainGrid = columns(5, 7, 1, 3);
  PixelFontDocument plainFont = square;
  plainFont.setGlyph(plainGrid, "O");
  EXPECT_NE(fills[0].path, drawn("O", plainFont).fills()[0].path);
}

// Square cells that touch along a row fill as one rectangle per run, the same pixels as a
// rectangle per cell; cells kept apart by coverage or by a blank cell stay apart.
TEST(TextLine, TouchingSquareCellsOfARowFillAsOneRectangle) {
  // Expected counts are runs per row times five inked rows: one run gives 5, two runs beside a
  // blank column give 10, and three separate cells give 15.
  struct RunCase {
    std::string name;
    double coverage;
    std::int64_t blankColumn;  // in every row; -1 for none
    std::size_t rectangles;
  };
  // "A" inks columns 1 … 3 of rows 1 … 5.
  const std::vector<RunCase> cases = {
      {"touching cells", 1, -1, 5},
      {"a blank cell splits each row", 1, 2, 10},
      {"cells drawn smaller than their boxes", 0.8, -1, 15},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument font = proportional();
    PixelGrid grid = columns(5, 7, 1, 3);
    if (c.blankColumn >= 0)
      for (std::int64_t row = 0; row < 7; ++row) grid.setInk(false, c.blankColumn, row);
    font.setGlyph(grid, "A");
    DisplayList list;
    // A cell is 100 × 0.07 = 7 units here. With the painter's scale of 3.3 below, the boundary
    // between the first two cells falls at (0.3 + 7) × 3.3 = 24.09 pixels, between whole pixels,
    // where antialiasing would reveal a difference.
    R::drawLine("A", font, list, black, 0.3, 0.3, 0.07, c.coverage);
    ASSERT_EQ(list.fills().size(), 1u);
    std::vector<RectF> rectangles;
    const std::vector<RenderPath::Element> elements = list.fills()[0].path.elements();
    // Each rectangle begins with a move to one corner, and the point two elements later is the
    // opposite corner. The bound i + 2 keeps that second read inside the list.
    for (std::size_t i = 0; i + 2 < elements.size(); ++i)
      if (elements[i].verb == RenderPath::Verb::move) {
        const PointF corner = elements[i].points[0], opposite = elements[i + 2].points[0];
        rectangles.push_back({corner.x, corner.y, opposite.x - corner.x, opposite.y - corner.y});
      }
    EXPECT_EQ(rectangles.size(), c.rectangles);
    // Only the case with whole-row runs goes on to the pixel comparison, because the cut into
    // thirds below assumes that a rectangle spans three cells.
    if (c.rectangles != 5) continue;
    // Each row's rectangle cut back into its three cells fills the same pixels.
    DisplayList cells;
    RenderPath cut;
    for (const RectF& run : rectangles)
      for (int cell = 0; cell < 3; ++cell) cut.addRect({run.x + run.width * cell / 3, run.y, run.width / 3, run.height});
    // All the cells go into one fill, as the renderer does it. Filled one by one, their shared
    // edges would be antialiased separately and the images could differ.
    cells.fill(cut, black);
    const auto pixels = [](const DisplayList& drawing) {
      QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
      // A new QImage has undefined contents, so without this the comparison would also read pixels
      // that neither drawing touches.
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(3.3, 3.3);
      replay(drawing, painter);
      return image;
    };
    EXPECT_EQ(pixels(list), pixels(cells));
  }
}

TEST(TextLine, LaterGlyphsPaintOverEarlierOnes) {
  PixelFontDocument font = proportional();
  font.setKerning(-12, "I", "A");
  font.setKerning(-8, "A", "I");
  // I, then A pulled 300 left over it, then I pulled 200 back over A: text order, not x order.
  EXPECT_EQ(leftEdges(drawn("IAI", font)), (std::vector<double>{0, -200, -100}));
}

// The mask is tested against each row in turn, and one hit is enough: 0b1010 shares bit 1 with
// 0b11, while 0b100 and 0b1000 share none. Without rows the answer is true even for a full mask.
TEST(TextLine, NoRowHasBits) {
  EXPECT_TRUE(R::noRowHasBits({}, ~0ull));
  EXPECT_TRUE(R::noRowHasBits({0b100, 0b1000}, 0b11));
  EXPECT_FALSE(R::noRowHasBits({0b100, 0b1010}, 0b11));
}

}  // namespace
