// Main-thread time of the library's first load, from the store's construction until every font
// is listed: Unifont (56,585 glyphs, a 22 MB file) and 20 small fonts. At once is the load as it
// ran before the window showed (every file read and decoded on the main thread); background is the
// application's way, where the main thread lists the folder and takes the decoded fonts.
//
//   build/bench/bench_library_load
//
// Needs xfonts-unifont and pcf2bdf; without them the benchmark is skipped with a note.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/library/test_support.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "unifont_library.h"

namespace kadrill {
namespace {

void BM_LibraryFirstLoad(benchmark::State& state, FontStore::LibraryLoad load) {
  test_support::application();
  test_support::TemporaryFolder folder;
  const auto library = folder.path() / "library";
  if (!bench::writeUnifontLibrary(library)) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  for (auto _ : state) {
    auto store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, load);
    state.PauseTiming();
    while (scheduler.runNextBackgroundJob()) {
      state.ResumeTiming();
      scheduler.advance(0);  // the decoded fonts join the list on the main thread
      state.PauseTiming();
    }
    if (store->isLoading() || store->fonts().size() != 21) return state.SkipWithError("the library did not load");
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_LibraryFirstLoad, atOnce, FontStore::LibraryLoad::atOnce)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LibraryFirstLoad, background, FontStore::LibraryLoad::inBackground)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
