#pragma once
// A library and its version history on a temporary folder, as the application has them (saves on
// the store's own thread), driven by a hand-moved scheduler: what the benchmarks of the library's
// actions work on. settle() runs the background jobs off the clock, where the application's pool
// would run them, and takes their results on the main thread on the clock.

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/library/test_support.h"
#include "callgrind_count.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"

namespace kadrill::bench {

struct BenchLibrary {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;

  BenchLibrary() {
    // A benchmark of widgets has its application already.
    if (!QCoreApplication::instance()) test_support::application();
    store = std::make_unique<FontStore>(folder.path() / "library", false, scheduler, settings);
    store->setSaveWorker(std::make_unique<ThreadSaveWorker>());
    history = std::make_unique<FontVersionStore>(folder.path() / "versions", FontVersionStore::defaultQuietPeriod, scheduler);
    store->setHistory(history.get());
  }

  // Runs every background job off the clock and what each sends back on it; then, off the clock,
  // writes the saves the action left waiting.
  // Under callgrind (callgrind_count.h) the background jobs and the saves are off the count too.
  void settle(benchmark::State& state) {
    const bool counting = collecting();
    state.PauseTiming();
    collect(false);
    while (scheduler.runNextBackgroundJob()) {
      state.ResumeTiming();
      collect(counting);
      scheduler.advance(0);
      collect(false);
      state.PauseTiming();
    }
    store->flushPendingSaves();
    collect(counting);
    state.ResumeTiming();
  }
};

}  // namespace kadrill::bench
