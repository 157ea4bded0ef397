// The editing canvas's display list: which layers are drawn, in which order, with which colours,
// widths and geometry. No window is needed: the list is read as data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "editor/canvas/canvas_cells.h"
#include "editor/canvas/canvas_layout.h"
#include "editor/canvas/draw_canvas.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

constexpr RenderColor white{1, 1, 1, 1};
// Passed to the scene as the studio colour, so that strokesIn and stepsOf can find the underlay's
// outline by colour alone.
constexpr RenderColor studio{0.2, 0.6, 0.1, 1};  // a colour nothing else uses

using test_support::gridFromRows;

// A small letter over rows 1 to 5 of a 5 × 7 grid.
PixelGrid letter() { return gridFromRows(5, 7, {".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."}); }

// Replaces the alpha rather than multiplying it. The tests compare colours exactly, so the value
// must be the very one the drawing uses.
RenderColor faded(RenderColor color, double alpha) {
  color.alpha = alpha;
  return color;
}

// With the defaults the baseline lies under row 4: seven rows less two descenders leave five rows
// above it, 250 points at 50-point cells.
PixelFontDocument font(std::int64_t width = 5, std::int64_t height = 7, std::int64_t descenders = 2) {
  PixelFontDocument doc("Canvas", width, height, descenders);
  return doc;
}

// A frame at an exact scale: the grid's cells `cell` points wide and high.
CanvasLayout::Frame frameAt(const PixelFontDocument& doc, double cell, EditorTool tool = EditorTool::toggle) {
  // The fit supplies the metrics and content units; its scale is then replaced, and the lengths
  // that depend on the scale must be worked out again. A cell is 100 units, so 50-point cells give
  // a scale of 0.5 and a 5 × 7 grid measures 250 × 350 points.
  CanvasLayout::Frame frame = CanvasLayout::fit(doc, tool, 1000, 1000);
  frame.scale = cell / 100;
  frame.width = frame.contentUnitsX * frame.scale;
  frame.height = frame.contentUnitsY * frame.scale;
  frame.leadingOverhang = doc.rowShiftExtents().left * 100 * frame.scale;
  return frame;
}

// The inputs of one drawing, which a test changes between calls. Each call of draw or body builds
// a new list from the present values, so nothing carries over from an earlier drawing.
struct Canvas {
  PixelFontDocument doc = font();
  GlyphEditorSession::State state;
  EditorTool tool = EditorTool::toggle;
  bool hideSilhouette = false;
  std::optional<Codec::RgbaImage> image;

  // The grid takes its size from the default font. A test that puts in a font of another size has
  // to replace the grid as well.
  Canvas() { state.grid = PixelGrid(doc.gridWidth, doc.gridHeight); }

  DisplayList draw(double cell = 50) {
    DisplayList list;
    const CanvasScene scene{state, doc, tool, hideSilhouette, studio, image ? &*image : nullptr, nullptr};
    drawCanvas(list, scene, frameAt(doc, cell, tool));
    return list;
  }
  // Just the glyph's own layer, without guides, underlay or selection, so that a test can count
  // fills and index them by cell.
  DisplayList body(double cell = 50) {
    DisplayList list;
    const CanvasScene scene{state, doc, tool, hideSilhouette, studio, nullptr, nullptr};
    CanvasDrawing::drawGlyphBody(list, scene, frameAt(doc, cell, tool));
    return list;
  }
};

// Returns copies, in drawing order, so the result may be kept after a temporary list is gone, as
// in strokes(canvas.draw()).
std::vector<DisplayList::Stroke> strokes(const DisplayList& list) {
  std::vector<DisplayList::Stroke> found;
  for (const auto& command : list.commands)
    if (const auto* stroke = std::get_if<DisplayList::Stroke>(&command)) found.push_back(*stroke);
  return found;
}

std::vector<DisplayList::Stroke> strokesIn(const DisplayList& list, const RenderColor& color) {
  std::vector<DisplayList::Stroke> found;
  for (const auto& stroke : strokes(list))
    if (stroke.color == color) found.push_back(stroke);
  return found;
}

// The subpaths of a path as lists of their end points.
std::vector<std::vector<PointF>> segments(const RenderPath& path) {
  // A move starts a new subpath and a line adds its end point to the latest one; other verbs are
  // passed over. The path must begin with a move, since back() needs a subpath to be there.
  std::vector<std::vector<PointF>> lines;
  for (const auto& element : path.elements()) {
    if (element.verb == RenderPath::Verb::move) lines.emplace_back();
    if (element.verb == RenderPath::Verb::move || element.verb == RenderPath::Verb::line) lines.back().push_back(element.points[0]);
  }
  return lines;
}

void expectRect(const std::optional<RectF>& actual, const RectF& expected) {
  // A failed ASSERT leaves this helper only, which keeps the empty optional from being read; the
  // calling test goes on.
  ASSERT_TRUE(actual.has_value());
  EXPECT_NEAR(actual->x, expected.x, 1e-9);
  EXPECT_NEAR(actual->y, expected.y, 1e-9);
  EXPECT_NEAR(actual->width, expected.width, 1e-9);
  EXPECT_NEAR(actual->height, expected.height, 1e-9);
}

// ---- the order of the layers

// Names the step of the drawing each command belongs to, from its colour, width and place.
std::vector<int> stepsOf(const DisplayList& list, double magnification) {
  std::vector<int> steps;
  // Turns true at the first grid line. Some colours are used on both sides of the grid, and for
  // those the position is what tells the steps apart: a white fill before it belongs to the
  // glyph's body, one after it to the path draft.
  bool afterGrid = false;
  const RenderColor accent = canvasAccent;
  for (const auto& command : list.commands) {
    // A stroke that matches no branch keeps 0, which is in none of the expected sets, so an
    // unknown stroke fails the test. A fill that matches none counts as step 5, the body, whose
    // colours come from the palette.
    int step = 0;
    if (std::holds_alternative<DisplayList::PushTransform>(command)) step = 1;
    if (std::holds_alternative<DisplayList::PopTransform>(command)) step = 17;
    if (std::holds_alternative<DisplayList::Image>(command)) step = 2;
    if (std::holds_alternative<DisplayList::Text>(command)) step = 14;
    if (const auto* fill = std::get_if<DisplayList::Fill>(&command)) {
      const RenderColor& c = fill->color;
      if (c == faded(accent, 0.42))
        step = 3;
      else if (c == faded(white, 0.06))
        step = 4;
      else if (c == faded(accent, 0.85))
        step = afterGrid ? 13 : 7;
      else if (c == faded(accent, 0.18))
        step = 8;
      else if (c == faded(accent, 0.12))
        step = 9;
      else if (c == accent)
        step = 10;
      else if (afterGrid && c == white)
        step = 13;
      else
        step = 5;
    }
    if (const auto* stroke = std::get_if<DisplayList::Stroke>(&command)) {
      const RenderColor& c = stroke->color;
      // Widths are divided by the magnification when drawn, so multiplying gives the width on
      // screen. At magnification 2 a stored width of 0.75 is 1.5 on screen and means step 10,
      // while a stored 1 is 2 on screen and means step 11 or 13.
      const double w = stroke->width * magnification;
      if (c == studio)
        step = 6;
      else if (c == faded(accent, 0.95))
        step = 8;
      else if (c == accent && !stroke->dash.empty())
        step = 9;
      else if (c == accent && std::abs(w - 1.5) < 1e-9)
        step = 10;
      else if (c == faded({0, 0, 0, 1}, 0.55))
        step = 10;
      else if (c == accent && std::abs(w - 2) < 1e-9)
        step = afterGrid ? 13 : 11;
      else if (c == RenderColor{0.5, 0.5, 0.5, 1} || c == faded(accent, 0.62)) {
        // Grid lines are grey, or accent at 0.62 with the raster tool. Both have to set the flag,
        // or the fills and strokes after them would be given the earlier step.
        step = 12;
        afterGrid = true;
      } else if (c == faded(accent, 0.88))
        step = 14;
      else if (c == faded(accent, 0.85))
        step = 15;
      else if (c.red == 1.0 && c.alpha == 0.7)
        step = 16;
    }
    steps.push_back(step);
  }
  return steps;
}

TEST(CanvasDrawing, LayersComeInTheirOrderWithEveryTool) {
  Canvas canvas;
  // Seven rows have eight boundaries, the top of the grid being number 0. Moving that one half a
  // cell left makes the overhang of 0.5 * 50 = 25 points checked at the end of the loop.
  canvas.doc.rowBoundaryShifts = std::vector<double>(8, 0);
  canvas.doc.rowBoundaryShifts[0] = -0.5;
  canvas.doc.setGlyph(letter(), "o");
  canvas.doc.setGlyph(letter(), "x");
  canvas.doc.setGlyph(letter(), "p");
  canvas.state.grid = letter();
  canvas.state.grid.addPath({{0, 0}, {3, 3}}, false, false);
  canvas.state.underlayCharacter = "o";
  canvas.state.character = "b";
  canvas.state.referenceImage = 1;
  canvas.image = Codec::RgbaImage{1, 1, {0, 0, 0, 255}};
  canvas.state.magnification = 2;
  canvas.state.pathDraft = {{0, 0}, {2, 2}, {4, 2}};

  struct Case {
    EditorTool tool;
    std::set<int> expected;
  };
  // Steps 9 and 10 belong to select, 13 to stroke and 8 to raster; the other steps are shared by
  // the three tools. Step 11 needs a selected path and is counted separately below.
  const std::vector<Case> cases = {
      {EditorTool::select, {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 14, 15, 16, 17}},
      {EditorTool::stroke, {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17}},
      {EditorTool::raster, {1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 15, 16, 17}},
  };
  for (const Case& c : cases) {
    canvas.tool = c.tool;
    // The area, the drag and the path draft are set whatever the tool is, so the expected sets
    // also show that a tool leaves out the marks of the others.
    canvas.state.area = CellRect{1, 1, 2, 2};
    canvas.state.selection =
        c.tool == EditorTool::select ? std::optional(GlyphSelection::shape(ShapeRegion{1, 1, 1, 1, PixelStyle(0)})) : std::nullopt;
    GlyphEditorSession::RasterDrag drag;
    drag.axis = GlyphEditorSession::RasterAxis::column;
    drag.column = 1;
    canvas.state.rasterDrag = drag;
    DisplayList list = canvas.draw();
    if (c.tool == EditorTool::select) {
      // The selected path comes after the shape's marks.
      canvas.state.selection = GlyphSelection::path(0);
      // The selection holds a shape or a path, not both, so the path takes a second drawing.
      // `list` was made before the change and still shows the shape.
      const DisplayList withPath = canvas.draw();
      const auto pathSteps = stepsOf(withPath, 2);
      EXPECT_EQ(std::count(pathSteps.begin(), pathSteps.end(), 11), 1);
    }
    // The 2 must equal the state's magnification set above, or the strokes told apart by width
    // would not be recognised.
    const std::vector<int> steps = stepsOf(list, 2);
    // Several commands may share a step; sorted means that no command of an earlier step follows
    // one of a later step.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << static_cast<int>(c.tool);
    EXPECT_EQ(std::set<int>(steps.begin(), steps.end()), c.expected) << static_cast<int>(c.tool);
    EXPECT_EQ(steps.front(), 1);
    // The very last command is the PopTransform that closes the drawing, so the baseline is the
    // one before it.
    EXPECT_EQ(steps[steps.size() - 2], 16);  // the baseline is drawn last
    // The leading overhang of half a cell moves everything right.
    EXPECT_EQ(std::get<DisplayList::PushTransform>(list.commands.front()).transform, Affine2D::translation(25, 0));
  }
}

// ---- colours and the body

TEST(CanvasDrawing, CellColoursFollowThePaletteAndPathsStayWhite) {
  PixelFontDocument doc = font();
  // Slot 0 is white and slot n is palette entry n - 1. With two entries, slot 3 lies past the end.
  doc.palette = {PixelColor{255, 0, 51, 255}, PixelColor{0, 102, 0, 128}};
  PixelGrid grid(5, 7);
  for (std::int64_t x = 0; x < 4; ++x) grid.setInk(true, x, 0);
  grid.colors[PixelGrid::cellKey(1, 0)] = 0;
  grid.colors[PixelGrid::cellKey(2, 0)] = 3;
  grid.colors[PixelGrid::cellKey(3, 0)] = 2;
  struct Case {
    std::int64_t x;
    RenderColor expected;
  };
  // Column 0 has no colour stored, column 1 has slot 0 and column 2 has slot 3, which is not in
  // the palette: all three are white. Column 3 has slot 2, the second entry, where 102 / 255 = 0.4
  // and the alpha is kept.
  for (const Case& c : {Case{0, white}, Case{1, white}, Case{2, white}, Case{3, RenderColor{0, 0.4, 0, 128.0 / 255}}})
    EXPECT_EQ(CanvasDrawing::cellColor(grid, doc, c.x, 0), c.expected) << c.x;
  grid.colors[PixelGrid::cellKey(2, 0)] = 1;
  EXPECT_EQ(CanvasDrawing::cellColor(grid, doc, 2, 0), (RenderColor{1, 0, 0.2, 1}));

  Canvas canvas;
  canvas.doc = doc;
  canvas.state.grid = grid;
  canvas.state.grid.addPath({{0, 2}, {4, 6}}, false, false);
  const std::vector<DisplayList::Fill> fills = canvas.body().fills();
  // Without a silhouette radius each inked cell is a fill of its own, in column order here, so
  // fills[2] is the cell at column 2, now in slot 1.
  ASSERT_EQ(fills.size(), 5u);  // four cells, then the paths
  EXPECT_EQ(fills[2].color, (RenderColor{1, 0, 0.2, 1}));
  EXPECT_EQ(fills.back().color, white);
}

TEST(CanvasDrawing, TheBodyIsASilhouetteOnlyWhenTheFontAndTheEditorAskForOne) {
  Canvas canvas;
  canvas.doc.palette = {PixelColor{255, 0, 0, 255}};
  canvas.state.grid = letter();
  // The letter's inked cells by row: 3 + 2 + 2 + 2 + 3.
  const std::size_t cells = 12;
  struct Case {
    const char* name;
    double radius;
    bool hide;
    bool coloured;
    double balance;
    std::size_t fills;
  };
  // An outline needs a radius above zero, a silhouette that is not hidden and no coverage balance;
  // it then takes one fill per colour. Where one of these is missing, the count returns to the
  // twelve cells, coloured or not.
  const std::vector<Case> cases = {
      {"no corners: cells", 0, false, false, 0, cells},
      {"corners: one outline", 0.3, false, false, 0, 1},
      {"cells asked for", 0.3, true, false, 0, cells},
      {"two colours: one outline each", 0.3, false, true, 0, 2},
      {"balance: cells per layer", 0.3, false, true, 0.2, cells},
  };
  for (const Case& c : cases) {
    canvas.doc.silhouetteRadius = c.radius;
    canvas.doc.coverageBalance = c.balance;
    canvas.hideSilhouette = c.hide;
    // A new letter for each case, so that the colours set for one case do not reach the next.
    canvas.state.grid = letter();
    if (c.coloured) {
      canvas.state.grid.setColor(1, 1, 1);
      canvas.state.grid.setColor(1, 2, 1);
    }
    const std::vector<DisplayList::Fill> fills = canvas.body().fills();
    EXPECT_EQ(fills.size(), c.fills) << c.name;
    if (c.coloured) {
      // Slot 0 (white) first, then slot 1 in its colour, whichever way the layers are drawn.
      EXPECT_EQ(fills.front().color, white) << c.name;
      // With cells drawn one by one this tells layer order from row order: the letter's bottom row
      // is white, so going through the grid by rows would end on white.
      EXPECT_EQ(fills.back().color, (RenderColor{1, 0, 0, 1})) << c.name;
    }
  }
}

TEST(CanvasDrawing, CellsAreInsetByCoverageBalanceAndHalfAPoint) {
  Canvas canvas;
  canvas.state.grid = PixelGrid(5, 7);
  canvas.state.grid.setInk(true, 1, 2);
  // 50-point cells.
  expectRect(canvas.body().fills().at(0).path.controlBounds(), RectF{50.5, 100.5, 49, 49});
  canvas.doc.coverageBalance = 0.5;  // taken as 0.35
  // The cell grows in width and shrinks in height about its centre (75, 125): 67.5 × 32.5 points,
  // less half a point on each side, gives 66.5 × 31.5 from (41.75, 109.25).
  const double w = 1.35 * 50, h = 0.65 * 50;
  expectRect(canvas.body().fills().at(0).path.controlBounds(), RectF{75 - w / 2 + 0.5, 125 - h / 2 + 0.5, w - 1, h - 1});
}

TEST(CanvasDrawing, ACutTakesHalfFromEachPlainCellOrAllFromOneBesideAnUnflushRegion) {
  const PixelFontDocument doc = font();
  // The cut's width in points: units for a 100-unit cell, times the scale of 0.5 that 50-point
  // cells have.
  const double cut = static_cast<double>(doc.cutWidthUnits(100)) * 0.5;
  PixelGrid grid = gridFromRows(5, 7, {"###..", "###.."});
  grid.cuts[PixelGrid::cellKey(1, 0)] = 1;  // between (0, 0) and (1, 0)
  // The insets begin with left and right. Each cell gives up half the cut on the side that faces
  // the other, so the gap is centred on the shared edge.
  EXPECT_EQ(CanvasCells::cutInsets(grid, 0, 0, cut), (CanvasCells::Insets{0, cut / 2, 0, 0}));
  EXPECT_EQ(CanvasCells::cutInsets(grid, 1, 0, cut), (CanvasCells::Insets{cut / 2, 0, 0, 0}));
  // A round region over (1, 0)…(2, 1) does not reach its corners: the cell beside it gives up
  // the whole cut.
  ASSERT_TRUE(grid.addRegion(ShapeRegion{1, 0, 2, 2, PixelStyle(1)}));
  // Stored again once the region is in, so that the cut is there whatever adding a region does to
  // the cells it covers.
  grid.cuts[PixelGrid::cellKey(1, 0)] = 1;
  // The case depends on this: a left side that the region filled would not test the rule for
  // unflush regions.
  ASSERT_FALSE(grid.regionSideIsFull(1, 0, CellSide::left));
  EXPECT_EQ(CanvasCells::cutInsets(grid, 0, 0, cut).right, cut);

  Canvas canvas;
  canvas.state.grid = gridFromRows(5, 7, {"##..."});
  canvas.state.grid.cuts[PixelGrid::cellKey(1, 0)] = 1;
  const auto fills = canvas.body().fills();
  ASSERT_EQ(fills.size(), 2u);
  // A cell of 50 points loses half a point at each side and half the cut at the shared edge. The
  // outer edges stay at 0.5 and 99.5, as for cells without a cut.
  expectRect(fills[0].path.controlBounds(), RectF{0.5, 0.5, 49 - cut / 2, 49});
  expectRect(fills[1].path.controlBounds(), RectF{50.5 + cut / 2, 0.5, 49 - cut / 2, 49});
}

TEST(CanvasDrawing, AShiftAtARowsTopSlantsItsCells) {
  Canvas canvas;
  canvas.doc.rowBoundaryShifts = std::vector<double>(8, 0);
  canvas.doc.rowBoundaryShifts[3] = 1;  // the top of row 3
  canvas.state.grid = PixelGrid(5, 7);
  canvas.state.grid.setInk(true, 1, 3);
  // The row's top boundary lies one cell (50 points) right of its bottom boundary.
  const Affine2D shear = CanvasCells::rowShear(canvas.doc, frameAt(canvas.doc, 50).metrics, 0.5, 3);
  // Row 3 spans y 150 to 200. The shift is full at its top boundary and fades to nothing at its
  // bottom one, whose own shift is 0.
  EXPECT_EQ(shear.map({50, 150}), (PointF{100, 150}));
  EXPECT_EQ(shear.map({50, 200}), (PointF{50, 200}));
  const auto polygons = canvas.body().fills().at(0).path.polygons();
  ASSERT_EQ(polygons.size(), 1u);
  std::vector<PointF> corners = polygons[0];
  // Ordered by height and then from left to right, so the front is the top-left corner and the
  // back the bottom-right one, wherever the path starts.
  std::sort(corners.begin(), corners.end(), [](PointF a, PointF b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  // The inset corner (50.5, 150.5) lies 49.5 points above the row's bottom and moves right by
  // 49.5, to 100. The opposite corner (99.5, 199.5) is half a point above it and moves by 0.5,
  // also to 100.
  EXPECT_NEAR(corners.front().x, 100, 1e-9);  // the cell's top-left corner, half a point in
  EXPECT_NEAR(corners.back().x, 100, 1e-9);   // its bottom-right corner, slid a cell left under it
  // Unshifted fonts are not slanted.
  EXPECT_TRUE(CanvasCells::rowShear(font(), frameAt(font(), 50).metrics, 0.5, 3).isIdentity());
}

// ---- the glyph layers

TEST(CanvasDrawing, DescenderBandAndReferenceImage) {
  Canvas canvas;
  canvas.doc = font(8, 10, 2);
  canvas.state.grid = PixelGrid(8, 10);
  // Finds the band by its colour and returns a copy of its path, or nothing when no fill has that
  // colour.
  const auto band = [](const DisplayList& list) -> std::optional<RenderPath> {
    for (const auto& fill : list.fills())
      if (fill.color == faded(white, 0.06)) return fill.path;
    return std::nullopt;
  };
  const auto path = band(canvas.draw());
  ASSERT_TRUE(path);
  // Ten rows less two descenders put the baseline at 8 * 50 = 400; the band fills the remaining
  // 100 points over the full width.
  expectRect(path->controlBounds(), RectF{0, 400, 400, 100});  // from the bottom of row 7's ink
  canvas.doc = font(8, 10, 0);
  EXPECT_FALSE(band(canvas.draw()));

  // The reference image lies at the back, at its opacity.
  canvas.image = Codec::RgbaImage{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
  canvas.state.referenceImage = 1;
  canvas.state.referenceOpacity = 0.35;
  const DisplayList withImage = canvas.draw();
  // The command at index 0 is the PushTransform, so the layer furthest back is at index 1.
  const auto* image = std::get_if<DisplayList::Image>(&withImage.commands.at(1));
  ASSERT_NE(image, nullptr);
  // The frame follows the state's aspect, left at its default, and not the image's 2 × 1 pixels. A
  // square of 400 in a height of 500 leaves 50 points above and below.
  EXPECT_EQ(image->rect, (RectF{0, 50, 400, 400}));  // square, in the 400 × 500 canvas
  EXPECT_EQ(image->opacity, 0.35);

  GlyphEditorSession::State state;
  state.referenceAspect = 2;  // wider than the canvas: fitted to its width
  // The canvas has an aspect of 400 / 500 = 0.8. At 2 the width is the limit: 400 / 2 = 200 high,
  // centred with 150 above. At 0.5 the height is: 500 * 0.5 = 250 wide, with 75 on the left.
  EXPECT_EQ(CanvasDrawing::referenceImageRect(400, 500, state), (RectF{0, 150, 400, 200}));
  state.referenceAspect = 0.5;  // narrower: fitted to its height
  EXPECT_EQ(CanvasDrawing::referenceImageRect(400, 500, state), (RectF{75, 0, 250, 500}));
  state.referenceScale = 0.5;
  state.referenceOffset = {10, -20};
  // The scale works about the canvas's centre: 250 × 500 becomes 125 × 250 at (137.5, 125). The
  // offset is then added in full, not scaled.
  EXPECT_EQ(CanvasDrawing::referenceImageRect(400, 500, state), (RectF{137.5 + 10, 125 - 20, 125, 250}));
  state.referenceAspect = 0;  // taken as 0.01
  state.referenceScale = 1;
  state.referenceOffset = {};
  // The lower limit keeps the frame from having no width: 500 * 0.01 = 5 points, centred at 200.
  EXPECT_EQ(CanvasDrawing::referenceImageRect(400, 500, state), (RectF{197.5, 0, 5, 500}));
}

TEST(CanvasDrawing, UnderlayNeedsALetterWithInkOrPaths) {
  Canvas canvas;
  canvas.doc.setGlyph(letter(), "o");
  canvas.state.underlayCharacter = "o";
  // Draws anew at each call, so it sees the state as the lines before the call have left it.
  const auto underlayFills = [&] {
    const auto fills = canvas.draw().fills();
    return std::count_if(fills.begin(), fills.end(), [](const auto& f) { return f.color == faded(canvasAccent, 0.42); });
  };
  EXPECT_EQ(underlayFills(), 1);
  // A shown underlay consists of two parts, the tinted fill and an outline in the studio colour;
  // the last case checks that both are gone.
  EXPECT_EQ(strokesIn(canvas.draw(), studio).size(), 1u);
  canvas.state.underlayHidden = true;
  EXPECT_EQ(underlayFills(), 0);
  canvas.state.underlayHidden = false;
  canvas.state.underlayCharacter = "q";  // no glyph
  EXPECT_EQ(underlayFills(), 0);
  EXPECT_TRUE(strokesIn(canvas.draw(), studio).empty());
}

// ---- guides and marks

TEST(CanvasDrawing, LineWidthsKeepTheirSizeOnScreen) {
  Canvas canvas;
  // At magnification 4 a line one point wide on screen is stored as 1 / 4 = 0.25, and the grid's
  // half-point line as 0.5 / 4 = 0.125.
  canvas.state.magnification = 4;
  const auto baseline = strokes(canvas.draw()).back();
  EXPECT_DOUBLE_EQ(baseline.width, 0.25);
  EXPECT_DOUBLE_EQ(baseline.color.alpha, 0.7);
  // At the bottom of row 4's ink (7 rows, 2 descenders), across the canvas.
  EXPECT_EQ(segments(baseline.path), (std::vector<std::vector<PointF>>{{{0, 250}, {250, 250}}}));
  const auto grid = strokesIn(canvas.draw(), RenderColor{0.5, 0.5, 0.5, 1});
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_DOUBLE_EQ(grid[0].width, 0.125);
}

TEST(CanvasDrawing, AGapBetweenColumnsShowsAsTwoGridLines) {
  Canvas canvas;
  // The gap lies before column 1 and is a quarter of a cell, 12.5 points. Column 0 ends at 50 and
  // column 1 starts at 62.5, so the five columns have seven vertical lines and the last is at
  // 262.5 instead of 250.
  canvas.doc.setColumnGap(1, 0.25);
  const auto grid = strokesIn(canvas.draw(), RenderColor{0.5, 0.5, 0.5, 1}).at(0);
  std::vector<double> xs;
  for (const auto& line : segments(grid.path))
    if (line[0].x == line[1].x) xs.push_back(line[0].x);
  EXPECT_EQ(xs, (std::vector<double>{0, 50, 62.5, 112.5, 162.5, 212.5, 262.5}));
  canvas.tool = EditorTool::raster;
  EXPECT_EQ(strokesIn(canvas.draw(), faded(canvasAccent, 0.62)).size(), 1u);
}

TEST(CanvasDrawing, ThePathToolShowsEveryIntersectionShiftedWithItsRow) {
  Canvas canvas;
  canvas.tool = EditorTool::stroke;
  canvas.doc.rowBoundaryShifts = std::vector<double>(8, 0);
  canvas.doc.rowBoundaryShifts[7] = 1;  // the bottom boundary, one cell right
  const auto fills = canvas.draw().fills();
  // The grid holds no paths and no draft is set yet, so the first fill in this colour is the
  // lattice.
  const auto lattice = std::find_if(fills.begin(), fills.end(), [](const auto& f) { return f.color == faded(canvasAccent, 0.85); });
  ASSERT_NE(lattice, fills.end());
  const auto polygons = lattice->path.polygons();
  // Five columns and seven rows have 6 * 8 = 48 intersections, drawn as the subpaths of one fill,
  // from (0, 0) to (5, 7).
  ASSERT_EQ(polygons.size(), 48u);
  // The mean of a ring's corners. A dot is a curve flattened to a polygon, so the mean may lie
  // slightly off its centre, hence the tolerance of 0.2.
  const auto centre = [](const std::vector<PointF>& ring) {
    double x = 0, y = 0;
    for (const PointF& p : ring) x += p.x, y += p.y;
    return PointF{x / static_cast<double>(ring.size()), y / static_cast<double>(ring.size())};
  };
  EXPECT_NEAR(centre(polygons[0]).x, 0, 0.2);
  EXPECT_NEAR(centre(polygons[47]).x, 250 + 50, 0.2);  // (5, 7) moved one cell
  EXPECT_NEAR(centre(polygons[47]).y, 350, 0.2);

  // The draft's points: the first larger when there are more.
  canvas.doc.rowBoundaryShifts = {};
  const auto radiusOfDraft = [&](std::vector<GlyphHitTest::Lattice> draft) {
    canvas.state.pathDraft = std::move(draft);
    std::vector<double> radii;
    for (const auto& f : canvas.draw().fills())
      if (f.color == white) radii.push_back(f.path.controlBounds()->width / 2);
    return radii;
  };
  EXPECT_EQ(radiusOfDraft({{1, 1}}), (std::vector<double>{4}));
  EXPECT_EQ(radiusOfDraft({{1, 1}, {2, 2}}), (std::vector<double>{6, 4}));
}

TEST(CanvasDrawing, AdvanceLinesOnlyForProportionalFonts) {
  Canvas canvas;
  canvas.state.grid = letter();
  const auto advance = [&] { return strokesIn(canvas.draw(), faded(canvasAccent, 0.85)); };
  ASSERT_EQ(advance().size(), 1u);
  // Empty bearings: the ink's edges, and four quarters of tracking on the right.
  const auto lines = segments(advance()[0].path);
  // The letter's ink reaches from column 0 to column 4, so its edges are 0 and 250. Four quarters
  // of tracking make one whole cell, which puts the second line at 300.
  EXPECT_EQ(lines, (std::vector<std::vector<PointF>>{{{0, 0}, {0, 350}}, {{250 + 50, 0}, {250 + 50, 350}}}));
  canvas.doc.monospaced = true;
  EXPECT_TRUE(advance().empty());
}

TEST(CanvasDrawing, AnAreaStoredWithoutWidthFramesOneColumn) {
  Canvas canvas;
  canvas.tool = EditorTool::select;
  // Column 2, row 1, no width, three rows. The width counts as one column, which gives 50 × 150
  // points from (100, 50).
  canvas.state.area = CellRect{2, 1, 0, 3};
  const auto list = canvas.draw();
  const auto fills = list.fills();
  const auto area = std::find_if(fills.begin(), fills.end(), [](const auto& f) { return f.color == faded(canvasAccent, 0.12); });
  ASSERT_NE(area, fills.end());
  expectRect(area->path.controlBounds(), RectF{100, 50, 50, 150});
  const auto dashed = strokesIn(list, canvasAccent).at(0);
  EXPECT_EQ(dashed.dash, (std::vector<double>{5, 4}));
  EXPECT_EQ(dashed.miterLimit, 10);  // the sharp corners of tilted rows keep their points

  // A shape that is gone draws no frame and no handles.
  canvas.state.area.reset();
  // The grid holds no such region, so the selection refers to a shape that does not exist there.
  canvas.state.selection = GlyphSelection::shape(ShapeRegion{0, 0, 2, 2, PixelStyle(1)});
  EXPECT_TRUE(strokesIn(canvas.draw(), canvasAccent).empty());
}

TEST(CanvasDrawing, MetricLabelsSitBelowOrAboveTheirLine) {
  Canvas canvas;
  canvas.doc.setGlyph(letter(), "x");  // ink from row 1
  PixelGrid p = letter();
  // The letter ends at row 5; this cell takes the ink of p to the last row, whose bottom is at 7 *
  // 50 = 350.
  p.setInk(true, 0, 6);
  canvas.doc.setGlyph(p, "p");  // ink down to row 6, below the baseline
  std::vector<DisplayList::Text> texts;
  for (const auto& command : canvas.draw().commands)
    if (const auto* text = std::get_if<DisplayList::Text>(&command)) texts.push_back(*text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "x");
  // The line of x is the top of row 1, y 50, and its label is 7 points below it. The line of p is
  // at 350 with its label 7 points above, inside the canvas. Both texts end 5 points before the
  // right edge at 250.
  EXPECT_EQ(texts[0].anchorPoint, (PointF{245, 57}));
  EXPECT_EQ(texts[0].anchor, TextAnchor::trailing);
  EXPECT_EQ(texts[1].text, "p");
  EXPECT_EQ(texts[1].anchorPoint, (PointF{245, 343}));
  EXPECT_EQ(texts[1].weight, 700);
  EXPECT_EQ(texts[1].pointSize, 10);
  const auto lines = strokesIn(canvas.draw(), faded(canvasAccent, 0.88));
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_EQ(line.miterLimit, 10);
}

}  // namespace
}  // namespace kadrill
