#pragma once
// Which glyph comes before and after the edited one, and what the navigator's buttons say. A
// character missing from the order (a glyph the font listed for its key alone, just cleared) is
// still the one on screen: it stands where it was, between the neighbours it had, and is counted
// there, so the count reads as it did and the arrows step on from that place.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kadrill {

struct GlyphNavigation {
  std::vector<std::string> order;
  std::string character;

  // Where the character stands and its two neighbours: all the navigator's texts need, found
  // without a walk over the order when the position is known.
  struct Place {
    std::string character;
    std::size_t position = 0;
    std::size_t count = 0;
    std::optional<std::string> previous;
    std::optional<std::string> next;

    // The place of the entry at a known position (in a std::vector or a CharacterList).
    template <typename Order>
    static Place at(const Order& order, std::size_t position, std::string character) {
      return Place{std::move(character), position, order.size(), entryAt(order, position, -1), entryAt(order, position, 1)};
    }
    // The place of a character missing from the order that stands just before the entry at
    // `before` (the order's size: after the last).
    template <typename Order>
    static Place outside(const Order& order, std::size_t before, std::string character) {
      // Counted in, at its place: the entries from `before` on stand one further than their index.
      return Place{std::move(character), before, order.size() + 1, entryAt(order, before, -1), entryAt(order, before, 0)};
    }

    // "Previous glyph: A · ←" or "No previous glyph"; the accessible label leaves the arrow out.
    std::string previousHelp() const;
    std::string previousAccessibilityLabel() const;
    std::string nextHelp() const;
    std::string nextAccessibilityLabel() const;
    // "3 / 26".
    std::string positionLabel() const;
    // "Glyph B, 2 of 26. Jump to a glyph".
    std::string positionAccessibilityLabel() const;
  };

  // The place of the first entry equal to the character; a character missing from the order
  // stands after its last entry (a plain order knows no other place for it).
  Place place() const;
  std::optional<std::string> previousCharacter() const { return place().previous; }
  std::optional<std::string> nextCharacter() const { return place().next; }

  std::string previousHelp() const { return place().previousHelp(); }
  std::string previousAccessibilityLabel() const { return place().previousAccessibilityLabel(); }
  std::string nextHelp() const { return place().nextHelp(); }
  std::string nextAccessibilityLabel() const { return place().nextAccessibilityLabel(); }
  std::string positionLabel() const { return place().positionLabel(); }
  std::string positionAccessibilityLabel() const { return place().positionAccessibilityLabel(); }
  static constexpr const char* jumpHelp = "Jump to a glyph \u00B7 Ctrl+G";

 private:
  // The entry `offset` away from the index, if the order has one there.
  template <typename Order>
  static std::optional<std::string> entryAt(const Order& order, std::size_t index, int offset) {
    if (offset < 0 && index < static_cast<std::size_t>(-offset)) return std::nullopt;
    const std::size_t at = offset < 0 ? index - static_cast<std::size_t>(-offset) : index + static_cast<std::size_t>(offset);
    if (at >= order.size()) return std::nullopt;
    return order[at];
  }
};

}  // namespace kadrill
