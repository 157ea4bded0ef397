// One keystroke in the library's search field over 1,000 fonts: the filter alone, and the filter
// with the sidebar list reset and its visible rows painted, as the window does on every keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include "app/library/font_list_views.h"
#include "app/library/library_filter.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window_model.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "widget_bench_main.h"

namespace {

using namespace kadrill;

// Cycles through eight stems and appends the index, so each stem gets 125 of the 1,000 names and
// no two are equal: 0 gives "Tabular 0", 10 gives "Café Mono 10".
std::vector<PixelFontDocument> names() {
  const char* stems[] = {"Tabular", "Grotesk", "Café Mono", "Résumé Sans", "Pixel", "Kestrel", "Arcade", "LAB Serif"};
  std::vector<PixelFontDocument> fonts;
  for (int i = 0; i < 1000; ++i) fonts.emplace_back(std::string(stems[i % 8]) + " " + std::to_string(i), 8, 11, 2);
  return fonts;
}

void BM_FilterOneKeystroke(benchmark::State& state) {
  // Built before the loop, so making the names is not timed.
  const auto fonts = names();
  for (auto _ : state) benchmark::DoNotOptimize(filteredFonts(fonts, " mo "));
}
BENCHMARK(BM_FilterOneKeystroke);

void BM_SidebarOneKeystroke(benchmark::State& state) {
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store(std::filesystem::path(root.path().toStdString()) / "KadrillFonts", false, scheduler, settings);
  std::vector<PixelFontDocument> fonts = names();
  store.addExampleFonts(fonts);
  LibraryWindowModel model(store);
  LibrarySidebar sidebar(model, {});
  sidebar.resize(280, 900);
  sidebar.show();
  QImage canvas(280, 900, QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : state) {
    // Alternating the text makes each pass change the search. Ignoring case, "m" occurs in 250
    // names (Café Mono, Résumé Sans) and "mo" in 125; the first pass uses "m".
    model.setSearch((i++ % 2) ? "mo" : "m");
    sidebar.refreshList();
    // Lives for one pass only: a QImage takes one active painter at a time, so this one must end
    // before the next begins.
    QPainter painter(&canvas);
    // Draws at once into the image instead of waiting for a paint event, which keeps painting
    // inside the timed pass.
    sidebar.list()->viewport()->render(&painter);
  }
  state.counters["fonts"] = static_cast<double>(store.fonts().size());
  // Reflects the last search only, so it depends on whether the number of passes was odd ("m") or
  // even ("mo").
  state.counters["rows"] = sidebar.listModel()->rowCount();
}
BENCHMARK(BM_SidebarOneKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
