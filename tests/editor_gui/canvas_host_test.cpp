// The canvas host and the editing canvas under real Qt events on the offscreen platform: where
// pointer reports land at every magnification, which keys reach the editor, when a pinch writes
// the zoom, the weight handles as assistive technology sees them, and one real edit.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_test_support.h"

namespace kadrill {
namespace {

// One call of the drag handler. A press arrives with ended false and the release with ended true.
struct Report {
  QPointF point;
  bool ended = false;
  DragKeys keys;
};

// A host of 200 × 200 content points in a parent that records the keys passed on to it.
class KeyRecorder : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // QTest sends a press of Ctrl itself before a key clicked with that modifier, which would
    // otherwise stand in the list beside the keys under test.
    if (event->key() != Qt::Key_Control) keys.push_back(event->key());
  }
};

struct Host {
  KeyRecorder parent;
  // The parent owns the view and deletes it, so there is no delete here. The parent must be
  // declared first, as its address is used to make the view.
  ZoomableScrollView* view = new ZoomableScrollView(&parent);
  double zoom = 1;
  std::vector<double> writes;
  std::vector<Report> reports;

  Host() {
    // View and content have the same size, so at zoom 1 a point of the viewport is the same point
    // of the content.
    parent.resize(200, 200);
    view->setGeometry(0, 0, 200, 200);
    view->setContentSize(QSizeF(200, 200));
    view->setRange(1, 8);
    // The getter lets the view read the zoom. The setter stores a value and logs it, so writes
    // holds just what the view wrote back, not what a test assigns to zoom itself.
    view->setMagnificationBinding({[this] { return zoom; },
                                   [this](double value) {
                                     zoom = value;
                                     writes.push_back(value);
                                   }});
    view->setOnDrag([this](QPointF point, bool ended, DragKeys keys) { reports.push_back({point, ended, keys}); });
    parent.show();
  }

  // Sends one step of a two-finger gesture at the middle of the viewport. For a zoom step the
  // value is the relative change, while begin and end carry 0. sendEvent returns after the event
  // was handled, so a test can check the result at once.
  void pinch(Qt::NativeGestureType type, double value = 0) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(100, 100), QPointF(100, 100),
                              view->viewport()->mapToGlobal(QPointF(100, 100)), value, QPointF());
    QApplication::sendEvent(view->viewport(), &event);
  }
};

TEST(ZoomableScrollView, AClickReportsPressAndReleaseAtOnePoint) {
  Host host;
  QTest::mouseClick(host.view->viewport(), Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, QPoint(30, 40));
  // Press and release without a move between them make exactly two reports. The count is asserted
  // because the lines below index into the list.
  ASSERT_EQ(host.reports.size(), 2u);
  EXPECT_EQ(host.reports[0].point, QPointF(30, 40));
  EXPECT_FALSE(host.reports[0].ended);
  EXPECT_EQ(host.reports[1].point, QPointF(30, 40));
  EXPECT_TRUE(host.reports[1].ended);
  EXPECT_EQ(host.reports[1].keys, (DragKeys{true, true}));
  EXPECT_EQ(host.parent.focusWidget(), host.view);  // a press takes the keys

  host.reports.clear();
  // With Alt alone only the first flag is set, which tells the two flags apart: the first is Alt,
  // the second Shift.
  QTest::mouseClick(host.view->viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
  EXPECT_EQ(host.reports.at(0).keys, (DragKeys{true, false}));
}

TEST(ZoomableScrollView, ReportsAreInUnmagnifiedContentPoints) {
  Host host;
  host.zoom = 2;
  host.view->followBinding();
  EXPECT_DOUBLE_EQ(host.view->shownMagnification(), 2);
  // Both bars go to the start so that the scroll position adds nothing: viewport point 20 at zoom
  // 2 is content point 10.
  host.view->horizontalScrollBar()->setValue(0);
  host.view->verticalScrollBar()->setValue(0);
  QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(host.reports.at(0).point, QPointF(10, 10));
  // Scrolled, the same content point is reported wherever it shows.
  host.view->horizontalScrollBar()->setValue(50);
  host.reports.clear();
  QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, QPoint(30, 20));
  // Scrolled by 50, viewport x 30 lies 80 magnified points into the content, and 80 / 2 is 40. The
  // vertical bar is still at 0, so y is 20 / 2.
  EXPECT_EQ(host.reports.at(0).point, QPointF(40, 10));
  EXPECT_TRUE(host.writes.empty());  // following the binding writes nothing back

  // A value within 0.001 of the shown one leaves the view alone.
  host.zoom = 2.0005;
  // The values differ by 0.0005 only. The scroll position is checked too, since applying the zoom
  // again could move it.
  host.view->followBinding();
  EXPECT_DOUBLE_EQ(host.view->shownMagnification(), 2);
  EXPECT_EQ(host.view->horizontalScrollBar()->value(), 50);
}

TEST(ZoomableScrollView, APinchWritesTheZoomOnceWhenItEndsAndTheWheelAtEachTurn) {
  Host host;
  host.pinch(Qt::BeginNativeGesture);
  // Each step multiplies the shown zoom by 1 plus its value: 1 × 2 = 2, then 2 × 1.6 = 3.2. The
  // binding hears nothing until the gesture ends.
  host.pinch(Qt::ZoomNativeGesture, 1.0);
  host.pinch(Qt::ZoomNativeGesture, 0.6);
  EXPECT_DOUBLE_EQ(host.view->shownMagnification(), 3.2);
  EXPECT_TRUE(host.writes.empty());
  host.pinch(Qt::EndNativeGesture);
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_NEAR(host.writes[0], 3.2, 1e-9);

  // The zoom stays within 1…8.
  host.pinch(Qt::BeginNativeGesture);
  // 3.2 × 6 would be 19.2 and is held at 8. The next pinch starts from there, and 8 × 0.01 = 0.08
  // is held at 1.
  host.pinch(Qt::ZoomNativeGesture, 5);
  host.pinch(Qt::EndNativeGesture);
  host.pinch(Qt::BeginNativeGesture);
  host.pinch(Qt::ZoomNativeGesture, -0.99);
  host.pinch(Qt::EndNativeGesture);
  // One write for each of the three pinches. The held values are the exact ends of the range, so
  // they are compared without a tolerance.
  ASSERT_EQ(host.writes.size(), 3u);
  EXPECT_EQ(host.writes[1], 8);
  EXPECT_EQ(host.writes[2], 1);

  // Each turn of the wheel with Ctrl writes at once, like a zoom button.
  const QPointF at(100, 100);
  // An angle of 120 is one notch of a common wheel. Three writes are already there from the
  // pinches, so the turns must bring the count to 4 and then 5.
  for (int i = 0; i < 2; ++i) {
    QWheelEvent wheel(at, host.view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host.view->viewport(), &wheel);
    ASSERT_EQ(host.writes.size(), 4u + static_cast<std::size_t>(i));
    EXPECT_DOUBLE_EQ(host.writes.back(), host.view->shownMagnification());
  }
  // The last pinch left the zoom at 1, so two turns of a tenth each give 1.1 × 1.1.
  EXPECT_NEAR(host.writes.back(), 1.21, 1e-9);
}

TEST(ZoomableScrollView, AWheelNotchScrollsAsFarAsInAScrollArea) {
  Host host;
  host.zoom = 6;
  host.view->followBinding();
  // A plain scroll area starts at the top left, so the view must start there as well for the
  // positions to be comparable.
  host.view->verticalScrollBar()->setValue(0);
  host.view->horizontalScrollBar()->setValue(0);
  // The same notch over a plain scroll area of the same size and a taller content.
  QScrollArea area;
  area.resize(200, 200);
  auto* content = new QWidget;
  // The same extent as the view's content at zoom 6: 200 × 6 = 1200. The scroll area takes
  // ownership of the widget through setWidget.
  content->setFixedSize(1200, 1200);
  area.setWidget(content);
  area.show();
  // The pixel delta is left empty, so the event looks like that of a notched wheel and the
  // distance has to come from the angle.
  const auto notch = [](QWidget* port, QPoint angle) {
    const QPointF at(100, 100);
    QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &wheel);
  };
  // Down first, then right. Both widgets get the same events, and the bars are compared after both
  // turns.
  for (const QPoint angle : {QPoint(0, -120), QPoint(-120, 0)}) {
    SCOPED_TRACE(angle.x());
    notch(host.view->viewport(), angle);
    notch(area.viewport(), angle);
  }
  EXPECT_EQ(host.view->verticalScrollBar()->value(), area.verticalScrollBar()->value());
  EXPECT_EQ(host.view->horizontalScrollBar()->value(), area.horizontalScrollBar()->value());
  // The comparison above would also hold if neither had moved, so a least distance is required:
  // three lines of 20 pixels each.
  EXPECT_GE(host.view->verticalScrollBar()->value(), 3 * 20) << "three lines, not three pixels";
  EXPECT_DOUBLE_EQ(host.view->shownMagnification(), 6) << "a plain wheel only scrolls";
  EXPECT_TRUE(host.reports.empty());
}

TEST(ZoomableScrollView, CanvasKeysGoToTheEditorAndTheRestPassOn) {
  Host host;
  int deletes = 0, escapes = 0, selectAlls = 0;
  host.view->setFocus();
  // Without a delete action Delete passes on like every other key.
  QTest::keyClick(host.view, Qt::Key_Delete);
  EXPECT_EQ(host.parent.keys, (std::vector<int>{Qt::Key_Delete}));

  // The actions are set only after the first Delete, so that one key shows the case without a
  // handler.
  host.view->setOnDelete([&] { ++deletes; });
  host.view->setOnEscape([&] { ++escapes; });
  host.view->setOnSelectAll([&] { ++selectAlls; });
  QTest::keyClick(host.view, Qt::Key_Delete);
  QTest::keyClick(host.view, Qt::Key_Backspace);
  QTest::keyClick(host.view, Qt::Key_Escape);
  QTest::keyClick(host.view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(host.view, Qt::Key_Left);
  QTest::keyClick(host.view, Qt::Key_R);
  // Delete and Backspace share one action, hence two calls.
  EXPECT_EQ(deletes, 2);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(selectAlls, 1);
  // The first Delete is from before the action was set. Keys that were handled do not show up
  // here, so they stopped at the view.
  EXPECT_EQ(host.parent.keys, (std::vector<int>{Qt::Key_Delete, Qt::Key_Left, Qt::Key_R}));
}

// ---- the editing canvas

struct Editor {
  // The order of the members is needed: the session is opened from the world and the canvas is
  // built on the session. They are destroyed the other way round, so the canvas goes first.
  test_support::EditorWorld world{8, 10, 2};
  std::unique_ptr<GlyphEditorSession> session = world.open("a");
  GlyphEditorCanvas canvas{*session};

  Editor() {
    canvas.resize(500, 500);
    canvas.show();
  }
  // Takes a point measured from the grid's corner, as the tools see it, and adds the margin around
  // the grid to get the content point, which the host then maps to its viewport.
  QPoint contentPoint(double canvasX, double canvasY) {
    const CanvasLayout::Frame& frame = canvas.frame();
    return canvas.host()->contentToViewport(QPointF(canvasX + frame.margin, canvasY + frame.margin)).toPoint();
  }
};

TEST(GlyphEditorCanvas, AClickWithSquareDrawsOneCellAsOneEdit) {
  Editor editor;
  // The whole grid is fitted: ten rows of 100 units into 500 points give 0.5, less than the 0.625
  // the width would allow. The 50-point cells in the click below rest on this.
  ASSERT_DOUBLE_EQ(editor.canvas.frame().scale, 0.5);
  const std::size_t entries = editor.session->state().history.undoEntries.size();
  // The middle of column 2, row 3, at canvas point (125, 175).
  QTest::mouseClick(editor.canvas.host()->viewport(), Qt::LeftButton, {}, editor.contentPoint(2 * 50 + 25, 3 * 50 + 25));
  EXPECT_TRUE(editor.session->state().grid.isInk(2, 3));
  EXPECT_EQ(editor.world.font().glyph("a").inkBounds()->minX, 2);
  EXPECT_EQ(editor.session->state().history.undoEntries.size(), entries + 1);
  // The whole grid is counted, so a second cell inked by the release or by a wrong mapping would
  // be noticed.
  int inked = 0;
  for (std::int64_t y = 0; y < 10; ++y)
    for (std::int64_t x = 0; x < 8; ++x) inked += editor.world.font().glyph("a").isInk(x, y) ? 1 : 0;
  EXPECT_EQ(inked, 1);
}

TEST(GlyphEditorCanvas, StretchGridLeavesABandForAccessibleHandles) {
  Editor editor;
  // The weight comes first and the column index second: column 0 gets weight 2.
  editor.world.changeOutside([](PixelFontDocument& font) { font.setColumnWeight(2, 0); });
  editor.world.tools.setTool(EditorTool::raster);
  EXPECT_DOUBLE_EQ(editor.canvas.frame().margin, 26);
  // The canvas shrank into its new frame and fits it whole: no scroll bars take room.
  EXPECT_EQ(editor.canvas.host()->viewport()->size(), editor.canvas.host()->size());
  const auto handles = editor.canvas.weightHandleWidgets();
  // The handles of the 8 columns come first and those of the 10 rows after them, so index 8 is the
  // first row. The count is asserted before anything is indexed.
  ASSERT_EQ(handles.size(), 8u + 10u);

  // This switch holds for the whole process, so it is turned off again at the end of the test.
  QAccessible::setActive(true);
  QAccessibleInterface* column = QAccessible::queryAccessibleInterface(handles[0]);
  ASSERT_NE(column, nullptr);
  // Spoken names count from 1 while the indexes count from 0.
  EXPECT_EQ(column->text(QAccessible::Name), "Column 1 width");
  EXPECT_EQ(column->text(QAccessible::Value), "2 of 4");
  EXPECT_EQ(column->childCount(), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(handles[8])->text(QAccessible::Name), "Row 1 height");
  QAccessibleActionInterface* actions = column->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));

  const std::size_t entries = editor.session->state().history.undoEntries.size();
  // One increase moves the weight from 2 to 3 in the font and leaves a single undo entry, like an
  // edit by the pointer.
  actions->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(editor.world.font().columnWeights[0], 3);
  EXPECT_EQ(editor.session->state().history.undoEntries.size(), entries + 1);
  // The handles are asked for again after the change, so the check does not depend on the earlier
  // widgets still being there.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(editor.canvas.weightHandleWidgets()[0])->text(QAccessible::Value), "3 of 4");
  editor.session->undo();
  editor.canvas.refresh();
  EXPECT_EQ(editor.world.font().columnWeights[0], 2);

  editor.world.changeOutside([](PixelFontDocument& font) { font.setColumnWeight(4, 0); });
  // Counted after the outside change to weight 4, the highest, so that only the action below could
  // add an entry. An increase at the limit changes neither the weight nor the history.
  const std::size_t before = editor.session->state().history.undoEntries.size();
  QAccessible::queryAccessibleInterface(editor.canvas.weightHandleWidgets()[0])
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(editor.session->state().history.undoEntries.size(), before);
  EXPECT_EQ(editor.world.font().columnWeights[0], 4);

  // A press over a handle goes through it to the drag handling: a click there steps the weight.
  const RectF body = editor.canvas.weightHandleWidgets()[1]->handle().body;
  const QPoint onHandle = editor.canvas.host()->contentToViewport(QPointF(body.midX(), body.midY())).toPoint();
  // Makes sure the click really lands where the handle lies. Otherwise the step of the weight
  // would say nothing about a press passing through it.
  EXPECT_TRUE(editor.canvas.weightHandleWidgets()[1]->geometry().contains(onHandle));
  QTest::mouseClick(editor.canvas.host()->viewport(), Qt::LeftButton, {}, onHandle);
  EXPECT_EQ(editor.world.font().columnWeights[1], 2);

  // The handles are for the stretch grid only.
  editor.world.tools.setTool(EditorTool::toggle);
  // Leaving the tool must take back the band as well as the handles, and the host must again show
  // the canvas without scroll bars.
  EXPECT_TRUE(editor.canvas.weightHandleWidgets().empty());
  EXPECT_DOUBLE_EQ(editor.canvas.frame().margin, 0);
  EXPECT_EQ(editor.canvas.host()->viewport()->size(), editor.canvas.host()->size());
  QAccessible::setActive(false);
}

}  // namespace
}  // namespace kadrill
