// Whole-glyph outlines on screen: the merged silhouette of a glyph and the outline of its paths.
// Both run the outline stages the font files are built with, at 100 units per cell, and turn
// the contours into a screen path only at the end.

#include <algorithm>
#include <cmath>

#include "geometry/cell_contours.h"
#include "geometry/cell_tracing.h"
#include "geometry/contour_merge.h"
#include "geometry/contour_utilities.h"
#include "geometry/corner_cutting.h"
#include "geometry/document_path_extent.h"
#include "geometry/glyph_corners.h"
#include "geometry/path_contours.h"
#include "geometry/pixel_shape_template.h"
#include "geometry/polygon_union.h"
#include "geometry/row_shifts.h"
#include "geometry/traced_corners.h"
#include "platform/bits.h"
#include "render/pixel_text_renderer.h"

namespace kadrill::PixelTextRenderer {

namespace {

// Curves are flattened into this many chords where cells and paths are united.
constexpr int unionCurveSteps = 8;
// Coverage may move an edge inward by at most this share of its cell.
constexpr double coverageInwardLimit = 0.45;

bool anyRowShift(const PixelFontDocument& font) {
  // A NaN shift counts as set.
  return std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double shift) { return !(shift == 0); });
}

// The hollow band width in units; the cap follows the document's stored coverage.
double hollowWidthUnits(const PixelFontDocument& font) {
  if (!(font.outlineWidth > 0)) return 0;
  const double cap = font.pixelCoverage <= 0.1 ? 0.045 : 0.45 * font.pixelCoverage;
  return std::min({font.outlineWidth, 0.4, cap}) * static_cast<double>(unitsPerCell);
}

struct SplitPaths {
  std::vector<GlyphPath> filled;
  std::vector<GlyphPath> others;
};

SplitPaths splitPaths(const std::vector<GlyphPath>& paths) {
  SplitPaths split;
  for (const GlyphPath& path : paths) (path.closed && path.filled ? split.filled : split.others).push_back(path);
  return split;
}

Contours contoursOfPaths(const std::vector<GlyphPath>& paths, const GridMetrics& metrics, const PixelGrid& grid,
                         const PixelFontDocument& font, std::int64_t xOffset) {
  return OutlineBuilder::pathContours(paths, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, grid.height,
                                      font.strokeWidthUnits(unitsPerCell), xOffset, font.descenderRows);
}

std::int64_t offsetAt(const std::vector<std::int64_t>& offsets, std::int64_t index) {
  if (offsets.empty()) return 0;
  return offsets[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(offsets.size()) - 1))];
}

// Where the glyph's contours start horizontally: 0 in the grid's frame, else where its ink (or
// that of the alignment grid) is placed.
std::int64_t placementOffset(const PixelFontDocument& font, const GridMetrics& metrics, const PixelGrid& aligned, const InkBounds& bounds,
                             bool alignToInk, std::int64_t monospaceShift) {
  if (!alignToInk) return 0;
  if (font.monospaced) {
    const std::int64_t tracking = Saturating::mul(font.trackingQuarters, unitsPerCell) / 4;
    return Saturating::add(GridMetrics::centringShift(bounds.minX, bounds.maxX, tracking, metrics.columnOffsets),
                           Saturating::mul(monospaceShift, unitsPerCell));
  }
  if (const auto extent = horizontalInkExtent(font, aligned)) return Saturating::sub(0, OutlineBuilder::roundHalfAway(extent->minX));
  return Saturating::sub(0, offsetAt(metrics.columnOffsets, bounds.minX));
}

}  // namespace

std::optional<SilhouetteOutline> silhouetteOutline(const PixelGrid& grid, const PixelFontDocument& font, double coverage, bool alignToInk,
                                                   std::int64_t monospaceShift, const std::optional<PixelGrid>& alignTo) {
  // A balance scales the axes apart, which the coverage stage below cannot do: cells then.
  if (font.coverageBalance != 0) return std::nullopt;
  const bool wanted = font.silhouetteRadius > 0 || font.outlineWidth > 0 || anyRowShift(font) || font.hasGaps() || !grid.cuts.empty();
  if (!wanted) return std::nullopt;
  const PixelGrid& aligned = alignTo ? *alignTo : grid;
  const std::optional<InkBounds> alignedBounds = aligned.inkBounds();
  if (!grid.inkBounds() || !alignedBounds) return std::nullopt;

  const GridMetrics metrics = screenMetrics(font);
  const std::int64_t xOffset = placementOffset(font, metrics, aligned, *alignedBounds, alignToInk, monospaceShift);
  Contours pathContours;
  if (!grid.paths.empty()) {
    const SplitPaths split = splitPaths(grid.paths);
    pathContours = contoursOfPaths(split.filled, metrics, grid, font, xOffset);
    const Contours others = contoursOfPaths(split.others, metrics, grid, font, xOffset);
    pathContours.insert(pathContours.end(), others.begin(), others.end());
  }

  // Without a silhouette radius the glyph corners are those of a round or circle pixel shape,
  // and they are rounded where the font file rounds them: before the coverage moves the edges,
  // traced cells each by its own ink size.
  const OutlineBuilder::GlyphCorners corners = OutlineBuilder::glyphCorners(font, unitsPerCell);
  const bool pixelShapeCorners = font.silhouetteRadius <= 0 && corners.radius > 0;
  SilhouetteOutline outline;
  outline.baseline = OutlineBuilder::baselinePosition(grid.height, font.descenderRows, metrics.rowOffsets, metrics.rowInkHeights);
  const bool fastRoute = font.pixelShape != PixelShapeKind::custom && grid.styles.empty() && grid.regions.empty() && grid.cuts.empty() &&
                         pathContours.empty() && !anyRowShift(font) && !font.hasGaps();
  Contours contours;
  if (fastRoute) {
    contours =
        OutlineBuilder::traceCells(grid, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, xOffset, font.descenderRows);
    if (pixelShapeCorners) {
      const double radius = OutlineBuilder::pixelShapeTemplate(font).radius;
      for (Contour& contour : contours) {
        contour = OutlineBuilder::roundTracedCorners(radius, contour, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths,
                                                     metrics.rowInkHeights, xOffset, grid.height, outline.baseline);
      }
    }
  } else {
    const Contours cells =
        OutlineBuilder::cellContours(grid, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths, metrics.rowInkHeights,
                                     xOffset, font.descenderRows, OutlineBuilder::pixelShapeTemplate(font),
                                     font.cutWidthUnits(unitsPerCell), 1.0, 1.0, std::min(0.5, std::max(0.15, font.cornerRadius)))
            .contours;
    Contours merged;
    std::optional<Contours> united;
    if (!pathContours.empty()) {
      Contours both = cells;
      both.insert(both.end(), pathContours.begin(), pathContours.end());
      united = PolygonUnion::unite(both, unionCurveSteps);
    }
    if (united) {
      merged = std::move(*united);
      outline.absorbsPaths = true;
    } else {
      // No paths, or the union refused them (mixed orientations, a path crossing itself): the
      // cells merge alone and the paths are drawn on their own.
      merged = OutlineBuilder::mergeContours(cells);
    }
    contours = OutlineBuilder::applyRowShifts(merged, std::nullopt, font.rowShiftUnits(unitsPerCell), metrics.rowOffsets,
                                              metrics.rowInkHeights, font.descenderRows)
                   .contours;
    if (pixelShapeCorners) contours = OutlineBuilder::cutCorners(contours, corners.radius, true);
  }

  if (coverage != 1) {
    contours = OutlineBuilder::applyCoverage(contours, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths,
                                             metrics.rowInkHeights, xOffset, outline.baseline, coverage, coverageInwardLimit);
  }
  if (font.silhouetteRadius > 0) contours = OutlineBuilder::cutGlyphCorners(contours, corners);
  outline.contours = OutlineBuilder::hollowOutline(contours, hollowWidthUnits(font));
  return outline;
}

std::optional<Silhouette> buildSilhouette(const PixelGrid& grid, const PixelFontDocument& font, double coverage, double scale,
                                          bool alignToInk, std::int64_t monospaceShift, const std::optional<PixelGrid>& alignTo) {
  const std::optional<SilhouetteOutline> outline = silhouetteOutline(grid, font, coverage, alignToInk, monospaceShift, alignTo);
  if (!outline) return std::nullopt;
  RenderPath path = contoursPath(outline->contours, outline->baseline, scale);
  if (path.isEmpty()) return std::nullopt;
  return Silhouette{std::move(path), outline->absorbsPaths};
}

RenderPath contoursPath(const Contours& contours, std::int64_t baseline, double scale) {
  RenderPath path;
  const auto place = [&](const OutlinePoint& p) {
    return PointF{static_cast<double>(p.x) * scale, static_cast<double>(baseline - p.y) * scale};
  };
  const auto midpoint = [&](const OutlinePoint& a, const OutlinePoint& b) {
    const PointF pa = place(a), pb = place(b);
    return PointF{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
  };
  for (const Contour& contour : contours) {
    const std::size_t n = contour.size();
    if (n < 3) continue;
    const auto start = std::find_if(contour.begin(), contour.end(), [](const OutlinePoint& p) { return p.onCurve; });
    if (start == contour.end()) continue;
    const std::size_t first = static_cast<std::size_t>(start - contour.begin());
    path.moveTo(place(contour[first]));
    // Walk once around, back to the start point.
    std::size_t step = 1;
    while (step <= n) {
      const OutlinePoint& point = contour[(first + step) % n];
      if (point.onCurve) {
        path.lineTo(place(point));
        ++step;
        continue;
      }
      const OutlinePoint& following = contour[(first + step + 1) % n];
      if (following.onCurve) {
        path.quadTo(place(point), place(following));
        step += 2;
      } else {
        // Two controls in a row: the curve ends halfway between them.
        path.quadTo(place(point), midpoint(point, following));
        ++step;
      }
    }
    path.closeSubpath();
  }
  return path;
}

std::optional<SilhouetteOutline> pathOutlineContours(const PixelGrid& grid, const PixelFontDocument& font, std::int64_t xOffsetUnits) {
  if (grid.paths.empty()) return std::nullopt;
  const GridMetrics metrics = screenMetrics(font);
  const OutlineBuilder::GlyphCorners corners = OutlineBuilder::glyphCorners(font, unitsPerCell);
  const auto finish = [&](const std::vector<GlyphPath>& paths) {
    Contours contours = contoursOfPaths(paths, metrics, grid, font, xOffsetUnits);
    if (contours.empty()) return contours;
    contours = OutlineBuilder::applyRowShifts(contours, std::nullopt, font.rowShiftUnits(unitsPerCell), metrics.rowOffsets,
                                              metrics.rowInkHeights, font.descenderRows)
                   .contours;
    return OutlineBuilder::cutGlyphCorners(contours, corners);
  };
  const SplitPaths split = splitPaths(grid.paths);
  SilhouetteOutline outline;
  // Only filled shapes are hollowed, never strokes.
  outline.contours = OutlineBuilder::hollowOutline(finish(split.filled), hollowWidthUnits(font));
  const Contours strokes = finish(split.others);
  outline.contours.insert(outline.contours.end(), strokes.begin(), strokes.end());
  outline.baseline = OutlineBuilder::baselinePosition(grid.height, font.descenderRows, metrics.rowOffsets, metrics.rowInkHeights);
  return outline;
}

std::optional<RenderPath> pathOutline(const PixelGrid& grid, const PixelFontDocument& font, double scale, std::int64_t xOffsetUnits) {
  const std::optional<SilhouetteOutline> outline = pathOutlineContours(grid, font, xOffsetUnits);
  if (!outline) return std::nullopt;
  RenderPath path = contoursPath(outline->contours, outline->baseline, scale);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace kadrill::PixelTextRenderer
