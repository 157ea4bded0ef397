// Writes the fonts the whole-process benchmarks export: the starter font and the largest example
// font (the one with the most ink cells over all its glyphs), as document files.
//
//   build/bench/write_bench_documents <folder>

#include <cstdio>
#include <filesystem>

#include "bench_fonts.h"
#include "model/document_file.h"

using namespace kadrill;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_bench_documents <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const PixelFontDocument largest = bench::largestExampleFont();
  DocumentFile::write(bench::starterFont(), (folder / "starter.json").string());
  DocumentFile::write(largest, (folder / "largest-example.json").string());
  std::printf("starter.json, largest-example.json (%s, %zu glyphs)\n", largest.name.c_str(), largest.glyphs.size());
  return 0;
}
