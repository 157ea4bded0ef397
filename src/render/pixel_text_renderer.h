#pragma once
// The screen renderer's shapes: one inked cell or shape region as a filled path in its
// rectangle, a glyph's merged silhouette, a region's path with its cuts and tilt, and the
// outline of a glyph's paths. Everything is built straight from the font document with the
// outline stages the font files use, so the screen shows what the exported font will.
//
// Coordinates are points, x to the right and y downward. The scale is in points per hundredth
// of a cell ("unit"); metrics are laid out at 100 units per cell.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "geometry/outline_point.h"
#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "render/display_list.h"
#include "render/render_path.h"

namespace kadrill::PixelTextRenderer {

// Hundredths of a cell per cell of weight 1 on screen.
inline constexpr std::int64_t unitsPerCell = 100;

// The document's column and row layout at 100 units per cell.
GridMetrics screenMetrics(const PixelFontDocument& font);

// ---- cell shapes

// The rectangle a cell is drawn in: the ink box scaled about its centre by (1 + b) × coverage
// across and (1 − b) × coverage down, b the balance clamped to −0.35 … 0.35.
RectF cellRect(const RectF& inkBox, double coverage, double balance);

// The share of the radius basis that corner-mask styles (and codes 1 and 2) cut: 0.15 for a
// corner radius up to 0.15, else the corner radius up to 0.5.
double cornerRadiusFactor(double cornerRadius);

// The path of shape code `style` in the rectangle, then mapped by the transform. The radius
// basis defaults to the rectangle's width; a region passes one, and its round or circle pixel
// shape then takes both reaches of a corner from the shorter side, as the font file does. Only
// the font's pixel shape, corner radius and custom block are read.
RenderPath cellShapePath(const PixelFontDocument& font, std::uint8_t style, const RectF& rect, const Affine2D& transform,
                         std::optional<double> radiusBasis = std::nullopt);
// Rounded corners by mask (1 ne, 2 se, 4 sw, 8 nw): a smooth rounded rectangle for all four,
// circular quarter arcs otherwise.
RenderPath roundedCornerPath(int mask, const RectF& rect, double radius);
// Chamfered corners by mask; all four chamfered by half the shorter side make a diamond.
RenderPath chamferedCornerPath(int mask, const RectF& rect, double radius);
// Quarter disc (curved), triangle (straight) or concave corner piece (curved, concave) of one
// corner; the quarter disc and the concave piece of one corner tile the rectangle.
RenderPath orientedShapePath(PixelCorner corner, bool curved, bool concave, const RectF& rect);
// A half disc whose flat side is the edge opposite `side` and whose bulge reaches the middle of
// the named edge.
RenderPath halfCirclePath(PixelSide side, const RectF& rect);

// ---- glyph silhouette

// A glyph's merged outline on screen, relative to its drawing origin (x from the grid's left
// edge moved by the placement offset, y downward from the top of the grid), and whether the
// glyph's paths are part of it.
struct Silhouette {
  RenderPath path;
  bool absorbsPaths = false;
  friend bool operator==(const Silhouette&, const Silhouette&) = default;
};

// The silhouette before it becomes a path: contours in units, y upward from the baseline, which
// lies `baseline` units below the top of the grid.
struct SilhouetteOutline {
  Contours contours;
  bool absorbsPaths = false;
  std::int64_t baseline = 0;
  friend bool operator==(const SilhouetteOutline&, const SilhouetteOutline&) = default;
};

// The outline stages of a silhouette; absent when the font's settings call for plain cells or
// the grid (or the alignment grid) has nothing drawn.
std::optional<SilhouetteOutline> silhouetteOutline(const PixelGrid& grid, const PixelFontDocument& font, double coverage, bool alignToInk,
                                                   std::int64_t monospaceShift, const std::optional<PixelGrid>& alignTo);
// The silhouette at the scale; absent when silhouetteOutline is, or its path is empty.
std::optional<Silhouette> buildSilhouette(const PixelGrid& grid, const PixelFontDocument& font, double coverage, double scale,
                                          bool alignToInk, std::int64_t monospaceShift, const std::optional<PixelGrid>& alignTo);

// Contours in units (y upward from a baseline `baseline` units below the top) as a screen path:
// each contour of 3 or more points from its first on-curve point, quadratic curves for
// off-curve points (two in a row imply the on-curve point between them), closed.
RenderPath contoursPath(const Contours& contours, std::int64_t baseline, double scale);

// ---- regions and glyph paths

// The path of one shape region drawn with its grid's top-left corner at (ox, oy): the region's
// shape over its cells with the coverage factors kx, ky applied to its sides, set in by half a
// cut where a whole side is cut free, tilted like its first row, with the cuts through its
// inside carved out. Absent when the region reaches past the grid or nothing is left.
std::optional<RenderPath> regionPath(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font,
                                     const std::vector<std::int64_t>& columnOffsets, const std::vector<std::int64_t>& rowOffsets,
                                     const std::vector<std::int64_t>& columnInkWidths, const std::vector<std::int64_t>& rowInkHeights,
                                     double ox, double oy, double scale, double kx, double ky);

// The contours of the grid's paths with the font's stroke width, row tilt, glyph corners and
// (for closed filled paths) hollow outline, x moved by xOffsetUnits; absent without paths.
std::optional<SilhouetteOutline> pathOutlineContours(const PixelGrid& grid, const PixelFontDocument& font, std::int64_t xOffsetUnits);
// Those contours as a screen path relative to the grid's top-left corner; absent without paths
// or when the path is empty.
std::optional<RenderPath> pathOutline(const PixelGrid& grid, const PixelFontDocument& font, double scale, std::int64_t xOffsetUnits);

// ---- lines of text

// The width of one character (one grapheme cluster) in units, as the font file advances it: a
// space by the space width, a drawn glyph by its ink and bearings plus tracking, anything else 0.
// In a monospaced font the space and every drawn glyph take the grid's width plus tracking plus
// the room the row tilt takes.
double advance(std::string_view character, const PixelFontDocument& font);
// The sum of the advances of the text's characters and of the kerning between neighbours.
double lineWidth(std::string_view text, const PixelFontDocument& font);
// What each character (grapheme cluster) of a text adds to its line's width, so that a long
// text can be measured once and broken at any width: the byte offset where the character
// starts, its advance in units, and its kerning with the character before it in quarter cells
// (0 for the first). The width of characters [i, j) is the sum of their advances plus the sum
// of the kerning of characters i + 1 … j − 1 × 25, added up as lineWidth adds them.
struct CharacterWidths {
  std::vector<std::size_t> starts;
  std::vector<double> advances;
  std::vector<std::int64_t> kerning;
};
CharacterWidths characterWidths(std::string_view text, const PixelFontDocument& font);
// Draws the text left to right into the list, the pen starting at x and the top of the grid at
// y (points), at the scale and pixel coverage, glyphs in the colour or their palette colours.
// Characters without a drawn glyph draw nothing but are still kerned.
void drawLine(std::string_view text, const PixelFontDocument& font, DisplayList& list, const RenderColor& color, double x, double y,
              double scale, double coverage);

// True when no row shares a bit with the mask, and for no rows at all.
bool noRowHasBits(const GridRows& rows, std::uint64_t mask);
// Whether the font's plain cell is a full square: square; rounded without a corner radius; a
// custom block with neither ink inside its width nor paths.
bool plainCellIsSquare(const PixelFontDocument& font);
// Adds a plain square cell's rectangle to a row's run of them: cells side by side, each one's
// left edge on the last one's right (but for the rounding of the sums that place them), make one
// rectangle, the same area filled with a fraction of the edges. A cell that does not continue the
// run ends it: the run goes into the path and the cell starts the next.
void extendRun(std::optional<RectF>& run, const RectF& cell, RenderPath& path);
// How many runs of ink bits side by side the grid's rows hold: room for that many rectangles
// (five path elements each) holds its plain cells in one growth.
std::size_t inkRuns(const PixelGrid& grid);
// The colour a palette slot is drawn in: entries 1… of the palette, else the text colour.
RenderColor slotColor(const PixelFontDocument& font, std::int64_t slot, const RenderColor& textColor);

}  // namespace kadrill::PixelTextRenderer
