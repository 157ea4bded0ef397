/*
 * Finds where the edited character stands in the glyph order and words the navigator's texts from
 * that place. Each text is built from a Place alone, so a caller that holds one needs no further
 * search.
 */
#include "editor/screen/glyph_navigation.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill {

GlyphNavigation::Place GlyphNavigation::place() const {
  const auto at = std::find(order.begin(), order.end(), character);
  // The order's size as the place means after the last entry: with A, B, C and a missing X the
  // label reads "4 / 4", with C before it and nothing after.
  if (at == order.end()) return Place::outside(order, order.size(), character);
  return Place::at(order, static_cast<std::size_t>(at - order.begin()), character);
}

std::string GlyphNavigation::Place::previousAccessibilityLabel() const {
  return previous ? "Previous glyph: " + Unicode::visibleKey(*previous) : "No previous glyph";
}

std::string GlyphNavigation::Place::previousHelp() const {
  return previous ? previousAccessibilityLabel() + " \u00B7 \u2190" : previousAccessibilityLabel();
}

std::string GlyphNavigation::Place::nextAccessibilityLabel() const {
  return next ? "Next glyph: " + Unicode::visibleKey(*next) : "No next glyph";
}

std::string GlyphNavigation::Place::nextHelp() const {
  return next ? nextAccessibilityLabel() + " \u00B7 \u2192" : nextAccessibilityLabel();
}

std::string GlyphNavigation::Place::positionLabel() const { return std::to_string(position + 1) + " / " + std::to_string(count); }

std::string GlyphNavigation::Place::positionAccessibilityLabel() const {
  return "Glyph " + Unicode::visibleKey(character) + ", " + std::to_string(position + 1) + " of " + std::to_string(count) +
         ". Jump to a glyph";
}

}  // namespace kadrill
