#pragma once
// Which glyph comes before and after the edited one, and what the navigator's buttons say. A
// character missing from the order stands at position 0: it has no previous glyph, its next is
// the order's second entry, and its position reads 1.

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

    // The place at a known position (0 for a character missing from the order).
    static Place at(const std::vector<std::string>& order, std::size_t position, std::string character);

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

  // The index of the first entry equal to the character, or 0 when there is none.
  std::size_t position() const;
  Place place() const { return Place::at(order, position(), character); }
  std::optional<std::string> previousCharacter() const;
  std::optional<std::string> nextCharacter() const;
  // The entry a step of `offset` reaches; nothing past either end.
  std::optional<std::string> stepTarget(int offset) const;

  std::string previousHelp() const { return place().previousHelp(); }
  std::string previousAccessibilityLabel() const { return place().previousAccessibilityLabel(); }
  std::string nextHelp() const { return place().nextHelp(); }
  std::string nextAccessibilityLabel() const { return place().nextAccessibilityLabel(); }
  std::string positionLabel() const { return place().positionLabel(); }
  std::string positionAccessibilityLabel() const { return place().positionAccessibilityLabel(); }
  static constexpr const char* jumpHelp = "Jump to a glyph \u00B7 Ctrl+G";
};

}  // namespace kadrill
