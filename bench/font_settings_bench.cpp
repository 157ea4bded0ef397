// One tick of the font settings sheet's coverage slider on a font with 2,000 drawn characters:
// the write through the library store and the sheet's redraw (its preview included), on the
// offscreen platform.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_font_settings

#include <benchmark/benchmark.h>

#include <QApplication>

#include "../tests/screens_gui/font_detail_test_support.h"
#include "platform/unicode.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "ui/application_setup.h"
#include "ui/form_kit.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

void BM_CoverageSliderTick(benchmark::State& state) {
  test_support::FontDetailWorld world;
  world.draw("Hamburg 123");
  world.edit([](PixelFontDocument& font) {
    const PixelGrid grid = test_support::FontDetailWorld::inked(font);
    for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 2000; ++scalar) {
      const std::string character = Unicode::fromScalar(scalar);
      font.customCharacters += character;
      font.glyphs[character] = grid;
    }
  });
  FontSettingsSheet sheet(world.binding(), false);
  sheet.show();
  QApplication::processEvents();
  auto* slider = qobject_cast<FormSlider*>(sheet.control(QStringLiteral("pixelCoverage")));
  bool up = true;
  for (auto _ : state) {
    slider->setValue(up ? 1.05 : 1.0);
    up = !up;
    sheet.repaint();
    benchmark::DoNotOptimize(world.store->fontWithID(world.id)->pixelCoverage);
  }
}
BENCHMARK(BM_CoverageSliderTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
