#pragma once
// The example fonts, each showing one idea of the workbench in a complete font, and the
// two pattern tables two of them are drawn from: a regular one with single-cell strokes and a
// bold one with strokes two cells wide.
//
// Both tables are built once on first use (safe under concurrent first use) and read-only after;
// every call of fonts() makes them all anew.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "model/starter_alphabet.h"

namespace kadrill {

namespace ExampleAlphabets {

// Rows top first ("X" ink) and the rows below the baseline, placed as starter patterns are.
using Pattern = StarterAlphabet::Pattern;

// A-Z, a-z, 0-9 and . , : ; ! ? - + = / ( ) ' — capitals 9 rows, x-height 6, descent 3.
const std::map<std::string, Pattern>& regularPatterns();
// The same characters in strokes two cells wide — capitals 11 rows, x-height 7, descent 4.
const std::map<std::string, Pattern>& boldPatterns();

// The pattern placed in an empty grid of the document's size, as a starter pattern is placed.
PixelGrid patternGrid(const std::vector<std::string>& rows, std::int64_t descent, const PixelFontDocument& document);
// Stores every pattern of the table, placed, under its character.
void applyPatterns(const std::map<std::string, Pattern>& table, PixelFontDocument& document);

// Kadrill Classic, Round, Dots, Display, Chamfer, Block, Grotesk, Fraktur, Slant, Stencil,
// Shadow and Diagonal, in this order.
std::vector<PixelFontDocument> fonts();

}  // namespace ExampleAlphabets

namespace FontAutomation {

// Gives every ink cell the corner style of its open corners (a corner is open when both cells
// beside it along the row and the column are empty): one open corner cuts that triangle off, two
// or three chamfer them, all four chamfer the isolated cell whole. Ink never changes.
void chamferCorners(PixelGrid& grid);

}  // namespace FontAutomation

}  // namespace kadrill
