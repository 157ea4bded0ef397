/*
 * Drives the form controls through real clicks, keys, wheel notches and the accessibility
 * interfaces, then checks values, texts, signals and geometry. The control tests set a value by
 * one route and read it back by another, so clamping, snapping and reporting must agree between
 * them. The label tests put the app's labels beside a plain QLabel given the same settings and
 * demand equal sizes. The last tests build whole forms: a scrolling form with its bar and pinned
 * panel, and a form bound to a stored value, where a user's change passes through an edit into the
 * store and back to the controls.
 */
#include "ui/form_kit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "support/wheel_notch.h"
#include "ui/elided_label.h"
#include "ui/form_binding.h"
#include "ui/plain_text.h"

namespace kadrill {
namespace {

// Qt keeps the interface it hands out and gives null where a widget has none, so callers must
// neither delete the result nor assume it exists.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST(FormKitTest, AStepperStopsAtItsEnds) {
  // Lowest value, highest value, step, then the function that writes the label: from 1, two
  // presses give 5 and 9.
  FormStepper stepper(1, 9, 4, [](int value) { return QStringLiteral("%1 cells").arg(value); });
  QSignalSpy changed(&stepper, &FormStepper::valueChanged);
  EXPECT_EQ(stepper.value(), 1);
  EXPECT_FALSE(stepper.decrementButton()->isEnabled());
  QTest::mouseClick(stepper.incrementButton(), Qt::LeftButton);
  QTest::mouseClick(stepper.incrementButton(), Qt::LeftButton);
  EXPECT_EQ(stepper.value(), 9);
  EXPECT_EQ(stepper.labelText(), "9 cells");
  EXPECT_FALSE(stepper.incrementButton()->isEnabled());
  // At the end a step is ignored; it neither wraps round to 1 nor runs on to 13.
  stepper.stepUp();
  EXPECT_EQ(stepper.value(), 9);
  // A value from code is held to the range as well: 40 becomes 9 and, further down, -3 becomes 1.
  stepper.setValue(40);
  EXPECT_EQ(stepper.value(), 9);
  stepper.setValue(-3);
  EXPECT_EQ(stepper.value(), 1);
  // Only real changes are reported. The stepUp at 9 and the setValue(40) that ends on 9 again add
  // nothing to the count.
  EXPECT_EQ(changed.count(), 3);  // 5, 9, 1
  QTest::keyClick(&stepper, Qt::Key_Down);
  EXPECT_EQ(stepper.value(), 1);
}

TEST(FormKitTest, StepButtonsReportEveryPressAndAreNeverDisabled) {
  FormStepButtons buttons;
  QSignalSpy up(&buttons, &FormStepButtons::incremented);
  QSignalSpy down(&buttons, &FormStepButtons::decremented);
  // These buttons hold no value and so have no end to stop at; each press must come through as its
  // own signal.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(buttons.incrementButton(), Qt::LeftButton);
  QTest::mouseClick(buttons.decrementButton(), Qt::LeftButton);
  QTest::keyClick(&buttons, Qt::Key_Up);
  QTest::keyClick(&buttons, Qt::Key_Left);
  QTest::keyClick(&buttons, Qt::Key_A);
  // Three clicks and the Up key make four; one click and the Left key make the two below. The
  // letter A belongs to neither direction and must add to neither count.
  EXPECT_EQ(up.count(), 4);
  EXPECT_EQ(down.count(), 2);
  EXPECT_TRUE(buttons.incrementButton()->isEnabled() && buttons.decrementButton()->isEnabled());
  EXPECT_EQ(buttons.decrementButton()->accessibleName(), "Decrease");
}

TEST(FormKitTest, ASteppedSliderSnapsAndAContinuousOneDoesNot) {
  FormSlider stepped(0.0, 1.0, 0.05);
  // The nearest step wins: 0.37 / 0.05 is 7.4, which rounds to step 7 and gives 0.35, while 0.38 /
  // 0.05 is 7.6 and rounds up to step 8, giving 0.40.
  stepped.setValue(0.37);
  EXPECT_NEAR(stepped.value(), 0.35, 1e-12);
  stepped.setValue(0.38);
  EXPECT_NEAR(stepped.value(), 0.40, 1e-12);
  stepped.setValue(7);
  EXPECT_DOUBLE_EQ(stepped.value(), 1.0);
  // The inner slider counts whole steps from the minimum, so position 3 stands for 0 + 3 * 0.05 =
  // 0.15.
  stepped.slider()->setValue(3);  // the handle moved to the third step
  EXPECT_NEAR(stepped.value(), 0.15, 1e-12);

  // A step of 0 turns snapping off, and the value is kept as it was given.
  FormSlider continuous(0.0, 2.0, 0);
  continuous.setValue(0.37);
  EXPECT_NEAR(continuous.value(), 0.37, 1e-12);
}

// Every stepped slider the app builds stores the step's own decimals at every handle position, and
// a slider whose range holds 0 comes back to exactly 0 (an export connects cells only at 0).
TEST(FormKitTest, ASteppedSliderStoresWholeStepsWrittenWithTheStepsDecimals) {
  struct Case {
    double minimum, maximum, step;
    // The most digits after the point that a value of this slider may need when written out.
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
    // The handle has one position per step, counted from 0: 0.25 to 4 by 0.25 has (4 - 0.25) /
    // 0.25 = 15 steps, so positions 0 to 15.
    for (int position = 0; position <= slider.slider()->maximum(); ++position) {
      slider.slider()->setValue(position);
      // Writing the number out brings binary rounding residue to light: 3 * 0.05 computed in
      // doubles is 0.15000000000000002, which has far more than two decimals, while a stored 0.15
      // passes.
      const std::string text = Numbers::shortest(slider.value());
      const auto point = text.find('.');
      // Counts the characters behind the point: in "0.15" the point is at index 1 of 4 characters,
      // so 4 - 1 - 1 = 2. Without a point there are no decimals.
      EXPECT_LE(point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1), c.decimals) << text;
      // The expected value here is itself a product of doubles and may carry residue, hence the
      // tolerance. Exactness is left to the check on decimals.
      EXPECT_NEAR(slider.value(), c.minimum + position * c.step, 1e-9);
    }
    // The loop left the handle at its last position, which must give the maximum exactly and not a
    // sum that lands just beside it.
    EXPECT_EQ(slider.value(), c.maximum);
    // Of the cases above, only -0.35 to 0.35 has 0 inside its range rather than at an end. Its
    // zero lies at position 0.35 / 0.01 = 35; lround keeps a quotient just below 35 from being cut
    // to 34.
    if (c.minimum < 0 && c.maximum > 0) {
      slider.slider()->setValue(static_cast<int>(std::lround(-c.minimum / c.step)));
      EXPECT_EQ(slider.value(), 0.0);
      // Negative zero compares equal to 0.0, so the check above would let it through; only the
      // sign bit tells them apart.
      EXPECT_FALSE(std::signbit(slider.value()));
      // Moves the slider off zero first, so that the next call has a change to make and cannot
      // pass merely because 0 was already there.
      slider.setValue(0.2);
      slider.setValue(5.551115123125783e-17);  // a value stored before
      EXPECT_EQ(slider.value(), 0.0);
    }
  }
  FormSlider cut(0.02, 0.5, 0.01);
  // The same residue on a range that does not start at 0: the value is step 11 from 0.02, and it
  // must come out as the double nearest 0.13, compared without tolerance.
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
  // A value set by assistive software is clamped just as setValue clamps it: 25 ends at the
  // maximum, 20.
  stepperAccess->valueInterface()->setCurrentValue(25);
  EXPECT_EQ(stepper.value(), 20);

  FormSlider slider(0.0, 1.0, 0.05, [](double value) { return QStringLiteral("%1 %").arg(std::lround(value * 100)); });
  slider.setAccessibleName(QStringLiteral("Gap"));
  QAccessibleInterface* sliderAccess = accessible(&slider);
  // Snapping applies on this route too: 0.52 / 0.05 is 10.4, so step 10, which is 0.5 and reads as
  // "50 %".
  sliderAccess->valueInterface()->setCurrentValue(0.52);
  EXPECT_NEAR(slider.value(), 0.5, 1e-12);
  EXPECT_EQ(sliderAccess->text(QAccessible::Name), "Gap");
  EXPECT_EQ(sliderAccess->text(QAccessible::Value), "50 %");
  EXPECT_NEAR(sliderAccess->valueInterface()->minimumStepSize().toDouble(), 0.05, 1e-12);

  FormSegmentedPicker segmented({QStringLiteral("Word"), QStringLiteral("Spacing")});
  segmented.setAccessibleName(QStringLiteral("Proof"));
  // The picker as a whole has the chosen segment's text as its value. Before any click that is the
  // first segment's, while the name stays the one set on the picker.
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

// An option of a picker that holds one choice reads as a radio button, checked while chosen: a
// check box would promise that pressing it again takes the choice back, which it never does.
TEST(FormKitTest, ThePickersOptionsAreRadioButtonsCheckedWhileChosen) {
  FormSegmentedPicker segmented({QStringLiteral("Off"), QStringLiteral("Round"), QStringLiteral("Chamfer")});
  FormInlinePicker inlinePicker({QStringLiteral("TrueType"), QStringLiteral("WOFF"), QStringLiteral("BDF")});
  // Both pickers must enter the loop with their first option chosen, since the first check there
  // expects index 0.
  inlinePicker.setCurrentIndex(0);
  // The two pickers name their accessors differently (segment and option), so each case wraps them
  // in functions and the same steps run on both.
  struct Case {
    const char* picker;
    QWidget* widget;
    std::function<QPushButton*(int)> option;
    std::function<int()> current;
  };
  const std::vector<Case> cases = {
      {"segmented", &segmented, [&](int i) { return segmented.segment(i); }, [&] { return segmented.currentIndex(); }},
      {"inline", &inlinePicker, [&](int i) { return inlinePicker.option(i); }, [&] { return inlinePicker.currentIndex(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker);
    c.widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.widget));
    // Looks at all three options each time, so a choice that fails to uncheck the one before it is
    // caught. The ASSERT inside leaves only this lambda; the steps after the call still run.
    const auto expectChosen = [&](int chosen, const char* after) {
      SCOPED_TRACE(after);
      EXPECT_EQ(c.current(), chosen);
      for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* option = accessible(c.option(i));
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->role(), QAccessible::RadioButton);
        EXPECT_EQ(option->text(QAccessible::Name), c.option(i)->text());
        EXPECT_TRUE(option->state().checkable);
        EXPECT_EQ(option->state().checked, i == chosen) << "option " << i;
      }
    };
    expectChosen(0, "at first");
    // Space on the option with the keyboard chooses it; on the chosen one, it stays chosen.
    c.option(2)->setFocus();
    QTest::keyClick(c.option(2), Qt::Key_Space);
    expectChosen(2, "Space on the third");
    // A plain checkable button would switch off at a second press; here the choice has to stand,
    // so that one option is checked at any time.
    QTest::keyClick(c.option(2), Qt::Key_Space);
    expectChosen(2, "Space on it again");
    // The press action a screen reader offers does what a click does.
    QAccessibleInterface* second = accessible(c.option(1));
    ASSERT_NE(second->actionInterface(), nullptr);
    EXPECT_TRUE(second->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    expectChosen(1, "the second pressed through accessibility");
    c.widget->hide();
  }
}

TEST(FormKitTest, ADisclosureGroupIsClosedAtFirst) {
  auto* content = new QLabel(QStringLiteral("More"));
  FormDisclosureGroup group(QStringLiteral("Advanced"), content);
  // The group has to be shown first: in a window never shown, isVisible() is false for every
  // child, and the check on the closed content would prove nothing.
  group.show();
  EXPECT_FALSE(group.isExpanded());
  EXPECT_FALSE(content->isVisible());
  EXPECT_TRUE(accessible(&group)->state().collapsed);
  EXPECT_EQ(accessible(&group)->text(QAccessible::Name), "Advanced");
  EXPECT_EQ(accessible(&group)->text(QAccessible::Value), "collapsed");
  QTest::mouseClick(group.toggle(), Qt::LeftButton);
  EXPECT_TRUE(group.isExpanded());
  EXPECT_TRUE(content->isVisible());
  // The accessible state has to turn with the content, or a screen reader would go on announcing a
  // closed group.
  EXPECT_TRUE(accessible(&group)->state().expanded);
}

TEST(FormKitTest, ASectionShowsItsHeaderAndFooterAndNamesItsRows) {
  FormSection section(QStringLiteral("Grid"), QStringLiteral("Cells of the drawing."));
  auto* stepper = new FormStepper(1, 48, 1, {});
  // The stepper was given no accessible name of its own; the row's title becomes its name.
  section.addRow(QStringLiteral("Width"), stepper);
  section.show();
  EXPECT_EQ(section.headerLabel()->text(), "Grid");
  EXPECT_EQ(section.footerLabel()->text(), "Cells of the drawing.");
  EXPECT_TRUE(section.footerLabel()->isVisible());
  EXPECT_EQ(accessible(stepper)->text(QAccessible::Name), "Width");

  // Braces are needed here: with round brackets, C++ would read the line as the declaration of a
  // function. With empty texts both labels still exist, since they are called below, but they stay
  // hidden.
  FormSection bare{QString(), QString()};
  bare.show();
  EXPECT_FALSE(bare.headerLabel()->isVisible());
  EXPECT_FALSE(bare.footerLabel()->isVisible());
}

// A wrapping label's height for a width is laid out once, yet follows every change of what it
// depends on: its text, its font, its margins and the width asked about.
TEST(FormKitTest, AWrappingLabelsHeightFollowsItsTextFontMarginsAndWidth) {
  // The label has no parent to delete it, so the test owns it.
  const std::unique_ptr<QLabel> owner(plainLabel(QStringLiteral("one two")));
  QLabel* label = owner.get();
  label->setWordWrap(true);
  const QString longer = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
  // Works out the expected height on a new QLabel that has never been laid out, so nothing
  // remembered can leak into it. It takes over text, font and margins; any other property a test
  // changes would have to be copied here too.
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
  // The same width is asked about before and after the text changes, so a height remembered by
  // width alone would fail here.
  EXPECT_GT(label->heightForWidth(120), short120);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
  EXPECT_LT(label->heightForWidth(400), label->heightForWidth(120));
  EXPECT_EQ(label->heightForWidth(400), fresh(*label, 400));
  QFont larger = label->font();
  // pixelSize() is -1 for a font sized in points, and doubling that would give no usable size; 30
  // is used then.
  larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
  label->setFont(larger);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
  // The text's lines are unchanged here, yet the height must grow with the 40 pixels of margin
  // above and below.
  label->setContentsMargins(0, 20, 0, 20);
  EXPECT_EQ(label->heightForWidth(120), fresh(*label, 120));
}

// A label's size hints and heights are those of Qt's own label with the same text, font,
// margins, indent, alignment and limits, wrapped or not.
TEST(FormKitTest, ALabelsSizesAreThoseOfQtsLabel) {
  const QString sentence = QStringLiteral("Every multiple of 16 px puts each cell edge on a whole pixel. In between, the letters soften.");
  struct Case {
    const char* what;
    QString text;
    // Run on the app's label, on Qt's and on the elided one, so that all three differ from a
    // default label in the same way.
    std::function<void(QLabel&)> setUp;
  };
  QFont large;
  // The lambda in the cases copies this font, so the size has to be set before the list is built.
  large.setPixelSize(23);
  const std::vector<Case> cases{
      {"short", QStringLiteral("one two"), [](QLabel&) {}},
      {"long", sentence, [](QLabel&) {}},
      {"lines", QStringLiteral("first line\nsecond line\r\n\nafter a gap"), [](QLabel&) {}},
      {"tabs", QStringLiteral("first\tsecond\tthird and more words to wrap"), [](QLabel&) {}},
      {"spaces", QStringLiteral("  two  spaces  between and after the words     "), [](QLabel&) {}},
      {"empty", QString(), [](QLabel&) {}},
      {"one long word", QStringLiteral("Supercalifragilisticexpialidocious-and-then-some"), [](QLabel&) {}},
      {"right to left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4 \u05D8\u05E7\u05E1\u05D8"),
       [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
      {"large font", sentence, [large](QLabel& l) { l.setFont(large); }},
      {"margins and indent", sentence,
       [](QLabel& l) {
         l.setContentsMargins(3, 5, 7, 11);
         l.setMargin(2);
         l.setIndent(9);
         l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
       }},
      {"frame", sentence,
       [](QLabel& l) {
         l.setFrameShape(QFrame::Box);
         l.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
       }},
      {"limits", sentence,
       [](QLabel& l) {
         l.setMinimumWidth(150);
         l.setMaximumWidth(260);
       }},
  };
  // Each case runs wrapped and unwrapped, because Qt works out hints and heights differently for
  // the two.
  for (const bool wrap : {true, false}) {
    for (const Case& c : cases) {
      const std::unique_ptr<QLabel> ours(plainLabel(c.text));
      QLabel theirs;
      showAsPlainText(&theirs);
      theirs.setText(c.text);
      for (QLabel* label : {ours.get(), &theirs}) {
        label->setWordWrap(wrap);
        c.setUp(*label);
      }
      EXPECT_EQ(ours->sizeHint(), theirs.sizeHint()) << c.what << " " << wrap;
      EXPECT_EQ(ours->minimumSizeHint(), theirs.minimumSizeHint()) << c.what << " " << wrap;
      // An elided label is measured the same way, and asks for no width.
      ElidedLabel elided(c.text);
      elided.setWordWrap(wrap);
      c.setUp(elided);
      EXPECT_EQ(elided.sizeHint(), theirs.sizeHint()) << c.what << " " << wrap;
      // A minimum width of 0 lets a layout squeeze the label below the width of its text; the
      // height must still be that of a full label.
      EXPECT_EQ(elided.minimumSizeHint(), QSize(0, theirs.minimumSizeHint().height())) << c.what << " " << wrap;
      // Some widths again narrower, within the lines laid out at a wider one.
      for (const int width : {0, 1, 37, 120, 333, 2000, 330, 300, 250, 119, 100})
        EXPECT_EQ(ours->heightForWidth(width), theirs.heightForWidth(width)) << c.what << " " << wrap << " at " << width;
    }
  }
}

// A text laid out ahead at a range of widths gives a label shown later the heights Qt's own label
// finds, inside the range and outside it.
TEST(FormKitTest, ATextLaidOutAheadGivesTheHeightsOfQtsLabel) {
  const QString sentence = QStringLiteral("Laid out ahead: a few words that wrap at every width of a narrow column, some longer than others.");
  QFont font;
  font.setPixelSize(13);
  // Runs before any label with this text exists. The last two arguments are the narrowest and
  // widest widths laid out ahead.
  MeasuredLabel::prepareWrapped(sentence, font, 60, 260);
  // Nothing was prepared for this size, so the 17 pixel pass shows that heights laid out for 13
  // pixels are not handed to another font.
  QFont other = font;
  other.setPixelSize(17);
  for (const QFont& shown : {font, other}) {
    const std::unique_ptr<QLabel> ours(plainLabel(sentence));
    QLabel theirs;
    showAsPlainText(&theirs);
    theirs.setText(sentence);
    for (QLabel* label : {ours.get(), &theirs}) {
      label->setWordWrap(true);
      label->setFont(shown);
    }
    EXPECT_EQ(ours->sizeHint(), theirs.sizeHint()) << shown.pixelSize();
    EXPECT_EQ(ours->minimumSizeHint(), theirs.minimumSizeHint()) << shown.pixelSize();
    // The widths lie on both sides of each end of the prepared range (261, 260, 259 and 61, 60,
    // 59), where an off-by-one in the range would show, and well inside and below it.
    for (const int width : {261, 260, 259, 200, 151, 150, 149, 100, 61, 60, 59, 30, 0})
      EXPECT_EQ(ours->heightForWidth(width), theirs.heightForWidth(width)) << shown.pixelSize() << " at " << width;
  }
}

TEST(FormKitTest, AScrollingFormsBarPlacesItsTitleAndButtonsAndRunsThem) {
  struct Case {
    const char* what;
    FormBar::Layout layout;
    bool cancel;
    // Left empty, the button reads "Done".
    QString confirmTitle;
  };
  for (const Case& c : {Case{"settings form", FormBar::Layout::titleLeading, false, QString()},
                        Case{"asking sheet", FormBar::Layout::titleCentred, true, QStringLiteral("Save")}}) {
    SCOPED_TRACE(c.what);
    int cancelled = 0, confirmed = 0;
    QWidget owner;
    owner.resize(400, 300);
    FormBar bar{.title = QStringLiteral("Sheet"), .layout = c.layout, .confirmTitle = c.confirmTitle, .onConfirm = [&] { ++confirmed; }};
    // Whether the bar has a cancel button depends on this function being set; without it
    // form.bar.cancel stays null, as checked below.
    if (c.cancel) bar.onCancel = [&] { ++cancelled; };
    const ScrollingForm form = layOutScrollingForm(&owner, {.bar = bar});
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_EQ(owner.windowTitle(), "Sheet");
    EXPECT_EQ(form.scroll->accessibleName(), "Sheet");
    ASSERT_NE(form.bar.title, nullptr);
    ASSERT_NE(form.bar.confirm, nullptr);
    EXPECT_EQ(form.bar.confirm->text(), c.confirmTitle.isEmpty() ? QStringLiteral("Done") : c.confirmTitle);
    EXPECT_TRUE(form.bar.confirm->isDefault());
    EXPECT_GT(form.bar.confirm->x(), form.bar.title->x() + form.bar.title->width());
    // The bar must end above the rows, so that nothing scrolled can cover the title.
    EXPECT_LT(form.bar.title->geometry().bottom(), form.scroll->y());
    const int titleMiddle = form.bar.title->geometry().center().x();
    if (c.layout == FormBar::Layout::titleCentred) {
      // Centred within 50 pixels: at a width of 400 the title's middle lies between 150 and 250. A
      // leading title has its middle in the first quarter, below 100.
      EXPECT_NEAR(titleMiddle, owner.width() / 2, 50);
    } else {
      EXPECT_LT(titleMiddle, owner.width() / 4);
    }
    ASSERT_EQ(form.bar.cancel != nullptr, c.cancel);
    if (c.cancel) {
      EXPECT_LT(form.bar.cancel->x() + form.bar.cancel->width(), form.bar.title->x());
      QTest::mouseClick(form.bar.cancel, Qt::LeftButton);
    }
    QTest::mouseClick(form.bar.confirm, Qt::LeftButton);
    // Both counts are read after both clicks, so a button that ran the other's action as well
    // would show up as a 2.
    EXPECT_EQ(cancelled, c.cancel ? 1 : 0);
    EXPECT_EQ(confirmed, 1);
  }
}

TEST(FormKitTest, AFormWithoutATitleHasNoBarAndThePinnedPanelStaysWhileTheRowsScroll) {
  QWidget owner;
  owner.resize(300, 300);
  // The panel is made by a function that is handed its parent. With no bar given, the form has
  // neither title nor confirm button, and its name goes to the scroll area instead of the window.
  const ScrollingForm form = layOutScrollingForm(&owner, {.name = QStringLiteral("Rows"), .pinned = [](QWidget* parent) {
                                                            auto* panel = new QWidget(parent);
                                                            panel->setFixedHeight(40);
                                                            return panel;
                                                          }});
  auto* tall = new QWidget;
  // Far taller than the 300 pixel window, so there is something to scroll.
  tall->setMinimumHeight(2000);
  form.column->addWidget(tall);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  EXPECT_EQ(form.bar.title, nullptr);
  EXPECT_EQ(form.bar.confirm, nullptr);
  EXPECT_TRUE(owner.windowTitle().isEmpty());
  EXPECT_EQ(form.scroll->accessibleName(), "Rows");
  ASSERT_NE(form.pinned, nullptr);
  EXPECT_EQ(form.pinned->y(), 0);
  // QRect::bottom() is y + height - 1, so for a panel 40 high at 0 it is 39, and the rows may
  // start no higher than that.
  EXPECT_GE(form.scroll->y(), form.pinned->geometry().bottom());
  const QPoint before = form.pinned->mapTo(&owner, QPoint());
  for (int notch = 0; notch < 3; ++notch) test_support::wheelNotch(form.scroll->viewport(), -1);
  // Without real scrolling the check below would pass for nothing, so the test stops here if the
  // wheel had no effect.
  ASSERT_GT(form.scroll->verticalScrollBar()->value(), 0) << "the rows scrolled";
  EXPECT_EQ(form.pinned->mapTo(&owner, QPoint()), before);
}

// A document of the kind a form binds: a few fields of each sort.
struct BoundThing {
  std::string name;
  double size = 0.5;
  std::int64_t count = 3;
};

// The kept value with the edits that reached it.
struct BoundStore {
  BoundThing kept;
  // Counted only in the binding's write function, so it tells a user's edit from a value merely
  // shown.
  int writes = 0;
};

TEST(FormKitTest, ABoundFormShowsTheKeptValueAndWritesOnlyTheUsersChanges) {
  QWidget owner;
  auto* column = new QVBoxLayout(&owner);
  BoundStore store;
  // The write function needs the binding, which is still being constructed when the function is
  // handed over. It goes through this pointer, which is null until set below, so no edit may
  // arrive before then.
  FormBinding<BoundThing>* binding = nullptr;
  // The way of a change: a control hands over an edit, the edit alters the kept value in place,
  // and show() brings the controls and the note up to date with the result.
  FormBinding<BoundThing> made(&owner, store.kept, [&](const FormBinding<BoundThing>::Edit& edit) {
    edit(store.kept);
    ++store.writes;
    binding->show(store.kept);
  });
  binding = &made;
  QLineEdit* name = made.textField(&BoundThing::name, QStringLiteral("Name"));
  FormSlider* size = made.slider(QStringLiteral("Size"), 0, 1, 0.25, &BoundThing::size);
  FormStepper* count = made.stepper(
      1, 9, 1, [](std::int64_t n) { return "Count: " + std::to_string(n); }, &BoundThing::count);
  auto* note = new QLabel;
  // Text makes the note appear and nullopt hides it: a count of 5 shows "many", while 3 is not
  // above 3 and shows nothing.
  made.note(note, [](const BoundThing& t) { return t.count > 3 ? std::optional<std::string>("many") : std::nullopt; });
  // The list's type is spelled out because the pointers are of different classes and none could be
  // deduced from them.
  for (QWidget* widget : std::initializer_list<QWidget*>{name, size, count, note}) column->addWidget(widget);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  // The stepper was given only its label text, "Count: 3", yet its name has to be free of the
  // number, which would otherwise be read out as part of the name.
  EXPECT_EQ(count->accessibleName(), "Count");

  // Shown from outside: every control follows, nothing is written back.
  store.kept = {.name = "Grotesk", .size = 0.75, .count = 5};
  // Setting the controls must not set off their own change handling: an echo here would count as a
  // write and, since each write calls show() again, could go round in circles.
  made.show(store.kept);
  EXPECT_EQ(name->text(), "Grotesk");
  EXPECT_DOUBLE_EQ(size->value(), 0.75);
  EXPECT_EQ(count->value(), 5);
  EXPECT_EQ(count->labelText(), "Count: 5");
  EXPECT_TRUE(note->isVisibleTo(&owner));
  EXPECT_EQ(note->text(), "many");
  EXPECT_EQ(store.writes, 0);

  // The user's changes: one write each, and the form shows the result.
  name->setFocus();
  // Puts the cursor at the end with nothing selected, so the typed character is added to "Grotesk"
  // and does not replace it.
  name->end(false);
  QTest::keyClicks(name, "!");
  EXPECT_EQ(store.kept.name, "Grotesk!");
  EXPECT_EQ(store.writes, 1);
  QTest::mouseClick(count->decrementButton(), Qt::LeftButton);
  QTest::mouseClick(count->decrementButton(), Qt::LeftButton);
  EXPECT_EQ(store.kept.count, 3);
  // One write for the typed character and one for each of the two clicks, which took the count
  // from 5 through 4 to 3.
  EXPECT_EQ(store.writes, 3);
  EXPECT_FALSE(note->isVisibleTo(&owner));
  size->slider()->setFocus();
  // One step down on a slider with steps of 0.25: 0.75 becomes 0.5.
  QTest::keyClick(size->slider(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(store.kept.size, 0.5);
  EXPECT_EQ(store.writes, 4);
  // The edit works on the kept value itself, so the name typed earlier survives a change of size.
  EXPECT_EQ(store.kept.name, "Grotesk!") << "an edit changes its own field only";
}

}  // namespace
}  // namespace kadrill
