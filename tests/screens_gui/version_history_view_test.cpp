// The version history's widgets offscreen: the rows, the preview sheet, the restore question from
// every way of asking it, the save bar and the empty state.

#include "screens/version_history/version_history_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <fstream>

#include "platform/unicode.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/version_history/unavailable_notice.h"
#include "screens/version_history/version_preview.h"
#include "screens/version_history/version_row.h"
#include "screens/version_history_fixture.h"
#include "support/accessibility_events.h"
#include "ui/elided_label.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

// Reduced motion (no transitions) on or off for one test.
struct MotionEffects {
  bool before = QApplication::isEffectEnabled(Qt::UI_General);
  explicit MotionEffects(bool on) { QApplication::setEffectEnabled(Qt::UI_General, on); }
  ~MotionEffects() { QApplication::setEffectEnabled(Qt::UI_General, before); }
};

struct VersionHistoryViewTest : ::testing::Test {
  test_support::VersionHistoryWorld world;
  QWidget window;
  SheetHost* sheets = nullptr;
  VersionHistoryView* view = nullptr;

  void SetUp() override {
    window.resize(900, 700);
    auto* column = new QVBoxLayout(&window);
    view = new VersionHistoryView(world.binding(), *world.history, *world.store, *(sheets = new SheetHost(&window)), &window);
    view->model().setDateLocale({"de_DE", "Europe/Berlin"});
    column->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  VersionRow* row(int index) const { return view->rows().at(static_cast<std::size_t>(index)); }
  QToolButton* backButton(int index) const { return row(index)->backButton(); }
  // Title, summary (when shown) and date.
  std::vector<QString> rowTexts(int index) const {
    std::vector<QString> texts{row(index)->titleLabel()->text()};
    if (row(index)->summaryLabel()) texts.push_back(row(index)->summaryLabel()->text());
    texts.push_back(row(index)->dateLabel()->text());
    return texts;
  }
  // On the title, which leaves the click to the row.
  void clickRow(int index) {
    QWidget* title = row(index)->titleLabel();
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
  }
  int rowCount() const { return static_cast<int>(view->rows().size()); }
  // Tab from the focused control: what it reaches, a row by its title, another control by its name.
  static std::string tabOn() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    QWidget* focus = QApplication::focusWidget();
    auto* focusedRow = qobject_cast<VersionRow*>(focus);
    const QString reached =
        focusedRow ? focusedRow->titleLabel()->text() : QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
    return reached.toStdString();
  }
  // Lets new rows take their places in the list.
  static void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  // A touchpad's two-finger scroll over the row: a horizontal move of `dx` pixels in the phase.
  static void scroll(QWidget* target, QPoint pixels, Qt::ScrollPhase phase, bool inverted = false) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, pixels * 2, Qt::NoButton, Qt::NoModifier, phase, inverted);
    QApplication::sendEvent(target, &event);
  }
  static void swipe(QWidget* target, int dx, bool end = true) {
    scroll(target, {}, Qt::ScrollBegin);
    for (int moved = 0; moved < std::abs(dx); moved += 10) scroll(target, {dx < 0 ? -10 : 10, 1}, Qt::ScrollUpdate);
    if (end) scroll(target, {}, Qt::ScrollEnd);
  }
  // Named versions "Mark 0" to "Mark <count - 1>", shown by a view made after them, as the app
  // shows a history, in the active window.
  void showNamedVersions(int count) {
    PixelFontDocument state = world.font();
    for (int i = 0; i < count; ++i) {
      FontVersion version;
      version.id = Uuid::random();
      version.fontID = state.id;
      version.date = Date{world.now + i};
      version.note = "Mark " + std::to_string(i);
      version.isNamed = true;
      world.history->insertVersion(version, state);
    }
    delete view;
    view = new VersionHistoryView(world.binding(), *world.history, *world.store, *sheets, &window);
    window.layout()->addWidget(view);
    view->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
  }
  // Two named versions (one with a note) and one automatic one, newest first.
  void makeHistory() {
    view->model().saveVersion();  // "First version"
    world.draw("H", 1, 1);        // the state before is the newest version: none recorded
    world.now += 600;
    world.draw("a", 2, 2);  // the automatic version of the state before
    view->model().setNote("Before the bold experiment");
    view->model().saveVersion();
    ASSERT_EQ(view->model().versions().size(), 3u);
  }
};

TEST_F(VersionHistoryViewTest, RowsShowTitleBookmarkSummaryAndDateAsTheVersionsAre) {
  makeHistory();
  const auto& versions = view->model().versions();
  ASSERT_EQ(rowCount(), 3);
  // Named with a note: semibold, bookmark, the summary under the title, the date.
  EXPECT_EQ(rowTexts(0), (std::vector<QString>{QString::fromStdString(versions[0].note), QString::fromStdString(versions[0].summary),
                                               QString::fromStdString(view->model().dateText(versions[0]))}));
  EXPECT_EQ(row(0)->titleLabel()->font().weight(), QFont::DemiBold);
  ASSERT_NE(row(0)->bookmark(), nullptr);
  EXPECT_FALSE(row(0)->bookmark()->pixmap().isNull());
  // Automatic: the summary as a regular title, no symbol, no second line.
  ASSERT_FALSE(versions[1].isNamed);
  EXPECT_EQ(rowTexts(1), (std::vector<QString>{QString::fromStdString(versions[1].summary),
                                               QString::fromStdString(view->model().dateText(versions[1]))}));
  EXPECT_EQ(row(1)->titleLabel()->font().weight(), QFont::Normal);
  EXPECT_EQ(row(1)->bookmark(), nullptr);
  // Named without a note: the summary as a semibold title.
  EXPECT_EQ(rowTexts(2).front(), "First version");
  EXPECT_EQ(row(2)->titleLabel()->font().weight(), QFont::DemiBold);
  EXPECT_NE(row(2)->bookmark(), nullptr);
  EXPECT_EQ(backButton(0)->toolTip(), "Jump back to this version");
  // Named by its version, so that a screen reader tells the rows' buttons apart.
  EXPECT_EQ(backButton(0)->accessibleName(), QStringLiteral("Back to ") + QString::fromStdString(versions[0].note));
  EXPECT_EQ(backButton(1)->accessibleName(), QStringLiteral("Back to ") + QString::fromStdString(versions[1].summary));
  EXPECT_EQ(view->model().dateText(versions[2]).substr(0, 10), "13.12.2026");
}

TEST_F(VersionHistoryViewTest, AClickOnARowOpensItsPreviewAndDoneClosesIt) {
  makeHistory();
  const FontVersion automatic = view->model().versions()[1];
  clickRow(1);
  ASSERT_EQ(sheets->sheetCount(), 1);
  // An older version's snapshot is read in the background; the sheet shows it when it arrives.
  ASSERT_NE(view->previewSheet(), nullptr);
  EXPECT_FALSE(view->previewSheet()->isLoaded());
  world.finishBackgroundWrites();
  EXPECT_TRUE(view->previewSheet()->isLoaded());
  VersionPreview* preview = view->previewSheet();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(sheets->topSheet(), preview);
  EXPECT_EQ(preview->size(), QSize(460, 440));
  EXPECT_EQ(view->model().preview(), automatic);
  // Without a note the summary is the title and the text.
  EXPECT_EQ(preview->titleLabel()->text().toStdString(), automatic.summary);
  EXPECT_EQ(preview->summaryLabel()->text().toStdString(), automatic.summary);
  EXPECT_EQ(preview->valueLabel("Glyphs")->text(), "1");
  EXPECT_EQ(preview->valueLabel("Grid")->text(), QString::fromUtf8("8\u00D711"));
  EXPECT_EQ(preview->valueLabel("Saved")->text().toStdString(), view->model().dateText(automatic));
  ASSERT_NE(preview->proof(), nullptr);
  EXPECT_EQ(preview->proof()->height(), 90);
  EXPECT_EQ(preview->proof()->preview().text, world.history->document(automatic)->drawableText("Hamburgefonts 123"));
  EXPECT_EQ(preview->proof()->preview().weight, 400);
  EXPECT_EQ(preview->proof()->preview().color, (RenderColor{1, 1, 1, 1}));
  EXPECT_NE(qobject_cast<InkPanel*>(preview->proof()->parentWidget()->parentWidget()), nullptr);

  QTest::mouseClick(preview->doneButton()->button(), Qt::LeftButton);
  EXPECT_EQ(sheets->sheetCount(), 0);
  EXPECT_FALSE(view->model().preview());

  // Escape closes it too; the font and the list never changed.
  clickRow(0);
  ASSERT_EQ(sheets->sheetCount(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(sheets->sheetCount(), 0);
  EXPECT_FALSE(view->model().preview());
  EXPECT_EQ(view->model().versions().size(), 3u);
}

TEST_F(VersionHistoryViewTest, AnUnreadableVersionPreviewsAsUnreadable) {
  makeHistory();
  const FontVersion oldest = view->model().versions()[2];
  std::filesystem::remove(world.history->snapshotFile(oldest));
  clickRow(2);
  world.finishBackgroundWrites();
  VersionPreview* preview = view->previewSheet();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->unreadableNotice(), nullptr);
  EXPECT_EQ(preview->unreadableNotice()->title(), "Version unreadable");
  EXPECT_EQ(preview->unreadableNotice()->symbol(), "exclamationmark.triangle");
  EXPECT_EQ(preview->proof(), nullptr);
  EXPECT_EQ(preview->titleLabel()->text(), "First version");
}

TEST_F(VersionHistoryViewTest, TheBackButtonAndTheMenusRestoreAskTheSameQuestionAndCancelChangesNothing) {
  makeHistory();
  const FontVersion oldest = view->model().versions()[2];
  const PixelFontDocument before = world.font();

  QMenu* menu = view->makeContextMenu(oldest, view);
  std::vector<QString> entries;
  for (QAction* action : menu->actions()) entries.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
  EXPECT_EQ(entries, (std::vector<QString>{"View", "Restore", "—", "Delete"}));

  const std::vector<std::function<void()>> ways = {
      [&] { QTest::mouseClick(backButton(2), Qt::LeftButton); },
      [&] { menu->actions()[1]->trigger(); },
  };
  for (const auto& ask : ways) {
    ask();
    QMessageBox* alert = view->restoreAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), "Restore this version?");
    EXPECT_EQ(alert->informativeText(), QString::fromUtf8("The current state is saved first \u2014 so you can undo this too."));
    std::vector<QString> buttons;
    for (QAbstractButton* button : alert->buttons()) buttons.push_back(button->text());
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<QString>{"Cancel", "Restore"}));
    EXPECT_EQ(view->model().pendingRestore(), oldest);
    for (QAbstractButton* button : alert->buttons()) {
      if (button->text() == "Cancel") button->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->restoreAlert(), nullptr);
    EXPECT_FALSE(view->model().pendingRestore());
    EXPECT_EQ(world.font(), before);
    EXPECT_EQ(rowCount(), 3);
  }

  // "Restore" restores: the state before leads the list as a named version.
  QTest::mouseClick(backButton(2), Qt::LeftButton);
  for (QAbstractButton* button : view->restoreAlert()->buttons()) {
    if (button->text() == "Restore") button->click();
  }
  EXPECT_FALSE(view->model().pendingRestore());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(rowCount(), 4);
  EXPECT_EQ(rowTexts(0).front(), "Before restoring");
  EXPECT_EQ(world.font().glyphs, world.history->document(oldest)->glyphs);
  delete menu;
}

TEST_F(VersionHistoryViewTest, ATouchpadSwipeShowsDeleteAndBackAndAFullSwipeDeletes) {
  const MotionEffects reducedMotion(false);  // the row settles at once
  makeHistory();
  settle();
  const FontVersion middle = view->model().versions()[1];
  VersionRow* swiped = row(1);
  ASSERT_GT(swiped->width(), 2 * VersionRow::swipeActionWidth / VersionRow::fullSwipeShare);
  EXPECT_FALSE(swiped->swipeDeleteButton()->isVisible());

  // A vertical scroll is the list's; the row stays.
  scroll(swiped, {0, -30}, Qt::ScrollUpdate);
  EXPECT_EQ(swiped->swipeOffset(), 0);

  // Part of the way: the content follows, the actions show beside it; let go before half of
  // them and the row closes.
  swipe(swiped, -50, false);
  EXPECT_EQ(swiped->swipeOffset(), 50);
  EXPECT_TRUE(swiped->swipeDeleteButton()->isVisible());
  EXPECT_EQ(swiped->titleLabel()->mapTo(swiped, QPoint(0, 0)).x(), row(0)->titleLabel()->mapTo(row(0), QPoint(0, 0)).x() - 50);
  scroll(swiped, {}, Qt::ScrollEnd);
  EXPECT_EQ(swiped->swipeOffset(), 0);
  EXPECT_FALSE(swiped->swipeActionsOpen());

  // Past half: the two actions stay open, "Delete" at the trailing edge, "Back" before it.
  swipe(swiped, -120);
  EXPECT_TRUE(swiped->swipeActionsOpen());
  EXPECT_EQ(swiped->swipeOffset(), 2 * VersionRow::swipeActionWidth);
  QPushButton* remove = swiped->swipeDeleteButton();
  QPushButton* back = swiped->swipeBackButton();
  EXPECT_EQ(remove->text(), "Delete");
  EXPECT_EQ(back->text(), "Back");
  EXPECT_EQ(remove->geometry().right(), swiped->width() - 1);
  EXPECT_EQ(back->geometry().right() + 1, remove->geometry().left());
  // Each in its colour, white on red and on the accent.
  const auto middleOf = [](QWidget* button) {
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() / 2, 3);
  };
  EXPECT_EQ(middleOf(remove), QColor(0xFF, 0x3B, 0x30));
  EXPECT_EQ(middleOf(back), studioColor(StudioColor::accent, swiped->palette()));
  // "Back" asks the restore question; nothing is restored yet.
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_FALSE(swiped->swipeActionsOpen());
  EXPECT_EQ(view->model().pendingRestore(), middle);
  ASSERT_NE(view->restoreAlert(), nullptr);
  for (QAbstractButton* button : view->restoreAlert()->buttons())
    if (button->text() == "Cancel") button->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(rowCount(), 3);

  // Open again and swiped back the other way, or a click on the row, closes it.
  swipe(swiped, -150);
  ASSERT_TRUE(swiped->swipeActionsOpen());
  swipe(swiped, 150);
  EXPECT_FALSE(swiped->swipeActionsOpen());
  swipe(swiped, -150);
  clickRow(1);
  EXPECT_FALSE(swiped->swipeActionsOpen());
  EXPECT_FALSE(view->model().preview());  // the click only closed the actions

  // Without scroll phases the row settles a moment after the last event.
  scroll(swiped, {-100, 0}, Qt::NoScrollPhase);
  EXPECT_EQ(swiped->swipeOffset(), 100);
  swiped->endSwipe();
  EXPECT_TRUE(swiped->swipeActionsOpen());
  swiped->closeSwipe();

  // "Delete" in the open actions deletes at once.
  swipe(swiped, -150);
  QTest::mouseClick(swiped->swipeDeleteButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(rowCount(), 2);
  EXPECT_NE(view->model().versions()[1].id, middle.id);

  // A full swipe deletes without a question; natural scrolling reverses the fingers.
  settle();
  const FontVersion newest = view->model().versions()[0];
  VersionRow* first = row(0);
  scroll(first, {}, Qt::ScrollBegin, true);
  for (int moved = 0; moved < first->width(); moved += 20) scroll(first, {20, 0}, Qt::ScrollUpdate, true);
  EXPECT_GE(first->swipeOffset(), VersionRow::fullSwipeShare * first->width());
  scroll(first, {}, Qt::ScrollEnd, true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->restoreAlert(), nullptr);
  ASSERT_EQ(rowCount(), 1);
  EXPECT_NE(view->model().versions()[0].id, newest.id);
}

TEST_F(VersionHistoryViewTest, LettingGoTheRowSlidesOpenOrClosedUnlessMotionIsReduced) {
  const MotionEffects motion(true);
  makeHistory();
  settle();
  VersionRow* swiped = row(1);
  QVariantAnimation* slide = swiped->swipeAnimation();
  const double open = 2 * VersionRow::swipeActionWidth;
  // Where the animation has brought the row at a given time into it.
  const auto at = [&](int milliseconds) {
    slide->setCurrentTime(milliseconds);
    return swiped->swipeOffset();
  };

  // Past half: from where the fingers left it, the row slides the rest of the way open.
  swipe(swiped, -120);
  EXPECT_EQ(swiped->swipeOffset(), 120);
  EXPECT_TRUE(swiped->swipeActionsOpen());
  ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
  EXPECT_EQ(slide->duration(), VersionRow::slideMilliseconds);
  EXPECT_GT(at(VersionRow::slideMilliseconds / 2), 120);
  EXPECT_LT(swiped->swipeOffset(), open);
  EXPECT_EQ(at(VersionRow::slideMilliseconds), open);
  EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);

  // Closing (a click on the row) slides back; it counts as closed from the start.
  clickRow(1);
  EXPECT_FALSE(swiped->swipeActionsOpen());
  ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
  EXPECT_GT(at(VersionRow::slideMilliseconds / 2), 0);
  EXPECT_LT(swiped->swipeOffset(), open);
  EXPECT_EQ(at(VersionRow::slideMilliseconds), 0);
  EXPECT_FALSE(swiped->swipeDeleteButton()->isVisible());

  // Let go short of half: it snaps back, sliding. Fingers on the row again stop the slide there.
  swipe(swiped, -50);
  ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
  const double between = at(VersionRow::slideMilliseconds / 3);
  EXPECT_GT(between, 0);
  EXPECT_LT(between, 50);
  scroll(swiped, {}, Qt::ScrollBegin);
  scroll(swiped, {-10, 0}, Qt::ScrollUpdate);
  EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(swiped->swipeOffset(), between + 10);
  scroll(swiped, {}, Qt::ScrollEnd);
  at(VersionRow::slideMilliseconds);
  EXPECT_EQ(swiped->swipeOffset(), 0);

  // With reduced motion, every move is at once.
  QApplication::setEffectEnabled(Qt::UI_General, false);
  swipe(swiped, -120);
  EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(swiped->swipeOffset(), open);
  swiped->closeSwipe();
  EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(swiped->swipeOffset(), 0);
}

TEST_F(VersionHistoryViewTest, ARightClickOnARowOffersTheMenuWhoseViewOpensThePreview) {
  makeHistory();
  QWidget* title = row(1)->titleLabel();
  const QPoint at(4, title->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, title->mapToGlobal(at));
  QApplication::sendEvent(title, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  menu->actions()[0]->trigger();
  menu->close();
  EXPECT_EQ(view->model().preview(), view->model().versions()[1]);
  EXPECT_NE(view->previewSheet(), nullptr);
}

// A restore shows only as other tiles and counts: it is said once, with the glyphs it leaves.
TEST_F(VersionHistoryViewTest, ARestoreIsSaidOnceWithTheGlyphsItLeaves) {
  makeHistory();
  const FontVersion oldest = view->model().versions()[2];
  const std::int64_t glyphs = static_cast<std::int64_t>(world.history->document(oldest)->drawnGlyphCount());
  test_support::AccessibilityEvents heard;
  QTest::mouseClick(backButton(2), Qt::LeftButton);
  for (QAbstractButton* button : view->restoreAlert()->buttons()) {
    if (button->text() == "Restore") button->click();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(heard.announcements(), std::vector<std::string>{"Restored \u201C\u2068First version\u2069\u201D: " + std::to_string(glyphs) +
                                                            (glyphs == 1 ? " glyph" : " glyphs")});
  // A question cancelled says nothing.
  heard.heard.clear();
  QTest::mouseClick(backButton(2), Qt::LeftButton);
  for (QAbstractButton* button : view->restoreAlert()->buttons()) {
    if (button->text() == "Cancel") button->click();
  }
  EXPECT_TRUE(heard.announcements().empty());
}

TEST_F(VersionHistoryViewTest, AFailedRestoreShowsWhyAndChangesNothing) {
  makeHistory();
  const PixelFontDocument before = world.font();
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  QTest::mouseClick(backButton(2), Qt::LeftButton);
  for (QAbstractButton* button : view->restoreAlert()->buttons()) {
    if (button->text() == "Restore") button->click();
  }
  ASSERT_NE(view->failureAlert(), nullptr);
  EXPECT_EQ(view->failureAlert()->text(), "The current state could not be saved, so nothing was restored.");
  EXPECT_EQ(world.font(), before);
  EXPECT_EQ(rowCount(), 3);
  view->failureAlert()->buttons().front()->click();
  EXPECT_FALSE(view->model().failureMessage());
}

TEST_F(VersionHistoryViewTest, ReturnInTheNoteFieldSavesAndEmptiesIt) {
  ASSERT_EQ(rowCount(), 0);
  view->noteField()->setFocus();
  QTest::keyClicks(view->noteField(), "Lighter");
  QTest::keyClick(view->noteField(), Qt::Key_Return);
  ASSERT_EQ(rowCount(), 1);
  EXPECT_EQ(view->model().versions().front().note, "Lighter");
  EXPECT_EQ(view->noteField()->text(), "");
  // An empty note saves too: the button is never disabled.
  EXPECT_TRUE(view->saveButton()->isEnabled());
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(rowCount(), 2);
}

TEST_F(VersionHistoryViewTest, WithoutVersionsTheEmptyStateShowsAndDeletingTheLastBringsItBack) {
  auto* stack = qobject_cast<QStackedWidget*>(view->emptyState()->parentWidget());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->currentWidget(), view->emptyState());
  EXPECT_EQ(view->emptyState()->title(), "No versions yet");
  EXPECT_EQ(view->emptyState()->description(),
            QString::fromUtf8("Save a version before you try something bigger \u2014 then you can always come back to it."));
  EXPECT_TRUE(view->saveButton()->isVisible());

  view->saveButton()->click();
  EXPECT_EQ(stack->currentWidget(), static_cast<QWidget*>(view->list()));
  QMenu* menu = view->makeContextMenu(view->model().versions().front(), view);
  menu->actions()[3]->trigger();  // "Delete" acts at once
  delete menu;
  EXPECT_EQ(stack->currentWidget(), view->emptyState());
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(VersionHistoryViewTest, ASaveThatFailsSaysWhyAndTheNoteStaysInItsField) {
  view->noteField()->setFocus();
  QTest::keyClicks(view->noteField(), "Lighter");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::sync);
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  ASSERT_NE(view->failureAlert(), nullptr);
  EXPECT_EQ(view->failureAlert()->windowTitle(), "Save version");
  EXPECT_EQ(view->failureAlert()->text(), "The version could not be saved.");
  EXPECT_FALSE(view->failureAlert()->informativeText().isEmpty());
  EXPECT_EQ(view->noteField()->text(), "Lighter");
  EXPECT_EQ(rowCount(), 0);
  view->failureAlert()->buttons().front()->click();
  // The same press again, with room on the disk, saves the note as typed.
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  ASSERT_EQ(rowCount(), 1);
  EXPECT_EQ(view->model().versions().front().note, "Lighter");
  EXPECT_EQ(view->noteField()->text(), "");
}

TEST_F(VersionHistoryViewTest, AFailedSaveNamesTheVersionAndWhatToDo) {
  QTest::keyClicks(view->noteField(), "Lighter");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);  // the disk fills up mid-write
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  ASSERT_NE(view->failureAlert(), nullptr);
  EXPECT_EQ(view->failureAlert()->text(), "The version could not be saved.");
  EXPECT_EQ(view->failureAlert()->informativeText(),
            "This device is out of storage. The font itself is unchanged \u2014 free up space, then try again.");
  view->failureAlert()->buttons().front()->click();
}

TEST_F(VersionHistoryViewTest, InTheBackgroundTheSaveAndTheRestoreFinishWhenTheirSnapshotsAreDoneAndFailuresShowThen) {
  view->model().setBackgroundWork(true);
  world.draw("A", 1, 1);
  world.draw("B", 2, 2);
  settle();
  const int drawn = rowCount();  // the automatic version of the drawing
  view->noteField()->setFocus();
  QTest::keyClicks(view->noteField(), "Lighter");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::sync);
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(view->failureAlert(), nullptr);  // the snapshot is still being written
  world.finishBackgroundWrites();
  ASSERT_NE(view->failureAlert(), nullptr);
  EXPECT_EQ(view->failureAlert()->text(), "The version could not be saved.");
  EXPECT_FALSE(view->failureAlert()->informativeText().isEmpty());
  EXPECT_EQ(view->noteField()->text(), "Lighter");
  view->failureAlert()->buttons().front()->click();

  QTest::keyClick(view->noteField(), Qt::Key_Return);
  EXPECT_EQ(rowCount(), drawn);
  EXPECT_EQ(view->noteField()->text(), "Lighter");
  world.finishBackgroundWrites();
  settle();
  ASSERT_EQ(rowCount(), drawn + 1);
  EXPECT_EQ(view->model().versions().front().note, "Lighter");
  EXPECT_EQ(view->noteField()->text(), "");

  // "Restore" on the older version: the font changes once the state before is on disk.
  const PixelFontDocument lighter = world.font();
  world.now += 600;
  world.draw("H", 1, 1);
  settle();
  test_support::AccessibilityEvents heard;
  int lighterRow = 0;
  while (lighterRow < rowCount() && row(lighterRow)->titleLabel()->text() != "Lighter") ++lighterRow;
  ASSERT_LT(lighterRow, rowCount());
  QTest::mouseClick(backButton(lighterRow), Qt::LeftButton);
  for (QAbstractButton* button : view->restoreAlert()->buttons()) {
    if (button->text() == "Restore") button->click();
  }
  EXPECT_FALSE(world.font().glyph("H").isEmpty());
  world.finishBackgroundWrites();
  settle();
  EXPECT_EQ(world.font().glyphs, lighter.glyphs);
  EXPECT_EQ(view->model().versions().front().note, "Before restoring");
  EXPECT_EQ(view->failureAlert(), nullptr);
  // The report counts the glyphs of the state restored, not of the one it replaced.
  const std::int64_t glyphs = static_cast<std::int64_t>(lighter.drawnGlyphCount());
  ASSERT_EQ(glyphs, 2);
  EXPECT_EQ(heard.announcements(), std::vector<std::string>{"Restored \u201C\u2068Lighter\u2069\u201D: " + std::to_string(glyphs) +
                                                            (glyphs == 1 ? " glyph" : " glyphs")});
}

TEST_F(VersionHistoryViewTest, AHistoryOfTenThousandVersionsMakesRowsOnlyForWhatIsInView) {
  // The history is filled before a view shows it, as at the start of the app.
  delete view;
  view = nullptr;
  PixelFontDocument state = world.font();
  for (int i = 0; i < 10'000; ++i) {
    FontVersion version;
    version.id = Uuid::random();
    version.fontID = state.id;
    version.date = Date{world.now + i};
    version.note = "Mark " + std::to_string(i);
    version.summary = "No change";
    version.isNamed = true;
    world.history->insertVersion(version, state);
  }
  QWidget other;
  other.resize(900, 700);
  auto* column = new QVBoxLayout(&other);
  auto* long_ = new VersionHistoryView(world.binding(), *world.history, *world.store, *sheets, &other);
  column->addWidget(long_);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  settle();
  ASSERT_FALSE(long_->rows().empty());
  EXPECT_LT(long_->rows().size(), 200u);
  EXPECT_EQ(long_->rowsStart(), 0u);
  EXPECT_EQ(long_->rows().front()->titleLabel()->text(), "Mark 9999");
  // Those in view and the one below them, which Tab reaches next: no screenful made ahead.
  const auto inView = [&] {
    const int rowHeight = long_->rows().front()->height();
    return static_cast<std::size_t>(long_->list()->viewport()->height() / rowHeight + 2);
  };
  EXPECT_LE(long_->rows().size(), inView());

  // The end of the list, reached with the scroll bar's own key: the oldest row is made and shown.
  QScrollBar* bar = long_->list()->verticalScrollBar();
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_End);
  settle();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_LE(long_->rows().size(), inView());
  ASSERT_FALSE(long_->rows().empty());
  VersionRow* oldest = long_->rows().back();
  EXPECT_EQ(oldest->titleLabel()->text(), "Mark 0");
  EXPECT_TRUE(oldest->isVisible());
  EXPECT_TRUE(long_->list()->viewport()->rect().intersects(QRect(oldest->mapTo(long_->list()->viewport(), QPoint(0, 0)), oldest->size())));
  // A click on it previews that version.
  QTest::mouseClick(oldest->titleLabel(), Qt::LeftButton, {}, QPoint(4, oldest->titleLabel()->height() / 2));
  EXPECT_EQ(long_->model().preview()->note, "Mark 0");
}

TEST_F(VersionHistoryViewTest, TheListIsNoStopAndItsRowsScrollItByKeys) {
  showNamedVersions(40);
  ASSERT_GT(rowCount(), 1);
  QScrollBar* bar = view->list()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Tab goes from the first row's controls on, never to the list around them.
  backButton(0)->setFocus(Qt::TabFocusReason);
  for (int step = 0; step < 8; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view->list());
  }
  // The keys that scroll a list do so from a row, and a row Tab reaches below the fold comes up.
  row(0)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row(0), Qt::Key_PageDown);
  EXPECT_GT(bar->value(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), 0);
  VersionRow* below = nullptr;
  for (VersionRow* made : view->rows())
    if (made->mapTo(view->list()->viewport(), QPoint(0, 0)).y() > view->list()->viewport()->height()) {
      below = made;
      break;
    }
  ASSERT_NE(below, nullptr);
  below->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(view->list()->viewport()->rect().contains(QRect(below->mapTo(view->list()->viewport(), QPoint(0, 0)), below->size())));
}

// Tab from the first row goes down the rows in the list's order, each row and then its back
// button, past the rows made at the opening into those made as the list scrolls to the keyboard
// (after a control the window made later than the view), and on to the note field after the
// last row.
TEST_F(VersionHistoryViewTest, TabGoesDownTheRowsInTheListsOrderAsTheyAreMade) {
  constexpr int versions = 90;
  showNamedVersions(versions);
  window.layout()->addWidget(new QPushButton(QStringLiteral("Next"), &window));
  settle();
  ASSERT_LT(rowCount(), versions);
  std::vector<std::string> expected{"Back to Mark " + std::to_string(versions - 1)};
  for (int mark = versions - 2; mark >= 0; --mark) {
    expected.push_back("Mark " + std::to_string(mark));
    expected.push_back("Back to Mark " + std::to_string(mark));
  }
  expected.push_back("Note (optional)");
  expected.push_back("Save version");
  expected.push_back("Next");
  // What Tab reaches, from the first row: a row by its title, another control by its name.
  row(0)->setFocus(Qt::TabFocusReason);
  for (std::size_t step = 0; step < expected.size(); ++step) {
    ASSERT_EQ(tabOn(), expected[step]) << "Tab " << step + 1;
  }
}

// A version of a kind the list has not shown yet (no note under named ones with notes) comes in
// on a row first made to measure that kind: Tab reaches it in the list's order, before the rows
// below it, not after the window's last control.
TEST_F(VersionHistoryViewTest, ARowOfANewKindTakesItsPlaceInTheTabOrder) {
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  window.layout()->addWidget(before);
  showNamedVersions(3);
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(view->model().versions().size(), 4u);
  ASSERT_TRUE(view->model().versions().front().note.empty());
  const std::string newest = VersionHistoryModel::versionTitle(view->model().versions().front());
  const std::vector<std::string> expected{newest, "Back to " + newest, "Mark 2", "Back to Mark 2"};
  before->setFocus(Qt::TabFocusReason);
  for (std::size_t step = 0; step < expected.size(); ++step) {
    ASSERT_EQ(tabOn(), expected[step]) << "Tab " << step + 1;
  }
}

// A restore from a history on disk (an earlier run's), in the background as the app restores:
// the rows made stay and move down under the new "Before restoring", and the restored state holds
// the storage of every glyph it shares with the state it replaces, so that the library and the
// screens compare the two by what the restore changed.
TEST_F(VersionHistoryViewTest, ARestoreKeepsTheRowsMadeAndTheGlyphsItDoesNotChange) {
  PixelFontDocument font = world.font();
  PixelGrid ink(8, 11);
  ink.setInk(true, 1, 1);
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 600; ++scalar) font.setGlyph(ink, Unicode::fromScalar(scalar));
  world.store->update(font);
  world.draw("H", 1, 1);
  view->model().setNote("Old");
  view->model().saveVersion();
  for (int n = 0; n < 30; ++n) {
    world.now += 600;
    world.draw("H", 2 + n % 4, 2);
    view->model().setNote("Mark " + std::to_string(n));
    view->model().saveVersion();
  }
  world.finishBackgroundWrites();

  FontVersionStore fromDisk(world.folder / "versions", FontVersionStore::defaultQuietPeriod, world.scheduler);
  world.finishBackgroundWrites();
  QWidget other;
  other.resize(900, 700);
  auto* column = new QVBoxLayout(&other);
  auto* restoring = new VersionHistoryView(world.binding(), fromDisk, *world.store, *sheets, &other);
  restoring->model().setBackgroundWork(true);
  column->addWidget(restoring);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  settle();
  const std::vector<VersionRow*> made = restoring->rows();
  ASSERT_GT(made.size(), 3u);
  const std::vector<FontVersion>& versions = restoring->model().versions();
  const auto old = std::find_if(versions.begin(), versions.end(), [](const FontVersion& version) { return version.note == "Old"; });
  ASSERT_NE(old, versions.end());
  const FontVersion version = *old;
  const PixelFontDocument before = world.font();

  restoring->model().setPendingRestore(version);
  for (QAbstractButton* button : restoring->restoreAlert()->buttons()) {
    if (button->text() == "Restore") button->click();
  }
  world.finishBackgroundWrites();
  settle();
  const PixelFontDocument restored = world.font();
  EXPECT_EQ(restored.glyphs, fromDisk.document(version)->glyphs);
  EXPECT_NE(restored.glyph("H"), before.glyph("H"));
  // Apart only where "H" lies.
  EXPECT_TRUE(TextKeyedMap<PixelGrid>::forEachDifference(before.glyphs, restored.glyphs, 2 * TextKeyedMap<PixelGrid>::chunkCapacity,
                                                         [](const auto*, const auto*) {}));

  ASSERT_GE(restoring->rows().size(), made.size());
  EXPECT_EQ(restoring->rows().front()->titleLabel()->text(), "Before restoring");
  for (std::size_t n = 0; n + 1 < made.size(); ++n) EXPECT_EQ(restoring->rows().at(n + 1), made.at(n)) << n;
}

TEST_F(VersionHistoryViewTest, AListRebuiltFromSnapshotsSaysSo) {
  EXPECT_FALSE(view->rebuiltNotice()->isVisibleTo(view));
  const std::filesystem::path versions = world.folder / "damaged versions";
  std::filesystem::create_directories(versions);
  {
    std::ofstream(versions / "index.json") << "[{\"id\":";  // cut off mid-way
  }
  FontVersionStore damaged(versions, FontVersionStore::defaultQuietPeriod, world.scheduler);
  world.finishBackgroundWrites();
  VersionHistoryView rebuilt(world.binding(), damaged, *world.store, *sheets);
  EXPECT_TRUE(rebuilt.rebuiltNotice()->isVisibleTo(&rebuilt));
  EXPECT_TRUE(rebuilt.rebuiltNotice()->text().contains("rebuilt"));
}

}  // namespace
}  // namespace kadrill
