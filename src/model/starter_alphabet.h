#pragma once
// The two built-in alphabets a font can start from.
//
// The starter table holds 77 small bitmaps (capitals and digits 5 × 7) that are placed on the
// baseline of any font; the starter font is made of them. The drawn alphabet holds 43 characters
// built from cell blocks, filled parallelogram paths, half-circle regions and edge cuts on a fixed
// canvas 10 cells wide with the capital height at 12 rows.
//
// Both tables are built once on first use (safe under concurrent first use) and read-only after.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/glyph_path.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

namespace StarterAlphabet {

// A small bitmap: rows top first, "X" is ink and every other character empty; a pattern is
// left-aligned, and `descent` of its rows hang below the baseline.
struct Pattern {
  std::vector<std::string> rows;
  std::int64_t descent = 0;
  bool operator==(const Pattern&) const = default;
};

// The starter table: A-Z, a-z, 0-9 and . , ! ? - : ; ' ( ) + = / _ and the double quote.
const std::map<std::string, Pattern>& patterns();

// Places pattern rows in an empty grid of the document's size: the bottom row lands on the
// baseline row (gridHeight − descenderRows − 1) lowered by min(descenderRows, descent); cells
// outside the grid are skipped. Shared by the starter table and the example tables.
PixelGrid placePattern(const std::vector<std::string>& rows, std::int64_t descent, const PixelFontDocument& document);

// The character's starter pattern placed in a grid of the document's size; absent when the
// exact text is not in the table.
std::optional<PixelGrid> glyph(std::string_view character, const PixelFontDocument& document);

// ---- drawing primitives of the drawn alphabet, in cells, row 0 at the top

// Inks every cell of columns x0…x1 and rows y0…y1 that lies inside the grid.
void fillBlock(PixelGrid& grid, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1);
// Adds one closed, filled path through the points; it is left out when it does not fit the grid.
void addStroke(PixelGrid& grid, const std::vector<GlyphPath::Point>& points);
// Sets the top-edge cut of each cell (x, y), x0 ≤ x ≤ x1, whose cell above is ink as well.
void cutTopEdges(PixelGrid& grid, std::int64_t y, std::int64_t x0, std::int64_t x1);
// Sets the left-edge cut of each cell (x, y), y0 ≤ y ≤ y1, whose left neighbour is ink as well.
void cutLeftEdges(PixelGrid& grid, std::int64_t x, std::int64_t y0, std::int64_t y1);

using Drawing = std::function<void(PixelGrid&)>;

// The drawn alphabet: A-Z, 0-9 and . , : ; ! - ?, each a drawing that changes a grid in place.
const std::map<std::string, Drawing>& drawers();

// Draws every character of the drawn alphabet into the document, each capital also under its
// small letter.
void applyDrawn(PixelFontDocument& document);

}  // namespace StarterAlphabet

namespace FontAutomation {

// A new 8 × 11 font with 2 descender rows holding the starter glyphs and the umlauts, every
// glyph centred.
PixelFontDocument starterFont(std::string name);

}  // namespace FontAutomation

}  // namespace kadrill
