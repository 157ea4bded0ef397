/*
 * Supplies ready-made glyphs in two styles: a small alphabet of dot patterns, and larger capitals,
 * digits and punctuation built from blocks, strokes and half-circle regions. The patterns are read
 * into a table once, placed relative to the document's baseline and stored by starterFont, which
 * then derives accents and centres the glyphs. The drawn set goes through applyDrawn, which hands
 * each drawing a fresh grid. Within a drawing, ink has to come before cuts, because the cut
 * helpers look at the ink already there.
 */
#include "model/starter_alphabet.h"

#include <algorithm>
#include <utility>

#include "model/font_automation.h"
#include "model/glyph_action.h"
#include "model/pattern_source.h"

namespace kadrill {

namespace StarterAlphabet {

namespace {

// The starter table. Capitals and digits are 5 × 7; small letters without ascender 5 rows, with
// ascender (and i, j) 7 rows; g j p q y hang 2 rows below the baseline.
constexpr PatternSource::Entry starterSource[] = {
    {"A", 0, ".XXX. X...X X...X XXXXX X...X X...X X...X"},
    {"B", 0, "XXXX. X...X X...X XXXX. X...X X...X XXXX."},
    {"C", 0, ".XXX. X...X X.... X.... X.... X...X .XXX."},
    {"D", 0, "XXXX. X...X X...X X...X X...X X...X XXXX."},
    {"E", 0, "XXXXX X.... X.... XXXX. X.... X.... XXXXX"},
    {"F", 0, "XXXXX X.... X.... XXXX. X.... X.... X...."},
    {"G", 0, ".XXX. X...X X.... X.XXX X...X X...X .XXXX"},
    {"H", 0, "X...X X...X X...X XXXXX X...X X...X X...X"},
    {"I", 0, ".XXX. ..X.. ..X.. ..X.. ..X.. ..X.. .XXX."},
    {"J", 0, "..XXX ....X ....X ....X ....X X...X .XXX."},
    {"K", 0, "X...X X..X. X.X.. XX... X.X.. X..X. X...X"},
    {"L", 0, "X.... X.... X.... X.... X.... X.... XXXXX"},
    {"M", 0, "X...X XX.XX X.X.X X.X.X X...X X...X X...X"},
    {"N", 0, "X...X X...X XX..X X.X.X X..XX X...X X...X"},
    {"O", 0, ".XXX. X...X X...X X...X X...X X...X .XXX."},
    {"P", 0, "XXXX. X...X X...X XXXX. X.... X.... X...."},
    {"Q", 0, ".XXX. X...X X...X X...X X.X.X X..X. .XX.X"},
    {"R", 0, "XXXX. X...X X...X XXXX. X.X.. X..X. X...X"},
    {"S", 0, ".XXXX X.... X.... .XXX. ....X ....X XXXX."},
    {"T", 0, "XXXXX ..X.. ..X.. ..X.. ..X.. ..X.. ..X.."},
    {"U", 0, "X...X X...X X...X X...X X...X X...X .XXX."},
    {"V", 0, "X...X X...X X...X X...X X...X .X.X. ..X.."},
    {"W", 0, "X...X X...X X...X X.X.X X.X.X X.X.X .X.X."},
    {"X", 0, "X...X X...X .X.X. ..X.. .X.X. X...X X...X"},
    {"Y", 0, "X...X X...X .X.X. ..X.. ..X.. ..X.. ..X.."},
    {"Z", 0, "XXXXX ....X ...X. ..X.. .X... X.... XXXXX"},
    {"a", 0, ".XXX. ....X .XXXX X...X .XXXX"},
    {"b", 0, "X.... X.... X.XX. XX..X X...X X...X XXXX."},
    {"c", 0, ".XXX. X.... X.... X...X .XXX."},
    {"d", 0, "....X ....X .XX.X X..XX X...X X...X .XXXX"},
    {"e", 0, ".XXX. X...X XXXXX X.... .XXX."},
    {"f", 0, "..XX. .X..X .X... XXX.. .X... .X... .X..."},
    {"g", 2, ".XXXX X...X X...X .XXXX ....X ....X .XXX."},
    {"h", 0, "X.... X.... X.XX. XX..X X...X X...X X...X"},
    {"i", 0, "..X.. ..... .XX.. ..X.. ..X.. ..X.. .XXX."},
    {"j", 2, "...X. ..... ..XX. ...X. ...X. X..X. .XX.."},
    {"k", 0, "X.... X.... X..X. X.X.. XX... X.X.. X..X."},
    {"l", 0, ".XX.. ..X.. ..X.. ..X.. ..X.. ..X.. .XXX."},
    {"m", 0, "XX.X. X.X.X X.X.X X.X.X X.X.X"},
    {"n", 0, "X.XX. XX..X X...X X...X X...X"},
    {"o", 0, ".XXX. X...X X...X X...X .XXX."},
    {"p", 2, "XXXX. X...X X...X X...X XXXX. X.... X...."},
    {"q", 2, ".XXXX X...X X...X X...X .XXXX ....X ....X"},
    {"r", 0, "X.XX. XX..X X.... X.... X...."},
    {"s", 0, ".XXXX X.... .XXX. ....X XXXX."},
    {"t", 0, ".X... .X... XXXX. .X... .X... .X..X ..XX."},
    {"u", 0, "X...X X...X X...X X..XX .XX.X"},
    {"v", 0, "X...X X...X X...X .X.X. ..X.."},
    {"w", 0, "X...X X...X X.X.X X.X.X .X.X."},
    {"x", 0, "X...X .X.X. ..X.. .X.X. X...X"},
    {"y", 2, "X...X X...X X...X X...X .XXXX ....X .XXX."},
    {"z", 0, "XXXXX ...X. ..X.. .X... XXXXX"},
    {"0", 0, ".XXX. X...X X..XX X.X.X XX..X X...X .XXX."},
    {"1", 0, "..X.. .XX.. ..X.. ..X.. ..X.. ..X.. .XXX."},
    {"2", 0, ".XXX. X...X ....X ...X. ..X.. .X... XXXXX"},
    {"3", 0, "XXXXX ...X. ..X.. ...X. ....X X...X .XXX."},
    {"4", 0, "...X. ..XX. .X.X. X..X. XXXXX ...X. ...X."},
    {"5", 0, "XXXXX X.... XXXX. ....X ....X X...X .XXX."},
    {"6", 0, "..XX. .X... X.... XXXX. X...X X...X .XXX."},
    {"7", 0, "XXXXX ....X ...X. ..X.. .X... .X... .X..."},
    {"8", 0, ".XXX. X...X X...X .XXX. X...X X...X .XXX."},
    {"9", 0, ".XXX. X...X X...X .XXXX ....X ...X. .XX.."},
    {".", 0, "XX XX"},
    {",", 1, ".XX .XX X.."},
    {"!", 0, "X X X X X . X"},
    {"?", 0, ".XXX. X...X ....X ...X. ..X.. ..... ..X.."},
    {"-", 0, "XXXX .... ...."},
    {":", 0, "XX XX .. XX XX"},
    {";", 1, ".XX .XX ... .XX .XX X.."},
    {"'", 0, "X X . . . . ."},
    {"(", 0, "..X .X. X.. X.. X.. .X. ..X"},
    {")", 0, "X.. .X. ..X ..X ..X .X. X.."},
    {"+", 0, "..X.. ..X.. XXXXX ..X.. ..X.."},
    {"=", 0, "XXXX .... XXXX ...."},
    {"/", 0, "....X ....X ...X. ..X.. .X... X.... X...."},
    {"_", 0, "XXXXX"},
    {"\"", 0, "X.X X.X ... ... ... ... ..."},
};

// Row and column arguments from a document are brought into a range where every sum below stays
// small; anything that far out places nothing on a grid of at most 48 rows either way.
std::int64_t bounded(std::int64_t value) { return std::clamp<std::int64_t>(value, -(1 << 20), 1 << 20); }

// The drawn alphabet's half circles: bulging east, south and west.
constexpr std::uint8_t bulgeEast = 16;
constexpr std::uint8_t bulgeSouth = 17;
constexpr std::uint8_t bulgeWest = 18;

// The result of addRegion is dropped: a region that does not fit wholly inside the grid leaves no
// trace, whereas fillBlock still inks the part that fits. On an 8-column grid a region at column 8
// is therefore missing altogether.
void region(PixelGrid& grid, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, std::uint8_t style) {
  grid.addRegion(ShapeRegion{x, y, width, height, PixelStyle(style)});
}

// Two half circles, 2 columns wide and 12 rows high, joined by bars over columns 2–7. Q and 0
// start from this drawing and lay a stroke on top.
void drawO(PixelGrid& g) {
  region(g, 0, 0, 2, 12, bulgeWest);
  region(g, 8, 0, 2, 12, bulgeEast);
  fillBlock(g, 2, 7, 0, 1);
  fillBlock(g, 2, 7, 10, 11);
  // Cuts the left half circle between rows 4 and 5 and, in the next call, the right one between
  // rows 5 and 6. Both calls come after the regions, whose cells must already be ink for a cut to
  // be stored.
  cutTopEdges(g, 5, 0, 1);
  cutTopEdges(g, 6, 8, 9);
}

// The bowl covers rows 0–6, so its ends line up with the bars on rows 0–1 and 5–6. R reuses this
// and adds a leg that starts at y = 7, the lower edge of the middle bar.
void drawP(PixelGrid& g) {
  fillBlock(g, 0, 1, 0, 11);
  fillBlock(g, 2, 7, 0, 1);
  fillBlock(g, 2, 7, 5, 6);
  region(g, 8, 0, 2, 7, bulgeEast);
  cutTopEdges(g, 3, 8, 9);
}

// Two coordinate systems meet in these drawings. fillBlock and the cut helpers take inclusive cell
// indices, region takes a first cell and a size, and addStroke takes grid intersections, where
// cell x spans x to x + 1. A stem over columns 4–5 thus has its edges at x = 4 and x = 6. Most
// shapes use columns 0–9 and rows 0–11; the tails of Q, comma and semicolon reach lower.
std::map<std::string, Drawing> buildDrawers() {
  std::map<std::string, Drawing> d;
  d["A"] = [](PixelGrid& g) {
    addStroke(g, {{0, 12}, {2, 12}, {6, 0}, {4, 0}});
    addStroke(g, {{10, 12}, {8, 12}, {4, 0}, {6, 0}});
    fillBlock(g, 2, 7, 7, 8);
    // Splits the bar between columns 4 and 5. The legs are paths and set no ink bits, so the bar's
    // own cells are what lets these cuts be stored.
    cutLeftEdges(g, 5, 7, 8);
  };
  d["B"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 2, 7, 0, 1);
    fillBlock(g, 2, 7, 5, 6);
    fillBlock(g, 2, 7, 10, 11);
    region(g, 8, 0, 2, 7, bulgeEast);
    // The lower bowl covers rows 5–11 and shares rows 5–6 with the upper one. Both stay, since
    // addRegion replaces a region just when the whole rectangle is the same.
    region(g, 8, 5, 2, 7, bulgeEast);
    // One cut in each bowl, between rows 2 and 3 here and between rows 7 and 8 below, both clear
    // of the shared rows 5–6.
    cutTopEdges(g, 3, 8, 9);
    cutTopEdges(g, 8, 8, 9);
  };
  d["C"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 12, bulgeWest);
    fillBlock(g, 2, 9, 0, 1);
    fillBlock(g, 2, 9, 10, 11);
  };
  d["D"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 2, 7, 0, 1);
    fillBlock(g, 2, 7, 10, 11);
    region(g, 8, 0, 2, 12, bulgeEast);
    cutTopEdges(g, 6, 8, 9);
  };
  d["E"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 2, 9, 0, 1);
    fillBlock(g, 2, 9, 5, 6);
    fillBlock(g, 2, 9, 10, 11);
  };
  d["F"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 2, 9, 0, 1);
    fillBlock(g, 2, 9, 5, 6);
  };
  d["G"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 12, bulgeWest);
    fillBlock(g, 2, 9, 0, 1);
    fillBlock(g, 2, 9, 10, 11);
    fillBlock(g, 6, 9, 6, 7);
    fillBlock(g, 8, 9, 6, 11);
  };
  d["H"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 8, 9, 0, 11);
    fillBlock(g, 2, 7, 5, 6);
  };
  d["I"] = [](PixelGrid& g) { fillBlock(g, 4, 5, 0, 11); };
  d["J"] = [](PixelGrid& g) {
    fillBlock(g, 8, 9, 0, 8);
    // The hook lies on rows 9–11 and columns 2–9, directly under the stem that ends on row 8.
    region(g, 2, 9, 8, 3, bulgeSouth);
  };
  d["K"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    // The upper arm reaches down to y = 7 and the lower one starts at y = 5, so the two overlap
    // where they meet the stem.
    addStroke(g, {{2, 7}, {4, 7}, {10, 0}, {8, 0}});
    addStroke(g, {{2, 5}, {4, 5}, {10, 12}, {8, 12}});
  };
  d["L"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 2, 9, 10, 11);
  };
  d["M"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 8, 9, 0, 11);
    addStroke(g, {{0, 0}, {2, 0}, {6, 8}, {4, 8}});
    addStroke(g, {{10, 0}, {8, 0}, {4, 8}, {6, 8}});
  };
  d["N"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 11);
    fillBlock(g, 8, 9, 0, 11);
    addStroke(g, {{0, 0}, {2, 0}, {10, 12}, {8, 12}});
  };
  d["O"] = drawO;
  d["P"] = drawP;
  d["Q"] = [](PixelGrid& g) {
    drawO(g);
    // The tail ends at x = 11 and y = 14, one column and two rows beyond the 10 × 12 box of the O.
    addStroke(g, {{6, 9}, {8, 9}, {11, 14}, {9, 14}});
  };
  d["R"] = [](PixelGrid& g) {
    drawP(g);
    addStroke(g, {{4, 7}, {6, 7}, {10, 12}, {8, 12}});
  };
  d["S"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 7, bulgeWest);
    fillBlock(g, 1, 9, 0, 1);
    fillBlock(g, 1, 8, 5, 6);
    region(g, 8, 5, 2, 7, bulgeEast);
    fillBlock(g, 0, 8, 10, 11);
  };
  d["T"] = [](PixelGrid& g) {
    fillBlock(g, 0, 9, 0, 1);
    fillBlock(g, 4, 5, 2, 11);
  };
  d["U"] = [](PixelGrid& g) {
    fillBlock(g, 0, 1, 0, 9);
    fillBlock(g, 8, 9, 0, 9);
    // The bowl begins on row 9, the last row of both legs, so they share that row; adding the
    // region keeps its ink and drops any cell styles there.
    region(g, 0, 9, 10, 3, bulgeSouth);
  };
  d["V"] = [](PixelGrid& g) {
    addStroke(g, {{0, 0}, {2, 0}, {6, 12}, {4, 12}});
    addStroke(g, {{10, 0}, {8, 0}, {4, 12}, {6, 12}});
  };
  d["W"] = [](PixelGrid& g) {
    addStroke(g, {{0, 0}, {2, 0}, {4, 12}, {2, 12}});
    // Neighbouring strokes share their end points, such as x = 2 to 4 at y = 12, so the four join
    // without gaps. The middle peak stops at y = 3, below the outer arms.
    addStroke(g, {{2, 12}, {4, 12}, {6, 3}, {4, 3}});
    addStroke(g, {{4, 3}, {6, 3}, {8, 12}, {6, 12}});
    addStroke(g, {{6, 12}, {8, 12}, {10, 0}, {8, 0}});
  };
  d["X"] = [](PixelGrid& g) {
    addStroke(g, {{0, 0}, {2, 0}, {10, 12}, {8, 12}});
    addStroke(g, {{10, 0}, {8, 0}, {0, 12}, {2, 12}});
  };
  d["Y"] = [](PixelGrid& g) {
    addStroke(g, {{0, 0}, {2, 0}, {6, 6}, {4, 6}});
    addStroke(g, {{10, 0}, {8, 0}, {4, 6}, {6, 6}});
    // The stem's cells 4–5 span x = 4 to 6, and row 6 begins at y = 6, which is just where both
    // arms end.
    fillBlock(g, 4, 5, 6, 11);
  };
  d["Z"] = [](PixelGrid& g) {
    fillBlock(g, 0, 9, 0, 1);
    fillBlock(g, 0, 9, 10, 11);
    // Runs from y = 2 to y = 10, the lower edge of the top bar and the upper edge of the bottom
    // bar, so it fills the gap exactly.
    addStroke(g, {{8, 2}, {10, 2}, {2, 10}, {0, 10}});
  };
  d["0"] = [](PixelGrid& g) {
    drawO(g);
    addStroke(g, {{7, 2}, {9, 2}, {3, 10}, {1, 10}});
  };
  d["1"] = [](PixelGrid& g) {
    fillBlock(g, 4, 5, 0, 11);
    fillBlock(g, 2, 7, 10, 11);
    addStroke(g, {{5, 0}, {5, 2}, {1, 6}, {1, 4}});
  };
  d["2"] = [](PixelGrid& g) {
    fillBlock(g, 2, 7, 0, 1);
    region(g, 8, 0, 2, 7, bulgeEast);
    addStroke(g, {{8, 5}, {10, 5}, {2, 12}, {0, 12}});
    fillBlock(g, 0, 9, 10, 11);
  };
  d["3"] = [](PixelGrid& g) {
    fillBlock(g, 0, 7, 0, 1);
    fillBlock(g, 2, 7, 5, 6);
    fillBlock(g, 0, 7, 10, 11);
    region(g, 8, 0, 2, 7, bulgeEast);
    region(g, 8, 5, 2, 7, bulgeEast);
  };
  d["4"] = [](PixelGrid& g) {
    fillBlock(g, 6, 7, 0, 11);
    addStroke(g, {{6, 0}, {8, 0}, {2, 8}, {0, 8}});
    fillBlock(g, 0, 9, 7, 8);
    // Splits the crossbar between columns 2 and 3 on rows 7–8, well away from the upright on
    // columns 6–7.
    cutLeftEdges(g, 3, 7, 8);
  };
  d["5"] = [](PixelGrid& g) {
    fillBlock(g, 0, 9, 0, 1);
    fillBlock(g, 0, 1, 2, 4);
    fillBlock(g, 0, 7, 5, 6);
    region(g, 8, 5, 2, 7, bulgeEast);
    fillBlock(g, 0, 7, 10, 11);
  };
  d["6"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 12, bulgeWest);
    fillBlock(g, 2, 9, 0, 1);
    fillBlock(g, 2, 7, 5, 6);
    fillBlock(g, 2, 7, 10, 11);
    region(g, 8, 5, 2, 7, bulgeEast);
    cutTopEdges(g, 8, 8, 9);
  };
  d["7"] = [](PixelGrid& g) {
    fillBlock(g, 0, 9, 0, 1);
    addStroke(g, {{8, 2}, {10, 2}, {5, 12}, {3, 12}});
  };
  d["8"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 7, bulgeWest);
    region(g, 8, 0, 2, 7, bulgeEast);
    region(g, 0, 5, 2, 7, bulgeWest);
    region(g, 8, 5, 2, 7, bulgeEast);
    fillBlock(g, 2, 7, 0, 1);
    fillBlock(g, 2, 7, 5, 6);
    fillBlock(g, 2, 7, 10, 11);
    // The cuts sit diagonally opposite: between rows 2 and 3 in the upper right bowl, and between
    // rows 7 and 8 in the lower left one.
    cutTopEdges(g, 3, 8, 9);
    cutTopEdges(g, 8, 0, 1);
  };
  d["9"] = [](PixelGrid& g) {
    region(g, 0, 0, 2, 7, bulgeWest);
    // This half circle runs the full 12 rows while the left one ends at row 6, which leaves the
    // lower left open.
    region(g, 8, 0, 2, 12, bulgeEast);
    fillBlock(g, 2, 7, 0, 1);
    fillBlock(g, 2, 7, 5, 6);
    fillBlock(g, 2, 7, 10, 11);
    cutTopEdges(g, 3, 0, 1);
  };
  d["."] = [](PixelGrid& g) { fillBlock(g, 4, 5, 10, 11); };
  d[","] = [](PixelGrid& g) {
    fillBlock(g, 4, 5, 10, 11);
    // The tail lies on rows 12–13, under a dot that ends on row 11, and shares column 4 with it.
    // On a grid of 12 rows fillBlock drops the tail.
    fillBlock(g, 3, 4, 12, 13);
  };
  d[":"] = [](PixelGrid& g) {
    fillBlock(g, 4, 5, 5, 6);
    fillBlock(g, 4, 5, 10, 11);
  };
  d[";"] = [](PixelGrid& g) {
    fillBlock(g, 4, 5, 5, 6);
    fillBlock(g, 4, 5, 10, 11);
    fillBlock(g, 3, 4, 12, 13);
  };
  d["!"] = [](PixelGrid& g) {
    fillBlock(g, 4, 5, 0, 8);
    fillBlock(g, 4, 5, 10, 11);
  };
  d["-"] = [](PixelGrid& g) { fillBlock(g, 2, 7, 5, 6); };
  d["?"] = [](PixelGrid& g) {
    fillBlock(g, 2, 7, 0, 1);
    region(g, 8, 0, 2, 6, bulgeEast);
    // Row 5 of this bar overlaps the last row of the bowl, joining the two; the stem below then
    // ends on row 8, so row 9 stays blank above the dot.
    fillBlock(g, 4, 9, 5, 6);
    fillBlock(g, 4, 5, 6, 8);
    fillBlock(g, 4, 5, 10, 11);
  };
  return d;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// reference.
const std::map<std::string, Pattern>& patterns() {
  static const std::map<std::string, Pattern> table = PatternSource::build<Pattern>(starterSource);
  return table;
}

// Rows are placed from the bottom up and start at column 0; starterFont centres them later. On 11
// rows with 2 descender rows the baseline row is 11 − 2 − 1 = 8: a 7-row capital covers rows 2–8,
// and a 7-row letter with descent 2 covers rows 4–10. An empty pattern gives a blank grid.
PixelGrid placePattern(const std::vector<std::string>& rows, std::int64_t descent, const PixelFontDocument& document) {
  PixelGrid grid(document.gridWidth, document.gridHeight);
  const std::int64_t descenderRows = bounded(document.descenderRows);
  const std::int64_t baseline = bounded(document.gridHeight) - descenderRows - 1;
  // A descent larger than the document's descender area is cut down to it, which lifts the whole
  // pattern instead of losing its tail: with 1 descender row, a descent of 2 moves the glyph down
  // by just 1.
  const std::int64_t bottom = baseline + std::min(descenderRows, bounded(descent));
  const std::int64_t top = bottom - (static_cast<std::int64_t>(rows.size()) - 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::int64_t y = top + static_cast<std::int64_t>(r);
    // A row above or below the grid is skipped on its own, so a pattern taller than the grid keeps
    // the rows that fit.
    if (y < 0 || y >= grid.height) continue;
    const std::string& row = rows[r];
    for (std::size_t x = 0; x < row.size() && static_cast<std::int64_t>(x) < grid.width; ++x)
      if (row[x] == 'X') grid.setInk(true, static_cast<std::int64_t>(x), y);
  }
  return grid;
}

std::optional<PixelGrid> glyph(std::string_view character, const PixelFontDocument& document) {
  const auto& table = patterns();
  // The map is keyed by std::string with the default ordering, whose find takes a string and not a
  // view, hence the temporary.
  const auto found = table.find(std::string(character));
  if (found == table.end()) return std::nullopt;
  return placePattern(found->second.rows, found->second.descent, document);
}

// All four bounds are inclusive and are clamped before the loops, so a far-out argument costs no
// extra steps. A block lying outside the grid, or one whose first bound exceeds its last, inks
// nothing.
void fillBlock(PixelGrid& grid, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
  for (std::int64_t y = std::max<std::int64_t>(y0, 0); y <= std::min(y1, grid.height - 1); ++y)
    for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min(x1, grid.width - 1); ++x) grid.setInk(true, x, y);
}

// The points outline a closed, filled shape. addPath stores it just when normalisation leaves the
// points unchanged and no equal path is held, and no failure is reported here, so the points must
// be given in normalised form.
void addStroke(PixelGrid& grid, const std::vector<GlyphPath::Point>& points) { grid.addPath(points, true, true); }

// Row 0 is refused because no cell lies above it. A bit is stored where the cell and the one above
// are both ink, so no entry arises for a blank place; for row 5 and columns 0–1 the keys are 5 ×
// 64 + 0 = 320 and 321.
void cutTopEdges(PixelGrid& grid, std::int64_t y, std::int64_t x0, std::int64_t x1) {
  if (y < 1 || y >= grid.height) return;
  for (std::int64_t x = std::max<std::int64_t>(x0, 0); x <= std::min(x1, grid.width - 1); ++x)
    if (grid.isInk(x, y) && grid.isInk(x, y - 1)) grid.cuts[PixelGrid::cellKey(x, y)] |= PixelCuts::top.rawValue;
}

// The sideways counterpart: column 0 has no left neighbour and is refused. Combining with |= keeps
// a top bit the cell may already hold; a cut at x = 5, y = 7 goes under key 7 × 64 + 5 = 453.
void cutLeftEdges(PixelGrid& grid, std::int64_t x, std::int64_t y0, std::int64_t y1) {
  if (x < 1 || x >= grid.width) return;
  for (std::int64_t y = std::max<std::int64_t>(y0, 0); y <= std::min(y1, grid.height - 1); ++y)
    if (grid.isInk(x, y) && grid.isInk(x - 1, y)) grid.cuts[PixelGrid::cellKey(x, y)] |= PixelCuts::left.rawValue;
}

const std::map<std::string, Drawing>& drawers() {
  static const std::map<std::string, Drawing> table = buildDrawers();
  return table;
}

// Each drawing gets its own grid of the document's size, so nothing carries over from one
// character to the next. The shapes are not scaled: with fewer than 10 columns or 12 rows, blocks
// are clipped and regions that do not fit are missing.
void applyDrawn(PixelFontDocument& document) {
  for (const auto& [character, drawing] : drawers()) {
    PixelGrid grid(document.gridWidth, document.gridHeight);
    drawing(grid);
    document.setGlyph(grid, character);
    // The table's keys are ASCII; only the capitals have a different lower-case form.
    const char first = character[0];
    // Stores the same grid under the small letter, so Q also becomes q. No key in the drawn table
    // is itself a small letter, so this overwrites no other drawing.
    if (first >= 'A' && first <= 'Z') document.setGlyph(grid, std::string(1, static_cast<char>(first - 'A' + 'a')));
  }
}

}  // namespace StarterAlphabet

namespace FontAutomation {

// The order matters: the patterns are stored first because accents are derived from glyphs already
// in the document, and centring runs last so that it also acts on what deriveAccents stored. A
// 5-column letter on 8 columns has 3 to spare and moves right by 1, with the extra column left on
// the right.
PixelFontDocument starterFont(std::string name) {
  PixelFontDocument document(std::move(name), 8, 11, 2);
  for (const auto& [character, pattern] : StarterAlphabet::patterns())
    if (auto grid = StarterAlphabet::glyph(character, document)) document.setGlyph(*grid, character);
  deriveAccents(document, {Accent::dieresis}, true);
  applyToAllGlyphs(GlyphAction::centerHorizontal, document);
  return document;
}

}  // namespace FontAutomation

}  // namespace kadrill
