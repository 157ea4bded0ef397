#include "ui/confirmation_toast.h"

#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "library/manual_scheduler.h"

namespace kadrill {
namespace {

// Every accessibility event Qt sends while one lives, as (object, type). Showing and hiding send
// events of their own; an announcement is an alert.
class AccessibilityRecorder {
 public:
  AccessibilityRecorder() {
    current = this;
    // As when a screen reader listens: without one Qt sends no events at all.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
      current->events.push_back({event->object(), event->type()});
    });
  }
  ~AccessibilityRecorder() {
    QAccessible::installUpdateHandler(previous_);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    current = nullptr;
  }
  int count(QObject* object, QAccessible::Event type) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == object && e.second == type; }));
  }

  std::vector<std::pair<QObject*, QAccessible::Event>> events;

 private:
  static inline AccessibilityRecorder* current = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

struct ToastWidgetFixture : ::testing::Test {
  ManualScheduler clock;
  QWidget content;
  QPushButton* below = nullptr;
  ConfirmationToast* toast = nullptr;

  void SetUp() override {
    content.resize(600, 300);
    auto* column = new QVBoxLayout(&content);
    column->setContentsMargins(0, 0, 0, 0);
    below = new QPushButton(QStringLiteral("Below"), &content);
    below->setMinimumHeight(120);
    column->addWidget(below);
    column->addStretch(1);
    toast = new ConfirmationToast(&content, clock, QStringLiteral("checkmark.circle.fill"));
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
  }
};

TEST_F(ToastWidgetFixture, OneAccessibilityEventPerNewText) {
  AccessibilityRecorder recorder;
  toast->setMessage(QStringLiteral("“Halle” created"));
  EXPECT_EQ(recorder.count(toast, QAccessible::Alert), 1);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(toast)->text(QAccessible::Name), "“Halle” created");

  toast->setMessage(QStringLiteral("“Halle” created"));
  EXPECT_EQ(recorder.count(toast, QAccessible::Alert), 1);
  toast->setMessage(QStringLiteral("“Halle” added"));
  EXPECT_EQ(recorder.count(toast, QAccessible::Alert), 2);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(toast)->text(QAccessible::Name), "“Halle” added");

  clock.advance(2.5);
  EXPECT_EQ(toast->message(), std::nullopt);
  EXPECT_EQ(recorder.count(toast, QAccessible::Alert), 2);
}

TEST_F(ToastWidgetFixture, AClickOnTheCapsuleReachesTheButtonBelow) {
  toast->setMessage(QStringLiteral("Copied"));
  const QRect capsule = toast->capsuleGeometry();
  ASSERT_TRUE(toast->isVisible());
  ASSERT_TRUE(below->geometry().contains(capsule.center()));
  QSignalSpy clicked(below, &QPushButton::clicked);
  QTest::mouseClick(content.window()->windowHandle(), Qt::LeftButton, {}, content.mapTo(content.window(), capsule.center()));
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ToastWidgetFixture, LeavingTheScreenKeepsTheMessageAndShowingItAgainWaitsAnew) {
  AccessibilityRecorder recorder;
  toast->setMessage(QStringLiteral("Saved"));
  clock.advance(1.0);
  content.hide();
  clock.advance(5.0);
  EXPECT_EQ(toast->message(), "Saved");
  content.show();
  EXPECT_EQ(recorder.count(toast, QAccessible::Alert), 2);
  clock.advance(2.49);
  EXPECT_EQ(toast->message(), "Saved");
  clock.advance(0.01);
  EXPECT_EQ(toast->message(), std::nullopt);
}

TEST_F(ToastWidgetFixture, ALongMessageStaysOnOneLineWithinTheMargins) {
  toast->setMessage(QString(400, QChar('w')));
  const QRect capsule = toast->capsuleGeometry();
  EXPECT_GE(capsule.left(), 24);
  EXPECT_LE(capsule.right(), content.width() - 24);
  EXPECT_EQ(capsule.top(), 8);
  EXPECT_LT(capsule.height(), 60);
}

}  // namespace
}  // namespace kadrill
