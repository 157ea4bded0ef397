// Exact coverage of a union of axis-aligned rectangles: which paths qualify, the share of each
// pixel at fractional edges, and no seam where cells meet.

#include "render/rect_coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kadrill;
using namespace kadrill::RectCoverage;

namespace {

// Covers three functions. rectangles() reads a path as a list of rectangles or answers nullopt,
// unionCoverage() gives the covered share of each pixel in a box, and touchedPixels() finds the
// part of a box that a list reaches. The path helpers here feed only the first test; the others
// pass rectangle lists directly.
RenderPath rects(const std::vector<RectF>& list) {
  RenderPath path;
  for (const RectF& rect : list) path.addRect(rect);
  return path;
}

// A rectangle wound the other way round: top-left, bottom-left, bottom-right, top-right.
RenderPath reversed(const RectF& rect) {
  RenderPath path;
  path.moveTo({rect.minX(), rect.minY()});
  path.lineTo({rect.minX(), rect.maxY()});
  path.lineTo({rect.maxX(), rect.maxY()});
  path.lineTo({rect.maxX(), rect.minY()});
  path.closeSubpath();
  return path;
}

TEST(RectCoverage, PathsOfRectanglesWoundOneWay) {
  RenderPath upward = reversed({0, 0, 2, 2});
  upward.addPath(reversed({5, 5, 1, 1}));
  // The outer square winds +1 and the inner one −1, so the sum inside is 0 and stays unfilled. A
  // plain list of both rectangles would fill it, which is why the path has to be refused.
  RenderPath mixed = rects({{0, 0, 4, 4}});
  mixed.addPath(reversed({1, 1, 2, 2}));  // a hole under the non-zero rule
  RenderPath curved = rects({{0, 0, 1, 1}});
  curved.addArc({5, 5}, 1, 0, 1);
  RenderPath slanted;
  slanted.moveTo({0, 0});
  slanted.lineTo({2, 0});
  slanted.lineTo({3, 2});
  slanted.lineTo({1, 2});
  slanted.closeSubpath();
  RenderPath open;
  open.moveTo({0, 0});
  open.lineTo({2, 0});
  open.lineTo({2, 2});
  open.lineTo({0, 2});
  // Drawing back to the start point is not enough: without closeSubpath() the outline is refused.
  open.lineTo({0, 0});

  struct Case {
    std::string name;
    RenderPath path;
    // nullopt means the path does not qualify; an empty list means it does but covers nothing, as
    // with the empty path.
    std::optional<std::vector<RectF>> expected;
  };
  const std::vector<Case> cases = {
      {"cells", rects({{0, 0, 1, 1}, {1.5, 0.25, 2, 3}}), std::vector<RectF>{{0, 0, 1, 1}, {1.5, 0.25, 2, 3}}},
      {"wound the other way", upward, std::vector<RectF>{{0, 0, 2, 2}, {5, 5, 1, 1}}},
      {"one without area left out", rects({{0, 0, 0, 3}, {1, 1, 1, 1}}), std::vector<RectF>{{1, 1, 1, 1}}},
      {"empty", RenderPath{}, std::vector<RectF>{}},
      {"a hole", mixed, std::nullopt},
      {"a curve", curved, std::nullopt},
      {"a slanted side", slanted, std::nullopt},
      {"not closed", open, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rectangles(c.path), c.expected) << c.name;
}

TEST(RectCoverage, ExactSharesAndNoSeams) {
  struct Case {
    std::string name;
    std::vector<RectF> rects;
    PixelBox box;
    std::vector<float> expected;
  };
  // Expected shares run row by row from the box's own corner. In the overlap case pixel 1 gets 0.5
  // from the first rectangle and 0.5 from the second, less the 0.25 they share: 0.75.
  const std::vector<Case> cases = {
      {"fractional edges", {{0.5, 0, 2, 1}}, {0, 0, 3, 1}, {0.5f, 1, 0.5f}},
      {"inside one pixel", {{1.25, 0.5, 0.5, 0.5}}, {0, 0, 3, 1}, {0, 0.25f, 0}},
      {"meeting across a pixel", {{0, 0, 1.3f, 1}, {1.3f, 0, 1.7f, 1}}, {0, 0, 3, 1}, {1, 1, 1}},
      {"meeting along a pixel row", {{0, 0, 2, 0.4f}, {0, 0.4f, 2, 1.6f}}, {0, 0, 2, 2}, {1, 1, 1, 1}},
      {"overlapping counted once", {{0, 0, 1.5, 1}, {1, 0, 1.5, 0.5}}, {0, 0, 3, 1}, {1, 0.75f, 0.25f}},
      {"nested", {{0, 0, 3, 3}, {1, 1, 1, 1}}, {1, 1, 1, 1}, {1}},
      {"cut to the box", {{-5, -5, 6.5, 10}}, {0, 0, 2, 2}, {1, 0.5f, 1, 0.5f}},
      {"a box off the origin", {{10.5, 20, 1, 0.5}}, {10, 20, 2, 1}, {0.25f, 0.25f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> coverage = unionCoverage(c.rects, c.box);
    // Must stop the case on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(coverage.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < coverage.size(); ++i) EXPECT_NEAR(coverage[i], c.expected[i], 1e-6) << c.name << " pixel " << i;
  }
}

TEST(RectCoverage, TouchedPixelsRoundOutwardWithinTheBox) {
  // One box spans both rectangles: x runs from 0.5 to 4.5 and widens to 0 … 5, y from 1.2 to 3.5
  // and widens to 1 … 4, hence a height of 3.
  EXPECT_EQ(touchedPixels({{0.5, 1.2, 2, 0.1}, {4, 3, 0.5, 0.5}}, {0, 0, 100, 100}), (PixelBox{0, 1, 5, 3}));
  EXPECT_EQ(touchedPixels({{-3, -3, 10, 10}}, {1, 2, 3, 4}), (PixelBox{1, 2, 3, 4}));
  EXPECT_TRUE(touchedPixels({{50, 50, 1, 1}}, {0, 0, 10, 10}).isEmpty());
  EXPECT_TRUE(touchedPixels({}, {0, 0, 10, 10}).isEmpty());
}

}  // namespace
