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
#include <cmath>
#include <memory>
#include <string>

#include "platform/numbers.h"
#include "ui/plain_text.h"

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

// Every stepped slider the app builds stores the step's own decimals at every handle position, and
// a slider whose range holds 0 comes back to exactly 0 (an export connects cells only at 0).
TEST(FormKitTest, ASteppedSliderStoresWholeStepsWrittenWithTheStepsDecimals) {
  struct Case {
    double minimum, maximum, step;
    int decimals;
  };
  const Case cases[] = {
      {0, 0.5, 0.05, 2},       // corner radius
      {0.25, 4, 0.25, 2},      // silhouette radius
      {0, 0.4, 0.05, 2},       // outline width
      {0.02, 0.5, 0.01, 2},    // cut width
      {0.5, 2.0, 0.05, 2},     // standard coverage
      {0.3, 1.0, 0.05, 2},     // light coverage
      {1.0, 2.2, 0.05, 2},     // heavy coverage
      {-0.35, 0.35, 0.01, 2},  // axis balance
      {100, 900, 100, 0},      // export weight
      {100, 900, 25, 0},       // preview weight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << "…" << c.maximum << " by " << c.step);
    FormSlider slider(c.minimum, c.maximum, c.step);
    for (int position = 0; position <= slider.slider()->maximum(); ++position) {
      slider.slider()->setValue(position);
      const std::string text = Numbers::shortest(slider.value());
      const auto point = text.find('.');
      EXPECT_LE(point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1), c.decimals) << text;
      EXPECT_NEAR(slider.value(), c.minimum + position * c.step, 1e-9);
    }
    EXPECT_EQ(slider.value(), c.maximum);
    if (c.minimum < 0 && c.maximum > 0) {
      slider.slider()->setValue(static_cast<int>(std::lround(-c.minimum / c.step)));
      EXPECT_EQ(slider.value(), 0.0);
      EXPECT_FALSE(std::signbit(slider.value()));
      slider.setValue(0.2);
      slider.setValue(5.551115123125783e-17);  // a value stored before
      EXPECT_EQ(slider.value(), 0.0);
    }
  }
  FormSlider cut(0.02, 0.5, 0.01);
  cut.setValue(0.13000000000000003);
  EXPECT_EQ(cut.value(), 0.13);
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

// A wrapping label's height for a width is laid out once, yet follows every change of what it
// depends on: its text, its font, its margins and the width asked about.
TEST(FormKitTest, AWrappingLabelsHeightFollowsItsTextFontMarginsAndWidth) {
  const std::unique_ptr<QLabel> owner(plainLabel(QStringLiteral("one two")));
  QLabel* label = owner.get();
  label->setWordWrap(true);
  const QString longer = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
  const auto fresh = [](const QLabel& like, int width) {
    QLabel plain(like.text());
    plain.setWordWrap(true);
    plain.setFont(like.font());
    plain.setContentsMargins(like.contentsMargins());
    return plain.heightForWidth(width);
  };
  const int short120 = label->heightForWidth(120);
  EXPECT_EQ(short120, fresh(*label, 120));
  label->setText(longer);
  EXPECT_GT(label->heightForWidth(120), short120);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
  EXPECT_LT(label->heightForWidth(400), label->heightForWidth(120));
  EXPECT_EQ(label->heightForWidth(400), fresh(*label, 400));
  QFont larger = label->font();
  larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
  label->setFont(larger);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
  label->setContentsMargins(0, 20, 0, 20);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
}

}  // namespace
}  // namespace kadrill
