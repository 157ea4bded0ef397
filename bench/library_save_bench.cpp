// What one save of an edited font costs the main thread: a commit to the library store and the
// end of its 0.4 s quiet moment, when the store hands the font to its save. Saved inline (the
// encode and the atomic write on the main thread) and on the store's save thread (the app's
// way), on Debian's bitmap fonts: 10x20 Latin-1 (221 glyphs), 6x13 (4,048) and Unifont (56,585).
//
//   build/bench/bench_library_save
//
// Needs xfonts-base, xfonts-unifont and pcf2bdf; a font that is missing is skipped with a note.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/library/test_support.h"
#include "debian_fonts.h"
#include "library/font_store.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {
namespace {

void BM_SaveOnMainThread(benchmark::State& state, const std::string& fontName, bool threaded) {
  const PixelFontDocument* imported = bench::importedFont(fontName);
  if (!imported) {
    state.SkipWithError(("install xfonts-base, xfonts-unifont and pcf2bdf (" + fontName + ")").c_str());
    return;
  }
  test_support::application();
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store(folder.path() / "library", false, scheduler, settings);
  if (threaded) store.setSaveWorker(std::make_unique<ThreadSaveWorker>());
  PixelFontDocument font = store.addImportedFont(*imported);
  store.flushPendingSaves();
  bool ink = false;
  for (auto _ : state) {
    ink = !ink;
    font.glyphs.atForWriting("A").setInk(ink, 1, 1);
    store.update(font);
    scheduler.advance(FontStore::saveDelaySeconds);
  }
  // Off the clock: the last save lands (on the save thread only the newest waiting state is
  // written, so the queue never grows).
  store.flushPendingSaves();
  state.counters["glyphs"] = static_cast<double>(imported->glyphs.size());
}
BENCHMARK_CAPTURE(BM_SaveOnMainThread, inline_glyphs221, std::string("10x20-ISO8859-1"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOnMainThread, inline_glyphs4048, std::string("6x13"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOnMainThread, inline_glyphs56585, std::string("unifont"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOnMainThread, thread_glyphs221, std::string("10x20-ISO8859-1"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOnMainThread, thread_glyphs4048, std::string("6x13"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOnMainThread, thread_glyphs56585, std::string("unifont"), true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
