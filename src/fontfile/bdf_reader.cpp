#include "fontfile/bdf_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "model/character_key.h"
#include "model/grid_metrics.h"
#include "platform/bits.h"
#include "platform/unicode.h"

namespace kadrill::BDFReader {
namespace {

// Pixels of one bitmap line, eight to a byte, the first pixel in the highest bit: a box is at
// most numberLimit pixels wide.
constexpr std::size_t rowBytes = (numberLimit + 7) / 8;
using RowBytes = std::array<std::uint8_t, rowBytes>;

// The largest whole-cell shift a document keeps for a fixed-width glyph.
constexpr std::int64_t maxMonospaceShift = 8;

// The largest bearing, either way, a document keeps in whole cells; so also the farthest a
// glyph's ink may hang left of its origin.
constexpr std::int64_t maxBearing = PixelFontDocument::maxBearingQuarters / 4;

// The bitmap lines of a glyph that have ink, packed: for each such line the distance (a base-128
// number, at least 1) from the line before it (the first line counts from −1), its byte count up
// to its last byte with ink, and those bytes. A line costs about what its text does, and a blank
// line is only counted, so no file makes the reader hold much more than the file itself.
class InkRows {
 public:
  void append(std::int64_t index, const RowBytes& bytes) {
    std::size_t length = rowBytes;
    while (length > 0 && bytes[length - 1] == 0) --length;
    if (length == 0) return;
    for (std::uint64_t distance = static_cast<std::uint64_t>(index - last_);; distance >>= 7) {
      packed_.push_back(static_cast<std::uint8_t>((distance & 0x7F) | (distance >= 0x80 ? 0x80 : 0)));
      if (distance < 0x80) break;
    }
    packed_.push_back(static_cast<std::uint8_t>(length));
    packed_.insert(packed_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    last_ = index;
    std::size_t first = 0;
    while (bytes[first] == 0) ++first;
    firstColumn_ = std::min<std::int64_t>(firstColumn_, static_cast<std::int64_t>(first * 8) + std::countl_zero(bytes[first]));
  }

  // The leftmost pixel with ink over all lines; none without ink.
  std::optional<std::int64_t> firstInkColumn() const {
    if (packed_.empty()) return std::nullopt;
    return firstColumn_;
  }

  // Calls `take(index, c)` for every pixel c with ink of every line, in order.
  template <typename Take>
  void forEachPixel(Take take) const {
    std::int64_t index = -1;
    for (std::size_t at = 0; at < packed_.size();) {
      std::uint64_t distance = 0;
      for (int shift = 0;; shift += 7) {
        const std::uint8_t part = packed_[at++];
        distance |= static_cast<std::uint64_t>(part & 0x7F) << shift;
        if (!(part & 0x80)) break;
      }
      index += static_cast<std::int64_t>(distance);
      const std::size_t length = packed_[at++];
      for (std::size_t byte = 0; byte < length; ++byte, ++at) {
        for (int bit = 0; bit < 8; ++bit) {
          if (packed_[at] & (0x80 >> bit)) take(index, static_cast<std::int64_t>(byte * 8) + bit);
        }
      }
    }
  }

 private:
  std::vector<std::uint8_t> packed_;
  std::int64_t last_ = -1;
  std::int64_t firstColumn_ = std::numeric_limits<std::int64_t>::max();
};

// One glyph as parsed. Its name, the words after STARTCHAR, plays no part in the import and is
// not kept.
struct RawGlyph {
  std::int64_t encoding = -1;
  std::int64_t advance = 0;
  std::int64_t boxWidth = 0;
  std::int64_t boxHeight = 0;
  std::int64_t offsetX = 0;   // left edge of the box from the origin
  std::int64_t offsetY = 0;   // bottom edge of the box from the baseline, up positive
  std::int64_t rowCount = 0;  // bitmap lines read
  InkRows inkRows;

  // How many cells the glyph's ink hangs left of its origin; 0 when none does.
  std::int64_t overhang() const {
    const std::optional<std::int64_t> first = inkRows.firstInkColumn();
    return first ? std::max<std::int64_t>(0, -(offsetX + *first)) : 0;
  }
};

// The user-perceived characters of one line, as views into it. A line of ASCII, which every real
// BDF line is, is its own bytes and needs no storage; any other line is segmented into extended
// grapheme clusters. Line feeds and carriage returns always bound a cluster, so a line's clusters
// are those it has inside the whole text.
class Characters {
 public:
  explicit Characters(std::string_view line) : line_(line) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
    ascii_ = false;
    std::size_t at = 0;
    for (const std::string& cluster : Unicode::graphemes(line)) {
      clusters_.push_back(line.substr(at, cluster.size()));
      at += cluster.size();
    }
  }
  std::size_t size() const { return ascii_ ? line_.size() : clusters_.size(); }
  std::string_view operator[](std::size_t index) const { return ascii_ ? line_.substr(index, 1) : clusters_[index]; }

 private:
  std::string_view line_;
  bool ascii_ = true;
  std::vector<std::string_view> clusters_;
};

std::optional<char32_t> singleScalar(std::string_view character) {
  if (character.size() == 1) return static_cast<unsigned char>(character[0]);
  const std::vector<char32_t> scalars = Unicode::scalars(character);
  if (scalars.size() != 1) return std::nullopt;
  return scalars[0];
}

// A tab or a Unicode space separator (the space included).
bool isBlank(std::string_view character) {
  if (character == "\t" || character == " ") return true;
  if (character.size() < 2) return false;
  const std::optional<char32_t> scalar = singleScalar(character);
  return scalar && Unicode::generalCategory(*scalar) == Unicode::GeneralCategory::spaceSeparator;
}

using Span = std::pair<std::size_t, std::size_t>;  // [first, last) of a Characters list

Span trimmed(const Characters& characters, Span span) {
  while (span.first < span.second && isBlank(characters[span.first])) ++span.first;
  while (span.second > span.first && isBlank(characters[span.second - 1])) --span.second;
  return span;
}

// The text of characters [first, last), a view into the line they came from.
std::string_view textOf(const Characters& characters, Span span) {
  if (span.first >= span.second) return {};
  const char* begin = characters[span.first].data();
  const char* end = characters[span.second - 1].data() + characters[span.second - 1].size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// 0…15 for an ASCII or fullwidth hexadecimal digit.
std::optional<std::uint8_t> hexValue(std::string_view character) {
  if (character.size() == 1) {
    const char c = character[0];
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
  }
  const std::optional<char32_t> scalar = singleScalar(character);
  if (!scalar) return std::nullopt;
  if (*scalar >= U'\uFF10' && *scalar <= U'\uFF19') return static_cast<std::uint8_t>(*scalar - U'\uFF10');
  if (*scalar >= U'\uFF41' && *scalar <= U'\uFF46') return static_cast<std::uint8_t>(*scalar - U'\uFF41' + 10);
  if (*scalar >= U'\uFF21' && *scalar <= U'\uFF26') return static_cast<std::uint8_t>(*scalar - U'\uFF21' + 10);
  return std::nullopt;
}

// Calls `take(index, byte)` for the first `wanted` bytes of a bitmap line: characters in pairs
// by position, a pair with a non-digit dropped without moving the pairs after it, a lone last
// digit as a high half.
template <typename Take>
void forEachHexByte(const Characters& characters, Span span, std::uint64_t wanted, Take take) {
  std::uint64_t index = 0;
  std::size_t at = span.first;
  for (; at + 1 < span.second && index < wanted; at += 2) {
    const std::optional<std::uint8_t> high = hexValue(characters[at]);
    const std::optional<std::uint8_t> low = hexValue(characters[at + 1]);
    if (high && low) take(index++, static_cast<std::uint8_t>(*high << 4 | *low));
  }
  if (at + 1 == span.second && index < wanted) {
    if (const std::optional<std::uint8_t> high = hexValue(characters[at])) take(index, static_cast<std::uint8_t>(*high << 4));
  }
}

// A bitmap line of a box at most numberLimit pixels wide; pixels past the width are off.
RowBytes decodeRow(const Characters& characters, Span span, std::int64_t width) {
  RowBytes bytes{};
  if (width < 1) return bytes;
  const std::int64_t clampedWidth = std::min(width, numberLimit);
  const auto wanted = static_cast<std::uint64_t>((clampedWidth + 7) / 8);
  forEachHexByte(characters, span, wanted, [&](std::uint64_t index, std::uint8_t byte) { bytes[index] = byte; });
  if (const std::int64_t spare = static_cast<std::int64_t>(wanted) * 8 - clampedWidth; spare > 0) {
    bytes[wanted - 1] &= static_cast<std::uint8_t>(0xFF << spare);
  }
  return bytes;
}

// An optional sign and one or more ASCII digits, fitting a signed 64-bit integer.
std::optional<std::int64_t> readNumber(std::string_view token) {
  std::size_t at = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    at = 1;
  }
  if (at == token.size()) return std::nullopt;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  if (magnitude == (std::uint64_t{1} << 63)) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

std::int64_t clampedNumber(std::int64_t value) { return std::clamp(value, -numberLimit, numberLimit); }

// A clamped number, or the fallback when the token does not read.
std::int64_t clampedNumber(std::string_view token, std::int64_t fallback) {
  const std::optional<std::int64_t> value = readNumber(token);
  return value ? clampedNumber(*value) : fallback;
}

// Calls `take(line)` for every line of the text, in order. Lines end at a line feed, a carriage
// return and line feed, or a lone carriage return; the text after the last line end is a line
// too, empty or not.
template <typename Take>
void forEachLine(std::string_view text, Take take) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\n' && text[at] != '\r') continue;
    take(text.substr(start, at - start));
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    start = at + 1;
  }
  take(text.substr(start));
}

// A string property's value as the format writes it: between double quotes, a doubled quote
// standing for one; a value without them is taken as it stands.
std::string propertyText(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string text;
  for (std::size_t at = 1; at + 1 < value.size(); ++at) {
    text += value[at];
    if (value[at] == '"' && value[at + 1] == '"' && at + 2 < value.size()) ++at;
  }
  return text;
}

}  // namespace

ImportError ImportError::tooWide(std::int64_t width) {
  return ImportError(
      Kind::tooWide, width,
      "The grid would be " + std::to_string(width) + " cells wide \u2014 a grid holds at most " + std::to_string(PixelGrid::maxSize) + ".");
}
ImportError ImportError::notBDF() { return ImportError(Kind::notBDF, 0, "This is not a BDF file (no STARTFONT line)."); }
ImportError ImportError::noGlyphs() { return ImportError(Kind::noGlyphs, 0, "The file contains no readable glyphs."); }

std::string textOfFile(std::string_view bytes) {
  if (Unicode::isValidUTF8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.push_back(static_cast<char>(0xC0 | byte >> 6));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

std::vector<bool> decodeHexRow(std::string_view line, std::int64_t width) {
  if (width < 1) return {};
  std::vector<bool> pixels(static_cast<std::size_t>(width), false);
  const Characters characters(line);
  const std::uint64_t wanted = (static_cast<std::uint64_t>(width) + 7) / 8;
  forEachHexByte(characters, Span{0, characters.size()}, wanted, [&](std::uint64_t index, std::uint8_t byte) {
    for (std::uint64_t bit = 0; bit < 8; ++bit) {
      const std::uint64_t pixel = index * 8 + bit;
      if (pixel < pixels.size() && (byte & (0x80 >> bit))) pixels[pixel] = true;
    }
  });
  return pixels;
}

namespace {

// What the lines of a BDF say, before anything is laid out.
struct ParsedFont {
  std::optional<std::string> familyName;
  std::string copyright, notice;
  std::optional<std::int64_t> fontAscent;
  std::optional<std::int64_t> fontDescent;
  std::optional<std::pair<std::int64_t, std::int64_t>> fontBox;  // height, y offset
  // The finished glyphs whose encoding is a Unicode scalar value, in the order of their ENDCHAR
  // lines; the others are only counted.
  std::vector<RawGlyph> kept;
  std::int64_t unencoded = 0;
  bool sawStartFont = false;
};

// Reads the font's properties and its glyphs, line by line.
ParsedFont parse(std::string_view givenText) {
  // The walk below relies on whole UTF-8 sequences; anything else is read as Latin-1.
  std::string latin1;
  std::string_view text = givenText;
  if (!Unicode::isValidUTF8(text)) {
    latin1 = textOfFile(text);
    text = latin1;
  }

  ParsedFont parsed;
  std::optional<RawGlyph> current;
  std::int64_t rowsExpected = 0;
  std::optional<std::string>& familyName = parsed.familyName;
  std::string& copyright = parsed.copyright;
  std::string& notice = parsed.notice;
  std::optional<std::int64_t>& fontAscent = parsed.fontAscent;
  std::optional<std::int64_t>& fontDescent = parsed.fontDescent;
  std::optional<std::pair<std::int64_t, std::int64_t>>& fontBox = parsed.fontBox;
  std::vector<RawGlyph>& kept = parsed.kept;
  std::int64_t& unencoded = parsed.unencoded;
  bool& sawStartFont = parsed.sawStartFont;
  std::vector<std::string_view> tokens;  // of the line at hand; kept, so that its room is too

  forEachLine(text, [&](std::string_view rawLine) {
    const Characters characters(rawLine);
    const Span line = trimmed(characters, Span{0, characters.size()});
    // Compared by whole characters: "STARTFONT" followed by a combining mark does not begin so.
    constexpr std::string_view startFont = "STARTFONT";
    if (line.second - line.first >= startFont.size() && textOf(characters, Span{line.first, line.first + startFont.size()}) == startFont) {
      sawStartFont = true;
    }

    if (rowsExpected > 0 && current) {
      current->inkRows.append(current->rowCount, decodeRow(characters, line, current->boxWidth));
      ++current->rowCount;
      --rowsExpected;
      return;
    }

    // Tokens at the space character only; a tab is part of a token.
    tokens.clear();
    std::size_t tokenStart = line.first;
    for (std::size_t at = line.first; at <= line.second; ++at) {
      if (at < line.second && characters[at] != " ") continue;
      if (at > tokenStart) tokens.push_back(textOf(characters, Span{tokenStart, at}));
      tokenStart = at + 1;
    }
    if (tokens.empty()) return;
    const std::string_view keyword = tokens[0];

    if (keyword == "FAMILY_NAME") {
      // The rest of the line after the keyword, without blanks and then quotes at either end.
      const Span rest = trimmed(characters, Span{line.first + keyword.size(), line.second});
      std::string_view value = textOf(characters, rest);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        // A quoted value, in which a quote is written twice.
        familyName = propertyText(value);
      } else {
        while (!value.empty() && value.front() == '"') value.remove_prefix(1);
        while (!value.empty() && value.back() == '"') value.remove_suffix(1);
        familyName = std::string(value);
      }
    } else if (keyword == "COPYRIGHT" || keyword == "NOTICE") {
      (keyword == "COPYRIGHT" ? copyright : notice) =
          propertyText(textOf(characters, trimmed(characters, Span{line.first + keyword.size(), line.second})));
    } else if (keyword == "FONT_ASCENT" || keyword == "FONT_DESCENT") {
      std::optional<std::int64_t> value;
      if (tokens.size() >= 2) {
        if (const std::optional<std::int64_t> number = readNumber(tokens[1])) value = clampedNumber(*number);
      }
      (keyword == "FONT_ASCENT" ? fontAscent : fontDescent) = value;
    } else if (keyword == "FONTBOUNDINGBOX" && tokens.size() >= 5) {
      fontBox = {clampedNumber(tokens[2], 0), clampedNumber(tokens[4], 0)};
    } else if (keyword == "STARTCHAR") {
      current = RawGlyph{};
    } else if (keyword == "ENCODING" && tokens.size() >= 2) {
      if (current) current->encoding = readNumber(tokens[1]).value_or(-1);
    } else if (keyword == "DWIDTH" && tokens.size() >= 2) {
      if (current) current->advance = clampedNumber(tokens[1], 0);
    } else if (keyword == "BBX" && tokens.size() >= 5) {
      if (current) {
        current->boxWidth = clampedNumber(tokens[1], 0);
        current->boxHeight = clampedNumber(tokens[2], 0);
        current->offsetX = clampedNumber(tokens[3], 0);
        current->offsetY = clampedNumber(tokens[4], 0);
      }
    } else if (keyword == "BITMAP") {
      rowsExpected = current ? current->boxHeight : 0;
    } else if (keyword == "ENDCHAR") {
      if (current) {
        const std::int64_t encoding = current->encoding;
        if (encoding >= 0 && encoding <= 0x10FFFF && Unicode::isValidScalar(static_cast<std::uint32_t>(encoding))) {
          kept.push_back(std::move(*current));
        } else {
          ++unencoded;
        }
      }
      current.reset();
      rowsExpected = 0;
    }
  });
  // A glyph still waiting for its ENDCHAR is dropped with `current`.
  return parsed;
}

// The grid every glyph shares. Every number of a parsed font is clamped to ±192, so no sum here
// overflows.
struct SharedGrid {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t descenderRows = 0;
};

SharedGrid sharedGrid(const ParsedFont& parsed) {
  const std::vector<RawGlyph>& kept = parsed.kept;
  std::int64_t ascent = 0;
  if (parsed.fontAscent) {
    ascent = *parsed.fontAscent;
  } else if (parsed.fontBox) {
    ascent = parsed.fontBox->first + parsed.fontBox->second;
  } else {
    ascent = std::numeric_limits<std::int64_t>::min();
    for (const RawGlyph& glyph : kept) ascent = std::max(ascent, glyph.boxHeight + glyph.offsetY);
  }
  std::int64_t descent = 0;
  if (parsed.fontDescent) {
    descent = *parsed.fontDescent;
  } else if (parsed.fontBox) {
    descent = -parsed.fontBox->second;
  } else {
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (const RawGlyph& glyph : kept) lowest = std::min(lowest, glyph.offsetY);
    descent = std::max<std::int64_t>(0, -lowest);
  }
  const std::int64_t descenderRows = std::max<std::int64_t>(descent, 0);
  const std::int64_t height = std::max<std::int64_t>(ascent + descenderRows, 1);
  std::int64_t widest = std::numeric_limits<std::int64_t>::min();
  for (const RawGlyph& glyph : kept) {
    // A blank character whose advance two bearings cannot hold is left out when placed (only a
    // font of one advance keeps it, and there its advance is every glyph's): it leaves no trace.
    const bool leftOut = glyph.encoding != 0x20 && !glyph.inkRows.firstInkColumn() && (glyph.advance < 0 || glyph.advance > 2 * maxBearing);
    if (leftOut) continue;
    widest = std::max({widest, glyph.advance, std::max<std::int64_t>(glyph.offsetX, 0) + glyph.boxWidth});
  }
  const std::int64_t width = std::max<std::int64_t>(widest, 1);
  if (widest > PixelGrid::maxSize) throw ImportError::tooWide(width);
  return {.width = width, .height = height, .descenderRows = descenderRows};
}

// The document the glyphs go into: the font's name and terms on the shared grid, fixed-width when
// every glyph advances by the grid's width.
PixelFontDocument emptyDocument(const ParsedFont& parsed, const SharedGrid& grid, std::string_view fallbackName) {
  const std::vector<RawGlyph>& kept = parsed.kept;
  PixelFontDocument document(parsed.familyName ? *parsed.familyName : std::string(fallbackName), grid.width, grid.height,
                             grid.descenderRows);
  // The source font's terms travel with it, as far as the document keeps a text.
  document.copyrightNotice = Unicode::graphemePrefix(parsed.copyright, PixelFontDocument::maxTextCharacters);
  document.license = Unicode::graphemePrefix(parsed.notice, PixelFontDocument::maxTextCharacters);
  // Ink left of the origin needs a negative left bearing, which only a proportional font has.
  document.monospaced = std::all_of(kept.begin(), kept.end(),
                                    [&](const RawGlyph& glyph) { return glyph.advance == kept[0].advance && glyph.overhang() == 0; }) &&
                        kept[0].advance == document.gridWidth;
  document.trackingQuarters = 0;
  document.tracking = 0;
  return document;
}

// Each glyph's character and the key it is stored under, and the order the glyphs are placed in.
// When several glyphs meet under one key (the Kelvin sign and K, a Greek oxia and its tonos), the
// one whose own character is the key wins, wherever it stands in the file: the look-alikes are
// placed first and it replaces them, and the font build still shows it for their code points.
// Glyphs are also placed in the key order of the document's maps (the code-point order of each
// key's NFC form), so that every key lands at a map's end without a search.
struct GlyphKeys {
  std::vector<std::string> characters;
  std::vector<std::string> stored;
  std::vector<std::size_t> order;
};

GlyphKeys glyphKeys(const std::vector<RawGlyph>& kept) {
  GlyphKeys keys{.characters = std::vector<std::string>(kept.size()),
                 .stored = std::vector<std::string>(kept.size()),
                 .order = std::vector<std::size_t>(kept.size())};
  std::vector<std::string> orderKeys(kept.size());
  for (std::size_t index = 0; index < kept.size(); ++index) {
    keys.characters[index] = Unicode::fromScalar(static_cast<char32_t>(kept[index].encoding));
    keys.stored[index] = CharacterKey::normalized(keys.characters[index]);
    orderKeys[index] = Unicode::nfc(keys.stored[index]);
    keys.order[index] = index;
  }
  std::stable_sort(keys.order.begin(), keys.order.end(), [&](std::size_t a, std::size_t b) {
    if (const int byKey = orderKeys[a].compare(orderKeys[b]); byKey != 0) return byKey < 0;
    return keys.stored[a] != keys.characters[a] && keys.stored[b] == keys.characters[b];  // look-alikes first
  });
  return keys;
}

// Places the glyphs in the document one at a time, in their placement order, and notes what of
// each could not be kept.
//
// Font builds do not read where the ink stands in the grid: a fixed-width build centres it in
// the cell and moves it by the glyph's whole-cell shift, a proportional one sets it after the
// left bearing. So the ink's place in the BDF is kept as that shift or as the two bearings. A
// shift or bearing beyond what the document keeps is cut to that, which moves the glyph's ink
// or changes its advance: such a glyph is listed with the clipped ones.
class GlyphPlacement {
 public:
  GlyphPlacement(const std::vector<RawGlyph>& kept, const GlyphKeys& keys, PixelFontDocument& doc)
      : kept_(kept),
        keys_(keys),
        doc_(doc),
        columnEdges_(static_cast<std::size_t>(doc.gridWidth) + 1),
        clipped_(kept.size(), false),
        moved_(kept.size(), false),
        cutAdvance_(kept.size()),
        blankLeftOut_(kept.size(), false),
        folded_(kept.size(), false) {
    for (std::size_t edge = 0; edge < columnEdges_.size(); ++edge) columnEdges_[edge] = static_cast<std::int64_t>(edge);
  }

  void place(std::size_t index) {
    const RawGlyph& glyph = kept_[index];
    // The space is never stored, it has no ink; a font build takes its advance from the document.
    if (glyph.encoding == 0x20) doc_.spaceWidth = std::max<std::int64_t>(glyph.advance, 0);
    // Ink hanging left of the origin moves right into the grid, its overhang kept as a negative
    // left bearing; only what hangs farther than a bearing reaches is lost.
    const std::int64_t shift = std::min(glyph.overhang(), maxBearing);
    const PixelGrid grid = inkGrid(index, shift);
    if (grid.isEmpty()) {
      placeBlank(index);
    } else {
      placeDrawn(index, grid, shift);
    }
  }

  // Whether any glyph placed has ink: a font of blanks alone has no glyphs to read.
  bool anyDrawn() const { return anyDrawn_; }

  // The glyphs noted, in the file's order.
  void list(Result& result) const {
    for (std::size_t index = 0; index < kept_.size(); ++index) {
      const std::string& character = keys_.characters[index];
      if (clipped_[index]) result.clipped.push_back(character);
      if (moved_[index]) result.moved.push_back(character);
      if (cutAdvance_[index]) result.advanceCut.push_back({character, kept_[index].advance, *cutAdvance_[index]});
      if (blankLeftOut_[index]) result.blankLeftOut.push_back(character);
      if (folded_[index]) result.folded.push_back(character);
    }
  }

  // The bearings in the document, as setting each in turn would leave them; a bearing of 0 is
  // not stored.
  void setBearings() {
    setBearings(leftBearings_, doc_.leftBearingQuarters);
    setBearings(rightBearings_, doc_.rightBearingQuarters);
  }

 private:
  using Bearings = std::vector<std::pair<std::string, std::int64_t>>;  // key, quarter cells

  // The glyph's ink on a grid of the document's size, moved right by `shift`; ink that falls
  // outside is lost, and the glyph noted as clipped.
  PixelGrid inkGrid(std::size_t index, std::int64_t shift) {
    const RawGlyph& glyph = kept_[index];
    PixelGrid grid(doc_.gridWidth, doc_.gridHeight);
    // The grid row that takes the first bitmap line; the baseline lies under row
    // gridHeight − descenderRows − 1.
    const std::int64_t top = (doc_.gridHeight - doc_.descenderRows) - (glyph.offsetY + glyph.boxHeight);
    glyph.inkRows.forEachPixel([&](std::int64_t row, std::int64_t c) {
      const std::int64_t x = c + glyph.offsetX + shift;
      const std::int64_t y = Saturating::add(top, row);
      if (x >= 0 && x < doc_.gridWidth && y >= 0 && y < doc_.gridHeight) {
        grid.setInk(true, x, y);
      } else {
        clipped_[index] = true;
      }
    });
    return grid;
  }

  void placeBlank(std::size_t index) {
    const RawGlyph& glyph = kept_[index];
    const std::string& stored = keys_.stored[index];
    // A glyph whose ink all fell outside is lost; the space's advance is the space width.
    if (clipped_[index] || glyph.encoding == 0x20) return;
    // A blank character is kept for its advance, unless a drawing holds its key already.
    const auto there = doc_.glyphs.find(stored);
    if (there != doc_.glyphs.end() && !there->second.isEmpty()) return;
    if (!doc_.monospaced) {
      // Its advance is its two bearings, each of at most 8 cells.
      if (glyph.advance < 0 || glyph.advance > 2 * maxBearing) {
        blankLeftOut_[index] = true;
        return;
      }
      const std::int64_t rightBearing = std::min(glyph.advance, maxBearing);
      leftBearings_.emplace_back(stored, (glyph.advance - rightBearing) * 4);
      rightBearings_.emplace_back(stored, rightBearing * 4);
    }
    if (stored != keys_.characters[index]) folded_[index] = true;
    doc_.setBlankGlyph(stored);
    doc_.monospaceShifts.erase(stored);
  }

  void placeDrawn(std::size_t index, const PixelGrid& grid, std::int64_t shift) {
    const std::string& stored = keys_.stored[index];
    anyDrawn_ = true;
    if (stored != keys_.characters[index]) folded_[index] = true;
    doc_.setGlyph(grid, stored);
    const InkBounds bounds = *grid.inkBounds();
    // A later glyph under the same key replaces this one's place as well as its ink.
    if (doc_.monospaced) {
      keepShift(index, bounds);
    } else {
      keepBearings(index, bounds, shift);
    }
  }

  void keepShift(std::size_t index, const InkBounds& bounds) {
    const std::string& stored = keys_.stored[index];
    const std::int64_t monospaceShift = -GridMetrics::centringShift(bounds.minX, bounds.maxX, 0, columnEdges_);
    if (std::abs(monospaceShift) > maxMonospaceShift) moved_[index] = true;
    if (monospaceShift != 0) {
      doc_.monospaceShifts.insert_or_assign(doc_.monospaceShifts.end(), stored,
                                            std::clamp<std::int64_t>(monospaceShift, -maxMonospaceShift, maxMonospaceShift));
    } else {
      doc_.monospaceShifts.erase(stored);
    }
  }

  void keepBearings(std::size_t index, const InkBounds& bounds, std::int64_t shift) {
    const RawGlyph& glyph = kept_[index];
    const std::string& stored = keys_.stored[index];
    // advance = left bearing + ink width + right bearing, in cells from the origin.
    const std::int64_t inkWidth = bounds.maxX - bounds.minX + 1;
    const std::int64_t leftBearing = bounds.minX - shift;
    const std::int64_t rightBearing = glyph.advance - leftBearing - inkWidth;
    // A bearing beyond what the document keeps is cut: on the left that moves the ink, on either
    // side it changes the advance.
    const std::int64_t keptLeft = std::clamp(leftBearing, -maxBearing, maxBearing);
    const std::int64_t keptRight = std::clamp(rightBearing, -maxBearing, maxBearing);
    if (keptLeft != leftBearing) moved_[index] = true;
    if (keptLeft + inkWidth + keptRight != glyph.advance) cutAdvance_[index] = keptLeft + inkWidth + keptRight;
    leftBearings_.emplace_back(stored, leftBearing * 4);
    rightBearings_.emplace_back(stored, rightBearing * 4);
  }

  static void setBearings(const Bearings& bearings, TextKeyedMap<std::int64_t>& quarterMap) {
    for (const auto& [key, quarters] : bearings) {
      if (quarters == 0) {
        quarterMap.erase(key);
      } else {
        // Glyphs come in encoding order, mostly the map's own: the end is the likely place.
        quarterMap.insert_or_assign(quarterMap.end(), key,
                                    std::clamp(quarters, -PixelFontDocument::maxBearingQuarters, PixelFontDocument::maxBearingQuarters));
      }
    }
  }

  const std::vector<RawGlyph>& kept_;
  const GlyphKeys& keys_;
  PixelFontDocument& doc_;
  std::vector<std::int64_t> columnEdges_;
  Bearings leftBearings_;
  Bearings rightBearings_;
  std::vector<bool> clipped_;                            // lost ink
  std::vector<bool> moved_;                              // ink moved by a bearing or shift cut
  std::vector<std::optional<std::int64_t>> cutAdvance_;  // the advance a bearing cut left
  std::vector<bool> blankLeftOut_;                       // blank, with an advance not kept
  std::vector<bool> folded_;                             // stored under another character
  bool anyDrawn_ = false;
};

// Lays the glyphs out in a document: one grid for them all, each glyph's ink where the BDF puts
// it, kept as bearings or shifts, with what could not be kept said in the result.
Result layOut(ParsedFont parsed, std::string_view fallbackName) {
  if (!parsed.sawStartFont) throw ImportError::notBDF();
  if (parsed.kept.empty()) throw ImportError::noGlyphs();

  Result result{.document = emptyDocument(parsed, sharedGrid(parsed), fallbackName),
                .clipped = {},
                .moved = {},
                .advanceCut = {},
                .blankLeftOut = {},
                .folded = {},
                .unencoded = parsed.unencoded};
  const GlyphKeys keys = glyphKeys(parsed.kept);
  GlyphPlacement placement(parsed.kept, keys, result.document);
  for (const std::size_t index : keys.order) placement.place(index);
  placement.list(result);
  if (!placement.anyDrawn()) throw ImportError::noGlyphs();
  placement.setBearings();
  result.document.touch();
  return result;
}

}  // namespace

Result read(std::string_view givenText, std::string_view fallbackName) { return layOut(parse(givenText), fallbackName); }

}  // namespace kadrill::BDFReader
