// Main-thread time of opening the preview of an older version of Unifont (56,585 glyphs, a
// snapshot of about 22 MB): before, the sheet read and decoded the snapshot itself; now the read
// and decode run in the background and the main thread only asks for them and lays out what
// comes back. Each benchmark gives the main thread's share of one preview.
//
//   build/bench/bench_version_history

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "debian_fonts.h"
#include "library/font_version_store.h"
#include "library/manual_scheduler.h"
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

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
