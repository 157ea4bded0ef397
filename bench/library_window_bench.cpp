// The library window at rest and while it fills, built as the application builds it (the main
// window, the store loading on a thread pool), measured as main-thread CPU time and, under
// callgrind, as main-thread instructions.
//
// BM_SearchFieldFocusedAtRest: the window over a library of one or twenty Unifonts (56,585 glyphs
// each) with the search field focused and nothing happening but the text cursor's blinking, or
// (to compare) with the keyboard on the gallery, where nothing blinks. Each iteration is five
// seconds of the event loop; its time is the main thread's CPU time per second, and the counters
// say how many paint events, wake-ups, page faults and milliseconds in the kernel a second held.
// Run one row per process: a row's window may leave work behind for the next.
//
// BM_LibraryStart: the window's start in a fresh process per iteration, from the store's making
// until the load and the window's painting have settled: twenty Unifonts, and 20 or 200 small
// fonts (of which the same few tiles and rows show).
//
// BM_GalleryRefresh: the gallery listing the library anew and painting what shows, over 20 or 200
// small fonts: only the tiles in view are painted, whatever lies below them.
//
// Instructions: run one row under callgrind; the measured part of each iteration is the only part
// collected, and each row dumps its own profile (callgrind.out.<pid>.<n>-01 is the main thread's).
// Valgrind 3.19 cannot read the DWARF 5 that clang writes: give it a copy without it.
//
//   objcopy --strip-debug build-bench/bench/bench_library_window /tmp/bench_library_window
//   valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes \
//     /tmp/bench_library_window --benchmark_filter=GalleryRefresh
//
// A start row's child alone: KADRILL_LIBRARY_START=<folder> build-bench/bench/bench_library_window
// (a row leaves its folder in the temporary folder with KADRILL_KEEP_LIBRARY=1; with
// KADRILL_PAINT_TRACE=1 the child prints every paint event).
//
// Needs xfonts-unifont and pcf2bdf for the Unifont rows; without them those skip with a note.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../tests/library/test_support.h"
#include "app/library/library_gallery.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "bench_fonts.h"
#include "debian_fonts.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/qt_scheduler.h"
#include "ui/command_palette.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The measured part of an iteration, the only part callgrind collects.
class Collected {
 public:
  Collected() { CALLGRIND_TOGGLE_COLLECT; }
  ~Collected() { CALLGRIND_TOGGLE_COLLECT; }
  Collected(const Collected&) = delete;
  Collected& operator=(const Collected&) = delete;
};

void runEventLoopFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Counts the paint events of every widget; with KADRILL_PAINT_TRACE set, prints each.
class PaintCounter : public QObject {
 public:
  PaintCounter() { QApplication::instance()->installEventFilter(this); }
  std::size_t count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++count;
    if (qEnvironmentVariableIsSet("KADRILL_PAINT_TRACE")) {
      const QRect box = static_cast<QPaintEvent*>(event)->rect();
      std::fprintf(stderr, "paint %s %s %d,%d %dx%d\n", watched->metaObject()->className(), qPrintable(watched->objectName()), box.x(),
                   box.y(), box.width(), box.height());
    }
    return false;
  }
};

enum class Fonts { unifont, small };

// A library folder of `count` fonts: copies of Unifont or of the starter font.
bool writeLibrary(const std::filesystem::path& library, Fonts kind, int count) {
  const PixelFontDocument* unifont = kind == Fonts::unifont ? bench::importedFont("unifont") : nullptr;
  if (kind == Fonts::unifont && !unifont) return false;
  std::filesystem::create_directories(library);
  PixelFontDocument copy = unifont ? *unifont : bench::starterFont();
  for (int i = 0; i < count; ++i) {
    copy.id = Uuid::random();
    copy.name = (unifont ? "Unifont " : "Small ") + std::to_string(i + 1);
    FileIO::writeAtomically(library / (copy.id.string() + ".json"), DocumentFileCoding::shared().encode(copy));
  }
  return true;
}

// The application's library window over a folder, at the application's size, loading it the
// application's way.
struct LibraryWorld {
  explicit LibraryWorld(const std::filesystem::path& library)
      : store(library, false, scheduler, settings, DocumentFileCoding::shared(), nullptr, FontStore::LibraryLoad::inBackground),
        main(palette, scheduler) {
    window = new LibraryWindow(store, &palette, scheduler, main.sheetHost(), nullptr);
    main.setContent(window);
    main.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    main.show();
  }
  void waitForLoad() {
    while (store.isLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    QThreadPool::globalInstance()->waitForDone();
    settle();
  }

  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  CommandPalette palette;
  FontStore store;
  MainWindow main;
  LibraryWindow* window = nullptr;
};

void BM_SearchFieldFocusedAtRest(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  test_support::TemporaryFolder folder;
  if (!writeLibrary(folder.path() / "KadrillFonts", Fonts::unifont, count))
    return state.SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)");
  LibraryWorld world(folder.path() / "KadrillFonts");
  world.waitForLoad();
  if (!QTest::qWaitForWindowActive(&world.main)) return state.SkipWithError("the window did not become active");
  // The field, or (to compare) the gallery's tiles, where nothing blinks.
  QWidget* focus = state.range(1) ? static_cast<QWidget*>(world.window->sidebar()->searchField()) : world.window->gallery()->grid();
  focus->setFocus(Qt::TabFocusReason);
  runEventLoopFor(1500);  // the focus ring placed, the first blinks painted
  PaintCounter paints;
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  // Five seconds an iteration, reported per second: the loop's own timer wakes the thread once.
  constexpr int seconds = 5;
  for (auto _ : state) {
    const double started = threadMilliseconds();
    {
      Collected collected;
      runEventLoopFor(seconds * 1000);
    }
    state.SetIterationTime((threadMilliseconds() - started) / seconds / 1e3);
  }
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  const auto milliseconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  state.counters["system_ms_per_s"] =
      benchmark::Counter((milliseconds(after.ru_stime) - milliseconds(before.ru_stime)) / seconds, benchmark::Counter::kAvgIterations);
  // Each time the main thread wakes (a timer, an event) costs its switch in and out of the kernel.
  state.counters["wakeups_per_s"] =
      benchmark::Counter(static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / seconds, benchmark::Counter::kAvgIterations);
  // Memory touched afresh (each a trap into the kernel, tens of microseconds on a virtual machine).
  state.counters["faults_per_s"] =
      benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt) / seconds, benchmark::Counter::kAvgIterations);
  CALLGRIND_DUMP_STATS_AT(("SearchFieldFocusedAtRest/" + std::to_string(count)).c_str());
  state.counters["paints_per_s"] = benchmark::Counter(static_cast<double>(paints.count) / seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchFieldFocusedAtRest)
    ->ArgsProduct({{1, 20}, {1, 0}})
    ->ArgNames({"unifonts", "fieldFocused"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// In the child: prints the main thread's CPU time from the store's making until the load and the
// painting have settled.
int runLibraryStart(const std::filesystem::path& library) {
  std::optional<PaintCounter> traced;
  if (qEnvironmentVariableIsSet("KADRILL_PAINT_TRACE")) traced.emplace();
  const double started = threadMilliseconds();
  CALLGRIND_TOGGLE_COLLECT;
  std::size_t fonts = 0;
  {
    auto world = std::make_unique<LibraryWorld>(library);
    world->waitForLoad();
    fonts = world->store.fonts().size();
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%.3f %zu\n", threadMilliseconds() - started, fonts);
    std::fflush(stdout);
  }
  CALLGRIND_DUMP_STATS_AT("LibraryStart");
  std::_Exit(0);
}

void BM_LibraryStart(benchmark::State& state, Fonts kind) {
  const int count = static_cast<int>(state.range(0));
  test_support::TemporaryFolder folder;
  const auto library = folder.path() / "KadrillFonts";
  if (!writeLibrary(library, kind, count)) return state.SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (auto _ : state) {
    FILE* child = ::popen(("KADRILL_LIBRARY_START='" + library.string() + "' '" + self + "' 2>/dev/null").c_str(), "r");
    double milliseconds = -1;
    std::size_t fonts = 0;
    if (!child || std::fscanf(child, "%lf %zu", &milliseconds, &fonts) != 2 || (::pclose(child), fonts != static_cast<std::size_t>(count)))
      return state.SkipWithError("the child process did not load the library");
    state.SetIterationTime(milliseconds / 1e3);
  }
  if (qEnvironmentVariableIsSet("KADRILL_KEEP_LIBRARY")) {
    const auto kept = std::filesystem::temp_directory_path() /
                      ("kadrill-library-" + std::string(kind == Fonts::unifont ? "unifonts-" : "small-") + std::to_string(count));
    std::filesystem::remove_all(kept);
    std::filesystem::copy(library, kept);
  }
}
BENCHMARK_CAPTURE(BM_LibraryStart, unifonts, Fonts::unifont)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LibraryStart, small, Fonts::small)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GalleryRefresh(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  test_support::TemporaryFolder folder;
  writeLibrary(folder.path() / "KadrillFonts", Fonts::small, count);
  LibraryWorld world(folder.path() / "KadrillFonts");
  world.waitForLoad();
  LibraryGallery* gallery = world.window->gallery();
  for (auto _ : state) {
    const double started = threadMilliseconds();
    {
      Collected collected;
      gallery->refresh();
      gallery->repaint();
      settle();
    }
    state.SetIterationTime((threadMilliseconds() - started) / 1e3);
  }
  CALLGRIND_DUMP_STATS_AT(("GalleryRefresh/" + std::to_string(count)).c_str());
}
BENCHMARK(BM_GalleryRefresh)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) {
  if (const char* library = std::getenv("KADRILL_LIBRARY_START")) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kadrill::setUpApplication(application);
    return kadrill::runLibraryStart(library);
  }
  return kadrill::runWidgetBenchmarks(argc, argv);
}
