// Main-thread time of a synchronisation pass over a sync folder that holds Unifont (56,585
// glyphs) and 20 small fonts, none of them changed since the last pass: the folder is read and
// its documents compared and decoded in the background, so the main thread only merges what
// changed (here nothing). The target is under 20 ms.
//
//   build/bench/bench_library_sync
//
// Needs xfonts-unifont and pcf2bdf; without them the benchmark is skipped with a note.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/library/test_support.h"
#include "../tests/support/font_store_internals.h"
#include "library/cloud_access.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "unifont_library.h"

namespace kadrill {
namespace {

// Runs the main thread's share of the work under the benchmark's timing and the background jobs
// outside it, until nothing is left.
void settle(benchmark::State& state, ManualScheduler& scheduler) {
  scheduler.advance(0);
  state.PauseTiming();
  while (scheduler.runNextBackgroundJob()) {
    state.ResumeTiming();
    scheduler.advance(0);
    state.PauseTiming();
  }
  state.ResumeTiming();
}

void BM_QuietSyncPass(benchmark::State& state) {
  test_support::application();
  test_support::TemporaryFolder folder;
  const auto library = folder.path() / "library", sync = folder.path() / "sync";
  if (!bench::writeUnifontLibrary(library)) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  std::filesystem::create_directories(sync);
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  settings.setString(SettingsKey::cloudFolder, QString::fromStdString(sync.string()));
  FontStore store(library, true, scheduler, settings, coding);
  FontStoreInternals::sync(store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, "iCloud.lab.kadrill.bench"));
  // The construction's pass sends every font; a second pass reads them back once.
  auto settleUntimed = [&] {
    do scheduler.advance(0);
    while (scheduler.runNextBackgroundJob());
  };
  settleUntimed();
  store.refresh();
  settleUntimed();
  if (store.cloudSyncStatus() != CloudSyncStatus::available) return state.SkipWithError("the sync folder could not be used");

  for (auto _ : state) {
    store.refresh();
    settle(state, scheduler);
    if (store.isRefreshing() || store.cloudSyncStatus() != CloudSyncStatus::available) return state.SkipWithError("the pass did not end");
  }
}
BENCHMARK(BM_QuietSyncPass)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
