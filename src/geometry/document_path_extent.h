#pragma once
// The document's own measure of a glyph's horizontal reach, ink and paths alike, as the font file
// lays them out; and the reach of the paths alone, as that measure needs it: the x of every point
// of the paths' outlines (filled polygons and stroked bands with their flat ends and mitred joins),
// tilted by the row shifts and cut at the glyph corners exactly as the font outlines are, so a
// bevelled corner measures where the file puts it.

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/glyph_corners.h"
#include "model/glyph_path.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill {

struct PathExtentInput {
  std::vector<std::int64_t> columnOffsets;
  std::vector<std::int64_t> rowOffsets;
  std::vector<std::int64_t> rowInkHeights;
  std::int64_t gridHeight = 0;
  std::int64_t strokeWidth = 0;         // units
  std::vector<std::int64_t> rowShifts;  // units, one per row boundary, top first
  std::int64_t descenderRows = 0;
  OutlineBuilder::GlyphCorners corners;  // radius in units
};

// The x of every contour point of the paths' outlines: first the closed and filled paths, then
// the others, in stored order.
std::vector<double> pathContourXs(const std::vector<GlyphPath>& paths, const PathExtentInput& input);

// Horizontal reach of a glyph's ink, hundredths of a cell.
struct InkExtent {
  double minX = 0;
  double maxX = 0;
  friend bool operator==(const InkExtent&, const InkExtent&) = default;
};

// The horizontal reach of the grid's ink and paths with the font's layout and tilt, the paths cut
// at the glyph corners as the font file cuts them; absent when there is neither ink nor a path
// point. Every read-out of a glyph's ink width or origin measures with it, as the builder does.
std::optional<InkExtent> horizontalInkExtent(const PixelFontDocument& font, const PixelGrid& grid);

}  // namespace kadrill
