// Timing of whole static font builds in process: the starter font and the largest example font
// (the one with the most ink cells over all its glyphs) built to a TrueType file, every table
// written, as an export does it.
//
// BDF files named in KADRILL_BENCH_BDF (paths separated by ":") are also read and built to ttf,
// the in-process part of an import followed by an export:
//
//   zcat /usr/share/fonts/X11/misc/6x13.pcf.gz > /tmp/6x13.pcf && pcf2bdf -o /tmp/6x13.bdf /tmp/6x13.pcf
//   export KADRILL_BENCH_BDF=/tmp/6x13.bdf
//   build/bench/bench_font_build --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench_fonts.h"
#include "fontfile/bdf_reader.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {
namespace {

TrueTypeBuilder staticBuild(PixelFontDocument doc) {
  std::string family = doc.name;
  return TrueTypeBuilder{.doc = std::move(doc),
                         .familyName = family,
                         .variable = false,
                         .connected = false,  // as `kadrill export` builds
                         .colorFallback = ColorFallback::allInk,
                         .colorLayer = std::nullopt,
                         .italic = false,
                         .weight = 400,
                         .testBuild = std::nullopt};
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

void BM_StarterFontToTTF(benchmark::State& state) { runBuild(state, bench::starterFont()); }
BENCHMARK(BM_StarterFontToTTF)->Unit(benchmark::kMillisecond);

void BM_LargestExampleFontToTTF(benchmark::State& state) {
  runBuild(state, bench::largestExampleFont());
}
BENCHMARK(BM_LargestExampleFontToTTF)->Unit(benchmark::kMillisecond);

// Reading the BDF text and building the ttf, both timed; reading the file from disk is not.
void BM_BDFToTTF(benchmark::State& state, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  std::size_t glyphs = 0, size = 0;
  for (auto _ : state) {
    BDFReader::Result result = BDFReader::read(BDFReader::textOfFile(file), "Bench");
    glyphs = result.document.glyphs.size();
    auto font = staticBuild(std::move(result.document)).build(FontFormat::ttf);
    size = font.size();
    benchmark::DoNotOptimize(font);
  }
  state.SetLabel(std::to_string(glyphs) + " glyphs, " + std::to_string(size) + " bytes");
}

const bool bdfBenchmarks = [] {
  const char* list = std::getenv("KADRILL_BENCH_BDF");
  std::stringstream paths(list ? list : "");
  for (std::string path; std::getline(paths, path, ':');) {
    if (path.empty()) continue;
    std::string name = "BM_BDFToTTF/" + std::filesystem::path(path).filename().string();
    benchmark::RegisterBenchmark(name.c_str(), BM_BDFToTTF, path)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace kadrill
