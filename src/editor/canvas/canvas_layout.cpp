/*
 * Fits a font's grid into the available space and places the weight handles around it. fit builds
 * the Frame, whose metrics, scale, margin and overhang the other functions reuse, so a frame must
 * be built again when the font, tool or space changes. Grid measures are in units until multiplied
 * by the scale; handle sizes and margins are in points and do not grow with it.
 */
#include "editor/canvas/canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "render/pixel_text_renderer.h"

namespace kadrill::CanvasLayout {
namespace {

// The last offset serves as the axis's whole extent; an axis without offsets counts as zero, which
// leads fit to a scale of 0.
double lastOf(const std::vector<std::int64_t>& offsets) { return offsets.empty() ? 0.0 : static_cast<double>(offsets.back()); }

// The index is not checked here; weightHandle rejects one outside the weights or ink sizes before
// calling.
double entry(const std::vector<std::int64_t>& list, std::int64_t index) {
  return static_cast<double>(list[static_cast<std::size_t>(index)]);
}

// The three capsules of a grip, side by side across a column handle or stacked along a row one,
// centred on the body.
std::vector<RectF> gripMarks(HandleAxis axis, const RectF& body) {
  constexpr double thin = 1.5;
  constexpr double tall = 8;
  constexpr double spacing = 2;
  // Three marks and two gaps make 3 × 1.5 + 2 × 2 = 8.5 points, so the first starts 4.25 before
  // the centre and each next one 3.5 further on.
  constexpr double span = 3 * thin + 2 * spacing;
  std::vector<RectF> marks;
  for (int i = 0; i < 3; ++i) {
    const double along = i * (thin + spacing);
    if (axis == HandleAxis::column) {
      marks.push_back(RectF{body.midX() - span / 2 + along, body.midY() - tall / 2, thin, tall});
    } else {
      marks.push_back(RectF{body.midX() - tall / 2, body.midY() - span / 2 + along, tall, thin});
    }
  }
  return marks;
}

}  // namespace

Frame fit(const PixelFontDocument& font, EditorTool tool, double availableWidth, double availableHeight) {
  Frame frame;
  const GridMetrics::Axis columns = GridMetrics::axisLayout(font.columnWeights, font.columnGaps, PixelTextRenderer::unitsPerCell);
  const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, PixelTextRenderer::unitsPerCell);
  frame.metrics = GridMetrics{columns.offsets, rows.offsets, columns.inkSizes, rows.inkSizes};
  frame.margin = tool == EditorTool::raster ? handleMargin : 0;
  const PixelFontDocument::ShiftExtents extents = font.rowShiftExtents();
  // Row shifts are counted in cells, hence the factor 100, and they widen the content without
  // making it taller.
  frame.contentUnitsX = lastOf(columns.offsets) + 100 * extents.total;
  frame.contentUnitsY = lastOf(rows.offsets);
  if (frame.contentUnitsX > 0 && frame.contentUnitsY > 0) {
    const double scale =
        std::min((availableWidth - frame.margin) / frame.contentUnitsX, (availableHeight - frame.margin) / frame.contentUnitsY);
    // Space smaller than the margin makes the quotient negative; it becomes 0, as does a result
    // that is not finite, so width and height cannot turn negative.
    frame.scale = std::isfinite(scale) ? std::max(0.0, scale) : 0.0;
  }
  frame.width = frame.contentUnitsX * frame.scale;
  frame.height = frame.contentUnitsY * frame.scale;
  frame.leadingOverhang = extents.left * 100 * frame.scale;
  return frame;
}

GlyphHitTest::Point canvasPoint(const Frame& frame, double contentX, double contentY) {
  return {contentX - frame.margin, contentY - frame.margin};
}

PointF badgeCentre(GlyphHitTest::Point position, double canvasWidth) {
  // The right limit is applied last and wins on a canvas narrower than 96 points: a width of 80
  // puts the centre at 32.
  return {std::min(std::max(48.0, position.x), canvasWidth - 48), std::max(42.0, position.y - 28)};
}

std::optional<WeightHandle> weightHandle(const PixelFontDocument& font, const Frame& frame, HandleAxis axis, std::int64_t index) {
  const bool columns = axis == HandleAxis::column;
  const std::vector<std::int64_t>& weights = columns ? font.columnWeights : font.rowWeights;
  const std::vector<std::int64_t>& offsets = columns ? frame.metrics.columnOffsets : frame.metrics.rowOffsets;
  const std::vector<std::int64_t>& inkSizes = columns ? frame.metrics.columnInkWidths : frame.metrics.rowInkHeights;
  // Weights come from the font and ink sizes from the frame, so an index must exist in both.
  if (index < 0 || index >= static_cast<std::int64_t>(weights.size()) || index >= static_cast<std::int64_t>(inkSizes.size()))
    return std::nullopt;
  WeightHandle handle;
  handle.axis = axis;
  handle.index = index;
  handle.weight = weights[static_cast<std::size_t>(index)];
  // The 3 points are the two 1.5-point gaps. An ink size of 100 units at scale 0.4 gives 37
  // points; at 0.1 it would give 7 and is raised to 8.
  const double length = std::max(8.0, entry(inkSizes, index) * frame.scale - 3.0);
  // The body starts 1.5 points into its column or row, so that it ends 1.5 points inside each side.
  const double start = entry(offsets, index) * frame.scale + handleMargin + 1.5;
  // Only column handles follow the overhang, since shifted rows move the drawing sideways and not
  // down.
  handle.body = columns ? RectF{start + frame.leadingOverhang, handleInset, length, handleThickness}
                        : RectF{handleInset, start, handleThickness, length};
  handle.accent = handle.weight >= 2;
  // A heavy but short handle keeps its accent and shows grips: weight 3 at 20 points has no text.
  if (handle.weight >= 2 && length > 24.0) {
    handle.text = std::to_string(handle.weight) + "\u00D7";
  } else {
    handle.gripMarks = gripMarks(axis, handle.body);
  }
  const std::string number = std::to_string(index + 1);
  handle.label = columns ? "Column " + number + " width" : "Row " + number + " height";
  handle.value = std::to_string(handle.weight) + " of 4";
  return handle;
}

// An index without a weight is skipped, so the list can be shorter than columns plus rows, and
// positions in it are no substitute for a handle's own axis and index.
std::vector<WeightHandle> weightHandles(const PixelFontDocument& font, const Frame& frame) {
  std::vector<WeightHandle> handles;
  for (std::int64_t i = 0; i < font.gridWidth; ++i)
    if (auto handle = weightHandle(font, frame, HandleAxis::column, i)) handles.push_back(std::move(*handle));
  for (std::int64_t i = 0; i < font.gridHeight; ++i)
    if (auto handle = weightHandle(font, frame, HandleAxis::row, i)) handles.push_back(std::move(*handle));
  return handles;
}

}  // namespace kadrill::CanvasLayout
