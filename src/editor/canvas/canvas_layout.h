#pragma once
// The editing canvas's numbers, without a window: how the grid is fitted into the space the
// editor gives it (the scale S in points per unit, a unit being one hundredth of a cell, the
// canvas width W and height H), the band left for the stretch-grid handles, where the pointer
// badge sits, and the geometry of one weight handle.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/glyph_hit_test.h"
#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "render/render_path.h"

namespace kadrill::CanvasLayout {

// The band around the grid that the stretch-grid handles take, and the handles' own sizes.
inline constexpr double handleMargin = 26;
inline constexpr double handleThickness = 20;
inline constexpr double handleInset = 3;
// The canvas's rounded corners and the magnification range of its host.
inline constexpr double cornerRadius = 8;
inline constexpr double minMagnification = 1;
inline constexpr double maxMagnification = 8;

struct Frame {
  GridMetrics metrics;  // at 100 units per cell
  double margin = 0;    // m: the handle band, 26 with the stretch-grid tool, else 0
  double contentUnitsX = 0;
  double contentUnitsY = 0;
  double scale = 0;            // S
  double width = 0;            // W
  double height = 0;           // H
  double leadingOverhang = 0;  // points the drawing is moved right by the rows reaching left
  // The host's content: the canvas with the handle band, (m + W) × (m + H).
  double contentWidth() const { return margin + width; }
  double contentHeight() const { return margin + height; }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// Fits the font's grid, with the room its row shifts take, into the available size. A grid of
// no size, or no room, gives a scale of 0.
Frame fit(const PixelFontDocument& font, EditorTool tool, double availableWidth, double availableHeight);

// A point of the host's content in canvas coordinates: moved by (−m, −m).
GlyphHitTest::Point canvasPoint(const Frame& frame, double contentX, double contentY);

// The centre of the pointer badge for a position in canvas coordinates: 28 points above it, at
// least 48 points from the left and right edges and 42 from the top.
PointF badgeCentre(GlyphHitTest::Point position, double canvasWidth);

// ---- weight handles

enum class HandleAxis { column, row };

struct WeightHandle {
  HandleAxis axis = HandleAxis::column;
  std::int64_t index = 0;
  std::int64_t weight = 1;
  RectF body;                       // the rounded body in the host's content coordinates
  bool accent = false;              // weight 2 or more: studio accent, else the faint primary tint
  std::optional<std::string> text;  // "3×" when the weight shows as text
  std::vector<RectF> gripMarks;     // else three capsules, in content coordinates
  std::string label;                // "Column 1 width", "Row 1 height"
  std::string value;                // "2 of 4"
  friend bool operator==(const WeightHandle&, const WeightHandle&) = default;
};

inline constexpr double handleBodyRadius = 5;

// The handle of one column or row of the frame's grid, with the weight the font holds at the
// index; absent for an index outside the weights.
std::optional<WeightHandle> weightHandle(const PixelFontDocument& font, const Frame& frame, HandleAxis axis, std::int64_t index);
// Every column handle, then every row handle.
std::vector<WeightHandle> weightHandles(const PixelFontDocument& font, const Frame& frame);

}  // namespace kadrill::CanvasLayout
