// Timing of whole static font builds in process: the starter font and the largest example font
// (the one with the most ink cells over all its glyphs) built to a TrueType file, every table
// written, as an export does it.
//
//   build/bench/bench_font_build --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>

#include "fontfile/true_type_builder.h"
#include "model/example_alphabets.h"
#include "model/starter_alphabet.h"

namespace kadrill {
namespace {

TrueTypeBuilder staticBuild(PixelFontDocument doc) {
  std::string family = doc.name;
  return TrueTypeBuilder{.doc = std::move(doc),
                         .familyName = family,
                         .variable = false,
                         .connected = true,
                         .colorFallback = ColorFallback::allInk,
                         .colorLayer = std::nullopt,
                         .italic = false,
                         .weight = 400,
                         .testBuild = std::nullopt};
}

std::int64_t inkCells(const PixelFontDocument& doc) {
  std::int64_t cells = 0;
  for (const auto& [character, grid] : doc.glyphs) {
    for (std::int64_t y = 0; y < grid.height; ++y) {
      for (std::int64_t x = 0; x < grid.width; ++x) cells += grid.isInk(x, y) ? 1 : 0;
    }
  }
  return cells;
}

void runBuild(benchmark::State& state, const PixelFontDocument& doc) {
  TrueTypeBuilder builder = staticBuild(doc);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto font = builder.build(FontFormat::ttf);
    bytes = font.size();
    benchmark::DoNotOptimize(font);
  }
  state.SetLabel(doc.name + ", " + std::to_string(doc.glyphs.size()) + " glyphs, " + std::to_string(bytes) + " bytes");
}

void BM_StarterFontToTTF(benchmark::State& state) { runBuild(state, FontAutomation::starterFont("Starter")); }
BENCHMARK(BM_StarterFontToTTF)->Unit(benchmark::kMillisecond);

void BM_LargestExampleFontToTTF(benchmark::State& state) {
  std::vector<PixelFontDocument> fonts = ExampleAlphabets::fonts();
  auto largest = std::max_element(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return inkCells(a) < inkCells(b); });
  runBuild(state, *largest);
}
BENCHMARK(BM_LargestExampleFontToTTF)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill
