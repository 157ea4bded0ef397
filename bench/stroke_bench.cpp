// One click of the Square tool in the glyph editor, as the app takes it: the font home screen with
// the editor pushed over it (real canvas and inspector), the editor session and the library store
// on a temporary folder with its version history, all offscreen. Each iteration is a press and
// release on one cell of "A" (alternately inking and clearing it) and the events that follow, on
// Debian's bitmap fonts converted as `kadrill import` converts them (pcf2bdf, then the BDF
// reader): 10x20 Latin-1 (221 glyphs), 6x13 (4,048) and Unifont (56,585).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_stroke
//
// Needs xfonts-base, xfonts-unifont and pcf2bdf; a font that is missing is skipped with a note.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../tests/library/test_support.h"
#include "debian_fonts.h"
#include "editor/canvas/canvas_layout.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/screen/glyph_editor_view.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/command_palette.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

// The screens as the app wires them (app/screen_wiring.cpp), around one imported font.
struct StrokeWorld {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  EditorToolSelection tools;
  EditorClipboards clipboards;
  CommandPalette palette;
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  std::unique_ptr<FontDetailView> home;
  GlyphEditorCanvas* canvas = nullptr;
  Uuid id;

  explicit StrokeWorld(const PixelFontDocument& imported) {
    store = std::make_unique<FontStore>(folder.path() / "library", false, scheduler, settings);
    history = std::make_unique<FontVersionStore>(folder.path() / "versions", 600, scheduler);
    store->setHistory(history.get());
    id = store->addImportedFont(imported).id;
    home = std::make_unique<FontDetailView>(*store, store->binding(id), &palette, settings);
    home->setGlyphEditorFactory([this](FontBinding font, const std::string& character, std::function<void()>, QWidget* parent) {
      GlyphInspectorView* inspector = nullptr;
      GlyphEditorView::Factories factories;
      factories.canvas = [this](GlyphEditorSession& session, QWidget* side) { return canvas = new GlyphEditorCanvas(session, side); };
      factories.inspector = [&inspector](GlyphEditorSession& session, QWidget* column) {
        return inspector = new GlyphInspectorView(session, column);
      };
      auto* view = new GlyphEditorView({*store, tools, clipboards, settings, scheduler, &palette}, std::move(font), character,
                                       std::move(factories), parent);
      QObject::connect(view, &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
      QObject::connect(view, &GlyphEditorView::refreshed, inspector, &GlyphInspectorView::refresh);
      QObject::connect(inspector, &GlyphInspectorView::sessionChanged, view, &GlyphEditorView::refresh);
      return view;
    });
    home->resize(1440, 900);
    home->show();
    QApplication::processEvents();
    home->openGlyph("A");
    QApplication::processEvents();
    tools.setTool(EditorTool::toggle);  // the Square tool
    QApplication::processEvents();
  }

  // The viewport point at the centre of a cell.
  QPoint cellPoint(std::int64_t x, std::int64_t y) const {
    const CanvasLayout::Frame& frame = canvas->frame();
    const double cell = 100 * frame.scale;
    return canvas->host()
        ->contentToViewport(
            QPointF(frame.margin + (static_cast<double>(x) + 0.5) * cell, frame.margin + (static_cast<double>(y) + 0.5) * cell))
        .toPoint();
  }
};

void BM_SquareClick(benchmark::State& state, const std::string& fontName) {
  const PixelFontDocument* imported = bench::importedFont(fontName);
  if (!imported) {
    state.SkipWithError(("install xfonts-base, xfonts-unifont and pcf2bdf (" + fontName + ")").c_str());
    return;
  }
  StrokeWorld world(*imported);
  const QPoint point = world.cellPoint(1, 1);
  QWidget* viewport = world.canvas->host()->viewport();
  for (auto _ : state) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QApplication::processEvents();
  }
  state.counters["glyphs"] = static_cast<double>(imported->glyphs.size());
  state.counters["ink"] = world.store->fontWithID(world.id)->glyph("A").isInk(1, 1) ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_SquareClick, glyphs221, std::string("10x20-ISO8859-1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SquareClick, glyphs4048, std::string("6x13"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SquareClick, glyphs56585, std::string("unifont"))->Unit(benchmark::kMillisecond);

// One pointer event of a Square-tool drag on "A": the move to the next cell and everything it
// causes, the repaint included. A drag sweeps the grid row after row; the next one starts on an
// inked cell and so clears what the last one inked (the press and release are not timed).
void BM_StrokePointerEvent(benchmark::State& state, const std::string& fontName) {
  const PixelFontDocument* imported = bench::importedFont(fontName);
  if (!imported) {
    state.SkipWithError(("install xfonts-base, xfonts-unifont and pcf2bdf (" + fontName + ")").c_str());
    return;
  }
  StrokeWorld world(*imported);
  QWidget* viewport = world.canvas->host()->viewport();
  const std::int64_t width = imported->gridWidth, height = imported->gridHeight;
  const auto point = [&](std::int64_t cell) { return world.cellPoint(cell % width, cell / width); };
  std::int64_t cell = 0;
  QTest::mousePress(viewport, Qt::LeftButton, {}, point(0));
  QApplication::processEvents();
  for (auto _ : state) {
    if (++cell == width * height) {
      state.PauseTiming();
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, point(cell - 1));
      QApplication::processEvents();
      cell = 1;
      QTest::mousePress(viewport, Qt::LeftButton, {}, point(0));
      QApplication::processEvents();
      state.ResumeTiming();
    }
    QTest::mouseMove(viewport, point(cell));
    QApplication::processEvents();
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, point(cell));
  QApplication::processEvents();
  state.counters["glyphs"] = static_cast<double>(imported->glyphs.size());
}
BENCHMARK_CAPTURE(BM_StrokePointerEvent, glyphs56585, std::string("unifont"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
