#include "ui/confirmation_toast.h"

#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "runtime/manual_scheduler.h"
#include "ui/announcement.h"

namespace kadrill {
namespace {

// Counts the announcements made while one lives: each shows a live region of its own in the
// window (showing and hiding send accessibility events of their own).
class AccessibilityRecorder {
 public:
  AccessibilityRecorder() {
    current = this;
    // As when a screen reader listens: without one Qt sends no events at all.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
      QObject* object = event->object();
      if (event->type() == QAccessible::ObjectShow && object->isWidgetType() &&
          object == liveRegionOf(static_cast<QWidget*>(object)->window()))
        ++current->announcements_;
    });
  }
  ~AccessibilityRecorder() {
    QAccessible::installUpdateHandler(previous_);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    current = nullptr;
  }
  int announcements() const { return announcements_; }
  // The window's last announcement.
  static QString announced(const QWidget* window) {
    QWidget* region = liveRegionOf(window);
    return region ? QAccessible::queryAccessibleInterface(region)->text(QAccessible::Name) : QString();
  }

 private:
  static inline AccessibilityRecorder* current = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
  int announcements_ = 0;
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
  EXPECT_EQ(recorder.announcements(), 1);
  EXPECT_EQ(AccessibilityRecorder::announced(&content), "“Halle” created");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(toast)->text(QAccessible::Name), "“Halle” created");

  toast->setMessage(QStringLiteral("“Halle” created"));
  EXPECT_EQ(recorder.announcements(), 1);
  toast->setMessage(QStringLiteral("“Halle” added"));
  EXPECT_EQ(recorder.announcements(), 2);
  EXPECT_EQ(AccessibilityRecorder::announced(&content), "“Halle” added");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(toast)->text(QAccessible::Name), "“Halle” added");

  clock.advance(2.5);
  EXPECT_EQ(toast->message(), std::nullopt);
  EXPECT_EQ(recorder.announcements(), 2);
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
  EXPECT_EQ(recorder.announcements(), 2);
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

// The overlay spans the content's width, but a frame of the slide repaints only where the capsule
// and its shadow can be: what a frame draws is always inside what was repainted for it, and the
// rest of the content is not redrawn at every frame.
TEST_F(ToastWidgetFixture, EachFrameRepaintsTheCapsulesColumnAndAllItDraws) {
  struct PaintRegions : QObject {
    QRegion painted;
    bool rendering = false;  // render() below sends paint events of its own
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !rendering) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } regions;
  // Nothing under the overlay changes meanwhile: a repaint of the button would repaint the overlay
  // over it too.
  below->setFocusPolicy(Qt::NoFocus);
  below->clearFocus();
  QTest::qWait(50);
  toast->installEventFilter(&regions);
  toast->setMessage(QStringLiteral("“Halle.ttf” saved"));
  QApplication::processEvents();
  regions.painted = QRegion();  // the first paint of a new message covers the whole overlay

  int frames = 0;
  QElapsedTimer slide;
  slide.start();
  while (slide.elapsed() < ConfirmationToast::animationMilliseconds + 200) {
    QTest::qWait(8);
    QImage drawn(toast->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    regions.rendering = true;
    toast->render(&drawn, {}, {}, QWidget::RenderFlags());
    regions.rendering = false;
    int outside = 0, inside = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (qAlpha(drawn.pixel(x, y)) != 0) ++(regions.painted.contains(QPoint(x, y)) ? inside : outside);
    EXPECT_EQ(outside, 0) << "frame " << frames;
    frames += inside > 0 ? 1 : 0;
  }
  EXPECT_GT(frames, 2);
  const QRect column = regions.painted.boundingRect();
  EXPECT_LT(column.width(), toast->width() / 2);
  EXPECT_TRUE(column.contains(toast->capsuleGeometry()));
}

}  // namespace
}  // namespace kadrill
