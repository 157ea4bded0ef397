// 'OS/2' — OS/2 and Windows metrics, version 4 (96 bytes): average width, weight and width
// class, sub- and superscript and strikeout geometry, PANOSE, the Unicode and code-page coverage,
// the vendor, style flags, character range, typographic and Windows line metrics, x-height and
// cap height.

#include <algorithm>
#include <cmath>

#include "fontfile/byte_writer.h"
#include "fontfile/field_limits.h"
#include "fontfile/true_type_builder.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

// The Unicode blocks whose bit is set when any of their code points is mapped.
struct UnicodeRangeRow {
  int bit;
  char32_t first;
  char32_t last;
};
constexpr UnicodeRangeRow unicodeRangeTable[] = {
    {0, 0x0000, 0x007F},   // Basic Latin
    {1, 0x0080, 0x00FF},   // Latin-1 Supplement
    {2, 0x0100, 0x017F},   // Latin Extended-A
    {3, 0x0180, 0x024F},   // Latin Extended-B
    {7, 0x0370, 0x03FF},   // Greek and Coptic
    {9, 0x0400, 0x052F},   // Cyrillic and Cyrillic Supplement
    {31, 0x2000, 0x206F},  // General Punctuation
    {33, 0x20A0, 0x20CF},  // Currency Symbols
    {37, 0x2190, 0x21FF},  // Arrows
    {38, 0x2200, 0x22FF},  // Mathematical Operators
};

// A code page counts as supported when this share of its letters is mapped.
constexpr double codePageShare = 0.95;

struct OS2Table {
  std::uint16_t version = 4;                             // table version 4: 96 bytes
  std::int16_t xAvgCharWidth = 0;                        // mean advance of the glyphs after .notdef
  std::uint16_t usWeightClass = 0;                       // 100 thin … 900 black
  std::uint16_t usWidthClass = 0;                        // 1 ultra-condensed … 9 ultra-expanded
  std::uint16_t fsType = 0;                              // embedding licence flags
  std::int16_t ySubscriptXSize = 0;                      // subscript em width
  std::int16_t ySubscriptYSize = 0;                      // subscript em height
  std::int16_t ySubscriptXOffset = 0;                    // subscript shift to the right
  std::int16_t ySubscriptYOffset = 0;                    // subscript drop below the baseline
  std::int16_t ySuperscriptXSize = 0;                    // superscript em width
  std::int16_t ySuperscriptYSize = 0;                    // superscript em height
  std::int16_t ySuperscriptXOffset = 0;                  // superscript shift to the right
  std::int16_t ySuperscriptYOffset = 0;                  // superscript rise above the baseline
  std::int16_t yStrikeoutSize = 0;                       // strikeout stroke thickness
  std::int16_t yStrikeoutPosition = 0;                   // strikeout top above the baseline
  std::int16_t sFamilyClass = 0;                         // IBM font class and subclass
  std::array<std::uint8_t, 10> panose{};                 // PANOSE classification digits
  std::array<std::uint32_t, 4> ulUnicodeRange{};         // ulUnicodeRange1 … 4: Unicode blocks covered
  std::array<char, 4> achVendID = {' ', ' ', ' ', ' '};  // vendor tag
  std::uint16_t fsSelection = 0;                         // style flags
  std::uint16_t usFirstCharIndex = 0;                    // smallest mapped code point
  std::uint16_t usLastCharIndex = 0;                     // largest mapped code point in the BMP
  std::int16_t sTypoAscender = 0;                        // typographic ascender
  std::int16_t sTypoDescender = 0;                       // typographic descender, negative below the baseline
  std::int16_t sTypoLineGap = 0;                         // typographic line gap
  std::uint16_t usWinAscent = 0;                         // Windows clipping height above the baseline
  std::uint16_t usWinDescent = 0;                        // Windows clipping depth below the baseline
  std::uint32_t ulCodePageRange1 = 0;                    // code pages 0–31 supported
  std::uint32_t ulCodePageRange2 = 0;                    // code pages 32–63 supported
  std::int16_t sxHeight = 0;                             // height of the lower-case x
  std::int16_t sCapHeight = 0;                           // height of the capital H
  std::uint16_t usDefaultChar = 0;                       // glyph for characters the font lacks
  std::uint16_t usBreakChar = 0;                         // the word-break character
  std::uint16_t usMaxContext = 0;                        // longest context of the layout lookups

  Bytes bytes() const {
    Bytes out;
    Data::appendBigEndianUInt16(out, version);
    Data::appendBigEndianInt16(out, xAvgCharWidth);
    Data::appendBigEndianUInt16(out, usWeightClass);
    Data::appendBigEndianUInt16(out, usWidthClass);
    Data::appendBigEndianUInt16(out, fsType);
    Data::appendBigEndianInt16(out, ySubscriptXSize);
    Data::appendBigEndianInt16(out, ySubscriptYSize);
    Data::appendBigEndianInt16(out, ySubscriptXOffset);
    Data::appendBigEndianInt16(out, ySubscriptYOffset);
    Data::appendBigEndianInt16(out, ySuperscriptXSize);
    Data::appendBigEndianInt16(out, ySuperscriptYSize);
    Data::appendBigEndianInt16(out, ySuperscriptXOffset);
    Data::appendBigEndianInt16(out, ySuperscriptYOffset);
    Data::appendBigEndianInt16(out, yStrikeoutSize);
    Data::appendBigEndianInt16(out, yStrikeoutPosition);
    Data::appendBigEndianInt16(out, sFamilyClass);
    out.insert(out.end(), panose.begin(), panose.end());
    for (std::uint32_t range : ulUnicodeRange) Data::appendBigEndianUInt32(out, range);
    Data::appendTag(out, std::string_view(achVendID.data(), achVendID.size()));
    Data::appendBigEndianUInt16(out, fsSelection);
    Data::appendBigEndianUInt16(out, usFirstCharIndex);
    Data::appendBigEndianUInt16(out, usLastCharIndex);
    Data::appendBigEndianInt16(out, sTypoAscender);
    Data::appendBigEndianInt16(out, sTypoDescender);
    Data::appendBigEndianInt16(out, sTypoLineGap);
    Data::appendBigEndianUInt16(out, usWinAscent);
    Data::appendBigEndianUInt16(out, usWinDescent);
    Data::appendBigEndianUInt32(out, ulCodePageRange1);
    Data::appendBigEndianUInt32(out, ulCodePageRange2);
    Data::appendBigEndianInt16(out, sxHeight);
    Data::appendBigEndianInt16(out, sCapHeight);
    Data::appendBigEndianUInt16(out, usDefaultChar);
    Data::appendBigEndianUInt16(out, usBreakChar);
    Data::appendBigEndianUInt16(out, usMaxContext);
    return out;
  }
};

std::int16_t metric(std::int64_t value) { return FieldLimits::int16(value, Limit::coordinates); }

std::int64_t entryAt(const std::vector<std::int64_t>& list, std::int64_t index) {
  if (list.empty()) return 0;
  return list[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(list.size()) - 1))];
}

}  // namespace

std::array<std::uint32_t, 4> TrueTypeBuilder::unicodeRangeBits(const std::vector<char32_t>& codePoints) {
  std::array<std::uint32_t, 4> ranges{};
  for (const UnicodeRangeRow& row : unicodeRangeTable) {
    const bool any = std::any_of(codePoints.begin(), codePoints.end(), [&row](char32_t c) { return c >= row.first && c <= row.last; });
    if (any) ranges[static_cast<std::size_t>(row.bit / 32)] |= std::uint32_t{1} << (row.bit % 32);
  }
  ranges[0] |= 1;  // Basic Latin, whatever is mapped: every font has the space
  return ranges;
}

bool TrueTypeBuilder::coversRange(char32_t first, char32_t last, const std::set<char32_t>& codePoints, double share) {
  if (last < first) return false;
  const auto covered = std::distance(codePoints.lower_bound(first), codePoints.upper_bound(last));
  const double size = static_cast<double>(last - first) + 1;
  return static_cast<double>(covered) / size >= share;
}

std::optional<std::int64_t> TrueTypeBuilder::inkHeight(std::string_view character, const std::vector<std::int64_t>& rowOffsets,
                                                       const std::vector<std::int64_t>& rowInkSizes) const {
  const auto found = doc.glyphs.find(character);
  if (found == doc.glyphs.end()) return std::nullopt;
  const auto bounds = found->second.inkBounds();
  if (!bounds) return std::nullopt;
  // The bottom edge of the lowest row above the descenders.
  const std::int64_t baseRow = doc.gridHeight - doc.descenderRows - 1;
  const std::int64_t baseline = entryAt(rowOffsets, baseRow) + entryAt(rowInkSizes, baseRow);
  return baseline - entryAt(rowOffsets, bounds->minY);
}

Bytes TrueTypeBuilder::writeOS2Table(const std::vector<WrittenFacts>& glyphs, const std::vector<CharacterMapEntry>& entries) const {
  // 1. Average width of every glyph but .notdef.
  std::int64_t averageWidth = 0;
  if (glyphs.size() > 1) {
    std::int64_t sum = 0;
    for (std::size_t id = 1; id < glyphs.size(); ++id) sum = Saturating::add(sum, glyphs[id].advance);
    averageWidth = sum / static_cast<std::int64_t>(glyphs.size() - 1);
  }
  // 2, 3. The mapped code points and their range.
  std::vector<char32_t> codePoints;
  for (const CharacterMapEntry& entry : entries) codePoints.push_back(entry.scalar);
  const std::set<char32_t> mapped(codePoints.begin(), codePoints.end());
  const char32_t firstChar = mapped.empty() ? U' ' : *mapped.begin();
  const char32_t lastChar = mapped.empty() ? U' ' : std::min<char32_t>(*mapped.rbegin(), 0xFFFF);
  // 4–6. Cap height and x-height measured on the drawn upright "H" and "x".
  const GridMetrics::Axis rows = GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, unitsPerCell());
  const std::int64_t capHeight = inkHeight("H", rows.offsets, rows.inkSizes).value_or(ascender());
  const std::int64_t xHeight = inkHeight("x", rows.offsets, rows.inkSizes).value_or(ascender() / 2);
  // 8. Code pages.
  std::uint32_t codePages = 0;
  if (coversRange(0x41, 0x5A, mapped, codePageShare) && coversRange(0x61, 0x7A, mapped, codePageShare)) codePages |= 1u << 0;  // Latin 1
  if (coversRange(0x410, 0x44F, mapped, codePageShare)) codePages |= 1u << 2;                                                  // Cyrillic
  if (coversRange(0x391, 0x3A9, mapped, codePageShare) && coversRange(0x3B1, 0x3C9, mapped, codePageShare)) codePages |= 1u << 3;  // Greek
  // 9. Style.
  const std::string style = styleName();
  const bool bold = !variable && (style == "Bold" || style == "Bold Italic");

  const std::int64_t em = unitsPerEm();
  const Bounds box = fontBoundingBox(glyphs);
  // Weights arrive as 100 to 900; anything else is kept as far as the field allows.
  const std::int64_t weightClass =
      variable ? 400 : (std::isfinite(weight) ? std::clamp<std::int64_t>(OutlineBuilder::roundHalfAway(weight), 0, UINT16_MAX) : 400);

  OS2Table os2;
  os2.xAvgCharWidth = metric(averageWidth);
  os2.usWeightClass = static_cast<std::uint16_t>(weightClass);
  os2.usWidthClass = 5;  // medium (normal)
  os2.fsType = 0;        // installable embedding
  os2.ySubscriptXSize = metric(em / 5);
  os2.ySubscriptYSize = metric(em / 5);
  os2.ySubscriptXOffset = 0;
  os2.ySubscriptYOffset = metric(descender());  // positive: below the baseline
  os2.ySuperscriptXSize = metric(em / 5);
  os2.ySuperscriptYSize = metric(em / 5);
  os2.ySuperscriptXOffset = 0;
  os2.ySuperscriptYOffset = metric(ascender() / 2);
  os2.yStrikeoutSize = metric(unitsPerCell());  // one grid unit thick
  os2.yStrikeoutPosition = metric(xHeight / 2);
  os2.sFamilyClass = 0;                   // no classification
  if (doc.monospaced) os2.panose[3] = 9;  // bProportion: monospaced; every other PANOSE digit "any"
  os2.ulUnicodeRange = unicodeRangeBits(codePoints);
  os2.achVendID = {'K', 'A', 'D', 'R'};
  os2.fsSelection = static_cast<std::uint16_t>((italic ? 0x0001 : 0)                  // bit 0 ITALIC
                                               | (bold ? 0x0020 : 0)                  // bit 5 BOLD
                                               | (style == "Regular" ? 0x0040 : 0));  // bit 6 REGULAR; USE_TYPO_METRICS never
  os2.usFirstCharIndex = static_cast<std::uint16_t>(std::min<char32_t>(firstChar, 0xFFFF));
  os2.usLastCharIndex = static_cast<std::uint16_t>(lastChar);
  os2.sTypoAscender = metric(ascender());
  os2.sTypoDescender = metric(-descender());
  os2.sTypoLineGap = metric(unitsPerCell());  // one grid unit between lines, as in hhea
  os2.usWinAscent = FieldLimits::uint16(std::max<std::int64_t>({ascender(), box.yMax, 0}), Limit::coordinates);
  os2.usWinDescent = FieldLimits::uint16(std::max<std::int64_t>({descender(), -box.yMin, 0}), Limit::coordinates);
  os2.ulCodePageRange1 = codePages;
  os2.ulCodePageRange2 = 0;
  os2.sxHeight = metric(xHeight);
  os2.sCapHeight = metric(capHeight);
  os2.usDefaultChar = 0;   // .notdef for characters the font lacks
  os2.usBreakChar = 0x20;  // the space
  os2.usMaxContext = 1;    // the context the layout lookups declare
  return os2.bytes();
}

}  // namespace kadrill
