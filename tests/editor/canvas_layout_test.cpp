// The editing canvas's numbers: the fit of the grid, the handle band, the pointer badge and the
// stretch-grid handles.

#include "editor/canvas/canvas_layout.h"

#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace kadrill {
namespace {

TEST(CanvasLayout, TheGridIsFittedIntoTheSpaceLessTheHandleBand) {
  PixelFontDocument font("Fit", 8, 10, 2);
  CanvasLayout::Frame frame = CanvasLayout::fit(font, EditorTool::toggle, 500, 500);
  EXPECT_DOUBLE_EQ(frame.scale, 0.5);
  EXPECT_DOUBLE_EQ(frame.width, 400);
  EXPECT_DOUBLE_EQ(frame.height, 500);
  EXPECT_DOUBLE_EQ(frame.margin, 0);
  frame = CanvasLayout::fit(font, EditorTool::raster, 500, 500);
  EXPECT_DOUBLE_EQ(frame.scale, 0.474);
  EXPECT_DOUBLE_EQ(frame.margin, 26);
  EXPECT_DOUBLE_EQ(frame.contentWidth(), 26 + 800 * 0.474);

  // Shifts reaching half a cell left and one cell right widen the canvas by 1.5 cells.
  font.rowBoundaryShifts = std::vector<double>(11, 0);
  font.rowBoundaryShifts[0] = -0.5;
  font.rowBoundaryShifts[10] = 1;
  frame = CanvasLayout::fit(font, EditorTool::toggle, 950, 1000);
  EXPECT_DOUBLE_EQ(frame.contentUnitsX, 950);
  EXPECT_DOUBLE_EQ(frame.scale, 1);
  EXPECT_DOUBLE_EQ(frame.leadingOverhang, 50);

  // A pointer at content (m + 10, m + 20) is at canvas (10, 20).
  frame = CanvasLayout::fit(font, EditorTool::raster, 500, 500);
  EXPECT_EQ(CanvasLayout::canvasPoint(frame, 36, 46), (GlyphHitTest::Point{10, 20}));
}

TEST(CanvasLayout, TheBadgeStaysInsideTheCanvas) {
  struct Case {
    GlyphHitTest::Point position;
    PointF centre;
  };
  for (const Case& c : {Case{{5, 300}, {48, 272}}, Case{{398, 300}, {352, 272}}, Case{{200, 10}, {200, 42}}, Case{{200, 100}, {200, 72}}})
    EXPECT_EQ(CanvasLayout::badgeCentre(c.position, 400), c.centre) << c.position.x << "," << c.position.y;
}

TEST(CanvasLayout, WeightHandlesShowTheirWeight) {
  PixelFontDocument font("Handles", 5, 7, 2);
  font.setColumnWeight(3, 1);
  font.setRowWeight(2, 0);
  CanvasLayout::Frame frame = CanvasLayout::fit(font, EditorTool::raster, 1000, 1000);
  const auto at = [&](double scale, CanvasLayout::HandleAxis axis, std::int64_t index) {
    frame.scale = scale;
    return *CanvasLayout::weightHandle(font, frame, axis, index);
  };

  // Weight 1 in a 10-point column: the 8-point minimum, faint, with three grip marks.
  auto handle = at(0.1, CanvasLayout::HandleAxis::column, 0);
  EXPECT_EQ(handle.body, (RectF{26 + 1.5, 3, 8, 20}));
  EXPECT_FALSE(handle.accent);
  EXPECT_FALSE(handle.text);
  ASSERT_EQ(handle.gripMarks.size(), 3u);
  EXPECT_EQ(handle.gripMarks[0], (RectF{27.5 + 4 - 4.25, 9, 1.5, 8}));
  EXPECT_EQ(handle.label, "Column 1 width");
  EXPECT_EQ(handle.value, "1 of 4");

  // Weight 3 at 30 points: 27 points in the accent with "3×"; at 25 points white grip marks.
  handle = at(0.1, CanvasLayout::HandleAxis::column, 1);
  EXPECT_DOUBLE_EQ(handle.body.width, 27);
  EXPECT_DOUBLE_EQ(handle.body.x, 10 + 26 + 1.5);
  EXPECT_TRUE(handle.accent);
  EXPECT_EQ(handle.text, "3\u00D7");
  EXPECT_TRUE(handle.gripMarks.empty());
  handle = at(25.0 / 300, CanvasLayout::HandleAxis::column, 1);
  EXPECT_DOUBLE_EQ(handle.body.width, 22);
  EXPECT_FALSE(handle.text);
  EXPECT_EQ(handle.gripMarks.size(), 3u);

  // Rows run down the leading band, grip marks stacked.
  handle = at(0.1, CanvasLayout::HandleAxis::row, 0);
  EXPECT_EQ(handle.body, (RectF{3, 26 + 1.5, 20, 17}));
  EXPECT_EQ(handle.label, "Row 1 height");
  EXPECT_EQ(handle.value, "2 of 4");
  EXPECT_DOUBLE_EQ(handle.gripMarks[1].y - handle.gripMarks[0].y, 3.5);
  EXPECT_DOUBLE_EQ(handle.gripMarks[0].height, 1.5);

  // Column handles follow the drawing when rows reach left of the grid.
  frame.leadingOverhang = 12;
  EXPECT_DOUBLE_EQ(at(0.1, CanvasLayout::HandleAxis::column, 0).body.x, 26 + 1.5 + 12);
  EXPECT_FALSE(CanvasLayout::weightHandle(font, frame, CanvasLayout::HandleAxis::column, 5));
  EXPECT_EQ(CanvasLayout::weightHandles(font, frame).size(), 12u);
}

TEST(CanvasLayout, AccessibleWeightStepsAreUndoable) {
  test_support::EditorWorld world;
  auto session = world.open("a");
  world.changeOutside([](PixelFontDocument& font) { font.setColumnWeight(2, 0); });
  const std::size_t entries = session->state().history.undoEntries.size();
  const PixelGrid grid = session->state().grid;

  session->adjustWeight(GlyphEditorSession::RasterAxis::column, 0, true);
  EXPECT_EQ(world.font().columnWeights[0], 3);
  EXPECT_EQ(session->state().history.undoEntries.size(), entries + 1);
  session->undo();
  EXPECT_EQ(world.font().columnWeights[0], 2);
  EXPECT_EQ(session->state().grid, grid);

  // At either end nothing changes and nothing is recorded.
  world.changeOutside([](PixelFontDocument& font) {
    font.setColumnWeight(4, 0);
    font.setRowWeight(1, 0);
  });
  const std::size_t before = session->state().history.undoEntries.size();
  session->adjustWeight(GlyphEditorSession::RasterAxis::column, 0, true);
  session->adjustWeight(GlyphEditorSession::RasterAxis::row, 0, false);
  session->adjustWeight(GlyphEditorSession::RasterAxis::row, 99, true);
  EXPECT_EQ(session->state().history.undoEntries.size(), before);
  EXPECT_EQ(world.font().columnWeights[0], 4);
}

}  // namespace
}  // namespace kadrill
