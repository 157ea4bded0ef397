// Pixel probes of the drawn tool icons, painted four times enlarged.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "editor/chrome/editor_tool_icon.h"

namespace kadrill {
namespace {

constexpr int zoom = 4;

// Paints one tool icon into a 72 by 72 image. The painter is scaled, so EditorToolIcon still draws
// in its 18 by 18 units and the probes can tell apart quarters of an icon pixel.
QImage icon(EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font) {
  QImage image(18 * zoom, 18 * zoom, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory; without the fill neither the alpha probes nor the
  // image comparisons would mean anything.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(zoom, zoom);
  EditorToolIcon::paint(painter, QRectF(0, 0, 18, 18), tool, style, font, Qt::black);
  return image;
}

// Whether the icon covers the point given in icon pixels.
bool inked(const QImage& image, double x, double y) {
  // The cast truncates: x 1.2 reads column 4 and 1.8 column 7, either side of a 1.5 pixel margin
  // at column 6. Coordinates must stay below 18; 17.8 reads 71, the last column. An alpha above
  // 128 means more than half covered, which settles antialiased edges.
  return qAlpha(image.pixel(static_cast<int>(x * zoom), static_cast<int>(y * zoom))) > 128;
}

TEST(EditorToolIcon, LineTouchesBothCornersShapesKeepTheirMargin) {
  const PixelFontDocument font("Probe", 8, 10, 2);
  const QImage line = icon(EditorTool::line, std::nullopt, font);
  EXPECT_TRUE(inked(line, 0.8, 17.8));  // bottom-left corner
  EXPECT_TRUE(inked(line, 17.8, 0.8));  // top-right corner
  EXPECT_FALSE(inked(line, 0.5, 0.5));  // above the staircase
  // The diagonal runs where x + y is 18; 4 + 10 falls short, so this point lies above it.
  EXPECT_FALSE(inked(line, 4, 10));

  const QImage square = icon(EditorTool::toggle, std::nullopt, font);
  EXPECT_FALSE(inked(square, 1.2, 9));
  EXPECT_TRUE(inked(square, 1.8, 9));
  EXPECT_TRUE(inked(square, 16.2, 16.2));
  EXPECT_FALSE(inked(square, 16.8, 9));

  // A given style wins over the tool's own icon; shape icons keep 1.5 pixels on every side.
  const QImage styled = icon(EditorTool::erase, PixelStyle(0), font);
  EXPECT_TRUE(inked(styled, 9, 9));
  EXPECT_FALSE(inked(styled, 1.2, 9));
  EXPECT_FALSE(inked(styled, 9, 16.8));
  // Without a style, erase falls back to its own icon, so the override has to show as a different
  // image.
  EXPECT_NE(styled, icon(EditorTool::erase, std::nullopt, font));
}

TEST(EditorToolIcon, RoundIconsUseAtLeastTheMinimumRadius) {
  PixelFontDocument square("Probe", 8, 10, 2);
  square.cornerRadius = 0;
  PixelFontDocument minimum = square;
  minimum.cornerRadius = 0.46;
  PixelFontDocument larger = square;
  larger.cornerRadius = 0.5;

  const QImage zero = icon(EditorTool::round, std::nullopt, square);
  // A radius of 0 paints the same icon as 0.46, so it is raised to that minimum for the icon.
  EXPECT_EQ(zero, icon(EditorTool::round, std::nullopt, minimum));
  EXPECT_FALSE(inked(zero, 2.2, 2.2));  // the corner is cut away
  EXPECT_TRUE(inked(zero, 9, 9));
  EXPECT_NE(icon(EditorTool::round, std::nullopt, larger), zero);  // a larger radius is passed on
  EXPECT_EQ(square.cornerRadius, 0);                               // the document keeps its own
  EXPECT_EQ(EditorToolIcon::iconFont(larger).cornerRadius, 0.5);
}

TEST(EditorToolIcon, Choices) {
  using Kind = EditorToolIcon::Kind;
  struct Case {
    EditorTool tool;
    Kind kind;
    // Compared only for Kind::shape; the zeros in the rows of other kinds are fillers.
    int code;
  };
  for (const Case& c : std::vector<Case>{{EditorTool::toggle, Kind::square, 0},
                                         {EditorTool::round, Kind::shape, 1},
                                         {EditorTool::chamfer, Kind::shape, 2},
                                         {EditorTool::quarter, Kind::shape, 3},
                                         {EditorTool::triangle, Kind::shape, 7},
                                         {EditorTool::half, Kind::shape, 15},
                                         {EditorTool::inverted, Kind::shape, 11},
                                         {EditorTool::line, Kind::line, 0},
                                         {EditorTool::raster, Kind::stretchGrid, 0},
                                         {EditorTool::cut, Kind::symbol, 0}}) {
    const auto choice = EditorToolIcon::choose(c.tool, std::nullopt);
    EXPECT_EQ(choice.kind, c.kind);
    if (c.kind == Kind::shape) {
      EXPECT_EQ(choice.code, c.code);
    }
  }
  EXPECT_EQ(EditorToolIcon::choose(EditorTool::cut, std::nullopt).symbol, "scissors");
  // A style overrides even raster, which without one gets the stretch grid.
  EXPECT_EQ(EditorToolIcon::choose(EditorTool::raster, PixelStyle(5)).kind, Kind::shape);
}

}  // namespace
}  // namespace kadrill
