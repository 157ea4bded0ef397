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

// Whether the text holds a whole object or array followed by something other than white space.
// The scan only needs to find where the first value ends: inside a string only its closing quote
// counts, outside one only the brackets.
bool endsWithSomethingElse(std::string_view text) {
  constexpr std::string_view whiteSpace = " \t\n\r";
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark, which the parser skips too
  std::size_t at = text.find_first_not_of(whiteSpace);
  if (at == std::string_view::npos || (text[at] != '{' && text[at] != '[')) return false;
  std::size_t depth = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
      }
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return text.find_first_not_of(whiteSpace, at + 1) != std::string_view::npos;
    }
  }
  return false;  // never closed: the parser says what is wrong
}

[[noreturn]] void refuseWhatFollows(std::string_view displayName) {
  throw CLIError(quoted(displayName) + " is not a Kadrill Lab font: The file ends with something that is not part of the document.");
}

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
    if (endsWithSomethingElse(bytes)) refuseWhatFollows(displayName);
    throw CLIError(quoted(displayName) + " is not a Kadrill Lab font: " + describe(error));
  }
  // The parsers stop at a NUL byte, so what follows one after the document would pass unseen. A
  // NUL is never part of JSON text, so only a text that holds one needs the scan.
  if (bytes.find('\0') != std::string_view::npos && endsWithSomethingElse(bytes)) refuseWhatFollows(displayName);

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
  write(document, path, FileIO::toolWriteOptions(/*durable=*/true));
}

void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options) {
  // The text of the document with the time of writing as its modification time, as the encoder
  // writes it, without copying a large font to change one field.
  const std::string bytes = document.jsonText(Json::TextWriter::Layout::pretty, Json::KeyOrder::sorted, Clock::now());
  FileIO::writeAtomically(std::filesystem::path(path), bytes, options);
}

}  // namespace kadrill::DocumentFile
