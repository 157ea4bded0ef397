#pragma once
// A library folder as the library benchmarks read it: Unifont (56,585 glyphs, a 22 MB file) and
// 20 small fonts, each in its own file.

#include <filesystem>
#include <string>

#include "bench_fonts.h"
#include "debian_fonts.h"
#include "library/document_file_coding.h"
#include "platform/file_io.h"

namespace kadrill::bench {

// Writes the fonts into `library` (made if needed); false when Unifont is not installed.
inline bool writeUnifontLibrary(const std::filesystem::path& library) {
  const PixelFontDocument* unifont = importedFont("unifont");
  if (!unifont) return false;
  std::filesystem::create_directories(library);
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  FileIO::writeAtomically(library / (unifont->id.string() + ".json"), coding.encode(*unifont));
  for (int i = 0; i < 20; ++i) {
    PixelFontDocument small = starterFont();
    small.id = Uuid::random();
    small.name = "Small " + std::to_string(i);
    FileIO::writeAtomically(library / (small.id.string() + ".json"), coding.encode(small));
  }
  return true;
}

}  // namespace kadrill::bench
