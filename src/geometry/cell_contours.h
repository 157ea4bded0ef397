#pragma once
// The general outline path: every ink cell drawn as its own shape inside its ink box, with edge
// cuts, per-axis scaling and shape regions, and a cell centre for every point. The contours are
// separate, overlapping or touching; joining them is the caller's next stage.

#include <cstdint>
#include <vector>

#include "geometry/cell_tracing.h"
#include "geometry/outline_point.h"
#include "model/pixel_grid.h"

namespace kadrill::OutlineBuilder {

struct CellContours {
  Contours contours;
  // One on-curve point per contour point, contour after contour: the centre of the cell the
  // point belongs to.
  std::vector<OutlinePoint> pointCenters;

  friend bool operator==(const CellContours&, const CellContours&) = default;
};

// The contours of the grid's plain ink cells (row by row, left to right) and then of its shape
// regions (in list order). A cut between two plain cells leaves a gap of cutWidth shared
// equally; a cut against a region side that is not cut free along its whole length is taken
// entirely by the plain cell. scaleX and scaleY are the share of each cell's ink size the shape
// fills, centred in the cell; radius is the corner share of rounded and chamfered styles.
CellContours cellContours(const PixelGrid& grid, const std::vector<std::int64_t>& columnOffsets,
                          const std::vector<std::int64_t>& rowOffsets, const std::vector<std::int64_t>& columnInkWidths,
                          const std::vector<std::int64_t>& rowInkHeights, std::int64_t originX, std::int64_t descenderRows,
                          const PixelShapeTemplate& shapeTemplate, std::int64_t cutWidth, double scaleX, double scaleY, double radius);

// The centre of the whole (unscaled, uncut) ink box of the region cell that holds the point
// (px, py): the first column whose ink ends at or right of px, the first row from the top whose
// ink bottom lies at or below py, the last column or row when none does. `baseline` is measured
// down from the top of the grid.
OutlinePoint cellCentre(std::int64_t px, std::int64_t py, std::int64_t firstColumn, std::int64_t lastColumn,
                        const std::vector<std::int64_t>& columnOffsets, const std::vector<std::int64_t>& rowOffsets,
                        const std::vector<std::int64_t>& columnInkWidths, const std::vector<std::int64_t>& rowInkHeights,
                        std::int64_t originX, std::int64_t firstRow, std::int64_t lastRow, std::int64_t baseline);

}  // namespace kadrill::OutlineBuilder
