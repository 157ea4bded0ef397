#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory_advice.h"

namespace kadrill::Parallel {

namespace {
// Below this many pieces, one thread does it all.
constexpr std::size_t smallestSharedBatch = 256;
}  // namespace

void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  if (count < smallestSharedBatch || cores == 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }

  // Indices are taken in ascending order, so when one fails every lower one has already been
  // taken and runs to its end; no new index needs to start.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::size_t failedIndex = count;
  std::exception_ptr failure;

  const auto run = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(failureLock);
        if (i < failedIndex) {
          failedIndex = i;
          failure = std::current_exception();
        }
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };

  std::vector<std::jthread> helpers;
  const std::size_t threads = std::min(cores, count);
  helpers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    helpers.emplace_back([&] {
      MemoryAdvice::preferLargePagesForThisThread();
      run();
    });
  }
  run();
  helpers.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kadrill::Parallel
