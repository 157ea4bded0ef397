// Document files from anywhere: the decoder either gives a document or throws the user's
// sentence, the salvage never throws, and whatever decodes is written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/cli_error.h"
#include "model/document_file.h"
#include "model/document_recovery.h"

using namespace kadrill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  try {
    PixelFontDocument document = DocumentFile::decode(bytes, "Fuzz.json");
    std::string written = DocumentFile::encoder().encode(document);
    PixelFontDocument again = DocumentFile::decode(written, "Fuzz.json");
    if (!(again == document)) std::abort();  // a decoded document must survive its own file form
  } catch (const CLIError&) {
  }

  DocumentRecovery::Diagnosis diagnosis = DocumentRecovery::diagnose(bytes, "Fuzz.json");
  if (diagnosis.salvage) {
    const auto& salvage = *diagnosis.salvage;
    if (salvage.recoveredGlyphs < 0 || salvage.recoveredGlyphs > salvage.totalGlyphs) std::abort();
    // What the salvage offers is a document that can be saved and opened again.
    try {
      DocumentFile::decode(DocumentFile::encoder().encode(salvage.document), "Fuzz.json");
    } catch (const CLIError&) {
      std::abort();
    }
  }
  return 0;
}
