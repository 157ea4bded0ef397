// The palette recomputes its results on every keystroke, arrow key and redraw, with nothing cached:
// one call over a full registry must stay well inside a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "platform/uuid.h"
#include "ui/command_palette.h"

namespace {

using kadrill::CommandPalette;
using kadrill::PaletteCommand;

// 1,000 commands in four scopes, as a large library plus a font and the editor would give:
// mostly ASCII titles, some font names with accents, a few keywords each.
void fill(CommandPalette& palette) {
  const std::array<const char*, 10> verbs = {"Open", "Export", "Duplicate", "Rename", "Delete", "Sync", "Import", "Show", "Copy", "Reset"};
  const std::array<const char*, 10> things = {"Font",           "Glyph",  "Project …",   "Kerning", "Character Sets",
                                              "Café Mono Bold", "Guides", "Résumé Sans", "History", "Settings"};
  const std::array<const char*, 4> scopes = {"library", "font", "editor", "learning"};
  const std::array<const char*, 4> groups = {"Library", "Font", "Editor", "Guides and tips"};
  for (std::size_t s = 0; s < scopes.size(); ++s) {
    std::vector<PaletteCommand> commands;
    for (int i = 0; i < 250; ++i) {
      const std::string title = std::string(verbs[static_cast<std::size_t>(i) % verbs.size()]) + ' ' +
                                things[static_cast<std::size_t>(i / 10) % things.size()] + ' ' + std::to_string(i);
      commands.push_back(PaletteCommand{
          std::string(scopes[s]) + ".command" + std::to_string(i), title, groups[s], "plus", std::nullopt, {"keyword", "another word"}, [] {
          }});
    }
    palette.registerScope(scopes[s], kadrill::Uuid::random(), std::move(commands));
  }
}

void BM_ResultsForOneKeystroke(benchmark::State& state, const char* query) {
  CommandPalette palette;
  fill(palette);
  for (auto _ : state) benchmark::DoNotOptimize(palette.results(query));
}
BENCHMARK_CAPTURE(BM_ResultsForOneKeystroke, e_matches_almost_all, "e")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResultsForOneKeystroke, q_matches_none, "q")->Unit(benchmark::kMillisecond);

}  // namespace
