// The sprite atlas: the font built in memory, each character measured and drawn from it by the
// text engine, packed in rows on the smallest square page that holds them, and the BMFont table.

#include "fontfile/atlas_builder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <unordered_map>
#include <utility>

#include "fontfile/true_type_builder.h"
#include "model/character_key.h"
#include "model/cli_error.h"
#include "model/grid_metrics.h"
#include "model/kerning_group.h"
#include "platform/memory_advice.h"
#include "platform/unicode.h"

namespace kadrill::AtlasBuilder {

namespace {

constexpr const char* defaultFamily = "Kadrill";
// The font's cell size for the `.fnt` metrics: the row layout at this many units per cell.
constexpr std::int64_t metricUnitsPerCell = 100;

std::int64_t roundHalfAway(double value) { return static_cast<std::int64_t>(std::llround(value)); }

std::string number(std::int64_t value) { return std::to_string(value); }

std::string largestPageText() { return number(largestPageSide) + " \u00D7 " + number(largestPageSide) + " pixels"; }

// The outline bounds of every glyph of a TrueType font, in font units, read from its glyph
// headers; a glyph without outline has none. Empty when the tables are missing or damaged.
struct FontUnitsBox {
  std::int64_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
struct GlyphBoxes {
  std::int64_t unitsPerEm = 0;
  std::vector<std::optional<FontUnitsBox>> boxes;
};

class BigEndian {
 public:
  explicit BigEndian(const Bytes& bytes) : bytes_(bytes) {}
  bool has(std::size_t offset, std::size_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
  std::uint32_t u16(std::size_t offset) const { return static_cast<std::uint32_t>(bytes_[offset] << 8 | bytes_[offset + 1]); }
  std::int64_t s16(std::size_t offset) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(offset))); }
  std::uint32_t u32(std::size_t offset) const { return u16(offset) << 16 | u16(offset + 2); }

 private:
  const Bytes& bytes_;
};

GlyphBoxes glyphBoxes(const Bytes& font) {
  const BigEndian read(font);
  if (!read.has(0, 12)) return {};
  struct Table {
    std::size_t offset = 0, length = 0;
    bool found = false;
  };
  Table head, maxp, loca, glyf;
  const std::uint32_t tableCount = read.u16(4);
  for (std::uint32_t index = 0; index < tableCount; ++index) {
    const std::size_t record = 12 + static_cast<std::size_t>(index) * 16;
    if (!read.has(record, 16)) return {};
    const std::string tag(font.begin() + static_cast<std::ptrdiff_t>(record), font.begin() + static_cast<std::ptrdiff_t>(record) + 4);
    Table table{read.u32(record + 8), read.u32(record + 12), true};
    if (!read.has(table.offset, table.length)) return {};
    if (tag == "head") head = table;
    if (tag == "maxp") maxp = table;
    if (tag == "loca") loca = table;
    if (tag == "glyf") glyf = table;
  }
  if (!head.found || !maxp.found || !loca.found || !glyf.found || head.length < 54 || maxp.length < 6) return {};
  GlyphBoxes result;
  result.unitsPerEm = read.u16(head.offset + 18);
  const bool longOffsets = read.s16(head.offset + 50) != 0;
  const std::size_t glyphCount = read.u16(maxp.offset + 4);
  if (loca.length < (glyphCount + 1) * (longOffsets ? 4 : 2)) return {};
  const auto locaEntry = [&](std::size_t index) -> std::size_t {
    return longOffsets ? read.u32(loca.offset + index * 4) : static_cast<std::size_t>(read.u16(loca.offset + index * 2)) * 2;
  };
  for (std::size_t index = 0; index < glyphCount; ++index) {
    const std::size_t start = locaEntry(index), end = locaEntry(index + 1);
    if (end <= start) {
      result.boxes.emplace_back();
      continue;
    }
    if (end > glyf.length || end - start < 10) return {};
    const std::size_t at = glyf.offset + start;
    result.boxes.push_back(FontUnitsBox{read.s16(at + 2), read.s16(at + 4), read.s16(at + 6), read.s16(at + 8)});
  }
  return result;
}

// The family with the style name, or with "-" and the style name, unless the style is Regular.
std::string withStyle(const std::string& base, const std::string& separator, const std::string& style) {
  return style == "Regular" ? base : base + separator + style;
}

// The row layout's two numbers the `.fnt` needs: the whole height and the top to the baseline.
struct RowMetrics {
  std::int64_t total = 0;
  std::int64_t topToBaseline = 0;
};

RowMetrics rowMetrics(const PixelFontDocument& document) {
  const GridMetrics::Axis rows = GridMetrics::axisLayout(document.rowWeights, document.rowGaps, metricUnitsPerCell);
  RowMetrics metrics;
  metrics.total = rows.offsets.empty() ? 0 : rows.offsets.back();
  const std::int64_t baselineRow = document.gridHeight - document.descenderRows;
  if (baselineRow < 1 || rows.inkSizes.empty()) {
    metrics.topToBaseline = rows.offsets.empty() ? 0 : rows.offsets.front();
  } else {
    const auto index = static_cast<std::size_t>(std::min<std::int64_t>(baselineRow, static_cast<std::int64_t>(rows.inkSizes.size())) - 1);
    metrics.topToBaseline = rows.offsets[index] + rows.inkSizes[index];
  }
  return metrics;
}

// The pairs of placed characters (as indices, in order, each once) that the kerning lookup could
// give a value other than 0: those the stored pairs and class pairs reach. Every other ordered
// pair of characters has no kerning, so the table need not ask about it.
std::vector<std::pair<std::size_t, std::size_t>> reachableKerningPairs(const std::vector<Placed>& placed,
                                                                       const KerningLookupTables& tables) {
  std::vector<std::pair<std::size_t, std::size_t>> reached;
  const auto addAll = [&reached](const std::vector<std::size_t>& lefts, const std::vector<std::size_t>& rights) {
    for (const std::size_t left : lefts)
      for (const std::size_t right : rights) reached.emplace_back(left, right);
  };

  // Plain pairs. The lookup finds the NFC of the two keys run together, and canonical
  // equivalents decompose to the same scalars: a pair key is reached only by two characters whose
  // decompositions together hold exactly the key's decomposed scalars. Characters are filed under
  // the smallest of their decomposed scalars.
  std::vector<std::vector<char32_t>> decomposed(placed.size());
  std::unordered_map<char32_t, std::vector<std::size_t>> bySmallestScalar;
  const bool anyPlainPair = std::any_of(tables.pairs.begin(), tables.pairs.end(), [](const auto& entry) { return entry.second != 0; });
  if (anyPlainPair) {
    for (std::size_t index = 0; index < placed.size(); ++index) {
      std::vector<char32_t> scalars = Unicode::scalars(Unicode::nfd(placed[index].character));
      std::sort(scalars.begin(), scalars.end());
      if (!scalars.empty()) bySmallestScalar[scalars.front()].push_back(index);
      decomposed[index] = std::move(scalars);
    }
  }
  for (const auto& [key, quarters] : tables.pairs) {
    if (quarters == 0) continue;
    std::vector<char32_t> scalars = Unicode::scalars(Unicode::nfd(key));
    std::sort(scalars.begin(), scalars.end());
    std::vector<std::size_t> parts;  // characters whose scalars all lie in the key's
    for (std::size_t at = 0; at < scalars.size(); ++at) {
      if (at > 0 && scalars[at] == scalars[at - 1]) continue;
      const auto filed = bySmallestScalar.find(scalars[at]);
      if (filed == bySmallestScalar.end()) continue;
      for (const std::size_t index : filed->second)
        if (std::includes(scalars.begin(), scalars.end(), decomposed[index].begin(), decomposed[index].end())) parts.push_back(index);
    }
    std::vector<char32_t> joined;
    for (const std::size_t left : parts) {
      for (const std::size_t right : parts) {
        if (decomposed[left].size() + decomposed[right].size() != scalars.size()) continue;
        joined.clear();
        std::merge(decomposed[left].begin(), decomposed[left].end(), decomposed[right].begin(), decomposed[right].end(),
                   std::back_inserter(joined));
        if (joined == scalars) reached.emplace_back(left, right);
      }
    }
  }

  // Class pairs: each side is a character's NFC key or a group that the character belongs to on
  // that side.
  if (!tables.classPairs.empty()) {
    std::unordered_map<std::string, std::vector<std::size_t>> byKey, byLeftGroup, byRightGroup;
    for (std::size_t index = 0; index < placed.size(); ++index) {
      std::string key = Unicode::nfc(placed[index].character);
      if (const auto group = tables.leftClasses.find(key); group != tables.leftClasses.end()) byLeftGroup[group->second].push_back(index);
      if (const auto group = tables.rightClasses.find(key); group != tables.rightClasses.end())
        byRightGroup[group->second].push_back(index);
      byKey[std::move(key)].push_back(index);
    }
    const auto filedUnder = [](const std::unordered_map<std::string, std::vector<std::size_t>>& files, const std::string& side) {
      const auto found = files.find(side);
      return found == files.end() ? std::vector<std::size_t>{} : found->second;
    };
    for (const auto& [key, quarters] : tables.classPairs) {
      // Every place the separator could split the key: a side may hold the separator itself.
      for (std::size_t at = key.find(classPairSeparator); at != std::string::npos; at = key.find(classPairSeparator, at + 1)) {
        const std::string leftSide = key.substr(0, at);
        const std::string rightSide = key.substr(at + classPairSeparator.size());
        std::vector<std::size_t> lefts = filedUnder(byKey, leftSide);
        const std::vector<std::size_t> leftMembers = filedUnder(byLeftGroup, leftSide);
        lefts.insert(lefts.end(), leftMembers.begin(), leftMembers.end());
        std::vector<std::size_t> rights = filedUnder(byKey, rightSide);
        const std::vector<std::size_t> rightMembers = filedUnder(byRightGroup, rightSide);
        rights.insert(rights.end(), rightMembers.begin(), rightMembers.end());
        addAll(lefts, rights);
      }
    }
  }

  std::sort(reached.begin(), reached.end());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  return reached;
}

}  // namespace

std::string sanitizedFileName(std::string_view text) {
  std::string replaced;
  for (const std::string& character : Unicode::graphemes(text)) {
    const std::vector<char32_t> scalars = Unicode::scalars(character);
    bool keep = false;
    if (!scalars.empty()) {
      const Unicode::GeneralCategory category = Unicode::generalCategory(scalars.front());
      using Category = Unicode::GeneralCategory;
      keep = category == Category::uppercaseLetter || category == Category::lowercaseLetter || category == Category::titlecaseLetter ||
             category == Category::modifierLetter || category == Category::otherLetter ||
             Unicode::numericType(scalars.front()) != Unicode::NumericType::none;
    }
    replaced += keep ? character : "-";
  }
  // One pass over non-overlapping pairs: a run of n hyphens becomes ⌈n / 2⌉.
  std::string result;
  for (std::size_t index = 0; index < replaced.size(); ++index) {
    result += replaced[index];
    if (replaced[index] == '-' && index + 1 < replaced.size() && replaced[index + 1] == '-') ++index;
  }
  return result;
}

std::string quotedValueText(std::string_view text) {
  std::vector<char32_t> scalars = Unicode::scalars(text);
  for (char32_t& scalar : scalars) {
    if (scalar == U'"')
      scalar = U'\'';
    else if (Unicode::generalCategory(scalar) == Unicode::GeneralCategory::control)
      scalar = U' ';
  }
  return Unicode::fromScalars(scalars);
}

TextEngine::FontFace loadFont(Bytes fontBytes, std::int64_t size) {
  if (const std::optional<std::string> missing = TextEngine::unavailable()) throw CLIError(*missing);
  std::optional<TextEngine::FontFace> face = TextEngine::FontFace::load(std::move(fontBytes));
  if (!face || !face->setPixelSize(static_cast<double>(size))) throw CLIError("The built file contains no font.");
  return std::move(*face);
}

namespace {
std::optional<InkBox> inkOf(const TextEngine::GlyphBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return std::nullopt;
  return InkBox{bitmap.left, bitmap.top, bitmap.width, bitmap.height};
}
}  // namespace

std::optional<InkBox> measureInk(std::uint16_t glyph, TextEngine::FontFace& font) {
  // The glyph's whole rendering with its origin on a whole pixel, trimmed to its ink: nothing of
  // a wide or deep glyph is cut off, and the page draws the very same pixels.
  return inkOf(font.renderGlyph(glyph, TextEngine::Rendering::aliased));
}

std::optional<std::int64_t> pack(std::vector<Placed>& placed, std::int64_t padding) {
  // Beyond the largest page nothing fits; checking here keeps every sum below far from overflow.
  if (padding < 0 || padding > largestPageSide) return std::nullopt;
  for (std::int64_t side = smallestPageSide; side <= largestPageSide; side *= 2) {
    std::int64_t x = padding, y = padding, rowHeight = 0;
    bool fits = true;
    for (Placed& character : placed) {
      if (character.width < 0 || character.height < 0 || character.width > side || character.height > side) {
        fits = false;
        break;
      }
      // A box of no size (the space, a blank character) needs no room: it stands where the next
      // box would go, inside the padding, and the row goes on as if it were not there.
      if (character.width == 0 && character.height == 0) {
        if (padding + padding > side) {
          fits = false;
          break;
        }
        character.x = std::min(x, side - padding);
        character.y = y;
        continue;
      }
      if (x + character.width + padding > side) {
        y += rowHeight + padding;
        rowHeight = 0;
        x = padding;
      }
      if (padding + character.width + padding > side || y + character.height + padding > side) {
        fits = false;
        break;
      }
      character.x = x;
      character.y = y;
      x += character.width + padding;
      rowHeight = std::max(rowHeight, character.height);
    }
    if (fits) return side;
  }
  return std::nullopt;
}

Bytes renderPage(const std::vector<Placed>& placed, TextEngine::FontFace& font, std::int64_t side,
                 const std::vector<TextEngine::GlyphBitmap>& drawn) {
  if (side < 1 || side > largestPageSide) throw CLIError("The drawing canvas could not be created.");
  // The page is drawn band by band as the PNG encoder takes its rows: a band is a run of rows
  // that character boxes overlap (one row of characters, as the packing lays them out), and each
  // character stays inside its own box. Only one band's pixels are held at a time, never the whole
  // page (64 MB at 4096 pixels).
  const auto width = static_cast<std::size_t>(side);
  std::vector<std::size_t> order(placed.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&placed](std::size_t a, std::size_t b) { return placed[a].y < placed[b].y; });
  std::vector<std::uint8_t> band;
  std::int64_t bandTop = 0, bandBottom = 0;  // the page rows the band holds
  std::size_t next = 0;                      // in `order`, the first character not drawn yet
  const std::int64_t ascent = roundHalfAway(font.ascent());
  TextEngine::GlyphBitmap rendered;

  // Draws the next character and those whose boxes overlap the rows it and they span.
  const auto drawBand = [&] {
    const std::int64_t top = placed[order[next]].y;
    std::int64_t bottom = top;
    std::size_t end = next;
    while (end < order.size() && (placed[order[end]].y == top || placed[order[end]].y < bottom)) {
      const Placed& character = placed[order[end]];
      if (character.width > 0 && character.height > 0) bottom = std::max(bottom, character.y + character.height);
      ++end;
    }
    bandTop = std::clamp<std::int64_t>(top, 0, side);
    bandBottom = std::clamp<std::int64_t>(bottom, bandTop, side);
    try {
      band.assign(width * static_cast<std::size_t>(bandBottom - bandTop) * 4, 0);  // transparent
    } catch (const std::bad_alloc&) {
      throw CLIError("The drawing canvas could not be created.");
    }
    for (std::size_t at = next; at < end; ++at) {
      const std::size_t index = order[at];
      const Placed& character = placed[index];
      if (character.width <= 0 || character.height <= 0) continue;
      if (index >= drawn.size()) rendered = font.renderGlyph(character.glyph, TextEngine::Rendering::aliased);
      const TextEngine::GlyphBitmap& bitmap = index < drawn.size() ? drawn[index] : rendered;
      // The pen, so that the ink's top-left corner lands on (x, y).
      const std::int64_t penX = character.x - character.xOffset;
      const std::int64_t baseline = character.y + ascent - character.yOffset;
      for (int row = 0; row < bitmap.height; ++row) {
        const std::int64_t y = baseline - bitmap.top + row;
        // Never outside the character's own box, so a neighbour is never drawn over.
        if (y < character.y || y >= character.y + character.height || y < 0 || y >= side) continue;
        for (int column = 0; column < bitmap.width; ++column) {
          const std::int64_t x = penX + bitmap.left + column;
          if (x < character.x || x >= character.x + character.width || x < 0 || x >= side) continue;
          if (bitmap.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(column)] <
              128)
            continue;
          std::uint8_t* pixel = band.data() + (static_cast<std::size_t>(y - bandTop) * width + static_cast<std::size_t>(x)) * 4;
          pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;  // opaque white
        }
      }
    }
    next = end;
  };

  try {
    Bytes png = Codec::encodePngRows(static_cast<int>(side), static_cast<int>(side), [&](int y, std::uint8_t* pixels) {
      while (next < order.size() && placed[order[next]].y <= y) drawBand();
      if (y >= bandTop && y < bandBottom) std::copy_n(band.data() + static_cast<std::size_t>(y - bandTop) * width * 4, width * 4, pixels);
    });
    if (png.empty()) throw CLIError("The PNG came out incomplete.");
    return png;
  } catch (const std::bad_alloc&) {
    throw CLIError("The PNG could not be written.");
  } catch (const std::runtime_error& error) {
    if (dynamic_cast<const CLIError*>(&error)) throw;
    throw CLIError("The PNG could not be written.");
  }
}

std::string fntText(const std::vector<Placed>& placed, const PixelFontDocument& document, std::string_view faceName, std::int64_t size,
                    std::int64_t side, std::string_view pageFileName, std::int64_t padding) {
  const RowMetrics rows = rowMetrics(document);
  const std::int64_t base =
      rows.total > 0 ? roundHalfAway(static_cast<double>(rows.topToBaseline) / static_cast<double>(rows.total) * static_cast<double>(size))
                     : 0;
  const auto quoted = [](std::string_view value) { return "\"" + quotedValueText(value) + "\""; };

  std::string text;
  text += "info face=" + quoted(faceName) + " size=" + number(size) + " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1" +
          " padding=0,0,0,0 spacing=" + number(padding) + "," + number(padding) + " outline=0\n";
  text += "common lineHeight=" + number(size) + " base=" + number(base) + " scaleW=" + number(side) + " scaleH=" + number(side) +
          " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
  text += "page id=0 file=" + quoted(pageFileName) + "\n";
  text += "chars count=" + number(static_cast<std::int64_t>(placed.size())) + "\n";
  for (const Placed& character : placed) {
    text += "char id=" + number(character.scalar) + " x=" + number(character.x) + " y=" + number(character.y) +
            " width=" + number(character.width) + " height=" + number(character.height) + " xoffset=" + number(character.xOffset) +
            " yoffset=" + number(character.yOffset) + " xadvance=" + number(character.advance) + " page=0 chnl=15\n";
  }

  // Every ordered pair, a character with itself included, in the order of the characters; only
  // whole-pixel amounts other than 0. The lookup is asked only about the pairs that the stored
  // pairs and class pairs can reach.
  std::string kernings;
  std::int64_t kerningCount = 0;
  const bool hasKerning = !document.kerningQuarters.empty() || !document.kerningClassPairs.empty();
  if (hasKerning && rows.total > 0) {
    const KerningLookupTables tables = document.kerningLookupTables();
    for (const auto& [leftIndex, rightIndex] : reachableKerningPairs(placed, tables)) {
      const Placed& left = placed[leftIndex];
      const Placed& right = placed[rightIndex];
      const std::int64_t quarters = KerningGroup::lookupKerning(left.character, right.character, tables);
      if (quarters == 0) continue;
      const std::int64_t amount = roundHalfAway(static_cast<double>(quarters) * 0.25 * static_cast<double>(metricUnitsPerCell) /
                                                static_cast<double>(rows.total) * static_cast<double>(size));
      if (amount == 0) continue;
      kernings += "kerning first=" + number(left.scalar) + " second=" + number(right.scalar) + " amount=" + number(amount) + "\n";
      ++kerningCount;
    }
  }
  text += "kernings count=" + number(kerningCount) + "\n";
  text += kernings;
  return text;
}

std::optional<std::int64_t> minimumSizeForWeight(const PixelFontDocument& document, double weight) {
  const double difference = std::fabs(document.coverage(weight) - document.coverage(400)) / 2;
  if (!(difference > 0.0001)) return std::nullopt;
  const GridMetrics::Axis rows = GridMetrics::axisLayout(document.rowWeights, document.rowGaps, metricUnitsPerCell);
  const double steps = std::ceil(0.5 / difference);
  return static_cast<std::int64_t>(steps) * static_cast<std::int64_t>(rows.inkSizes.size());
}

Atlas build(const PixelFontDocument& document, const std::optional<std::string>& familyName, double weight, std::int64_t size,
            std::int64_t padding, const FileNaming& naming) {
  // 1. Family.
  std::string family = familyName && !familyName->empty() ? *familyName : document.name;
  if (family.empty()) family = defaultFamily;
  // 2. Size and padding, before anything is built. A line taller than the largest page could
  // never be packed, and the canvases it would need run to gigabytes.
  if (size < 1) throw CLIError("The size must be greater than zero.");
  if (size > largestPageSide) throw CLIError("The size must be at most " + number(largestPageSide) + " pixels.");
  if (padding < 0) throw CLIError("The padding must not be negative.");
  // Half the largest page on each side leaves nothing between them; checked here, before any
  // sum with it could overflow or a too-large glyph could be blamed on the size.
  if (padding >= largestPageSide / 2)
    throw CLIError("A padding of " + number(padding) + " pixels leaves no room for the characters on the largest page of " +
                   largestPageText() + ".");
  // 3. Names.
  const std::string style = TrueTypeBuilder::weightName(weight);
  // Cut so that the longer of the two names fits where the files go.
  const std::string pageEnding = "_0.png";
  const std::string pageName =
      FileNames::fitted(naming.stem ? *naming.stem : withStyle(sanitizedFileName(family), "-", style), pageEnding, naming.maximumBytes);
  const std::string stem = pageName.substr(0, pageName.size() - pageEnding.size());

  // 4. The font at the weight: a heavier weight is more ink in each cell.
  TrueTypeBuilder builder{.doc = document,
                          .familyName = family,
                          .variable = false,
                          .connected = false,
                          .colorFallback = ColorFallback::allInk,
                          .colorLayer = std::nullopt,
                          .italic = false,
                          .weight = 400,
                          .testBuild = std::nullopt};
  if (std::isfinite(weight)) {
    builder.weight = std::clamp(weight, 100.0, 900.0);
    if (builder.weight != 400) builder.doc.pixelCoverage = document.coverage(builder.weight);
  }
  Bytes fontBytes = builder.build(FontFormat::ttf);
  // The build left its temporaries freed all through the threads' heaps.
  MemoryAdvice::releaseFreedMemory();

  // 5. The font at the line height, read from memory; the face takes the bytes over, so that a
  // large font is not held twice.
  const GlyphBoxes boxes = glyphBoxes(fontBytes);
  if (boxes.unitsPerEm <= 0) throw CLIError("The built file contains no font.");
  TextEngine::FontFace font = loadFont(std::move(fontBytes), size);
  const double pixelsPerUnit = static_cast<double>(size) / static_cast<double>(boxes.unitsPerEm);

  // 6. The drawn upright characters whose key is one scalar, then every character a text needs
  // that has nothing to draw: the space, which every font has, and the blank characters the font
  // keeps. They have their advance and a rectangle of no size, so that an engine sets the gap.
  std::vector<CharacterKey::MapEntry> entries;
  for (const auto& [key, grid] : document.glyphs) {
    if (auto entry = CharacterKey::characterMapEntry(key, grid)) entries.push_back(std::move(*entry));
  }
  if (entries.empty()) throw FontBuildError::noGlyphs();
  bool hasSpace = false;
  for (const auto& [key, grid] : document.glyphs) {
    if (const std::optional<char32_t> scalar = CharacterKey::blankCharacterScalar(key, grid)) entries.push_back({*scalar, key, grid});
  }
  for (const CharacterKey::MapEntry& entry : entries) hasSpace = hasSpace || entry.scalar == U' ';
  if (!hasSpace) entries.push_back({U' ', " ", PixelGrid()});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CharacterKey::MapEntry& a, const CharacterKey::MapEntry& b) { return a.scalar < b.scalar; });

  // 7. Ascent.
  const std::int64_t ascent = roundHalfAway(font.ascent());

  // 8. Measure each character in the font. Its rendering is kept for the page, which draws the
  // very same pixels, as long as all of them could fit on the largest page: beyond that the
  // characters cannot be packed and no page is drawn.
  std::vector<Placed> placed;
  std::vector<TextEngine::GlyphBitmap> drawn;
  std::int64_t drawnArea = 0;
  bool keepsDrawings = true;
  for (const CharacterKey::MapEntry& entry : entries) {
    // Two keys of one scalar would be one character twice; the first stands.
    if (!placed.empty() && placed.back().scalar == entry.scalar) continue;
    const std::uint16_t glyph = font.glyphIndex(entry.scalar);
    if (glyph == 0) continue;
    // The outline's bounds at the size, before anything is rendered: a glyph larger than the
    // largest page can never be placed, and rendering it could take gigabytes.
    if (glyph < boxes.boxes.size() && boxes.boxes[glyph]) {
      const FontUnitsBox& box = *boxes.boxes[glyph];
      const double width =
          std::ceil(static_cast<double>(box.xMax) * pixelsPerUnit) - std::floor(static_cast<double>(box.xMin) * pixelsPerUnit);
      const double height =
          std::ceil(static_cast<double>(box.yMax) * pixelsPerUnit) - std::floor(static_cast<double>(box.yMin) * pixelsPerUnit);
      const auto room = static_cast<double>(largestPageSide - 2 * padding);
      if (width > room || height > room) {
        const auto page = static_cast<double>(largestPageSide);
        if (width <= page && height <= page)  // it fits without the padding: the padding is at fault
          throw CLIError("With a padding of " + number(padding) + " pixels \u201C" + entry.key +
                         "\u201D does not fit on the largest page of " + largestPageText() + ".");
        throw CLIError("At this size \u201C" + entry.key + "\u201D does not fit on the largest page of " + largestPageText() + ".");
      }
    }
    Placed character;
    character.character = entry.key;
    character.scalar = static_cast<std::uint32_t>(entry.scalar);
    character.advance = roundHalfAway(font.advance(glyph));
    character.glyph = glyph;
    TextEngine::GlyphBitmap bitmap = font.renderGlyph(glyph, TextEngine::Rendering::aliased);
    if (const std::optional<InkBox> ink = inkOf(bitmap)) {
      character.width = ink->width;
      character.height = ink->height;
      character.xOffset = ink->left;
      character.yOffset = ascent - ink->top;
      drawnArea += ink->width * ink->height;
    }
    placed.push_back(std::move(character));
    if (keepsDrawings && drawnArea > largestPageSide * largestPageSide) {
      keepsDrawings = false;
      drawn = {};
    }
    if (keepsDrawings) drawn.push_back(std::move(bitmap));
  }
  // 9.
  if (placed.empty()) throw FontBuildError::noGlyphs();

  // 10. The page side.
  const std::optional<std::int64_t> side = pack(placed, padding);
  if (!side)
    throw CLIError("The characters do not fit on one page of " + largestPageText() + " at this size; choose a smaller size or padding.");

  // 11. The page.
  const std::string& imageName = pageName;
  Bytes image = renderPage(placed, font, *side, drawn);
  drawn = {};

  // 12. The table.
  const std::string faceName = withStyle(family, " ", style);
  const std::string descriptor = fntText(placed, document, faceName, size, *side, imageName, padding);

  // 13.
  Atlas atlas;
  atlas.descriptorName = stem + ".fnt";
  atlas.descriptor.assign(descriptor.begin(), descriptor.end());
  atlas.imageName = imageName;
  atlas.image = std::move(image);
  atlas.pageSize = *side;
  atlas.glyphCount = static_cast<std::int64_t>(placed.size());
  return atlas;
}

}  // namespace kadrill::AtlasBuilder
