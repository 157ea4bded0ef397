// Edits that should cost what they change, in the whole application offscreen (the library window
// with its sidebar, the font home, the glyph editor and its inspector, the version history), timed
// as CPU time of the main thread; background jobs run off the clock, their results come back on it:
//
// - BM_Stroke / BM_ClearGlyph: a Square-tool stroke of eight pointer events on Unifont's B (the
//   press, the moves, the release and the commit), and "Clear glyph" on B (then C, D …); on Unifont as it is and
//   on Unifont whose "A" is empty, where the sidebar's "Aa" takes a drawn stand-in; Clear glyph also
//   on "A" itself, and on 100 of Unifont's glyphs (printable ASCII and five more), the yardstick
//   of what the edit should cost;
// - BM_OpenVersionsTab / BM_RestoreVersion: the Versions tab opened, and "Restore" of a version from
//   it, on Unifont whose history holds 200 versions and on those 100 glyphs with 5 (each
//   version differs from the font in "A", or is the font as it is);
// - BM_AreaMovePointerEvent: one pointer event of the Select tool moving the whole glyph, selected
//   with Select All, on a 48 × 48 grid in a font of 5,000 glyphs; BM_InvertGlyph: Invert there.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_app_edits
//
// The timed stretches are also callgrind's (callgrind_count.h): the main thread's instructions of
// a row, where there are no hardware counters, are
//
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --separate-threads=yes \
//     build/bench/bench_app_edits --benchmark_filter='BM_ClearGlyph/unifont$'
//
// the total of the main thread's file (…-01) divided by the row's iterations.
//
// The Unifont rows need xfonts-unifont and pcf2bdf; without them they skip with a note.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/library/library_window.h"
#include "app/main_window.h"
#include "app/project_transfer_alerts.h"
#include "app/screen_wiring.h"
#include "bench_library.h"
#include "callgrind_count.h"
#include "debian_fonts.h"
#include "editor/canvas/canvas_layout.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "editor/screen/glyph_editor_view.h"
#include "model/document_file.h"
#include "platform/unicode.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/version_history/version_history_view.h"
#include "ui/command_palette.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

// The application's window over a library of one font, as the program joins them.
struct AppWorld : bench::BenchLibrary {
  EditorToolSelection tools;
  EditorClipboards clipboards;
  CommandPalette palette;
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<ProjectTransferAlerts> projects;
  LibraryWindow* library = nullptr;
  Uuid id;

  // `history` (when given) fills the versions folder for the font as the library holds it, before
  // the version store reads it.
  explicit AppWorld(const PixelFontDocument& font,
                    const std::function<void(const std::filesystem::path&, const PixelFontDocument&)>& history = {}) {
    const PixelFontDocument added = store->addImportedFont(font);
    id = added.id;
    if (history) {
      store->setHistory(nullptr);
      this->history.reset();
      history(folder.path() / "versions", added);
      this->history = std::make_unique<FontVersionStore>(folder.path() / "versions", FontVersionStore::defaultQuietPeriod, scheduler);
      store->setHistory(this->history.get());
    }
    main = std::make_unique<MainWindow>(palette, scheduler);
    projects = std::make_unique<ProjectTransferAlerts>(*store, main.get());
    library = new LibraryWindow(*store, &palette, scheduler, main->sheetHost(), nullptr);
    connectScreens(*library, ScreenServices{*store, this->history.get(), tools, clipboards, &palette, settings, scheduler,
                                            main->sheetHost(), *projects});
    main->setContent(library);
    main->show();
    QApplication::setActiveWindow(main.get());
    library->model().openFont(id);
    settleOffTheClock();
  }
  ~AppWorld() {
    projects.reset();
    main.reset();
    settleOffTheClock();
  }

  FontDetailView* home() const { return qobject_cast<FontDetailView*>(library->fontPage()); }
  GlyphEditorView* editor() const { return home() ? qobject_cast<GlyphEditorView*>(home()->currentPage()) : nullptr; }
  GlyphEditorCanvas* canvas() const { return editor() ? qobject_cast<GlyphEditorCanvas*>(editor()->canvas()) : nullptr; }

  // Everything that waits, background jobs included, until nothing does.
  void settleOffTheClock() {
    for (int round = 0; round < 8; ++round) {
      QApplication::processEvents();
      while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
      scheduler.advance(0);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::processEvents();
  }
  // The events an action caused, with its background jobs off the clock and their results on it.
  void settle(benchmark::State& state) {
    QApplication::processEvents();
    BenchLibrary::settle(state);
    QApplication::processEvents();
  }

  bool openGlyph(const std::string& character) {
    if (!home()) return false;
    home()->openGlyph(character);
    settleOffTheClock();
    return canvas() != nullptr;
  }
  // The viewport point at the centre of a cell of the editor's canvas.
  QPoint cellPoint(std::int64_t x, std::int64_t y) const {
    const CanvasLayout::Frame& frame = canvas()->frame();
    const double cell = 100 * frame.scale;
    return canvas()
        ->host()
        ->contentToViewport(QPointF(frame.margin + frame.leadingOverhang + (static_cast<double>(x) + 0.5) * cell,
                                    frame.margin + (static_cast<double>(y) + 0.5) * cell))
        .toPoint();
  }
  QWidget* canvasViewport() const { return canvas()->host()->viewport(); }
  // The inspector's button of that accessible name.
  QAbstractButton* inspectorButton(const QString& name) const {
    for (QAbstractButton* button : editor()->inspector()->findChildren<QAbstractButton*>())
      if (button->accessibleName() == name) return button;
    return nullptr;
  }
};

const PixelFontDocument* unifont(bool withoutA) {
  const PixelFontDocument* imported = bench::importedFont("unifont");
  if (!imported || !withoutA) return imported;
  static const PixelFontDocument emptied = [imported] {
    PixelFontDocument font = *imported;
    font.setGlyph(PixelGrid(font.gridWidth, font.gridHeight), "A");
    return font;
  }();
  return &emptied;
}

// Unifont's printable ASCII and the first five glyphs after it (U+0020 to U+007E, U+00A0 to
// U+00A4): a small font of the same cells, with every letter, figure and mark a sample text asks
// for.
const PixelFontDocument* unifont100() {
  const PixelFontDocument* imported = bench::importedFont("unifont");
  if (!imported) return nullptr;
  static const PixelFontDocument small = [imported] {
    PixelFontDocument font = *imported;
    font.name = "Unifont 100";
    font.glyphs = {};
    for (char32_t scalar = 0x20; font.glyphs.size() < 100; scalar = scalar == 0x7E ? 0xA0 : scalar + 1) {
      const std::string key = Unicode::fromScalar(scalar);
      if (const auto found = imported->glyphs.find(key); found != imported->glyphs.end()) font.glyphs.insert_or_assign(key, found->second);
    }
    // The glyphs' other tables keep the kept glyphs' entries alone.
    for (TextKeyedMap<std::int64_t>* table : {&font.leftBearingQuarters, &font.rightBearingQuarters, &font.monospaceShifts}) {
      TextKeyedMap<std::int64_t> all = std::move(*table);
      *table = {};
      for (const auto& [key, value] : all)
        if (font.glyphs.contains(key)) table->insert_or_assign(key, value);
    }
    font.italicGlyphs = {};
    font.kerningQuarters = {};
    return font;
  }();
  return &small;
}

enum class BenchFont : std::uint8_t { unifont, unifontWithoutA, unifont100 };
const PixelFontDocument* benchFont(BenchFont font) {
  return font == BenchFont::unifont100 ? unifont100() : unifont(font == BenchFont::unifontWithoutA);
}

// Each timed action is a function of its own, so that a profile can be kept to it
// (valgrind --tool=callgrind --toggle-collect='*movePointer*').
[[gnu::noinline]] void movePointer(QWidget* viewport, QPoint to) {
  QTest::mouseMove(viewport, to);
  QApplication::processEvents();
}
[[gnu::noinline]] void clickAndSettle(AppWorld& world, QAbstractButton* button, benchmark::State& state) {
  const bench::Counted counted;
  QTest::mouseClick(button, Qt::LeftButton);
  world.settle(state);
}
// A stroke along row 4 from column 1 to 9: the press, eight moves and the release.
[[gnu::noinline]] void strokeAndSettle(AppWorld& world, benchmark::State& state) {
  QWidget* viewport = world.canvasViewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellPoint(1, 4));
  QApplication::processEvents();
  for (std::int64_t x = 2; x < 10; ++x) movePointer(viewport, world.cellPoint(x, 4));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellPoint(9, 4));
  world.settle(state);
}
[[gnu::noinline]] void confirmRestoreAndSettle(AppWorld& world, VersionHistoryModel& model, benchmark::State& state) {
  const bench::Counted counted;
  model.confirmRestore();
  world.settle(state);
}
[[gnu::noinline]] void openVersionsAndSettle(AppWorld& world, benchmark::State& state) {
  const bench::Counted counted;
  world.home()->model().selectInspector(FontInspectorTab::versions);
  world.settle(state);
}

#define KADRILL_UNIFONT(state, font, withoutA)                                      \
  const PixelFontDocument* font = unifont(withoutA);                                \
  if (!(font)) {                                                                    \
    (state).SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)"); \
    return;                                                                         \
  }
#define KADRILL_BENCH_FONT(state, font, which)                                      \
  const PixelFontDocument* font = benchFont(which);                                 \
  if (!(font)) {                                                                    \
    (state).SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)"); \
    return;                                                                         \
  }

// A stroke across the upper half of B.
void BM_Stroke(benchmark::State& state, bool withoutA) {
  KADRILL_UNIFONT(state, font, withoutA)
  AppWorld world(*font);
  if (!world.openGlyph("B")) return state.SkipWithError("the editor did not open");
  world.tools.setTool(EditorTool::toggle);
  world.settleOffTheClock();
  for (auto _ : state) strokeAndSettle(world, state);
}
BENCHMARK_CAPTURE(BM_Stroke, unifont, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Stroke, unifontWithoutA, true)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Clear glyph" on B, then C, D and on (each iteration another letter, so that each removes a key
// the session has not seen removed: a first Clear in a fresh process); the letter is drawn again
// between the iterations (Undo, off the clock). The "A" rows clear A each time: the sidebar's "Aa"
// then takes a drawn stand-in for it.
void BM_ClearGlyph(benchmark::State& state, BenchFont which, char first, bool walk) {
  KADRILL_BENCH_FONT(state, font, which)
  AppWorld world(*font);
  if (!world.openGlyph(std::string(1, first))) return state.SkipWithError("the editor did not open");
  QAbstractButton* clear = world.inspectorButton(QStringLiteral("Clear glyph"));
  if (!clear) return state.SkipWithError("no Clear glyph button");
  char letter = first;
  for (auto _ : state) {
    clickAndSettle(world, clear, state);
    state.PauseTiming();
    world.editor()->editAction(EditCommand::undo)->trigger();
    world.settleOffTheClock();
    if (walk) {
      world.editor()->session().setCharacter(std::string(1, ++letter));
      world.settleOffTheClock();
    }
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_ClearGlyph, unifont, BenchFont::unifont, 'B', true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ClearGlyph, unifontWithoutA, BenchFont::unifontWithoutA, 'B', true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ClearGlyph, unifont100, BenchFont::unifont100, 'B', true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ClearGlyph, unifontA, BenchFont::unifont, 'A', false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ClearGlyph, unifont100A, BenchFont::unifont100, 'A', false)->Unit(benchmark::kMillisecond)->Iterations(10);

// 200 named versions of the font on disk, newest first, as an earlier run left them: every second
// one differs from the font in "A", the others are the font as it is. Their snapshots are two
// files, linked.
void writeHistory(const std::filesystem::path& versions, const PixelFontDocument& font, int count) {
  const std::filesystem::path folder = versions / font.id.string();
  std::filesystem::create_directories(folder);
  PixelFontDocument changed = font;
  PixelGrid a = changed.glyph("A");
  a.invert();
  changed.setGlyph(a, "A");
  std::filesystem::path snapshots[2];
  Json::OrderedValue index = Json::OrderedValue::array();
  for (int n = 0; n < count; ++n) {
    FontVersion version;
    version.id = Uuid::random();
    version.fontID = font.id;
    version.date = Date{1.75e9 - 3600.0 * n};
    version.note = "Version " + std::to_string(n + 1);
    version.summary = "Changed A";
    version.isNamed = true;
    const std::filesystem::path file = folder / (version.id.string() + ".json");
    std::filesystem::path& shared = snapshots[n % 2];
    if (shared.empty()) {
      std::ofstream(file, std::ios::binary) << DocumentFile::encoder().encode(n % 2 == 1 ? changed : font);
      shared = file;
    } else {
      std::filesystem::create_hard_link(shared, file);
    }
    index.push_back(version.toJson());
  }
  std::ofstream(versions / FontVersionStore::indexFileName, std::ios::binary) << Json::write(index);
}

// The world of the versions rows: the font with `count` versions (writeHistory), its home's
// Versions tab shown once and closed again.
struct VersionsWorld {
  std::unique_ptr<AppWorld> world;
  std::string skip;

  VersionsWorld(const PixelFontDocument& font, int count) {
    world = std::make_unique<AppWorld>(
        font, [count](const std::filesystem::path& versions, const PixelFontDocument& added) { writeHistory(versions, added, count); });
    VersionHistoryView* view = open();
    if (!view) {
      skip = "the versions tab did not open";
    } else if (view->model().versions().size() < static_cast<std::size_t>(count)) {
      skip = "the versions did not show: " + std::to_string(view->model().versions().size());
    }
  }
  VersionHistoryView* open() {
    world->home()->model().selectInspector(FontInspectorTab::versions);
    world->settleOffTheClock();
    return view();
  }
  VersionHistoryView* view() const { return world->home()->findChild<VersionHistoryView*>(); }
  // Another tab in its place, so that the next opening makes the Versions tab anew.
  void leave() {
    world->home()->model().selectInspector(FontInspectorTab::settings);
    world->settleOffTheClock();
  }
};

// The Versions tab opened from the Settings tab (Settings again between the iterations, off the
// clock).
void BM_OpenVersionsTab(benchmark::State& state, BenchFont which, int count) {
  KADRILL_BENCH_FONT(state, font, which)
  VersionsWorld versions(*font, count);
  if (!versions.skip.empty()) return state.SkipWithError(versions.skip.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    versions.leave();
    state.ResumeTiming();
    openVersionsAndSettle(*versions.world, state);
  }
  state.counters["rows"] = static_cast<double>(versions.view()->rows().size());
}
BENCHMARK_CAPTURE(BM_OpenVersionsTab, unifont200, BenchFont::unifont, 200)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(BM_OpenVersionsTab, unifont100versions5, BenchFont::unifont100, 5)->Unit(benchmark::kMillisecond)->Iterations(6);

// Restores the second and the third newest version in turn: each restore changes "A".
void BM_RestoreVersion(benchmark::State& state, BenchFont which, int count) {
  KADRILL_BENCH_FONT(state, font, which)
  VersionsWorld versions(*font, count);
  if (!versions.skip.empty()) return state.SkipWithError(versions.skip.c_str());
  VersionHistoryView* view = versions.view();
  bool changed = false;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<FontVersion>& listed = view->model().versions();
    changed = !changed;
    const std::string note = changed ? "Version 2" : "Version 1";
    const auto version = std::find_if(listed.begin(), listed.end(), [&](const FontVersion& v) { return v.note == note; });
    if (version == listed.end()) return state.SkipWithError("a version went missing");
    view->model().setPendingRestore(*version);
    QApplication::processEvents();
    state.ResumeTiming();
    confirmRestoreAndSettle(*versions.world, view->model(), state);
  }
  state.counters["versions"] = static_cast<double>(view->model().versions().size());
}
BENCHMARK_CAPTURE(BM_RestoreVersion, unifont200, BenchFont::unifont, 200)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(BM_RestoreVersion, unifont100versions5, BenchFont::unifont100, 5)->Unit(benchmark::kMillisecond)->Iterations(6);

// 5,000 glyphs on a 48 × 48 grid, each inked with a pattern of its own.
const PixelFontDocument& grid48Font() {
  static const PixelFontDocument font = [] {
    PixelFontDocument made("Grid 48", 48, 48, 8);
    std::mt19937_64 random(5);
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    for (char c = 'a'; c <= 'z'; ++c) keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
    for (char32_t c = 0x4E00; keys.size() < 5000; ++c) keys.push_back(Unicode::fromScalar(c));
    for (const std::string& key : keys) {
      PixelGrid grid(48, 48);
      for (std::size_t y = 4; y < 44; ++y) grid.rows[y] = (random() & random() & grid.rowMask()) | (y % 8 == 0 ? 0xFFFF0000u : 0);
      made.glyphs.insert_or_assign(key, std::move(grid));
    }
    return made;
  }();
  return font;
}

// The whole of "A" selected (Select All) and held by the Select tool: each iteration moves the
// pointer one cell, to and fro, and the glyph moves with it.
void BM_AreaMovePointerEvent(benchmark::State& state) {
  AppWorld world(grid48Font());
  if (!world.openGlyph("A")) return state.SkipWithError("the editor did not open");
  world.tools.setTool(EditorTool::select);
  world.settleOffTheClock();
  QWidget* viewport = world.canvasViewport();
  viewport->setFocus();
  QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
  world.settleOffTheClock();
  if (!world.editor()->session().state().area) return state.SkipWithError("nothing selected");
  QTest::mousePress(viewport, Qt::LeftButton, {}, world.cellPoint(20, 20));
  QApplication::processEvents();
  std::int64_t column = 20;
  for (auto _ : state) {
    column = column == 20 ? 21 : 20;
    movePointer(viewport, world.cellPoint(column, 20));
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, world.cellPoint(column, 20));
  world.settleOffTheClock();
}
BENCHMARK(BM_AreaMovePointerEvent)->Unit(benchmark::kMillisecond)->Iterations(40);

// Invert on "A" of the 48 × 48 font: 2,304 cells.
void BM_InvertGlyph(benchmark::State& state) {
  AppWorld world(grid48Font());
  if (!world.openGlyph("A")) return state.SkipWithError("the editor did not open");
  QAbstractButton* invert = world.inspectorButton(QStringLiteral("Transform glyph: Invert"));
  if (!invert) return state.SkipWithError("no Invert button");
  // Once there and back, off the clock: what a first inversion makes once is made.
  for (int warm = 0; warm < 2; ++warm) {
    QTest::mouseClick(invert, Qt::LeftButton);
    world.settleOffTheClock();
  }
  for (auto _ : state) clickAndSettle(world, invert, state);
}
BENCHMARK(BM_InvertGlyph)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
