#pragma once
// The plain-text form of a glyph: an ink layer of "#" (ink) and "." (empty) rows, top row first,
// and a style layer that names each ink cell's shape by one legend character. The tool shows
// glyphs in this form and reads them back from it; regions and paths have one-line texts of
// their own.
//
// Positions in a row count user-perceived characters (grapheme clusters), so "é" written as e
// and a combining accent is one column, not two.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cli_error.h"
#include "model/glyph_path.h"
#include "model/pixel_grid.h"
#include "model/shape_region.h"

namespace kadrill::GlyphArt {

// A failure of parse. It is a CLIError, so the command line and the MCP tools report its sentence
// as they report any other error the user must read.
class ArtError : public CLIError {
 public:
  enum class Kind { tooManyRows, rowTooWide, unknownStyle, empty, sizeMismatch };

  // "The art has 12 rows, the grid only 11"
  static ArtError tooManyRows(std::int64_t got, std::int64_t limit);
  // "Row 2 is wider than the grid (4)"; the row counts from 1 among the non-blank lines.
  static ArtError rowTooWide(std::int64_t row, std::int64_t limit);
  // "Unknown shape character “?”"
  static ArtError unknownStyle(std::string character);
  static ArtError empty();
  // "Ink and shapes have different sizes"
  static ArtError sizeMismatch();

  Kind kind;
  // tooManyRows: the rows found; rowTooWide: the row number.
  std::int64_t count = 0;
  // tooManyRows: the grid height; rowTooWide: the grid width.
  std::int64_t limit = 0;
  // unknownStyle: the character.
  std::string character;

 private:
  ArtError(Kind kind, std::string message) : CLIError(message), kind(kind) {}
};

// The legend: 19 characters, "#" for the full cell (code 0) and one character for each of the
// shape codes 1 to 18. Built once, shared and read-only.
const std::map<std::string, std::uint8_t>& buildStyleByCharacter();

// One line per row, "#" for ink and "." for empty, joined by "\n" without a final line feed.
std::string inkArt(const PixelGrid& grid);
// The same rows: "." for empty cells, "#" for plain ink, the legend character of codes 1–18, and
// "?" for a corner form, which has no legend character (and so cannot be read back).
std::string styleArt(const PixelGrid& grid);
// Whether some ink cell carries a shape other than the full cell. Styles on empty cells do not
// count.
bool hasShapes(const PixelGrid& grid);

// "2,3 4×5 o": position, size and the legend character of the style ("?" when it has none).
std::string regionText(const ShapeRegion& region);
// "0,0 → 3,4", followed by " (closed, filled)" or " (closed)" for a closed path.
std::string pathText(const GlyphPath& path);

// The non-blank lines of a text, untrimmed and in order. A line feed, a carriage return and the
// pair CR LF each end a line; a line is blank when it holds only tabs and space separators.
std::vector<std::string> lines(std::string_view text);

// A new grid of width × height (each clamped to 1…48) holding the ink of the ink text and, when a
// style text is given, the shapes it names on ink cells; no cuts, colours, paths or regions.
// Throws ArtError; the first failure ends the parse.
PixelGrid parse(std::string_view ink, std::optional<std::string_view> style, std::int64_t width, std::int64_t height);

}  // namespace kadrill::GlyphArt
