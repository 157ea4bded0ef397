#pragma once
// The figures of a glyph the inspector shows: inked cells, cut cells, paths, whether any cell has
// a shape of its own, and the width of the drawing in hundredths of a cell.

#include <cstdint>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

struct GlyphGridSummary {
  std::int64_t pixelCount = 0;
  std::int64_t cutCount = 0;
  std::int64_t pathCount = 0;
  bool hasStyleOverrides = false;
  // From the left edge of the first column holding ink or a path point to the right edge of the
  // last, with the font's column weights and the gaps between them; 0 without either.
  std::int64_t inkUnits = 0;

  // Of the editor's working grid, laid out with the document's columns. Columns beyond the
  // document's weight list count as weight 1 without gaps.
  static GlyphGridSummary make(const PixelGrid& grid, const PixelFontDocument& document);

  friend bool operator==(const GlyphGridSummary&, const GlyphGridSummary&) = default;
};

}  // namespace kadrill
