/*
 * Turns two states of a font into the short items of a version's summary. changes() compares the
 * documents field by field and words its items from the current state, showing the earlier value
 * as well for the coverage. glyphItem() gathers the differing glyphs, sameEntries() compares the
 * maps keyed by text, and the measures pass through formatNumber(), which rounds decimal digits
 * and not the binary value. joined() makes one line of the finished list. Nothing is kept between
 * calls.
 */
#include "library/version_summary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "model/document_difference.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill::VersionSummary {
namespace {

std::string_view styleLabel(SilhouetteStyle style) {
  switch (style) {
    case SilhouetteStyle::round:
      return "Round";
    case SilhouetteStyle::chamfer:
      return "Chamfer";
    case SilhouetteStyle::softChamfer:
      return "Soft";
  }
  return "";
}

// Same keys (canonically) and equal values. The maps are ordered canonically, so equal maps walk
// in step; the stored spellings of a key may still differ between two documents.
template <typename Value>
bool sameEntries(const TextKeyedMap<Value>& a, const TextKeyedMap<Value>& b) {
  // The loop below tests only the left iterator against its end, so maps of unequal size must
  // leave here, or the right one could run past its last entry.
  if (a.size() != b.size()) return false;
  for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
    if (!Unicode::canonicallyEqual(left->first, right->first) || !(left->second == right->second)) return false;
  }
  return true;
}

// The count covers every differing key while the list stops at four: two keys give "2 glyphs (A,
// B)", five give "5 glyphs (A, B, C, D …)". An empty result tells changes() to add no item.
std::string glyphItem(const PixelFontDocument& previous, const PixelFontDocument& current) {
  // Walks only where the two tables do not share storage: a version and the edits after it cost
  // what changed, not the font's size.
  std::vector<std::string> keys = differingGlyphKeys(previous.glyphs, current.glyphs);
  if (keys.empty()) return {};
  // Sorted before the cut to four, so that the keys named are the first in canonical order,
  // whatever order the difference came in.
  std::sort(keys.begin(), keys.end(), Unicode::CanonicalLess{});
  std::string listed;
  for (std::size_t index = 0; index < keys.size() && index < 4; ++index) {
    if (index > 0) listed += ", ";
    listed += Unicode::visibleKey(keys[index]);
  }
  return std::to_string(keys.size()) + (keys.size() == 1 ? " glyph (" : " glyphs (") + listed + (keys.size() <= 4 ? ")" : " \u2026)");
}

}  // namespace

std::vector<std::string> changes(const std::optional<PixelFontDocument>& previousDocument, const PixelFontDocument& current) {
  if (!previousDocument) return {firstVersion};
  const PixelFontDocument& previous = *previousDocument;
  std::vector<std::string> items;
  if (std::string glyphs = glyphItem(previous, current); !glyphs.empty()) items.push_back(std::move(glyphs));
  if (!Unicode::canonicallyEqual(previous.name, current.name)) items.push_back("Name: " + current.name);
  if (previous.gridWidth != current.gridWidth || previous.gridHeight != current.gridHeight) {
    items.push_back("Grid " + std::to_string(current.gridWidth) + "x" + std::to_string(current.gridHeight));
  }
  if (previous.pixelShape != current.pixelShape) items.push_back("Pixel shape: " + std::string(pixelShapeKindTitle(current.pixelShape)));
  if (previous.pixelCoverage != current.pixelCoverage) {
    items.push_back("Coverage " + formatNumber(previous.pixelCoverage) + " \u2192 " + formatNumber(current.pixelCoverage));
  }
  if (previous.silhouetteRadius != current.silhouetteRadius) {
    items.push_back(current.silhouetteRadius > 0 ? "Glyph corners " + formatNumber(current.silhouetteRadius) : "Glyph corners off");
  }
  // Compared apart from the radius, so an edit of both gives two items.
  if (previous.silhouetteStyle != current.silhouetteStyle) {
    items.push_back("Glyph corners: " + std::string(styleLabel(current.silhouetteStyle)));
  }
  if (previous.outlineWidth != current.outlineWidth) {
    items.push_back(current.outlineWidth > 0 ? "Outline " + formatNumber(current.outlineWidth) : "Outline off");
  }
  if (previous.rowBoundaryShifts != current.rowBoundaryShifts) {
    // An empty vector and one holding only zeros both read as off, so the values decide the
    // wording and not the length.
    const bool shifted = std::any_of(current.rowBoundaryShifts.begin(), current.rowBoundaryShifts.end(), [](double s) { return s != 0; });
    items.push_back(shifted ? "Row shifts changed" : "Row shifts off");
  }
  if (previous.columnGaps != current.columnGaps || previous.rowGaps != current.rowGaps) {
    items.push_back(current.hasGaps() ? "Gaps changed" : "Gaps removed");
  }
  if (previous.columnWeights != current.columnWeights || previous.rowWeights != current.rowWeights) items.push_back("Grid shape changed");
  if (previous.trackingQuarters != current.trackingQuarters || previous.spaceWidth != current.spaceWidth) {
    items.push_back("Metrics changed");
  }
  if (!sameEntries(previous.kerningQuarters, current.kerningQuarters) || previous.kerningClassPairs != current.kerningClassPairs ||
      previous.kerningGroups != current.kerningGroups) {
    items.push_back("Kerning changed");
  }
  if (!sameEntries(previous.italicGlyphs, current.italicGlyphs)) items.push_back("Italic changed");
  return items;
}

std::string joined(const std::vector<std::string>& items) {
  if (items.empty()) return noChange;
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

std::string formatNumber(double value) {
  // NaN and infinity have no digits to take apart, so both leave before the scan.
  if (std::isnan(value)) return "NaN";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "\u221E";

  // The shortest decimal that reads back as the value ("0.125", "1.5e-07", "1e+300"), taken
  // apart into its digits and the number of them before the decimal point.
  const std::string text = Numbers::shortest(std::fabs(value));
  std::string digits;
  std::ptrdiff_t pointAt = -1;
  std::ptrdiff_t exponent = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char c = text[index];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.') {
      pointAt = static_cast<std::ptrdiff_t>(digits.size());
    } else if (c == 'e' || c == 'E') {
      exponent = static_cast<std::ptrdiff_t>(Numbers::parseInt(std::string_view(text).substr(index + 1)).value_or(0));
      break;
    }
  }
  if (pointAt < 0) pointAt = static_cast<std::ptrdiff_t>(digits.size());
  // An exponent only moves the point: "1.5e-07" has the digits "15" and pointAt 1, which becomes
  // -6.
  pointAt += exponent;
  // At least one integer digit and two fraction digits, padding with zeros.
  if (pointAt < 1) {
    // With pointAt at -6, seven zeros go in front, giving "000000015" and one integer digit.
    digits.insert(0, static_cast<std::size_t>(1 - pointAt), '0');
    pointAt = 1;
  }
  const auto keep = static_cast<std::size_t>(pointAt + 2);
  if (digits.size() < keep) digits.append(keep - digits.size(), '0');

  // Round to two fraction digits, half to even.
  const std::string dropped = digits.substr(keep);
  digits.resize(keep);
  bool up = false;
  if (!dropped.empty()) {
    if (dropped[0] > '5') {
      up = true;
    } else if (dropped[0] == '5') {
      // Anything but zeros after the 5 lies beyond the half and rounds up. An exact half goes up
      // only from an odd digit: 0.375 gives 0.38, while 0.125 stays at 0.12.
      const bool beyondHalf = dropped.find_first_not_of('0', 1) != std::string::npos;
      up = beyondHalf || (digits.back() - '0') % 2 == 1;
    }
  }
  if (up) {
    // Carries leftwards through the nines. If the first digit was a nine too, a new 1 goes in
    // front and the point moves with it: 9.999 keeps "999", which becomes "1000" with pointAt 2,
    // so "10".
    std::size_t index = digits.size();
    while (index > 0) {
      --index;
      if (digits[index] == '9') {
        digits[index] = '0';
      } else {
        ++digits[index];
        break;
      }
      if (index == 0) {
        digits.insert(0, 1, '1');
        ++pointAt;
      }
    }
  }

  std::string integer = digits.substr(0, static_cast<std::size_t>(pointAt));
  std::string fraction = digits.substr(static_cast<std::size_t>(pointAt));
  // The bound of size - 1 leaves one digit when the integer part is all zeros, so 0.5 keeps its
  // leading 0.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return sign + integer + (fraction.empty() ? "" : "." + fraction);
}

}  // namespace kadrill::VersionSummary
