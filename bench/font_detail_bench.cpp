// Scrolling the font home screen of a font with 2,000 drawn characters in a 1440 × 900 window on
// the offscreen platform: each iteration moves the column by one screenful (wrapping at the end)
// and paints what is visible, making the thumbnails of the tiles that come into view.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_font_detail

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "../tests/screens_gui/font_detail_test_support.h"
#include "platform/unicode.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/application_setup.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

void BM_ScrollTwoThousandTiles(benchmark::State& state) {
  test_support::FontDetailWorld world;
  world.edit([](PixelFontDocument& font) {
    const PixelGrid grid = test_support::FontDetailWorld::inked(font);
    for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 2000; ++scalar) {
      const std::string character = Unicode::fromScalar(scalar);
      font.customCharacters += character;
      font.glyphs[character] = grid;
    }
  });
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  const std::int64_t before = GlyphTileGrid::totalThumbnailsMade();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    view.scrollArea()->viewport()->repaint();
    benchmark::DoNotOptimize(bar->value());
  }
  state.counters["thumbnails"] = static_cast<double>(GlyphTileGrid::totalThumbnailsMade() - before);
}
BENCHMARK(BM_ScrollTwoThousandTiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
