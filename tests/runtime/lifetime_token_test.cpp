// A guard finds its owner while the owner lives and nothing once it is gone, also from a callback
// that a scheduler runs after the owner was destroyed.

#include "runtime/lifetime_token.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"

namespace kadrill {
namespace {

struct Owner {
  int delivered = 0;
  LifetimeToken<Owner> lifetime{*this};

  void startWork(Scheduler& scheduler) {
    scheduler.runInBackground(
        lifetime, [] { return 1; }, [this](BackgroundResult<int> value) { delivered += *value; });
  }
};

TEST(LifetimeToken, AGuardReachesItsOwnerOnlyWhileTheOwnerLives) {
  ManualScheduler scheduler;
  auto owner = std::make_unique<Owner>();
  const LifetimeToken<Owner>::Guard guard = owner->lifetime.guard();
  EXPECT_EQ(guard.get(), owner.get());
  EXPECT_TRUE(guard);

  owner->startWork(scheduler);
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_EQ(owner->delivered, 1);

  owner->startWork(scheduler);  // finishes after its owner is gone
  owner.reset();
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);  // the result is dropped, not delivered to freed memory
  EXPECT_EQ(guard.get(), nullptr);
  EXPECT_FALSE(guard);
}

}  // namespace
}  // namespace kadrill
