#pragma once
// The views that show font content anywhere in the application, as paint functions into a
// display list (so item delegates of long lists can call them without a widget): a block of text
// fitted into its frame, one glyph fitted into its frame, and one line of the type specimen at a
// size, weight, width and slant. Thin widgets around them live in src/render_widgets/.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "render/display_list.h"
#include "render/pixel_text_renderer.h"

namespace kadrill {

enum class HorizontalAlignment : std::uint8_t { leading, center, trailing };

// A text of one or more lines set in the font and fitted into the frame, each line aligned.
struct PixelTextPreview {
  PixelFontDocument font;
  std::string text;
  double weight = 400;
  RenderColor color;
  HorizontalAlignment alignment = HorizontalAlignment::leading;

  // The text's lines: every newline character (U+000A … U+000D, U+0085, U+2028, U+2029) ends
  // one, so CR LF leaves an empty line between its two characters. Always at least one line.
  static std::vector<std::string> lines(const std::string& text);

  void draw(DisplayList& list, double width, double height) const;
};

// One glyph's whole grid box fitted into the frame and centred, with room for the row tilt.
struct GlyphThumbnail {
  PixelGrid grid;
  PixelFontDocument font;
  RenderColor color;

  // Where the grid's top-left corner lands and at what scale.
  struct Layout {
    GridMetrics metrics;
    double x0 = 0;
    double y0 = 0;
    double scale = 0;
  };
  // Absent when the grid box has no size or the frame leaves no room.
  std::optional<Layout> layout(double width, double height) const;

  void draw(DisplayList& list, double width, double height) const;
  // The inked cells and shape regions of the grid (or one colour layer of it) in one colour.
  void fillCells(DisplayList& list, const PixelGrid& cells, const RenderColor& colour, const Layout& layout) const;
};

// One line of the specimen sheet: at its point size, or shrunk to fit the width; stretched,
// slanted about the baseline, and faded out where it runs past the right edge.
struct SpecimenLine {
  enum class Fit : std::uint8_t { size, width };

  PixelFontDocument font;
  std::string text;
  double sizePt = 12;
  double weight = 400;
  double widthPercent = 100;
  double slantDegrees = 0;
  Fit fit = Fit::size;
  RenderColor color;

  // What draw works out before drawing.
  struct Layout {
    double scale = 0;            // points per unit
    double baselineY = 0;        // points below the top
    double fittedWidth = 0;      // units the line counts as for fitting: max(1, width) × max(1, stretch)
    std::optional<double> fade;  // the fade's width in points, when the line overflows
  };
  // Absent when the font's grid has no height.
  std::optional<Layout> layout(double width) const;

  // Where the text, measured by PixelTextRenderer::characterWidths, breaks to run on over
  // several lines that each fit the width at `sizePt`: the index of the character each line
  // starts with, the first 0. As many characters as fit go on each line, a character wider
  // than the width alone on its own; a text that fits, an empty text and a font whose grid has
  // no height stay one line.
  std::vector<std::size_t> lineStarts(const PixelTextRenderer::CharacterWidths& widths, double width) const;
  // How many lines lineStarts gives, counted up to `limit` at most, without keeping where they start.
  std::size_t lineCount(const PixelTextRenderer::CharacterWidths& widths, double width,
                        std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

  // Draws the line; of a line that runs past the width, only the characters that can show.
  void draw(DisplayList& list, double width, double height) const;

 private:
  // The layout for a line `lineWidth` units wide, as lineWidth measures the text.
  std::optional<Layout> layoutFor(double width, double lineWidth) const;
  // The start of the text that reaches into the width laid out as `at`, from the text's measures.
  std::string_view shownText(const Layout& at, double width, double height, const PixelTextRenderer::CharacterWidths& widths) const;
  // Calls `start` with the index of the character each line after the first starts with, until
  // it answers false.
  template <typename Start>
  void breakLines(const PixelTextRenderer::CharacterWidths& widths, double width, const Start& start) const;
};

}  // namespace kadrill
