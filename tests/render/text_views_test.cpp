// The text preview, the glyph thumbnail and the specimen line: lines, scale, alignment, frame,
// cut insets, fading, stretch and slant, read from the display lists they paint.

#include "render/text_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "render/pixel_text_renderer.h"
#include "render_fixtures.h"

using namespace kadrill;

namespace {

using test_support::black;
const RenderColor grey{0.5, 0.5, 0.5, 1};

PixelGrid inkColumns(std::int64_t x0, std::int64_t x1) {
  PixelGrid grid(5, 7);
  for (std::int64_t y = 1; y <= 5; ++y) {
    for (std::int64_t x = x0; x <= x1; ++x) grid.setInk(true, x, y);
  }
  return grid;
}

// 5 × 7 cells, one descender row, no tracking: "A" three columns wide (300 units), "I" one.
PixelFontDocument viewsFont() {
  PixelFontDocument doc("Views", 5, 7, 1);
  doc.trackingQuarters = 0;
  doc.setGlyph(inkColumns(1, 3), "A");
  doc.setGlyph(inkColumns(2, 2), "I");
  return doc;
}

RectF bounds(const DisplayList::Fill& fill) { return *fill.path.controlBounds(); }

TEST(PixelTextPreview, LinesSplitAtEveryNewlineCharacter) {
  EXPECT_EQ(PixelTextPreview::lines(""), (std::vector<std::string>{""}));
  EXPECT_EQ(PixelTextPreview::lines("A\r\nB"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(PixelTextPreview::lines("A\u2028B\u0085C\u2029"), (std::vector<std::string>{"A", "B", "C", ""}));
  EXPECT_EQ(PixelTextPreview::lines("\u00e9\u2027"), (std::vector<std::string>{"\u00e9\u2027"}));
}

TEST(PixelTextPreview, EmptyTextsDrawNothing) {
  for (const std::string text : {"", "\n\n", "\r\n"}) {
    DisplayList list;
    PixelTextPreview{viewsFont(), text, 400, black, HorizontalAlignment::center}.draw(list, 200, 100);
    EXPECT_TRUE(list.isEmpty()) << text;
  }
}

TEST(PixelTextPreview, CarriageReturnLineFeedSetsThreeLinesAndHeightFillsTheCanvas) {
  DisplayList list;
  // Block 3 × 800 units; the height limits the scale to 0.1.
  PixelTextPreview{viewsFont(), "A\r\nI", 400, black, HorizontalAlignment::leading}.draw(list, 1000, 240);
  const auto fills = list.fills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NEAR(bounds(fills[0]).minY(), 100 * 0.1, 1e-9);                // first line at the top
  EXPECT_NEAR(bounds(fills[1]).minY(), (1600 + 100) * 0.1, 1e-9);       // third line, two heights down
  EXPECT_NEAR(bounds(fills[1]).maxY() + (100 + 100) * 0.1, 240, 1e-9);  // its leading reaches the bottom
}

TEST(PixelTextPreview, WidestLineFixesTheScaleAndAlignmentPlacesEachLine) {
  struct Case {
    HorizontalAlignment alignment;
    double secondLineLeft;
  };
  // "AA" is 600 units, "A" 300; a canvas 300 wide gives s = 0.5.
  for (const Case c :
       {Case{HorizontalAlignment::center, 75}, Case{HorizontalAlignment::trailing, 150}, Case{HorizontalAlignment::leading, 0}}) {
    DisplayList list;
    PixelTextPreview{viewsFont(), "AA\nA", 400, black, c.alignment}.draw(list, 300, 10000);
    const auto fills = list.fills();
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_NEAR(bounds(fills[0]).minX(), 0, 1e-9);
    EXPECT_NEAR(bounds(fills[1]).maxX(), 300, 1e-9);
    EXPECT_NEAR(bounds(fills[2]).minX(), c.secondLineLeft, 1e-9);
    // The block is centred vertically: its ink sits 50 units × s above the middle.
    EXPECT_NEAR(bounds(fills[0]).minY(), (10000 - 1600 * 0.5) / 2 + 50, 1e-9);
  }
}

TEST(GlyphThumbnail, EmptyGridDrawsNothing) {
  DisplayList list;
  GlyphThumbnail{PixelGrid(5, 7), viewsFont(), black}.draw(list, 100, 100);
  EXPECT_TRUE(list.isEmpty());
}

TEST(GlyphThumbnail, RowShiftsWidenTheFrameAndMoveTheOriginByTheLeftRoom) {
  PixelFontDocument doc = viewsFont();
  auto plain = GlyphThumbnail{inkColumns(1, 3), doc, black}.layout(500, 700);
  ASSERT_TRUE(plain);
  EXPECT_DOUBLE_EQ(plain->scale, 1);
  EXPECT_DOUBLE_EQ(plain->x0, 0);
  std::vector<double> shifts(8, 0.0);
  shifts.front() = -0.5;
  shifts.back() = 0.25;
  doc.setRowBoundaryShifts(shifts);
  // Frame 575 units wide; at 575 × 700 the scale stays 1 and the grid moves 50 right.
  auto tilted = GlyphThumbnail{inkColumns(1, 3), doc, black}.layout(575, 700);
  ASSERT_TRUE(tilted);
  EXPECT_DOUBLE_EQ(tilted->scale, 1);
  EXPECT_DOUBLE_EQ(tilted->x0, 50);
  DisplayList list;
  GlyphThumbnail{inkColumns(1, 3), doc, black}.draw(list, 575, 700);
  for (const auto& fill : list.fills()) {
    EXPECT_GE(bounds(fill).minX(), -1e-9);
    EXPECT_LE(bounds(fill).maxX(), 575 + 1e-9);
  }
}

TEST(GlyphThumbnail, ColoursFollowThePalette) {
  struct Case {
    std::string name;
    std::vector<PixelColor> palette;
    std::vector<RenderColor> fills;
  };
  const std::vector<Case> cases = {
      {"slots without palette entries: one colour", {}, {grey}},
      {"a slot beyond the palette takes the view's colour", {PixelColor(255, 0, 0)}, {grey, grey}},
      {"slot 2 in its palette colour", {PixelColor(255, 0, 0), PixelColor(0, 0, 255)}, {grey, RenderColor{0, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument doc = viewsFont();
    doc.palette = c.palette;
    PixelGrid grid = inkColumns(1, 3);
    for (std::int64_t y = 1; y <= 5; ++y) grid.setColor(2, 3, y);
    doc.setGlyph(grid, "O");
    DisplayList list;
    GlyphThumbnail{grid, doc, grey}.draw(list, 500, 700);
    const auto fills = list.fills();
    ASSERT_EQ(fills.size(), c.fills.size());
    for (std::size_t i = 0; i < fills.size(); ++i) EXPECT_EQ(fills[i].color, c.fills[i]);
  }
}

// The rectangles of one fill, left to right.
std::vector<RectF> rects(const DisplayList::Fill& fill) {
  std::vector<RectF> result;
  for (const auto& polygon : fill.path.polygons()) {
    RenderPath one;
    for (const PointF& p : polygon) one.lineTo(p);
    result.push_back(*one.controlBounds());
  }
  std::sort(result.begin(), result.end(), [](const RectF& a, const RectF& b) { return a.x < b.x; });
  return result;
}

TEST(GlyphThumbnail, CutInsetsHalfAgainstAFullSideWholeOtherwise) {
  PixelFontDocument doc = viewsFont();  // cut width 0.12: 12 units
  const auto fillOf = [&](const PixelGrid& grid) {
    GlyphThumbnail thumbnail{grid, doc, black};
    DisplayList list;
    thumbnail.fillCells(list, grid, black, *thumbnail.layout(500, 700));
    return list.fills();
  };
  // Two plain cells with a cut between them: each loses half.
  PixelGrid pair(5, 7);
  pair.setInk(true, 1, 1);
  pair.setInk(true, 2, 1);
  pair.cuts[PixelGrid::cellKey(2, 1)] = 1;
  auto fills = fillOf(pair);
  ASSERT_EQ(fills.size(), 1u);
  auto cells = rects(fills[0]);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_NEAR(cells[0].maxX(), 200 - 6, 1e-9);
  EXPECT_NEAR(cells[1].minX(), 200 + 6, 1e-9);
  // A cut on top of a cell below another: the top edge loses half, the bottom of the upper too.
  PixelGrid column(5, 7);
  column.setInk(true, 1, 1);
  column.setInk(true, 1, 2);
  column.cuts[PixelGrid::cellKey(1, 2)] = 2;
  fills = fillOf(column);
  ASSERT_EQ(fills.size(), 1u);
  const RectF both = bounds(fills[0]);
  EXPECT_NEAR(both.height, 200, 1e-9);
  // A cell beside a round region, whose facing side is not full: the whole cut from the cell.
  PixelGrid region(5, 7);
  for (std::int64_t x = 0; x <= 2; ++x) {
    region.setInk(true, x, 1);
    region.setInk(true, x, 2);
  }
  ASSERT_TRUE(region.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle(1)}));
  region.cuts[PixelGrid::cellKey(1, 1)] = 1;
  ASSERT_TRUE(region.effectiveCuts(1, 1).contains(PixelCuts::left));
  ASSERT_FALSE(region.regionSideIsFull(1, 1, CellSide::left));
  fills = fillOf(region);
  ASSERT_EQ(fills.size(), 1u);
  cells = rects(fills[0]);
  const auto cutCell = std::find_if(cells.begin(), cells.end(), [](const RectF& r) { return r.x < 1 && std::abs(r.y - 100) < 1e-9; });
  ASSERT_NE(cutCell, cells.end());
  EXPECT_NEAR(cutCell->maxX(), 100 - 12, 1e-9);
}

TEST(GlyphThumbnail, PlainShapesDrawRectanglesInOneFill) {
  for (const auto& set : std::vector<std::function<void(PixelFontDocument&)>>{[](PixelFontDocument& d) {
                                                                                d.pixelShape = PixelShapeKind::rounded;
                                                                                d.cornerRadius = 0;
                                                                              },
                                                                              [](PixelFontDocument& d) {
                                                                                d.pixelShape = PixelShapeKind::custom;
                                                                                d.customBlock = PixelGrid(4, 4);
                                                                              }}) {
    PixelFontDocument doc = viewsFont();
    set(doc);
    DisplayList list;
    GlyphThumbnail{inkColumns(1, 3), doc, black}.draw(list, 500, 700);
    ASSERT_EQ(list.fills().size(), 1u);
    // Three cells side by side in each of five rows: a rectangle per row, three cells wide.
    const std::vector<RectF> rows = rects(list.fills()[0]);
    ASSERT_EQ(rows.size(), 5u);
    for (const RectF& row : rows) EXPECT_NEAR(row.width, 3 * rows.front().height, 1e-9);
  }
}

// Cells side by side are one rectangle, whatever the run's length; a gap, a shaped cell or a
// region ends the run, and the next cell starts another.
TEST(GlyphThumbnail, PlainCellsSideBySideFillOneRectangle) {
  PixelFontDocument doc = viewsFont();
  PixelGrid grid(5, 7);
  for (std::int64_t x : {0, 1, 3, 4}) grid.setInk(true, x, 1);  // two runs
  for (std::int64_t x = 0; x < 5; ++x) grid.setInk(true, x, 2);
  grid.setStyle(3, 2, 2);  // a shaped cell in the middle of the row
  GlyphThumbnail thumbnail{grid, doc, black};
  DisplayList list;
  thumbnail.fillCells(list, grid, black, *thumbnail.layout(500, 700));
  const std::vector<DisplayList::Fill> fills = list.fills();
  ASSERT_EQ(fills.size(), 2u);  // the shaped cell, then the plain ones
  std::vector<RectF> runs = rects(fills[1]);
  std::sort(runs.begin(), runs.end(), [](const RectF& a, const RectF& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
  ASSERT_EQ(runs.size(), 4u);
  const std::vector<std::pair<double, double>> expected = {{0, 200}, {300, 500}, {0, 200}, {300, 500}};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(runs[i].minX(), expected[i].first, 1e-9) << i;
    EXPECT_NEAR(runs[i].maxX(), expected[i].second, 1e-9) << i;
  }
}

std::string longText() { return std::string(200, 'A'); }

TEST(SpecimenLine, FadeWidth) {
  struct Case {
    double width;
    double fade;
  };
  for (const Case c : {Case{300, 28}, Case{100, 22}}) {
    const SpecimenLine line{viewsFont(), longText(), 12, 400, 100, 0, SpecimenLine::Fit::size, black};
    const auto at = line.layout(c.width);
    ASSERT_TRUE(at && at->fade);
    EXPECT_DOUBLE_EQ(*at->fade, c.fade);
    DisplayList list;
    line.draw(list, c.width, 12);
    ASSERT_FALSE(list.commands.empty());
    const auto& clip = std::get<DisplayList::BeginGradientClip>(list.commands.front());
    EXPECT_EQ(clip.rect, (RectF{0, 0, c.width, 12}));
    ASSERT_EQ(clip.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(clip.stops[1].location, 1 - c.fade / c.width);
    EXPECT_EQ(clip.stops[2].color.alpha, 0);
    EXPECT_TRUE(std::holds_alternative<DisplayList::EndGradientClip>(list.commands.back()));
  }
}

TEST(SpecimenLine, FittingAndStretch) {
  // "AIA" is 700 units; the grid 700 high, so 14 points is 0.02 per unit.
  const auto with = [](double widthPercent, SpecimenLine::Fit fit, const std::string& text = "AIA") {
    return SpecimenLine{viewsFont(), text, 14, 400, widthPercent, 0, fit, black};
  };
  EXPECT_DOUBLE_EQ(with(75, SpecimenLine::Fit::size).layout(1000)->fittedWidth, 700);
  EXPECT_DOUBLE_EQ(with(125, SpecimenLine::Fit::size).layout(1000)->fittedWidth, 875);
  EXPECT_DOUBLE_EQ(with(100, SpecimenLine::Fit::size, "").layout(1000)->fittedWidth, 1);
  EXPECT_DOUBLE_EQ(with(125, SpecimenLine::Fit::size, "").layout(1000)->fittedWidth, 1.25);
  // A line that fits draws alike in both fits.
  DisplayList bySize, byWidth;
  with(100, SpecimenLine::Fit::size).draw(bySize, 1000, 14);
  with(100, SpecimenLine::Fit::width).draw(byWidth, 1000, 14);
  EXPECT_EQ(bySize.commands, byWidth.commands);
  EXPECT_FALSE(with(100, SpecimenLine::Fit::size).layout(1000)->fade);
  // Too long: the width fit shrinks to the width exactly, the size fit keeps its size and fades.
  const auto shrunk = with(125, SpecimenLine::Fit::width).layout(10);
  EXPECT_NEAR(shrunk->fittedWidth * shrunk->scale, 10, 1e-12);
  EXPECT_FALSE(shrunk->fade);
  const auto kept = with(125, SpecimenLine::Fit::size).layout(10);
  EXPECT_DOUBLE_EQ(kept->scale, 0.02);
  EXPECT_TRUE(kept->fade);
  // An empty text draws nothing.
  DisplayList empty;
  with(100, SpecimenLine::Fit::size, "").draw(empty, 100, 14);
  EXPECT_TRUE(empty.fills().empty());
}

// A line far longer than its width draws the characters that can show and not the rest: "A" is 6
// points at 14 points, so 10 fill 60 points, and a few more may reach in past the fade; a slanted
// line reaches further, a line that fits draws every character.
TEST(SpecimenLine, ALineRunningPastItsWidthDrawsOnlyWhatCanShow) {
  const auto fills = [](const std::string& text, double width, double slant) {
    DisplayList list;
    SpecimenLine{viewsFont(), text, 14, 400, 100, slant, SpecimenLine::Fit::size, black}.draw(list, width, 14);
    return list.fills().size();
  };
  const std::string many(200, 'A');
  const std::size_t upright = fills(many, 60, 0);
  EXPECT_GE(upright, 11u);
  EXPECT_LE(upright, 16u);
  EXPECT_GT(fills(many, 60, 30), upright);
  EXPECT_LT(fills(many, 60, 30), 30u);
  EXPECT_EQ(fills(std::string(20, 'A'), 200, 0), 20u);
}

Affine2D lineTransform(double slant, double widthPercent = 100) {
  DisplayList list;
  SpecimenLine{viewsFont(), "A", 14, 400, widthPercent, slant, SpecimenLine::Fit::size, black}.draw(list, 1000, 14);
  for (const auto& command : list.commands) {
    if (const auto* push = std::get_if<DisplayList::PushTransform>(&command)) return push->transform;
  }
  return {};
}

TEST(SpecimenLine, SlantLeansAboutAFixedBaselineAndStretchScalesAcross) {
  // Baseline: bottom of row 5 of 7, 600 units × 0.02 = 12 points.
  const double baseline = 12;
  EXPECT_TRUE(lineTransform(0).isIdentity());
  const Affine2D forward = lineTransform(-12);
  const Affine2D backward = lineTransform(12);
  const double lean = std::tan(12 * std::numbers::pi / 180) * baseline;
  EXPECT_NEAR(forward.map({0, baseline}).x, 0, 1e-12);
  EXPECT_NEAR(forward.map({0, 0}).x, lean, 1e-12);  // the top leans right
  EXPECT_NEAR(backward.map({0, 0}).x, -lean, 1e-12);
  EXPECT_NEAR(backward.map({0, baseline}).x, 0, 1e-12);
  const Affine2D condensed = lineTransform(0, 75);
  EXPECT_NEAR(condensed.map({100, 5}).x, 75, 1e-12);
  EXPECT_NEAR(condensed.map({100, 5}).y, 5, 1e-12);
}

TEST(SpecimenLine, BaselineWithoutDescenderRowsIsTheBottomOfTheLastRow) {
  const auto baselineOf = [](const PixelFontDocument& doc) {
    return SpecimenLine{doc, "A", 14, 400, 100, 0, SpecimenLine::Fit::size, black}.layout(100)->baselineY;
  };
  EXPECT_DOUBLE_EQ(baselineOf(PixelFontDocument("Flat", 5, 7, 0)), 14);
  EXPECT_DOUBLE_EQ(baselineOf(viewsFont()), 12);
}

// A text too long for the width runs on over lines that each fit at the line's size: "A" is 6
// points at 14 points, "I" 2; as many characters as fit go on a line, kerning counts inside a
// line and not across a break, and a condensed line breaks as if it were not condensed. Counting
// the lines gives as many.
TEST(SpecimenLine, LineStartsFitEachLineAtItsSize) {
  struct Case {
    const char* name;
    std::string text;
    double width;
    double widthPercent;
    std::int64_t kerningAA;  // quarter cells between two "A"
    std::vector<std::size_t> starts;
  };
  const std::vector<Case> cases = {
      {"fits", "AIA", 1000, 100, 0, {0}},
      {"empty", "", 10, 100, 0, {0}},
      {"as many as fit", "AIA", 13, 100, 0, {0, 2}},
      {"every line full", "AIAIA", 8.5, 100, 0, {0, 2, 4}},
      {"too wide alone", "AA", 5, 100, 0, {0, 1}},
      {"stretched", "AAA", 13, 125, 0, {0, 1, 2}},
      {"condensed as drawn", "AAA", 13, 75, 0, {0, 2}},
      {"kerning inside", "AAA", 11, 100, -4, {0, 2}},
      {"kerning apart", "AAA", 11, 100, 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    PixelFontDocument font = viewsFont();
    if (c.kerningAA != 0) font.setKerning(c.kerningAA, "A", "A");
    const SpecimenLine line{font, c.text, 14, 400, c.widthPercent, 0, SpecimenLine::Fit::width, black};
    const PixelTextRenderer::CharacterWidths widths = PixelTextRenderer::characterWidths(c.text, font);
    const std::vector<std::size_t> starts = line.lineStarts(widths, c.width);
    EXPECT_EQ(starts, c.starts) << c.name;
    // Counted alike without keeping the starts, and up to a limit.
    EXPECT_EQ(line.lineCount(widths, c.width), starts.size()) << c.name;
    EXPECT_EQ(line.lineCount(widths, c.width, 2), std::min<std::size_t>(starts.size(), 2)) << c.name;
    // Each line is drawn at the line's size with no fade, unless one character alone overflows;
    // with the next line's first character it would not fit.
    const double sizeScale = SpecimenLine{font, c.text, 14, 400, c.widthPercent, 0, SpecimenLine::Fit::size, black}.layout(c.width)->scale;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : widths.starts.size();
      SpecimenLine piece = line;
      piece.text = c.text.substr(starts[i], end - starts[i]);
      if (end - starts[i] > 1) {
        EXPECT_DOUBLE_EQ(piece.layout(c.width)->scale, sizeScale) << c.name << " line " << i;
        EXPECT_FALSE(piece.layout(c.width)->fade) << c.name << " line " << i;
      }
      if (i + 1 < starts.size()) {
        piece.text += c.text[end];
        EXPECT_LT(piece.layout(c.width)->scale, sizeScale) << c.name << " line " << i;
      }
    }
  }
}

}  // namespace
