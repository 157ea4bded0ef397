// One glyph of a build: which outline stages run, in which order, and which of them run once
// more for each master of a variable font. Two routes: the merged route makes one outline of all
// cells and paths; the per-cell route keeps every cell's own overlapping contour and records the
// cell centre of every point.

#include <algorithm>
#include <cmath>
#include <limits>

#include "fontfile/true_type_builder.h"
#include "geometry/cell_contours.h"
#include "geometry/cell_tracing.h"
#include "geometry/contour_merge.h"
#include "geometry/contour_utilities.h"
#include "geometry/corner_cutting.h"
#include "geometry/glyph_corners.h"
#include "geometry/path_contours.h"
#include "geometry/polygon_union.h"
#include "geometry/row_shifts.h"
#include "geometry/traced_corners.h"

namespace kadrill {

namespace {

// Curves are flattened into this many chords where cells and paths are united.
constexpr int unionCurveSteps = 8;
// Coverage may shrink an edge by at most this share of its cell.
constexpr double coverageCap = 0.45;

// The order, contour by contour and point by point, is the one that deltas and cell centres are
// indexed by, so a caller must not reorder contours after using it.
std::vector<OutlinePoint> flattened(const Contours& contours) {
  std::vector<OutlinePoint> points;
  for (const Contour& contour : contours) points.insert(points.end(), contour.begin(), contour.end());
  return points;
}

// Masters are compared by this total before deltas are taken between them; differing totals mean
// their points cannot be paired by index.
std::size_t pointCount(const Contours& contours) {
  std::size_t count = 0;
  for (const Contour& contour : contours) count += contour.size();
  return count;
}

// Contours without a point give nullopt, which lets the caller choose its own fallback for the
// side bearing.
std::optional<std::int64_t> smallestX(const Contours& contours) {
  std::optional<std::int64_t> least;
  for (const Contour& contour : contours) {
    for (const OutlinePoint& point : contour) least = least ? std::min(*least, point.x) : point.x;
  }
  return least;
}

// Quarter cells to font units, truncating toward zero. Document values are not bounded here, so
// the product saturates; an absurd result is refused later by the limits of the font file.
std::int64_t quartersToUnits(std::int64_t quarters, std::int64_t unit) { return Saturating::mul(quarters, unit) / 4; }

// Each step saturates, so extreme document values stick at the end of the 64-bit range instead of
// overflowing, which would be undefined behaviour for signed integers.
std::int64_t sum(std::initializer_list<std::int64_t> values) {
  std::int64_t total = 0;
  for (std::int64_t value : values) total = Saturating::add(total, value);
  return total;
}

// For column offsets this is the far edge of the grid, which is used as its full width; an empty
// list counts as 0.
std::int64_t lastOf(const std::vector<std::int64_t>& values) { return values.empty() ? 0 : values.back(); }

// An index outside the list reads the nearest end: with four values, -1 reads the first and 9 the
// last. An empty list gives 0, so callers need no bounds check.
std::int64_t at(const std::vector<std::int64_t>& values, std::int64_t index) {
  if (values.empty()) return 0;
  return values[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(values.size()) - 1))];
}

// The band width of the hollow outline in cells, for coverage c.
double hollowWidthCells(const PixelFontDocument& doc, double coverage) {
  if (doc.outlineWidth <= 0) return 0;
  // The cap follows the coverage so that thin cells get a thin band, with a floor of 0.045 that
  // meets the slope exactly at coverage 0.1. Coverage 0.5 caps the band at 0.225 cells; coverage 1
  // would allow 0.45, but the fixed 0.4 below wins.
  const double cap = coverage <= 0.1 ? 0.045 : 0.45 * coverage;
  return std::min({doc.outlineWidth, 0.4, cap});
}

using CellContours = OutlineBuilder::CellContours;

// The contours of the cells, each with the centre of its cell per point.
CellContours cellContoursOf(const PixelGrid& grid, const GridMetrics& metrics, std::int64_t originX, const PixelFontDocument& doc,
                            const OutlineBuilder::PixelShapeTemplate& shapeTemplate, std::int64_t cutWidth, double scaleX, double scaleY,
                            double radiusFraction) {
  // The widths and heights of the ink are passed apart from the offsets because a cell's ink need
  // not reach the start of the next cell.
  return OutlineBuilder::cellContours(grid, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths, metrics.rowInkHeights,
                                      originX, doc.descenderRows, shapeTemplate, cutWidth, scaleX, scaleY, radiusFraction);
}

}  // namespace

// Settles the horizontal metrics first (origin and advance), then hands the drawing to one of the
// two routes. The order matters: both routes place their points with originX already applied, so
// the side bearing can be read off the finished contours. Bearings and tracking come in quarter
// cells, monospaceShift in whole cells.
TrueTypeBuilder::BuiltGlyph TrueTypeBuilder::buildGlyph(const PixelGrid& grid, const OutlineBuilder::PixelShapeTemplate& shapeTemplate,
                                                        double radiusFraction, const GridMetrics& metrics, bool isNotdef,
                                                        std::int64_t leftBearingQuarters, std::int64_t rightBearingQuarters,
                                                        std::int64_t monospaceShift, const std::optional<PixelGrid>& metricsGrid) const {
  const std::int64_t unit = unitsPerCell();
  const std::int64_t tracking = quartersToUnits(doc.trackingQuarters, unit);
  const std::int64_t fullWidth = lastOf(metrics.columnOffsets);
  // Metrics may be taken from another grid than the one drawn. Everything up to the advance reads
  // `measured`; the outline itself reads `grid`.
  const PixelGrid& measured = metricsGrid ? *metricsGrid : grid;

  const std::optional<InkBounds> bounds = measured.inkBounds();
  // Without ink there is nothing to place, so the bearings and the monospace shift are ignored and
  // the glyph is as wide as the grid plus tracking.
  if (!bounds) {
    BuiltGlyph blank;
    blank.advance = std::max<std::int64_t>(0, sum({fullWidth, tracking}));
    return blank;
  }

  // A fixed-width glyph ignores its own bearings, since they would make its advance differ from
  // the others. The notdef glyph is treated this way in proportional fonts too.
  const bool fixedWidth = isNotdef || doc.monospaced;
  const std::int64_t leftBearing = fixedWidth ? 0 : quartersToUnits(leftBearingQuarters, unit);
  const std::int64_t rightBearing = fixedWidth ? 0 : quartersToUnits(rightBearingQuarters, unit);

  std::int64_t lo = 0;
  std::int64_t hi = 0;
  // The extent covers row shifts and path contours as well as cells. Where it finds nothing, the
  // plain cell bounds stand in, without shifts.
  if (const auto extent = horizontalInkExtent(measured, metrics.columnOffsets, metrics.columnInkWidths)) {
    lo = extent->lo;
    hi = extent->hi;
  } else {
    lo = at(metrics.columnOffsets, bounds->minX);
    hi = at(metrics.columnOffsets, bounds->maxX) + at(metrics.columnInkWidths, bounds->maxX);
  }

  std::int64_t originX = 0;
  std::int64_t advance = 0;
  if (!fixedWidth) {
    // Moves the left edge of the ink onto the left bearing. With ink from 100 to 500, bearings of
    // 25 and 50 and no tracking, originX is -75 and the advance 475: the ink then runs from 25 to
    // 425 and leaves 50 on the right.
    originX = Saturating::sub(leftBearing, lo);
    advance = sum({hi - lo, tracking, leftBearing, rightBearing});
  } else {
    // Every glyph of a fixed-width font has the whole grid's width, with room for the row tilt.
    originX = sum(
        {GridMetrics::centringShift(bounds->minX, bounds->maxX, tracking, metrics.columnOffsets), Saturating::mul(monospaceShift, unit)});
    // The tilt depends only on the document, not on the glyph, so adding it keeps the advance
    // equal for all glyphs built with the same metrics.
    const std::int64_t tilt = OutlineBuilder::roundHalfAway(doc.rowShiftExtents().total * static_cast<double>(unit));
    advance = sum({fullWidth, tracking, tilt});
  }
  // Negative tracking or bearings can outweigh the ink, and an advance must not be negative.
  advance = std::max<std::int64_t>(0, advance);

  // The measured grid has ink but the drawn one has none: the glyph stays empty yet keeps the
  // advance worked out from the measured grid.
  if (!grid.inkBounds()) {
    BuiltGlyph blank;
    blank.advance = advance;
    return blank;
  }

  // A nonzero balance forces the per-cell route even for connected or hollow glyphs, because only
  // that route scales width and height separately.
  if ((connected || doc.outlineWidth > 0) && doc.coverageBalance == 0) {
    return glyphOutline(grid, metrics, advance, radiusFraction, originX, shapeTemplate);
  }

  // The per-cell route: every cell keeps its own contour; the balance trades width for height.
  const double coverage = doc.pixelCoverage;
  // At the limit of 0.35 and a coverage of 0.8, cells become 1.35 * 0.8 = 1.08 wide and 0.65 * 0.8
  // = 0.52 high, as shares of the cell.
  const double balance = std::clamp(doc.coverageBalance, -0.35, 0.35);
  CellContours cells = cellContoursOf(grid, metrics, originX, doc, shapeTemplate, doc.cutWidthUnits(unit), (1 + balance) * coverage,
                                      (1 - balance) * coverage, radiusFraction);
  // Contours and centres go through the row shifts together, so that entry i of the centres still
  // belongs to point i of the flattened contours.
  OutlineBuilder::RowShifted shifted =
      OutlineBuilder::applyRowShifts(std::move(cells.contours), std::move(cells.pointCenters), doc.rowShiftUnits(unit), metrics.rowOffsets,
                                     metrics.rowInkHeights, doc.descenderRows);
  std::vector<OutlinePoint> centres = std::move(shifted.centres).value_or(std::vector<OutlinePoint>{});

  // Without a band the cell contours are the outline as they are; they move into the glyph below.
  const double hollowWidth = hollowWidthCells(doc, coverage) * static_cast<double>(unit);
  std::optional<Contours> walled;
  if (hollowWidth > 0) walled = OutlineBuilder::hollowOutline(shifted.contours, hollowWidth);
  const Contours& hollowed = walled ? *walled : shifted.contours;
  // Hollowing adds inner walls behind the outer contours, so their centres are appended in the
  // same order; otherwise the centres would no longer line up with the points.
  if (doc.outlineWidth > 0 && hollowWidth > 0) {
    const std::vector<OutlinePoint> inner = innerWallCentres(shifted.contours, hollowed, centres);
    centres.insert(centres.end(), inner.begin(), inner.end());
  }

  BuiltGlyph glyph;
  if (variable) {
    // The thin master repeats only the hollowing, with the axis minimum read as a percentage of
    // the cell: a minimum of 5 with 100 units per cell gives a band of 5 units. If its point count
    // differs from the default's, the glyph gets no outline deltas.
    if (const auto range = outlineAxisRange()) {
      const Contours thin = OutlineBuilder::hollowOutline(shifted.contours, static_cast<double>(unit) * (range->min / 100));
      if (pointCount(thin) == pointCount(hollowed)) glyph.outlineDeltas = pointDeltas(flattened(thin), flattened(hollowed));
    }
  }
  // The move has to wait until here: `hollowed` refers to one of these two objects, and the
  // centres and deltas above still read it.
  glyph.contours = walled ? std::move(*walled) : std::move(shifted.contours);
  glyph.advance = advance;
  glyph.leftSideBearing = smallestX(glyph.contours).value_or(0);
  glyph.pointCenters = std::move(centres);
  return assembleBuiltGlyph(std::move(glyph), separatePathContours(grid, originX));
}

// The advance of a character without a drawing. In a monospaced font it is the same sum that
// buildGlyph uses for fixed width, so blanks line up with drawn glyphs. In a proportional font the
// grid width plays no part: only the two bearings and the tracking count.
std::int64_t TrueTypeBuilder::blankAdvance(std::int64_t leftBearingQuarters, std::int64_t rightBearingQuarters,
                                           const GridMetrics& metrics) const {
  const std::int64_t unit = unitsPerCell();
  const std::int64_t tracking = quartersToUnits(doc.trackingQuarters, unit);
  if (doc.monospaced) {
    const std::int64_t tilt = OutlineBuilder::roundHalfAway(doc.rowShiftExtents().total * static_cast<double>(unit));
    return std::max<std::int64_t>(0, sum({lastOf(metrics.columnOffsets), tracking, tilt}));
  }
  return std::max<std::int64_t>(0,
                                sum({quartersToUnits(leftBearingQuarters, unit), tracking, quartersToUnits(rightBearingQuarters, unit)}));
}

// The merged route: build one base outline at full cell size, shrink it by coverage, treat the
// silhouette corners, then hollow it. The base is built once and shared; only the later stages run
// again for each master. The caller has already settled advance and originX, and they pass through
// unchanged.
TrueTypeBuilder::BuiltGlyph TrueTypeBuilder::glyphOutline(const PixelGrid& grid, const GridMetrics& metrics, std::int64_t advance,
                                                          double radiusFraction, std::int64_t originX,
                                                          const OutlineBuilder::PixelShapeTemplate& shapeTemplate) const {
  const std::int64_t unit = unitsPerCell();
  const double coverage = doc.pixelCoverage;
  const std::int64_t baseline = OutlineBuilder::baselinePosition(grid.height, doc.descenderRows, metrics.rowOffsets, metrics.rowInkHeights);
  const Contours paths = grid.paths.empty() ? Contours{} : pathOutline(grid, originX);
  const std::int64_t radius = cornerRadiusUnits();

  // An empty list of shifts counts as no shifts, since all_of is true for an empty range.
  const bool noRowShifts = std::all_of(doc.rowBoundaryShifts.begin(), doc.rowBoundaryShifts.end(), [](double s) { return s == 0; });
  // Tracing knows only full cells that touch. A custom shape, a style, region or cut, a path, a
  // row shift or a gap each calls for real cell contours, which are then merged. Row shifts can be
  // skipped in the traced branch because this test rules them out.
  const bool plainCells = doc.pixelShape != PixelShapeKind::custom && grid.styles.empty() && grid.regions.empty() && grid.cuts.empty() &&
                          paths.empty() && noRowShifts && !doc.hasGaps();

  Contours base;
  bool pathsMerged = false;
  if (plainCells) {
    // Plain square cells: trace the union of the cells directly.
    base = OutlineBuilder::traceCells(grid, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, originX, doc.descenderRows);
    double tracedRadius = 0;
    if (doc.pixelShape == PixelShapeKind::rounded) tracedRadius = doc.cornerRadius > 0 ? std::min(doc.cornerRadius, 0.5) : 0;
    if (doc.pixelShape == PixelShapeKind::circle) tracedRadius = 0.5;
    // A silhouette radius rounds the whole glyph later; the pixel corners stay square.
    if (doc.silhouetteRadius <= 0 && tracedRadius > 0) {
      for (Contour& contour : base) {
        contour = OutlineBuilder::roundTracedCorners(tracedRadius, contour, metrics.columnOffsets, metrics.rowOffsets,
                                                     metrics.columnInkWidths, metrics.rowInkHeights, originX, grid.height, baseline);
      }
    }
  } else {
    // The scale is 1.0 both ways because coverage is applied to the merged outline below; scaling
    // here as well would shrink the cells twice and pull neighbours apart before they merge.
    const Contours cells =
        cellContoursOf(grid, metrics, originX, doc, shapeTemplate, doc.cutWidthUnits(unit), 1.0, 1.0, radiusFraction).contours;
    Contours outline;
    if (!paths.empty()) {
      Contours both = cells;
      both.insert(both.end(), paths.begin(), paths.end());
      // Success is recorded in pathsMerged, so that the paths are not added a second time as
      // separate contours at the end.
      if (auto united = PolygonUnion::unite(both, unionCurveSteps)) {
        outline = std::move(*united);
        pathsMerged = true;
      } else {
        // The union refused: the cells merge on their own and the paths overlap them.
        outline = OutlineBuilder::mergeContours(cells);
      }
    } else {
      outline = OutlineBuilder::mergeContours(cells);
    }
    // The shifts run after the merge, on the united outline, so paths that were merged in lean
    // with the cells. Corner cutting follows, and is left to the masters when a silhouette radius
    // is set.
    base = OutlineBuilder::applyRowShifts(outline, std::nullopt, doc.rowShiftUnits(unit), metrics.rowOffsets, metrics.rowInkHeights,
                                          doc.descenderRows)
               .contours;
    if (doc.silhouetteRadius <= 0 && radius > 0) base = OutlineBuilder::cutCorners(base, radius, true);
  }

  // Always starts from the unshrunk base, so the shares of different masters do not build on one
  // another.
  const auto cover = [&](double share) {
    return OutlineBuilder::applyCoverage(base, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths, metrics.rowInkHeights,
                                         originX, baseline, share, coverageCap);
  };
  const Contours covered = cover(coverage);
  const double hollowWidth = hollowWidthCells(doc, coverage) * static_cast<double>(unit);

  // Every master takes its point-count decisions from the default's covered outline, so the
  // masters keep one point structure.
  const auto master = [&](double share, double width) {
    // The exact comparison is enough: the default and the thin master pass `coverage` itself, and
    // can reuse the outline already computed.
    Contours shape = share == coverage ? covered : cover(share);
    if (doc.silhouetteRadius > 0 && radius > 0) {
      switch (doc.silhouetteStyle) {
        case SilhouetteStyle::round:
          shape = OutlineBuilder::cutCorners(shape, radius, true, &covered);
          break;
        case SilhouetteStyle::chamfer:
          shape = OutlineBuilder::cutCorners(shape, radius, false, &covered);
          break;
        case SilhouetteStyle::softChamfer: {
          const Contours bevelled = OutlineBuilder::cutCorners(shape, radius, false, &covered);
          // The second cut works on a bevelled shape, whose corners are no longer those of
          // `covered`. Its reference is therefore the default outline bevelled the same way, which
          // keeps the rounding decisions equal in every master.
          const Contours reference = OutlineBuilder::cutCorners(covered, radius, false);
          shape = OutlineBuilder::cutCorners(bevelled, radius / 2, true, &reference);
          break;
        }
      }
    }
    return OutlineBuilder::hollowOutline(shape, width);
  };

  BuiltGlyph glyph;
  glyph.contours = master(coverage, hollowWidth);
  if (variable) {
    // Light and black change the coverage and keep the default's band; the thin master below does
    // the opposite. Each set of deltas thus describes a single axis.
    const Contours light = master(doc.coverageMin, hollowWidth);
    const Contours black = master(doc.coverageMax, hollowWidth);
    const std::size_t count = pointCount(glyph.contours);
    // Both ends must match the default. If one differs, neither is stored, since the deltas are
    // kept as a pair.
    if (pointCount(light) == count && pointCount(black) == count) {
      const std::vector<OutlinePoint> points = flattened(glyph.contours);
      glyph.variationDeltas = VariationDeltas{pointDeltas(flattened(light), points), pointDeltas(flattened(black), points)};
    }
    if (const auto range = outlineAxisRange()) {
      const Contours thin = master(coverage, static_cast<double>(unit) * (range->min / 100));
      if (pointCount(thin) == count) glyph.outlineDeltas = pointDeltas(flattened(thin), flattened(glyph.contours));
    }
  }
  glyph.advance = advance;
  glyph.leftSideBearing = smallestX(glyph.contours).value_or(0);
  // Paths the union refused are added here as overlapping contours. Without paths,
  // separatePathContours returns nothing and the glyph passes through as it is.
  return assembleBuiltGlyph(std::move(glyph), pathsMerged ? Contours{} : separatePathContours(grid, originX));
}

// The bare path contours for the union, fills before strokes. Row shifts and corner cuts are left
// out on purpose: glyphOutline applies them to the united outline, and doing it here too would
// apply them twice.
Contours TrueTypeBuilder::pathOutline(const PixelGrid& grid, std::int64_t originX) const {
  const std::int64_t unit = unitsPerCell();
  const GridMetrics metrics = gridMetrics();
  const std::int64_t stroke = doc.strokeWidthUnits(unit);
  std::vector<GlyphPath> filled;
  std::vector<GlyphPath> others;
  // A path counts as filled only when it is also closed; an open path marked as filled is stroked.
  for (const GlyphPath& path : grid.paths) (path.closed && path.filled ? filled : others).push_back(path);
  Contours result = OutlineBuilder::pathContours(filled, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, grid.height,
                                                 stroke, originX, doc.descenderRows);
  const Contours rest = OutlineBuilder::pathContours(others, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, grid.height,
                                                     stroke, originX, doc.descenderRows);
  result.insert(result.end(), rest.begin(), rest.end());
  return result;
}

// Path contours that stay apart from the cells. They never pass through the cell stages, so row
// shifts, corner cuts and the hollow band are applied here. horizontalInkExtent also calls this to
// measure how far the paths reach.
Contours TrueTypeBuilder::separatePathContours(const PixelGrid& grid, std::int64_t originX) const {
  if (grid.paths.empty()) return {};
  const std::int64_t unit = unitsPerCell();
  const GridMetrics metrics = gridMetrics();
  const std::int64_t stroke = doc.strokeWidthUnits(unit);
  const OutlineBuilder::GlyphCorners corners = OutlineBuilder::glyphCorners(doc, unit);
  const double hollowWidth = hollowWidthCells(doc, doc.pixelCoverage) * static_cast<double>(unit);

  const auto finish = [&](Contours contours) {
    // Returns early so that an empty set of paths skips both stages.
    if (contours.empty()) return contours;
    // Shifts come before corner cuts, the same order as in the merged route, so that the corners
    // are cut on the shape as it finally leans.
    contours = OutlineBuilder::applyRowShifts(contours, std::nullopt, doc.rowShiftUnits(unit), metrics.rowOffsets, metrics.rowInkHeights,
                                              doc.descenderRows)
                   .contours;
    return OutlineBuilder::cutGlyphCorners(contours, corners);
  };

  std::vector<GlyphPath> filled;
  std::vector<GlyphPath> others;
  for (const GlyphPath& path : grid.paths) (path.closed && path.filled ? filled : others).push_back(path);
  const auto contoursOf = [&](const std::vector<GlyphPath>& paths) {
    return OutlineBuilder::pathContours(paths, metrics.columnOffsets, metrics.rowOffsets, metrics.rowInkHeights, grid.height, stroke,
                                        originX, doc.descenderRows);
  };
  // Coverage never applies to path contours, and stroked paths are not hollowed.
  Contours result = OutlineBuilder::hollowOutline(finish(contoursOf(filled)), hollowWidth);
  const Contours strokes = finish(contoursOf(others));
  result.insert(result.end(), strokes.begin(), strokes.end());
  return result;
}

// The leftmost and rightmost x of the ink before originX is added. Cells are measured row by row
// with the row shifts included, then widened by the path contours. Coverage is not considered, so
// spacing does not change with it.
std::optional<TrueTypeBuilder::InkExtent> TrueTypeBuilder::horizontalInkExtent(const PixelGrid& grid,
                                                                               const std::vector<std::int64_t>& columnOffsets,
                                                                               const std::vector<std::int64_t>& columnInkWidths) const {
  const std::vector<std::int64_t> shifts = doc.rowShiftUnits(unitsPerCell());
  const auto shiftAt = [&shifts](std::int64_t boundary) {
    // A boundary past the end of the list counts as unshifted, which matters for y + 1 in the last
    // row.
    return boundary < static_cast<std::int64_t>(shifts.size()) ? shifts[static_cast<std::size_t>(boundary)] : 0;
  };
  // The limits start crossed over, so the first ink replaces both, and hi < lo at the end means
  // that nothing was found.
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  std::int64_t hi = std::numeric_limits<std::int64_t>::min();
  // Ink in columns from 64 on is not scanned; buildGlyph falls back to the cell bounds if nothing
  // else is found.
  const std::int64_t columns = std::min<std::int64_t>(grid.width, 64);
  for (std::int64_t y = 0; y < grid.height; ++y) {
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    for (std::int64_t x = 0; x < columns; ++x) {
      if (!grid.isInk(x, y)) continue;
      if (!first) first = x;
      last = x;
    }
    if (!first) continue;
    // A row leans between the shifts of its upper and lower boundary, so the smaller shift bounds
    // it on the left and the larger on the right. With shifts of 10 and 30, a first cell at 100
    // and a last one at 300 that is 100 wide, the row spans 110 to 430.
    const std::int64_t s0 = shiftAt(y);
    const std::int64_t s1 = shiftAt(y + 1);
    lo = std::min(lo, at(columnOffsets, *first) + std::min(s0, s1));
    hi = std::max(hi, at(columnOffsets, last) + at(columnInkWidths, last) + std::max(s0, s1));
  }
  // The origin is 0 because the caller derives originX from this result.
  for (const Contour& contour : separatePathContours(grid, 0)) {
    for (const OutlinePoint& point : contour) {
      lo = std::min(lo, point.x);
      hi = std::max(hi, point.x);
    }
  }
  if (hi < lo) return std::nullopt;
  return InkExtent{lo, hi};
}

// Appends contours to a finished glyph and keeps every list that runs parallel to its points in
// step: centres and both kinds of deltas grow by the same number of entries, at the same end. A
// path point serves as its own centre. Lists the glyph does not have are left absent.
TrueTypeBuilder::BuiltGlyph TrueTypeBuilder::assembleBuiltGlyph(BuiltGlyph glyph, const Contours& extra) {
  if (extra.empty()) return glyph;
  const std::vector<OutlinePoint> points = flattened(extra);
  glyph.contours.insert(glyph.contours.end(), extra.begin(), extra.end());
  // Separate path contours never move between masters: their deltas are zero.
  if (glyph.pointCenters) glyph.pointCenters->insert(glyph.pointCenters->end(), points.begin(), points.end());
  if (glyph.variationDeltas) {
    glyph.variationDeltas->light.resize(glyph.variationDeltas->light.size() + points.size());
    glyph.variationDeltas->black.resize(glyph.variationDeltas->black.size() + points.size());
  }
  if (glyph.outlineDeltas) glyph.outlineDeltas->resize(glyph.outlineDeltas->size() + points.size());
  // The added contours may reach further left than the cells, so the side bearing is read again
  // from the whole glyph.
  glyph.leftSideBearing = smallestX(glyph.contours).value_or(glyph.leftSideBearing);
  return glyph;
}

// Makes the centres for the points that hollowing added. `before` holds the outer contours,
// `hollowed` the same contours followed by the inner walls, and `centres` one entry per point of
// `before`. The result is meant to be appended to `centres`.
std::vector<OutlinePoint> TrueTypeBuilder::innerWallCentres(const Contours& before, const Contours& hollowed,
                                                            const std::vector<OutlinePoint>& centres) {
  // The inner walls follow the outer contours, one reversed wall per contour.
  const std::size_t wallStart = std::min(before.size(), hollowed.size());
  const std::size_t walls = hollowed.size() - wallStart;
  std::vector<OutlinePoint> result;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Contour& outer = before[i];
    const std::size_t n = outer.size();
    if (i < walls && hollowed[wallStart + i].size() == n && offset + n <= centres.size()) {
      const Contour& wall = hollowed[wallStart + i];
      for (std::size_t k = 0; k < n; ++k) {
        // A wall runs opposite to its outer contour, so wall point k pairs with outer point n - 1
        // - k: with four points, 0 pairs with 3. If the outer x is 100, the wall x 110 and the
        // outer centre 150, the new centre is 160.
        const std::size_t j = n - 1 - k;
        // The inner point's centre moves as far as the point moved from the outer one.
        result.push_back(
            OutlinePoint{wall[k].x - outer[j].x + centres[offset + j].x, wall[k].y - outer[j].y + centres[offset + j].y, true});
      }
    } else {
      // Without a wall of equal length the outer centres are copied unmoved; the bounds keep the
      // copy inside the list when it is shorter than the contours.
      const std::size_t end = std::min(offset + n, centres.size());
      for (std::size_t k = std::min(offset, end); k < end; ++k) result.push_back(centres[k]);
    }
    // Advances on both branches, because the offset counts the points of `before`, matched or not.
    offset += n;
  }
  return result;
}

// Deltas are a minus b, so the master goes first and the default second: 120 against 100 gives
// +20. Points are paired by index and a longer list is cut off, so callers compare the point
// counts first.
std::vector<TrueTypeBuilder::Delta> TrueTypeBuilder::pointDeltas(const std::vector<OutlinePoint>& a, const std::vector<OutlinePoint>& b) {
  std::vector<Delta> deltas;
  const std::size_t count = std::min(a.size(), b.size());
  deltas.reserve(count);
  for (std::size_t i = 0; i < count; ++i) deltas.push_back({a[i].x - b[i].x, a[i].y - b[i].y});
  return deltas;
}

// Contours without a point give nullopt rather than a box at the origin, which would look like
// real ink.
std::optional<TrueTypeBuilder::Bounds> TrueTypeBuilder::contourBounds(const Contours& contours) {
  std::optional<Bounds> bounds;
  for (const Contour& contour : contours) {
    for (const OutlinePoint& point : contour) {
      // The first point seeds all four sides; starting from zeros would wrongly pull the origin
      // into the box.
      if (!bounds) {
        bounds = Bounds{point.x, point.y, point.x, point.y};
        continue;
      }
      bounds->xMin = std::min(bounds->xMin, point.x);
      bounds->yMin = std::min(bounds->yMin, point.y);
      bounds->xMax = std::max(bounds->xMax, point.x);
      bounds->yMax = std::max(bounds->yMax, point.y);
    }
  }
  return bounds;
}

std::optional<TrueTypeBuilder::Bounds> TrueTypeBuilder::contourBounds(const BuiltGlyph& glyph) { return contourBounds(glyph.contours); }

// Draws a hollow box one cell thick that stands on the baseline and leaves the descender rows
// empty. With 10 rows and 2 descender rows, baselineRow is 8: rows 0 and 7 are filled across, rows
// 1 to 6 only in the first and last column. If the descender takes the whole height, the grid
// stays blank.
PixelGrid TrueTypeBuilder::notdefGrid() const {
  PixelGrid grid(doc.gridWidth, doc.gridHeight);
  const std::int64_t baselineRow = doc.gridHeight - doc.descenderRows;
  for (std::int64_t y = 0; y < baselineRow && y < grid.height; ++y) {
    for (std::int64_t x = 0; x < grid.width; ++x) {
      if (y == 0 || y == baselineRow - 1 || x == 0 || x == doc.gridWidth - 1) grid.setInk(true, x, y);
    }
  }
  return grid;
}

}  // namespace kadrill
