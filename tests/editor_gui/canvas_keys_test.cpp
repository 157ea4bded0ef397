// The canvas by keys alone, under real key events on the offscreen platform: the editor's screen
// with the real canvas and inspector, wired as the app wires them. Tab reaches the canvas and the
// tools, the arrows move the cell cursor, Shift extends it, Space applies the tool as the pointer
// would, and assistive technology reads the glyph, the grid and the cursor's cell.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <tuple>

#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/chrome/editor_chrome.h"
#include "editor/editor_test_support.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "support/accessibility_events.h"
#include "ui/command_palette.h"
#include "ui/edit_menu.h"
#include "ui/focus_ring.h"

namespace kadrill {
namespace {

using test_support::gridFromRows;

// The start of every case: a ring of ink in an 8 × 10 grid.
const std::vector<std::string> ring = {"", "..###", "..#.#", "..###"};

struct KeysWorld : test_support::EditorWorld {
  explicit KeysWorld(bool withInspector = false) : EditorWorld(8, 10, 2) {
    changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, ring), "a"); });
    GlyphEditorView::Factories factories;
    factories.canvas = [this](GlyphEditorSession& session, QWidget* parent) { return canvas = new GlyphEditorCanvas(session, parent); };
    if (withInspector)
      factories.inspector = [this](GlyphEditorSession& session, QWidget* parent) {
        return inspector = new GlyphInspectorView(session, parent);
      };
    view = std::make_unique<GlyphEditorView>(GlyphEditorView::Services{*store, tools, clipboards, settings, scheduler, &palette},
                                             store->binding(id), "a", factories);
    QObject::connect(view.get(), &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
    if (inspector) {
      QObject::connect(view.get(), &GlyphEditorView::refreshed, inspector, &GlyphInspectorView::refresh);
      QObject::connect(inspector, &GlyphInspectorView::sessionChanged, view.get(), &GlyphEditorView::refresh);
    }
    edit = std::make_unique<EditMenu>(*view);
    view->resize(1240, 760);
    view->show();
    QApplication::setActiveWindow(view.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
  }
  void settle() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  }
  GlyphEditorSession& session() { return view->session(); }
  ZoomableScrollView* host() const { return canvas->host(); }

  // A key to whatever has the focus, as the window system delivers it.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
      settle();
    }
  }
  // Presses Tab until the widget has the focus; false when a whole round never reaches it.
  bool tabTo(QWidget* widget) {
    for (int i = 0; i < 200 && QApplication::focusWidget() != widget; ++i) press(Qt::Key_Tab);
    return QApplication::focusWidget() == widget;
  }
  // Tab from the toolbar into the canvas, which shows the cursor at its first place.
  void tabIntoCanvas() {
    view->toolbar()->nextButton()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(host()));
    ASSERT_TRUE(canvas->cursorShown());
  }
  // Picks a tool as a keyboard user does: Tab to its button, Space, Tab on to the canvas.
  void pickTool(EditorTool tool) {
    ASSERT_TRUE(tabTo(view->canvasSide()->dockRow()->toolButton(tool)));
    press(Qt::Key_Space);
    ASSERT_TRUE(tabTo(host()));
  }
  // From the cursor's first place, down the rows and then across the columns, or across first (so
  // that with Cut the left edge, or the top one, is the one crossed last); negative places step
  // left or up last.
  void walkTo(std::int64_t column, std::int64_t row, bool downLast = false) {
    const auto down = [&] { press(Qt::Key_Down, Qt::NoModifier, static_cast<int>(std::max<std::int64_t>(0, row))); };
    if (!downLast) down();
    press(Qt::Key_Right, Qt::NoModifier, static_cast<int>(std::max<std::int64_t>(0, column)));
    if (downLast) down();
    if (column < 0) press(Qt::Key_Left);
    if (row < 0) press(Qt::Key_Up);
  }

  // Where a point of the canvas lies in the host's viewport, worked out from the frame.
  QPoint onScreen(double canvasX, double canvasY) const {
    const CanvasLayout::Frame& frame = canvas->frame();
    return host()->contentToViewport(QPointF(frame.margin + canvasX, frame.margin + canvasY)).toPoint();
  }
  double offset(const std::vector<std::int64_t>& offsets, std::int64_t index) const {
    return static_cast<double>(offsets[static_cast<std::size_t>(index)]) * canvas->frame().scale;
  }
  // A point of a cell (its centre, or shares of the way across and down it), a grid
  // intersection, and the middle of a row's handle left of the grid.
  QPoint cellPoint(std::int64_t column, std::int64_t row, double across = 0.5, double down = 0.5) const {
    const CanvasLayout::Frame& f = canvas->frame();
    return onScreen(offset(f.metrics.columnOffsets, column) + across * 100 * f.scale,
                    offset(f.metrics.rowOffsets, row) + down * 100 * f.scale);
  }
  QPoint intersection(std::int64_t x, std::int64_t y) const {
    const CanvasLayout::Frame& f = canvas->frame();
    return onScreen(offset(f.metrics.columnOffsets, x), offset(f.metrics.rowOffsets, y));
  }
  QPoint rowHandle(std::int64_t row) const {
    const CanvasLayout::Frame& f = canvas->frame();
    return onScreen(-f.margin / 2, offset(f.metrics.rowOffsets, row) + 50 * f.scale);
  }

  // A press, moves through the points between in eight steps, and a release.
  void drag(QPoint from, QPoint to) {
    QWidget* viewport = host()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(viewport, from + (to - from) * step / 8);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    settle();
  }
  void click(QPoint at) { drag(at, at); }

  // What a tool's use can change: the stored glyph and grid, the path draft, the selection,
  // the area and the tools' orientations.
  struct Outcome {
    PixelGrid glyph;
    std::vector<std::int64_t> columnWeights;
    std::vector<std::int64_t> rowWeights;
    std::vector<GlyphHitTest::Lattice> draft;
    std::optional<GlyphSelection> selection;
    std::optional<CellRect> area;
    std::map<EditorTool, std::int64_t> rotations;
    std::size_t undoEntries = 0;
    bool operator==(const Outcome&) const = default;
  };
  Outcome outcome() {
    const PixelFontDocument document = font();
    const auto& state = session().state();
    return {document.glyph("a"), document.columnWeights,          document.rowWeights, state.pathDraft, state.selection, state.area,
            tools.rotations(),   state.history.undoEntries.size()};
  }

  CommandPalette palette;
  GlyphEditorCanvas* canvas = nullptr;
  GlyphInspectorView* inspector = nullptr;
  std::unique_ptr<GlyphEditorView> view;
  std::unique_ptr<EditMenu> edit;
};

std::vector<std::string> inkRows(const PixelGrid& grid) {
  std::vector<std::string> rows;
  for (std::int64_t y = 0; y < grid.height; ++y) {
    std::string row;
    for (std::int64_t x = 0; x < grid.width; ++x) row += grid.isInk(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(CanvasKeys, DrawsALetterByKeysAlone) {
  KeysWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(PixelGrid(8, 10), "a"); });
  world.settle();
  world.tabIntoCanvas();

  // The stem: one cell in, then Shift extends it down and Space paints it with the Square tool.
  world.press(Qt::Key_Right);
  world.press(Qt::Key_Down);
  world.press(Qt::Key_Down, Qt::ShiftModifier, 6);
  world.press(Qt::Key_Space);
  // The foot with the Line tool, dragged out by Shift and the arrows.
  world.pickTool(EditorTool::line);
  world.press(Qt::Key_Right);
  world.press(Qt::Key_Right, Qt::ShiftModifier, 3);
  world.press(Qt::Key_Space);
  // A quarter circle on the top of the stem, turned once by Space on itself.
  world.pickTool(EditorTool::quarter);
  world.press(Qt::Key_Left, Qt::NoModifier, 4);
  world.press(Qt::Key_Up, Qt::NoModifier, 6);
  world.press(Qt::Key_Space);
  world.press(Qt::Key_Space);
  const std::vector<std::string> letter = {"........", ".#......", ".#......", ".#......", ".#......",
                                           ".#......", ".#......", ".#####..", "........", "........"};
  EXPECT_EQ(inkRows(world.font().glyph("a")), letter);
  EXPECT_EQ(world.font().glyph("a").style(1, 1), world.tools.styleForTool(EditorTool::quarter).value());
  EXPECT_EQ(world.tools.styleForTool(EditorTool::quarter)->rawValue, 4);  // turned to south-east

  // Undo goes back a gesture at a time, as after the pointer: the two quarter presses, then the foot.
  world.press(Qt::Key_Z, Qt::ControlModifier, 3);
  std::vector<std::string> stem = letter;
  stem[7] = ".#......";
  EXPECT_EQ(inkRows(world.font().glyph("a")), stem);
  world.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(inkRows(world.font().glyph("a")), letter);
}

TEST(CanvasKeys, SpaceAppliesEachToolAsTheClickOrDragThere) {
  struct Case {
    const char* what;
    EditorTool tool;
    std::pair<std::int64_t, std::int64_t> at;                   // a cell, an intersection with Path, (-1, row) a row handle
    std::optional<std::pair<std::int64_t, std::int64_t>> from;  // with Shift: the drag's start
  };
  const std::vector<Case> cases = {
      {"Square on an empty cell", EditorTool::toggle, {3, 2}, {}},
      {"Square on ink", EditorTool::toggle, {2, 1}, {}},
      {"Square down a column", EditorTool::toggle, {6, 4}, std::pair{6, 1}},
      {"Round", EditorTool::round, {5, 5}, {}},
      {"Chamfer on ink", EditorTool::chamfer, {4, 3}, {}},
      {"Quarter on ink", EditorTool::quarter, {2, 1}, {}},
      {"Quarter over an area", EditorTool::quarter, {3, 8}, std::pair{1, 6}},
      {"Triangle", EditorTool::triangle, {1, 1}, {}},
      {"Half circle", EditorTool::half, {6, 6}, {}},
      {"Concave", EditorTool::inverted, {4, 1}, {}},
      {"Erase", EditorTool::erase, {3, 1}, {}},
      {"Line, one cell", EditorTool::line, {6, 6}, {}},
      {"Line", EditorTool::line, {5, 9}, std::pair{1, 6}},
      {"Path, a point of the draft", EditorTool::stroke, {2, 2}, {}},
      {"Path, dragged", EditorTool::stroke, {4, 3}, std::pair{1, 1}},
      {"Cut a left edge", EditorTool::cut, {3, 1}, {}},
      {"Cut a top edge", EditorTool::cut, {2, 2}, {}},
      {"Select an inked cell", EditorTool::select, {2, 1}, {}},
      {"Select an area", EditorTool::select, {6, 7}, std::pair{5, 5}},
      {"Stretch grid on a cell", EditorTool::raster, {3, 2}, {}},
      {"Stretch grid on a row's handle", EditorTool::raster, {-1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysWorld pointer;
    pointer.tools.setTool(c.tool);
    pointer.settle();
    const KeysWorld::Outcome before = pointer.outcome();
    const auto point = [&](std::pair<std::int64_t, std::int64_t> at) {
      const auto [x, y] = at;
      if (c.tool == EditorTool::stroke) return pointer.intersection(x, y);
      if (x < 0) return pointer.rowHandle(y);
      // Cut clicks near the edge it cuts: the one the keys cross last.
      if (c.tool == EditorTool::cut && x == 2) return pointer.cellPoint(x, y, 0.5, 0.15);
      return pointer.cellPoint(x, y, c.tool == EditorTool::cut ? 0.15 : 0.5);
    };
    if (c.from) {
      pointer.drag(point(*c.from), point(c.at));
    } else {
      pointer.click(point(c.at));
    }
    ASSERT_NE(pointer.outcome(), before) << "the pointer changed nothing";

    KeysWorld keys;
    keys.tools.setTool(c.tool);
    keys.tabIntoCanvas();
    if (c.from) {
      keys.walkTo(c.from->first, c.from->second);
      const auto [x, y] = c.at;
      keys.press(x > c.from->first ? Qt::Key_Right : Qt::Key_Left, Qt::ShiftModifier, static_cast<int>(std::abs(x - c.from->first)));
      keys.press(y > c.from->second ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier, static_cast<int>(std::abs(y - c.from->second)));
    } else {
      keys.walkTo(c.at.first, c.at.second, c.tool == EditorTool::cut && c.at.first == 2);
    }
    keys.press(Qt::Key_Space);
    EXPECT_EQ(keys.outcome(), pointer.outcome());
  }
}

TEST(CanvasKeys, TheArrowsStepThroughTheGlyphsUntilTheCursorIsTakenUp) {
  KeysWorld world;
  world.host()->setFocus(Qt::OtherFocusReason);  // as when the editor opens
  world.settle();
  // The cursor shows as the focus ring around its cell: in the ring's colour just right of it.
  const auto ringedRightOf = [&](std::int64_t column, std::int64_t row) {
    const QImage shown = world.host()->viewport()->grab().toImage();
    const QPoint edge = world.cellPoint(column, row, 1, 0.5);
    const QColor ring = focusRingColor(world.host()->palette());
    for (int dx = 1; dx <= 4; ++dx) {
      const QColor pixel = shown.pixelColor(edge.x() + dx, edge.y());
      if (std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) + std::abs(pixel.blue() - ring.blue()) < 60)
        return true;
    }
    return false;
  };
  EXPECT_FALSE(world.canvas->cursorShown());
  EXPECT_FALSE(ringedRightOf(0, 0));
  world.press(Qt::Key_Right);
  EXPECT_EQ(world.session().state().character, "b");
  // Down takes the cursor up: from now on the arrows move it, and the glyph stays.
  world.press(Qt::Key_Down);
  EXPECT_TRUE(world.canvas->cursorShown());
  EXPECT_TRUE(ringedRightOf(0, 1));
  EXPECT_FALSE(ringedRightOf(0, 2));
  world.press(Qt::Key_Right);
  EXPECT_EQ(world.session().state().character, "b");
  EXPECT_EQ(world.canvas->cursor().place(), (CanvasCursor::Place{1, 1}));
  // The first Space only shows the cursor; Escape lets an extension go.
  KeysWorld fresh;
  fresh.host()->setFocus(Qt::OtherFocusReason);
  fresh.press(Qt::Key_Space);
  EXPECT_TRUE(fresh.canvas->cursorShown());
  EXPECT_EQ(fresh.font().glyph("a"), gridFromRows(8, 10, ring));
  fresh.press(Qt::Key_Down, Qt::ShiftModifier);
  fresh.press(Qt::Key_Escape);
  EXPECT_EQ(fresh.canvas->cursor().anchor(), std::nullopt);
  // The canvas's own keys keep working, and a press of the pointer gives the arrows back.
  fresh.tools.setTool(EditorTool::select);
  fresh.press(Qt::Key_A, Qt::ControlModifier);
  fresh.scheduler.advance(0);
  EXPECT_EQ(fresh.session().state().area, (CellRect{0, 0, 8, 10}));
  fresh.press(Qt::Key_Backspace);
  EXPECT_TRUE(fresh.font().glyph("a").isEmpty());
  fresh.click(fresh.cellPoint(7, 9));
  EXPECT_FALSE(fresh.canvas->cursorShown());
  fresh.press(Qt::Key_Right);
  EXPECT_EQ(fresh.session().state().character, "b");
}

// Magnified, the canvas scrolls so that the cursor stays in view as the arrows move it.
TEST(CanvasKeys, TheCursorStaysInViewWhenMagnified) {
  KeysWorld world;
  world.tabIntoCanvas();
  world.press(Qt::Key_Equal, Qt::ControlModifier, 4);
  ASSERT_GT(world.host()->shownMagnification(), 3);
  const QRect port = world.host()->viewport()->rect();
  for (const auto& [key, times, column, row] : {std::tuple{Qt::Key_Down, 9, 0, 9}, std::tuple{Qt::Key_Right, 7, 7, 9},
                                                std::tuple{Qt::Key_Up, 9, 7, 0}, std::tuple{Qt::Key_Left, 7, 0, 0}}) {
    world.press(key, Qt::NoModifier, times);
    ASSERT_EQ(world.canvas->cursor().place(), (CanvasCursor::Place{column, row}));
    EXPECT_TRUE(port.contains(world.cellPoint(column, row, 0.05, 0.05))) << column << "," << row;
    EXPECT_TRUE(port.contains(world.cellPoint(column, row, 0.95, 0.95))) << column << "," << row;
  }
}

// The cursor shows on ink of any colour: on a cell of a palette colour next to the accent, among
// cells of that colour, a line inside its edge stands out from the ink.
TEST(CanvasKeys, TheCursorShowsOnInkOfTheAccentsColour) {
  KeysWorld world;
  const QColor accent = focusRingColor(world.host()->palette());
  world.changeOutside([&accent](PixelFontDocument& font) {
    font.palette = {PixelColor(static_cast<std::uint8_t>(accent.red()), static_cast<std::uint8_t>(accent.green()),
                               static_cast<std::uint8_t>(accent.blue()))};
    PixelGrid grid = gridFromRows(8, 10, {"", "#####", "#####", "#####"});
    for (std::int64_t y = 1; y <= 3; ++y)
      for (std::int64_t x = 0; x < 5; ++x) grid.setColor(1, x, y);
    font.setGlyph(grid, "a");
  });
  world.settle();
  world.tabIntoCanvas();
  world.walkTo(2, 2);
  ASSERT_EQ(world.canvas->cursor().place(), (CanvasCursor::Place{2, 2}));
  const QImage shown = world.host()->viewport()->grab().toImage();
  // Just inside each edge of the cell, and just outside it over the cell beside it.
  const auto standsOut = [&](QPoint at) {
    const QColor pixel = shown.pixelColor(at);
    return std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) + std::abs(pixel.blue() - accent.blue()) > 200;
  };
  const auto anyInside = [&](QPoint edge, QPoint inward) {
    for (int step = 1; step <= 3; ++step)
      if (standsOut(edge + step * inward)) return true;
    return false;
  };
  EXPECT_TRUE(anyInside(world.cellPoint(2, 2, 1, 0.5), QPoint(-1, 0))) << "right edge";
  EXPECT_TRUE(anyInside(world.cellPoint(2, 2, 0, 0.5), QPoint(1, 0))) << "left edge";
  EXPECT_TRUE(anyInside(world.cellPoint(2, 2, 0.5, 0), QPoint(0, 1))) << "top edge";
  EXPECT_TRUE(anyInside(world.cellPoint(2, 2, 0.5, 1), QPoint(0, -1))) << "bottom edge";
}

// A cell's description says what it holds beyond its ink: its shape and its palette colour.
TEST(CanvasKeys, TheCursorsCellIsDescribedWithItsShapeAndColour) {
  test_support::AccessibilityEvents events;
  KeysWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    font.palette = {PixelColor(0x09, 0x00, 0xFF)};
    PixelGrid grid = font.glyph("a");
    grid.setStyle(PixelStyle::round().rawValue, 2, 1);
    grid.setStyle(PixelStyle::quarterCircle(PixelCorner::sw).rawValue, 4, 1);
    grid.setColor(1, 3, 1);
    grid.setColor(1, 4, 1);
    font.setGlyph(grid, "a");
  });
  world.settle();
  world.tabIntoCanvas();
  world.walkTo(2, 1);
  events.heard.clear();
  world.press(Qt::Key_Right, Qt::NoModifier, 2);
  world.press(Qt::Key_Left, Qt::NoModifier, 2);
  EXPECT_EQ(events.descriptions(world.host()),
            (std::vector<std::string>{"Column 4, row 2, inked, colour 1 #0900FF",
                                      "Column 5, row 2, inked, quarter circle south-west, colour 1 #0900FF",
                                      "Column 4, row 2, inked, colour 1 #0900FF", "Column 3, row 2, inked, round"}));
}

// What assistive technology hears: a canvas named by the glyph and its grid, whose description is
// the cursor's cell, sent anew as the cursor moves and as the cell changes.
TEST(CanvasKeys, TheCanvasNamesItsGlyphAndDescribesTheCursorsCell) {
  test_support::AccessibilityEvents events;
  KeysWorld world;
  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(world.host());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->role(), QAccessible::Canvas);
  EXPECT_EQ(canvas->text(QAccessible::Name), "Glyph a, 8 by 10 grid");
  world.tabIntoCanvas();
  EXPECT_TRUE(events.contains(world.host(), QAccessible::Focus));
  events.heard.clear();
  world.walkTo(2, 1);
  world.press(Qt::Key_Right);
  world.press(Qt::Key_Space);
  EXPECT_EQ(events.descriptions(world.host()),
            (std::vector<std::string>{"Column 1, row 2, empty", "Column 2, row 2, empty", "Column 3, row 2, inked",
                                      "Column 4, row 2, inked", "Column 4, row 2, empty"}));
  // Moving through the glyphs renames the canvas.
  world.press(Qt::Key_Tab, Qt::ShiftModifier);  // back to the navigator's next button
  ASSERT_EQ(QApplication::focusWidget(), world.view->toolbar()->nextButton());
  world.press(Qt::Key_Space);
  EXPECT_EQ(canvas->text(QAccessible::Name), "Glyph b, 8 by 10 grid");
  EXPECT_TRUE(events.contains(world.host(), QAccessible::NameChanged));
}

// Tab goes through the toolbar, the canvas, the tools, the zoom and the proof toggle, then the
// inspector, and stops only where something is shown.
TEST(CanvasKeys, TheEditorsTabOrder) {
  KeysWorld world(true);
  GlyphEditorView& view = *world.view;
  // The way back that the application puts first into the toolbar, and a colour, whose swatches
  // come after the tools, come after the editor was made; the colour while it shows.
  auto* back = new QAction(QStringLiteral("Back"), &view);
  view.toolbar()->insertAction(view.toolbar()->actions().first(), back);
  view.hide();
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  world.settle();
  world.changeOutside([](PixelFontDocument& font) { font.palette = {PixelColor(0xFF, 0x3B, 0x30)}; });
  world.settle();
  ASSERT_EQ(view.canvasSide()->dockRow()->swatchButtons().size(), 2u);
  world.host()->setFocus(Qt::OtherFocusReason);
  world.settle();
  std::vector<QWidget*> stops;
  for (int i = 0; i < 300; ++i) {
    world.press(Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (focus == world.host()) break;
    ASSERT_NE(focus, nullptr);
    stops.push_back(focus);
  }
  ASSERT_FALSE(stops.empty());
  for (QWidget* stop : stops) {
    SCOPED_TRACE(stop->metaObject()->className() + (" " + stop->objectName().toStdString()));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_GT(stop->width(), 0);
    EXPECT_GT(stop->height(), 0);
    EXPECT_TRUE(view.isAncestorOf(stop));
  }
  // The parts of the editor in reading order (Zoom out is off at 100 %), the colours after the
  // tools.
  std::vector<QWidget*> expected;
  for (const EditorTool tool : {EditorTool::toggle, EditorTool::round, EditorTool::chamfer, EditorTool::quarter, EditorTool::triangle,
                                EditorTool::half, EditorTool::inverted, EditorTool::erase, EditorTool::line, EditorTool::stroke,
                                EditorTool::cut, EditorTool::select, EditorTool::raster})
    expected.push_back(view.canvasSide()->dockRow()->toolButton(tool));
  for (EditorChromeButton* swatch : view.canvasSide()->dockRow()->swatchButtons()) expected.push_back(swatch);
  for (QWidget* widget : {static_cast<QWidget*>(view.canvasSide()->dockRow()->zoomPercentButton()),
                          static_cast<QWidget*>(view.canvasSide()->dockRow()->zoomInButton()),
                          static_cast<QWidget*>(view.canvasSide()->dockRow()->proofToggle())})
    expected.push_back(widget);
  ASSERT_GE(stops.size(), expected.size() + 4);
  EXPECT_EQ(std::vector<QWidget*>(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // Then the inspector, and the toolbar (the way back and the navigator) last, just before the
  // canvas again.
  const std::vector<QWidget*> toolbar = {view.toolbar()->widgetForAction(back), view.toolbar()->previousButton(),
                                         view.toolbar()->positionButton(), view.toolbar()->nextButton()};
  EXPECT_EQ(std::vector<QWidget*>(stops.end() - 4, stops.end()), toolbar);
  const auto inInspector = [&](QWidget* widget) { return world.inspector->isAncestorOf(widget); };
  EXPECT_TRUE(std::all_of(stops.begin() + static_cast<std::ptrdiff_t>(expected.size()), stops.end() - 4, inInspector));
  EXPECT_GT(std::count_if(stops.begin(), stops.end(), inInspector), 0);
}

// In a window with controls before and after the editor, Tab from before it comes in at the
// editor's first stop (the way back) and Shift+Tab from after it at its last, wherever the
// window's focus chain would come in.
TEST(CanvasKeys, TabFromElsewhereInTheWindowComesInAtTheEditorsEnds) {
  KeysWorld world(true);
  GlyphEditorView& view = *world.view;
  QWidget window;
  auto* before = new QLineEdit(&window);
  // The world keeps the editor: the window gives it back before it goes.
  struct Lent {
    QWidget* view;
    ~Lent() { view->setParent(nullptr); }
  } lent{&view};
  view.setParent(&window);
  auto* after = new QLineEdit(&window);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(before);
  column->addWidget(&view, 1);
  column->addWidget(after);
  auto* back = new QAction(QStringLiteral("Back"), &view);
  view.toolbar()->insertAction(view.toolbar()->actions().first(), back);
  window.resize(1240, 860);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  world.settle();
  QWidget* first = view.toolbar()->widgetForAction(back);
  // The editor's last stop: the inspector's last control, where Tab from inside leaves the editor.
  QWidget* last = nullptr;
  first->setFocus(Qt::OtherFocusReason);
  for (int i = 0; i < 300 && view.isAncestorOf(QApplication::focusWidget()); ++i) {
    last = QApplication::focusWidget();
    world.press(Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), after);
  ASSERT_TRUE(last && world.inspector->isAncestorOf(last));
  before->setFocus(Qt::OtherFocusReason);
  world.press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), first);
  after->setFocus(Qt::OtherFocusReason);
  world.press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), last);
}

}  // namespace
}  // namespace kadrill
