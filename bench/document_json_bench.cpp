// Timing of a document file's decode (bytes → document, repaired) and encode (document → the
// file's bytes), in process; reading and writing the file itself are not timed. The document is
// the largest example font, or the file named in KADRILL_BENCH_DOCUMENT, e.g. Unifont imported:
//
//   zcat /usr/share/fonts/X11/misc/unifont.pcf.gz > /tmp/unifont.pcf && pcf2bdf -o /tmp/unifont.bdf /tmp/unifont.pcf
//   build/src/tool/kadrill import /tmp/unifont.bdf --out /tmp/unifont.json
//   KADRILL_BENCH_DOCUMENT=/tmp/unifont.json build/bench/bench_document_json --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench_fonts.h"
#include "model/document_file.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

const std::string& documentBytes() {
  static const std::string bytes = [] {
    if (const char* path = std::getenv("KADRILL_BENCH_DOCUMENT")) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    }
    return DocumentFile::encoder().encode(bench::largestExampleFont());
  }();
  return bytes;
}

void label(benchmark::State& state, const PixelFontDocument& doc) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentBytes().size()));
  state.SetLabel(std::to_string(doc.glyphs.size()) + " glyphs, " + std::to_string(documentBytes().size()) + " bytes");
}

void BM_DecodeDocument(benchmark::State& state) {
  const std::string& bytes = documentBytes();
  for (auto _ : state) {
    PixelFontDocument doc = DocumentFile::decode(bytes, "Bench.json");
    benchmark::DoNotOptimize(doc);
  }
  label(state, DocumentFile::decode(bytes, "Bench.json"));
}
BENCHMARK(BM_DecodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeDocument(benchmark::State& state) {
  const PixelFontDocument doc = DocumentFile::decode(documentBytes(), "Bench.json");
  for (auto _ : state) {
    std::string text = DocumentFile::encoder().encode(doc);
    benchmark::DoNotOptimize(text);
  }
  label(state, doc);
}
BENCHMARK(BM_EncodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's save of the same font: the compact text in the document's own order.
void BM_EncodeLibraryFile(benchmark::State& state) {
  const PixelFontDocument doc = DocumentFile::decode(documentBytes(), "Bench.json");
  for (auto _ : state) {
    std::string text = doc.compactJsonText();
    benchmark::DoNotOptimize(text);
  }
  label(state, doc);
}
BENCHMARK(BM_EncodeLibraryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document whose name is megabytes long (the argument) decodes in time and memory that grow
// with the file, not with the characters of the name: the repair cuts the name to its first
// 1,024 characters without taking the rest apart. The name is made of a CJK character, so the
// cut goes through the grapheme rules rather than the plain ASCII path. "peak_MB" is the
// process's peak resident memory after the run; it stays near a few copies of the file.
void BM_DecodeDocumentWithLongName(benchmark::State& state) {
  PixelFontDocument doc = bench::starterFont();
  const std::string character = "\u52C7";
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  doc.name.reserve(bytes);
  while (doc.name.size() + character.size() <= bytes) doc.name += character;
  const std::string file = DocumentFile::encoder().encode(doc);
  doc = PixelFontDocument("", 8, 11, 2);
  for (auto _ : state) {
    PixelFontDocument decoded = DocumentFile::decode(file, "Bench.json");
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetLabel(std::to_string(file.size() >> 20) + " MB file, name cut to " +
                 std::to_string(Unicode::graphemeCount(DocumentFile::decode(file, "Bench.json").name)) + " characters");
}
BENCHMARK(BM_DecodeDocumentWithLongName)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kadrill
