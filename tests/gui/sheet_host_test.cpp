/*
 * Drives SheetHost, which stacks sheets over a window's content, with mouse and key events, and
 * checks what reaches the sheets, their callbacks and the widgets beneath. Each test gets a fresh
 * window from the fixture, presents sheets built by makeSheet, and judges the outcome by the sheet
 * count, the focus widget and counters that the callbacks capture by reference. A sheet leaves
 * either through the function that present returns or through the host's dismiss with the sheet's
 * pointer. Backdrop presses go to the native window rather than to a widget, so the stacking on
 * screen decides who receives them.
 */
#include "ui/sheet_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "ui/command_table.h"

namespace kadrill {
namespace {

// The line edit gives the sheet a widget that can take the focus, which the key and focus tests
// rely on. The fixed size keeps the card clear of the backdrop point: centred in the 900 × 600
// window, 300 × 200 spans about x 300–600 and y 200–400, far from (20, 20). The sheet has no
// parent until it is presented.
QWidget* makeSheet(const QString& name) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  sheet->setFixedSize(300, 200);
  auto* column = new QVBoxLayout(sheet);
  column->addWidget(new QLineEdit(sheet));
  return sheet;
}

// The button, the field and the host are children of the window, which deletes them, so these
// pointers own nothing.
struct SheetHostFixture : ::testing::Test {
  QWidget window;
  QPushButton* below = nullptr;
  QLineEdit* field = nullptr;
  SheetHost* host = nullptr;
  const QPoint outside{20, 20};  // on the backdrop, over the button

  void SetUp() override {
    window.resize(900, 600);
    below = new QPushButton(QStringLiteral("Below"), &window);
    below->setGeometry(0, 0, 200, 100);
    field = new QLineEdit(&window);
    field->setGeometry(0, 500, 200, 30);
    host = new SheetHost(&window);
    window.show();
    // A fatal failure here keeps the test body from running, so no test presses into a window that
    // is not on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Sent to the native window, the click goes through Qt's own hit testing and lands on whatever
  // is topmost at that point. A click sent to a widget directly would bypass the backdrop.
  void press(Qt::MouseButton button, QPoint at) { QTest::mouseClick(window.windowHandle(), button, {}, at); }
};

TEST_F(SheetHostFixture, LeftAndRightBackdropPressesDismissAnOptingInSheetOncePressingNothingUnderIt) {
  QSignalSpy clicked(below, &QPushButton::clicked);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    int outsideClicks = 0;
    QWidget* sheet = makeSheet(QStringLiteral("specimen"));
    // Declared before present is called because the callback captures it by reference; it is
    // filled by the time a press can run the callback.
    SheetHost::Dismiss dismiss;
    dismiss = host->present(sheet, {.onOutsideClick = [&] {
                              ++outsideClicks;
                              dismiss();
                            }});
    ASSERT_EQ(host->sheetCount(), 1);
    press(button, outside);
    EXPECT_EQ(outsideClicks, 1);
    EXPECT_EQ(host->sheetCount(), 0);
    // No event loop runs here to carry out a deleteLater, so deletions still pending are flushed
    // by hand before this round's captured locals go out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The left round gives this count its force, since a push button does not click on the right
  // button.
  EXPECT_EQ(clicked.count(), 0);
  // With no sheet left, the button can be pressed again.
  press(Qt::LeftButton, outside);
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(SheetHostFixture, ASheetWithoutTheOptionAndTheSheetsBelowStay) {
  QSignalSpy clicked(below, &QPushButton::clicked);
  int lowerOutside = 0;
  int upperOutside = 0;
  QWidget* lower = makeSheet(QStringLiteral("lower"));
  host->present(lower, {.onOutsideClick = [&] { ++lowerOutside; }});
  QWidget* upper = makeSheet(QStringLiteral("upper"));
  SheetHost::Dismiss dismissUpper = host->present(upper, {.onOutsideClick = [&] { ++upperOutside; }});
  // Only the top sheet hears the press, although the point lies outside both cards.
  press(Qt::LeftButton, outside);
  EXPECT_EQ(upperOutside, 1);
  EXPECT_EQ(lowerOutside, 0);
  EXPECT_EQ(host->sheetCount(), 2);  // the action did not dismiss: both stay

  dismissUpper();
  EXPECT_EQ(host->topSheet(), lower);
  QWidget* plain = makeSheet(QStringLiteral("plain"));
  // Presented without options, this sheet has no outside action. Its backdrop must still absorb
  // both presses: passed down, they would raise lowerOutside or click the button.
  host->present(plain);
  press(Qt::LeftButton, outside);
  press(Qt::RightButton, outside);
  EXPECT_EQ(host->sheetCount(), 2);
  EXPECT_EQ(lowerOutside, 0);
  EXPECT_EQ(clicked.count(), 0);
}

TEST_F(SheetHostFixture, PressesInsidePassAndReleasesMovesWheelsAndKeysButEscapeNeverDismiss) {
  int outsideClicks = 0;
  QWidget* sheet = makeSheet(QStringLiteral("guide"));
  auto* inside = new QPushButton(QStringLiteral("Inside"), sheet);
  sheet->layout()->addWidget(inside);
  host->present(sheet, {.onOutsideClick = [&] { ++outsideClicks; }});
  QSignalSpy insideClicked(inside, &QPushButton::clicked);
  QTest::mouseClick(inside, Qt::LeftButton);
  EXPECT_EQ(insideClicked.count(), 1);

  // Presses no widget inside takes (a label, the card's empty space, its edge) stay inside too.
  auto* label = new QLabel(QStringLiteral("A label"), sheet);
  sheet->layout()->addWidget(label);
  // The label joined a sheet already on screen, so it is shown and laid out only once events run.
  // Without this, the mapped points below would come from stale geometry.
  QApplication::processEvents();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    press(button, label->mapTo(&window, label->rect().center()));
    // Two pixels in from the far corner, (298, 198) on the 300 × 200 card, and below it one pixel
    // in from the near corner: the edges where an off-by-one in the hit test would show.
    press(button, sheet->mapTo(&window, QPoint(sheet->width() - 2, sheet->height() - 2)));
    press(button, sheet->mapTo(&window, QPoint(1, 1)));
  }
  EXPECT_EQ(outsideClicks, 0);

  // A release with no press before it, so an action bound to the release alone would be caught.
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, outside);
  QTest::mouseMove(window.windowHandle(), outside);
  QTest::mouseMove(window.windowHandle(), outside + QPoint(30, 30));
  QWheelEvent wheel(QPointF(outside), QPointF(window.mapToGlobal(outside)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Delivered straight to the widget covering the backdrop point; an angle delta of 120 is one
  // notch of a wheel.
  QApplication::sendEvent(window.childAt(outside), &wheel);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(outsideClicks, 0);
  EXPECT_EQ(host->sheetCount(), 1);

  // Escape is the one key that leaves: a sheet with neither "Cancel" nor "Done" is dismissed.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // Escape dismisses by its own route and does not run the outside action.
  EXPECT_EQ(outsideClicks, 0);
  EXPECT_EQ(host->sheetCount(), 0);
}

TEST_F(SheetHostFixture, EscapeLeavesBySheetsOwnDoneButton) {
  QWidget* sheet = makeSheet(QStringLiteral("guide"));
  auto* done = new QPushButton(QStringLiteral("Done"), sheet);
  sheet->layout()->addWidget(done);
  int closes = 0;
  // The host does not close this sheet by itself here: the count shows that Escape went through
  // the button's click, whose handler then dismisses.
  QObject::connect(done, &QPushButton::clicked, sheet, [&] {
    ++closes;
    host->dismiss(sheet);
  });
  host->present(sheet);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(host->sheetCount(), 0);
}

TEST_F(SheetHostFixture, TheFocusStaysInTheTopSheet) {
  QWidget* sheet = makeSheet(QStringLiteral("names"));
  host->present(sheet);
  ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
  // No events are processed between this call and the check, so the host must pull the focus back
  // at once.
  field->setFocus();
  EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
}

// A dismissed sheet gives the focus back to where it was; when that widget went away meanwhile,
// the focus goes to the content, not into a text field that nobody chose.
TEST_F(SheetHostFixture, DismissingGivesTheFocusBackAndNeverToAFieldNobodyChose) {
  below->setFocus();
  QWidget* sheet = makeSheet(QStringLiteral("back"));
  host->present(sheet);
  ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
  host->dismiss(sheet);
  EXPECT_EQ(QApplication::focusWidget(), below);

  QWidget* again = makeSheet(QStringLiteral("gone"));
  host->present(again);
  // Hidden rather than deleted, the button can no longer take the focus back, while the pointer
  // stays valid. The field is then the tempting wrong choice.
  below->hide();
  host->dismiss(again);
  EXPECT_NE(QApplication::focusWidget(), field);
  EXPECT_EQ(QApplication::focusWidget(), &window);
}

// Counts the paints it takes.
class PaintCount final : public QWidget {
 public:
  using QWidget::QWidget;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// A sheet a click presents comes up on top, its widgets and what lies beneath its backdrop drawn
// once each.
TEST_F(SheetHostFixture, ASheetComingUpDrawsWhatLiesBeneathOnce) {
  auto* beneath = new PaintCount(&window);
  beneath->setGeometry(650, 450, 200, 100);  // clear of the card, under the backdrop
  beneath->show();
  QWidget* sheet = makeSheet(QStringLiteral("drawn once"));
  auto* inside = new PaintCount(sheet);
  sheet->layout()->addWidget(inside);
  QObject::connect(below, &QPushButton::clicked, host, [&] { host->present(sheet); });
  // Lets paints still pending from showing the window finish, so the count starts from zero on a
  // quiet window.
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  beneath->paints = 0;

  press(Qt::LeftButton, below->geometry().center());
  // Several turns, so that a second, late repaint would be counted too.
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  ASSERT_EQ(host->sheetCount(), 1);
  EXPECT_EQ(beneath->paints, 1);
  EXPECT_EQ(inside->paints, 1);
  // On top: the card in the window's middle, the backdrop over the rest.
  QWidget* middle = window.childAt(window.rect().center());
  // childAt returns the deepest child at the point, so the hit may be the sheet or a widget within
  // it.
  EXPECT_TRUE(middle == sheet || sheet->isAncestorOf(middle));
  EXPECT_NE(window.childAt(beneath->geometry().center()), beneath);
}

TEST_F(SheetHostFixture, TheTitleBarConfirmsWithReturnAndCancelsWithItsButton) {
  int confirmed = 0;
  int cancelled = 0;
  QWidget* sheet = makeSheet(QStringLiteral("new"));
  auto* notes = new QPlainTextEdit(sheet);
  sheet->layout()->addWidget(notes);
  host->present(sheet, {.title = QStringLiteral("New font"),
                        .onCancel = [&] { ++cancelled; },
                        .confirmTitle = QStringLiteral("Create"),
                        .onConfirm = [&] { ++confirmed; }});
  ASSERT_NE(host->confirmButton(sheet), nullptr);
  EXPECT_EQ(host->confirmButton(sheet)->text(), "Create");

  // Its keys are rows of the command table, bound around the sheet.
  for (const char* key : {"Return", "Enter", "Esc"}) {
    // Held in a local so that both iterators of the search come from the same vector.
    const std::vector<CommandTable::Entry> table = CommandTable::shared().entries();
    // An entry counts only if its binder is a shortcut whose parent widget encloses the sheet, its
    // scope is the sheet's, and both the live shortcut and the table row carry the key. The last
    // condition catches a table that disagrees with what is bound.
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const CommandTable::Entry& entry) {
      auto* shortcut = qobject_cast<QShortcut*>(entry.binder);
      auto* on = shortcut ? qobject_cast<QWidget*>(shortcut->parent()) : nullptr;
      return on && on->isAncestorOf(sheet) && entry.row.keyScope == KeyScope::sheet &&
             shortcut->keys().contains(QKeySequence(QString::fromLatin1(key))) &&
             keySequences(entry.row).contains(QKeySequence(QString::fromLatin1(key)));
    })) << key;
  }

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(confirmed, 1);
  // Enter on the keypad is a different key from Return in Qt, so it needs its own binding and its
  // own check.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(confirmed, 2);
  // A multi-line editor keeps its Return.
  notes->setFocus();
  QTest::keyClick(notes, Qt::Key_Return);
  EXPECT_EQ(confirmed, 2);
  EXPECT_EQ(notes->toPlainText(), "\n");
  host->confirmButton(sheet)->setEnabled(false);
  // The focus is still in the multi-line editor and the confirm button is disabled; neither may
  // stop Escape from cancelling.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(cancelled, 1);
  // Moves out of the multi-line editor, which would keep Return for itself and let the last check
  // pass without testing the disabled button.
  sheet->findChild<QLineEdit*>()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(confirmed, 2);
}

}  // namespace
}  // namespace kadrill
