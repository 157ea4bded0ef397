#include "model/document_file.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/character_key.h"
#include "model/grid_json.h"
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

// ---- a file decoded piece by piece

struct PieceDecoder::State {
  explicit State(std::size_t bytes) : groupBytes(bytes) {}

  std::size_t groupBytes;
  bool failed = false;
  // Where the text stands: how many objects and arrays are open, and inside a string.
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  // The root object's members: whether a key comes next, the key being read (or last read), and
  // every key read so far.
  bool rootIsObject = false;
  bool keyNext = false;
  bool readingKey = false;
  std::string key;
  std::set<std::string> keys;
  // The text without the members of the maps read apart, whose values it holds as empty objects.
  std::string rest;
  // The map being read apart (none outside them), its members since the last cut as an object of
  // their own, and whether a cut was made.
  std::optional<TextKeyedMap<PixelGrid>>* grids = nullptr;
  std::optional<TextKeyedMap<std::int64_t>>* numbers = nullptr;
  std::string group;
  bool cut = false;
  bool checkOnly = false;  // the members' values are read, but not kept
  Json::Parser parser;     // for every group: one set of buffers
  PixelFontDocument::MapsReadApart apart;

  bool fail() {
    failed = true;
    return false;
  }

  bool inMap() const { return grids || numbers; }

  // The map that stands for the root member of that name, when it is one read apart.
  bool startMap(std::string_view name) {
    using Numbers = std::optional<TextKeyedMap<std::int64_t>> PixelFontDocument::MapsReadApart::*;
    static const std::pair<std::string_view, Numbers> numberMaps[] = {
        {"leftBearings", &PixelFontDocument::MapsReadApart::leftBearings},
        {"rightBearings", &PixelFontDocument::MapsReadApart::rightBearings},
        {"leftBearingQuarters", &PixelFontDocument::MapsReadApart::leftBearingQuarters},
        {"rightBearingQuarters", &PixelFontDocument::MapsReadApart::rightBearingQuarters},
        {"monospaceShifts", &PixelFontDocument::MapsReadApart::monospaceShifts},
        {"kerningQuarters", &PixelFontDocument::MapsReadApart::kerningQuarters},
    };
    if (name == "glyphs") grids = &apart.glyphs;
    if (name == "italicGlyphs") grids = &apart.italicGlyphs;
    for (const auto& [mapName, member] : numberMaps)
      if (name == mapName) numbers = &(apart.*member);
    // A whole-cell bearing map after its quarter map (a map, read apart) is only checked: the
    // repair derives it from the quarters.
    checkOnly = (name == "leftBearings" && apart.leftBearingQuarters) || (name == "rightBearings" && apart.rightBearingQuarters);
    return inMap();
  }

  // Decodes the members gathered since the last cut, which are at least one, as decoding the whole
  // map would: a group's keys are sorted and the last of equal ones counts. A key that an earlier
  // group held already, or a glyph key not in its normal form, is left to the whole decode.
  bool decodeGroup() {
    group.push_back('}');
    try {
      const std::vector<std::pair<std::string_view, Json::Reader>> members = parser.parse(group).memberViews();
      if (members.empty()) return fail();
      if (grids) {
        if (!*grids) grids->emplace();
        for (const auto& [name, value] : members)
          if (CharacterKey::normalized(name) != name || !(*grids)->emplace(name, GridJson::decodeGrid(value)).second) return fail();
      } else {
        if (!*numbers) numbers->emplace();
        // Keys alike but for their spelling follow one another here as in the whole map.
        for (const auto& [name, value] : members)
          if ((*numbers)->contains(name)) return fail();
        for (const auto& [name, value] : members) {
          const auto number = value.asInt<std::int64_t>();
          if (!checkOnly) (*numbers)->insert_or_assign(std::string(name), number);
        }
      }
    } catch (const std::exception&) {
      return fail();
    }
    group.assign("{");
    return true;
  }

  // The end of a map read apart: its last group, unless it holds nothing at all.
  bool endMap() {
    const bool blank = group.find_first_not_of(" \t\n\r", 1) == std::string::npos;
    if (!blank) {
      if (!decodeGroup()) return false;
    } else if (cut) {
      return fail();  // a comma with no member after it
    } else if (grids && !*grids) {
      grids->emplace();
    } else if (numbers && !*numbers) {
      numbers->emplace();
    }
    grids = nullptr;
    numbers = nullptr;
    group = std::string();
    return true;
  }

  bool take(std::string_view piece) {
    if (failed) return false;
    // The parsers stop at a NUL byte; the whole decode says what follows one.
    if (piece.find('\0') != std::string_view::npos) return fail();
    std::size_t run = 0;  // where the text not yet kept begins
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const char c = piece[i];
      if (inString) {
        if (readingKey) {
          // A root key written with escapes is not compared here; the whole decode reads it.
          if (c == '\\') return fail();
          if (c != '"') key.push_back(c);
        }
        if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          inString = false;
          // Of equal keys the last counts; the whole decode sorts that out.
          if (readingKey && !keys.insert(key).second) return fail();
          readingKey = false;
        }
        continue;
      }
      switch (c) {
        case '"':
          inString = true;
          if (depth == 1 && rootIsObject && keyNext) {
            readingKey = true;
            keyNext = false;
            key.clear();
          }
          break;
        case '{':
        case '[':
          if (depth == 0) {
            rootIsObject = c == '{';
            keyNext = rootIsObject;
          } else if (depth == 1 && c == '{' && rootIsObject && !keyNext && startMap(key)) {
            rest.append(piece, run, i + 1 - run);
            run = i + 1;
            group.assign("{");
            cut = false;
          }
          ++depth;
          break;
        case '}':
        case ']':
          if (depth == 0) return fail();
          if (--depth == 1 && inMap()) {
            // The closing bracket goes with the rest.
            group.append(piece, run, i - run);
            run = i;
            if (!endMap()) return false;
          }
          break;
        case ',':
          if (depth == 1 && rootIsObject) {
            keyNext = true;
          } else if (depth == 2 && inMap() && group.size() + (i - run) >= groupBytes) {
            // The comma between two members is where the groups part.
            group.append(piece, run, i - run);
            run = i + 1;
            if (!decodeGroup()) return false;
            cut = true;
          }
          break;
        default:
          break;
      }
    }
    (inMap() ? group : rest).append(piece, run, std::string_view::npos);
    return true;
  }

  std::optional<PixelFontDocument> finish() {
    if (failed || depth != 0 || inString || inMap()) return std::nullopt;
    try {
      const Json::Document tree = Json::Document::parse(rest);
      std::optional<std::int64_t> version;
      try {
        version = FormatProbe::fromJson(tree.root()).formatVersion;
      } catch (const Json::DecodeError&) {
      }
      if (version && *version > currentFormatVersion) return std::nullopt;
      return PixelFontDocument::fromJson(tree.root(), std::move(apart));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
};

PieceDecoder::PieceDecoder(std::size_t groupBytes) : state_(std::make_unique<State>(groupBytes)) {}
PieceDecoder::~PieceDecoder() = default;
bool PieceDecoder::take(std::string_view piece) { return state_->take(piece); }
std::optional<PixelFontDocument> PieceDecoder::finish() { return state_->finish(); }

void write(const PixelFontDocument& document, const std::string& path) {
  write(document, path, FileIO::toolWriteOptions(/*durable=*/true));
}

void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options) {
  // The time of writing as its modification time.
  write(document, path, options, Clock::now());
}

void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options, Date modifiedAt) {
  // The text of the document as the encoder writes it, without copying a large font to change
  // one field.
  const std::string bytes = document.jsonText(Json::TextWriter::Layout::pretty, Json::KeyOrder::sorted, modifiedAt);
  FileIO::writeAtomically(std::filesystem::path(path), bytes, options);
}

}  // namespace kadrill::DocumentFile
