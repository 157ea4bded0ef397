// Timing of the polygon union on glyph-sized input: every ink cell of a grid as its own
// clockwise square (100 font units per cell, as the font builder lays them out) together with
// path outlines that carry curves, united with 8 chords per curve as the font builder does.
//
//   build/bench/bench_polygon_union --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "geometry/polygon_union.h"

namespace kadrill {
namespace {

constexpr std::int64_t kCell = 100;
constexpr int kGrid = 48;
constexpr int kChords = 8;

double shoelace(const Contour& contour) {
  double sum = 0.0;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const OutlinePoint& p = contour[i];
    const OutlinePoint& q = contour[(i + 1) % contour.size()];
    sum += double(p.x) * double(q.y) - double(p.y) * double(q.x);
  }
  return sum / 2.0;
}

// Ink on the right of travel: outer boundaries run clockwise.
Contour clockwise(Contour contour) {
  if (shoelace(contour) > 0.0) std::reverse(contour.begin(), contour.end());
  return contour;
}

OutlinePoint at(double x, double y, bool onCurve = true) { return {std::llround(x), std::llround(y), onCurve}; }

// A filled circle of eight quadratic arcs.
Contour disc(double cx, double cy, double r) {
  Contour contour;
  const double step = std::numbers::pi / 4.0;
  const double controlRadius = r / std::cos(step / 2.0);
  for (int k = 0; k < 8; ++k) {
    contour.push_back(at(cx + r * std::cos(k * step), cy + r * std::sin(k * step)));
    contour.push_back(at(cx + controlRadius * std::cos((k + 0.5) * step), cy + controlRadius * std::sin((k + 0.5) * step), false));
  }
  return clockwise(contour);
}

// A straight band from (x0, y0) to (x1, y1) with flat ends.
Contour band(double x0, double y0, double x1, double y1, double width) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const double nx = -(y1 - y0) / length * width / 2.0;
  const double ny = (x1 - x0) / length * width / 2.0;
  return clockwise({at(x0 + nx, y0 + ny), at(x1 + nx, y1 + ny), at(x1 - nx, y1 - ny), at(x0 - nx, y0 - ny)});
}

// A band along one quadratic arc, its two sides curved.
Contour arch(double x0, double y0, double cx, double cy, double x1, double y1, double width) {
  const double h = width / 2.0;
  return clockwise({at(x0, y0 + h), at(cx, cy + h, false), at(x1, y1 + h), at(x1, y1 - h), at(cx, cy - h, false), at(x0, y0 - h)});
}

// Paths across a grid of the given number of cells, as a glyph with paths carries them.
Contours paths(int grid, double shift) {
  const double k = double(grid) / kGrid;  // the paths were laid out for 48 x 48 cells
  return {disc(k * (2400 + shift), k * 2400, k * 1500), band(k * 300, k * (300 + shift), k * 4500, k * (4500 - shift), 250),
          arch(k * 237, k * 4000, k * 2400, k * (600 + shift), k * 4563, k * 4000, 220)};
}

// The cells of a grid x grid glyph that are inked with the given chance, then the paths.
Contours glyph(int grid, double density, std::uint32_t seed, double shift) {
  std::mt19937 random(seed);
  std::bernoulli_distribution inked(density);
  Contours contours;
  for (int row = 0; row < grid; ++row) {
    for (int column = 0; column < grid; ++column) {
      if (!inked(random)) continue;
      const std::int64_t x0 = column * kCell;
      const std::int64_t y0 = row * kCell;
      contours.push_back({{x0, y0, true}, {x0, y0 + kCell, true}, {x0 + kCell, y0 + kCell, true}, {x0 + kCell, y0, true}});
    }
  }
  for (Contour& path : paths(grid, shift)) contours.push_back(std::move(path));
  return contours;
}

void report(benchmark::State& state, const std::optional<Contours>& result, std::size_t inputContours) {
  state.counters["input contours"] = double(inputContours);
  state.counters["output contours"] = result ? double(result->size()) : 0.0;
  if (!result) state.SkipWithError("the union refused");
}

void BM_UniteFullGlyphWithPaths(benchmark::State& state) {
  const Contours contours = glyph(kGrid, 1.0, 1, 0.0);
  std::optional<Contours> result;
  for (auto _ : state) {
    result = PolygonUnion::unite(contours, kChords);
    benchmark::DoNotOptimize(result);
  }
  report(state, result, contours.size());
}
BENCHMARK(BM_UniteFullGlyphWithPaths)->Unit(benchmark::kMicrosecond);

void BM_UniteHalfInkedGlyphWithPaths(benchmark::State& state) {
  const Contours contours = glyph(kGrid, 0.5, 2, 0.0);
  std::optional<Contours> result;
  for (auto _ : state) {
    result = PolygonUnion::unite(contours, kChords);
    benchmark::DoNotOptimize(result);
  }
  report(state, result, contours.size());
}
BENCHMARK(BM_UniteHalfInkedGlyphWithPaths)->Unit(benchmark::kMicrosecond);

// A whole font's unions: one hundred glyphs of varying ink, each with paths, every glyph on a
// grid of the given size (48 x 48 is the largest a document allows).
void BM_UniteFontOf100Glyphs(benchmark::State& state) {
  const int grid = int(state.range(0));
  std::vector<Contours> font;
  for (std::uint32_t g = 0; g < 100; ++g) font.push_back(glyph(grid, 0.2 + 0.6 * double(g % 10) / 9.0, 100 + g, double(g % 7) * 40.0));
  std::size_t refused = 0;
  for (auto _ : state) {
    refused = 0;
    for (const Contours& contours : font) {
      auto result = PolygonUnion::unite(contours, kChords);
      if (!result) ++refused;
      benchmark::DoNotOptimize(result);
    }
  }
  state.counters["glyphs"] = double(font.size());
  state.counters["refused"] = double(refused);
}
BENCHMARK(BM_UniteFontOf100Glyphs)->Arg(16)->Arg(48)->Unit(benchmark::kMillisecond);

// Cutting strips out of a full 48 x 48 shape region, as shape regions with cuts do.
void BM_SubtractStripsFromGlyphSquare(benchmark::State& state) {
  const Contours shape = {{{0, 0, true}, {0, kGrid * kCell, true}, {kGrid * kCell, kGrid * kCell, true}, {kGrid * kCell, 0, true}}};
  Contours strips;
  for (int k = 1; k < kGrid; ++k) {
    const std::int64_t x = k * kCell;
    strips.push_back({{x - 4, -10, true}, {x - 4, kGrid * kCell + 10, true}, {x + 4, kGrid * kCell + 10, true}, {x + 4, -10, true}});
  }
  std::optional<Contours> result;
  for (auto _ : state) {
    result = PolygonUnion::subtract(shape, strips, kChords);
    benchmark::DoNotOptimize(result);
  }
  report(state, result, shape.size() + strips.size());
}
BENCHMARK(BM_SubtractStripsFromGlyphSquare)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kadrill
