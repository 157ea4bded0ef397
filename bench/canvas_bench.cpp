// Timing of the editing canvas on the largest glyph there is: a 48 × 48 grid fully inked, with
// cut runs and shape regions, drawn into a display list (one redraw), and one drag event of the
// Square tool handled by the editor session followed by the redraw it causes. Both must stay well
// inside a 16-ms frame.
//
//   build/bench/bench_canvas --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include "editor/canvas/canvas_layout.h"
#include "editor/canvas/draw_canvas.h"
#include "editor/editor_test_support.h"

namespace kadrill {
namespace {

PixelGrid fullGlyph() {
  PixelGrid grid(48, 48);
  for (std::int64_t y = 0; y < 48; ++y)
    for (std::int64_t x = 0; x < 48; ++x) grid.setInk(true, x, y);
  for (std::int64_t y = 0; y < 48; y += 3) grid.cuts[PixelGrid::cellKey(24, y)] = 1;  // a dotted slit down the middle
  for (std::int64_t x = 0; x < 48; x += 4) grid.cuts[PixelGrid::cellKey(x, 12)] |= 2;
  for (std::int64_t i = 0; i < 6; ++i) grid.addRegion(ShapeRegion{2 + i * 7, 30, 3, 3, PixelStyle(static_cast<std::uint8_t>(1 + i % 2))});
  return grid;
}

struct World {
  test_support::EditorWorld world{48, 48, 8};
  std::unique_ptr<GlyphEditorSession> session;
  CanvasLayout::Frame frame;

  World() {
    world.changeOutside([](PixelFontDocument& font) { font.setGlyph(fullGlyph(), "a"); });
    session = world.open("a");
    frame = CanvasLayout::fit(session->font(), world.tools.tool(), 900, 900);
  }
  void redraw() {
    const PixelFontDocument font = session->font();
    DisplayList list;
    drawCanvas(list, CanvasScene{session->state(), font, world.tools.tool(), false, canvasAccent, nullptr, nullptr}, frame);
    benchmark::DoNotOptimize(list.commands.data());
  }
};

void BM_CanvasRedraw(benchmark::State& state) {
  World world;
  for (auto _ : state) world.redraw();
}
BENCHMARK(BM_CanvasRedraw)->Unit(benchmark::kMillisecond);

void BM_CanvasDragEvent(benchmark::State& state) {
  World world;
  const double s = world.frame.scale;
  // A press held on a cell; every iteration moves to the next cell of a row and redraws.
  world.session->handleDrag({50 * s, 50 * s}, {}, s);
  std::int64_t column = 0;
  for (auto _ : state) {
    column = (column + 1) % 48;
    world.session->handleDrag({(static_cast<double>(column) * 100 + 50) * s, 50 * s}, {}, s);
    world.redraw();
  }
  world.session->endDrag({50 * s, 50 * s});
}
BENCHMARK(BM_CanvasDragEvent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill
