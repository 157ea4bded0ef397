/*
 * Checks how a shape code, a box and a pixel template turn into contours, nearly always by
 * comparing whole point lists. Such a comparison is exact, so a changed start point, direction or
 * rounding fails just as a wrong corner does. Fixed codes come first, then cut and rounded
 * corners, then the full cell, whose outline comes from the template. The closing tests pin down
 * truncation at negative coordinates and call the two corner helpers directly on a ready-made box.
 */
#include "geometry/cell_shapes.h"

#include <gtest/gtest.h>

#include "contour_support.h"
#include "geometry/contour_utilities.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

// Radius 0 leaves code 0 a plain four-point rectangle, so any cut or curve in a result comes from
// the code or the fraction.
const PixelShapeTemplate kSquareCorners = PixelShapeTemplate::withRadius(0.0);

// Every code of the shape table on an off-centre, non-square box, by its box corners.
TEST(ShapeContours, ShapeTableOnABox) {
  const std::int64_t x0 = 10, x1 = 90, y0 = -20, y1 = 101;
  const OutlinePoint nw = on(x0, y1), ne = on(x1, y1), se = on(x1, y0), sw = on(x0, y0);
  const auto o = [](OutlinePoint p) { return off(p.x, p.y); };
  const std::int64_t cx = 50, cy = 40;  // (-20 + 101) / 2 truncates to 40
  struct Case {
    std::uint8_t code;
    Contour expected;
  };
  // The start point is part of each expectation: codes 6, 10 and 15 begin at sw, for instance, not
  // at nw.
  const Case cases[] = {
      {0, {nw, ne, se, sw}},
      {3, {nw, o(ne), se, sw}},
      {4, {nw, ne, o(se), sw}},
      {5, {nw, ne, se, o(sw)}},
      {6, {sw, o(nw), ne, se}},
      {7, {nw, se, sw}},
      {8, {nw, ne, sw}},
      {9, {nw, ne, se}},
      {10, {sw, ne, se}},
      {11, {nw, ne, se, o(ne)}},
      {12, {ne, se, sw, o(se)}},
      {13, {se, sw, nw, o(sw)}},
      {14, {sw, nw, ne, o(nw)}},
      {15, {sw, o(nw), on(cx, y1), o(ne), se}},
      {16, {nw, o(ne), on(x1, cy), o(se), sw}},
      {17, {nw, ne, o(se), on(cx, y0), o(sw)}},
      {18, {ne, se, o(sw), on(x0, cy), o(nw)}},
  };
  for (const Case& c : cases) {
    // The top edge y1 is passed before the bottom edge y0; swapping them would turn the expected
    // outlines upside down.
    const Contours shape = shapeContours(x0, x1, y1, y0, kSquareCorners, PixelStyle(c.code), false, 0.25);
    EXPECT_EQ(shape, (Contours{c.expected})) << int(c.code);
    // Clockwise, the ink on the right (a concave corner's control polygon encloses nothing).
    ASSERT_EQ(shape.size(), 1u);
    // For codes 11 to 14 the path runs back through its own corner, such as nw, ne, se, ne for 11,
    // so the area is exactly 0 and a strict "less than 0" would fail.
    if (c.code < 11 || c.code > 14) {
      EXPECT_LT(signedArea(shape[0]), 0) << int(c.code);
    }
  }
}

TEST(ShapeContours, RoundedAndChamferedCorners) {
  struct Case {
    const char* name;
    std::int64_t x1, y1;
    std::uint8_t code;
    bool uniform;
    double fraction;
    Contour expected;
  };
  // The fraction is taken of the side: 0.25 of 100 puts points at 25 and 75. At 0.5 two
  // neighbouring cuts meet at 50 and share one point. On a width of 85 each cut is 42, leaving 42
  // and 43 as separate points. Without the uniform flag the height of 120 is cut by 60, so the
  // side points merge; with it the same 42 serves both axes, giving 78 and 42.
  const Case cases[] = {
      {"round 0.25",
       100,
       100,
       1,
       false,
       0.25,
       {on(0, 75), off(0, 100), on(25, 100), on(75, 100), off(100, 100), on(100, 75), on(100, 25), off(100, 0), on(75, 0), on(25, 0),
        off(0, 0), on(0, 25)}},
      {"chamfer 0.25",
       100,
       100,
       2,
       false,
       0.25,
       {on(0, 75), on(25, 100), on(75, 100), on(100, 75), on(100, 25), on(75, 0), on(25, 0), on(0, 25)}},
      {"round 0.5 merges",
       100,
       100,
       1,
       false,
       0.5,
       {on(0, 50), off(0, 100), on(50, 100), off(100, 100), on(100, 50), off(100, 0), on(50, 0), off(0, 0)}},
      {"chamfer 0.5 meets", 100, 100, 2, false, 0.5, {on(0, 50), on(50, 100), on(100, 50), on(50, 0)}},
      {"85 x 120 cell",
       85,
       120,
       1,
       false,
       0.5,
       {on(0, 60), off(0, 120), on(42, 120), on(43, 120), off(85, 120), on(85, 60), off(85, 0), on(43, 0), on(42, 0), off(0, 0)}},
      {"85 x 120 region",
       85,
       120,
       1,
       true,
       0.5,
       {on(0, 78), off(0, 120), on(42, 120), on(43, 120), off(85, 120), on(85, 78), on(85, 42), off(85, 0), on(43, 0), on(42, 0), off(0, 0),
        on(0, 42)}},
      {"chamfer NE", 100, 100, 0x21, false, 0.25, {on(0, 100), on(75, 100), on(100, 75), on(100, 0), on(0, 0)}},
      {"round NE and SW",
       100,
       100,
       0x35,
       false,
       0.25,
       {on(0, 100), on(75, 100), off(100, 100), on(100, 75), on(100, 0), on(25, 0), off(0, 0), on(0, 25)}},
      {"chamfer SE", 100, 100, 0x22, false, 0.25, {on(0, 100), on(100, 100), on(100, 25), on(75, 0), on(0, 0)}},
      {"round NW", 100, 100, 0x38, false, 0.25, {on(0, 75), off(0, 100), on(25, 100), on(100, 100), on(100, 0), on(0, 0)}},
      {"chamfer all but NW",
       100,
       100,
       0x27,
       false,
       0.25,
       {on(0, 100), on(75, 100), on(100, 75), on(100, 25), on(75, 0), on(25, 0), on(0, 25)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapeContours(0, c.x1, c.y1, 0, kSquareCorners, PixelStyle(c.code), c.uniform, c.fraction), (Contours{c.expected})) << c.name;
  }
}

// Every corner mask, chamfered and rounded: each masked corner is replaced by the points 25
// units back along its incoming side and 25 along its outgoing side, a rounded one keeping the
// corner as the control point between them; the contour starts with what nw became.
TEST(ShapeContours, EveryCornerMask) {
  struct Corner {
    int bit;
    OutlinePoint at;
    std::int64_t inX, inY, outX, outY;  // unit directions of the incoming and outgoing sides
  };
  // Listed clockwise from nw, the order in which the contour is expected, so the points can simply
  // be appended. The bits are 8 for nw, 1 for ne, 2 for se and 4 for sw.
  const Corner ring[] = {
      {8, on(0, 100), 0, 1, 1, 0}, {1, on(100, 100), 1, 0, 0, -1}, {2, on(100, 0), 0, -1, -1, 0}, {4, on(0, 0), -1, 0, 0, 1}};
  for (int mask = 1; mask <= 14; ++mask) {
    for (bool rounded : {false, true}) {
      Contour expected;
      for (const Corner& c : ring) {
        if ((mask & c.bit) == 0) {
          expected.push_back(c.at);
          continue;
        }
        // For ne at (100, 100), entered along (1, 0) and left along (0, -1), this gives (75, 100)
        // and then (100, 75).
        expected.push_back(on(c.at.x - 25 * c.inX, c.at.y - 25 * c.inY));
        if (rounded) expected.push_back(off(c.at.x, c.at.y));
        expected.push_back(on(c.at.x + 25 * c.outX, c.at.y + 25 * c.outY));
      }
      // The high digit picks the style and the low digit is the mask: 0x35 rounds ne (1) and sw
      // (4), 0x27 chamfers ne, se and sw.
      const auto code = static_cast<std::uint8_t>((rounded ? 0x30 : 0x20) + mask);
      EXPECT_EQ(shapeContours(0, 100, 100, 0, kSquareCorners, PixelStyle(code), false, 0.25), (Contours{expected}))
          << std::hex << int(code);
    }
  }
}

TEST(ShapeContours, FullCellDrawsThePixelShape) {
  // The template radius, not the radius fraction, rounds a full cell.
  EXPECT_EQ(shapeContours(0, 100, 100, 0, kSquareCorners, PixelStyle(0), false, 0.5),
            (Contours{{on(0, 100), on(100, 100), on(100, 0), on(0, 0)}}));
  // The template's 0.5 gives arcs of 50; the passed fraction of 0.15 would have put the points at
  // 15 and 85.
  EXPECT_EQ(shapeContours(0, 100, 100, 0, PixelShapeTemplate::withRadius(0.5), PixelStyle(0), false, 0.15),
            (Contours{{on(0, 50), off(0, 100), on(50, 100), off(100, 100), on(100, 50), off(100, 0), on(50, 0), off(0, 0)}}));
  // A custom block scaled into the box, upright; its template does not touch other codes.
  const PixelShapeTemplate custom = PixelShapeTemplate::custom({{on(0, 0), on(0, 2), on(2, 2), on(2, 0)}}, 2, 2);
  EXPECT_EQ(shapeContours(10, 110, 80, -20, custom, PixelStyle(0), false, 0.25),
            (Contours{{on(10, -20), on(10, 80), on(110, 80), on(110, -20)}}));
  const PixelShapeTemplate corner =
      PixelShapeTemplate::custom({{on(0, 0), on(0, 1), on(1, 1), on(1, 0)}, {on(2, 2), on(2, 3), on(3, 3)}}, 3, 3);
  // Each axis scales on its own and then rounds: thirds of 100 become 33 and 67, thirds of 50
  // become 17 and 33. Both contours keep their order.
  EXPECT_EQ(shapeContours(0, 100, 50, 0, corner, PixelStyle(0), false, 0.25),
            (Contours{{on(0, 0), on(0, 17), on(33, 17), on(33, 0)}, {on(67, 33), on(67, 50), on(100, 50)}}));
  EXPECT_EQ(shapeContours(0, 100, 100, 0, custom, PixelStyle(7), false, 0.25), (Contours{{on(0, 100), on(100, 0), on(0, 0)}}));
  // A template without contours gives an empty list, not a list holding one empty contour.
  EXPECT_TRUE(shapeContours(0, 100, 100, 0, PixelShapeTemplate::custom({}, 1, 1), PixelStyle(0), false, 0.25).empty());
}

TEST(ShapeContours, HalfCircleApexTruncatesTowardZero) {
  // The middle of -151 and -50 is -100.5, which truncates to -100; rounding down would give -101.
  // Index 2 is the apex, after sw and the control point at nw.
  const Contours shape = shapeContours(-151, -50, -51, -150, kSquareCorners, PixelStyle(15), false, 0.25);
  ASSERT_EQ(shape.size(), 1u);
  EXPECT_EQ(shape[0][2], on(-100, -51));
}

TEST(ShapeCornerRules, ClassifyBoxCornersByX1AndY1) {
  const Contour box{on(0, 100), on(100, 100), on(100, 0), on(0, 0)};
  // With two zeros as the cut, the corner turns into a control point in place and gains no
  // neighbours.
  EXPECT_EQ(cutShapeCorner(0, box, nullptr, 100, 100, PixelCorner::sw, 0, 0, true),
            (Contour{on(0, 100), on(100, 100), on(100, 0), off(0, 0)}));
  // Mask 2 | 8 selects se and nw. The cut is 30 along x and 10 along y, so nw becomes (0, 90) and
  // (30, 100), and no control points appear because the last argument is false.
  EXPECT_EQ(roundShapeCorners(0, box, nullptr, 100, 100, 2 | 8, 30, 10, false),
            (Contour{on(0, 90), on(30, 100), on(100, 100), on(100, 10), on(70, 0), on(0, 0)}));
}

}  // namespace
}  // namespace kadrill
