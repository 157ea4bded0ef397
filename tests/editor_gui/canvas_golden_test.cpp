// The editing canvas drawn offscreen at magnifications 1 and 2, compared with images looked at
// once and kept under tests/fixtures/canvas. Set KADRILL_WRITE_GOLDEN=1 to write them afresh.
// A few pixels may differ (antialiasing, the badge's text), the picture may not.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_test_support.h"

namespace kadrill {
namespace {

using test_support::gridFromRows;

// The canvas content with its handles, as the host shows it at the magnification.
QImage render(GlyphEditorSession& session, GlyphEditorCanvas& canvas, double magnification) {
  // The magnification is set before refresh, and the frame is read only after it, so the image is
  // sized from the refreshed layout.
  session.setMagnification(magnification);
  canvas.refresh();
  const CanvasLayout::Frame& frame = canvas.frame();
  // Rounding up keeps a last partly covered column or row: content 300.5 wide at magnification 1
  // gets 301 pixels.
  QImage image(static_cast<int>(std::ceil(frame.contentWidth() * magnification)),
               static_cast<int>(std::ceil(frame.contentHeight() * magnification)), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so without this fill, places the canvas leaves unpainted
  // would differ from run to run.
  image.fill(QColor(40, 40, 40));
  {
    // The block ends this painter before the handles render themselves, as one image can't have
    // two active painters.
    QPainter painter(&image);
    painter.scale(magnification, magnification);
    canvas.paintContent(painter);
  }
  // The handles are widgets of their own and are drawn over the content one by one. Their bodies
  // are in content points, so the position is multiplied by the magnification. DrawChildren alone
  // leaves out the window background.
  for (WeightHandleWidget* handle : canvas.weightHandleWidgets()) {
    const RectF& body = handle->handle().body;
    handle->render(&image,
                   QPoint(static_cast<int>(std::lround(body.x * magnification)), static_cast<int>(std::lround(body.y * magnification))),
                   QRegion(), QWidget::DrawChildren);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

// A failed ASSERT here returns from this helper only, so the caller still goes on to its next
// image.
void expectGolden(const QImage& image, const std::string& name) {
  const QString path = QString(KADRILL_FIXTURES) + "/canvas/" + QString::fromStdString(name) + ".png";
  // The presence of the variable counts, not its value. In this mode nothing is compared.
  if (std::getenv("KADRILL_WRITE_GOLDEN") != nullptr) {
    ASSERT_TRUE(image.save(path));
    return;
  }
  // A file that can't be read gives a null image, which stays null through the conversion and is
  // caught next. The sizes must match before the loops, which read both images at the same
  // coordinates.
  const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(golden.isNull()) << name;
  ASSERT_EQ(golden.size(), image.size()) << name;
  std::int64_t differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
      // The largest difference of the three channels decides: (40, 40, 40) against (85, 50, 40)
      // gives 45 and counts, while a difference of exactly 40 does not.
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      differing += d > 40 ? 1 : 0;
    }
  }
  // In an image of 300 × 360, which is 108000 pixels, fewer than 432 may differ.
  const double share = static_cast<double>(differing) / (static_cast<double>(image.width()) * image.height());
  EXPECT_LT(share, 0.004) << name << ": " << differing << " pixels differ";
}

// The member order matters: the canvas holds on to the session and the session comes from the
// world, so they are destroyed in the reverse order.
struct Scene {
  test_support::EditorWorld world{8, 10, 2};
  std::unique_ptr<GlyphEditorSession> session;
  std::unique_ptr<GlyphEditorCanvas> canvas;

  // The font is changed before the session opens on "a", so the session starts from the prepared
  // glyph.
  void open(const std::function<void(PixelFontDocument&)>& setUp) {
    world.changeOutside(setUp);
    session = world.open("a");
    canvas = std::make_unique<GlyphEditorCanvas>(*session);
    canvas->resize(300, 360);
    canvas->show();
  }
  void check(const std::string& name) {
    expectGolden(render(*session, *canvas, 1), name + "_1x");
    expectGolden(render(*session, *canvas, 2), name + "_2x");
  }
};

PixelGrid letterA() {
  return gridFromRows(
      8, 10, {"........", "..####..", ".#....#.", "......#.", "..#####.", ".#....#.", ".#....#.", "..####.#", "........", "........"});
}

TEST(CanvasGolden, CellsWithACutARegionAPathAndASelectedShape) {
  Scene scene;
  // Kept in a variable because the selection below must name the very shape that was added to the
  // glyph.
  const ShapeRegion region{4, 5, 2, 2, PixelStyle(1)};
  scene.open([&](PixelFontDocument& font) {
    PixelGrid grid = letterA();
    grid.cuts[PixelGrid::cellKey(4, 4)] = 1;  // a slit through the bar
    grid.addRegion(region);
    // Path points are grid intersections, not cells, so row 10 is the bottom edge of the ten rows.
    grid.addPath({{1, 8}, {7, 10}}, false, false);
    font.setGlyph(grid, "a");
  });
  scene.world.tools.setTool(EditorTool::select);
  scene.session->setSelection(GlyphSelection::shape(region));
  scene.check("cells_select");
}

TEST(CanvasGolden, ColouredSilhouetteWithUnderlayAndAGapWhileStretching) {
  Scene scene;
  scene.open([](PixelFontDocument& font) {
    font.silhouetteRadius = 0.3;
    font.palette = {PixelColor{255, 140, 0, 255}, PixelColor{40, 200, 120, 255}};
    font.setColumnGap(4, 0.25);
    PixelGrid grid = letterA();
    // The arguments are colour, column and row, with colours counted from 1: the first palette
    // entry goes on two cells of the top bar, the second on two of the bottom one.
    grid.setColor(1, 2, 1);
    grid.setColor(1, 3, 1);
    grid.setColor(2, 2, 7);
    grid.setColor(2, 3, 7);
    font.setGlyph(grid, "a");
    font.setGlyph(gridFromRows(8, 10, {"", "", "", "..####..", ".#....#.", ".#....#.", ".#....#.", "..####.."}), "o");
  });
  scene.session->setUnderlay(std::string("o"));
  scene.world.tools.setTool(EditorTool::raster);
  scene.canvas->refresh();
  // A drag along column 2 that has not yet changed its weight: the column is highlighted.
  const double s = scene.canvas->frame().scale;
  // A cell is 100 units wide, so 250 and 450 are the middle of column 2 and row 4. At a scale of
  // 0.5 the pointer would go from x 125 to 140 at the same height. Neither report ends the drag,
  // so it is still open when the canvas is drawn.
  scene.session->handleDrag({250 * s, 450 * s}, {}, s);
  scene.session->handleDrag({262 * s + 9, 450 * s}, {}, s);
  // Without a drag that has settled on its axis, the images would be of another state than the one
  // meant.
  ASSERT_TRUE(scene.session->state().rasterDrag && scene.session->state().rasterDrag->axis);
  scene.check("silhouette_stretch");
}

TEST(CanvasGolden, PathToolWithADraftRowShiftsAndAReferenceImage) {
  Scene scene;
  scene.open([](PixelFontDocument& font) {
    font.rampRowShifts(0.5);
    font.setGlyph(letterA(), "a");
  });
  // Red rises from 0 to 252 across and blue falls from 255 to 7 downwards, so a mirrored or turned
  // image would not match.
  QImage reference(64, 32, QImage::Format_RGBA8888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) reference.setPixelColor(x, y, QColor(x * 4, 80, 255 - y * 8));
  scene.session->setReferenceImage(std::any(reference));
  scene.world.tools.setTool(EditorTool::stroke);
  scene.session->setPathDraft({{1, 1}, {5, 3}, {6, 8}});
  scene.check("path_draft");
}

}  // namespace
}  // namespace kadrill
