/*
 * Checks the studio's own controls: their colours in light and dark palettes, how a pressed chip
 * looks, the ink panel and a sheet's close button. The colour rules are called directly with a
 * made-up palette and need no widget, while the other checks build real widgets, then send them
 * mouse events or read their pixels. The press test changes Qt's effects setting, which the whole
 * application shares, so it keeps the earlier value to put back at its end.
 */
#include "ui/studio_style.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "../support/palettes.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

using test_support::paletteWith;

TEST(StudioStyleTest, ControlFillsAndLabels) {
  const QPalette light = paletteWith(Qt::white, Qt::black);
  // Selected, the fill is the same accent at 0 and at 1; unselected, the second argument takes it
  // from almost clear to 0.12.
  EXPECT_EQ(StudioControlStyle::fillColor(true, 0, light), studioColor(StudioColor::accent, light));
  EXPECT_EQ(StudioControlStyle::fillColor(true, 1, light), studioColor(StudioColor::accent, light));
  // Released and unselected: still a fill, so the whole capsule takes clicks.
  EXPECT_GT(StudioControlStyle::fillColor(false, 0, light).alphaF(), 0.0f);
  EXPECT_LT(StudioControlStyle::fillColor(false, 0, light).alphaF(), 0.01f);
  // The tolerance leaves room for 8-bit alpha: 0.12 becomes 31/255, about 0.1216.
  EXPECT_NEAR(StudioControlStyle::fillColor(false, 1, light).alphaF(), 0.12, 0.003);
  EXPECT_EQ(StudioControlStyle::labelColor(true, light), QColor(Qt::white));
  EXPECT_NEAR(StudioControlStyle::labelColor(false, light).alphaF(), 0.78, 0.003);
}

TEST(StudioStyleTest, PressingScalesAndTheChipHighlightShowsOnlyWhilePressed) {
  // With reduced motion the pressed look follows at once, so the test needs no clock.
  const bool effects = QApplication::isEffectEnabled(Qt::UI_General);
  QApplication::setEffectEnabled(Qt::UI_General, false);
  QPushButton chip(QStringLiteral("A"));
  auto* style = new PressableChipStyle;
  // QWidget::setStyle() takes no ownership, so the chip is made the parent that deletes the style.
  style->setParent(&chip);
  chip.setStyle(style);
  chip.resize(80, 80);
  chip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
  EXPECT_EQ(PressAnimatedStyle::pressProgress(&chip), 0.0);
  QTest::mousePress(&chip, Qt::LeftButton);
  EXPECT_EQ(PressAnimatedStyle::pressProgress(&chip), 1.0);
  EXPECT_DOUBLE_EQ(PressAnimatedStyle::pressScale(1.0), 0.96);
  QTest::mouseRelease(&chip, Qt::LeftButton);
  EXPECT_EQ(PressAnimatedStyle::pressProgress(&chip), 0.0);
  QApplication::setEffectEnabled(Qt::UI_General, effects);
}

TEST(StudioStyleTest, InkPanelBorderOnlyInTheDark) {
  // In the light the border is a fully transparent colour.
  EXPECT_EQ(InkPanel::borderColor(paletteWith(Qt::white, Qt::black)).alpha(), 0);
  const QColor dark = InkPanel::borderColor(paletteWith(Qt::black, Qt::white));
  EXPECT_EQ(dark.rgb(), qRgb(255, 255, 255));
  EXPECT_NEAR(dark.alphaF(), 0.16, 0.003);

  InkPanel panel(12);
  panel.resize(100, 60);
  const QImage picture = panel.grab().toImage();
  // The middle of the 100 by 60 panel, well away from its border and corners.
  EXPECT_EQ(picture.pixel(50, 30), qRgb(0, 0, 0));
}

// Named as it reads: speech control finds a button by the words on it ("click Done").
TEST(StudioStyleTest, TheSheetCloseButtonReadsDoneAndIsNamedDone) {
  int closed = 0;
  SheetCloseButton close([&] { ++closed; });
  close.show();
  EXPECT_EQ(close.button()->text(), "Done");
  EXPECT_EQ(close.button()->toolTip(), "Close");
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(close.button());
  EXPECT_EQ(accessible->text(QAccessible::Name), "Done");
  // The tooltip reaches assistive technology as the description, so "Close" is still told beside
  // the name.
  EXPECT_EQ(accessible->text(QAccessible::Description), "Close");
  EXPECT_EQ(close.button()->sizeHint().height(), 27);
  // The widget around the button adds 32 to its height of 27, 59 in all.
  EXPECT_EQ(close.sizeHint().height(), 27 + 32);
  QTest::mouseClick(close.button(), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kadrill
