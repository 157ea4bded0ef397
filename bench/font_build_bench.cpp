// Timing of whole static font builds in process: the starter font and the largest example font
// (the one with the most ink cells over all its glyphs) built to a TrueType file, every table
// written, as an export does it. Then the WOFF wrapping alone of those fonts' TrueType files,
// built once beforehand: nearly all of it is the compression of the tables.
//
// BDF files named in KADRILL_BENCH_BDF (paths separated by ":") are also read and built to ttf,
// the in-process part of an import followed by an export, and their ttf wrapped as WOFF (Unifont
// gives a glyph table of about 40 MB):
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
#include "fontfile/woff_writer.h"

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

void BM_LargestExampleFontToTTF(benchmark::State& state) { runBuild(state, bench::largestExampleFont()); }
BENCHMARK(BM_LargestExampleFontToTTF)->Unit(benchmark::kMillisecond);

// The label gives the sizes of the ttf and of the WOFF, so that a change of compressor shows its
// ratio beside its time.
void runWoff(benchmark::State& state, const Bytes& sfnt, const std::string& name) {
  std::size_t size = 0;
  for (auto _ : state) {
    Bytes woff = WoffWriter::write(sfnt);
    size = woff.size();
    benchmark::DoNotOptimize(woff);
  }
  state.SetLabel(name + ", " + std::to_string(sfnt.size()) + " bytes of ttf, " + std::to_string(size) + " bytes of WOFF");
}

void BM_StarterFontToWOFF(benchmark::State& state) {
  PixelFontDocument doc = bench::starterFont();
  runWoff(state, staticBuild(doc).build(FontFormat::ttf), doc.name);
}
BENCHMARK(BM_StarterFontToWOFF)->Unit(benchmark::kMillisecond);

void BM_LargestExampleFontToWOFF(benchmark::State& state) {
  PixelFontDocument doc = bench::largestExampleFont();
  runWoff(state, staticBuild(doc).build(FontFormat::ttf), doc.name);
}
BENCHMARK(BM_LargestExampleFontToWOFF)->Unit(benchmark::kMillisecond);

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reading the BDF text and building the ttf, both timed; reading the file from disk is not.
void BM_BDFToTTF(benchmark::State& state, const std::string& path) {
  const std::string file = fileText(path);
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

// The ttf of the BDF font is built once, untimed; only its wrapping as WOFF is timed.
void BM_BDFToWOFF(benchmark::State& state, const std::string& path) {
  BDFReader::Result result = BDFReader::read(BDFReader::textOfFile(fileText(path)), "Bench");
  const std::string name = std::to_string(result.document.glyphs.size()) + " glyphs";
  runWoff(state, staticBuild(std::move(result.document)).build(FontFormat::ttf), name);
}

const bool bdfBenchmarks = [] {
  const char* list = std::getenv("KADRILL_BENCH_BDF");
  std::stringstream paths(list ? list : "");
  for (std::string path; std::getline(paths, path, ':');) {
    if (path.empty()) continue;
    const std::string file = std::filesystem::path(path).filename().string();
    benchmark::RegisterBenchmark(("BM_BDFToTTF/" + file).c_str(), BM_BDFToTTF, path)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BDFToWOFF/" + file).c_str(), BM_BDFToWOFF, path)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace kadrill
