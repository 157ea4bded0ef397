// Work done ahead at rest: it waits while keys and clicks keep coming, runs once they pause, and
// only once; an owner gone before then takes the work with it. Its steps, whatever work they come
// from, run one at a time with the application's events answered between them, and a key between
// two steps makes the rest wait for the next pause.

#include "ui/at_rest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kadrill {
namespace {

using namespace std::chrono_literals;

// A window whose field has the keyboard, for keys and clicks to land in.
class AtRest : public ::testing::Test {
 protected:
  void SetUp() override {
    field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
  }

  QWidget window;
  QLineEdit* field = nullptr;
};

TEST_F(AtRest, WorkWaitsWhileTheUserTypesAndRunsOnceAfterThePause) {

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

TEST_F(AtRest, StepsOfEveryWorkTakeTurnsWithTheEventsAndAKeyPutsOffTheRest) {

  // Events that keep coming while the work runs, as a screen reader's questions do.
  int answered = 0;
  QTimer questions;
  questions.setInterval(0);
  QObject::connect(&questions, &QTimer::timeout, [&answered] { ++answered; });
  questions.start();

  std::vector<std::pair<char, int>> ran;  // the work and the answers counted when each step ran
  const auto step = [&ran, &answered](char work) { return [&ran, &answered, work] { ran.emplace_back(work, answered); }; };
  runOnceAtRest(&window, StepsAhead{step('a'), step('a'), step('a')}, 300ms);
  runOnceAtRest(&window, StepsAhead{step('b'), step('b')}, 300ms);
  ASSERT_TRUE(QTest::qWaitFor([&ran] { return !ran.empty(); }));
  // A key after the first step: the others wait for the next pause.
  QTest::keyClick(field, Qt::Key_A);
  const std::size_t before = ran.size();
  QTest::qWait(100);
  EXPECT_EQ(ran.size(), before);
  ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran.size() == 5; }));
  QTest::qWait(100);
  ASSERT_EQ(ran.size(), 5u);
  for (std::size_t i = 1; i < ran.size(); ++i) EXPECT_GT(ran[i].second, ran[i - 1].second) << "no event was answered before step " << i;
  std::string works;
  for (const auto& [work, answers] : ran) works += work;
  std::sort(works.begin(), works.end());
  EXPECT_EQ(works, "aaabb");
}

}  // namespace
}  // namespace kadrill
