// The command palette sheet in the main window, driven by keys and clicks as a user drives it.

#include "app/command_palette_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/main_window.h"
#include "platform/uuid.h"
#include "runtime/manual_scheduler.h"
#include "ui/command_palette.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

// Drives the command palette sheet of a shown, active main window with synthetic keys and clicks,
// and checks both the sheet and what runs. A test registers commands, opens the sheet with Ctrl+K
// and sends keys to whatever widget has the focus. Choosing a command closes the sheet at once but
// only queues the run on the manual scheduler, so nothing reaches ran until the test calls
// advance(0). With an empty query the rows come in reverse order of registration, which is what
// the expected row numbers rest on.
class PaletteSheetTest : public testing::Test {
 protected:
  CommandPalette palette;
  ManualScheduler scheduler;
  // Declared after the palette and the scheduler it is built from: members are destroyed in
  // reverse order, so both outlive the window.
  MainWindow window{palette, scheduler};
  std::vector<std::string> ran;

  void SetUp() override {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Deferred deletions are asked for by type, because a test has no outer event loop that would
  // deliver them. Sheets closed by the test are then gone before the window is destroyed.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The run closure keeps its own copy of the id but points at the fixture, so it must not be
  // called after the test. Tests that need another effect replace run on the returned command.
  PaletteCommand command(const std::string& id, const std::string& title) {
    return {.id = id, .title = title, .group = "Demo", .symbol = "plus", .shortcut = std::nullopt, .keywords = {}, .run = [this, id] {
              ran.push_back(id);
            }};
  }
  // A scope whose commands are named after the ids; listed in reverse by an empty query.
  void registerScope(const std::string& scope, const std::vector<std::string>& ids, const Uuid& owner = Uuid::random()) {
    // Pass an owner when the test has to unregister this scope itself; the default is a random one
    // the caller never sees.
    std::vector<PaletteCommand> commands;
    for (const std::string& id : ids) commands.push_back(command(id, id));
    palette.registerScope(scope, owner, std::move(commands));
  }

  // Null when no sheet came up, so callers assert on it first. Each opening makes a new view, so a
  // pointer from an earlier one must not be used again.
  CommandPaletteView* open() {
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    return window.paletteView();
  }
  // Keys go to the focused widget, not to a named one, so these tests also depend on the search
  // field keeping the focus while the sheet is up.
  static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(QApplication::focusWidget(), key, modifiers); }
  // Whether some row of the list is painted on the accent colour.
  static bool highlightsARow(CommandPaletteView& view) {
    // Only the viewport of the list is grabbed, so accent colour elsewhere in the sheet does not
    // count. The comparison is exact, and a single matching pixel is enough.
    const QImage picture = view.resultList()->viewport()->grab().toImage();
    const QRgb accent = studioColor(StudioColor::accent, view.palette()).rgb();
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) == accent) return true;
      }
    }
    return false;
  }
};

TEST_F(PaletteSheetTest, CtrlKOpensAFreshSheetWithTheFirstRowSelectedAndTheFieldFocused) {
  registerScope("demo", {"demo.alpha", "demo.beta", "demo.gamma"});
  EXPECT_EQ(window.commandsAction()->text(), "Commands …");
  EXPECT_EQ(window.commandsAction()->shortcut().toString(), "Ctrl+K");

  CommandPaletteView* first = open();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(palette.isPresented());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(window.sheetHost().topSheet(), first);
  EXPECT_EQ(QApplication::focusWidget(), first->searchField());
  EXPECT_EQ(first->searchField()->placeholderText(), "Search commands …");
  EXPECT_EQ(first->selection(), 0);
  EXPECT_EQ(first->resultList()->model()->rowCount(), 3);
  EXPECT_TRUE(highlightsARow(*first));

  // Typed text and a moved selection do not survive a closing.
  QTest::keyClicks(first->searchField(), "a");
  key(Qt::Key_Down);
  // The closed view may be deleted at any moment, so it is held by a QPointer; the check below
  // accepts a view that is gone as well as one that is merely hidden.
  QPointer<CommandPaletteView> old = first;
  palette.setPresented(false);
  EXPECT_EQ(window.paletteView(), nullptr);
  EXPECT_FALSE(old && old->isVisible());
  CommandPaletteView* second = open();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, old.data());
  EXPECT_EQ(second->searchField()->text(), "");
  EXPECT_EQ(second->selection(), 0);
  EXPECT_EQ(window.sheetHost().sheetCount(), 1);
}

TEST_F(PaletteSheetTest, ArrowsMoveWithAnyModifiersStopAtTheEndsAndTypingSelectsTheFirstRowAgain) {
  registerScope("demo", {"demo.alpha", "demo.beta", "demo.gamma"});
  // A shortcut of the window on an arrow key never sees the key while the sheet is up.
  QAction arrowAction(&window);
  arrowAction.setShortcut(QKeySequence(Qt::Key_Down));
  window.addAction(&arrowAction);
  QSignalSpy arrowTriggered(&arrowAction, &QAction::triggered);

  CommandPaletteView* view = open();
  ASSERT_NE(view, nullptr);
  key(Qt::Key_Up);
  EXPECT_EQ(view->selection(), 0) << "Up on the first row";
  const Qt::KeyboardModifiers modifierSets[] = {Qt::NoModifier,
                                                Qt::ShiftModifier,
                                                Qt::ControlModifier,
                                                Qt::AltModifier,
                                                Qt::MetaModifier,
                                                Qt::KeypadModifier,
                                                Qt::ControlModifier | Qt::ShiftModifier};
  // Each round starts and ends on row 0: Down goes to 1 and Up back to 0, so a modifier that
  // blocked either key would show in its own round.
  for (Qt::KeyboardModifiers modifiers : modifierSets) {
    SCOPED_TRACE(static_cast<int>(modifiers));
    key(Qt::Key_Down, modifiers);
    EXPECT_EQ(view->selection(), 1);
    key(Qt::Key_Up, modifiers);
    EXPECT_EQ(view->selection(), 0);
  }
  // Three rows and three presses: 0 to 1, 1 to 2, and the last one stays at 2 instead of wrapping
  // to 0.
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(view->selection(), 2) << "Down on the last row";
  EXPECT_EQ(arrowTriggered.count(), 0);
  EXPECT_EQ(QApplication::focusWidget(), view->searchField());

  // Other keys, with modifiers too, reach the field; a changed query selects the first row.
  key(Qt::Key_A, Qt::ShiftModifier);
  EXPECT_EQ(view->searchField()->text(), "a");
  EXPECT_EQ(view->selection(), 0);
  key(Qt::Key_Down);
  // Clearing the field is a changed query too: the selection had been moved down and must return
  // to row 0.
  key(Qt::Key_Backspace);
  EXPECT_EQ(view->searchField()->text(), "");
  EXPECT_EQ(view->selection(), 0);
  EXPECT_TRUE(palette.isPresented());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(scheduler.waitingTasks(), 0u);
}

TEST_F(PaletteSheetTest, WithNoResultsReturnAndTheArrowsDoNothingAndTheSheetStays) {
  registerScope("demo", {"demo.alpha"});
  CommandPaletteView* view = open();
  ASSERT_NE(view, nullptr);
  QTest::keyClicks(view->searchField(), "zzz");
  EXPECT_EQ(view->shownResults()->objectName(), "paletteEmptyState");
  for (const auto& [pressed, modifiers] :
       {std::pair{Qt::Key_Return, Qt::KeyboardModifiers{}}, std::pair{Qt::Key_Enter, Qt::KeyboardModifiers{Qt::KeypadModifier}},
        std::pair{Qt::Key_Down, Qt::KeyboardModifiers{}}, std::pair{Qt::Key_Up, Qt::KeyboardModifiers{}},
        std::pair{Qt::Key_Return, Qt::KeyboardModifiers{}}}) {
    key(pressed, modifiers);
    EXPECT_EQ(view->selection(), 0);
  }
  // Would run a command that one of the Return presses had queued by mistake, so that the check on
  // ran can catch it.
  scheduler.advance(0);
  EXPECT_TRUE(palette.isPresented());
  EXPECT_EQ(window.paletteView(), view);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(view->searchField()->text(), "zzz");
}

TEST_F(PaletteSheetTest, AClickOnTheThirdRowRunsTheThirdResultAndABackdropPressDoesNothing) {
  registerScope("demo", {"demo.one", "demo.two", "demo.three", "demo.four"});
  CommandPaletteView* view = open();
  ASSERT_NE(view, nullptr);
  // Sent to the native window and not to a widget, so Qt itself finds what lies under the point,
  // here the backdrop near the corner.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(palette.isPresented());
  EXPECT_EQ(window.paletteView(), view);

  key(Qt::Key_Down);  // another row is highlighted
  QListView* list = view->resultList();
  // visualRect is in viewport coordinates, which is why the click goes to the viewport and not to
  // the list.
  const QRect third = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_FALSE(palette.isPresented());
  EXPECT_TRUE(ran.empty()) << "runs on a later turn";
  scheduler.advance(0);
  // The empty query lists the commands in reverse: four, three, two, one.
  EXPECT_EQ(ran, std::vector<std::string>{"demo.two"});
}

TEST_F(PaletteSheetTest, EscapeAndCloseShutTheSheetWithoutRunning) {
  registerScope("demo", {"demo.alpha", "demo.beta"});
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Close");
    CommandPaletteView* view = open();
    ASSERT_NE(view, nullptr);
    key(Qt::Key_Down);
    if (escape) {
      key(Qt::Key_Escape, Qt::ShiftModifier);
    } else {
      view->findChild<QPushButton*>("paletteCloseButton")->click();
    }
    EXPECT_FALSE(palette.isPresented());
    EXPECT_EQ(window.paletteView(), nullptr);
    EXPECT_EQ(window.sheetHost().sheetCount(), 0);
    scheduler.advance(0);
    EXPECT_TRUE(ran.empty());
    // Clears away the closed sheet before the next round opens another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PaletteSheetTest, ReturnAndEnterRunTheSelectedCommandOnceAfterTheSheetHasGone) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> submitKeys[] = {{Qt::Key_Return, {}},
                                                                  {Qt::Key_Enter, Qt::KeypadModifier},
                                                                  {Qt::Key_Return, Qt::ShiftModifier},
                                                                  {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}};
  for (const auto& [pressed, modifiers] : submitKeys) {
    SCOPED_TRACE(QKeySequence(pressed | modifiers).toString().toStdString());
    int runs = 0;
    // Both flags start as true, so they turn false only if the command really ran and found the
    // sheet gone.
    bool presentedWhenRun = true;
    bool sheetWhenRun = true;
    QPointer<CommandPaletteView> view;
    PaletteCommand probe = command("demo.probe", "Probe");
    probe.run = [&] {
      ++runs;
      presentedWhenRun = palette.isPresented();
      sheetWhenRun = window.paletteView() != nullptr || window.sheetHost().sheetCount() > 0 || (view && view->isVisible());
    };
    // The probe is registered last, so the reversed list puts it on row 0, where the selection
    // starts. Had the other command run instead, its id would be in ran.
    palette.registerScope("demo", Uuid::random(), {command("demo.other", "Other"), probe});
    view = open();
    ASSERT_TRUE(view);
    key(pressed, modifiers);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(palette.isPresented());
    // The scope going before the run does not stop it: the sheet copied the command.
    palette.unregister("demo", palette.scopes().front().owner);
    scheduler.advance(0);
    // Events are handled between two advances so that a second run queued by either would be
    // counted.
    QCoreApplication::processEvents();
    scheduler.advance(0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(presentedWhenRun);
    EXPECT_FALSE(sheetWhenRun);
    EXPECT_TRUE(ran.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PaletteSheetTest, EqualIdsAreTwoRowsEachRunningItsOwnCommand) {
  std::vector<std::string> titles;
  PaletteCommand first = command("demo.same", "First");
  first.run = [&] { titles.push_back("First"); };
  PaletteCommand second = command("demo.same", "Second");
  second.run = [&] { titles.push_back("Second"); };
  palette.registerScope("a", Uuid::random(), {first});
  palette.registerScope("b", Uuid::random(), {second});
  // Scope b was registered last, so row 0 is Second and row 1 is First. Looking the command up by
  // its id would give the same title both times.
  for (int row : {0, 1}) {
    CommandPaletteView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->resultList()->model()->rowCount(), 2);
    if (row == 1) key(Qt::Key_Down);
    key(Qt::Key_Return);
    scheduler.advance(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Second", "First"}));
}

TEST_F(PaletteSheetTest, AScopeRemovedWhileOpenDropsItsRowsAndASelectionPastTheEndHighlightsNothing) {
  for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up}) {
    SCOPED_TRACE(arrow == Qt::Key_Down ? "Down" : "Up");
    const Uuid owner = Uuid::random();
    registerScope("a", {"a.one", "a.two"});
    registerScope("b", {"b.one", "b.two"}, owner);
    CommandPaletteView* view = open();
    ASSERT_NE(view, nullptr);
    // The rows are b.two, b.one, a.two, a.one, so three presses reach index 3.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(view->selection(), 3);

    palette.unregister("b", owner);
    EXPECT_EQ(view->resultList()->model()->rowCount(), 2);
    // The selection is left at 3 although only rows 0 and 1 remain, so nothing is highlighted and
    // Return has no command to run.
    EXPECT_EQ(view->selection(), 3);
    EXPECT_FALSE(highlightsARow(*view));
    key(Qt::Key_Return);
    EXPECT_TRUE(palette.isPresented());
    EXPECT_EQ(scheduler.waitingTasks(), 0u);

    // From 3, Down has nowhere further to go and Up would give 2, still past the end; both are
    // brought back to 1, the last row.
    key(arrow);
    EXPECT_EQ(view->selection(), 1) << "lands on the last row";
    EXPECT_TRUE(highlightsARow(*view));
    key(Qt::Key_Return);
    scheduler.advance(0);
    // The empty query lists a's commands in reverse: two, one.
    EXPECT_EQ(ran, std::vector<std::string>{"a.one"});
    ran.clear();
    // The next round registers a again under a new owner, so this one has to go or its rows would
    // be counted too.
    palette.unregister("a", palette.scopes().front().owner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The rows of a family of commands show their members' titles, and Return runs the member of the
// selected row.
TEST_F(PaletteSheetTest, AFamilysRowsShowTheirTitlesAndRunTheirMember) {
  registerScope("demo", {"demo.alpha"});
  // The scope has no plain commands, only a family. Key b gives the title "Glyph b", and the run
  // closure receives the bare key, so the test adds the prefix itself.
  palette.registerScope("font", Uuid::random(), {},
                        {"glyph.",
                         "Glyph ",
                         "Font",
                         "square.grid.3x3",
                         {"glyph"},
                         [] {
                           return std::vector<std::string>{"a", "b", "c"};
                         },
                         [this](const std::string& key) { ran.push_back("glyph." + key); }});
  CommandPaletteView* view = open();
  ASSERT_NE(view, nullptr);
  // The same model pointer is read again after typing, so a query has to change the rows of this
  // model and not replace it.
  const QAbstractItemModel* rows = view->resultList()->model();
  // Three members and one plain command. The family was registered last, so its rows come first,
  // from c back to a, and demo.alpha is at index 3.
  ASSERT_EQ(rows->rowCount(), 4);
  EXPECT_EQ(rows->index(0, 0).data().toString(), "Glyph c");
  EXPECT_EQ(rows->index(3, 0).data().toString(), "demo.alpha");

  QTest::keyClicks(view->searchField(), "glyph b");
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(rows->index(0, 0).data().toString(), "Glyph b");
  key(Qt::Key_Return);
  scheduler.advance(0);
  EXPECT_EQ(ran, std::vector<std::string>{"glyph.b"});
}

}  // namespace
}  // namespace kadrill
