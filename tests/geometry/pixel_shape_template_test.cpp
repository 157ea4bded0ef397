/*
 * Checks how a pixel shape setting becomes the template that is stamped for a cell: either a
 * corner radius in cells or, for a custom block, traced contours with the block's width and
 * height. The tests call the function with loose values first and then through a document, which
 * supplies the same three inputs.
 */
#include "geometry/pixel_shape_template.h"

#include <gtest/gtest.h>

#include "contour_support.h"

namespace kadrill {
namespace {

using namespace OutlineBuilder;

// The square ignores the radius it is given and the circle is a fixed 0.5. Only the rounded shape
// uses it, capped at 0.5, half a cell, where opposite corners meet: 0.8 becomes 0.5.
TEST(PixelShapeTemplate, BuiltInShapes) {
  const PixelGrid block(4, 4);
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::square, 0.3, block), PixelShapeTemplate::withRadius(0.0));
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::rounded, 0.8, block), PixelShapeTemplate::withRadius(0.5));
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::rounded, 0.3, block), PixelShapeTemplate::withRadius(0.3));
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::rounded, 0.0, block), PixelShapeTemplate::withRadius(0.0));
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::circle, 0.1, block), PixelShapeTemplate::withRadius(0.5));
}

TEST(PixelShapeTemplate, CustomBlockIsTracedAtOneUnitPerCell) {
  PixelGrid block(3, 2);
  // A custom block without ink falls back to the plain square.
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::custom, 0.3, block), PixelShapeTemplate::withRadius(0.0));
  // Ink in the top-left cell of a 3 × 2 block: lattice y runs up from the block's bottom.
  block.setInk(true, 0, 0);
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::custom, 0.3, block),
            PixelShapeTemplate::custom({{on(0, 1), on(0, 2), on(1, 2), on(1, 1)}}, 3, 2));
  // Paths count for the choice of form but are not traced.
  PixelGrid pathsOnly(3, 3);
  // With a path the block is not empty, so the form stays custom, yet its contour list is empty.
  pathsOnly.paths.push_back(GlyphPath{{{0, 0}, {3, 3}}, false, false});
  EXPECT_EQ(pixelShapeTemplate(PixelShapeKind::custom, 0.3, pathsOnly), PixelShapeTemplate::custom({}, 3, 3));
}

TEST(PixelShapeTemplate, ReadsTheDocument) {
  PixelFontDocument document("Test", 8, 8, 2);
  document.pixelShape = PixelShapeKind::rounded;
  document.cornerRadius = 0.2;
  EXPECT_EQ(pixelShapeTemplate(document), PixelShapeTemplate::withRadius(0.2));
  document.pixelShape = PixelShapeKind::custom;
  document.customBlock = PixelGrid::defaultCustomBlock();
  const PixelShapeTemplate custom = pixelShapeTemplate(document);
  EXPECT_EQ(custom.form, PixelShapeTemplate::Form::custom);
  EXPECT_EQ(custom.width, 8);
  EXPECT_FALSE(custom.contours.empty());
}

}  // namespace
}  // namespace kadrill
