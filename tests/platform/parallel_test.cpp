// Work spread over the cores: every index runs once, and a failure comes back as it would in order.

#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kadrill;

TEST(Parallel, EveryIndexRunsOnce) {
  for (std::size_t count : {0u, 1u, 255u, 256u, 10'000u}) {
    std::vector<std::atomic<int>> runs(count);
    Parallel::forEachIndex(count, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << count << " " << i;
  }
}

TEST(Parallel, TheLowestFailingIndexIsRethrown) {
  for (std::size_t count : {100u, 10'000u}) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      try {
        Parallel::forEachIndex(count, [&](std::size_t i) {
          if (i % 37 == 11) throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "no failure";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "11") << count;
      }
    }
  }
}
