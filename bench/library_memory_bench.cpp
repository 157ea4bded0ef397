// What large fonts cost in memory: the heap one decoded Unifont (56,585 glyphs) keeps, per glyph;
// the peak of reading and decoding one Unifont file the library's way; the resident size of a
// library of twenty Unifont-size fonts right after the store loaded them the application's way
// (decoded on a thread pool), its peak while loading and how long the load took; and the peak an
// atlas or a TrueType export of Unifont adds.
// The resident rows run in a child process of their own, so nothing else the benchmark made
// counts, and report the child's resident size (RSS) and its peak (the kernel's high-water mark).
//
//   build/bench/bench_library_memory
//
// Needs xfonts-unifont and pcf2bdf; without them every row is skipped with a note.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../tests/library/test_support.h"
#include "bench_fonts.h"
#include "debian_fonts.h"
#include "fontfile/atlas_builder.h"
#include "fontfile/export_build.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "platform/memory_advice.h"
#include "runtime/qt_scheduler.h"

namespace kadrill {
namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

// Starts the high-water mark again from the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double heapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// Runs the measurement in a child process and gives back the numbers it wrote.
template <std::size_t Count, typename Measure>
std::optional<std::array<double, Count>> inChild(Measure measure) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::array<double, Count> figures = measure();
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], figures.data(), sizeof figures);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::array<double, Count> figures{};
  const auto got = ::read(pipeEnds[0], figures.data(), sizeof figures);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof figures) || !WIFEXITED(status)) return std::nullopt;
  return figures;
}

// Unifont as a library file holds it, made once per run.
const std::string* unifontFile() {
  static const std::optional<std::string> text = []() -> std::optional<std::string> {
    const PixelFontDocument* unifont = bench::importedFont("unifont");
    if (!unifont) return std::nullopt;
    return DocumentFileCoding::shared().encode(*unifont);
  }();
  return text ? &*text : nullptr;
}

void BM_DecodedUnifontHeapPerGlyph(benchmark::State& state) {
  const std::string* file = unifontFile();
  if (!file) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  double perGlyph = 0, perFont = 0;
  for (auto _ : state) {
    const auto figures = inChild<2>([file] {
      const double before = heapInUse();
      const PixelFontDocument document = DocumentFileCoding::shared().decode(*file, "Unifont.json");
      const double kept = heapInUse() - before;
      return std::array<double, 2>{kept / static_cast<double>(document.glyphs.size()), kept / 1e6};
    });
    if (!figures) return state.SkipWithError("the measuring process failed");
    perGlyph = (*figures)[0];
    perFont = (*figures)[1];
  }
  state.counters["bytes_per_glyph"] = perGlyph;
  state.counters["MB_per_font"] = perFont;
  state.counters["sizeof_grid"] = static_cast<double>(sizeof(PixelGrid));
}
BENCHMARK(BM_DecodedUnifontHeapPerGlyph)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibraryOfTwentyUnifonts(benchmark::State& state) {
  const std::string* file = unifontFile();
  if (!file) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  test_support::TemporaryFolder folder;
  const auto library = folder.path() / "library";
  std::filesystem::create_directories(library);
  const PixelFontDocument unifont = DocumentFileCoding::shared().decode(*file, "Unifont.json");
  for (int i = 0; i < 20; ++i) {
    PixelFontDocument copy = unifont;
    copy.id = Uuid::random();
    copy.name = "Unifont " + std::to_string(i);
    FileIO::writeAtomically(library / (copy.id.string() + ".json"), DocumentFileCoding::shared().encode(copy));
  }
  double resident = 0, peak = 0, loadMilliseconds = 0;
  for (auto _ : state) {
    const auto figures = inChild<3>([&library] {
      QCoreApplication& app = test_support::application();
      QtScheduler scheduler;
      Settings settings{std::make_unique<MemorySettingsStorage>()};
      QElapsedTimer loadTime;
      loadTime.start();
      FontStore store(library, false, scheduler, settings, DocumentFileCoding::shared(), nullptr, FontStore::LibraryLoad::inBackground);
      // Sleeps until the next event: each decoded font comes back to this thread as one.
      while (store.isLoading() || store.fonts().size() < 20) app.processEvents(QEventLoop::WaitForMoreEvents);
      const auto loaded = static_cast<double>(loadTime.elapsed());
      // What the process keeps a moment later, once the decoding threads have let go and the
      // memory they freed went back to the system, as the application hands it back.
      MemoryAdvice::releaseFreedMemory();
      QEventLoop settle;
      QTimer::singleShot(1000, &settle, &QEventLoop::quit);
      settle.exec();
      return std::array<double, 3>{statusMB("VmRSS"), statusMB("VmHWM"), loaded};
    });
    if (!figures) return state.SkipWithError("the measuring process failed");
    resident = (*figures)[0];
    peak = (*figures)[1];
    loadMilliseconds = (*figures)[2];
  }
  state.counters["resident_MB"] = resident;
  state.counters["peak_MB"] = peak;
  state.counters["load_ms"] = loadMilliseconds;
}
BENCHMARK(BM_LibraryOfTwentyUnifonts)->Unit(benchmark::kMillisecond)->Iterations(1);

// One Unifont read from its library file and decoded the library's way, in a process that holds
// nothing else of it: the peak over what the process held before, and the decoded font's share of
// what it holds after.
void BM_UnifontFileDecodePeak(benchmark::State& state) {
  const std::string* file = unifontFile();
  if (!file) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  test_support::TemporaryFolder folder;
  const auto path = folder.path() / "Unifont.json";
  FileIO::writeAtomically(path, *file);
  double added = 0, kept = 0;
  for (auto _ : state) {
    const auto figures = inChild<2>([&path] {
      malloc_trim(0);
      const double held = statusMB("VmRSS");
      resetPeak();
      const PixelFontDocument document = DocumentFileCoding::shared().decodeLibraryFile(path, "Unifont.json");
      malloc_trim(0);
      return std::array<double, 2>{statusMB("VmHWM") - held, statusMB("VmRSS") - held};
    });
    if (!figures) return state.SkipWithError("the measuring process failed");
    added = (*figures)[0];
    kept = (*figures)[1];
  }
  state.counters["peak_added_MB"] = added;
  state.counters["kept_MB"] = kept;
}
BENCHMARK(BM_UnifontFileDecodePeak)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a build adds to the resident size of a process that holds Unifont: its peak over what the
// process held before.
template <typename Build>
void measureExportPeak(benchmark::State& state, Build build) {
  const std::string* file = unifontFile();
  if (!file) return state.SkipWithError("install xfonts-unifont and pcf2bdf");
  double added = 0, before = 0;
  for (auto _ : state) {
    const auto figures = inChild<2>([file, &build] {
      const PixelFontDocument document = DocumentFileCoding::shared().decode(*file, "Unifont.json");
      malloc_trim(0);
      const double held = statusMB("VmRSS");
      resetPeak();
      build(document);
      return std::array<double, 2>{statusMB("VmHWM") - held, held};
    });
    if (!figures) return state.SkipWithError("the measuring process failed");
    added = (*figures)[0];
    before = (*figures)[1];
  }
  state.counters["peak_added_MB"] = added;
  state.counters["resident_before_MB"] = before;
}

// The export sheet's atlas of Unifont at its default line height.
void BM_AtlasExportPeak(benchmark::State& state) {
  measureExportPeak(state, [](const PixelFontDocument& document) {
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(document, document.name, 400, ExportBuild::wholePixelHeight(document), 1);
    benchmark::DoNotOptimize(atlas.image.data());
  });
}
BENCHMARK(BM_AtlasExportPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

// The export sheet's TrueType font of Unifont.
void BM_TrueTypeExportPeak(benchmark::State& state) {
  measureExportPeak(state, [](const PixelFontDocument& document) {
    const Bytes font = ExportBuild::builder(document, {.familyName = document.name}).build(FontFormat::ttf);
    benchmark::DoNotOptimize(font.data());
  });
}
BENCHMARK(BM_TrueTypeExportPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
