// The wheel over the form controls of the settings, spacing and kerning panels, through real
// wheel and key events at on-screen positions: without the keyboard focus the wheel leaves the
// font alone and scrolls the panel; with the focus (given by Tab) it steps the control. And the
// spacing panel's ± buttons stay where they are when the first quarter step shows its note.

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "font_detail_test_support.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/spacing/spacing_editor_view.h"
#include "support/wheel_notch.h"
#include "ui/form_kit.h"
#include "ui/form_wheel_rule.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

using test_support::wheelNotch;

QAbstractScrollArea* panelAround(QWidget* control) {
  for (QWidget* widget = control->parentWidget(); widget; widget = widget->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area;
  return nullptr;
}

// Tab until the control has the focus; false when the focus chain never reaches it.
bool tabTo(QWidget* control) {
  for (int presses = 0; presses < 300; ++presses) {
    if (formControlHasFocus(control)) return true;
    QTest::keyClick(control->window(), Qt::Key_Tab);
  }
  return formControlHasFocus(control);
}

struct PanelCase {
  const char* name;
  const char* drawn;
  std::function<std::unique_ptr<QWidget>(FontDetailWorld&)> make;
  int wheelControls;  // at least this many controls that take the wheel
};

class FormWheelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(FormWheelTest, TheWheelStepsAControlOnlyWithTheFocusAndScrollsThePanelOtherwise) {
  const PanelCase& panel = GetParam();
  // A popup an earlier test left open would take every wheel event.
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  FontDetailWorld world;
  world.draw(panel.drawn);
  std::unique_ptr<QWidget> view = panel.make(world);
  // As narrow and short as the home screen's panel on a small window: every panel scrolls.
  view->resize(468, 420);
  view->show();
  QApplication::setActiveWindow(view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

  // A panel may make what lies further down as it comes into view: each is wheeled through to
  // its end first, over its leading edge, clear of its controls.
  for (QAbstractScrollArea* area : view->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisibleTo(view.get()) || panelAround(area)) continue;
    for (int notch = 0; notch < 80 && area->verticalScrollBar()->value() < area->verticalScrollBar()->maximum(); ++notch)
      test_support::sendWheelNotch(area->viewport(), QPoint(2, area->viewport()->height() / 2), -1), QApplication::processEvents();
    QApplication::processEvents();
  }

  std::vector<QPointer<QWidget>> controls;
  for (QWidget* widget : view->findChildren<QWidget*>())
    if (isWheelFormControl(widget) && widget->isVisibleTo(view.get()) && widget->isEnabled()) controls.emplace_back(widget);
  ASSERT_GE(static_cast<int>(controls.size()), panel.wheelControls) << panel.name;

  int checked = 0;
  for (const QPointer<QWidget>& control : controls) {
    // A control that an earlier step hid or rebuilt away is no longer on the panel.
    if (!control || !control->isVisible() || !control->isEnabled()) continue;
    const QString name =
        control->accessibleName().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->accessibleName();
    SCOPED_TRACE(name.toStdString());
    QAbstractScrollArea* area = panelAround(control);
    ASSERT_NE(area, nullptr);
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    ASSERT_FALSE(formControlHasFocus(control));

    // Without the focus: the font stays, the panel scrolls (up when it is at its end).
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(std::clamp(control->mapTo(area->viewport(), QPoint()).y() + bar->value() - 100, 0, bar->maximum()));
    const PixelFontDocument before = world.font();
    const int scrolled = bar->value();
    const int direction = scrolled == bar->maximum() ? +1 : -1;
    wheelNotch(control, direction);
    EXPECT_EQ(world.font(), before);
    EXPECT_NE(bar->value(), scrolled) << "the panel scrolls";
    EXPECT_FALSE(formControlHasFocus(control)) << "the wheel gives no focus";

    // With the focus, given by Tab: the wheel steps the control and writes the font.
    ASSERT_TRUE(tabTo(control));
    wheelNotch(control, +1);
    if (world.font() == before) wheelNotch(control, -1);  // at the top of its range
    EXPECT_NE(world.font(), before) << "the focused control steps";
    ++checked;
  }
  EXPECT_GE(checked, panel.wheelControls);
}

INSTANTIATE_TEST_SUITE_P(Panels, FormWheelTest,
                         ::testing::Values(PanelCase{"settings", "a",
                                                     [](FontDetailWorld& world) -> std::unique_ptr<QWidget> {
                                                       return std::make_unique<FontSettingsSheet>(world.binding(), true);
                                                     },
                                                     10},
                                           PanelCase{"spacing", "Ano",
                                                     [](FontDetailWorld& world) -> std::unique_ptr<QWidget> {
                                                       return std::make_unique<SpacingEditorView>(world.binding(), SpacingPanelStart{},
                                                                                                  world.settings, std::function<void()>{});
                                                     },
                                                     2},
                                           PanelCase{"kerning", "AVT",
                                                     [](FontDetailWorld& world) -> std::unique_ptr<QWidget> {
                                                       return std::make_unique<KerningEditorView>(world.binding());
                                                     },
                                                     1}),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

// Where a control sits in its window.
QPoint placeOf(const QWidget* widget) { return widget->mapTo(widget->window(), QPoint()); }

TEST(SpacingPanelPlaces, TheFirstQuarterStepMovesNoButtonUnderThePointer) {
  FontDetailWorld world;
  world.draw("Ano");
  ASSERT_FALSE(world.font().usesQuarterSpacing());
  SpacingEditorView view(world.binding(), SpacingPanelStart{}, world.settings, {});
  view.resize(468, 1400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const auto places = [&] {
    return std::vector<QPoint>{placeOf(view.tighterButton()),
                               placeOf(view.looserButton()),
                               placeOf(view.leftStepper()->decrementButton()),
                               placeOf(view.leftStepper()->incrementButton()),
                               placeOf(view.rightStepper()->decrementButton()),
                               placeOf(view.rightStepper()->incrementButton())};
  };

  // A quarter of cell spacing.
  // The layout settles over a few turns of the event loop; it ends where it began.
  const std::vector<QPoint> whole = places();
  const auto settlesInPlace = [&] { return QTest::qWaitFor([&] { return places() == whole; }, 1000); };
  QTest::mouseClick(view.looserButton(), Qt::LeftButton);
  ASSERT_TRUE(world.font().usesQuarterSpacing());
  EXPECT_TRUE(settlesInPlace());
  QTest::mouseClick(view.tighterButton(), Qt::LeftButton);
  ASSERT_FALSE(world.font().usesQuarterSpacing());
  EXPECT_TRUE(settlesInPlace());

  // A quarter-cell sidebearing, stepped twice with the pointer resting on +.
  QToolButton* plus = view.leftStepper()->incrementButton();
  QTest::mouseClick(plus, Qt::LeftButton);
  ASSERT_TRUE(world.font().usesQuarterSpacing());
  EXPECT_TRUE(settlesInPlace());
  QTest::mouseClick(plus, Qt::LeftButton);
  EXPECT_EQ(view.leftStepper()->value(), 2) << "the second click lands on + again";
}

}  // namespace
