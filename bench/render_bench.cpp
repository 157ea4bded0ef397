// Timing of the screen renderer's silhouettes: every glyph of a 100-glyph font built afresh, and
// one glyph looked up in the silhouette cache as a hit against the same lookup as a miss; and a
// line of 40 characters drawn into a display list with warm caches, with silhouettes and with
// plain cells; and that line in a font with a million kerning pairs, as a repaint draws it (the
// kerning unchanged) and as the first draw after an edit of the kerning does; and each of those
// pairs looked up once.
//
//   build/bench/bench_render --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_fonts.h"
#include "platform/unicode.h"
#include "render/display_list.h"
#include "render/pixel_text_renderer.h"
#include "render/render_caches.h"

namespace kadrill {
namespace {

// The starter font filled up to 100 glyphs (copies under private-use characters), with glyph
// corners and a row tilt so that every glyph has a silhouette.
PixelFontDocument hundredGlyphFont() {
  PixelFontDocument doc = bench::starterFont();
  doc.silhouetteRadius = 0.25;
  doc.rampRowShifts(0.3);
  std::vector<PixelGrid> drawn;
  for (const auto& [key, grid] : doc.glyphs) drawn.push_back(grid);
  for (char32_t scalar = 0xE000; doc.glyphs.size() < 100 && !drawn.empty(); ++scalar) {
    doc.setGlyph(drawn[(scalar - 0xE000) % drawn.size()], Unicode::fromScalar(scalar));
  }
  return doc;
}

void BM_SilhouettesOfAHundredGlyphs(benchmark::State& state) {
  const PixelFontDocument doc = hundredGlyphFont();
  for (auto _ : state) {
    std::size_t built = 0;
    for (const auto& [key, grid] : doc.glyphs) {
      built += PixelTextRenderer::buildSilhouette(grid, doc, doc.pixelCoverage, 0.25, true, 0, std::nullopt).has_value() ? 1 : 0;
    }
    benchmark::DoNotOptimize(built);
  }
  state.counters["glyphs"] = static_cast<double>(doc.glyphs.size());
}
BENCHMARK(BM_SilhouettesOfAHundredGlyphs)->Unit(benchmark::kMillisecond);

void BM_SilhouetteCacheHit(benchmark::State& state) {
  const PixelFontDocument doc = hundredGlyphFont();
  const PixelGrid grid = doc.glyph("A");
  SilhouetteCache cache;
  cache.silhouette(grid, doc, 1.0, 0.25, true, 0, std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(cache.silhouette(grid, doc, 1.0, 0.25, true, 0, std::nullopt));
}
BENCHMARK(BM_SilhouetteCacheHit)->Unit(benchmark::kMicrosecond);

void BM_SilhouetteCacheMiss(benchmark::State& state) {
  const PixelFontDocument doc = hundredGlyphFont();
  const PixelGrid grid = doc.glyph("A");
  SilhouetteCache cache;
  double scale = 0.25;
  // A new size key every time: each lookup builds.
  for (auto _ : state) {
    scale += 1.0 / 6400;
    benchmark::DoNotOptimize(cache.silhouette(grid, doc, 1.0, scale, true, 0, std::nullopt));
  }
}
BENCHMARK(BM_SilhouetteCacheMiss)->Unit(benchmark::kMicrosecond);

// Forty characters of the starter font's drawn glyphs and spaces.
std::string fortyCharacters(const PixelFontDocument& doc) {
  std::string text;
  std::size_t count = 0;
  for (auto it = doc.glyphs.begin(); count < 40; ++count) {
    if (count % 6 == 5) {
      text += ' ';
      continue;
    }
    if (it == doc.glyphs.end()) it = doc.glyphs.begin();
    text += it->first;
    ++it;
  }
  return text;
}

void drawFortyCharacters(benchmark::State& state, const PixelFontDocument& doc) {
  const std::string text = fortyCharacters(doc);
  DisplayList warm;
  PixelTextRenderer::drawLine(text, doc, warm, RenderColor{}, 0, 0, 0.25, doc.pixelCoverage);
  for (auto _ : state) {
    DisplayList list;
    PixelTextRenderer::drawLine(text, doc, list, RenderColor{}, 0, 0, 0.25, doc.pixelCoverage);
    benchmark::DoNotOptimize(list.commands.data());
  }
  state.counters["fills"] = static_cast<double>(warm.commands.size());
}

void BM_DrawLineOfFortyCharactersWithSilhouettes(benchmark::State& state) { drawFortyCharacters(state, hundredGlyphFont()); }
BENCHMARK(BM_DrawLineOfFortyCharactersWithSilhouettes)->Unit(benchmark::kMicrosecond);

void BM_DrawLineOfFortyCharactersWithCells(benchmark::State& state) { drawFortyCharacters(state, bench::starterFont()); }
BENCHMARK(BM_DrawLineOfFortyCharactersWithCells)->Unit(benchmark::kMicrosecond);

// Every cell of a circle pixel shape is drawn as its own shape, from the pixel-shape template.
void BM_DrawLineOfFortyCharactersWithCircleCells(benchmark::State& state) {
  PixelFontDocument doc = bench::starterFont();
  doc.pixelShape = PixelShapeKind::circle;
  drawFortyCharacters(state, doc);
}
BENCHMARK(BM_DrawLineOfFortyCharactersWithCircleCells)->Unit(benchmark::kMicrosecond);

using bench::millionPairFont;

void BM_DrawLineWithAMillionKerningPairs(benchmark::State& state) {
  const PixelFontDocument doc = millionPairFont();
  state.counters["pairs"] = static_cast<double>(doc.kerningQuarters.size());
  drawFortyCharacters(state, doc);
}
BENCHMARK(BM_DrawLineWithAMillionKerningPairs)->Unit(benchmark::kMicrosecond);

// Each draw follows an edit of one pair: the tables are built again, once.
void BM_DrawLineWithAMillionKerningPairsAfterAKerningEdit(benchmark::State& state) {
  PixelFontDocument doc = millionPairFont();
  const std::string text = fortyCharacters(doc);
  std::int64_t quarters = 1;
  for (auto _ : state) {
    quarters = quarters == 1 ? 2 : 1;
    doc.setKerning(quarters, "\uE000", "\uE001");
    DisplayList list;
    PixelTextRenderer::drawLine(text, doc, list, RenderColor{}, 0, 0, 0.25, doc.pixelCoverage);
    benchmark::DoNotOptimize(list.commands.data());
  }
}
BENCHMARK(BM_DrawLineWithAMillionKerningPairsAfterAKerningEdit)->Unit(benchmark::kMillisecond);

// Every pair of the million looked up once, as the font file's kerning asks about each: what one
// lookup costs in a map of that size.
void BM_LookUpEachOfAMillionKerningPairs(benchmark::State& state) {
  const PixelFontDocument doc = millionPairFont();
  const auto tables = doc.kerningLookupTables();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [key, value] : doc.kerningQuarters) {
    const std::vector<std::string> characters = Unicode::graphemes(key);
    pairs.emplace_back(characters.at(0), characters.at(1));
  }
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& [left, right] : pairs) sum += KerningGroup::lookupKerning(left, right, tables);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["lookups"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_LookUpEachOfAMillionKerningPairs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill
