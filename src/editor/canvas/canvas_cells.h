#pragma once
// The inked cells of a glyph as the editing canvas draws them: each cell on its own, shrunk half
// a point on every side so that neighbours keep a one-point seam, scaled by the pixel coverage
// and its balance, set in by the cuts along its edges and slanted with its row. The canvas fills
// them in their colours; the underlay letter's outline is made of the same pieces.

#include <cstdint>
#include <functional>

#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "render/render_path.h"

namespace kadrill::CanvasCells {

// The width and height factors of cells and regions: (1 ± b) × coverage, b the balance clamped
// to −0.35…0.35.
struct Coverage {
  double x = 1;
  double y = 1;
};
Coverage coverageFactors(const PixelFontDocument& font, double coverage);

// How far a cut along each side sets a cell in, in points: half the cut width where the cell
// across the edge is flush with it, else the whole cut width.
struct Insets {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};
Insets cutInsets(const PixelGrid& grid, std::int64_t x, std::int64_t y, double cutWidth);

// The rectangle of cell (x, y) before its shape and slant: the ink box set in by the cuts, then
// shrunk by the coverage (measured on the whole ink box) and half a point per side.
RectF cellRect(const GridMetrics& metrics, double scale, std::int64_t x, std::int64_t y, Coverage coverage, const Insets& insets);

// The slant of row y: its top edge moved by the shift of its top boundary, its bottom edge by
// that of its bottom boundary; the identity when no boundary of the font is shifted.
Affine2D rowShear(const PixelFontDocument& font, const GridMetrics& metrics, double scale, std::int64_t y);

// Calls `visit` with every inked cell outside the shape regions, row by row, and its path.
void forEachCell(const PixelGrid& grid, const PixelFontDocument& font, const GridMetrics& metrics, double scale, Coverage coverage,
                 const std::function<void(std::int64_t x, std::int64_t y, RenderPath path)>& visit);

}  // namespace kadrill::CanvasCells
