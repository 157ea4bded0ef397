#include "model/document_file.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/date.h"
#include "platform/file_io.h"
#include "platform/unicode.h"

namespace kadrill::DocumentFile {
namespace {

// Coding-path elements can be member names from the file; control characters in them must not
// reach a terminal.
std::string printable(std::string_view text) {
  std::string out;
  for (char32_t c : Unicode::scalars(text)) out += (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? std::string("\uFFFD") : Unicode::fromScalar(c);
  return out;
}

// The decoder's own words for a failure, with the place in the file when there is one.
std::string describe(const Json::DecodeError& error) {
  std::string out = error.description;
  if (!error.codingPath.empty()) {
    out += " (at ";
    for (std::size_t i = 0; i < error.codingPath.size(); ++i) out += (i ? "." : "") + printable(error.codingPath[i]);
    out += ")";
  }
  return out;
}

std::string quoted(std::string_view displayName) { return "\u201C" + std::string(displayName) + "\u201D"; }

}  // namespace

FormatProbe FormatProbe::fromJson(const Json::Reader& reader) { return FormatProbe{reader.intIfPresent<std::int64_t>("formatVersion")}; }

std::string Encoder::encode(const PixelFontDocument& document) const {
  // The one configuration a document file is written in has its own writer, which builds no tree.
  if (options.pretty && options.sortedKeys) return document.sortedJsonText();
  return Json::write(document.toJson(), options);
}

Encoder encoder() { return Encoder{}; }

PixelFontDocument decode(std::string_view bytes, std::string_view displayName) {
  std::optional<Json::Document> tree;
  try {
    tree = Json::Document::parse(bytes);
  } catch (const Json::DecodeError& error) {
    throw CLIError(quoted(displayName) + " is not a Kadrill Lab font: " + describe(error));
  }

  // A newer format is refused before any other field is looked at. A probe that cannot be read
  // leaves the verdict to the full decode.
  std::optional<std::int64_t> version;
  try {
    version = FormatProbe::fromJson(tree->root()).formatVersion;
  } catch (const Json::DecodeError&) {
  }
  if (version && *version > currentFormatVersion) {
    throw CLIError(quoted(displayName) + " was made with a newer version of Kadrill Lab (format " + std::to_string(*version) +
                   "; this version reads " + std::to_string(currentFormatVersion) + ").");
  }

  try {
    return PixelFontDocument::fromJson(tree->root());
  } catch (const Json::DecodeError& error) {
    throw CLIError(quoted(displayName) + " is not a Kadrill Lab font: " + describe(error));
  } catch (const std::length_error&) {
    // A text too long for the Unicode services.
    throw CLIError(quoted(displayName) + " is not a Kadrill Lab font: A text in it is too long to read.");
  }
}

void write(const PixelFontDocument& document, const std::string& path) {
  // The text of the document with the time of writing as its modification time, as the encoder
  // writes it, without copying a large font to change one field.
  const std::string bytes = document.jsonText(Json::TextWriter::Layout::pretty, Json::KeyOrder::sorted, Clock::now());
  FileIO::writeAtomically(std::filesystem::path(path), bytes, FileIO::toolWriteOptions(/*durable=*/true));
}

}  // namespace kadrill::DocumentFile
