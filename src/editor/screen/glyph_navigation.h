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

  // The index of the first entry equal to the character, or 0 when there is none.
  std::size_t position() const;
  std::optional<std::string> previousCharacter() const;
  std::optional<std::string> nextCharacter() const;
  // The entry a step of `offset` reaches; nothing past either end.
  std::optional<std::string> stepTarget(int offset) const;

  // "Previous glyph: A · ←" or "No previous glyph"; the accessible label leaves the arrow out.
  std::string previousHelp() const;
  std::string previousAccessibilityLabel() const;
  std::string nextHelp() const;
  std::string nextAccessibilityLabel() const;
  // "3 / 26".
  std::string positionLabel() const;
  // "Glyph B, 2 of 26. Jump to a glyph".
  std::string positionAccessibilityLabel() const;
  static constexpr const char* jumpHelp = "Jump to a glyph \u00B7 Ctrl+G";
};

}  // namespace kadrill
