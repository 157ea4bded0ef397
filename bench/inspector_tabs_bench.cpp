// The font home screen's spacing, kerning and export tabs on Unifont (56,585 glyphs), as the app
// wires them (app/screen_wiring.cpp): each tab's page over the library store's binding, told of
// every change of the font as the home screen tells it. Each iteration is one user action and the
// events that follow; the time is the main thread's CPU. "worst" is Unifont with 2,000 kerning
// pairs, 500 class pairs, 50 groups and every character set on; the kerning rows also run on
// "million", Unifont with 1,000 × 1,000 pairs of drawn ideographs, where they add removing a pair,
// the memory of twenty clicks and the pair list scrolled to its last pair, and so do the spacing
// tab's opening and Looser, which count the pairs of its character ("…_first" is the tab's
// first opening on the font in the process: run it alone for a fresh process). The atlas rows build
// the sprite atlas of the worst case, as the export tab's background build does.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_inspector_tabs
//
// Needs xfonts-unifont and pcf2bdf; without them every row is skipped with a note.

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/library/test_support.h"
#include "debian_fonts.h"
#include "fontfile/atlas_builder.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "model/character_set_group.h"
#include "platform/unicode.h"
#include "runtime/manual_scheduler.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/kerning/editor_widgets.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/spacing/spacing_editor_view.h"
#include "ui/form_kit.h"
#include "ui/sheet_host.h"
#include "widget_bench_main.h"

namespace kadrill {
namespace {

// Unifont with the worst case's kerning and every character set switched on.
PixelFontDocument worstCase(const PixelFontDocument& unifont) {
  PixelFontDocument font = unifont;
  std::vector<std::string> letters;
  for (const auto& [key, grid] : font.glyphs) {
    const auto scalars = Unicode::scalars(key);
    if (scalars.size() == 1 && scalars.front() > U' ' && scalars.front() < 0x3000) letters.push_back(key);
    if (letters.size() == 2000) break;
  }
  for (std::size_t i = 0; i < 2000; ++i)
    font.kerningQuarters[letters[i % 100] + letters[(i * 7 + 3) % letters.size()]] = static_cast<std::int64_t>(i % 9) - 4;
  for (std::size_t g = 0; g < 50; ++g) {
    std::string members;
    for (std::size_t m = 0; m < 12; ++m) members += letters[(500 + g * 12 + m) % letters.size()];
    font.kerningGroups.push_back({.id = Uuid::random(),
                                  .name = "g" + std::to_string(g),
                                  .members = members,
                                  .side = g % 3 == 0   ? KerningSide::left
                                          : g % 3 == 1 ? KerningSide::right
                                                       : KerningSide::both});
  }
  for (std::size_t i = 0; i < 500; ++i) {
    const std::string left = i % 2 == 0 ? "@g" + std::to_string(i % 50) : letters[i];
    const std::string right = i % 3 == 0 ? letters[(i * 13) % letters.size()] : "@g" + std::to_string((i * 7) % 50);
    font.kerningClassPairs.push_back({left, right, static_cast<std::int64_t>(i % 7) - 3 == 0 ? 2 : static_cast<std::int64_t>(i % 7) - 3});
  }
  for (CharacterSetGroup group : allCharacterSetGroups) font.enabledCharacterSets.insert(std::string(characterSetGroupName(group)));
  return font;
}

const PixelFontDocument* benchFont(bool worst) {
  static std::optional<PixelFontDocument> made;
  const PixelFontDocument* unifont = bench::importedFont("unifont");
  if (!unifont || !worst) return unifont;
  if (!made) made = worstCase(*unifont);
  return &*made;
}

// Unifont with 1,000 × 1,000 kerning pairs between its first thousand drawn ideographs: the most
// plain pairs the kerning tab is asked to carry.
const PixelFontDocument* millionPairFont() {
  static std::optional<PixelFontDocument> made;
  const PixelFontDocument* unifont = bench::importedFont("unifont");
  if (!unifont) return nullptr;
  if (!made) {
    made = *unifont;
    std::vector<std::string> ideographs;
    for (auto it = made->glyphs.lower_bound(Unicode::fromScalar(0x4E00)); it != made->glyphs.end() && ideographs.size() < 1000; ++it)
      ideographs.push_back(it->first);
    for (const std::string& left : ideographs)
      for (const std::string& right : ideographs) made->kerningQuarters.emplace(left + right, 1);
  }
  return &*made;
}

// The fonts the kerning rows run on.
enum class KerningCase { unifont, worst, million };
const PixelFontDocument* kerningFont(KerningCase which) {
  return which == KerningCase::million ? millionPairFont() : benchFont(which == KerningCase::worst);
}

// The resident size of the process, in MB.
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The library store around one font, and the page of one tab told of every change.
struct TabWorld {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  QWidget window;
  std::unique_ptr<SheetHost> sheets;
  Uuid id;
  QWidget* page = nullptr;
  std::function<void(const PixelFontDocument&)> documentChanged;

  explicit TabWorld(const PixelFontDocument& font) {
    store = std::make_unique<FontStore>(folder.path() / "library", false, scheduler, settings);
    id = store->addImportedFont(font).id;
    window.resize(468, 900);
    sheets = std::make_unique<SheetHost>(&window);
    QObject::connect(store.get(), &FontStore::fontsChanged, &window, [this] {
      if (documentChanged) documentChanged(*store->fontWithID(id));
    });
    window.show();
    QApplication::processEvents();
  }
  ~TabWorld() { close(); }

  PixelFontDocument font() const { return *store->fontWithID(id); }

  void open(FontInspectorTab tab) {
    close();
    if (tab == FontInspectorTab::kerning) {
      auto* kerning = new KerningEditorView(store->binding(id), sheets.get(), nullptr, &window);
      documentChanged = [kerning](const PixelFontDocument&) { kerning->refresh(); };
      page = kerning;
    } else if (tab == FontInspectorTab::spacing) {
      auto* spacing = new SpacingEditorView(
          store->binding(id), SpacingPanelStart::stored(settings), settings, [] {}, nullptr, &window);
      documentChanged = [spacing](const PixelFontDocument&) { spacing->refresh(); };
      page = spacing;
    } else {
      auto* exportSheet = new ExportSheet(font(), scheduler, nullptr, nullptr, true, {}, &window);
      documentChanged = [exportSheet](const PixelFontDocument& document) { exportSheet->setFont(document); };
      page = exportSheet;
    }
    page->resize(468, 900);
    page->show();
    QApplication::processEvents();
  }

  void close() {
    documentChanged = {};
    delete page;
    page = nullptr;
    QApplication::processEvents();
  }

  // An edit elsewhere in the app while the tab is open: one cell of "A" toggled.
  void editElsewhere() {
    PixelFontDocument edited = font();
    PixelGrid a = edited.glyph("A");
    a.setInk(!a.isInk(1, 1), 1, 1);
    edited.setGlyph(a, "A");
    store->update(edited);
    QApplication::processEvents();
  }
};

template <class Page>
Page& pageOf(TabWorld& world) {
  return *static_cast<Page*>(world.page);
}

void skipWithoutUnifont(benchmark::State& state) { state.SkipWithError("install xfonts-unifont and pcf2bdf"); }

// ---- kerning tab

void BM_KerningOpen(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  for (auto _ : state) world.open(FontInspectorTab::kerning);
  state.counters["MB"] = residentMegabytes();
}

void BM_KerningPickSide(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  auto& view = pageOf<KerningEditorView>(world);
  bool pickT = true;
  for (auto _ : state) {
    view.strip(false)->press(pickT ? "T" : "A");
    QApplication::processEvents();
    pickT = !pickT;
  }
  state.counters["MB"] = residentMegabytes();
}

void BM_KerningStep(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  auto& view = pageOf<KerningEditorView>(world);
  bool plus = true;
  for (auto _ : state) {
    QToolButton* button = plus ? view.plusButton() : view.minusButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
    plus = !plus;
  }
  state.counters["MB"] = residentMegabytes();
}

void BM_KerningEditWhileOpen(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  for (auto _ : state) world.editElsewhere();
  state.counters["MB"] = residentMegabytes();
}

// A pair's trash button in the list of defined pairs: the first row in view loses its pair.
void BM_KerningRemovePair(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  auto& view = pageOf<KerningEditorView>(world);
  for (auto _ : state) {
    QToolButton* trash = nullptr;
    for (QToolButton* button : view.pairsList()->findChildren<QToolButton*>())
      if (button->isVisibleTo(view.pairsList()) &&
          (!trash || button->mapTo(view.pairsList(), QPoint()).y() < trash->mapTo(view.pairsList(), QPoint()).y()))
        trash = button;
    if (!trash) {
      state.SkipWithError("no pair left to remove");
      break;
    }
    QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
    QApplication::processEvents();
  }
  state.counters["pairs"] = static_cast<double>(world.font().kerningQuarters.size());
}

// Twenty clicks on + and − in turn: what the process holds after them beside what it held before.
void BM_KerningTwentyStepsMemory(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  auto& view = pageOf<KerningEditorView>(world);
  const auto click = [&view](bool plus) {
    QToolButton* button = plus ? view.plusButton() : view.minusButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
  };
  click(true);
  click(false);
  const double before = residentMegabytes();
  for (auto _ : state)
    for (int i = 0; i < 20; ++i) click(i % 2 == 0);
  state.counters["MB_before"] = before;
  state.counters["MB_after"] = residentMegabytes();
}

// The list of defined pairs dragged by its scroll bar from the top to the end and back, as a user
// reaches the last pair.
void BM_KerningScrollToLastPair(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::kerning);
  auto& view = pageOf<KerningEditorView>(world);
  auto* list = qobject_cast<QAbstractScrollArea*>(view.pairsList()->parentWidget());
  if (!list) return state.SkipWithError("the pair list does not scroll on its own");
  QScrollBar* bar = list->verticalScrollBar();
  bool toEnd = true;
  for (auto _ : state) {
    bar->triggerAction(toEnd ? QAbstractSlider::SliderToMaximum : QAbstractSlider::SliderToMinimum);
    QApplication::processEvents();
    toEnd = !toEnd;
  }
  state.counters["rows"] = static_cast<double>(bar->maximum() + bar->pageStep()) / std::max(1, bar->singleStep());
}

// ---- spacing tab

void BM_SpacingOpen(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  for (auto _ : state) world.open(FontInspectorTab::spacing);
  state.counters["MB"] = residentMegabytes();
}

void BM_SpacingPickGlyph(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::spacing);
  auto& view = pageOf<SpacingEditorView>(world);
  bool pickO = true;
  for (auto _ : state) {
    view.glyphStrip()->press(pickO ? "o" : "n");
    QApplication::processEvents();
    pickO = !pickO;
  }
}

void BM_SpacingLooser(benchmark::State& state, KerningCase which) {
  const PixelFontDocument* font = kerningFont(which);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::spacing);
  auto& view = pageOf<SpacingEditorView>(world);
  bool looser = true;
  for (auto _ : state) {
    QPushButton* button = looser ? view.looserButton() : view.tighterButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
    looser = !looser;
  }
}

void BM_SpacingWordsKey(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::spacing);
  auto& view = pageOf<SpacingEditorView>(world);
  view.wordsField()->setFocus();
  bool type = true;
  for (auto _ : state) {
    QTest::keyClick(view.wordsField(), type ? Qt::Key_A : Qt::Key_Backspace);
    QApplication::processEvents();
    type = !type;
  }
}

void BM_SpacingEditWhileOpen(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::spacing);
  for (auto _ : state) world.editElsewhere();
}

// ---- export tab

// Runs the background work waiting and hands its results to the main thread.
void finishBackgroundWork(TabWorld& world) {
  while (world.scheduler.runNextBackgroundJob()) world.scheduler.advance(0);
  QApplication::processEvents();
}

// The export tab reads a large font's findings (and BDF's losses) in the background: within a
// timed action the background work runs untimed, as it would on the pool, and what it hands back
// to the main thread is timed with the action.
void deliverBackgroundWork(benchmark::State& state, TabWorld& world) {
  state.PauseTiming();
  while (world.scheduler.runNextBackgroundJob()) {
  }
  state.ResumeTiming();
  world.scheduler.advance(0);
  QApplication::processEvents();
}

void BM_ExportOpen(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  for (auto _ : state) {
    world.open(FontInspectorTab::export_);
    deliverBackgroundWork(state, world);
  }
}

void BM_ExportEditWhileOpen(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::export_);
  finishBackgroundWork(world);
  for (auto _ : state) {
    world.editElsewhere();
    deliverBackgroundWork(state, world);
  }
}

// Choosing "Bitmap font (.bdf)" with a new drawing each time (so its losses are read anew), then
// TrueType again.
void BM_ExportPickBitmap(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  world.open(FontInspectorTab::export_);
  finishBackgroundWork(world);
  auto& sheet = pageOf<ExportSheet>(world);
  const auto& formats = ExportSheetModel::formats();
  const auto row = [&](FontFormat format) {
    return sheet.formatPicker()->option(static_cast<int>(std::find(formats.begin(), formats.end(), format) - formats.begin()));
  };
  for (auto _ : state) {
    state.PauseTiming();
    world.editElsewhere();
    finishBackgroundWork(world);
    state.ResumeTiming();
    QPushButton* bitmap = row(FontFormat::bdf);
    QTest::mouseClick(bitmap, Qt::LeftButton, {}, bitmap->rect().center());
    QApplication::processEvents();
    deliverBackgroundWork(state, world);
    QPushButton* trueType = row(FontFormat::ttf);
    QTest::mouseClick(trueType, Qt::LeftButton, {}, trueType->rect().center());
    QApplication::processEvents();
  }
}

// ---- every tab visited once, then closed

void BM_EveryTabVisited(benchmark::State& state, bool worst) {
  const PixelFontDocument* font = benchFont(worst);
  if (!font) return skipWithoutUnifont(state);
  TabWorld world(*font);
  const double before = residentMegabytes();
  for (auto _ : state) {
    for (FontInspectorTab tab : {FontInspectorTab::spacing, FontInspectorTab::kerning, FontInspectorTab::export_}) world.open(tab);
    world.close();
  }
  state.counters["MB_before"] = before;
  state.counters["MB_after"] = residentMegabytes();
}

// ---- the sprite atlas of the worst case

void BM_AtlasExport(benchmark::State& state) {
  const PixelFontDocument* font = benchFont(true);
  if (!font) return skipWithoutUnifont(state);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = AtlasBuilder::build(*font, std::nullopt, 400, 16, 1).descriptor.size();
  state.counters["fnt_bytes"] = static_cast<double>(bytes);
}

// The `.fnt` table alone (its kerning lines) of the worst case, every glyph placed.
void BM_AtlasTable(benchmark::State& state) {
  const PixelFontDocument* font = benchFont(true);
  if (!font) return skipWithoutUnifont(state);
  std::vector<AtlasBuilder::Placed> placed;
  for (const auto& [key, grid] : font->glyphs) {
    const auto scalars = Unicode::scalars(key);
    if (scalars.size() != 1) continue;
    AtlasBuilder::Placed character;
    character.character = key;
    character.scalar = static_cast<std::uint32_t>(scalars.front());
    placed.push_back(character);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.scalar < b.scalar; });
  std::size_t bytes = 0;
  for (auto _ : state) bytes = AtlasBuilder::fntText(placed, *font, "Unifont", 16, 8192, "Unifont_0.png", 1).size();
  state.counters["fnt_bytes"] = static_cast<double>(bytes);
}

#define KADRILL_TAB_BENCH(name)                                                         \
  BENCHMARK_CAPTURE(name, unifont, false)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
  BENCHMARK_CAPTURE(name, worst, true)->Unit(benchmark::kMillisecond)->MinTime(1.0)

#define KADRILL_KERNING_BENCH(name)                                                                    \
  BENCHMARK_CAPTURE(name, unifont, KerningCase::unifont)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
  BENCHMARK_CAPTURE(name, worst, KerningCase::worst)->Unit(benchmark::kMillisecond)->MinTime(1.0);     \
  BENCHMARK_CAPTURE(name, million, KerningCase::million)->Unit(benchmark::kMillisecond)->MinTime(1.0)

KADRILL_KERNING_BENCH(BM_KerningOpen);
KADRILL_KERNING_BENCH(BM_KerningPickSide);
KADRILL_KERNING_BENCH(BM_KerningStep);
KADRILL_KERNING_BENCH(BM_KerningEditWhileOpen);
BENCHMARK_CAPTURE(BM_KerningRemovePair, worst, KerningCase::worst)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KerningRemovePair, million, KerningCase::million)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KerningOpen, unifont_first, KerningCase::unifont)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KerningOpen, million_first, KerningCase::million)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KerningTwentyStepsMemory, million, KerningCase::million)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KerningScrollToLastPair, million, KerningCase::million)->Unit(benchmark::kMillisecond)->MinTime(1.0);
KADRILL_KERNING_BENCH(BM_SpacingOpen);
KADRILL_TAB_BENCH(BM_SpacingPickGlyph);
KADRILL_KERNING_BENCH(BM_SpacingLooser);
KADRILL_TAB_BENCH(BM_SpacingWordsKey);
KADRILL_TAB_BENCH(BM_SpacingEditWhileOpen);
KADRILL_TAB_BENCH(BM_ExportOpen);
KADRILL_TAB_BENCH(BM_ExportEditWhileOpen);
KADRILL_TAB_BENCH(BM_ExportPickBitmap);
KADRILL_TAB_BENCH(BM_EveryTabVisited);
BENCHMARK(BM_AtlasTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasExport)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kadrill

int main(int argc, char** argv) { return kadrill::runWidgetBenchmarks(argc, argv); }
