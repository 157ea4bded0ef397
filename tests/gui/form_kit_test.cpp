#include "ui/form_kit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace kadrill {
namespace {

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST(FormKitTest, AStepperStopsAtItsEnds) {
  FormStepper stepper(1, 9, 4, [](int value) { return QStringLiteral("%1 cells").arg(value); });
  QSignalSpy changed(&stepper, &FormStepper::valueChanged);
  EXPECT_EQ(stepper.value(), 1);
  EXPECT_FALSE(stepper.decrementButton()->isEnabled());
  QTest::mouseClick(stepper.incrementButton(), Qt::LeftButton);
  QTest::mouseClick(stepper.incrementButton(), Qt::LeftButton);
  EXPECT_EQ(stepper.value(), 9);
  EXPECT_EQ(stepper.labelText(), "9 cells");
  EXPECT_FALSE(stepper.incrementButton()->isEnabled());
  stepper.stepUp();
  EXPECT_EQ(stepper.value(), 9);
  stepper.setValue(40);
  EXPECT_EQ(stepper.value(), 9);
  stepper.setValue(-3);
  EXPECT_EQ(stepper.value(), 1);
  EXPECT_EQ(changed.count(), 3);  // 5, 9, 1
  QTest::keyClick(&stepper, Qt::Key_Down);
  EXPECT_EQ(stepper.value(), 1);
}

TEST(FormKitTest, StepButtonsReportEveryPressAndAreNeverDisabled) {
  FormStepButtons buttons;
  QSignalSpy up(&buttons, &FormStepButtons::incremented);
  QSignalSpy down(&buttons, &FormStepButtons::decremented);
  for (int i = 0; i < 3; ++i) QTest::mouseClick(buttons.incrementButton(), Qt::LeftButton);
  QTest::mouseClick(buttons.decrementButton(), Qt::LeftButton);
  QTest::keyClick(&buttons, Qt::Key_Up);
  QTest::keyClick(&buttons, Qt::Key_Left);
  QTest::keyClick(&buttons, Qt::Key_A);
  EXPECT_EQ(up.count(), 4);
  EXPECT_EQ(down.count(), 2);
  EXPECT_TRUE(buttons.incrementButton()->isEnabled() && buttons.decrementButton()->isEnabled());
  EXPECT_EQ(buttons.decrementButton()->accessibleName(), "Decrease");
}

TEST(FormKitTest, ASteppedSliderSnapsAndAContinuousOneDoesNot) {
  FormSlider stepped(0.0, 1.0, 0.05);
  stepped.setValue(0.37);
  EXPECT_NEAR(stepped.value(), 0.35, 1e-12);
  stepped.setValue(0.38);
  EXPECT_NEAR(stepped.value(), 0.40, 1e-12);
  stepped.setValue(7);
  EXPECT_DOUBLE_EQ(stepped.value(), 1.0);
  stepped.slider()->setValue(3);  // the handle moved to the third step
  EXPECT_NEAR(stepped.value(), 0.15, 1e-12);

  FormSlider continuous(0.0, 2.0, 0);
  continuous.setValue(0.37);
  EXPECT_NEAR(continuous.value(), 0.37, 1e-12);
}

TEST(FormKitTest, NamesAndValuesReadThroughAccessibility) {
  FormStepper stepper(0, 20, 1, [](int value) { return QStringLiteral("%1 quarters").arg(value); });
  stepper.setAccessibleName(QStringLiteral("Tracking"));
  stepper.setValue(6);
  QAccessibleInterface* stepperAccess = accessible(&stepper);
  ASSERT_NE(stepperAccess, nullptr);
  EXPECT_EQ(stepperAccess->text(QAccessible::Name), "Tracking");
  EXPECT_EQ(stepperAccess->text(QAccessible::Value), "6 quarters");
  ASSERT_NE(stepperAccess->valueInterface(), nullptr);
  EXPECT_EQ(stepperAccess->valueInterface()->currentValue().toDouble(), 6);
  EXPECT_EQ(stepperAccess->valueInterface()->maximumValue().toDouble(), 20);
  stepperAccess->valueInterface()->setCurrentValue(25);
  EXPECT_EQ(stepper.value(), 20);

  FormSlider slider(0.0, 1.0, 0.05, [](double value) { return QStringLiteral("%1 %").arg(std::lround(value * 100)); });
  slider.setAccessibleName(QStringLiteral("Gap"));
  QAccessibleInterface* sliderAccess = accessible(&slider);
  sliderAccess->valueInterface()->setCurrentValue(0.52);
  EXPECT_NEAR(slider.value(), 0.5, 1e-12);
  EXPECT_EQ(sliderAccess->text(QAccessible::Name), "Gap");
  EXPECT_EQ(sliderAccess->text(QAccessible::Value), "50 %");
  EXPECT_NEAR(sliderAccess->valueInterface()->minimumStepSize().toDouble(), 0.05, 1e-12);

  FormSegmentedPicker segmented({QStringLiteral("Word"), QStringLiteral("Spacing")});
  segmented.setAccessibleName(QStringLiteral("Proof"));
  EXPECT_EQ(accessible(&segmented)->text(QAccessible::Value), "Word");
  QTest::mouseClick(segmented.segment(1), Qt::LeftButton);
  EXPECT_EQ(segmented.currentIndex(), 1);
  EXPECT_EQ(accessible(&segmented)->text(QAccessible::Name), "Proof");
  EXPECT_EQ(accessible(&segmented)->text(QAccessible::Value), "Spacing");

  FormInlinePicker inlinePicker({QStringLiteral("List"), QStringLiteral("Tiles")});
  inlinePicker.setAccessibleName(QStringLiteral("Layout"));
  inlinePicker.setCurrentIndex(1);
  EXPECT_EQ(accessible(&inlinePicker)->text(QAccessible::Value), "Tiles");
  EXPECT_TRUE(inlinePicker.option(1)->isChecked());
  EXPECT_FALSE(inlinePicker.option(0)->isChecked());
}

TEST(FormKitTest, ADisclosureGroupIsClosedAtFirst) {
  auto* content = new QLabel(QStringLiteral("More"));
  FormDisclosureGroup group(QStringLiteral("Advanced"), content);
  group.show();
  EXPECT_FALSE(group.isExpanded());
  EXPECT_FALSE(content->isVisible());
  EXPECT_TRUE(accessible(&group)->state().collapsed);
  EXPECT_EQ(accessible(&group)->text(QAccessible::Name), "Advanced");
  EXPECT_EQ(accessible(&group)->text(QAccessible::Value), "collapsed");
  QTest::mouseClick(group.toggle(), Qt::LeftButton);
  EXPECT_TRUE(group.isExpanded());
  EXPECT_TRUE(content->isVisible());
  EXPECT_TRUE(accessible(&group)->state().expanded);
}

TEST(FormKitTest, ASectionShowsItsHeaderAndFooterAndNamesItsRows) {
  FormSection section(QStringLiteral("Grid"), QStringLiteral("Cells of the drawing."));
  auto* stepper = new FormStepper(1, 48, 1, {});
  section.addRow(QStringLiteral("Width"), stepper);
  section.show();
  EXPECT_EQ(section.headerLabel()->text(), "Grid");
  EXPECT_EQ(section.footerLabel()->text(), "Cells of the drawing.");
  EXPECT_TRUE(section.footerLabel()->isVisible());
  EXPECT_EQ(accessible(stepper)->text(QAccessible::Name), "Width");

  FormSection bare{QString(), QString()};
  bare.show();
  EXPECT_FALSE(bare.headerLabel()->isVisible());
  EXPECT_FALSE(bare.footerLabel()->isVisible());
}

}  // namespace
}  // namespace kadrill
