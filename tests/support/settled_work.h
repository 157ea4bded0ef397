#pragma once
// Runs a test's posted work and background jobs until nothing more is ready; work delayed to a
// later time stays waiting, so a test moves the clock on its own terms.

#include <gtest/gtest.h>

#include "runtime/manual_scheduler.h"

namespace kadrill::test_support {

inline void driveUntilSettled(ManualScheduler& scheduler) {
  for (int round = 0; round < 10000; ++round) {
    scheduler.advance(0);
    if (!scheduler.runNextBackgroundJob()) return;
  }
  FAIL() << "the work never settled";
}

}  // namespace kadrill::test_support
