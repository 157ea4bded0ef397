// BDF files from anywhere: the reader either gives a document whose glyphs all share one grid or
// throws its sentence, whatever the bytes (Latin-1 ones included).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fontfile/bdf_reader.h"

using namespace kadrill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<BDFReader::Result> read;
  try {
    read = BDFReader::read(BDFReader::textOfFile(bytes), "Fuzz");
  } catch (const BDFReader::ImportError&) {
    return 0;
  }
  const BDFReader::Result& result = *read;
  if (result.document.glyphs.empty() || result.unencoded < 0) std::abort();
  for (const auto& [character, grid] : result.document.glyphs) {
    if (grid.width != result.document.gridWidth || grid.height != result.document.gridHeight) std::abort();
  }
  return 0;
}
