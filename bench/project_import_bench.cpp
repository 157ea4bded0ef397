// Main-thread time of importing a project file while the library holds its font: up to the
// same-font question ("open"), "Import as Copy", and "Replace" until the font is replaced. Two
// projects: the starter font with a million kerning pairs, and Unifont (56,585 glyphs, about
// 22 MB). Inline is the import as it ran on the main thread (read, decode, and the replacement's
// safety version encoded and written there); background is the application's way, where the main
// thread only starts the work and takes its result. Each figure is the main thread's share of
// one action.
//
//   build/bench/bench_project_import
//
// Unifont needs xfonts-unifont and pcf2bdf; without them its rows are skipped with a note.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/project_transfer.h"
#include "bench_fonts.h"
#include "bench_library.h"
#include "debian_fonts.h"
#include "model/document_file.h"
#include "platform/file_io.h"

namespace kadrill {
namespace {

const PixelFontDocument* projectFont(const std::string& which) {
  static std::optional<PixelFontDocument> pairs;
  if (which == "pairs") {
    if (!pairs) pairs = bench::millionPairFont();
    return &*pairs;
  }
  return bench::importedFont(which);
}

// A library that holds the font, with its version history, and the font's project file.
struct ImportWorld : bench::BenchLibrary {
  std::unique_ptr<ProjectTransfer> transfer;
  std::filesystem::path file;

  ImportWorld(const PixelFontDocument& font, bool background) {
    const PixelFontDocument added = store->addImportedFont(font);
    store->flushPendingSaves();
    file = folder.path() / "Project.kadrill";
    FileIO::writeAtomically(file, DocumentFile::encoder().encode(added));
    transfer = std::make_unique<ProjectTransfer>(*store, background ? &scheduler : nullptr);
  }
};

void BM_ProjectImportOpen(benchmark::State& state, const std::string& which, bool background) {
  const PixelFontDocument* font = projectFont(which);
  if (!font) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  ImportWorld world(*font, background);
  for (auto _ : state) {
    world.transfer->importProject(world.file);
    world.settle(state);
    if (!world.transfer->pendingImport()) return state.SkipWithError("no same-font question");
    state.PauseTiming();
    world.transfer->cancelImport();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_ProjectImportOpen, millionPairs_inline, std::string("pairs"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportOpen, millionPairs_background, std::string("pairs"), true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportOpen, unifont_inline, std::string("unifont"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportOpen, unifont_background, std::string("unifont"), true)->Unit(benchmark::kMillisecond)->Iterations(5);

// An answer to the same-font question, timed once the file is decoded: "Import as Copy" (the
// font joins the library and its file is written on the store's thread) or "Replace".
void timeAnswer(benchmark::State& state, const std::string& which, bool background, void (ProjectTransfer::*answer)()) {
  const PixelFontDocument* font = projectFont(which);
  if (!font) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  ImportWorld world(*font, background);
  for (auto _ : state) {
    state.PauseTiming();
    world.transfer->importProject(world.file);
    while (world.scheduler.runNextBackgroundJob()) world.scheduler.advance(0);
    if (!world.transfer->pendingImport()) return state.SkipWithError("no same-font question");
    state.ResumeTiming();
    ((*world.transfer).*answer)();
    world.settle(state);
  }
}

void BM_ProjectImportAsCopy(benchmark::State& state, const std::string& which, bool background) {
  timeAnswer(state, which, background, &ProjectTransfer::importAsCopy);
}
// The same call in both ways once the file is decoded: one row per project.
BENCHMARK_CAPTURE(BM_ProjectImportAsCopy, millionPairs, std::string("pairs"), true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportAsCopy, unifont, std::string("unifont"), true)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProjectImportReplace(benchmark::State& state, const std::string& which, bool background) {
  timeAnswer(state, which, background, &ProjectTransfer::replace);
}
BENCHMARK_CAPTURE(BM_ProjectImportReplace, millionPairs_inline, std::string("pairs"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportReplace, millionPairs_background, std::string("pairs"), true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportReplace, unifont_inline, std::string("unifont"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ProjectImportReplace, unifont_background, std::string("unifont"), true)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
