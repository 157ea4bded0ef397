// Work done ahead at rest: it waits while keys and clicks keep coming, runs once they pause, and
// only once; an owner gone before then takes the work with it.

#include "ui/at_rest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

namespace kadrill {
namespace {

using namespace std::chrono_literals;

TEST(AtRest, WorkWaitsWhileTheUserTypesAndRunsOnceAfterThePause) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();

  int runs = 0;
  runOnceAtRest(&window, [&runs] { ++runs; }, 400ms);
  // Typing for longer than the rest, never pausing as long.
  for (int key = 0; key < 30; ++key) {
    QTest::keyClick(field, Qt::Key_A);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::qWait(20);
    ASSERT_EQ(runs, 0) << key;
  }
  EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }));
  QTest::qWait(500);
  EXPECT_EQ(runs, 1);

  auto owner = std::make_unique<QObject>();
  runOnceAtRest(owner.get(), [&runs] { ++runs; }, 10ms);
  owner.reset();
  QTest::qWait(100);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kadrill
