// The editor's chrome buttons and the inspector's tiles ease into their pressed look and back:
// the press as a fraction that an ease-out of 0.1 s moves, at once when motion is reduced; what
// is drawn follows the fraction.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "editor/chrome/editor_chrome.h"
#include "editor/inspector/inspector_widgets.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

struct Motion {
  explicit Motion(bool on) : before(QApplication::isEffectEnabled(Qt::UI_General)) { QApplication::setEffectEnabled(Qt::UI_General, on); }
  ~Motion() { QApplication::setEffectEnabled(Qt::UI_General, before); }
  bool before;
};

QImage shot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

std::unique_ptr<EditorChromeButton> floatingTool(bool selected) {
  auto button =
      std::make_unique<EditorChromeButton>(EditorChromeButton::Look::floatingTool, QSize(36, 36), EditorChromeButton::LabelPainter{});
  button->setSelected(selected);
  button->show();
  return button;
}

// How far a pixel lies from another, summed over the colour channels.
int distance(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); }

TEST(PressFeedback, AChromeButtonEasesToItsPressedScaleAndFill) {
  const Motion motion(true);
  std::unique_ptr<EditorChromeButton> button = floatingTool(true);
  const QImage released = shot(*button);
  const QRgb background = released.pixel(0, 0);  // outside the circle
  // The selected circle reaches the button's edge; pressed to 94 % it leaves a ring of about a pixel.
  EXPECT_GT(distance(released.pixel(0, 18), background), 60);

  QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(18, 18));
  PressProgress& press = button->press();
  EXPECT_TRUE(press.isAnimating());
  EXPECT_EQ(press.animation().duration(), 100);
  EXPECT_EQ(press.animation().easingCurve().type(), QEasingCurve::OutQuad);
  press.animation().setCurrentTime(50);
  EXPECT_GT(button->pressProgress(), 0.5);  // ease-out: past half way at half the time
  EXPECT_LT(button->pressProgress(), 1.0);
  press.animation().setCurrentTime(100);
  EXPECT_EQ(button->pressProgress(), 1.0);
  const QImage pressed = shot(*button);
  EXPECT_LT(distance(pressed.pixel(0, 18), background), 10);
  EXPECT_EQ(pressed.pixel(18, 18), released.pixel(18, 18));  // the accent stays while pressed

  QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(18, 18));
  EXPECT_TRUE(press.isAnimating());
  press.animation().setCurrentTime(100);
  EXPECT_EQ(button->pressProgress(), 0.0);
  EXPECT_EQ(shot(*button), released);
}

TEST(PressFeedback, AnUnselectedChromeButtonFadesItsFillInAndReducedMotionJumps) {
  const Motion motion(false);
  std::unique_ptr<EditorChromeButton> button = floatingTool(false);
  const QRgb background = shot(*button).pixel(0, 0);
  EXPECT_EQ(shot(*button).pixel(18, 18), background);  // no fill until pressed
  QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(18, 18));
  EXPECT_FALSE(button->press().isAnimating());
  EXPECT_EQ(button->pressProgress(), 1.0);
  const int full = distance(shot(*button).pixel(18, 18), background);
  EXPECT_GT(full, 10);  // the primary colour at 10 % over the background
  QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(18, 18));
  EXPECT_EQ(button->pressProgress(), 0.0);

  // Half pressed, half the fill.
  QApplication::setEffectEnabled(Qt::UI_General, true);
  QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(18, 18));
  button->press().animation().setCurrentTime(29);  // OutQuad: 1 − (1 − 0.29)² ≈ 0.5
  EXPECT_NEAR(button->pressProgress(), 0.5, 0.01);
  EXPECT_NEAR(distance(shot(*button).pixel(18, 18), background), full / 2.0, 4);
}

TEST(PressFeedback, AnInspectorTileEasesItsPressAndLetsGoOffTheTile) {
  const Motion motion(true);
  InspectorTile tile("trash", QStringLiteral("Clear"), false);
  tile.resize(72, 58);
  tile.show();
  const QImage released = shot(tile);
  QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(36, 29));
  EXPECT_TRUE(tile.press().isAnimating());
  EXPECT_EQ(tile.press().animation().duration(), 100);
  tile.press().animation().setCurrentTime(100);
  EXPECT_EQ(tile.pressProgress(), 1.0);
  EXPECT_NE(shot(tile), released);
  // Off the tile with the button held, the press lets go.
  QTest::mouseMove(&tile, QPoint(200, 200));
  EXPECT_TRUE(tile.press().isAnimating());
  tile.press().animation().setCurrentTime(100);
  EXPECT_EQ(tile.pressProgress(), 0.0);
  QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(200, 200));
  EXPECT_EQ(shot(tile), released);
}

TEST(PressFeedback, AnInspectorSegmentEasesItsPressAndReadsAsASelectedButton) {
  const Motion motion(true);
  InspectorSegmentedControl control(QStringLiteral("Upright"), QStringLiteral("Italic"));
  control.resize(160, 28);
  control.show();
  QAbstractButton* other = control.segment(1);
  const QImage released = shot(control);
  const QPoint centre = other->rect().center();
  QTest::mousePress(other, Qt::LeftButton, {}, centre);
  PressProgress& press = control.segmentPress(1);
  EXPECT_TRUE(press.isAnimating());
  EXPECT_EQ(press.animation().duration(), 100);
  EXPECT_EQ(press.animation().easingCurve().type(), QEasingCurve::OutQuad);
  press.animation().setCurrentTime(100);
  EXPECT_EQ(press.progress(), 1.0);
  EXPECT_NE(shot(control), released);  // the faint pressed fill
  QTest::mouseRelease(other, Qt::LeftButton, {}, centre);
  press.animation().setCurrentTime(100);
  EXPECT_EQ(press.progress(), 0.0);
  EXPECT_EQ(control.currentIndex(), 1);

  // Assistive technology reads two buttons, the chosen one selected; neither is a check box.
  for (int index : {0, 1}) {
    QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(control.segment(index));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->role(), QAccessible::Button);
    EXPECT_EQ(segment->state().selected, index == 1);
    EXPECT_FALSE(segment->state().checkable);
    EXPECT_FALSE(segment->state().checked);
    EXPECT_EQ(segment->text(QAccessible::Name), index == 0 ? "Upright" : "Italic");
  }
  // Pressed through assistive technology, the first is chosen again.
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(control.segment(0));
  first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(control.currentIndex(), 0);

  // With reduced motion the press shows at once.
  QApplication::setEffectEnabled(Qt::UI_General, false);
  QTest::mousePress(other, Qt::LeftButton, {}, centre);
  EXPECT_FALSE(control.segmentPress(1).isAnimating());
  EXPECT_EQ(control.segmentPress(1).progress(), 1.0);
  QTest::mouseRelease(other, Qt::LeftButton, {}, centre);
}

TEST(PressFeedback, ATileTitleShrinksSmoothlyToEightyTwoPercent) {
  const QFont font = QApplication::font();
  const QString title = QStringLiteral("Flip horizontally across the baseline");
  std::set<double> scales;
  double previous = 0;
  for (double width = 20; width <= 400; width += 2) {
    const double scale = InspectorTile::titleScale(title, font, width);
    EXPECT_GE(scale, InspectorTile::minimumTitleScale);
    EXPECT_LE(scale, 1.0);
    EXPECT_GE(scale, previous - 1e-9) << width;  // wider never shrinks it more
    previous = scale;
    scales.insert(std::round(scale * 1000) / 1000);
  }
  EXPECT_EQ(*scales.begin(), InspectorTile::minimumTitleScale);
  EXPECT_EQ(*scales.rbegin(), 1.0);
  // Not a few steps: many sizes in between.
  EXPECT_GE(scales.size(), 6u);
}

}  // namespace
}  // namespace kadrill
