#include "editor/screen/glyph_navigation.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill {

std::size_t GlyphNavigation::position() const {
  const auto at = std::find(order.begin(), order.end(), character);
  return at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
}

std::optional<std::string> GlyphNavigation::stepTarget(int offset) const {
  const auto target = static_cast<std::ptrdiff_t>(position()) + offset;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(order.size())) return std::nullopt;
  return order[static_cast<std::size_t>(target)];
}

std::optional<std::string> GlyphNavigation::previousCharacter() const { return stepTarget(-1); }
std::optional<std::string> GlyphNavigation::nextCharacter() const { return stepTarget(+1); }

std::string GlyphNavigation::previousAccessibilityLabel() const {
  const auto previous = previousCharacter();
  return previous ? "Previous glyph: " + Unicode::visibleKey(*previous) : "No previous glyph";
}

std::string GlyphNavigation::previousHelp() const {
  return previousCharacter() ? previousAccessibilityLabel() + " \u00B7 \u2190" : previousAccessibilityLabel();
}

std::string GlyphNavigation::nextAccessibilityLabel() const {
  const auto next = nextCharacter();
  return next ? "Next glyph: " + Unicode::visibleKey(*next) : "No next glyph";
}

std::string GlyphNavigation::nextHelp() const {
  return nextCharacter() ? nextAccessibilityLabel() + " \u00B7 \u2192" : nextAccessibilityLabel();
}

std::string GlyphNavigation::positionLabel() const { return std::to_string(position() + 1) + " / " + std::to_string(order.size()); }

std::string GlyphNavigation::positionAccessibilityLabel() const {
  return "Glyph " + Unicode::visibleKey(character) + ", " + std::to_string(position() + 1) + " of " + std::to_string(order.size()) +
         ". Jump to a glyph";
}

}  // namespace kadrill
