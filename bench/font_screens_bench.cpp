// The font screens around the glyph editor, built offscreen the way the app wires them, on Unifont
// (56,585 glyphs, as `kadrill import` converts it: pcf2bdf, then the BDF reader) and on a worst
// case (Unifont with 2,000 kerning pairs, 500 class pairs, 50 groups and every character set on).
// Each benchmark times one user action until the event loop has settled, as CPU time of the main
// thread: opening the font home and coming back to it from the editor, the character sets sheet,
// a key in the command palette over the font home, the editor's first show and a key in its glyph
// list, the specimen sheet (opening it, scrolling into its glyph inventory and closing it, and
// each page step and each wheel notch on its own) and the two letter pickers.
//
// The BM_FirstAction rows time each action as the first of a fresh process: the benchmark starts
// itself again per iteration with KADRILL_FIRST_ACTION naming the action, and the child prints the
// main thread's CPU time of that one action (nothing made by an earlier one is at hand);
// KADRILL_FIRST_ACTION_PERF=FILE has the child record that action's main thread with perf; under
// callgrind (--instr-atstart=no --collect-atstart=no) the child collects that action alone, so the
// instructions it counts are the action's; KADRILL_FIRST_ACTION_FONT=hundred runs an action that
// names no font of its own on Unifont's first hundred glyphs from "!" instead (the small font the
// costs that grow with the font are measured against); the page_faults counter is the main
// thread's page faults in the action (memory touched for the first time), which the machine's load
// does not change. They run
// on Unifont; the kerning tab's also on the starter font with a million kerning pairs, and the
// kerning and spacing tabs' on Unifont with a million pairs of its letters (as the app's timed walk),
// the font home's also on that font and on a font of 5,000 glyphs on a 48 × 48 grid, and the
// editor's first show and the underlay picker's also on that grid.
//
// BM_LibraryOfTwentyUnifontsStart times the library window's start over twenty Unifont-size fonts
// in a fresh process per iteration: the main thread's CPU time from the store's making until the
// load and the window's painting have settled, and the process's peak resident size.
//
// Background work runs as in the app: on pool threads, its results coming back to the main
// thread through the event loop (and counted there); posted and delayed work waits, as in the
// tests.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_font_screens
//
// Needs xfonts-unifont and pcf2bdf; without them every benchmark skips with a note.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../tests/library/test_support.h"
#include "app/command_palette_view.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "bench_fonts.h"
#include "debian_fonts.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/picker/glyph_source_picker.h"
#include "editor/screen/glyph_editor_view.h"
#include "editor/screen/glyph_list_popover.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "platform/bits.h"
#include "platform/file_io.h"
#include "render_widgets/specimen_view.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"
#include "screens/character_sets/character_sets_sheet.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/kerning/kerning_pair_rows.h"
#include "screens/spacing/spacing_editor_view.h"
#include "screens/version_history/version_history_view.h"
#include "ui/command_palette.h"
#include "ui/sheet_host.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

// Unifont, or Unifont with the most the other screens can be asked to carry.
const PixelFontDocument* benchFont(bool worst) {
  const PixelFontDocument* unifont = bench::importedFont("unifont");
  if (!unifont || !worst) return unifont;
  static const PixelFontDocument heavy = [unifont] {
    PixelFontDocument font = *unifont;
    for (CharacterSetGroup group : allCharacterSetGroups) font.enabledCharacterSets.insert(std::string(characterSetGroupName(group)));
    std::vector<std::string> letters;
    for (char32_t c = 0x21; c < 0x7F; ++c) letters.push_back(Unicode::fromScalar(c));
    for (int i = 0; i < 2000; ++i)
      font.setKerning(1 + i % 7, letters[static_cast<std::size_t>(i) % letters.size()],
                      letters[static_cast<std::size_t>(i / static_cast<int>(letters.size())) % letters.size()]);
    for (int g = 0; g < 50; ++g) {
      KerningGroup group;
      group.name = "group" + std::to_string(g);
      group.side = g % 2 == 0 ? KerningSide::left : KerningSide::right;
      for (int m = 0; m < 8; ++m) group.members += Unicode::fromScalar(static_cast<char32_t>(0x4E00 + g * 8 + m));
      font.kerningGroups.push_back(group);
    }
    for (int p = 0; p < 500; ++p)
      font.kerningClassPairs.push_back(
          {"@group" + std::to_string((p % 25) * 2), "@group" + std::to_string((p / 25) % 25 * 2 + 1), -1 - p % 5});
    return font;
  }();
  return &heavy;
}

// The app's way with background work (jobs on pool threads, results delivered on the main thread
// by its event loop); posted and delayed work waits for a clock nobody moves, as in the tests.
class BenchScheduler final : public Scheduler {
 public:
  ~BenchScheduler() override { QThreadPool::globalInstance()->waitForDone(); }
  void post(Task task) override { clock_.post(std::move(task)); }
  TimerId postAfter(double seconds, Task task) override { return clock_.postAfter(seconds, std::move(task)); }
  void cancel(TimerId id) override { clock_.cancel(id); }

 protected:
  void startBackground(BackgroundJob job) override {
    QThreadPool::globalInstance()->start(
        [context = &context_, job = std::move(job)]() mutable { QMetaObject::invokeMethod(context, job(), Qt::QueuedConnection); });
  }

 private:
  ManualScheduler clock_;
  QObject context_;
};

// The font home over one imported font with the glyph editor and the character sets sheet wired
// as the app wires them, the command palette and the sheets of the window.
struct ScreensWorld {
  test_support::TemporaryFolder folder;
  BenchScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  EditorToolSelection tools;
  EditorClipboards clipboards;
  CommandPalette palette;
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<SheetHost> sheets;
  FontDetailView* home = nullptr;
  GlyphEditorView* editor = nullptr;
  Uuid id;

  explicit ScreensWorld(const PixelFontDocument& imported, bool showHome = true) {
    store = std::make_unique<FontStore>(folder.path() / "library", false, scheduler, settings);
    id = store->addImportedFont(imported).id;
    history = std::make_unique<FontVersionStore>(folder.path() / "versions", 300, scheduler);
    window = std::make_unique<QWidget>();
    window->resize(1440, 900);
    window->show();
    sheets = std::make_unique<SheetHost>(window.get());
    if (showHome) openHome();
    QApplication::processEvents();
  }
  ~ScreensWorld() {
    closeHome();
    QApplication::processEvents();
  }

  void openHome() {
    KerningPairRows::countAhead(scheduler, store->binding(id).get());
    home = new FontDetailView(*store, store->binding(id), &palette, settings, {}, window.get());
    home->setGlyphEditorFactory([this](FontBinding font, const std::string& character, std::function<void()>, QWidget* parent) {
      GlyphEditorCanvas* canvas = nullptr;
      GlyphInspectorView* inspector = nullptr;
      GlyphEditorView::Factories factories;
      factories.canvas = [&canvas](GlyphEditorSession& session, QWidget* side) { return canvas = new GlyphEditorCanvas(session, side); };
      factories.inspector = [&inspector](GlyphEditorSession& session, QWidget* column) {
        return inspector = new GlyphInspectorView(session, column);
      };
      auto* view = new GlyphEditorView({*store, tools, clipboards, settings, scheduler, &palette}, std::move(font), character,
                                       std::move(factories), parent);
      QObject::connect(view, &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
      QObject::connect(view, &GlyphEditorView::refreshed, inspector, &GlyphInspectorView::refresh);
      QObject::connect(inspector, &GlyphInspectorView::sessionChanged, view, &GlyphEditorView::refresh);
      editor = view;
      return view;
    });
    home->setCharacterSetsSheetFactory([this](FontBinding font, std::function<void()> dismiss, QWidget* parent) -> QWidget* {
      auto* sheet = new CharacterSetsSheet(std::move(font), std::move(dismiss), parent);
      QObject::connect(store.get(), &FontStore::fontsChanged, sheet, &CharacterSetsSheet::documentChanged);
      return sheet;
    });
    // The tabs whose pages the app makes anew at each opening, as the app wires them.
    home->setInspectorPageFactory(FontInspectorTab::settings, [](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* page = new FontSettingsSheet(context.font, true, {}, parent);
      return FontDetailView::InspectorPage{page, [page](const PixelFontDocument&) { page->documentChanged(); }};
    });
    home->setInspectorPageFactory(FontInspectorTab::versions, [this](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* versions = new VersionHistoryView(context.font, *history, *store, *sheets, parent);
      versions->model().setBackgroundWork(true);
      return FontDetailView::InspectorPage{versions, {}};
    });
    home->setInspectorPageFactory(FontInspectorTab::kerning, [this](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* kerning = new KerningEditorView(context.font, sheets.get(), &scheduler, parent);
      return FontDetailView::InspectorPage{kerning, [kerning](const PixelFontDocument&) { kerning->refresh(); }};
    });
    home->setInspectorPageFactory(FontInspectorTab::export_, [this](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* sheet = new ExportSheet(context.document, scheduler, nullptr, nullptr, true, {}, parent);
      QPointer<ExportSheet> guarded(sheet);
      return FontDetailView::InspectorPage{sheet, [guarded](const PixelFontDocument& document) {
                                             if (guarded) guarded->setFont(document);
                                           }};
    });
    home->setInspectorPageFactory(FontInspectorTab::spacing, [this](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* spacing = new SpacingEditorView(context.font, context.spacing, settings, context.openKerning, &scheduler, parent);
      return FontDetailView::InspectorPage{spacing, [spacing](const PixelFontDocument&) { spacing->refresh(); }};
    });
    home->setGeometry(0, 0, 1440, 900);
    home->show();
  }
  void closeHome() {
    delete home;
    home = nullptr;
    editor = nullptr;
  }
  // Until the event loop has settled, the deletions a dismissed sheet asked for included.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Settles after what a screen started in the background has come back (waiting costs the main
  // thread no time; what the results do on coming back does).
  static void settleWithBackground() {
    settle();
    QThreadPool::globalInstance()->waitForDone();
    settle();
  }
};

#define KADRILL_BENCH_FONT(state, worst)                                            \
  const PixelFontDocument* font = benchFont(worst);                                 \
  if (!font) {                                                                      \
    (state).SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)"); \
    return;                                                                         \
  }

void BM_SectionsOfACopy(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  PixelFontDocument copy = *font;
  benchmark::DoNotOptimize(copy.characterSections());
  for (auto _ : state) {
    copy.setGlyph(copy.glyph("A"), "A");  // a copy that shares the keys of the last one
    benchmark::DoNotOptimize(copy.characterSections());
  }
}

void BM_FontHomeOpen(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font, false);
  for (auto _ : state) {
    world.openHome();
    ScreensWorld::settle();
    state.PauseTiming();
    world.closeHome();
    ScreensWorld::settle();
    state.ResumeTiming();
  }
}

void BM_BackFromEditorAfterAnEdit(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  bool ink = false;
  for (auto _ : state) {
    state.PauseTiming();
    world.home->openGlyph("A");
    ScreensWorld::settle();
    // One glyph changes while the editor is up, as a stroke would change it.
    PixelFontDocument document = *world.store->fontWithID(world.id);
    PixelGrid a = document.glyph("A");
    ink = !ink;
    a.setInk(ink, 0, 0);
    document.setGlyph(a, "A");
    world.store->binding(world.id).set(document);
    ScreensWorld::settle();
    state.ResumeTiming();
    world.home->goBack();
    ScreensWorld::settle();
  }
}

void BM_EditorFirstShow(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  for (auto _ : state) {
    world.home->openGlyph("A");
    ScreensWorld::settle();
    state.PauseTiming();
    world.home->goBack();
    ScreensWorld::settle();
    state.ResumeTiming();
  }
}

void BM_GlyphListFilterKey(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  world.home->openGlyph("A");
  ScreensWorld::settle();
  world.editor->session().setShowGlyphList(true);
  world.editor->refresh();
  ScreensWorld::settle();
  GlyphListPopover* list = world.editor->glyphList();
  if (!list) {
    state.SkipWithError("the glyph list did not open");
    return;
  }
  QLineEdit* field = list->searchField();
  bool typed = false;
  for (auto _ : state) {
    if (typed) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClick(field, Qt::Key_A);
    }
    typed = !typed;
    ScreensWorld::settle();
  }
}

// Opening a sheet of the font home, timed; closing it between the openings is not.
void timeSheetOpening(benchmark::State& state, const PixelFontDocument& font, const std::function<void(FontDetailView&)>& open) {
  ScreensWorld world(font);
  for (auto _ : state) {
    open(*world.home);
    ScreensWorld::settleWithBackground();
    state.PauseTiming();
    world.home->sheets().dismiss(world.home->sheets().topSheet());
    ScreensWorld::settle();
    state.ResumeTiming();
  }
}

void BM_CharacterSetsOpen(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  timeSheetOpening(state, *font, [](FontDetailView& home) { home.model().showCharacterSets(); });
}

void BM_CharacterSetsToggle(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  world.home->model().showCharacterSets();
  ScreensWorld::settle();
  auto* sheet = qobject_cast<CharacterSetsSheet*>(world.home->sheets().topSheet());
  if (!sheet) {
    state.SkipWithError("the character sets sheet did not open");
    return;
  }
  for (auto _ : state) {
    QTest::mouseClick(sheet->toggle(CharacterSetGroup::greek), Qt::LeftButton);
    ScreensWorld::settle();
  }
}

void BM_PaletteKeyOnFontHome(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  CommandPaletteView view(world.palette, world.scheduler, world.window.get());
  view.show();
  ScreensWorld::settle();
  const std::vector<Qt::Key> keys = {Qt::Key_G, Qt::Key_L, Qt::Key_Y, Qt::Key_P, Qt::Key_H};
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == keys.size()) {
      state.PauseTiming();
      view.searchField()->clear();
      ScreensWorld::settle();
      next = 0;
      state.ResumeTiming();
    }
    QTest::keyClick(view.searchField(), keys[next++]);
    ScreensWorld::settle();
  }
}

void BM_SpecimenOpen(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  timeSheetOpening(state, *font, [](FontDetailView& home) { home.model().showSpecimen(); });
}

// The resident size of the process, in MB.
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The specimen sheet as it comes on screen over the font home, with its scroll bar.
QScrollBar* openSpecimen(ScreensWorld& world) {
  world.home->model().showSpecimen();
  ScreensWorld::settleWithBackground();
  auto* specimen = qobject_cast<SpecimenView*>(world.home->sheets().topSheet());
  QScrollArea* scroll = specimen ? specimen->findChild<QScrollArea*>() : nullptr;
  return scroll ? scroll->verticalScrollBar() : nullptr;
}

void pageDown(QScrollBar* bar) {
  bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
  ScreensWorld::settle();
}

// Four page steps from the top (down into the glyph inventory) and closing the sheet; MB_kept is
// what the process holds after closing beyond what it held before opening.
void BM_SpecimenScrollToInventoryAndClose(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  double before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = residentMegabytes();
    QScrollBar* bar = openSpecimen(world);
    state.ResumeTiming();
    if (bar)
      for (int step = 0; step < 4; ++step) pageDown(bar);
    world.home->sheets().dismiss(world.home->sheets().topSheet());
    ScreensWorld::settle();
  }
  state.counters["MB_kept"] = residentMegabytes() - before;
}

// One notch of the wheel down over the middle of the open sheet, and its repaint.
void wheelNotch(QScrollBar* bar) {
  auto* scroll = qobject_cast<QAbstractScrollArea*>(bar->parentWidget()->parentWidget());
  QWidget* viewport = scroll->viewport();
  const QPointF middle = QRectF(viewport->rect()).center();
  QWheelEvent notch(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &notch);
  ScreensWorld::settle();
}

// One step down the open sheet, each action on its own, over every place of the page: at the end
// the sheet goes back to the top, untimed.
void timeStepsDownTheSheet(benchmark::State& state, const PixelFontDocument& font, void (*step)(QScrollBar*)) {
  ScreensWorld world(font);
  QScrollBar* bar = openSpecimen(world);
  if (!bar) {
    state.SkipWithError("the specimen sheet did not open");
    return;
  }
  for (auto _ : state) {
    if (bar->value() == bar->maximum()) {
      state.PauseTiming();
      bar->setValue(0);
      ScreensWorld::settle();
      state.ResumeTiming();
    }
    step(bar);
  }
  state.counters["pages"] = static_cast<double>(bar->maximum()) / bar->pageStep();
}

void BM_SpecimenPageStep(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  timeStepsDownTheSheet(state, *font, pageDown);
}

void BM_SpecimenWheelNotch(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  timeStepsDownTheSheet(state, *font, wheelNotch);
}

void BM_LetterPickerOpen(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  world.home->openGlyph("A");
  ScreensWorld::settle();
  GlyphEditorSession& session = world.editor->session();
  for (auto _ : state) {
    session.setShowSourcePicker(true);
    presentSourcePicker(*world.sheets, session);
    ScreensWorld::settle();
    state.PauseTiming();
    world.sheets->dismiss(world.sheets->topSheet());
    ScreensWorld::settle();
    state.ResumeTiming();
  }
}

// MB_kept is what the process holds after the last pick closed its picker beyond what it held
// before the first opened.
void BM_LetterPickerPickAndClose(benchmark::State& state, bool worst) {
  KADRILL_BENCH_FONT(state, worst)
  ScreensWorld world(*font);
  world.home->openGlyph("A");
  ScreensWorld::settle();
  GlyphEditorSession& session = world.editor->session();
  const double before = residentMegabytes();
  for (auto _ : state) {
    state.PauseTiming();
    session.setShowUnderlayPicker(true);
    presentUnderlayPicker(*world.sheets, session);
    ScreensWorld::settle();
    auto* picker = qobject_cast<GlyphSourcePickerView*>(world.sheets->topSheet());
    state.ResumeTiming();
    if (picker && !picker->tiles().empty()) QTest::mouseClick(picker->tiles().front(), Qt::LeftButton);
    ScreensWorld::settle();
  }
  state.counters["MB_kept"] = residentMegabytes() - before;
}

// ---- first actions, each in a fresh process

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The page faults the main thread has taken so far: memory touched for the first time, each a
// trap into the kernel (tens of microseconds on a virtual machine).
long faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Each action: what comes before it (untimed), then the action itself until the events it caused
// have settled, background results included.
struct FirstAction {
  bool showHome = true;
  std::function<void(ScreensWorld&)> before;
  std::function<void(ScreensWorld&)> act;
  // The font it runs on: Unifont when none is given.
  const PixelFontDocument* (*font)() = nullptr;
};

QLineEdit* openedPalette(ScreensWorld& world, std::unique_ptr<CommandPaletteView>& view) {
  view = std::make_unique<CommandPaletteView>(world.palette, world.scheduler, world.window.get());
  view->show();
  return view->searchField();
}

const PixelFontDocument* millionPairs() {
  static const PixelFontDocument font = bench::millionPairFont();
  return &font;
}

// Unifont with its first 1,000 glyphs from "A" on that stand alone (no marks) kerned each against
// each, as the timed walk of the app builds it: a million pairs over 56,585 glyphs.
const PixelFontDocument* unifontMillionPairs() {
  static const std::optional<PixelFontDocument> font = []() -> std::optional<PixelFontDocument> {
    const PixelFontDocument* unifont = benchFont(false);
    if (!unifont) return std::nullopt;
    PixelFontDocument kerned = *unifont;
    std::vector<std::string> sides;
    // Not from the drawn characters, which the tabs are to make in the child process.
    for (const auto& [character, grid] : kerned.glyphs)
      if (character >= "A" && KerningPairRows::isPlainKey(character + character) && sides.size() < 1000) sides.push_back(character);
    for (std::size_t left = 0; left < sides.size(); ++left)
      for (std::size_t right = 0; right < sides.size(); ++right) {
        // From -4 to +4 quarters, never 0 (a pair of 0 is no pair).
        const auto quarters = static_cast<std::int64_t>((left * 7 + right * 3) % 8) - 4;
        kerned.kerningQuarters.emplace(sides[left] + sides[right], quarters != 0 ? quarters : 1);
      }
    return kerned;
  }();
  return font ? &*font : nullptr;
}

// A font of 5,000 glyphs on the largest grid, 48 × 48, each of them inked all over in a pattern
// of its own.
// Unifont's first hundred glyphs from "!" on, in the same document otherwise.
const PixelFontDocument* hundredGlyphs() {
  static const std::optional<PixelFontDocument> font = []() -> std::optional<PixelFontDocument> {
    const PixelFontDocument* unifont = benchFont(false);
    if (!unifont) return std::nullopt;
    PixelFontDocument small = *unifont;
    small.glyphs.clear();
    for (char32_t c = 0x21; small.glyphs.size() < 100 && c < 0x1000; ++c)
      if (const auto found = unifont->glyphs.find(Unicode::fromScalar(c)); found != unifont->glyphs.end())
        small.glyphs.insert_or_assign(found->first, found->second);
    return small;
  }();
  return font ? &*font : nullptr;
}

const PixelFontDocument* largeGridFont() {
  static const PixelFontDocument font = [] {
    PixelFontDocument large("Large Grid", 48, 48, 8);
    for (char32_t c = 0x4E00; c < 0x4E00 + 5000; ++c) {
      PixelGrid grid(48, 48);
      std::uint64_t bits = 0x9E3779B97F4A7C15ull * (c + 1);
      for (std::size_t row = 0; row < grid.rows.size(); ++row) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        grid.rows[row] = bits & Bits::lowMask(48);
      }
      large.glyphs.insert_or_assign(Unicode::fromScalar(c), std::move(grid));
    }
    return large;
  }();
  return &font;
}

// The export tab's save dialog as "Save …" opens it.
std::unique_ptr<ExportFileDialog> saveDialog;

void openSaveDialog(ScreensWorld& world) {
  saveDialog = std::make_unique<ExportFileDialog>(world.home, false, FileDialogSaveDialog::startPath("Unifont.ttf"));
  saveDialog->setWindowModality(Qt::ApplicationModal);
  saveDialog->show();
}

SpacingEditorView* spacingPage(ScreensWorld& world) {
  QWidget* content = world.home->inspectorContent();
  if (auto* page = qobject_cast<SpacingEditorView*>(content)) return page;
  return content ? content->findChild<SpacingEditorView*>() : nullptr;
}

const std::map<std::string, FirstAction>& firstActions() {
  static std::unique_ptr<CommandPaletteView> palette;
  static const std::map<std::string, FirstAction> actions = {
      {"fontHomeOpen", {false, {}, [](ScreensWorld& world) { world.openHome(); }}},
      {"characterSetToggle",
       {true, [](ScreensWorld& world) { world.home->model().showCharacterSets(); },
        [](ScreensWorld& world) {
          if (auto* sheet = qobject_cast<CharacterSetsSheet*>(world.home->sheets().topSheet()))
            QTest::mouseClick(sheet->toggle(CharacterSetGroup::greek), Qt::LeftButton);
        }}},
      {"paletteOpen", {true, {}, [](ScreensWorld& world) { openedPalette(world, palette); }}},
      {"paletteFirstKey",
       {true, [](ScreensWorld& world) { openedPalette(world, palette); },
        [](ScreensWorld&) { QTest::keyClick(palette->searchField(), Qt::Key_G); }}},
      {"settingsTabOpen", {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::settings); }}},
      {"versionsTabOpen", {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::versions); }}},
      {"kerningTabOpenMillionPairs",
       {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::kerning); }, millionPairs}},
      {"kerningTabOpenUnifontMillionPairs",
       {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::kerning); }, unifontMillionPairs}},
      {"spacingTabOpenUnifontMillionPairs",
       {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::spacing); }, unifontMillionPairs}},
      {"spacingLooserUnifontMillionPairs",
       {true, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::spacing); },
        [](ScreensWorld& world) {
          if (SpacingEditorView* spacing = spacingPage(world)) QTest::mouseClick(spacing->looserButton(), Qt::LeftButton);
        },
        unifontMillionPairs}},
      {"specimenOpen", {true, {}, [](ScreensWorld& world) { world.home->model().showSpecimen(); }}},
      {"specimenFirstWheelNotch",
       {true, [](ScreensWorld& world) { openSpecimen(world); },
        [](ScreensWorld& world) {
          if (auto* specimen = qobject_cast<SpecimenView*>(world.home->sheets().topSheet()))
            wheelNotch(specimen->findChild<QScrollArea*>()->verticalScrollBar());
        }}},
      {"fontHomeOpenUnifontMillionPairs", {false, {}, [](ScreensWorld& world) { world.openHome(); }, unifontMillionPairs}},
      {"fontHomeOpenLargeGrid", {false, {}, [](ScreensWorld& world) { world.openHome(); }, largeGridFont}},
      {"exportTabOpen", {true, {}, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::export_); }}},
      {"saveDialogOpen",
       {true, [](ScreensWorld& world) { world.home->model().selectInspector(FontInspectorTab::export_); }, openSaveDialog}},
      // As a hand gets there: the pointer rests on Save … (the tab makes the first file dialog's
      // machinery then), and the dialog opens after it.
      {"saveDialogOpenAfterPointerOnSave",
       {true,
        [](ScreensWorld& world) {
          world.home->model().selectInspector(FontInspectorTab::export_);
          ScreensWorld::settleWithBackground();
          QWidget* content = world.home->inspectorContent();
          auto* sheet = qobject_cast<ExportSheet*>(content);
          if (!sheet && content) sheet = content->findChild<ExportSheet*>();
          if (sheet) QTest::mouseMove(sheet->saveButton(), sheet->saveButton()->rect().center());
        },
        openSaveDialog}},
      {"editorFirstShow", {true, {}, [](ScreensWorld& world) { world.home->openGlyph("A"); }}},
      {"editorFirstShowLargeGrid",
       {true, {}, [](ScreensWorld& world) { world.home->openGlyph(Unicode::fromScalar(0x4E00)); }, largeGridFont}},
      {"glyphListOpen",
       {true, [](ScreensWorld& world) { world.home->openGlyph("A"); },
        [](ScreensWorld& world) {
          world.editor->session().setShowGlyphList(true);
          world.editor->refresh();
        }}},
      {"letterPickerOpen",
       {true, [](ScreensWorld& world) { world.home->openGlyph("A"); },
        [](ScreensWorld& world) {
          world.editor->session().setShowSourcePicker(true);
          presentSourcePicker(*world.sheets, world.editor->session());
        }}},
      // On an empty canvas, as the editor offers it: the glyph cleared first (its key leaves the
      // font, so the character sections are those of another set of keys).
      {"letterPickerOpenAfterClear",
       {true,
        [](ScreensWorld& world) {
          world.home->openGlyph("A");
          ScreensWorld::settleWithBackground();
          world.editor->session().applyTransform(GlyphAction::clear);
          world.editor->refresh();
        },
        [](ScreensWorld& world) {
          world.editor->session().setShowSourcePicker(true);
          presentSourcePicker(*world.sheets, world.editor->session());
        }}},
      {"underlayPickerOpen",
       {true, [](ScreensWorld& world) { world.home->openGlyph("A"); },
        [](ScreensWorld& world) {
          world.editor->session().setShowUnderlayPicker(true);
          presentUnderlayPicker(*world.sheets, world.editor->session());
        }}},
      // On the font of 5,000 glyphs on a 48 x 48 grid: a tile for each glyph but the one shown.
      {"underlayPickerOpenLargeGrid",
       {true, [](ScreensWorld& world) { world.home->openGlyph(Unicode::fromScalar(0x4E00)); },
        [](ScreensWorld& world) {
          world.editor->session().setShowUnderlayPicker(true);
          presentUnderlayPicker(*world.sheets, world.editor->session());
        },
        largeGridFont}},
      {"letterPickerPick",
       {true,
        [](ScreensWorld& world) {
          world.home->openGlyph("A");
          ScreensWorld::settleWithBackground();
          world.editor->session().setShowUnderlayPicker(true);
          presentUnderlayPicker(*world.sheets, world.editor->session());
        },
        [](ScreensWorld& world) {
          auto* picker = qobject_cast<GlyphSourcePickerView*>(world.sheets->topSheet());
          if (picker && !picker->tiles().empty()) QTest::mouseClick(picker->tiles().front(), Qt::LeftButton);
        }}},
  };
  return actions;
}

// In the child: the world over Unifont, the action's preparation, then the action timed.
int runFirstAction(const std::string& name) {
  const auto found = firstActions().find(name);
  if (found == firstActions().end()) return 2;
  const PixelFontDocument* font = found->second.font ? found->second.font() : benchFont(false);
  if (!found->second.font && std::getenv("KADRILL_FIRST_ACTION_FONT") && std::string(std::getenv("KADRILL_FIRST_ACTION_FONT")) == "hundred")
    font = hundredGlyphs();
  if (!font) return 2;
  ScreensWorld world(*font, found->second.showHome);
  ScreensWorld::settleWithBackground();
  if (found->second.before) found->second.before(world);
  ScreensWorld::settleWithBackground();
  // KADRILL_FIRST_ACTION_PERF=FILE records the action alone with perf into FILE.
  pid_t perf = 0;
  if (const char* file = std::getenv("KADRILL_FIRST_ACTION_PERF")) {
    const std::string self = std::to_string(::getpid());
    if ((perf = ::fork()) == 0) {
      ::execlp("perf", "perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "2000", "-t", self.c_str(), "-o", file,
               static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::sleep(1);  // perf attaches
  }
  const long faultsBefore = faults();
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_TOGGLE_COLLECT;
  const double started = threadMilliseconds();
  found->second.act(world);
  ScreensWorld::settleWithBackground();
  const double milliseconds = threadMilliseconds() - started;
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_STOP_INSTRUMENTATION;
  if (perf > 0) {
    ::kill(perf, SIGINT);
    ::waitpid(perf, nullptr, 0);
  }
  // KADRILL_FIRST_ACTION_SHOT=FILE keeps a picture of the window after the action.
  if (const char* shot = std::getenv("KADRILL_FIRST_ACTION_SHOT")) world.window->grab().save(QString::fromUtf8(shot));
  std::printf("%.3f %ld\n", milliseconds, faults() - faultsBefore);
  std::fflush(stdout);
  std::_Exit(0);  // the figure is out: nothing of the teardown matters
}

// The action timed in a fresh process per iteration.
void BM_FirstAction(benchmark::State& state, const char* name) {
  if (!benchFont(false)) {
    state.SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)");
    return;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  double faultsTaken = 0;
  for (auto _ : state) {
    FILE* child = ::popen(("KADRILL_FIRST_ACTION=" + std::string(name) + " '" + self + "' 2>/dev/null").c_str(), "r");
    double milliseconds = -1;
    long faults = 0;
    if (!child || std::fscanf(child, "%lf %ld", &milliseconds, &faults) != 2 || (::pclose(child), milliseconds < 0)) {
      state.SkipWithError("the child process gave no figure");
      return;
    }
    state.SetIterationTime(milliseconds / 1e3);
    faultsTaken += static_cast<double>(faults);
  }
  state.counters["page_faults"] = benchmark::Counter(faultsTaken, benchmark::Counter::kAvgIterations);
}

#define KADRILL_FIRST_ROW(name) \
  BENCHMARK_CAPTURE(BM_FirstAction, name, #name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)

KADRILL_FIRST_ROW(fontHomeOpen);
KADRILL_FIRST_ROW(characterSetToggle);
KADRILL_FIRST_ROW(paletteOpen);
KADRILL_FIRST_ROW(paletteFirstKey);
KADRILL_FIRST_ROW(settingsTabOpen);
KADRILL_FIRST_ROW(versionsTabOpen);
KADRILL_FIRST_ROW(kerningTabOpenMillionPairs);
KADRILL_FIRST_ROW(kerningTabOpenUnifontMillionPairs);
KADRILL_FIRST_ROW(spacingTabOpenUnifontMillionPairs);
KADRILL_FIRST_ROW(spacingLooserUnifontMillionPairs);
KADRILL_FIRST_ROW(specimenOpen);
KADRILL_FIRST_ROW(specimenFirstWheelNotch);
KADRILL_FIRST_ROW(fontHomeOpenUnifontMillionPairs);
KADRILL_FIRST_ROW(fontHomeOpenLargeGrid);
KADRILL_FIRST_ROW(exportTabOpen);
KADRILL_FIRST_ROW(saveDialogOpen);
KADRILL_FIRST_ROW(saveDialogOpenAfterPointerOnSave);
KADRILL_FIRST_ROW(editorFirstShow);
KADRILL_FIRST_ROW(editorFirstShowLargeGrid);
KADRILL_FIRST_ROW(glyphListOpen);
KADRILL_FIRST_ROW(letterPickerOpen);
KADRILL_FIRST_ROW(letterPickerOpenAfterClear);
KADRILL_FIRST_ROW(underlayPickerOpen);
KADRILL_FIRST_ROW(underlayPickerOpenLargeGrid);
KADRILL_FIRST_ROW(letterPickerPick);

// ---- a library of twenty Unifont-size fonts, from the start until the window is idle

// In the child: the library window of the application's size over the folder, loading it the
// application's way (decoded on a thread pool, taken on the main thread, the window painted as the
// fonts come in). Prints the main thread's CPU time from the store's making until everything has
// settled, and the process's peak resident size in MB.
int runLibraryLoad(const std::filesystem::path& library) {
  const double started = threadMilliseconds();
  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  CommandPalette palette;
  FontStore store(library, false, scheduler, settings, DocumentFileCoding::shared(), nullptr, FontStore::LibraryLoad::inBackground);
  MainWindow main(palette, scheduler);
  auto* window = new LibraryWindow(store, &palette, scheduler, main.sheetHost(), nullptr);
  main.setContent(window);
  main.resize(1440, 900);
  main.show();
  while (store.isLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ScreensWorld::settleWithBackground();
  const double milliseconds = threadMilliseconds() - started;
  double peak = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024.0;
  std::printf("%.3f %.1f %zu\n", milliseconds, peak, store.fonts().size());
  std::fflush(stdout);
  std::_Exit(0);
}

// Each iteration a fresh process; main_ms is its main thread's time, peak_MB its high-water mark.
void BM_LibraryOfTwentyUnifontsStart(benchmark::State& state) {
  const PixelFontDocument* unifont = benchFont(false);
  if (!unifont) return state.SkipWithError("install xfonts-unifont and pcf2bdf (/usr/bin/pcf2bdf)");
  test_support::TemporaryFolder folder;
  const auto library = folder.path() / "KadrillFonts";
  std::filesystem::create_directories(library);
  PixelFontDocument copy = *unifont;
  for (int i = 0; i < 20; ++i) {
    copy.id = Uuid::random();
    copy.name = "Unifont " + std::to_string(i + 1);
    FileIO::writeAtomically(library / (copy.id.string() + ".json"), DocumentFileCoding::shared().encode(copy));
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  double peak = 0;
  for (auto _ : state) {
    FILE* child = ::popen(("KADRILL_LIBRARY_LOAD='" + library.string() + "' '" + self + "' 2>/dev/null").c_str(), "r");
    double milliseconds = -1;
    std::size_t fonts = 0;
    if (!child || std::fscanf(child, "%lf %lf %zu", &milliseconds, &peak, &fonts) != 3 || (::pclose(child), fonts != 20)) {
      state.SkipWithError("the child process did not load the twenty fonts");
      return;
    }
    state.SetIterationTime(milliseconds / 1e3);
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LibraryOfTwentyUnifontsStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#define KADRILL_BENCH_ROW(name)                                                         \
  BENCHMARK_CAPTURE(name, unifont, false)->Unit(benchmark::kMillisecond)->MinTime(0.5); \
  BENCHMARK_CAPTURE(name, worstCase, true)->Unit(benchmark::kMillisecond)->MinTime(0.5)

KADRILL_BENCH_ROW(BM_SectionsOfACopy);
KADRILL_BENCH_ROW(BM_FontHomeOpen);
KADRILL_BENCH_ROW(BM_BackFromEditorAfterAnEdit);
KADRILL_BENCH_ROW(BM_CharacterSetsOpen);
KADRILL_BENCH_ROW(BM_CharacterSetsToggle);
KADRILL_BENCH_ROW(BM_PaletteKeyOnFontHome);
KADRILL_BENCH_ROW(BM_EditorFirstShow);
KADRILL_BENCH_ROW(BM_GlyphListFilterKey);
KADRILL_BENCH_ROW(BM_SpecimenOpen);
KADRILL_BENCH_ROW(BM_SpecimenScrollToInventoryAndClose);
KADRILL_BENCH_ROW(BM_SpecimenPageStep);
KADRILL_BENCH_ROW(BM_SpecimenWheelNotch);
KADRILL_BENCH_ROW(BM_LetterPickerOpen);
KADRILL_BENCH_ROW(BM_LetterPickerPickAndClose);

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) {
  if (const char* library = std::getenv("KADRILL_LIBRARY_LOAD")) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kadrill::setUpApplication(application);
    return kadrill::runLibraryLoad(library);
  }
  if (const char* action = std::getenv("KADRILL_FIRST_ACTION")) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kadrill::setUpApplication(application);
    return kadrill::runFirstAction(action);
  }
  return kadrill::runWidgetBenchmarks(argc, argv);
}
