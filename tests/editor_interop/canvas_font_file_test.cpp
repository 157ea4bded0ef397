// The canvas draws the glyph as it will export: a glyph body drawn by the editing canvas in
// silhouette mode, rasterised, covers the same pixels as FreeType's rendering of that glyph from
// the exported TrueType font at the same size, once both stand on one baseline.
//
// Needs FreeType (libfreetype-dev).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "../fontfile/font_build_support.h"
#include "../support/free_type.h"
#include "editor/canvas/draw_canvas.h"
#include "fontfile/true_type_builder.h"
#include "geometry/document_path_extent.h"
#include "render/display_list_qt.h"

namespace kadrill {
namespace {

constexpr int pixelsPerCell = 24;

PixelFontDocument fixtureFont() {
  PixelFontDocument doc("Canvas", 8, 10, 2);
  doc.createdAt = Date{1.7e9};
  doc.modifiedAt = Date{1.7e9};
  doc.silhouetteRadius = 0.3;
  const char* rows[] = {"........", "..####..", ".#....#.", "......#.", "..#####.",
                        ".#....#.", ".#....#.", "..####.#", "........", "........"};
  PixelGrid grid(8, 10);
  for (std::int64_t y = 0; y < 10; ++y)
    for (std::int64_t x = 0; x < 8; ++x) grid.setInk(rows[y][x] == '#', x, y);
  grid.cuts[PixelGrid::cellKey(4, 4)] = 1;  // a slit through the bar
  grid.addPath({{1, 8}, {7, 10}}, false, false);
  doc.setGlyph(grid, "a");
  return doc;
}

// Pixels covered at least half, as a mask of the image's size.
std::vector<bool> maskOf(const QImage& image) {
  std::vector<bool> mask(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) mask[static_cast<std::size_t>(y) * image.width() + x] = qAlpha(image.pixel(x, y)) >= 128;
  return mask;
}

TEST(CanvasFontFile, TheSilhouetteBodyCoversWhatFreeTypeRendersFromTheFile) {
  const PixelFontDocument doc = fixtureFont();
  const PixelGrid grid = doc.glyph("a");
  const double scale = pixelsPerCell / 100.0;

  // The canvas's body, on a transparent image of the canvas's size.
  GlyphEditorSession::State state;
  state.grid = grid;
  CanvasLayout::Frame frame = CanvasLayout::fit(doc, EditorTool::toggle, 8 * pixelsPerCell, 10 * pixelsPerCell);
  ASSERT_DOUBLE_EQ(frame.scale, scale);
  DisplayList list;
  CanvasDrawing::drawGlyphBody(list, CanvasScene{state, doc, EditorTool::toggle, false, {}, nullptr, nullptr}, frame);
  ASSERT_EQ(list.fills().size(), 1u);  // one merged outline that takes the path in
  // A cell of room around the canvas for the path's stroke, which reaches past the grid.
  const int pad = pixelsPerCell;
  QImage screen(static_cast<int>(frame.width) + 2 * pad, static_cast<int>(frame.height) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
  screen.fill(Qt::transparent);
  {
    QPainter painter(&screen);
    painter.translate(pad, pad);
    replay(list, painter);
  }

  // FreeType's rendering of the exported glyph at the same pixels per cell, placed by its origin:
  // the ink's left edge on screen and the baseline.
  const TrueTypeBuilder builder = test::builderFor(doc, true);
  ASSERT_EQ(builder.unitsPerCell(), 100);
  const Bytes font = builder.build(FontFormat::ttf);
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  const test_support::FreeTypeFace face = freeType.openFace(font);
  ASSERT_EQ(face.error(), 0);
  const double ppem = pixelsPerCell * static_cast<double>(face->units_per_EM) / 100.0;
  ASSERT_EQ(FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72), 0);
  const double originX = horizontalInkExtent(doc, grid)->minX * scale;
  const double baseline = CanvasDrawing::baselineHeight(doc, frame);
  ASSERT_DOUBLE_EQ(baseline, 8 * pixelsPerCell);
  // The origin's fraction of a pixel goes into the outline, so that the bitmap lands on whole
  // pixels exactly where the canvas put the glyph.
  const double wholeX = std::floor(originX);
  FT_Vector delta{static_cast<FT_Pos>(std::lround((originX - wholeX) * 64)), 0};
  FT_Set_Transform(face, nullptr, &delta);
  ASSERT_EQ(FT_Load_Char(face, 'a', FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  QImage file(screen.size(), QImage::Format_ARGB32);
  file.fill(Qt::transparent);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = pad + static_cast<int>(wholeX) + face->glyph->bitmap_left + static_cast<int>(column);
      const int y = pad + static_cast<int>(baseline) - face->glyph->bitmap_top + static_cast<int>(row);
      const int alpha = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column];
      ASSERT_TRUE(file.rect().contains(x, y) || alpha == 0);
      if (file.rect().contains(x, y)) file.setPixel(x, y, qRgba(0, 0, 0, alpha));
    }
  }

  const std::vector<bool> a = maskOf(screen), b = maskOf(file);
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i] ? 1 : 0;
    either += a[i] || b[i] ? 1 : 0;
  }
  ASSERT_GT(either, 1000u);
  const double iou = static_cast<double>(both) / static_cast<double>(either);
  EXPECT_GE(iou, 0.97) << both << " of " << either;
}

}  // namespace
}  // namespace kadrill
