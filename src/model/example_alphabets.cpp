/*
 * Builds a set of ready-made font documents entirely in code, and holds the corner-cutting
 * treatment that one of them uses. Glyphs come from the starter alphabet, from the drawn alphabet,
 * or from two tables of text patterns in which X is an inked cell and each space starts a new row.
 * A pattern table is turned into a map on first use, its entries are placed on the grid of a given
 * document, and accents and centring follow once the letters exist. Treatments then rewrite cells
 * or cell styles, while the rest of a font's look is plain document settings. The two pattern maps
 * are the only state kept between calls.
 */
#include "model/example_alphabets.h"

#include <array>
#include <functional>
#include <utility>

#include "model/font_automation.h"
#include "model/glyph_action.h"
#include "model/pattern_source.h"

namespace kadrill {

namespace ExampleAlphabets {

namespace {

// Single-cell strokes. Capitals, digits and ascenders 9 rows, x-height 6, g j p q y hang 3 rows.
// Widths: M W m w 7; other capitals and 2-9 6; I J L T Y 0 + / = ? and most small letters 5;
// f i j l r t 1 and the narrow signs 4.
constexpr PatternSource::Entry regularSource[] = {
    {"A", 0, ".XXXX. X....X X....X X....X XXXXXX X....X X....X X....X X....X"},
    {"B", 0, "XXXXX. X....X X....X X....X XXXXX. X....X X....X X....X XXXXX."},
    {"C", 0, ".XXXX. X....X X..... X..... X..... X..... X..... X....X .XXXX."},
    {"D", 0, "XXXXX. X....X X....X X....X X....X X....X X....X X....X XXXXX."},
    {"E", 0, "XXXXXX X..... X..... X..... XXXXX. X..... X..... X..... XXXXXX"},
    {"F", 0, "XXXXXX X..... X..... X..... XXXXX. X..... X..... X..... X....."},
    {"G", 0, ".XXXX. X....X X..... X..... X..XXX X....X X....X X....X .XXXX."},
    {"H", 0, "X....X X....X X....X X....X XXXXXX X....X X....X X....X X....X"},
    {"I", 0, ".XXX. ..X.. ..X.. ..X.. ..X.. ..X.. ..X.. ..X.. .XXX."},
    {"J", 0, "....X ....X ....X ....X ....X ....X X...X X...X .XXX."},
    {"K", 0, "X....X X...X. X..X.. X.X... XX.... X.X... X..X.. X...X. X....X"},
    {"L", 0, "X.... X.... X.... X.... X.... X.... X.... X.... XXXXX"},
    {"M", 0, "X.....X XX...XX X.X.X.X X..X..X X.....X X.....X X.....X X.....X X.....X"},
    {"N", 0, "X....X XX...X X.X..X X.X..X X..X.X X..X.X X...XX X....X X....X"},
    {"O", 0, ".XXXX. X....X X....X X....X X....X X....X X....X X....X .XXXX."},
    {"P", 0, "XXXXX. X....X X....X X....X XXXXX. X..... X..... X..... X....."},
    {"Q", 0, ".XXXX. X....X X....X X....X X....X X....X X..X.X X...X. .XXX.X"},
    {"R", 0, "XXXXX. X....X X....X X....X XXXXX. X..X.. X...X. X....X X....X"},
    {"S", 0, ".XXXX. X....X X..... X..... .XXXX. .....X .....X X....X .XXXX."},
    {"T", 0, "XXXXX ..X.. ..X.. ..X.. ..X.. ..X.. ..X.. ..X.. ..X.."},
    {"U", 0, "X....X X....X X....X X....X X....X X....X X....X X....X .XXXX."},
    {"V", 0, "X....X X....X X....X X....X .X..X. .X..X. .X..X. ..XX.. ..XX.."},
    {"W", 0, "X.....X X.....X X.....X X.....X X.....X X..X..X X..X..X X.X.X.X .X...X."},
    {"X", 0, "X....X X....X .X..X. .X..X. ..XX.. .X..X. .X..X. X....X X....X"},
    {"Y", 0, "X...X X...X .X.X. .X.X. ..X.. ..X.. ..X.. ..X.. ..X.."},
    {"Z", 0, "XXXXXX .....X ....X. ...X.. ..X... ..X... .X.... X..... XXXXXX"},
    {"a", 0, ".XXX. ....X .XXXX X...X X...X .XXXX"},
    {"b", 0, "X.... X.... X.... XXXX. X...X X...X X...X X...X XXXX."},
    {"c", 0, ".XXXX X.... X.... X.... X.... .XXXX"},
    {"d", 0, "....X ....X ....X .XXXX X...X X...X X...X X...X .XXXX"},
    {"e", 0, ".XXX. X...X XXXXX X.... X.... .XXXX"},
    {"f", 0, "..XX .X.. .X.. XXXX .X.. .X.. .X.. .X.. .X.."},
    {"g", 3, ".XXXX X...X X...X X...X X...X .XXXX ....X X...X .XXX."},
    {"h", 0, "X.... X.... X.... XXXX. X...X X...X X...X X...X X...X"},
    {"i", 0, ".X.. .... XX.. .X.. .X.. .X.. .X.. .X.."},
    {"j", 3, "..X. .... .XX. ..X. ..X. ..X. ..X. ..X. ..X. ..X. XX.."},
    {"k", 0, "X.... X.... X.... X..X. X.X.. XX... X.X.. X..X. X...X"},
    {"l", 0, "XX.. .X.. .X.. .X.. .X.. .X.. .X.. .X.. ..XX"},
    {"m", 0, "XXXXXX. X..X..X X..X..X X..X..X X..X..X X..X..X"},
    {"n", 0, "XXXX. X...X X...X X...X X...X X...X"},
    {"o", 0, ".XXX. X...X X...X X...X X...X .XXX."},
    {"p", 3, "XXXX. X...X X...X X...X X...X XXXX. X.... X.... X...."},
    {"q", 3, ".XXXX X...X X...X X...X X...X .XXXX ....X ....X ....X"},
    {"r", 0, "X.XX XX.. X... X... X... X..."},
    {"s", 0, ".XXXX X.... X.... .XXX. ....X XXXX."},
    {"t", 0, ".X.. .X.. .X.. XXXX .X.. .X.. .X.. .X.. ..XX"},
    {"u", 0, "X...X X...X X...X X...X X...X .XXXX"},
    {"v", 0, "X...X X...X X...X .X.X. .X.X. ..X.."},
    {"w", 0, "X.....X X.....X X..X..X X..X..X X.X.X.X .X...X."},
    {"x", 0, "X...X .X.X. ..X.. ..X.. .X.X. X...X"},
    {"y", 3, "X...X X...X X...X X...X X...X .XXXX ....X X...X .XXX."},
    {"z", 0, "XXXXX ...X. ..X.. .X... X.... XXXXX"},
    {"0", 0, ".XXX. X...X X...X X..XX X.X.X XX..X X...X X...X .XXX."},
    {"1", 0, "..X. .XX. X.X. ..X. ..X. ..X. ..X. ..X. ..X."},
    {"2", 0, ".XXXX. X....X .....X .....X ....X. ...X.. ..X... .X.... XXXXXX"},
    {"3", 0, ".XXXX. X....X .....X .....X ..XXX. .....X .....X X....X .XXXX."},
    {"4", 0, "....X. ...XX. ..X.X. .X..X. X...X. XXXXXX ....X. ....X. ....X."},
    {"5", 0, "XXXXXX X..... X..... XXXXX. .....X .....X .....X X....X .XXXX."},
    {"6", 0, ".XXXX. X....X X..... X..... XXXXX. X....X X....X X....X .XXXX."},
    {"7", 0, "XXXXXX .....X ....X. ....X. ...X.. ...X.. ..X... ..X... ..X..."},
    {"8", 0, ".XXXX. X....X X....X X....X .XXXX. X....X X....X X....X .XXXX."},
    {"9", 0, ".XXXX. X....X X....X X....X .XXXXX .....X .....X X....X .XXXX."},
    {".", 0, ".X.."},
    {",", 2, ".X.. .X.. X..."},
    {":", 0, ".X.. .... .... .... .X.."},
    {";", 2, ".X.. .... .... .... .X.. .X.. X..."},
    {"!", 0, ".X.. .X.. .X.. .X.. .X.. .X.. .X.. .... .X.."},
    {"?", 0, ".XXX. X...X ....X ....X ...X. ..X.. ..X.. ..... ..X.."},
    {"-", 0, "XXXX .... .... ...."},
    {"+", 0, "..X.. ..X.. XXXXX ..X.. ..X.. ....."},
    {"=", 0, "XXXXX ..... XXXXX ..... ....."},
    {"/", 0, "....X ....X ...X. ...X. ..X.. .X... .X... X.... X...."},
    {"(", 0, "..X. .X.. .X.. X... X... X... .X.. .X.. ..X."},
    {")", 0, ".X.. ..X. ..X. ...X ...X ...X ..X. ..X. .X.."},
    {"'", 0, ".X.. .X.. .... .... .... .... .... .... ...."},
};

// Strokes two cells wide, horizontals one row, feet turned out to the right. Capitals, digits
// and ascenders 11 rows, x-height 7, g j p q y hang 4 rows. Widths: m w 11; M W 9; other
// capitals, digits but 1, and a b c d e g o p q 8; I J, the other small letters but i j l, 1
// and + / = 7; ? 6; i j l and the narrow signs 5.
constexpr PatternSource::Entry boldSource[] = {
    {"A", 0, "..XXXX.. .XXXXX.. XXX..XX. XX...XX. XX...XX. XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XXX.XXXX"},
    {"B", 0, "XXXXXX.. XX...XX. XX...XX. XX...XX. XX..XX.. XXXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXX.."},
    {"C", 0, ".XXXXXX. XXX..XX. XX...... XX...... XX...... XX...... XX...... XX...... XX...... XXX..XX. .XXXXXX."},
    {"D", 0, "XXXXX... XX..XX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX..XX.. XXXXX..."},
    {"E", 0, "XXXXXXX. XX...... XX...... XX...... XX...... XXXXXX.. XX...... XX...... XX...... XX...... XXXXXXX."},
    {"F", 0, "XXXXXXX. XX...... XX...... XX...... XX...... XXXXXX.. XX...... XX...... XX...... XX...... XXX....."},
    {"G", 0, ".XXXXXX. XXX..XX. XX...... XX...... XX...... XX..XXX. XX...XX. XX...XX. XX...XX. XXX..XX. .XXXXXX."},
    {"H", 0, "XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XXX.XXXX"},
    {"I", 0, "XXXXXX. ..XX... ..XX... ..XX... ..XX... ..XX... ..XX... ..XX... ..XX... ..XX... XXXXXX."},
    {"J", 0, "..XXXXX ....XX. ....XX. ....XX. ....XX. ....XX. ....XX. ....XX. XX..XX. XX..XX. .XXXX.."},
    {"K", 0, "XX...XX. XX..XX.. XX.XX... XXXX.... XXX..... XXXX.... XX.XX... XX..XX.. XX...XX. XX...XX. XXX..XXX"},
    {"L", 0, "XX...... XX...... XX...... XX...... XX...... XX...... XX...... XX...... XX...... XX...... XXXXXXX."},
    {"M", 0, "XX.....XX XXX...XXX XXXX.XXXX XX.XXX.XX XX..X..XX XX.....XX XX.....XX XX.....XX XX.....XX XX.....XX XXX...XXX"},
    {"N", 0, "XX...XX. XXX..XX. XXX..XX. XX.X.XX. XX.X.XX. XX..XXX. XX..XXX. XX...XX. XX...XX. XX...XX. XXX..XX."},
    {"O", 0, ".XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXX.."},
    {"P", 0, "XXXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXX.. XX...... XX...... XX...... XX...... XXX....."},
    {"Q", 0, ".XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX.X.XX. XX..XX.. .XXX.XXX"},
    {"R", 0, "XXXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXX.. XX.XX... XX..XX.. XX...XX. XX...XX. XXX..XXX"},
    {"S", 0, ".XXXXXX. XX...... XX...... XX...... .XXXXX.. .....XX. .....XX. .....XX. .....XX. .....XX. XXXXXX.."},
    {"T", 0, "XXXXXXXX ...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ...XX... ...XXX.."},
    {"U", 0, "XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXXXX"},
    {"V", 0, "XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XX.XX.. .XXXXX.. ..XXX... ...X...."},
    {"W", 0, "XX.....XX XX.....XX XX.....XX XX.....XX XX.....XX XX.....XX XX..X..XX XX.XXX.XX XXXX.XXXX XXX...XXX XX.....XX"},
    {"X", 0, "XX...XX. XX...XX. .XX.XX.. .XX.XX.. ..XXX... ..XXX... ..XXX... .XX.XX.. .XX.XX.. XX...XX. XX...XX."},
    {"Y", 0, "XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXX.. ..XXX... ..XXX... ..XXX... ..XXX... ..XXX..."},
    {"Z", 0, "XXXXXXX. .....XX. ....XX.. ....XX.. ...XX... ...XX... ..XX.... ..XX.... .XX..... XX...... XXXXXXX."},
    {"a", 0, "XXXXXX.. .....XX. .....XX. XXXXXXX. XX...XX. XX...XX. XXXXXXXX"},
    {"b", 0, "XX...... XX...... XX...... XX...... XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXX."},
    {"c", 0, "XXXXXXX. XX...XX. XX...... XX...... XX...... XX...... XXXXXXX."},
    {"d", 0, ".....XX. .....XX. .....XX. .....XX. XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXXX"},
    {"e", 0, "XXXXXXX. XX...XX. XX...XX. XXXXXXX. XX...... XX...... XXXXXXX."},
    {"f", 0, "..XXXXX ..XX... ..XX... ..XX... XXXXXX. ..XX... ..XX... ..XX... ..XX... ..XX... ..XX..."},
    {"g", 4, "XXXXXXX. XX...XX. XX...XX. XX...XX. XXXXXXX. .....XX. .....XX. .....XX. .....XX. XXXXXXX. XX......"},
    {"h", 0, "XX..... XX..... XX..... XX..... XX..XX. XXXXXX. XX..XX. XX..XX. XX..XX. XX..XX. .XX..XX"},
    {"i", 0, "..... .XX.. .XX.. ..... XXX.. .XX.. .XX.. .XX.. .XX.. .XX.. ..XX."},
    {"j", 4, "..XX. ..XX. ..... .XXX. ..XX. ..XX. ..XX. ..XX. ..XX. ..XX. XXX.."},
    {"k", 0, "XX..... XX..... XX..... XX..... XX..XX. XX.XX.. XXXX... XXXX... XX.XX.. XX..XX. XXX..XX"},
    {"l", 0, "XXX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. ..XX."},
    {"m", 0, "XX..XX..XX. XXXXXXXXXX. XX..XX..XX. XX..XX..XX. XX..XX..XX. XX..XX..XX. .XX..XX..XX"},
    {"n", 0, "XX..XX. XXXXXX. XX..XX. XX..XX. XX..XX. XX..XX. .XX..XX"},
    {"o", 0, "XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXX."},
    {"p", 4, "XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXX. XX...... XX...... XX...... XX......"},
    {"q", 4, "XXXXXXX. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. XXXXXXX. .....XX. .....XX. .....XX. .....XXX"},
    {"r", 0, "XX..XXX XXXXX.. XX..... XX..... XX..... XX..... XX....."},
    {"s", 0, ".XXXXXX XX..... XX..... .XXXXX. .....XX .....XX XXXXXX."},
    {"t", 0, "....... ..XX... ..XX... ..XX... XXXXXX. ..XX... ..XX... ..XX... ..XX... ..XX... ...XXX."},
    {"u", 0, "XX..XX. XX..XX. XX..XX. XX..XX. XX..XX. XX..XX. .XXXXXX"},
    {"v", 0, "XX..XX. XX..XX. XX..XX. XX..XX. .XXXX.. .XXXX.. ..XX..."},
    {"w", 0, "XX..XX..XX. XX..XX..XX. XX..XX..XX. XX..XX..XX. XX..XX..XX. XX..XX..XX. .XXXXXXXXXX"},
    {"x", 0, "XX..XX. .XXXX.. ..XX... ..XX... .XXXX.. XX..XX. XX..XX."},
    {"y", 4, "XX..XX. XX..XX. XX..XX. XX..XX. XX..XX. XX..XX. XXXXXX. ....XX. ....XX. XXXXXX. XX....."},
    {"z", 0, "XXXXXX. ....XX. ...XX.. ..XX... .XX.... XX..... XXXXXX."},
    {"0", 0, ".XXXXX.. XX...XX. XX...XX. XX..XXX. XX..XXX. XX.X.XX. XXX..XX. XXX..XX. XX...XX. XX...XX. .XXXXX.."},
    {"1", 0, "...XX.. ..XXX.. .XXXX.. XX.XX.. ...XX.. ...XX.. ...XX.. ...XX.. ...XX.. ...XX.. ..XXXX."},
    {"2", 0, ".XXXXX.. XX...XX. .....XX. .....XX. ....XX.. ...XX... ..XX.... .XX..... XX...... XX...... XXXXXXX."},
    {"3", 0, ".XXXXX.. XX...XX. .....XX. .....XX. ..XXXX.. .....XX. .....XX. .....XX. .....XX. XX...XX. .XXXXX.."},
    {"4", 0, "....XX.. ...XXX.. ..XXXX.. .XX.XX.. XX..XX.. XX..XX.. XXXXXXX. ....XX.. ....XX.. ....XX.. ....XXX."},
    {"5", 0, "XXXXXXX. XX...... XX...... XX...... XXXXXX.. .....XX. .....XX. .....XX. .....XX. XX...XX. .XXXXX.."},
    {"6", 0, "..XXXX.. .XX..... XX...... XX...... XXXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXX.."},
    {"7", 0, "XXXXXXX. .....XX. .....XX. ....XX.. ....XX.. ...XX... ...XX... ..XX.... ..XX.... ..XX.... ..XX...."},
    {"8", 0, ".XXXXX.. XX...XX. XX...XX. XX...XX. .XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXX.."},
    {"9", 0, ".XXXXX.. XX...XX. XX...XX. XX...XX. XX...XX. XX...XX. .XXXXXX. .....XX. .....XX. ....XX.. .XXXX..."},
    {".", 0, "..... ..... ..... ..... ..... .XX.. .XX.."},
    {",", 2, "..... ..... ..... .XX.. .XX.. .XX.. XX..."},
    {":", 0, "..... ..... .XX.. .XX.. ..... .XX.. .XX.."},
    {";", 2, ".XX.. .XX.. ..... .XX.. .XX.. .XX.. XX..."},
    {"!", 0, ".XX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. .XX.. ..... .XX.. .XX.."},
    {"?", 0, ".XXXX. XX..XX ....XX ....XX ...XX. ..XX.. ..XX.. ..XX.. ...... ..XX.. ..XX.."},
    {"-", 0, "..... ..... ..... XXXXX ..... ..... ....."},
    {"+", 0, "....... ....... ....... ....... ..XX... ..XX... ..XX... XXXXXX. ..XX... ..XX... ..XX..."},
    {"=", 0, "....... ....... ....... ....... ....... ....... XXXXXX. ....... XXXXXX. ....... ......."},
    {"/", 0, ".....XX .....XX ....XX. ....XX. ...XX.. ...XX.. ..XX... ..XX... .XX.... XX..... XX....."},
    {"(", 0, "...XX ..XX. .XX.. XX... XX... XX... XX... XX... .XX.. ..XX. ...XX"},
    {")", 0, "XX... .XX.. ..XX. ...XX ...XX ...XX ...XX ...XX ..XX. .XX.. XX..."},
    {"'", 0, ".XX.. .XX.. .XX.. ..... ..... ..... ..... ..... ..... ..... ....."},
};

}  // namespace

// The map is built on the first call and kept for the rest of the process, so callers may hold the
// reference. C++ runs the initialiser of a local static once even when several threads arrive
// together, and the map is const afterwards, so reading it needs no lock.
const std::map<std::string, Pattern>& regularPatterns() {
  static const std::map<std::string, Pattern> table = PatternSource::build<Pattern>(regularSource);
  return table;
}

// Kept in the same way as the regular table, but its patterns need a larger grid: "m" and "w" are
// 11 cells wide, and capitals take 11 rows above the baseline while "g" hangs 4 rows below it.
const std::map<std::string, Pattern>& boldPatterns() {
  static const std::map<std::string, Pattern> table = PatternSource::build<Pattern>(boldSource);
  return table;
}

// The descent says how many of the pattern's last rows hang below the baseline. The regular "g"
// has 9 rows and a descent of 3, which leaves 6 rows above the baseline, the x-height of that
// table. The document is passed along because the same pattern has to be fitted to whichever font
// asks for it.
PixelGrid patternGrid(const std::vector<std::string>& rows, std::int64_t descent, const PixelFontDocument& document) {
  return StarterAlphabet::placePattern(rows, descent, document);
}

// Each pattern is placed for this very document, so its grid size and descender rows must be
// settled before the call. Characters the table lacks are not touched. The map runs in byte order
// rather than in the order of the source array, which makes no difference here because every entry
// goes to its own key.
void applyPatterns(const std::map<std::string, Pattern>& table, PixelFontDocument& document) {
  for (const auto& [character, pattern] : table) document.setGlyph(patternGrid(pattern.rows, pattern.descent, document), character);
}

namespace {

// The per-glyph treatments: each changes a copy of every upright glyph and writes it back under
// its key.
void treatEveryGlyph(PixelFontDocument& document, const std::function<void(PixelGrid&)>& treatment) {
  // The treatment is handed the grid without its character, so a rule for single letters cannot go
  // through here, and the keys stay as they were. It has to run after the glyphs are in place; a
  // glyph added later is left untreated.
  document.glyphs.updateEach([&](const std::string&, PixelGrid& grid) { treatment(grid); });
}

// Top-edge cuts across the row two above the baseline, where every stem it crosses opens.
void stencilCuts(PixelFontDocument& document) {
  // Rows count from the top. With 15 rows, 4 of them for descenders, letters stand on row 10 and
  // the cut falls on 15 - 4 - 3 = 8. At least 3 rows above the descenders are needed to keep the
  // result from going below 0.
  const std::int64_t row = document.gridHeight - document.descenderRows - 3;
  // The row is worked out once and captured by value, as it is the same for the whole font. The
  // right end is taken from each grid and is its last column, hence the width less one.
  treatEveryGlyph(document, [row](PixelGrid& grid) { StarterAlphabet::cutTopEdges(grid, row, 0, grid.width - 1); });
}

// A drop shadow one cell down and right in palette slot 1, wherever the letter leaves room.
void shadowCells(PixelFontDocument& document) {
  treatEveryGlyph(document, [](PixelGrid& grid) {
    // Ink is read from this untouched copy while the shadow goes into the grid. Reading the grid
    // itself would let a fresh shadow cell cast a shadow of its own, and the shadow would run on
    // diagonally to the edge.
    const PixelGrid letter = grid;
    for (std::int64_t y = 0; y < letter.height; ++y)
      for (std::int64_t x = 0; x < letter.width; ++x) {
        // Ink at (2, 3) shades (3, 4), unless (3, 4) already belongs to the letter, which keeps
        // its own colour. Cells in the last column or bottom row cast nothing, as their shadow
        // would leave the grid; the inside test stands before the ink test for that cell. A target
        // has just one possible source, the cell up and left of it, so no cell is shaded twice.
        if (!letter.isInk(x, y) || !letter.isInside(x + 1, y + 1) || letter.isInk(x + 1, y + 1)) continue;
        grid.setInk(true, x + 1, y + 1);
        grid.setColor(1, x + 1, y + 1);
      }
  });
}

// Sets both forms of the tracking, which must agree. Pass multiples of four: 4 gives 1 whole cell
// and 8 gives 2. The integer division drops any remainder, so 6 would give 1 here, while
// normalizeAfterDecode rounds the same 6 quarters to 2 cells.
void setTracking(PixelFontDocument& document, std::int64_t quarters) {
  document.trackingQuarters = quarters;
  document.tracking = quarters / 4;
}

// Umlauts derived over existing glyphs, then every glyph centred.
void finishPatterned(PixelFontDocument& document) {
  // The pattern tables hold no umlauts, so the letters they build on must already be in the
  // document.
  FontAutomation::deriveAccents(document, {FontAutomation::Accent::dieresis}, true);
  // Comes last so that the derived umlauts are centred along with the letters from the table.
  FontAutomation::applyToAllGlyphs(GlyphAction::centerHorizontal, document);
}

}  // namespace

// Every call makes the documents afresh, so a caller may change what it gets without affecting a
// later call. The order of the result is the order of the blocks below. Settings should stay
// inside the ranges that normalizeAfterDecode enforces; a value outside them would come back
// changed once the font is read from a file.
std::vector<PixelFontDocument> fonts() {
  using FontAutomation::starterFont;
  std::vector<PixelFontDocument> result;

  result.push_back(starterFont("Kadrill Classic"));

  PixelFontDocument round = starterFont("Kadrill Round");
  round.pixelShape = PixelShapeKind::rounded;
  // Inside the 0 to 0.5 that reading a document allows for this field.
  round.cornerRadius = 0.4;
  // Each document is finished before it is moved into the list. The local is spent after the move,
  // so further settings belong above this line.
  result.push_back(std::move(round));

  PixelFontDocument dots = starterFont("Kadrill Dots");
  dots.pixelShape = PixelShapeKind::circle;
  result.push_back(std::move(dots));

  PixelFontDocument display = starterFont("Kadrill Display");
  display.pixelShape = PixelShapeKind::rounded;
  // The balance may be negative as well, as in the Fraktur font below; reading a document keeps it
  // between -0.35 and 0.35.
  display.coverageBalance = 0.18;
  display.cornerRadius = 0.07627118644067797;
  setTracking(display, 8);
  result.push_back(std::move(display));

  PixelFontDocument chamfer = starterFont("Kadrill Chamfer");
  // The corner styles are worked out once from the ink present now and stored in the cells.
  // Changing a glyph's ink afterwards does not refresh them, so this must follow any step that
  // draws.
  treatEveryGlyph(chamfer, FontAutomation::chamferCorners);
  chamfer.pixelCoverage = 1.0;
  // The pair encloses the coverage of 1.0 set above. The lower bound has to stay the smaller one,
  // since normalizeAfterDecode swaps the two when they are reversed.
  chamfer.coverageMin = 0.7;
  chamfer.coverageMax = 1.3;
  result.push_back(std::move(chamfer));

  PixelFontDocument block = starterFont("Kadrill Block");
  block.pixelCoverage = 1.8;
  block.silhouetteRadius = 1.0;
  setTracking(block, 8);
  // These bounds are moved up together with the coverage, so that 1.8 lies between 1.3 and 2.0.
  block.coverageMin = 1.3;
  block.coverageMax = 2.0;
  result.push_back(std::move(block));

  // The grid is cut to the regular table: 7 columns for its widest letters, such as "M" and "w",
  // and 12 rows, made of 9 for capitals and 3 for descenders. A wider or taller pattern in that
  // table calls for new numbers here.
  PixelFontDocument grotesk("Kadrill Grotesk", 7, 12, 3);
  applyPatterns(regularPatterns(), grotesk);
  // Needs the letters placed by the line before; on an empty document there would be nothing to
  // put an umlaut on or to centre.
  finishPatterned(grotesk);
  grotesk.silhouetteRadius = 0.25;
  grotesk.silhouetteStyle = SilhouetteStyle::chamfer;
  setTracking(grotesk, 4);
  result.push_back(std::move(grotesk));

  // Sized for the bold table in the same way: 11 columns for "m" and "w", and 11 rows for capitals
  // plus 4 for descenders make 15.
  PixelFontDocument fraktur("Kadrill Fraktur", 11, 15, 4);
  applyPatterns(boldPatterns(), fraktur);
  finishPatterned(fraktur);
  fraktur.pixelShape = PixelShapeKind::circle;
  fraktur.pixelCoverage = 0.88;
  fraktur.coverageBalance = -0.14;
  // Coverage bounds around the 0.88 chosen above, again with the smaller one first.
  fraktur.coverageMin = 0.6;
  fraktur.coverageMax = 1.1;
  setTracking(fraktur, 4);
  result.push_back(std::move(fraktur));

  PixelFontDocument slant = starterFont("Kadrill Slant");
  slant.rampRowShifts(0.25);
  setTracking(slant, 8);
  result.push_back(std::move(slant));

  PixelFontDocument stencil = starterFont("Kadrill Stencil");
  // How wide a cut is belongs to the whole document, while the cells that are cut are marked glyph
  // by glyph in the next step. Reading a document keeps this width between 0.02 and 0.5.
  stencil.cutWidth = 0.22;
  stencilCuts(stencil);
  result.push_back(std::move(stencil));

  PixelFontDocument shadow = starterFont("Kadrill Shadow");
  // The parsed colour is dereferenced without a check, so the literal must stay a form that
  // parseHex accepts. It is the palette's single colour, and shadowCells marks its cells with slot
  // 1, so the palette must not be left empty.
  shadow.palette = {*PixelColor::parseHex("#FF3B30")};
  shadowCells(shadow);
  setTracking(shadow, 8);
  result.push_back(std::move(shadow));

  PixelFontDocument diagonal("Kadrill Diagonal", 11, 15, 3);
  StarterAlphabet::applyDrawn(diagonal);
  // Only the centring half of finishPatterned is used here; no umlauts are derived for this font.
  FontAutomation::applyToAllGlyphs(GlyphAction::centerHorizontal, diagonal);
  // The upper end of the range for stroke widths, which runs from 0.05 to 1.0; a larger value
  // would be cut back to 1.0 on reading.
  diagonal.strokeWidth = 1.0;
  diagonal.cutWidth = 0.4;
  setTracking(diagonal, 4);
  result.push_back(std::move(diagonal));

  return result;
}

}  // namespace ExampleAlphabets

namespace FontAutomation {

// Gives each inked cell a style by how many of its corners stand free. With no inked side
// neighbour all four are free, with one neighbour two are, and with two neighbours at a right
// angle one is. Opposite neighbours, or three and more, leave none. Three free corners cannot
// occur.
void chamferCorners(PixelGrid& grid) {
  // (style, dx, dy, mask bit) in the order the corners are tested.
  struct Corner {
    // The style a cell gets when this is its only free corner.
    std::uint8_t style;
    std::int64_t dx;
    std::int64_t dy;
    // One bit for each corner, so that several free corners can be joined into one value.
    std::uint8_t mask;
  };
  // With y growing downwards, the entries are top left, top right, bottom right and bottom left.
  // The bits do not follow the order of the entries: top left holds 8 and top right holds 1.
  static constexpr std::array<Corner, 4> corners = {{{10, -1, -1, 8}, {7, 1, -1, 1}, {8, 1, 1, 2}, {9, -1, 1, 4}}};
  // Neighbours are looked up in this copy, so a style set on one cell cannot sway the test of the
  // next.
  const PixelGrid before = grid;
  for (std::int64_t y = 0; y < grid.height; ++y) {
    for (std::int64_t x = 0; x < grid.width; ++x) {
      if (!before.isInk(x, y)) continue;
      std::uint8_t mask = 0;
      std::uint8_t single = 0;
      int open = 0;
      for (const Corner& corner : corners) {
        // A corner is free only when both the side neighbour and the upper or lower neighbour are
        // blank; the diagonal cell is not asked. On the border this asks about coordinates such as
        // -1, so isInk has to answer for cells off the grid.
        if (before.isInk(x + corner.dx, y) || before.isInk(x, y + corner.dy)) continue;
        mask |= corner.mask;
        // Holds the last free corner found, which is meaningful only when the count ends at one.
        single = corner.style;
        ++open;
      }
      // In the regular "L", the foot of the stem has ink above and to the right, so only bottom
      // left is free and it gets style 9. The right end of the bar has two free corners, 1 and 2,
      // giving 0x20 | 3 = 0x23; the top of the stem has 8 and 1, giving 0x29. A lone cell gets
      // style 2. A cell inside a stroke has no free corner and keeps the style it had.
      if (open == 1)
        grid.setStyle(single, x, y);
      else if (open == 4)
        grid.setStyle(2, x, y);
      else if (open > 1)
        grid.setStyle(static_cast<std::uint8_t>(0x20 | mask), x, y);
    }
  }
}

}  // namespace FontAutomation

}  // namespace kadrill
