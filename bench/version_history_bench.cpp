// Main-thread time of the version history's actions on Unifont (56,585 glyphs, a snapshot of
// about 22 MB): opening the preview of an older version, saving a named version and restoring an
// older one. Before (inline), the main thread read, compared, encoded and wrote the snapshots
// itself; after (background), that work runs in the background and the main thread only asks for
// it and takes what comes back. Each benchmark gives the main thread's share of one action.
//
// The first edit after the quiet period records an automatic version when the font changed since
// its newest version: with that version's document not in memory (a version of an earlier run),
// reading it back on the main thread froze the edit; the store now compares in the background.
//
//   build/bench/bench_version_history

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "bench_library.h"
#include "debian_fonts.h"
#include "library/font_version_store.h"
#include "runtime/manual_scheduler.h"
#include "screens/version_history/version_history_model.h"

namespace kadrill {
namespace {

struct UnifontHistory {
  std::filesystem::path folder;
  ManualScheduler scheduler;
  std::unique_ptr<FontVersionStore> store;
  std::optional<FontVersion> older;

  UnifontHistory() {
    const PixelFontDocument* unifont = bench::importedFont("unifont");
    if (!unifont) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kadrill-bench-versions-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    store = std::make_unique<FontVersionStore>(folder, 300, scheduler);
    older = store->saveNamedVersion(*unifont, "Before");
    PixelFontDocument edited = *unifont;
    edited.name = "Unifont edited";
    store->saveNamedVersion(edited, "After");  // the older one is no longer held in memory
  }
  ~UnifontHistory() {
    store.reset();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

UnifontHistory& history() {
  static UnifontHistory made;
  return made;
}

const DateLocale dates{"en_US", "UTC"};

void BM_VersionPreviewMainThreadBefore(benchmark::State& state) {
  UnifontHistory& world = history();
  if (!world.older) return state.SkipWithError("Unifont (xfonts-unifont, pcf2bdf) is missing");
  for (auto _ : state) {
    const VersionPreviewContent content = VersionPreviewContent::make(*world.older, *world.store, dates);
    benchmark::DoNotOptimize(content.glyphsText.data());
  }
}
BENCHMARK(BM_VersionPreviewMainThreadBefore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VersionPreviewMainThreadAfter(benchmark::State& state) {
  UnifontHistory& world = history();
  if (!world.older) return state.SkipWithError("Unifont (xfonts-unifont, pcf2bdf) is missing");
  for (auto _ : state) {
    std::optional<VersionPreviewContent> content;
    world.store->readDocument(*world.older, [&](std::optional<PixelFontDocument> snapshot, std::string) {
      content = VersionPreviewContent::make(*world.older, std::move(snapshot), dates);
    });
    state.PauseTiming();
    world.scheduler.runNextBackgroundJob();  // the background thread's share
    state.ResumeTiming();
    world.scheduler.advance(0);  // the result on the main thread
    benchmark::DoNotOptimize(content->glyphsText.data());
  }
}
BENCHMARK(BM_VersionPreviewMainThreadAfter)->Unit(benchmark::kMillisecond)->Iterations(5);

// Unifont in a library with its history: one older version on disk, the newest in memory.
struct UnifontLibrary : bench::BenchLibrary {
  std::unique_ptr<VersionHistoryModel> model;
  std::optional<FontVersion> older;

  explicit UnifontLibrary(bool background) {
    const PixelFontDocument* unifont = bench::importedFont("unifont");
    if (!unifont) return;
    const PixelFontDocument font = store->addImportedFont(*unifont);
    older = history->saveNamedVersion(font, "Before");
    PixelFontDocument edited = font;
    edited.glyphs.atForWriting("A").setInk(true, 0, 0);
    store->update(edited);
    history->saveNamedVersion(*store->fontWithID(font.id), "After");
    store->flushPendingSaves();
    model = std::make_unique<VersionHistoryModel>(store->binding(font.id), *history, *store);
    model->setBackgroundWork(background);
  }
};

void BM_SaveNamedVersionMainThread(benchmark::State& state, bool background) {
  UnifontLibrary world(background);
  if (!world.older) return state.SkipWithError("Unifont (xfonts-unifont, pcf2bdf) is missing");
  for (auto _ : state) {
    world.model->setNote("Named");
    world.model->saveVersion();
    world.settle(state);
    if (world.model->failureMessage()) return state.SkipWithError("the version was not saved");
  }
}
BENCHMARK_CAPTURE(BM_SaveNamedVersionMainThread, inline, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SaveNamedVersionMainThread, background, true)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestoreVersionMainThread(benchmark::State& state, bool background) {
  UnifontLibrary world(background);
  if (!world.older) return state.SkipWithError("Unifont (xfonts-unifont, pcf2bdf) is missing");
  for (auto _ : state) {
    world.model->setPendingRestore(*world.older);
    world.model->confirmRestore();
    world.settle(state);
    if (world.model->failureMessage()) return state.SkipWithError("the version was not restored");
  }
}
BENCHMARK_CAPTURE(BM_RestoreVersionMainThread, inline, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RestoreVersionMainThread, background, true)->Unit(benchmark::kMillisecond)->Iterations(5);

// Unifont in a library whose newest version is at least the quiet period old, recorded by an
// earlier run of the application: its document is on disk only.
struct PausedUnifontLibrary : bench::BenchLibrary {
  double seconds = 1.75e9;
  ScopedClock clock{[this] { return Date{seconds}; }};
  std::optional<Uuid> id;
  int edits = 0;

  PausedUnifontLibrary() {
    const PixelFontDocument* unifont = bench::importedFont("unifont");
    if (!unifont) return;
    id = store->addImportedFont(*unifont).id;
    history->saveNamedVersion(*store->fontWithID(*id), "Yesterday");
    store->flushPendingSaves();
  }
  // Off the clock: a new run of the application and the pause.
  void restartAndPause(bool keepHistory) {
    if (!keepHistory) {
      store->setHistory(nullptr);
      history = std::make_unique<FontVersionStore>(folder.path() / "versions", FontVersionStore::defaultQuietPeriod, scheduler);
      store->setHistory(history.get());
    }
    seconds += FontVersionStore::defaultQuietPeriod + 1;
  }
  PixelFontDocument edited() {
    PixelFontDocument font = *store->fontWithID(*id);
    ++edits;
    PixelGrid& grid = font.glyphs.atForWriting("A");
    grid.setInk(!grid.isInk(edits % 8, 0), edits % 8, 0);
    return font;
  }
};

// `fromDisk`: the newest version was recorded by an earlier run (the first edit after the start);
// else in this run, so its document is the store's own. `readBackOnMainThread`: what the edit cost
// when the comparison base was read on the main thread.
void BM_FirstEditAfterTheQuietPeriod(benchmark::State& state, bool fromDisk, bool readBackOnMainThread) {
  PausedUnifontLibrary world;
  if (!world.id) return state.SkipWithError("Unifont (xfonts-unifont, pcf2bdf) is missing");
  for (auto _ : state) {
    state.PauseTiming();
    world.restartAndPause(!fromDisk);
    const PixelFontDocument edit = world.edited();
    state.ResumeTiming();
    if (readBackOnMainThread) {
      const std::optional<PixelFontDocument> base = world.history->latestDocument(*world.id);
      benchmark::DoNotOptimize(FontVersionStore::changeSummary(base, *world.store->fontWithID(*world.id)).size());
    }
    world.store->update(edit);
    world.settle(state);
  }
}
BENCHMARK_CAPTURE(BM_FirstEditAfterTheQuietPeriod, newestFromDisk_readBackOnMainThread, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstEditAfterTheQuietPeriod, newestFromDisk, true, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstEditAfterTheQuietPeriod, newestInMemory, false, false)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
