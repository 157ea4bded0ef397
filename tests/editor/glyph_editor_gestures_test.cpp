/*
 * Plays pointer gestures into a GlyphEditorSession and checks what each tool leaves behind.
 * Pointer converts cells and grid corners to canvas points through the session's hit-test model
 * and sends them as drag events followed by a release. Editor sets up an 8 × 8 font with the glyph
 * "A" stored, a chosen tool and a session opened on it. The tests then compare the working grid,
 * the glyph in the store and the number of undo entries, since a gesture has to agree on all
 * three.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/glyph_editor_session.h"
#include "editor_test_support.h"
#include "model/glyph_art.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;
using Point = GlyphHitTest::Point;
using namespace GlyphArt;

constexpr double scale = 0.1;  // a cell of weight 1 is 10 points wide

// Scripts pointer gestures at the points the canvas host would send, found through the
// session's own hit-test model.
struct Pointer {
  // Borrowed, so a Pointer must not outlive the session it was made for.
  GlyphEditorSession& session;

  // Gives the centre of a cell's ink. The hit-test model is asked on each call, so the point
  // follows weights changed by earlier gestures. With even weights and no overhang, column 2 has
  // its centre at (200 + 100 / 2) × 0.1 = 25 points.
  Point cell(std::int64_t column, std::int64_t row) const {
    const GlyphHitTest hit = session.hitTest(scale);
    const auto c = static_cast<std::size_t>(column);
    const auto r = static_cast<std::size_t>(row);
    return Point{
        (static_cast<double>(hit.leadingOverhangUnits + hit.metrics.columnOffsets[c]) + hit.metrics.columnInkWidths[c] / 2.0) * scale,
        (static_cast<double>(hit.metrics.rowOffsets[r]) + hit.metrics.rowInkHeights[r] / 2.0) * scale};
  }
  // Gives the top left corner of cell x, y, which is where the path tool places its points. Corner
  // 2,2 of an even grid lies at 20,20.
  Point lattice(std::int64_t x, std::int64_t y) const {
    const GlyphHitTest hit = session.hitTest(scale);
    return Point{static_cast<double>(hit.leadingOverhangUnits + hit.metrics.columnOffsets[static_cast<std::size_t>(x)]) * scale,
                 static_cast<double>(hit.metrics.rowOffsets[static_cast<std::size_t>(y)]) * scale};
  }
  // The first point acts as the press and the last is sent twice, as a move and as the release.
  // The list must not be empty, because the release reads its last element.
  void drag(const std::vector<Point>& points, DragKeys keys = {}) const {
    for (const Point& p : points) session.handleDrag(p, keys, scale);
    session.endDrag(points.back());
  }
  void click(Point p, DragKeys keys = {}) const { drag({p}, keys); }
  // All points are worked out before the first event is sent, so nothing the drag changes can
  // shift its later points.
  void dragCells(const std::vector<GlyphHitTest::Cell>& cells, DragKeys keys = {}) const {
    std::vector<Point> points;
    for (const auto& c : cells) points.push_back(cell(c.column, c.row));
    drag(points, keys);
  }
};

// The colour slot of a cell. A cell without an entry counts as slot 0, the text colour.
std::int64_t slot(const PixelGrid& grid, std::int64_t x, std::int64_t y) {
  const auto found = grid.colors.find(PixelGrid::cellKey(x, y));
  return found == grid.colors.end() ? 0 : found->second;
}

// The number of undo steps. Comparing it before and after a gesture shows whether the gesture was
// recorded.
std::size_t depth(const GlyphEditorSession& session) { return session.state().history.undoEntries.size(); }

// The glyph is stored and the tool set before the session opens, so neither counts as a change
// made during the session, and depth() starts at 0. The session is declared after the world and is
// therefore destroyed first, while the store, tools and clipboards it was given still exist.
struct Editor {
  explicit Editor(const PixelGrid& glyph, EditorTool tool = EditorTool::toggle) : world(8, 8, 1) {
    world.changeOutside([&](PixelFontDocument& font) { font.setGlyph(glyph, "A"); });
    world.tools.setTool(tool);
    session = world.open("A");
  }
  const PixelGrid& grid() const { return session->state().grid; }
  Pointer pointer() const { return Pointer{*session}; }
  EditorWorld world;
  std::unique_ptr<GlyphEditorSession> session;
};

// ---- cell tools

TEST(EditorGestures, SquarePaintsOrClearsByItsFirstCell) {
  // Cells 1 to 4 of row 2 start in colour 2, and cell 2 is also round, to show what painting over
  // them keeps.
  PixelGrid glyph = gridFromRows(8, 8, {"", "", ".####"});
  for (std::int64_t x = 1; x <= 4; ++x) glyph.setColor(2, x, 2);
  glyph.setStyle(1, 2, 2);
  Editor editor(glyph);
  editor.session->setActiveColor(1);

  // The first cell is empty, so the whole drag paints, even across cells that already have ink.
  // Cells 0 to 3 take colour 1, the round cell stays round, and cell 4 is not reached and keeps
  // colour 2.
  editor.pointer().dragCells({{0, 2}, {1, 2}, {2, 2}, {3, 2}});
  EXPECT_EQ(styleArt(editor.grid()), "........\n........\n##o##...\n........\n........\n........\n........\n........");
  for (std::int64_t x = 0; x <= 3; ++x) EXPECT_EQ(slot(editor.grid(), x, 2), 1) << x;
  EXPECT_EQ(slot(editor.grid(), 4, 2), 2);
  EXPECT_EQ(depth(*editor.session), 1u);
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

  // From a cell of the active colour it clears every crossed cell, of any colour.
  editor.pointer().dragCells({{2, 2}, {3, 2}, {4, 2}});
  // Each row of the art is 8 characters and a line break, so row 2 starts at 2 × 9 = 18.
  EXPECT_EQ(inkArt(editor.grid()).substr(18, 8), "##......");
  EXPECT_EQ(depth(*editor.session), 2u);

  // The text colour over a coloured cell keeps it inked and drops its colour.
  editor.session->setActiveColor(0);
  // Starting on the empty cell 5,5 makes this a painting drag. Cell 1,2 still holds colour 1 from
  // the first drag, and slot 0 replaces it.
  editor.pointer().dragCells({{5, 5}, {1, 2}});
  EXPECT_TRUE(editor.grid().isInk(1, 2));
  EXPECT_EQ(slot(editor.grid(), 1, 2), 0);

  // A gesture wholly off the grid pushes nothing.
  const std::size_t before = depth(*editor.session);
  // The grid covers 0 to 80 points in each direction, so each of these points misses it.
  editor.pointer().drag({{-5, -5}, {200, 40}, {40, 200}});
  EXPECT_EQ(depth(*editor.session), before);
}

TEST(EditorGestures, ShapeToolsDrawRegionsAndTurnOnAClick) {
  Editor editor(PixelGrid(8, 8), EditorTool::quarter);
  const Pointer pointer = editor.pointer();

  // The region spans the first and the last cell, whichever way the drag went: columns 2 to 5 and
  // rows 1 to 3 give 2,1 with size 4 × 3.
  pointer.dragCells({{2, 3}, {4, 2}, {5, 1}});
  ASSERT_EQ(editor.grid().regions.size(), 1u);
  // The symbols of the art are not the raw codes: the quarter at raw style 3 prints as 5 here, and
  // the triangle at raw style 8 prints as 2 further down.
  EXPECT_EQ(regionText(editor.grid().regions[0]), "2,1 4\u00D73 5");
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

  editor.session->undo();
  // Ending on the starting cell shapes that one cell and stores no region. Having left the cell on
  // the way, the gesture also does not count as a click.
  pointer.dragCells({{2, 3}, {5, 1}, {2, 3}});
  EXPECT_TRUE(editor.grid().regions.empty());
  EXPECT_EQ(styleArt(editor.grid()), "........\n........\n........\n..5.....\n........\n........\n........\n........");
  EXPECT_EQ(editor.world.tools.styleForTool(EditorTool::quarter), PixelStyle(3));  // dragged: no turn

  // A triangle click on a cell of its current shape turns the tool and the cell.
  PixelGrid triangles = gridFromRows(8, 8, {"#"});
  triangles.setStyle(7, 0, 0);
  Editor turning(triangles, EditorTool::triangle);
  // The cell and the tool both hold style 7, so the click moves both on to 8, in one undo entry.
  turning.pointer().dragCells({{0, 0}});
  EXPECT_EQ(styleArt(turning.grid()).substr(0, 1), "2");
  EXPECT_EQ(turning.world.tools.styleForTool(EditorTool::triangle), PixelStyle(8));
  EXPECT_EQ(depth(*turning.session), 1u);

  // Round has one shape: a click on a round cell leaves it round.
  turning.world.tools.setTool(EditorTool::round);
  // The first click draws the round cell. The second finds the tool's own shape there, but the
  // list of one has nothing to turn to.
  turning.pointer().dragCells({{1, 1}});
  turning.pointer().dragCells({{1, 1}});
  EXPECT_EQ(turning.grid().style(1, 1), PixelStyle(1));
}

TEST(EditorGestures, EraseTakesPathsThenRegionsThenCells) {
  PixelGrid glyph = gridFromRows(8, 8, {"", "", "", "", "", "", "", "#"});
  // The region covers cells 1 to 3 both ways and the path runs along the grid line y = 2, so a
  // point just below that line touches both.
  glyph.addRegion(ShapeRegion{1, 1, 3, 3, PixelStyle(1)});
  glyph.addPath({{1, 2}, {4, 2}}, false, false);
  Editor editor(glyph, EditorTool::erase);
  const Pointer pointer = editor.pointer();

  const Point onBoth = pointer.lattice(2, 2);
  // The events are sent by hand to look at the grid between them. The point 22,21 lies in cell 2,2
  // and close to the path, and the path goes first.
  editor.session->handleDrag(Point{onBoth.x + 2, onBoth.y + 1}, {}, scale);
  EXPECT_TRUE(editor.grid().paths.empty());
  EXPECT_EQ(editor.grid().regions.size(), 1u);
  editor.session->handleDrag(Point{onBoth.x + 2, onBoth.y + 1}, {}, scale);
  EXPECT_TRUE(editor.grid().regions.empty());
  EXPECT_FALSE(editor.grid().isInk(2, 2));
  editor.session->endDrag(onBoth);
  // One press that took two objects leaves two entries, so they can be brought back one at a time.
  EXPECT_EQ(depth(*editor.session), 2u);

  pointer.dragCells({{0, 7}});
  EXPECT_TRUE(editor.grid().isEmpty());
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());
}

TEST(EditorGestures, LineSlopesFollowTheSettingAndAlt) {
  for (const bool option : {false, true}) {
    Editor editor(PixelGrid(8, 8), EditorTool::line);
    editor.session->setActiveColor(3);
    // The first key is Alt. Without it this sloping line uses shaped cells under the default
    // setting, and with it plain cells only.
    editor.pointer().dragCells({{0, 0}, {5, 2}}, DragKeys{option, false});
    EXPECT_EQ(hasShapes(editor.grid()), !option);
    EXPECT_EQ(depth(*editor.session), 1u);
    EXPECT_EQ(slot(editor.grid(), 5, 2), 3);
    EXPECT_FALSE(editor.session->isGestureActive());  // the line ended with the drag
  }
}

// ---- path tool

TEST(EditorGestures, PathClicksAndDrags) {
  // Each click is a complete press and release, so the points collected so far have to survive
  // from one gesture to the next.
  const auto clicks = [](Editor& editor, const std::vector<GlyphHitTest::Lattice>& points) {
    for (const auto& p : points) editor.pointer().click(editor.pointer().lattice(p.x, p.y));
  };
  {
    Editor editor(PixelGrid(8, 8), EditorTool::stroke);
    // Clicking the first point again closes and fills the path.
    clicks(editor, {{1, 1}, {4, 1}, {4, 5}, {1, 1}});
    ASSERT_EQ(editor.grid().paths.size(), 1u);
    EXPECT_EQ(pathText(editor.grid().paths[0]), "1,1 \u2192 4,1 \u2192 4,5 (closed, filled)");
    EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());
  }
  {
    Editor editor(PixelGrid(8, 8), EditorTool::stroke);
    // Clicking the last point again finishes the path as it stands, open and without a doubled
    // point.
    clicks(editor, {{1, 1}, {4, 1}, {4, 1}});
    ASSERT_EQ(editor.grid().paths.size(), 1u);
    EXPECT_EQ(pathText(editor.grid().paths[0]), "1,1 \u2192 4,1");
  }
  {
    Editor editor(PixelGrid(8, 8), EditorTool::stroke);
    clicks(editor, {{1, 1}, {4, 1}, {1, 1}});  // a closed filled path of two points is refused
    EXPECT_TRUE(editor.grid().paths.empty());
    // The points are dropped along with the refused path, yet the attempt still leaves its undo
    // entry.
    EXPECT_TRUE(editor.session->state().pathDraft.empty());
    EXPECT_EQ(depth(*editor.session), 1u);
  }
  {
    Editor editor(PixelGrid(8, 8), EditorTool::stroke);
    // A point already waiting shows that a drag draws a path of its own. Only its start and end
    // count, so 1,1 is not kept, and the waiting point stays where it was.
    editor.session->setPathDraft({{6, 6}});
    const Pointer pointer = editor.pointer();
    pointer.drag({pointer.lattice(0, 0), pointer.lattice(1, 1), pointer.lattice(3, 2)});
    ASSERT_EQ(editor.grid().paths.size(), 1u);
    EXPECT_EQ(pathText(editor.grid().paths[0]), "0,0 \u2192 3,2");
    EXPECT_EQ(editor.session->state().pathDraft, (std::vector<GlyphHitTest::Lattice>{{6, 6}}));
    EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

    // Back on the start before release: nothing stored, the entry stays.
    pointer.drag({pointer.lattice(5, 5), pointer.lattice(7, 7), pointer.lattice(5, 5)});
    EXPECT_EQ(editor.grid().paths.size(), 1u);
    EXPECT_EQ(depth(*editor.session), 2u);
  }
}

// ---- select tool

TEST(EditorGestures, SelectSpansExtendsMovesAndCopiesAreas) {
  Editor editor(gridFromRows(8, 8, {"##", "##"}), EditorTool::select);
  const Pointer pointer = editor.pointer();

  // From anchor 1,4 to 3,7 the area is 3 - 1 + 1 = 3 wide and 7 - 4 + 1 = 4 high; the cell in
  // between does not matter.
  pointer.dragCells({{1, 4}, {2, 5}, {3, 7}});
  EXPECT_EQ(editor.session->state().area, (CellRect{1, 4, 3, 4}));
  // The press at column 4 is just outside the area, which ends at column 3, so it starts a new
  // area and does not move the old one.
  pointer.dragCells({{4, 4}, {2, 1}});  // back up-left past the anchor
  EXPECT_EQ(editor.session->state().area, (CellRect{2, 1, 3, 4}));
  EXPECT_EQ(depth(*editor.session), 0u);

  editor.session->setArea(CellRect{0, 0, 2, 2});
  // With the second key the area grows to take in the cell: columns 0 to 1 become 0 to 5, and the
  // rows stay 0 to 1.
  pointer.dragCells({{5, 1}}, DragKeys{false, true});
  EXPECT_EQ(editor.session->state().area, (CellRect{0, 0, 6, 2}));

  // Alt copies, a plain drag moves.
  editor.session->setArea(CellRect{0, 0, 2, 2});
  pointer.dragCells({{0, 0}, {3, 0}}, DragKeys{true, false});
  EXPECT_EQ(inkArt(editor.grid()).substr(0, 8), "##.##...");
  EXPECT_EQ(editor.session->state().area, (CellRect{3, 0, 2, 2}));
  // The press falls inside the copy, which is now the area, so the copy moves and the original at
  // 0,0 is left alone.
  pointer.dragCells({{3, 0}, {3, 3}});
  EXPECT_EQ(inkArt(editor.grid()), "##......\n##......\n........\n...##...\n...##...\n........\n........\n........");
  EXPECT_EQ(depth(*editor.session), 2u);
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

  // Off the grid: only what lands stays, and the area shrinks to it.
  pointer.drag({pointer.cell(3, 3), pointer.cell(7, 3), Point{200, pointer.cell(7, 3).y}});
  // Four columns to the right the area would cover columns 7 and 8. Column 8 does not exist, so
  // one column remains, and the point at 200 carries it no farther.
  EXPECT_EQ(editor.session->state().area, (CellRect{7, 3, 1, 2}));
  EXPECT_EQ(inkArt(editor.grid()).substr(27, 8), ".......#");

  // An area move released where it started leaves no entry.
  const std::size_t before = depth(*editor.session);
  pointer.dragCells({{7, 3}, {6, 3}, {7, 3}});
  EXPECT_EQ(depth(*editor.session), before);
}

TEST(EditorGestures, SelectGrabsObjectsAndResizesByHandles) {
  // A handle's reach is measured on the screen, so in canvas points it shrinks as the
  // magnification grows. Both presses are therefore divided by it.
  for (const double magnification : {1.0, 4.0}) {
    SCOPED_TRACE(magnification);
    PixelGrid glyph(8, 8);
    glyph.addRegion(ShapeRegion{2, 2, 2, 2, PixelStyle(1)});
    Editor editor(glyph, EditorTool::select);
    editor.session->setMagnification(magnification);
    const Pointer pointer = editor.pointer();

    pointer.dragCells({{2, 2}});  // a click selects without an entry
    ASSERT_TRUE(editor.session->state().selection.has_value());
    EXPECT_EQ(depth(*editor.session), 0u);

    // Bottom right corner of the region at (40, 40) points.
    const double inside = 10.9 / magnification;
    // Half of 10.9 in each direction is about 7.7 points from the corner at magnification 1, near
    // enough to take the handle. Dropped in cell 5,5, the region spans 2 to 5 both ways.
    pointer.drag({Point{40 + inside / 2, 40 + inside / 2}, pointer.cell(5, 5)});
    EXPECT_EQ(regionText(editor.grid().regions.at(0)), "2,2 4\u00D74 o");
    EXPECT_EQ(depth(*editor.session), 1u);

    // Farther than the radius from a corner the press moves the region.
    editor.session->undo();
    // The region is 2 × 2 again after the undo and is selected anew, so that its corner handles
    // are in play for the next press.
    editor.session->setSelection(GlyphSelection::shape(editor.grid().regions.at(0)));
    // Divided by the root of 2 for each axis, the press is 11.2 points from the corner at
    // magnification 1 and 2.8 at magnification 4. The drag then goes exactly 10 points, one column
    // to the right.
    const double outside = 11.2 / magnification / std::sqrt(2.0);  // along the diagonal, inwards
    pointer.drag({Point{40 - outside, 40 - outside}, Point{50 - outside, 40 - outside}});
    EXPECT_EQ(regionText(editor.grid().regions.at(0)), "3,2 2\u00D72 o");
  }
}

TEST(EditorGestures, AreaClipboardIsSharedAndIgnoresEmptyAreas) {
  EditorWorld world(8, 8, 1);
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 8, {"", "", "", "", "", "......##"}), "A"); });
  const Uuid second = world.store->createFont("Second", 12, 12, 2).id;
  world.tools.setTool(EditorTool::select);
  auto first = world.open("A");
  // Built by hand because the world opens sessions only on its own font, while this one edits the
  // second font with the same tools and clipboards.
  auto other = std::make_unique<GlyphEditorSession>(*world.store, world.store->binding(second), "B", world.tools, world.clipboards,
                                                    world.settings, world.scheduler);
  other->loadOnAppear();

  // An area over empty cells copies the glyph, and the paste brings it back whole.
  first->setArea(CellRect{0, 0, 4, 4});
  first->copyGlyph();
  EXPECT_FALSE(world.clipboards.areaClipboard().has_value());
  EXPECT_EQ(world.clipboards.glyphClipboard(), first->state().grid);
  EXPECT_EQ(first->state().toast, "\u201CA\u201D copied");

  // This area holds the ink at 6,5 and 7,5. The copy is trimmed to it, so the paste in the other
  // font marks 2 × 1 cells at 6,5, not the 4 × 4 area.
  first->setArea(CellRect{4, 4, 4, 4});
  first->copyGlyph();
  EXPECT_EQ(first->state().toast, "Area copied");
  other->pasteGlyph();
  EXPECT_TRUE(other->state().grid.isInk(6, 5));
  EXPECT_TRUE(other->state().grid.isInk(7, 5));
  EXPECT_EQ(other->state().area, (CellRect{6, 5, 2, 1}));
}

// ---- stretch grid and cut tools

TEST(EditorGestures, StretchGridDragsLockAnAxisAndStepInWholeCells) {
  Editor editor(PixelGrid(8, 8), EditorTool::raster);
  const Pointer pointer = editor.pointer();
  const Point start = pointer.cell(2, 2);
  // Each call copies the weights out of the store, so the pair kept below stays as it was at the
  // start.
  const auto weights = [&] { return std::pair(editor.world.font().columnWeights, editor.world.font().rowWeights); };
  const auto even = weights();

  editor.session->handleDrag(start, {}, scale);
  // Seven points along each axis lock nothing, although the pointer has gone almost ten in a
  // straight line. Eight along one axis do.
  editor.session->handleDrag(Point{start.x + 7, start.y + 7}, {}, scale);
  EXPECT_EQ(weights(), even);
  EXPECT_FALSE(editor.session->state().rasterDrag->axis.has_value());
  editor.session->handleDrag(Point{start.x + 8, start.y}, {}, scale);
  EXPECT_EQ(editor.session->state().rasterDrag->axis, GlyphEditorSession::RasterAxis::column);
  // At 14 points a step, 8 points already count as one, from weight 1 to 2.
  EXPECT_EQ(editor.world.font().columnWeights[2], 2);
  editor.session->handleDrag(Point{start.x + 8, start.y + 40}, {}, scale);  // the axis stays
  EXPECT_EQ(editor.world.font().rowWeights, even.second);
  // The badge counts columns from one, so index 2 reads as Column 3.
  EXPECT_EQ(editor.session->state().canvasBadgeText, "Column 3 \u00B7 2\u00D7");
  editor.session->endDrag(Point{start.x + 8, start.y + 40});
  EXPECT_EQ(depth(*editor.session), 1u);
  editor.session->undo();
  EXPECT_EQ(weights(), even);

  // Row handles left of the grid: 140 · s points make one step, 400 · s from 3 stop at 4.
  const Point rowHandle{-3, pointer.cell(0, 2).y};
  // 140 × 0.1 = 14 points, exactly one step.
  pointer.drag({rowHandle, Point{rowHandle.x, rowHandle.y + 140 * scale}});
  EXPECT_EQ(editor.world.font().rowWeights[2], 2);
  editor.world.changeOutside([](PixelFontDocument& font) { font.setRowWeight(3, 2); });
  // Here 40 points are nearly three steps, which from weight 3 would lead to 6, but 4 is the
  // highest weight.
  pointer.drag({rowHandle, Point{rowHandle.x, rowHandle.y + 400 * scale}});
  EXPECT_EQ(editor.world.font().rowWeights[2], 4);

  // A drag that ends where it began leaves no entry.
  const std::size_t before = depth(*editor.session);
  const Point columnStart = pointer.cell(4, 4);
  // The 30 points stretch the column on the way, then only 4.9 remain, less than half a step, and
  // the 20 points down do not count on a column drag. The weight is back where it was, and so is
  // the history.
  pointer.drag({columnStart, Point{columnStart.x + 30, columnStart.y}, Point{columnStart.x + 4.9, columnStart.y + 20}});
  EXPECT_EQ(depth(*editor.session), before);
}

TEST(EditorGestures, StretchGridClicksStepAWeight) {
  Editor editor(PixelGrid(8, 8), EditorTool::raster);
  const Pointer pointer = editor.pointer();
  const Point rowHandle{-3, pointer.cell(0, 2).y};
  // The weights run 1, 2, 3, 4 and wrap to 1. The same handle point serves all four clicks,
  // because a taller row grows downwards and still contains it.
  for (const std::int64_t expected : {2, 3, 4, 1}) {
    pointer.click(rowHandle);
    EXPECT_EQ(editor.world.font().rowWeights[2], expected);
    EXPECT_EQ(editor.session->state().canvasNotice, "Row 3 \u00B7 " + std::to_string(expected) + "\u00D7");
  }
  EXPECT_EQ(depth(*editor.session), 4u);

  // A press on a cell released 4.9 points away steps its column; 5.0 does not.
  const Point cell = pointer.cell(1, 1);
  pointer.drag({cell, Point{cell.x + 4.9, cell.y}});
  EXPECT_EQ(editor.world.font().columnWeights[1], 2);
  EXPECT_EQ(editor.session->state().canvasNotice, "Column 2 \u00B7 2\u00D7");
  // The centre is asked for again because the column is now twice as wide. Five points are too
  // many for a click and too few to lock an axis, so nothing happens.
  pointer.drag({pointer.cell(1, 1), Point{pointer.cell(1, 1).x + 5.0, pointer.cell(1, 1).y}});
  EXPECT_EQ(editor.world.font().columnWeights[1], 2);
  editor.session->undo();
  EXPECT_EQ(editor.world.font().columnWeights[1], 1);
}

// Changing the tool during a stretch-grid press keeps the press: its release still steps the
// weight, a drag still stretches, and a drag back to the start leaves no entry.
TEST(EditorGestures, AStretchGridPressOutlivesAChangeOfTool) {
  for (const EditorTool next : {EditorTool::toggle, EditorTool::stroke}) {
    SCOPED_TRACE(editorToolTitle(next));
    Editor editor(PixelGrid(8, 8), EditorTool::raster);
    const Pointer pointer = editor.pointer();
    const Point rowHandle{-3, pointer.cell(0, 2).y};
    editor.session->handleDrag(rowHandle, {}, scale);
    editor.world.tools.setTool(next);
    // The new tool is already set, but the release still belongs to the press on the row handle
    // and steps row 3 from 1 to 2.
    editor.session->endDrag(rowHandle);
    EXPECT_EQ(editor.world.font().rowWeights[2], 2);
    EXPECT_EQ(depth(*editor.session), 1u);
    EXPECT_FALSE(editor.session->state().rasterDrag);

    editor.world.tools.setTool(EditorTool::raster);
    const Point start = pointer.cell(4, 4);
    editor.session->handleDrag(start, {}, scale);
    editor.session->handleDrag(Point{start.x + 8, start.y}, {}, scale);
    editor.world.tools.setTool(next);
    EXPECT_EQ(editor.session->state().canvasBadgeText, "Column 5 \u00B7 2\u00D7");
    // Only one point from the start is less than half a step, so the column returns to weight 1.
    editor.session->handleDrag(Point{start.x + 1, start.y}, {}, scale);
    EXPECT_EQ(editor.world.font().columnWeights[4], 1);
    editor.session->endDrag(Point{start.x + 1, start.y});
    // The one entry left is that of the row click above; the drag has given up its own. The empty
    // grid shows that the new tool drew nothing with these events.
    EXPECT_EQ(depth(*editor.session), 1u);
    EXPECT_TRUE(editor.grid().isEmpty());
  }
}

// Every other gesture ends where the tool changes under it: the next event starts the new tool's
// gesture there, and what the first drew stays with its own undo entry.
TEST(EditorGestures, AChangeOfToolEndsTheGestureUnderWay) {
  // The first cells are sent without a release, the second as a full drag. The rows are the
  // drawing expected from both together.
  struct Case {
    EditorTool first;
    std::vector<GlyphHitTest::Cell> firstCells;
    EditorTool second;
    std::vector<GlyphHitTest::Cell> secondCells;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {EditorTool::toggle, {{0, 0}, {1, 0}}, EditorTool::line, {{3, 0}, {3, 2}}, {"##.#", "...#", "...#"}},
      {EditorTool::line, {{0, 0}, {2, 0}}, EditorTool::toggle, {{5, 2}, {6, 2}}, {"###", "", ".....##"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(editorToolTitle(c.first));
    Editor editor(PixelGrid(8, 8), c.first);
    const Pointer pointer = editor.pointer();
    for (const auto& cell : c.firstCells) editor.session->handleDrag(pointer.cell(cell.column, cell.row), {}, scale);
    EXPECT_TRUE(editor.session->isGestureActive());
    editor.world.tools.setTool(c.second);
    // The change of tool itself ends the gesture, before any further pointer event arrives.
    EXPECT_FALSE(editor.session->isGestureActive());
    pointer.dragCells(c.secondCells);
    EXPECT_EQ(editor.grid(), gridFromRows(8, 8, c.rows));
    EXPECT_EQ(depth(*editor.session), 2u);
    EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());
  }
}

TEST(EditorGestures, CutDragsKeepTheirEdgeKindAndDirection) {
  Editor editor(gridFromRows(8, 8, {"", "####", "####"}), EditorTool::cut);
  const Pointer pointer = editor.pointer();
  // Four points left of the centre is one point from the left edge of a cell 10 points wide, so
  // that edge is the nearest. The next helper does the same for the top edge.
  const auto nearLeft = [&](std::int64_t column, std::int64_t row) {
    const Point c = pointer.cell(column, row);
    return Point{c.x - 4, c.y};
  };
  const auto nearTop = [&](std::int64_t column, std::int64_t row) {
    const Point c = pointer.cell(column, row);
    return Point{c.x, c.y - 4};
  };

  // Vertical edges only, once the first is one; the horizontal edge under the pointer is skipped.
  pointer.drag({nearLeft(1, 1), nearTop(0, 2), nearLeft(3, 1)});
  // A cut on a left edge is kept under the cell to its right, with value 1.
  EXPECT_EQ(editor.grid().cuts, (CellMap{{PixelGrid::cellKey(1, 1), 1}, {PixelGrid::cellKey(3, 1), 1}}));
  EXPECT_EQ(depth(*editor.session), 1u);
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

  // Starting on a cut edge removes.
  pointer.drag({nearLeft(1, 1), nearLeft(3, 1), nearLeft(2, 1)});
  EXPECT_TRUE(editor.grid().cuts.empty());
}

TEST(EditorGestures, CutNoticesAndRunsBetweenRegions) {
  // Two round regions side by side: neither side of the shared edge is flush.
  PixelGrid glyph(8, 8);
  glyph.addRegion(ShapeRegion{0, 0, 2, 2, PixelStyle(1)});
  glyph.addRegion(ShapeRegion{2, 0, 2, 2, PixelStyle(1)});
  glyph.setInk(true, 6, 6);
  glyph.addRegion(ShapeRegion{5, 5, 1, 1, PixelStyle(1)});
  Editor editor(glyph, EditorTool::cut);
  const Pointer pointer = editor.pointer();

  const Point edge = pointer.cell(2, 0);
  // The point lies one point right of the border between the regions. One click slits the full
  // height they share, rows 0 and 1.
  pointer.click(Point{edge.x - 4, edge.y});
  EXPECT_EQ(editor.grid().cuts, (CellMap{{PixelGrid::cellKey(2, 0), 1}, {PixelGrid::cellKey(2, 1), 1}}));

  pointer.click(pointer.cell(5, 5));
  EXPECT_EQ(editor.session->state().canvasNotice, "No cell edge inside a shape \u2014 slit along its border");
  editor.session->clearSelection();

  // A plain cell outside every region shows nothing.
  Editor plain(gridFromRows(8, 8, {"#"}), EditorTool::cut);
  plain.pointer().click(plain.pointer().cell(0, 0));
  EXPECT_FALSE(plain.session->state().canvasNotice.has_value());
}

// ---- keys and commands

TEST(EditorGestures, DeleteEscapeAndSelectAll) {
  Editor editor(gridFromRows(8, 8, {"##"}), EditorTool::toggle);
  editor.session->setArea(CellRect{0, 0, 2, 1});
  // With another tool the call leaves both the ink and the area alone.
  editor.session->deleteSelection();  // only with Select
  EXPECT_TRUE(editor.grid().isInk(0, 0));
  EXPECT_TRUE(editor.session->state().area.has_value());

  editor.world.tools.setTool(EditorTool::select);
  editor.session->setArea(CellRect{4, 4, 2, 2});
  // Nothing is inked in this area, so only the area goes and no undo entry is made.
  editor.session->deleteSelection();
  EXPECT_EQ(depth(*editor.session), 0u);
  EXPECT_FALSE(editor.session->state().area.has_value());
  editor.session->setArea(CellRect{0, 0, 1, 1});
  editor.session->deleteSelection();
  EXPECT_FALSE(editor.grid().isInk(0, 0));
  EXPECT_EQ(depth(*editor.session), 1u);
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());

  editor.session->setArea(CellRect{0, 0, 1, 1});
  editor.session->setSelection(GlyphSelection::shape(ShapeRegion{1, 0, 1, 1, PixelStyle()}));
  editor.session->clearSelection();
  EXPECT_FALSE(editor.session->state().area.has_value());
  EXPECT_FALSE(editor.session->state().selection.has_value());

  editor.world.tools.setTool(EditorTool::round);
  editor.session->selectAll();
  EXPECT_EQ(editor.world.tools.tool(), EditorTool::select);
  EXPECT_FALSE(editor.session->state().area.has_value());
  // A change of tool drops the area, so selectAll switches to Select first and sets the area in a
  // task that runs when the clock is driven.
  editor.world.scheduler.advance(0);
  EXPECT_EQ(editor.session->state().area, (CellRect{0, 0, 8, 8}));
}

TEST(EditorGestures, ReferenceMovesContinueFromWhereTheyEnded) {
  Editor editor(PixelGrid(8, 8), EditorTool::stroke);
  editor.session->setReferenceImage(1);
  editor.session->setAdjustingReference(true);
  // Only the distance within each drag counts: 5,2 and then 2,1 add up to 7,3, although the second
  // press is far from the first release. While the reference is being adjusted, the path tool gets
  // no points.
  editor.pointer().drag({Point{10, 10}, Point{15, 12}});
  editor.pointer().drag({Point{40, 40}, Point{42, 41}});
  EXPECT_EQ(editor.session->state().referenceOffset, (Point{7, 3}));
  EXPECT_TRUE(editor.session->state().pathDraft.empty());
  EXPECT_EQ(depth(*editor.session), 0u);
}

TEST(EditorGestures, AResizeDuringARealDragLeavesAGlyphOfTheNewSize) {
  Editor editor(gridFromRows(8, 8, {"#"}), EditorTool::toggle);
  const Pointer pointer = editor.pointer();
  editor.session->handleDrag(pointer.cell(2, 2), {}, scale);
  editor.session->handleDrag(pointer.cell(3, 2), {}, scale);
  // The font changes size between two events of the drag. After the release the session has to
  // hold the resized glyph from the store, not the 8 × 8 copy it was drawing on.
  editor.world.changeOutside([](PixelFontDocument& font) { font.setGridSize(10, 12, 1); });
  editor.session->endDrag(pointer.cell(3, 2));
  EXPECT_EQ(editor.grid().width, 10);
  EXPECT_EQ(editor.grid().height, 12);
  EXPECT_EQ(editor.world.font().glyph("A"), editor.grid());
}

}  // namespace
}  // namespace kadrill
