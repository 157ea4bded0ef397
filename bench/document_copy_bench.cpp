// What a commit of one edited glyph costs the model on a large font: a copy of the document, one
// glyph set in the copy, and the store's comparison of the copy with the original — on Debian's
// 6x13 (4,048 glyphs) and Unifont (56,585), imported as `kadrill import` imports them.
//
//   build/bench/bench_document_copy
//
// Needs xfonts-base, xfonts-unifont and pcf2bdf; a font that is missing is skipped with a note.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "fontfile/bdf_reader.h"

namespace kadrill {
namespace {

std::optional<PixelFontDocument> imported(const std::string& name) {
  static std::map<std::string, std::optional<PixelFontDocument>> made;
  if (auto found = made.find(name); found != made.end()) return found->second;
  const std::string pcf = "/usr/share/fonts/X11/misc/" + name + ".pcf.gz";
  std::optional<PixelFontDocument> document;
  if (std::filesystem::exists(pcf) && std::filesystem::exists("/usr/bin/pcf2bdf")) {
    if (FILE* pipe = ::popen(("/usr/bin/pcf2bdf " + pcf).c_str(), "r")) {
      std::string text;
      char buffer[1 << 16];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
      if (::pclose(pipe) == 0) document = BDFReader::read(BDFReader::textOfFile(text), name).document;
    }
  }
  return made.emplace(name, std::move(document)).first->second;
}

void BM_CommitOneGlyph(benchmark::State& state, const std::string& fontName) {
  const std::optional<PixelFontDocument> stored = imported(fontName);
  if (!stored) {
    state.SkipWithError(("install xfonts-base, xfonts-unifont and pcf2bdf (" + fontName + ")").c_str());
    return;
  }
  bool ink = false;
  for (auto _ : state) {
    PixelFontDocument edited = *stored;
    PixelGrid grid = edited.glyph("A");
    grid.setInk(ink = !ink, 1, 1);
    edited.setGlyph(grid, "A");
    edited.modifiedAt = stored->modifiedAt;
    benchmark::DoNotOptimize(edited == *stored);
  }
  state.counters["glyphs"] = static_cast<double>(stored->glyphs.size());
}
BENCHMARK_CAPTURE(BM_CommitOneGlyph, glyphs4048, std::string("6x13"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommitOneGlyph, glyphs56585, std::string("unifont"))->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kadrill

BENCHMARK_MAIN();
