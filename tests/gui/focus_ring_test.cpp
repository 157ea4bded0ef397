// The application's focus ring as a window shows it: drawn where the focused control is now and in
// the colours of its palette now, however often it was drawn before.

#include "ui/focus_ring.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/event_count.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

// Pixels of the column `x` of the window, from `top` to `bottom`, near `colour`.
int pixelsNear(const QImage& image, int x, int top, int bottom, const QColor& colour) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    const QColor at = image.pixelColor(x, y);
    if (std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green()) + std::abs(at.blue() - colour.blue()) < 60) ++count;
  }
  return count;
}

QPalette paletteOf(bool dark) {
  QPalette palette;
  palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
  palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
  palette.setColor(QPalette::Base, dark ? QColor(20, 20, 20) : Qt::white);
  palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
  return palette;
}

// Shows the window, makes it the active one and gives the control the keyboard, as a Tab would.
void showWithFocusOn(QWidget& window, QWidget* control) {
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  control->setFocus(Qt::TabFocusReason);
  QTest::qWait(0);
}

TEST(FocusRing, FollowsTheControlsSizeAndPaletteAfterItWasDrawn) {
  QWidget window;
  window.resize(400, 200);
  window.setPalette(paletteOf(false));
  auto* button = new QPushButton(QStringLiteral("Kestrel"), &window);
  button->setGeometry(40, 60, 100, 40);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, button));
  ASSERT_NE(focusRingOf(&window), nullptr);

  // The ring's middle lies two pixels outside the control's right edge.
  const auto ringColumn = [button] { return button->geometry().right() + 2; };
  const QColor light = focusRingColor(button->palette());
  QImage shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, light), 15);

  // Drawn again and again (as under a canvas that redraws), then the control grows.
  for (int redraw = 0; redraw < 3; ++redraw) window.grab();
  button->resize(220, 40);
  QTest::qWait(0);
  shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, light), 15);
  EXPECT_EQ(pixelsNear(shown, 142, 70, 90, light), 0) << "the ring stayed where the control's edge was";

  // Same place and size, other colours.
  window.setPalette(paletteOf(true));
  const QColor dark = focusRingColor(button->palette());
  ASSERT_NE(dark, light);
  shown = window.grab().toImage();
  EXPECT_GT(pixelsNear(shown, ringColumn(), 70, 90, dark), 15);
  EXPECT_EQ(pixelsNear(shown, ringColumn(), 70, 90, light), 0);
}

// The ring around a large control (a canvas) shows exactly as the whole ring stroked at once
// would, laid over the window within the ring's band, before and after the control moves.
TEST(FocusRing, AroundALargeControlShowsTheWholeRingStroked) {
  QWidget window;
  window.resize(500, 400);
  window.setPalette(paletteOf(false));
  auto* canvas = new QPushButton(QStringLiteral("Canvas"), &window);
  canvas->setGeometry(40, 50, 320, 260);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, canvas));
  QWidget* ring = focusRingOf(&window);
  ASSERT_NE(ring, nullptr);

  for (const QPoint& place : {QPoint(40, 50), QPoint(61, 37)}) {
    canvas->move(place);
    QTest::qWait(0);
    ASSERT_EQ(ring->geometry(), canvas->geometry().adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach));
    const QImage shown = window.grab().toImage();
    ring->hide();
    QImage expected = window.grab().toImage();
    ring->show();
    QImage whole(ring->size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
      QPainter stroked(&whole);
      paintFocusRing(stroked, QRectF(QPointF(focusRingReach, focusRingReach), QSizeF(canvas->size())), 8, canvas->palette());
    }
    {
      QPainter over(&expected);
      over.setClipRegion(ring->mask().translated(ring->pos()));
      over.drawImage(ring->pos(), whole);
    }
    EXPECT_EQ(shown, expected) << place.x();
  }
}

// A button carried along step by step (a toolbar's buttons while a title opens beside them) takes
// its ring along without the window being laid out again at each step.
TEST(FocusRing, FollowsAMovingButtonWithoutLayingOutTheWindow) {
  QWidget window;
  window.resize(400, 200);
  window.setPalette(paletteOf(false));
  auto* layout = new QVBoxLayout(&window);
  auto* strip = new QWidget(&window);
  layout->addWidget(strip);
  auto* button = new QPushButton(QStringLiteral("Kestrel"), strip);
  button->setGeometry(40, 60, 100, 30);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, button));
  QWidget* ring = focusRingOf(&window);
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->isVisible());

  test_support::EventCount requests(&window, QEvent::LayoutRequest);
  for (int step = 1; step <= 10; ++step) {
    button->move(40 + 3 * step, 60);
    QApplication::processEvents();
    const QRect around = button->geometry().translated(strip->pos());
    EXPECT_EQ(ring->geometry(), around.adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach)) << step;
  }
  EXPECT_EQ(requests.count(), 0);
  const QImage shown = window.grab().toImage();
  const int right = strip->x() + button->geometry().right();
  const int top = strip->y() + button->y();
  const QColor ringColour = focusRingColor(button->palette());
  EXPECT_GT(pixelsNear(shown, right + 2, top + 8, top + 22, ringColour), 10);
  EXPECT_EQ(pixelsNear(shown, right + 2 - 30, top + 8, top + 22, ringColour), 0) << "the ring stayed where the button was";
}

// A control cut by its scroll area's edge stays where it is when the pointer takes it, so the
// release lands on it and the click counts; the keyboard's arrival brings it into view.
TEST(FocusRing, APressedControlStaysUnderThePointerTheKeysBringItIntoView) {
  QWidget window;
  window.resize(300, 200);
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QPushButton(QStringLiteral("First"), &window);
  layout->addWidget(first);
  auto* area = new QScrollArea(&window);
  layout->addWidget(area);
  auto* content = new QWidget;
  content->resize(260, 600);
  auto* cut = new QPushButton(QStringLiteral("Kestrel"), content);
  area->setWidget(content);
  ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, first));
  // Half of the button below the area's bottom edge.
  cut->setGeometry(20, area->viewport()->height() - 12, 120, 24);
  QSignalSpy clicks(cut, &QPushButton::clicked);

  const QPoint shownPart(30, 6);
  QTest::mousePress(cut, Qt::LeftButton, {}, shownPart);
  QTest::qWait(20);  // a hand's press lasts
  EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the area scrolled under the pointer";
  QTest::mouseRelease(cut, Qt::LeftButton, {}, shownPart);
  EXPECT_EQ(clicks.count(), 1);

  first->setFocus(Qt::TabFocusReason);
  QTest::qWait(0);
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Backtab);  // round to the last stop
  ASSERT_TRUE(QTest::qWaitFor([&] { return cut->hasFocus(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->value() > 0; }));
  EXPECT_LE(cut->mapTo(area->viewport(), QPoint(0, cut->height())).y(), area->viewport()->height());
}

// Every kind of window Qt opens in this application, opened from a control deep in a window (so
// that the new window's parent lies in another window), walked by keys, closed by Escape, opened
// again and closed by its own button or item. Whatever holds the keyboard on the way has its ring
// inside its own window, and the control that opened it has its ring back afterwards.
struct WindowKind {
  const char* name;
  // The control that opens it, made in a panel of the host window.
  std::function<QWidget*(QWidget* panel)> control;
  // Opens the window from the host's control, with real keys where a key opens it.
  std::function<void(QWidget* control)> open;
  // The window while it is open.
  std::function<QWidget*(QWidget* control)> opened;
  std::vector<Qt::Key> walk;
  // Where the closing button or item lies, in global coordinates; none: Escape only.
  std::function<QPoint(QWidget* window)> closer;
  // For a window that takes no keys and closes by itself: what closes it.
  std::function<void()> goesAway = {};
};

// The window that takes the keys now: an open popup's, else the focused one's.
QWindow* keyboardWindow() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
  return QGuiApplication::focusWindow();
}

void expectRingInsideItsWindow(const char* kind, const char* when) {
  QTest::qWait(0);  // the ring follows on the next turn
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->isWindow() || drawsOwnFocus(focus)) return;
  QWidget* window = focus->window();
  QWidget* ring = focusRingOf(window);
  if (!ring) return;  // nothing of the widget shows (a list scrolled away)
  EXPECT_EQ(ring->parentWidget(), window) << kind << ", " << when;
  EXPECT_TRUE(window->rect().contains(ring->geometry())) << kind << ", " << when;
}

QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

QPoint buttonOf(QWidget* window, QDialogButtonBox::StandardButton which) {
  QDialogButtonBox* box = window->findChild<QDialogButtonBox*>();
  return box && box->button(which) ? centreOf(box->button(which)) : QPoint();
}

QPoint itemOf(QAbstractItemView* view, int row) {
  return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center());
}

TEST(FocusRing, StaysInTheWindowOfEveryKindOfWindowQtOpens) {
  QPointer<QMenu> menu;
  QPointer<QWidget> dialog;
  const auto modal = [&dialog](QWidget* made) {
    made->setAttribute(Qt::WA_DeleteOnClose);
    dialog = made;
    static_cast<QDialog*>(made)->open();
    EXPECT_TRUE(QTest::qWaitForWindowActive(made));
  };
  const auto button = [](QWidget* panel) { return new QPushButton(QStringLiteral("Open"), panel); };
  const std::vector<WindowKind> kinds{
      {"drop-down list",
       [](QWidget* panel) {
         auto* combo = new QComboBox(panel);
         combo->addItems({QStringLiteral("8 px"), QStringLiteral("12 px"), QStringLiteral("16 px"), QStringLiteral("24 px")});
         return combo;
       },
       [](QWidget* control) { QTest::keyClick(control, Qt::Key_F4); },
       [](QWidget* control) { return static_cast<QComboBox*>(control)->view()->window(); },
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up},
       [](QWidget* window) { return itemOf(window->findChild<QAbstractItemView*>(), 2); }},
      {"colour dialog",
       button,
       [&](QWidget* control) {
         auto* made = new QColorDialog(Qt::red, control);
         made->setOption(QColorDialog::DontUseNativeDialog);
         modal(made);
       },
       [&](QWidget*) { return dialog.data(); },
       {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab},
       [](QWidget* window) { return buttonOf(window, QDialogButtonBox::Cancel); }},
      {"file dialog",
       button,
       [&](QWidget* control) {
         auto* made = new QFileDialog(control, QStringLiteral("Export"));
         made->setOption(QFileDialog::DontUseNativeDialog);
         made->setAcceptMode(QFileDialog::AcceptSave);
         modal(made);
       },
       [&](QWidget*) { return dialog.data(); },
       {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab},
       [](QWidget* window) { return buttonOf(window, QDialogButtonBox::Cancel); }},
      {"message box",
       button,
       [&](QWidget* control) {
         modal(new QMessageBox(QMessageBox::Question, QStringLiteral("Delete"), QStringLiteral("Delete “Kestrel”?"),
                               QMessageBox::Yes | QMessageBox::Cancel, control));
       },
       [&](QWidget*) { return dialog.data(); },
       {Qt::Key_Tab, Qt::Key_Tab},
       [](QWidget* window) { return centreOf(static_cast<QMessageBox*>(window)->button(QMessageBox::Cancel)); }},
      {"menu",
       button,
       [&](QWidget* control) {
         menu = new QMenu(control);
         menu->setAttribute(Qt::WA_DeleteOnClose);
         menu->addAction(QStringLiteral("Copy"));
         menu->addAction(QStringLiteral("Paste"));
         menu->popup(centreOf(control));
         EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
       },
       [&](QWidget*) { return menu.data(); },
       {Qt::Key_Down, Qt::Key_Down},
       [&](QWidget* window) { return window->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).center()); }},
      {"completer's list",
       [](QWidget* panel) {
         auto* field = new QLineEdit(panel);
         field->setCompleter(
             new QCompleter(QStringList{QStringLiteral("Kestrel"), QStringLiteral("Kite"), QStringLiteral("Kingfisher")}, field));
         return field;
       },
       [](QWidget* control) {
         // Over what the last opening left (moving through the list puts its item in the field).
         QTest::keyClick(control, Qt::Key_End);
         QTest::keyClick(control, Qt::Key_Home, Qt::ShiftModifier);
         QTest::keyClicks(control, QStringLiteral("K"));
       },
       [](QWidget* control) { return static_cast<QLineEdit*>(control)->completer()->popup(); },
       {Qt::Key_Down, Qt::Key_Down},
       [](QWidget* window) { return itemOf(static_cast<QAbstractItemView*>(window), 1); }},
      {"tooltip",
       button,
       [](QWidget* control) { QToolTip::showText(centreOf(control), QStringLiteral("Kestrel"), control); },
       [](QWidget*) {
         for (QWidget* top : QApplication::topLevelWidgets())
           if (top->windowType() == Qt::ToolTip && top->isVisible()) return top;
         return static_cast<QWidget*>(nullptr);
       },
       // A tooltip takes no keys: it goes when the pointer leaves or its time is up.
       {},
       {},
       [] { QToolTip::hideText(); }},
  };

  for (const WindowKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QWidget window;
    window.resize(500, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget(&window);  // the control sits deep in its window
    layout->addWidget(panel);
    auto* inner = new QVBoxLayout(panel);
    QWidget* control = kind.control(panel);
    inner->addWidget(control);
    ASSERT_NO_FATAL_FAILURE(showWithFocusOn(window, control));

    for (const bool byItsButton : {false, true}) {
      const char* how = byItsButton ? "its button" : "Escape";
      kind.open(control);
      QTest::qWait(0);
      const QPointer<QWidget> opened = kind.opened(control);
      ASSERT_NE(opened, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return opened->isVisible(); })) << how;
      expectRingInsideItsWindow(kind.name, "opened");
      for (const Qt::Key key : kind.walk) {
        QWindow* keys = keyboardWindow();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, key);
        expectRingInsideItsWindow(kind.name, "walked");
      }
      const QPoint closer = byItsButton && kind.closer ? kind.closer(opened) : QPoint();
      if (kind.goesAway) {
        kind.goesAway();
      } else if (!closer.isNull()) {
        QWindow* target = opened->window()->windowHandle();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(closer));
      } else {
        QTest::keyClick(keyboardWindow(), Qt::Key_Escape);
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return !opened || !opened->isVisible(); })) << how;
      // The keyboard is back where it was, ringed in its own window.
      // (The offscreen platform has no window manager to give the window back its activation.)
      if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; })) << how;
      expectRingInsideItsWindow(kind.name, "closed");
      QTest::qWait(0);
      EXPECT_NE(focusRingOf(&window), nullptr) << how;
    }
  }
}

}  // namespace
}  // namespace kadrill
