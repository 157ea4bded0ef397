// The toast's wait, driven by a hand-moved clock.

#include <gtest/gtest.h>

#include <QStringList>

#include "runtime/manual_scheduler.h"
#include "ui/confirmation_toast.h"

namespace kadrill {
namespace {

// Checks how long a toast message lives and when it is announced. Each test starts with the toast
// shown and its announcements collected in a list, then sets messages and moves the clock by hand,
// stopping just short of the 2.5 s limit and then on it.
struct ToastFixture : ::testing::Test {
  // Declared before the toast because members are built in order and the toast is constructed from
  // this clock.
  ManualScheduler clock;
  ConfirmationToastState toast{clock};
  QStringList announcements;

  void SetUp() override {
    toast.setOnAnnounce([this](const QString& message) { announcements.append(message); });
    toast.setShown(true);
  }
};

TEST_F(ToastFixture, AMessageIsAnnouncedOnceAndClearedAfterTwoAndAHalfSeconds) {
  toast.setMessage(QStringLiteral("“Halle” created"));
  EXPECT_EQ(announcements, QStringList{"“Halle” created"});
  clock.advance(2.499);
  EXPECT_EQ(toast.message(), "“Halle” created");
  clock.advance(0.001);
  EXPECT_EQ(toast.message(), std::nullopt);
  EXPECT_EQ(announcements.size(), 1);
  // Clearing the message must leave no task behind on the scheduler.
  EXPECT_EQ(clock.waitingTasks(), 0u);
}

TEST_F(ToastFixture, ANewTextGetsItsOwnFullWaitAndTheFirstWaitClearsNothing) {
  toast.setMessage(QStringLiteral("first"));
  clock.advance(1.0);
  toast.setMessage(QStringLiteral("second"));
  EXPECT_EQ(announcements, (QStringList{"first", "second"}));
  clock.advance(1.5);  // 2.5 s after the first
  EXPECT_EQ(toast.message(), "second");
  clock.advance(0.999);
  EXPECT_EQ(toast.message(), "second");
  clock.advance(0.001);  // 3.5 s
  EXPECT_EQ(toast.message(), std::nullopt);
}

TEST_F(ToastFixture, TheSameTextAgainChangesNothing) {
  int changes = 0;
  toast.setOnChange([&] { ++changes; });
  toast.setMessage(QStringLiteral("saved"));
  clock.advance(1.0);
  toast.setMessage(QStringLiteral("saved"));
  EXPECT_EQ(announcements.size(), 1);
  EXPECT_EQ(changes, 1);
  // 1.0 + 1.5 reaches 2.5 s from the first call, so the repeated text did not restart the wait;
  // otherwise it would last until 3.5 s.
  clock.advance(1.5);
  EXPECT_EQ(toast.message(), std::nullopt);
  EXPECT_EQ(changes, 2);
}

TEST_F(ToastFixture, LeavingTheScreenKeepsTheMessageAndComingBackAnnouncesItAgain) {
  toast.setMessage(QStringLiteral("copied"));
  clock.advance(1.0);
  toast.setShown(false);
  // Far beyond the wait, to show that a hidden toast does not expire.
  clock.advance(10.0);
  EXPECT_EQ(toast.message(), "copied");
  EXPECT_EQ(announcements.size(), 1);

  toast.setShown(true);
  EXPECT_EQ(announcements, (QStringList{"copied", "copied"}));
  // The wait starts over in full on return, rather than resuming with the 1.5 s that were left.
  clock.advance(2.499);
  EXPECT_EQ(toast.message(), "copied");
  clock.advance(0.001);
  EXPECT_EQ(toast.message(), std::nullopt);
}

TEST_F(ToastFixture, NothingIsAnnouncedWhileHiddenOrForNoMessage) {
  toast.setShown(false);
  toast.setMessage(QStringLiteral("quiet"));
  // Withdrawn while still hidden, so showing the toast again finds nothing to announce or time.
  toast.setMessage(std::nullopt);
  toast.setShown(true);
  EXPECT_TRUE(announcements.isEmpty());
  EXPECT_EQ(clock.waitingTasks(), 0u);
}

}  // namespace
}  // namespace kadrill
