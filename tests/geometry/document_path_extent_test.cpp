#include "geometry/document_path_extent.h"

#include <gtest/gtest.h>

#include "../model/model_test_support.h"
#include "model/pixel_font_document.h"

namespace kadrill {
namespace {

using test_support::inkGrid;

// A 5 × 6 grid with one descender row: the baseline is the bottom of row 4, 500 units below the
// top. The default stroke width of 0.35 cells is 36 units, a half width of 18.

TEST(PathInkExtent, CellsFollowTheLayoutAndTheTilt) {
  PixelFontDocument doc("T", 5, 6, 1);
  EXPECT_FALSE(horizontalInkExtent(doc, PixelGrid(5, 6)));
  EXPECT_EQ(horizontalInkExtent(doc, inkGrid(5, 6, {{0, 0}})), (InkExtent{0, 100}));

  // Column offsets with a weight of 2 and two gaps: 25, 125, 375, 475, 575, 675.
  doc.setColumnWeight(2, 1);
  doc.setColumnGap(0, 0.25);
  doc.setColumnGap(2, 0.5);
  doc.setRowBoundaryShift(2, 0.5);
  doc.setRowBoundaryShift(3, -0.25);
  // Row 2 lies between shifts 50 and −25; row 4 is not tilted.
  EXPECT_EQ(horizontalInkExtent(doc, inkGrid(5, 6, {{1, 2}})), (InkExtent{100, 375}));
  EXPECT_EQ(horizontalInkExtent(doc, inkGrid(5, 6, {{1, 2}, {3, 4}})), (InkExtent{100, 575}));
  EXPECT_EQ(horizontalInkExtent(doc, inkGrid(5, 6, {{0, 5}, {4, 5}})), (InkExtent{25, 675}));

  // A grid wider than the document, not yet resized, reads its extra columns at weight 1.
  PixelFontDocument plain("T", 5, 6, 1);
  EXPECT_EQ(horizontalInkExtent(plain, inkGrid(8, 6, {{7, 0}})), (InkExtent{700, 800}));
  // Ink beyond the grid's own width does not count.
  PixelGrid stray = inkGrid(5, 6, {{1, 1}});
  stray.rows[0] |= std::uint64_t{1} << 40;
  EXPECT_EQ(horizontalInkExtent(plain, stray), (InkExtent{100, 200}));
}

TEST(PathInkExtent, StraightPathsAndCellsTogether) {
  PixelFontDocument doc("T", 5, 6, 1);
  PixelGrid filled(5, 6);
  filled.addPath({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, true, true);
  EXPECT_EQ(horizontalInkExtent(doc, filled), (InkExtent{100, 300}));
  // A vertical stroke is as wide as the stroke (36 units at the default 0.35), centred on the line.
  PixelGrid stroke(5, 6);
  stroke.addPath({{2, 0}, {2, 4}}, false, false);
  EXPECT_EQ(horizontalInkExtent(doc, stroke), (InkExtent{182, 218}));
  // Paths and cells together.
  stroke.setInk(true, 4, 5);
  EXPECT_EQ(horizontalInkExtent(doc, stroke), (InkExtent{182, 500}));
}

TEST(PathInkExtent, DiagonalStrokeEndsFlatAcrossTheBand) {
  PixelFontDocument doc("T", 5, 6, 1);
  PixelGrid grid(5, 6);
  grid.addPath({{0, 4}, {4, 0}}, false, false);
  // The band's corners lie 18 units from the end points at right angles to the stroke, 13 units
  // along each axis; the flat ends do not reach 18 units beyond the end columns.
  EXPECT_EQ(horizontalInkExtent(doc, grid), (InkExtent{-13, 413}));

  // Tilt the top boundary by half a cell: the upper end moves with the shift at its height, the
  // band corner just below the boundary by the interpolated 44 units.
  doc.setRowBoundaryShift(0, 0.5);
  EXPECT_EQ(horizontalInkExtent(doc, grid), (InkExtent{-13, 457}));
}

TEST(PathInkExtent, FilledAreasAndRings) {
  PixelFontDocument doc("T", 5, 6, 1);
  PixelGrid grid(5, 6);
  // A filled triangle reaches exactly its corners.
  grid.addPath({{1, 1}, {4, 4}, {1, 4}}, true, true);
  EXPECT_EQ(horizontalInkExtent(doc, grid), (InkExtent{100, 400}));
  // An unfilled ring grows by half the stroke on the outside.
  PixelGrid ring(5, 6);
  ring.addPath({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, true, false);
  EXPECT_EQ(horizontalInkExtent(doc, ring), (InkExtent{82, 318}));
}

// A bevelled glyph corner cuts a path's corner back, in the ink extent as in the font file; a
// round one keeps the corner as the control point of its curve, so the reach stays.
TEST(PathInkExtent, FollowsTheGlyphCornersOfPaths) {
  // A triangle whose leftmost point is a corner at (0, 200) between edges at 45 degrees: a cut of
  // 25 units along each edge ends 25 / sqrt(2) = 17.7 units to the right of it.
  PixelGrid triangle(5, 6);
  triangle.addPath({{0, 3}, {3, 0}, {3, 6}}, true, true);
  struct Case {
    const char* name;
    PixelShapeKind pixelShape;
    double silhouetteRadius;
    SilhouetteStyle style;
    InkExtent extent;
  };
  const Case cases[] = {
      {"no glyph corners", PixelShapeKind::square, 0, SilhouetteStyle::chamfer, {0, 300}},
      {"round", PixelShapeKind::square, 0.25, SilhouetteStyle::round, {0, 300}},
      {"chamfer", PixelShapeKind::square, 0.25, SilhouetteStyle::chamfer, {18, 300}},
      {"soft chamfer", PixelShapeKind::square, 0.25, SilhouetteStyle::softChamfer, {18, 300}},
      {"round pixel shape", PixelShapeKind::circle, 0, SilhouetteStyle::chamfer, {0, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFontDocument doc("T", 5, 6, 1);
    doc.pixelShape = c.pixelShape;
    doc.silhouetteRadius = c.silhouetteRadius;
    doc.silhouetteStyle = c.style;
    EXPECT_EQ(horizontalInkExtent(doc, triangle), c.extent);
  }
}

TEST(PathInkExtent, ContourXsListAreasFirst) {
  PathExtentInput input{{0, 100, 200, 300}, {0, 100, 200, 300}, {100, 100, 100}, 3, 20, {0, 0, 0, 0}, 0, {}};
  const std::vector<GlyphPath> paths{GlyphPath{{{0, 0}, {3, 0}}, false, false}, GlyphPath{{{1, 1}, {2, 1}, {2, 2}}, true, true}};
  EXPECT_EQ(pathContourXs(paths, input), (std::vector<double>{100, 200, 200, 0, 300, 300, 0}));
  // Without a stroke width nothing is outlined.
  input.strokeWidth = 0;
  EXPECT_TRUE(pathContourXs(paths, input).empty());
}

}  // namespace
}  // namespace kadrill
