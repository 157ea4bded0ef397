#include "editor/screen/glyph_navigation.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill {

namespace {

std::optional<std::string> entryAt(const std::vector<std::string>& order, std::ptrdiff_t index) {
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(order.size())) return std::nullopt;
  return order[static_cast<std::size_t>(index)];
}

}  // namespace

GlyphNavigation::Place GlyphNavigation::place() const {
  const auto at = std::find(order.begin(), order.end(), character);
  if (at == order.end()) return Place::outside(order, order.size(), character);
  return Place::at(order, static_cast<std::size_t>(at - order.begin()), character);
}

GlyphNavigation::Place GlyphNavigation::Place::at(const std::vector<std::string>& order, std::size_t position, std::string character) {
  const auto index = static_cast<std::ptrdiff_t>(position);
  return Place{std::move(character), position, order.size(), entryAt(order, index - 1), entryAt(order, index + 1)};
}

GlyphNavigation::Place GlyphNavigation::Place::outside(const std::vector<std::string>& order, std::size_t before, std::string character) {
  // Counted in, at its place: the entries from `before` on stand one further than their index.
  const auto index = static_cast<std::ptrdiff_t>(before);
  return Place{std::move(character), before, order.size() + 1, entryAt(order, index - 1), entryAt(order, index)};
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
