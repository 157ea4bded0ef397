#pragma once
// Accented letters derived from base letters that are already drawn: the dot of an i or j is
// taken away, room is found above the ink (below it for the cedilla), the letter is moved down
// when that gives the room, three accents fall back to a flatter mark, and the mark's pixels are
// stamped. deriveAccents runs this over a whole font and reports what it made and why it made
// nothing elsewhere.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill::FontAutomation {

enum class Accent { dieresis, acute, grave, circumflex, tilde, ring, cedilla };
inline constexpr std::array<Accent, 7> allAccents = {Accent::dieresis, Accent::acute, Accent::grave,  Accent::circumflex,
                                                     Accent::tilde,    Accent::ring,  Accent::cedilla};
std::string_view accentName(Accent accent);
std::optional<Accent> accentNamed(std::string_view name);

// The base letters an accent applies to and the letters it makes of them, position by position;
// both texts hold the same number of characters.
std::pair<std::string, std::string> accentedLetters(Accent accent);

// One pixel of a mark: dx from the first ink column of the base, dy from the mark's top row.
struct MarkOffset {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  bool operator==(const MarkOffset&) const = default;
};

// The mark's pixels over a base whose ink spans `span` columns beyond its first (last − first).
// The flat mark exists for acute, grave and ring only; asked of another accent it gives the
// normal mark. Points that coincide on narrow bases are listed once.
std::vector<MarkOffset> markPixels(std::int64_t span, bool flat, Accent accent);

// Clears the top row of the ink when it holds at most two ink cells and the row below it lies in
// the grid and is empty: the dot of an i or j. The top of an A, which touches the row below,
// stays. Cleared cells lose style, colour and the regions on them; cut bits stay.
void removeDetachedDot(PixelGrid& grid);

// The accented letter composed from the base at the document's grid height and descender, or
// absent when the grid has no room for the mark.
std::optional<PixelGrid> composeAccented(Accent accent, const PixelGrid& base, const PixelFontDocument& document);

// The accented letters of one run, each list in the order of the accents given and then of the
// letters within an accent.
struct AccentReport {
  std::vector<std::string> derived;       // composed and stored
  std::vector<std::string> alreadyDrawn;  // left alone: drawn already and overwriting is off
  std::vector<std::string> noRoom;        // the mark does not fit the grid
  std::vector<std::string> noBase;        // no base glyph with ink
  bool operator==(const AccentReport&) const = default;
};

// Composes the accented letters of every accent given from the upright glyphs and stores them
// with the document's glyph setter. Italic glyphs are not touched.
AccentReport deriveAccents(PixelFontDocument& document, const std::vector<Accent>& accents, bool overwrite);

}  // namespace kadrill::FontAutomation

template <>
struct std::hash<kadrill::FontAutomation::Accent> {
  std::size_t operator()(kadrill::FontAutomation::Accent accent) const noexcept {
    return std::hash<std::string_view>{}(kadrill::FontAutomation::accentName(accent));
  }
};
