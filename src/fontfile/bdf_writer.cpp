/*
 * Turns a font document into the text of a BDF font and names the glyphs whose drawing holds more
 * than a bitmap can carry. Scalars with a drawing or a blank advance become entries sorted by code
 * point, with a space added when none is drawn; each entry is then measured and printed as one
 * glyph block. The blocks are built before the header, because the header states the average
 * advance and the glyph count, and are appended after it. Both public entry points that take a
 * document share the same selection and the same loss check, so a preview of the losses agrees
 * with the written file.
 */
#include "fontfile/bdf_writer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/character_key.h"
#include "model/glyph_art.h"
#include "platform/bits.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill::BDFWriter {
namespace {

// Halves away from zero; far-away values saturate.
std::int64_t rounded(double value) { return Saturating::fromDouble(std::round(value)); }

std::string number(std::int64_t value) { return std::to_string(value); }

// A text fit for one line of the file: control characters and line or paragraph separators
// become spaces, so a name with a line break cannot split a property line.
std::string oneLine(std::string_view text) {
  std::string out;
  for (const char32_t scalar : Unicode::scalars(text)) {
    const Unicode::GeneralCategory category = Unicode::generalCategory(scalar);
    const bool breaks = category == Unicode::GeneralCategory::control || category == Unicode::GeneralCategory::lineSeparator ||
                        category == Unicode::GeneralCategory::paragraphSeparator;
    out += breaks ? std::string(" ") : Unicode::fromScalar(scalar);
  }
  return out;
}

// A property's text value: in double quotes, with every double quote inside written twice.
std::string propertyText(std::string_view text) {
  // Line breaks are removed by oneLine before the quotes are doubled, so the value stays on one
  // line: a"b comes out as "a""b". Going byte by byte is fine for UTF-8, where a quote byte is
  // never part of a longer sequence.
  std::string out = "\"";
  for (const char c : oneLine(text)) {
    out.push_back(c);
    if (c == '"') out.push_back(c);
  }
  return out + "\"";
}

// Owns copies of key and grid, because the blank entries get grids made on the spot that no
// document holds.
struct Entry {
  char32_t codePoint;
  std::string key;  // as stored
  PixelGrid grid;
};

// Names the glyph in each list of what BDF cannot hold that its drawing has.
void noteBdfLosses(const std::string& key, const PixelGrid& grid, Output& output) {
  // A glyph can land in several lists; regions count as shapes here.
  if (GlyphArt::hasShapes(grid) || !grid.regions.empty()) output.shapesLost.push_back(key);
  if (!grid.cuts.empty()) output.cutsLost.push_back(key);
  if (!grid.paths.empty()) output.pathsLost.push_back(key);
}

// A key without an entry has a bearing of 0, in quarters of a pixel.
std::int64_t quartersOf(const TextKeyedMap<std::int64_t>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? 0 : found->second;
}

}  // namespace

std::string glyphName(std::string_view key, char32_t codePoint) {
  const bool alphanumeric =
      (codePoint >= U'A' && codePoint <= U'Z') || (codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'0' && codePoint <= U'9');
  // The character of the code point is the key itself for every normalised key, and stays
  // ASCII even for a key stored in another spelling (the Kelvin sign for K).
  (void)key;
  if (alphanumeric) return std::string(1, static_cast<char>(codePoint));
  // Four digits are the minimum: U+00E9 gives uni00E9, while U+1F600 gives uni1F600.
  return Numbers::format("uni%04X", static_cast<unsigned>(codePoint));
}

std::string bitmapRow(const PixelGrid& grid, std::int64_t y, std::int64_t x0, std::int64_t n) {
  if (n < 1) return {};
  // Rounds up to whole bytes, so 10 pixels take 2 bytes and the unused low bits stay 0.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((n + 7) / 8), 0);
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t x = Saturating::add(x0, i);
    // Pixel i sets bit 7 - i % 8 of byte i / 8; with n = 10, ink at pixels 0 and 9 gives 80 40. A
    // column or row outside the grid counts as blank.
    if (grid.isInside(x, y) && grid.isInk(x, y)) bytes[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
  return out;
}

namespace {

// Drawn glyphs whose key is one scalar, by code point (ties in the document's order).
struct DrawnScalar {
  // The key and grid pointers refer into the document's glyph map, so the document must outlive
  // the list and stay unchanged meanwhile.
  char32_t codePoint;
  const std::string* key;
  const PixelGrid* grid;
};
std::vector<DrawnScalar> drawnScalars(const PixelFontDocument& document) {
  std::vector<DrawnScalar> drawn;
  for (const auto& [key, grid] : document.glyphs) {
    if (const std::optional<char32_t> scalar = CharacterKey::characterMapScalar(key, grid)) drawn.push_back({*scalar, &key, &grid});
  }
  std::stable_sort(drawn.begin(), drawn.end(), [](const DrawnScalar& a, const DrawnScalar& b) { return a.codePoint < b.codePoint; });
  return drawn;
}

}  // namespace

Output losses(const PixelFontDocument& document) {
  // The glyphs write() writes, in its order; the blank space it may add loses nothing.
  Output output;
  // The text of the output stays empty; just the loss lists are filled.
  for (const DrawnScalar& glyph : drawnScalars(document)) noteBdfLosses(*glyph.key, *glyph.grid, output);
  return output;
}

Output write(const PixelFontDocument& document) {
  const std::int64_t pixelSize = document.gridHeight;
  const std::int64_t descent = document.descenderRows;
  const std::int64_t ascent = pixelSize - descent;
  const std::int64_t gridWidth = document.gridWidth;
  const std::string family = document.name.empty() ? std::string("Kadrill") : document.name;
  const bool monospaced = document.monospaced;

  // Drawn glyphs whose key is one scalar, by code point, the blank characters the font keeps for
  // their advance, and a blank space unless one is drawn.
  std::vector<Entry> entries;
  for (const DrawnScalar& glyph : drawnScalars(document)) entries.push_back(Entry{glyph.codePoint, *glyph.key, *glyph.grid});
  bool hasBlanks = false;
  for (const auto& [key, grid] : document.glyphs) {
    // The space is skipped because its advance comes from the document's space width, not from
    // bearings; it is added further down.
    if (const std::optional<char32_t> scalar = CharacterKey::blankCharacterScalar(key, grid); scalar && *scalar != U' ') {
      entries.push_back(Entry{*scalar, key, PixelGrid(gridWidth, pixelSize)});
      hasBlanks = true;
    }
  }
  if (hasBlanks) {
    // The blanks were appended after the sorted drawn glyphs, so the order has to be restored
    // before the binary search below relies on it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.codePoint == U' '; })) {
    const auto after = std::upper_bound(entries.begin(), entries.end(), U' ', [](char32_t c, const Entry& e) { return c < e.codePoint; });
    // Inserting at the upper bound keeps the code point order. It also means there is at least one
    // entry, so the average below never divides by zero, and DEFAULT_CHAR 32 names a glyph that
    // exists.
    entries.insert(after, Entry{U' ', " ", PixelGrid(gridWidth, pixelSize)});
  }

  const auto advanceOf = [&](const Entry& entry, const std::optional<InkBounds>& bounds) -> std::int64_t {
    // Every glyph gets the same advance, blanks and the space included: a grid width of 8 with 2
    // quarters of tracking gives 8 + 1 = 9, as the half rounds away from zero.
    if (monospaced) return std::max<std::int64_t>(0, rounded(static_cast<double>(document.trackingQuarters) / 4) + gridWidth);
    if (bounds) {
      const double inkWidth = static_cast<double>(bounds->maxX - bounds->minX + 1);
      // Summed in quarters and rounded once. Ink 5 wide with bearings of 2 and 2 quarters gives 24
      // / 4 = 6; rounding each bearing by itself would give 7.
      const double quarters = inkWidth * 4 + static_cast<double>(document.trackingQuarters) +
                              static_cast<double>(quartersOf(document.leftBearingQuarters, entry.key)) +
                              static_cast<double>(quartersOf(document.rightBearingQuarters, entry.key));
      return std::max<std::int64_t>(1, rounded(quarters / 4));
    }
    if (entry.codePoint != U' ') {
      // A blank character: its two bearings and the tracking, as its advance in the font file.
      const double quarters = static_cast<double>(document.trackingQuarters) +
                              static_cast<double>(quartersOf(document.leftBearingQuarters, entry.key)) +
                              static_cast<double>(quartersOf(document.rightBearingQuarters, entry.key));
      // Unlike an inked glyph, a blank may have an advance of 0.
      return std::max<std::int64_t>(0, rounded(quarters / 4));
    }
    return std::max<std::int64_t>(1, document.spaceWidth);
  };

  Output output;
  std::string glyphBlocks;
  double advanceSum = 0;
  for (const Entry& entry : entries) {
    const PixelGrid& grid = entry.grid;
    noteBdfLosses(entry.key, grid, output);

    const std::optional<InkBounds> bounds = grid.inkBounds();
    // Without ink all four values are 0, which leads to the one-pixel box and the single empty row
    // below.
    const std::int64_t minX = bounds ? bounds->minX : 0;
    const std::int64_t minY = bounds ? bounds->minY : 0;
    const std::int64_t inkWidth = bounds ? bounds->maxX - bounds->minX + 1 : 0;
    const std::int64_t inkHeight = bounds ? bounds->maxY - bounds->minY + 1 : 0;
    const std::int64_t advance = advanceOf(entry, bounds);
    advanceSum += static_cast<double>(advance);
    // The advance in thousandths of the pixel size: 6 pixels at size 16 give 375.
    const std::int64_t scalableWidth = rounded(static_cast<double>(advance) * 1000 / static_cast<double>(pixelSize));
    // In a fixed-width font the ink keeps its column in the cell. In a proportional one its column
    // in the grid has no meaning, and the left bearing places it.
    const std::int64_t offsetX = monospaced ? minX : rounded(static_cast<double>(quartersOf(document.leftBearingQuarters, entry.key)) / 4);
    // Grid rows count downwards while BDF measures the box's bottom edge upwards from the
    // baseline. With an ascent of 12 and ink in rows 5 to 13, the result is 12 - 14 = -2, two rows
    // below the baseline.
    const std::int64_t offsetY = ascent - (minY + inkHeight);

    glyphBlocks += "STARTCHAR " + glyphName(entry.key, entry.codePoint) + "\n";
    glyphBlocks += "ENCODING " + number(entry.codePoint) + "\n";
    glyphBlocks += "SWIDTH " + number(scalableWidth) + " 0\n";
    glyphBlocks += "DWIDTH " + number(advance) + " 0\n";
    glyphBlocks += "BBX " + number(std::max<std::int64_t>(inkWidth, 1)) + " " + number(std::max<std::int64_t>(inkHeight, 1)) + " " +
                   number(offsetX) + " " + number(offsetY) + "\n";
    glyphBlocks += "BITMAP\n";
    if (inkWidth >= 1 && inkHeight >= 1) {
      // Rows run from top to bottom and start at the leftmost ink column, so their number and
      // width match the BBX line.
      for (std::int64_t y = minY; y <= bounds->maxY; ++y) glyphBlocks += bitmapRow(grid, y, minX, inkWidth) + "\n";
    } else {
      // The one row that the 1 by 1 box of a glyph without ink calls for.
      glyphBlocks += "00\n";
    }
    glyphBlocks += "ENDCHAR\n";
  }
  // In tenths of a pixel: advances of 6 and 7 average 6.5 and are written as 65.
  const std::int64_t averageWidth = rounded(advanceSum / static_cast<double>(entries.size()) * 10);
  const std::string spacing = monospaced ? "C" : "P";

  std::string xlfdFamily = oneLine(family);
  // Hyphens separate the fields of the FONT line, so one inside the family name would shift all
  // later fields. The FAMILY_NAME property keeps them.
  std::replace(xlfdFamily.begin(), xlfdFamily.end(), '-', ' ');

  std::vector<std::string> properties = {
      "FAMILY_NAME " + propertyText(family),
      "WEIGHT_NAME " + propertyText("Medium"),
      "SLANT " + propertyText("R"),
      "SETWIDTH_NAME " + propertyText("Normal"),
      "SPACING " + propertyText(spacing),
      "CHARSET_REGISTRY " + propertyText("ISO10646"),
      "CHARSET_ENCODING " + propertyText("1"),
      "PIXEL_SIZE " + number(pixelSize),
      "POINT_SIZE " + number(10 * pixelSize),
      "RESOLUTION_X 75",
      "RESOLUTION_Y 75",
      "AVERAGE_WIDTH " + number(averageWidth),
      "FONT_ASCENT " + number(ascent),
      "FONT_DESCENT " + number(descent),
      "DEFAULT_CHAR 32",
  };
  // Optional properties must join the list before the header is written, as STARTPROPERTIES states
  // the list's size.
  if (!document.copyrightNotice.empty()) properties.push_back("COPYRIGHT " + propertyText(document.copyrightNotice));
  // The licence goes where BDF keeps it, as the import takes it from there.
  if (!document.license.empty()) properties.push_back("NOTICE " + propertyText(document.license));
  if (!document.designer.empty()) properties.push_back("FOUNDRY " + propertyText(document.designer));

  std::string& text = output.text;
  text += "STARTFONT 2.1\n";
  text += "FONT -KadrillLab-" + xlfdFamily + "-Medium-R-Normal--" + number(pixelSize) + "-" + number(10 * pixelSize) + "-75-75-" + spacing +
          "-" + number(averageWidth) + "-ISO10646-1\n";
  text += "SIZE " + number(pixelSize) + " 75 75\n";
  // The box spans the whole grid, with its bottom edge below the baseline by the descent: an 8 by
  // 16 grid with a descent of 3 gives "8 16 0 -3".
  text += "FONTBOUNDINGBOX " + number(gridWidth) + " " + number(pixelSize) + " 0 " + number(-descent) + "\n";
  text += "STARTPROPERTIES " + number(static_cast<std::int64_t>(properties.size())) + "\n";
  for (const std::string& property : properties) text += property + "\n";
  text += "ENDPROPERTIES\n";
  text += "CHARS " + number(static_cast<std::int64_t>(entries.size())) + "\n";
  text += glyphBlocks;
  text += "ENDFONT\n";
  return output;
}

}  // namespace kadrill::BDFWriter
