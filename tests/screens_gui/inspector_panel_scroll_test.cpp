// The font home's floating inspector panel is clipped to a rounded mask. Scrolled by the mouse
// wheel, a page inside it must look as it looks painted afresh at the same place: a scroll that
// copied the window's pixels along would copy the masked corners with them, grey wedges down the
// panel's edges. Real wheel events over the panel; what the window shows (its backing store, or
// the display) against the panel painted anew.

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <memory>
#include <string>

#include "font_detail_test_support.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "support/wheel_notch.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

// The panel shows at once, without its slide.
struct ReducedMotion {
  bool before = QApplication::isEffectEnabled(Qt::UI_General);
  ReducedMotion() { QApplication::setEffectEnabled(Qt::UI_General, false); }
  ~ReducedMotion() { QApplication::setEffectEnabled(Qt::UI_General, before); }
};

void settlePanel() {
  for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
}

// One notch of the mouse wheel, as the window system delivers it, at a point of `over`.
void wheelNotchAt(QWidget* over, QPoint at, int direction) {
  test_support::sendWheelNotch(over, at, direction);
  settlePanel();
}

// What the window shows now: its backing store, not a fresh painting.
QImage shownWindow(QWidget* window) {
  return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of `rect` that differ between the two images.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return count;
}

QAbstractScrollArea* scrollingAreaIn(QWidget* page) {
  QList<QAbstractScrollArea*> areas = page->findChildren<QAbstractScrollArea*>();
  if (auto* own = qobject_cast<QAbstractScrollArea*>(page)) areas.prepend(own);
  for (QAbstractScrollArea* area : areas)
    if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) return area;
  return nullptr;
}

TEST(InspectorPanelScrollTest, AWheelScrolledSettingsPageShowsWhatAFullRepaintShows) {
  ReducedMotion motion;
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  FontDetailWorld world;
  world.draw("AB");
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings, {});
  view.setInspectorPageFactory(FontInspectorTab::settings, [](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    return FontDetailView::InspectorPage{new FontSettingsSheet(context.font, true, {}, parent), {}};
  });
  // The window's least size: the panel is short and its page scrolls far.
  view.resize(1240, 760);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::mouseClick(view.tabButton(FontInspectorTab::settings), Qt::LeftButton);
  settlePanel();
  QWidget* panel = view.inspectorPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(view.inspectorContent(), nullptr);
  QAbstractScrollArea* area = scrollingAreaIn(view.inspectorContent());
  ASSERT_NE(area, nullptr) << "the page does not scroll at this size";
  QScrollBar* bar = area->verticalScrollBar();

  // The panel's rounded body, inside its margin (the shadow left out) and below and above its
  // corners, and the body's leading edge, a corner's width wide.
  const int margin = FontDetailView::inspectorMargin;
  constexpr int corner = 20;
  const QRect body = panel->rect().adjusted(margin, margin + corner, -margin, -margin - corner);
  const QRect leadingEdge(body.left(), body.top(), corner, body.height());

  // Wheel notches over the page, held a little way in from its leading edge: down, then back up.
  const QPoint over(24, area->viewport()->height() / 2);
  int steps = 0;
  for (const int direction : {-1, -1, -1, -1, -1, -1, +1, +1}) {
    const int before = bar->value();
    wheelNotchAt(area->viewport(), over, direction);
    if (bar->value() != before) ++steps;
  }
  ASSERT_GE(steps, 6) << "the wheel did not scroll the page";

  // What the window shows of the panel, against the panel painted afresh at the same place.
  const QImage scrolled = shownWindow(&view).copy(QRect(panel->mapTo(&view, QPoint(0, 0)), panel->size()));
  const QImage fresh = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(scrolled.size(), fresh.size());
  if (const char* shots = std::getenv("KADRILL_PANEL_SHOTS")) {
    const QString stem = QString::fromLocal8Bit(shots) + QStringLiteral("/settings-panel");
    shownWindow(&view).save(stem + QStringLiteral("-window.png"));
    scrolled.save(stem + QStringLiteral("-scrolled.png"));
    fresh.save(stem + QStringLiteral("-fresh.png"));
  }
  EXPECT_EQ(differingPixels(scrolled, fresh, leadingEdge), 0) << "the leading edge carries pixels copied along by the scroll";
  EXPECT_EQ(differingPixels(scrolled, fresh, body), 0) << "the scrolled panel differs from its fresh painting";
}

}  // namespace
