// Document files from anywhere: the decoder either gives a document or throws the user's
// sentence, the salvage never throws, and whatever decodes is written and read back unchanged.
// The fast reader reads every text as the tree reader does, to the failure's place and words,
// and the file text written straight from a document is the sorted tree written out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "model/cli_error.h"
#include "model/document_file.h"
#include "model/document_recovery.h"

using namespace kadrill;

namespace {

std::string outcome(const std::function<Json::Reader()>& root) {
  try {
    return "document " + PixelFontDocument::fromJson(root()).sortedJsonText();
  } catch (const Json::DecodeError& error) {
    std::string out = std::string("error ") + Json::errorKindName(error.kind) + " " + error.description + " [" + error.missingKey + "]";
    for (const std::string& element : error.codingPath) out += " /" + element;
    return out;
  } catch (const std::length_error&) {
    return "too long";
  } catch (const Json::EncodeError&) {
    return "unwritable";
  }
}

void compareReaders(std::string_view bytes) {
  std::optional<Json::Value> tree;
  std::optional<Json::Document> document;
  try {
    tree = Json::parse(bytes);
  } catch (const Json::DecodeError&) {
  }
  try {
    document = Json::Document::parse(bytes);
  } catch (const Json::DecodeError&) {
  }
  if (tree.has_value() != document.has_value()) std::abort();
  if (tree && outcome([&] { return Json::Reader(*tree); }) != outcome([&] { return document->root(); })) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  compareReaders(bytes);

  try {
    PixelFontDocument document = DocumentFile::decode(bytes, "Fuzz.json");
    std::string written = DocumentFile::encoder().encode(document);
    if (written != Json::write(document.toJson(), {.pretty = true, .sortedKeys = true})) std::abort();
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
