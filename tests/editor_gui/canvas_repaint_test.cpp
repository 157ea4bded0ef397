// What a stroke repaints: the editor's screen with the real canvas, wired as the app wires it,
// under real mouse events on the offscreen platform. Each pointer event of a drag repaints the
// cells it changed (with the neighbours they touch) and nothing of the chrome around the canvas.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/chrome/editor_chrome.h"
#include "editor/editor_test_support.h"
#include "editor/picker/glyph_source_picker.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_view.h"
#include "support/wheel_notch.h"
#include "ui/command_palette.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

// Every paint event of every widget, as the region it repaints.
class PaintRecorder : public QObject {
 public:
  PaintRecorder() { qApp->installEventFilter(this); }
  ~PaintRecorder() override { qApp->removeEventFilter(this); }
  std::map<QPointer<QWidget>, QRegion> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      if (auto* widget = qobject_cast<QWidget*>(watched)) painted[widget] += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

struct StrokeWorld : test_support::EditorWorld {
  StrokeWorld() : EditorWorld(16, 16, 2) {
    GlyphEditorView::Factories factories;
    factories.canvas = [this](GlyphEditorSession& session, QWidget* parent) { return canvas = new GlyphEditorCanvas(session, parent); };
    view = std::make_unique<GlyphEditorView>(GlyphEditorView::Services{*store, tools, clipboards, settings, scheduler, &palette},
                                             store->binding(id), "a", factories);
    QObject::connect(view.get(), &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
    view->resize(1240, 760);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
  }
  void settle() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  }
  // Ink in row 12 at both sides of the grid, where the glyph's advance lines then stay.
  void inkBothSides() {
    changeOutside([](PixelFontDocument& font) {
      PixelGrid grid = font.glyph("a");
      grid.setInk(true, 1, 12);
      grid.setInk(true, 14, 12);
      font.setGlyph(grid, "a");
    });
    settle();
  }
  // Where the centre of cell (x, y) lies in the host's viewport, and the cell's size there.
  QPoint cellCentre(std::int64_t x, std::int64_t y) const {
    const CanvasLayout::Frame& frame = canvas->frame();
    const auto index = [](std::int64_t i) { return static_cast<std::size_t>(i); };
    const double S = frame.scale;
    const QPointF content(frame.margin + frame.leadingOverhang + (static_cast<double>(frame.metrics.columnOffsets[index(x)]) + 50) * S,
                          frame.margin + (static_cast<double>(frame.metrics.rowOffsets[index(y)]) + 50) * S);
    return canvas->host()->contentToViewport(content).toPoint();
  }
  double cellSide() const { return 100 * canvas->frame().scale * canvas->host()->shownMagnification(); }
  // The pixel of the host's viewport through which the grid line above row y runs, in column x.
  QPoint topEdge(std::int64_t x, std::int64_t y) const {
    const CanvasLayout::Frame& frame = canvas->frame();
    const auto index = [](std::int64_t i) { return static_cast<std::size_t>(i); };
    const double S = frame.scale;
    const QPointF content(frame.margin + frame.leadingOverhang + (static_cast<double>(frame.metrics.columnOffsets[index(x)]) + 50) * S,
                          frame.margin + static_cast<double>(frame.metrics.rowOffsets[index(y)]) * S);
    const QPointF at = canvas->host()->contentToViewport(content);
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
  }

  CommandPalette palette;
  GlyphEditorCanvas* canvas = nullptr;
  std::unique_ptr<GlyphEditorView> view;
};

TEST(CanvasRepaint, EachPointerEventOfAStrokeRepaintsTheCellsItChangedAndNoChrome) {
  StrokeWorld world;
  // Ink at both sides, so that the stroke between them leaves the advance lines where they are.
  world.inkBothSides();
  QWidget* viewport = world.canvas->host()->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellCentre(4, 6));
  world.settle();
  ASSERT_TRUE(world.view->session().state().grid.isInk(4, 6));

  for (std::int64_t x = 5; x <= 9; ++x) {
    std::map<QLabel*, QString> texts;
    for (QLabel* label : world.view->findChildren<QLabel*>()) texts[label] = label->text();
    PaintRecorder recorder;
    QTest::mouseMove(viewport, world.cellCentre(x, 6));
    world.settle();
    ASSERT_TRUE(world.view->session().state().grid.isInk(x, 6)) << x;

    // The canvas repaints around the new cell: the cell and its neighbours, never the whole view.
    const QRect repainted = recorder.painted[viewport].boundingRect();
    EXPECT_TRUE(repainted.contains(world.cellCentre(x, 6))) << x;
    EXPECT_LE(repainted.width(), 3.5 * world.cellSide()) << x;
    EXPECT_LE(repainted.height(), 3.5 * world.cellSide()) << x;

    // Nothing else repaints but what lies behind the repainted cells (the canvas shows its
    // background through) and a text that changed (the caption counts the pixels): the chrome,
    // the docks and the toolbar stay as they were.
    const auto inView = [&world](QWidget* widget, const QRect& rect) {
      return QRect(widget->mapTo(world.view.get(), rect.topLeft()), rect.size());
    };
    QRegion allowed = inView(viewport, repainted);
    for (const auto& [label, text] : texts)
      if (label->text() != text) allowed += inView(label, label->rect());
    for (const auto& [widget, region] : recorder.painted) {
      if (!widget || widget == viewport) continue;
      for (const QRect& rect : region) {
        EXPECT_TRUE((QRegion(inView(widget, rect)) - allowed).isEmpty())
            << x << ": " << widget->metaObject()->className() << " " << widget->objectName().toStdString()
            << " repainted outside the changed cells";
      }
    }
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellCentre(9, 6));
  world.settle();
  EXPECT_TRUE(world.font().glyph("a").isInk(9, 6));
}

// The focus leaving the canvas for a button that a click takes it to (as an inspector button's)
// and coming back redraws none of the canvas but the band along its edges where the focus ring
// shows: nothing else on it shows the focus.
TEST(CanvasRepaint, TheFocusComingAndGoingRedrawsNothingOfTheCanvas) {
  StrokeWorld world;
  auto* button = new QPushButton(QStringLiteral("Elsewhere"), world.view.get());
  button->setFocusPolicy(Qt::StrongFocus);
  button->move(0, 0);
  button->show();
  QApplication::setActiveWindow(world.view.get());
  QWidget* viewport = world.canvas->host()->viewport();
  viewport->setFocus();
  world.settle();
  ASSERT_TRUE(world.canvas->host()->hasFocus());
  PaintRecorder recorder;
  QTest::mouseClick(button, Qt::LeftButton);
  world.settle();
  ASSERT_FALSE(world.canvas->host()->hasFocus());
  viewport->setFocus();
  world.settle();
  ASSERT_TRUE(world.canvas->host()->hasFocus());
  const QRegion redrawn = recorder.painted[viewport];
  std::int64_t area = 0;
  for (const QRect& rect : redrawn) area += static_cast<std::int64_t>(rect.width()) * rect.height();
  EXPECT_FALSE(redrawn.contains(viewport->rect().center()));
  EXPECT_LT(area, viewport->width() * viewport->height() / 8) << redrawn.boundingRect().width();
}

// What the window shows of the host's viewport now: the backing store as the last repaints left it,
// not a fresh drawing (as grab() would make).
QImage shownOnScreen(QWidget* viewport) {
  const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
  return viewport->screen()->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height()).toImage();
}

// A part of the glyph selected and moved by the Select tool: each pointer event repaints the
// area's old and new place, not the whole canvas, and what shows then is what a whole redraw
// shows — the cells at their new place, no trace of them or of the dashed frame at the old one.
TEST(CanvasRepaint, AnAreaMoveRepaintsWhereTheAreaWasAndIsAndLeavesNoTrace) {
  StrokeWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    PixelGrid grid = font.glyph("a");
    for (std::int64_t y = 3; y <= 4; ++y)
      for (std::int64_t x = 3; x <= 4; ++x) grid.setInk(true, x, y);
    // Ink on both sides, so that the advance lines stay where they are.
    grid.setInk(true, 1, 13);
    grid.setInk(true, 14, 13);
    font.setGlyph(grid, "a");
  });
  world.tools.setTool(EditorTool::select);
  world.settle();
  QWidget* viewport = world.canvas->host()->viewport();
  // The area spanned by a drag from an empty cell over the block.
  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellCentre(5, 5));
  QTest::mouseMove(viewport, world.cellCentre(3, 3));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellCentre(3, 3));
  world.settle();
  ASSERT_EQ(world.view->session().state().area, (CellRect{3, 3, 3, 3}));
  const QColor empty = shownOnScreen(viewport).pixelColor(world.cellCentre(9, 3));

  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellCentre(3, 3));
  world.settle();
  for (std::int64_t x = 4; x <= 6; ++x) {
    PaintRecorder recorder;
    QTest::mouseMove(viewport, world.cellCentre(x, 3));
    world.settle();
    ASSERT_EQ(world.view->session().state().area, (CellRect{x, 3, 3, 3}));
    const QRegion repainted = recorder.painted[viewport];
    EXPECT_TRUE(repainted.contains(world.cellCentre(x + 2, 5))) << x;
    EXPECT_TRUE(repainted.contains(world.cellCentre(x - 1, 3))) << x;
    EXPECT_FALSE(repainted.contains(world.cellCentre(12, 10))) << x;
    // The area's three rows and the neighbours the changed cells touch, not the canvas's sixteen.
    EXPECT_LE(repainted.boundingRect().height(), 5.5 * world.cellSide()) << x;

    const QImage partly = shownOnScreen(viewport);
    viewport->repaint();
    EXPECT_EQ(partly, shownOnScreen(viewport)) << x << ": the partial repaint differs from a whole one";
  }
  // The cells moved by three columns: their old place shows the empty canvas.
  const QImage moved = shownOnScreen(viewport);
  EXPECT_NE(moved.pixelColor(world.cellCentre(7, 4)), empty);
  EXPECT_EQ(moved.pixelColor(world.cellCentre(3, 3)), empty);
  EXPECT_EQ(moved.pixelColor(world.cellCentre(4, 4)), empty);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellCentre(6, 3));
  world.settle();
  EXPECT_TRUE(world.font().glyph("a").isInk(7, 4));
  EXPECT_FALSE(world.font().glyph("a").isInk(3, 3));
  // Clicking elsewhere drops the area: its frame leaves no trace either.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, world.cellCentre(10, 12));
  world.settle();
  const QImage dropped = shownOnScreen(viewport);
  EXPECT_EQ(dropped.pixelColor(world.cellCentre(3, 3)), empty);
  viewport->repaint();
  EXPECT_EQ(dropped, shownOnScreen(viewport));
}

// The whole glyph selected and moved by the Select tool: every pointer event repaints the whole
// area, here the canvas, and during the move the grid lines are stroked only when they or the
// view's transform change; the picture keeps them where they belong.
TEST(CanvasRepaint, AnAreaMoveRedrawsTheCanvasWithoutStrokingTheGridLinesAgain) {
  StrokeWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    PixelGrid grid = font.glyph("a");
    for (std::int64_t y = 3; y < 12; ++y) grid.setInk(true, 5, y);
    font.setGlyph(grid, "a");
  });
  world.tools.setTool(EditorTool::select);
  world.settle();
  QWidget* viewport = world.canvas->host()->viewport();
  viewport->setFocus();
  QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
  world.scheduler.advance(0);  // the whole grid is selected on the scheduler's next turn
  world.settle();
  ASSERT_TRUE(world.view->session().state().area);
  // A grid line's pixel between two cells that stay empty and inside the area (where no advance or
  // metric line passes), and the middle of one of them.
  const auto lineAndCell = [&] {
    const QImage shown = viewport->grab().toImage();
    return std::pair{shown.pixelColor(world.topEdge(12, 2)), shown.pixelColor(world.cellCentre(12, 1))};
  };
  const auto [line, cell] = lineAndCell();
  ASSERT_NE(line, cell);

  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellCentre(5, 6));
  world.settle();
  const int strokes = world.canvas->gridLinesStrokes();
  ASSERT_GE(strokes, 1);
  for (std::int64_t x = 6; x <= 9; ++x) {
    QTest::mouseMove(viewport, world.cellCentre(x, 6));
    world.settle();
    ASSERT_TRUE(world.view->session().state().grid.isInk(x, 3)) << x;
    EXPECT_EQ(lineAndCell(), std::pair(line, cell)) << x;
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellCentre(9, 6));
  world.settle();
  EXPECT_TRUE(world.font().glyph("a").isInk(9, 3));
  EXPECT_EQ(world.canvas->gridLinesStrokes(), strokes);

  // Zoomed in and scrolled, the lines lie elsewhere on the screen: they are stroked again, where
  // they now are.
  QTest::mouseClick(world.view->canvasSide()->dockRow()->zoomInButton(), Qt::LeftButton);
  world.settle();
  ASSERT_GT(world.view->session().state().magnification, 1);
  const int zoomed = world.canvas->gridLinesStrokes();
  EXPECT_GT(zoomed, strokes);
  const QPoint before = world.topEdge(6, 8);
  test_support::wheelNotch(viewport, -1);
  world.settle();
  ASSERT_NE(world.topEdge(6, 8), before);
  EXPECT_GT(world.canvas->gridLinesStrokes(), zoomed);
  const QImage scrolled = viewport->grab().toImage();
  EXPECT_NE(scrolled.pixelColor(world.topEdge(6, 8)), scrolled.pixelColor(world.cellCentre(6, 8)));
}

// A repaint of some bands and patches of the canvas (the focus ring coming or going, a dock laid
// over it) draws the grid lines only where it paints, and each pixel it paints is the pixel the
// whole canvas has there: at the first zoom and zoomed in, where the lines fall between pixels.
TEST(CanvasRepaint, ARepaintInPartsDrawsThePixelsOfTheWholeCanvas) {
  StrokeWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    PixelGrid grid = font.glyph("a");
    for (std::int64_t y = 2; y < 14; y += 3) grid.setInk(true, 7, y);
    font.setGlyph(grid, "a");
  });
  world.settle();
  QWidget* viewport = world.canvas->host()->viewport();
  for (const bool zoomed : {false, true}) {
    if (zoomed) {
      QTest::mouseClick(world.view->canvasSide()->dockRow()->zoomInButton(), Qt::LeftButton);
      world.settle();
      ASSERT_GT(world.view->session().state().magnification, 1);
    }
    const QImage whole = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = viewport->width();
    const int h = viewport->height();
    QRegion parts;
    for (const QRect& part : {QRect(0, 0, w, 7), QRect(0, h - 7, w, 7), QRect(0, 7, 7, h - 14), QRect(w - 7, 7, 7, h - 14),
                              QRect(w / 3, h / 3, 41, 29), QRect(w / 2 + 3, h / 2 + 5, 17, 53)})
      parts += part;
    QImage inParts(whole.size(), QImage::Format_ARGB32_Premultiplied);
    inParts.setDevicePixelRatio(whole.devicePixelRatio());
    inParts.fill(Qt::transparent);
    viewport->render(&inParts, QPoint(), parts);
    const double ratio = whole.devicePixelRatio();
    int compared = 0;
    int differing = 0;
    for (const QRect& part : parts) {
      const QRect pixels(QPoint(static_cast<int>(part.left() * ratio), static_cast<int>(part.top() * ratio)),
                         QPoint(static_cast<int>((part.right() + 1) * ratio) - 1, static_cast<int>((part.bottom() + 1) * ratio) - 1));
      for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x, ++compared)
          if (inParts.pixel(x, y) != whole.pixel(x, y)) ++differing;
    }
    EXPECT_GT(compared, 0) << zoomed;
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels, zoomed " << zoomed;
  }
}

// The largest difference in a colour channel between two pictures of the view, leaving out a band
// along its edges (where the focus ring lies over the view) and, with `opaqueOnly`, the pixels the
// first leaves partly clear (the canvas's rounded edge, which the window shows over what lies
// behind it).
int largestDifference(const QImage& a, const QImage& b, int band, bool opaqueOnly) {
  const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int largest = 0;
  for (int y = band; y < first.height() - band; ++y) {
    for (int x = band; x < first.width() - band; ++x) {
      const QRgb p = first.pixel(x, y), q = second.pixel(x, y);
      if (opaqueOnly && qAlpha(p) != 255) continue;
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

// Inks the cell by a click, committed to the font as every edit is: only that cell and the
// neighbours it touches are repainted, and what the window then shows (`shown`) is what the canvas
// draws afresh (grab() draws it anew); where lines cross, a pixel may differ by one level of a
// channel, as the lines laid from their pictures blend in another order than stroked straight.
void inkOneCell(StrokeWorld& world, std::int64_t x, std::int64_t y, QImage& shown) {
  QWidget* viewport = world.canvas->host()->viewport();
  PaintRecorder recorder;
  QTest::mouseClick(viewport, Qt::LeftButton, {}, world.cellCentre(x, y));
  world.settle();
  ASSERT_TRUE(world.font().glyph("a").isInk(x, y)) << x;
  const QRegion repainted = recorder.painted[viewport];
  EXPECT_TRUE(repainted.contains(world.cellCentre(x, y))) << x;
  EXPECT_LE(repainted.boundingRect().width(), 3.5 * world.cellSide()) << x;
  EXPECT_LE(repainted.boundingRect().height(), 3.5 * world.cellSide()) << x;
  shown = shownOnScreen(viewport);
  EXPECT_LE(largestDifference(viewport->grab().toImage(), shown, 8, true), 1) << x;
}

// A click that inks one cell, committed to the font as every edit is, repaints that cell and the
// neighbours it touches, not the canvas; what the window then shows is what the canvas draws afresh
// and what a whole repaint shows: at the first zoom, zoomed in, and zoomed in twice and scrolled.
TEST(CanvasRepaint, AnEditOfOneCellRepaintsAroundItAndShowsWhatAWholeRepaintShows) {
  StrokeWorld world;
  // Ink at both sides, so that the advance lines stay where they are.
  world.inkBothSides();
  QWidget* viewport = world.canvas->host()->viewport();
  struct Step {
    int zoomIns;
    int scrollNotches;
    std::int64_t x, y;
  };
  for (const Step& step : {Step{0, 0, 6, 6}, Step{1, 0, 7, 5}, Step{1, -2, 8, 9}}) {
    for (int i = 0; i < step.zoomIns; ++i) QTest::mouseClick(world.view->canvasSide()->dockRow()->zoomInButton(), Qt::LeftButton);
    for (int i = 0; i > step.scrollNotches; --i) test_support::wheelNotch(viewport, -1);
    world.settle();
    QImage partly;
    ASSERT_NO_FATAL_FAILURE(inkOneCell(world, step.x, step.y, partly));
    // And what a whole repaint shows.
    QEvent restyled(QEvent::StyleChange);
    QApplication::sendEvent(world.canvas, &restyled);
    world.settle();
    EXPECT_LE(largestDifference(partly, shownOnScreen(viewport), 0, false), 1) << step.x;
  }
}

// The window resized after an edit (smaller, then larger) fits the grid at another scale: what
// shows is the grid at its new size with the edited cells, not the picture kept of the old view,
// and a further edit there repaints around its cell and shows what a whole repaint shows.
TEST(CanvasRepaint, AResizeAfterAnEditShowsTheGridAtItsNewSize) {
  StrokeWorld world;
  world.inkBothSides();
  QWidget* viewport = world.canvas->host()->viewport();
  struct Step {
    QSize window;
    std::int64_t x, y;
  };
  const std::int64_t before = 6;
  QTest::mouseClick(viewport, Qt::LeftButton, {}, world.cellCentre(before, 6));
  world.settle();
  ASSERT_TRUE(world.font().glyph("a").isInk(before, 6));
  for (const Step& step : {Step{QSize(900, 560), 7, 5}, Step{QSize(1400, 900), 8, 9}}) {
    const double side = world.cellSide();
    const int strokes = world.canvas->gridLinesStrokes();
    world.view->resize(step.window);
    world.settle();
    ASSERT_NE(world.cellSide(), side) << step.window.width();
    // Laid from a picture remade for the new size, and the same as the canvas drawn afresh.
    EXPECT_GT(world.canvas->gridLinesStrokes(), strokes) << step.window.width();
    const QImage resized = shownOnScreen(viewport);
    EXPECT_LE(largestDifference(viewport->grab().toImage(), resized, 8, true), 1) << step.window.width();
    EXPECT_NE(resized.pixelColor(world.cellCentre(before, 6)), resized.pixelColor(world.cellCentre(step.x, step.y)))
        << "the edited cell shows as ink at the new size";

    QImage partly;
    ASSERT_NO_FATAL_FAILURE(inkOneCell(world, step.x, step.y, partly));
    EXPECT_EQ(partly.pixelColor(world.cellCentre(step.x, step.y)), partly.pixelColor(world.cellCentre(before, 6))) << step.x;
  }
}

// A sheet over the editor (the underlay picker) repaints the canvas's view beneath its backdrop,
// and neither its coming nor its going draws the canvas again: the view shows its picture.
TEST(CanvasRepaint, ASheetOverTheCanvasDrawsNoneOfIt) {
  StrokeWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    PixelGrid grid = font.glyph("a");
    grid.setInk(true, 4, 4);
    font.setGlyph(grid, "a");
  });
  world.settle();
  QWidget* viewport = world.canvas->host()->viewport();
  const QImage before = shownOnScreen(viewport);
  const long long drawn = world.canvas->viewAreaDrawn();
  ASSERT_GT(drawn, 0);
  SheetHost sheets(world.view.get());
  PaintRecorder recorder;
  const SheetHost::Dismiss dismiss = presentUnderlayPicker(sheets, world.view->session());
  world.settle();
  ASSERT_EQ(sheets.sheetCount(), 1);
  EXPECT_TRUE(recorder.painted[viewport].contains(viewport->rect().center()));
  EXPECT_EQ(world.canvas->viewAreaDrawn(), drawn);
  dismiss();
  world.settle();
  EXPECT_EQ(world.canvas->viewAreaDrawn(), drawn);
  EXPECT_EQ(shownOnScreen(viewport), before);
}

}  // namespace
}  // namespace kadrill
