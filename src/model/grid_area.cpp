// Operations on a rectangle or a straight run of cells of one grid: clamping and joining
// rectangles, copying, clearing and pasting areas, the place of a duplicate, resizing, lines and
// the colour layers. Nothing here fails: rectangles are clamped, cells outside are ignored and
// content that would leave the grid is dropped.

#include <algorithm>
#include <bit>
#include <set>

#include "model/grid_resize.h"
#include "model/pixel_grid.h"
#include "platform/bits.h"

namespace kadrill {
namespace {

// The last cell of a run that starts at `start` and is `length` long.
std::int64_t lastOf(std::int64_t start, std::int64_t length) { return Saturating::sub(Saturating::add(start, length), 1); }

// Paths lie on intersections, so the area's closing boundary lines count as inside.
bool pathInside(const GlyphPath& path, const CellRect& area) {
  // There is no minus 1 here, unlike for cells: an area at x = 2 of width 3 covers columns 2 to 4
  // but accepts points from 2 to 5.
  const std::int64_t right = Saturating::add(area.x, area.width);
  const std::int64_t bottom = Saturating::add(area.y, area.height);
  return std::all_of(path.points.begin(), path.points.end(),
                     [&](const GlyphPath::Point& p) { return area.x <= p.x && p.x <= right && area.y <= p.y && p.y <= bottom; });
}

// Regions consist of cells, so this compares last cells, both ends included. A region that crosses
// the area's border by even one cell does not count as inside.
bool regionInside(const ShapeRegion& region, const CellRect& area) {
  return area.x <= region.x && lastOf(region.x, region.width) <= lastOf(area.x, area.width) && area.y <= region.y &&
         lastOf(region.y, region.height) <= lastOf(area.y, area.height);
}

// The ink bits of row y inside the grid.
std::uint64_t inkRow(const PixelGrid& grid, std::int64_t y) { return grid.rows[static_cast<std::size_t>(y)] & grid.rowMask(); }

// The slot of a cell: its colour entry, or 0.
std::int64_t slotAt(const PixelGrid& grid, std::int64_t key) {
  auto it = grid.colors.find(key);
  return it == grid.colors.end() ? 0 : it->second;
}

// The sides of a cell as seen on the grid, where y grows downward: n is the neighbour at y - 1 and
// s the one at y + 1.
enum class Side { n, e, s, w };

}  // namespace

// ---- rectangles

std::optional<CellRect> CellRect::clampedToGrid(std::int64_t gridWidth, std::int64_t gridHeight, const CellRect& rect) {
  // Intersects the first and last cells. On a grid 8 wide, x = -2 with width 5 spans columns -2 to
  // 2 and becomes x = 0 with width 3. A width of 0 puts the last cell before the first, so the
  // result is absent.
  const std::int64_t minX = std::max<std::int64_t>(rect.x, 0);
  const std::int64_t maxX = std::min(gridWidth - 1, lastOf(rect.x, rect.width));
  const std::int64_t minY = std::max<std::int64_t>(rect.y, 0);
  const std::int64_t maxY = std::min(gridHeight - 1, lastOf(rect.y, rect.height));
  if (maxX < minX || maxY < minY) return std::nullopt;
  return CellRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

CellRect CellRect::unionOf(const CellRect& a, const CellRect& b) {
  const std::int64_t x0 = std::min(a.x, b.x);
  const std::int64_t y0 = std::min(a.y, b.y);
  const std::int64_t x1 = std::max(lastOf(a.x, a.width), lastOf(b.x, b.width));
  const std::int64_t y1 = std::max(lastOf(a.y, a.height), lastOf(b.y, b.height));
  // Counts both ends, whichever is larger, so the union is at least 1 × 1 even for empty
  // rectangles. Columns 1–2 joined with 5–6 give x = 1 and a width of 6.
  const auto span = [](std::int64_t p, std::int64_t q) {
    return Saturating::add(p > q ? Saturating::sub(p, q) : Saturating::sub(q, p), 1);
  };
  return CellRect{std::min(x0, x1), std::min(y0, y1), span(x1, x0), span(y1, y0)};
}

// ---- copy, clear, paste

PixelGrid PixelGrid::copyArea(const CellRect& rect) const {
  const std::optional<CellRect> area = CellRect::clampedToGrid(width, height, rect);
  // The return type has no absent value, so an area wholly off the grid yields a fresh 1 × 1 grid.
  // Callers that must tell the difference have to clamp first, as copyAreaTrimmed does.
  if (!area) return PixelGrid(1, 1);
  const CellRect c = *area;
  PixelGrid copy(c.width, c.height);
  for (std::int64_t y = c.y; y < c.y + c.height; ++y) {
    for (std::int64_t x = c.x; x < c.x + c.width; ++x) {
      if (!isInk(x, y)) continue;
      const std::int64_t nx = x - c.x;
      const std::int64_t ny = y - c.y;
      // Styles, colours and cuts are filed under the key of their cell, so each entry has to be
      // refiled under the key of the cell's place in the copy.
      const std::int64_t from = cellKey(x, y);
      const std::int64_t to = cellKey(nx, ny);
      copy.setInkBit(nx, ny);
      if (auto it = styles.find(from); it != styles.end()) copy.styles[to] = it->second;
      if (auto it = colors.find(from); it != colors.end()) copy.colors[to] = it->second;
      if (auto it = cuts.find(from); it != cuts.end()) {
        // The left edge of the first column and the top edge of the first row border cells
        // outside the copy.
        std::uint8_t bits = it->second;
        if (nx == 0) bits &= static_cast<std::uint8_t>(~PixelCuts::left.rawValue);
        if (ny == 0) bits &= static_cast<std::uint8_t>(~PixelCuts::top.rawValue);
        if (bits != 0) copy.cuts[to] = bits;
      }
    }
  }
  for (const ShapeRegion& region : regions) {
    // A region that sticks out of the area is left behind whole rather than cropped. Its ink cells
    // within the area were already copied by the loop above.
    if (!regionInside(region, c)) continue;
    ShapeRegion moved = region;
    moved.x -= c.x;
    moved.y -= c.y;
    copy.regions.push_back(moved);
  }
  for (const GlyphPath& path : paths) {
    if (pathInside(path, c)) copy.paths.push_back(path.offset(-c.x, -c.y));
  }
  return copy;
}

std::optional<CellRect> PixelGrid::copyAreaTrimmed(const CellRect& rect) const {
  const std::optional<CellRect> area = CellRect::clampedToGrid(width, height, rect);
  if (!area) return std::nullopt;
  // Measures a real copy, so the bounds follow exactly the ink and paths that copyArea takes. A
  // path that crosses the area's border is missing from the copy and cannot widen them.
  const PixelGrid copy = copyArea(*area);
  std::optional<InkBounds> bounds;
  const auto widen = [&bounds](std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY) {
    if (!bounds) {
      bounds = InkBounds{minX, minY, maxX, maxY};
      return;
    }
    bounds->minX = std::min(bounds->minX, minX);
    bounds->minY = std::min(bounds->minY, minY);
    bounds->maxX = std::max(bounds->maxX, maxX);
    bounds->maxY = std::max(bounds->maxY, maxY);
  };
  for (std::int64_t y = 0; y < copy.height; ++y) {
    const std::uint64_t row = inkRow(copy, y);
    // Bit x of a row is column x, so the lowest and highest set bits are the leftmost and
    // rightmost ink: bits 2 and 5 give columns 2 and 5. An empty row has to be skipped, because
    // its zero count would be 64.
    if (row != 0) widen(std::countr_zero(row), y, 63 - std::countl_zero(row), y);
  }
  for (const GlyphPath& path : copy.paths) {
    if (path.points.empty()) continue;
    // Points from x = 1 to x = 4 cover columns 1 to 3. A vertical path with every point at x = 2
    // would end at column 1, before its start, so the end is held at column 2.
    const auto [minPX, maxPX] = std::minmax_element(path.points.begin(), path.points.end(), [](auto& a, auto& b) { return a.x < b.x; });
    const auto [minPY, maxPY] = std::minmax_element(path.points.begin(), path.points.end(), [](auto& a, auto& b) { return a.y < b.y; });
    // A path covers the cells its points span, not the intersection beyond its last cell.
    widen(minPX->x, minPY->y, std::max(maxPX->x - 1, minPX->x), std::max(maxPY->y - 1, minPY->y));
  }
  if (!bounds) return std::nullopt;
  // The bounds are relative to the copy; adding the area's origin turns them back into cells of
  // this grid.
  return CellRect{area->x + bounds->minX, area->y + bounds->minY, std::max<std::int64_t>(bounds->maxX - bounds->minX + 1, 1),
                  std::max<std::int64_t>(bounds->maxY - bounds->minY + 1, 1)};
}

void PixelGrid::clearArea(const CellRect& rect) {
  const std::optional<CellRect> area = CellRect::clampedToGrid(width, height, rect);
  if (!area) return;
  const CellRect c = *area;
  // A path goes only when all its points lie in the area or on its boundary. One that leaves the
  // area is not cut at the border.
  paths.eraseIf([&c](const GlyphPath& path) { return pathInside(path, c); });
  for (std::int64_t y = c.y; y < c.y + c.height; ++y) {
    for (std::int64_t x = c.x; x < c.x + c.width; ++x) clearCell(x, y);
  }
  pruneCuts();
}

void PixelGrid::paste(const PixelGrid& source, std::int64_t dx, std::int64_t dy) {
  // Takes the smaller of the stated height and the rows really held, so the index below cannot run
  // past the vector.
  const std::int64_t sourceRows = std::min<std::int64_t>(source.height, static_cast<std::int64_t>(source.rows.size()));
  for (std::int64_t y = 0; y < sourceRows; ++y) {
    std::uint64_t bits = source.rows[static_cast<std::size_t>(y)];
    while (bits != 0) {
      const std::int64_t x = std::countr_zero(bits);
      // Clears the lowest set bit, so the loop runs once per ink cell: from bits 1 and 3 it visits
      // column 1, then column 3, then stops.
      bits &= bits - 1;
      const std::int64_t tx = Saturating::add(x, dx);
      const std::int64_t ty = Saturating::add(y, dy);
      if (!isInside(tx, ty)) continue;
      setInkBit(tx, ty);
      const std::int64_t from = cellKey(x, y);
      const std::int64_t to = cellKey(tx, ty);
      // An overlay: the source cell's style and colour, or none, replace the target's.
      if (auto it = source.styles.find(from); it != source.styles.end()) {
        styles[to] = it->second;
      } else {
        styles.erase(to);
      }
      if (auto it = source.colors.find(from); it != source.colors.end()) {
        colors[to] = it->second;
      } else {
        colors.erase(to);
      }
    }
  }
  for (const auto& [key, bits] : source.cuts) {
    if (key < 0) continue;  // no cell of the source
    const GridCell cell = cellOfKey(key);
    const std::int64_t tx = Saturating::add(cell.x, dx);
    const std::int64_t ty = Saturating::add(cell.y, dy);
    // Cuts are merged, not replaced as style and colour are: a target cell that has its left cut
    // and receives a top cut ends up with both bits.
    if (isInside(tx, ty)) cuts[cellKey(tx, ty)] |= bits;
  }
  for (const ShapeRegion& region : source.regions) {
    ShapeRegion moved = region;
    // With the position held within ±maxSize and the size within maxSize, their sum stays at or
    // below twice maxSize, whatever offset the caller gives.
    moved.x = std::clamp<std::int64_t>(Saturating::add(region.x, dx), -maxSize, maxSize);
    moved.y = std::clamp<std::int64_t>(Saturating::add(region.y, dy), -maxSize, maxSize);
    moved.width = std::clamp<std::int64_t>(region.width, 1, maxSize);
    moved.height = std::clamp<std::int64_t>(region.height, 1, maxSize);
    addRegion(moved);
  }
  for (const GlyphPath& path : source.paths) {
    // The offset does not clamp, and addPath refuses points that clamping would change. A path
    // that would leave the grid is therefore dropped whole, while ink is dropped cell by cell. A
    // path equal to an existing one is not added again.
    const GlyphPath moved = path.offset(dx, dy);
    addPath(moved.points, moved.closed, moved.filled);
  }
  pruneCuts();
}

GridCell PixelGrid::duplicatePosition(std::int64_t gridWidth, std::int64_t gridHeight, const CellRect& rect) {
  const auto fits = [&](std::int64_t cx, std::int64_t cy) {
    return cx >= 0 && cy >= 0 && Saturating::add(cx, rect.width) <= gridWidth && Saturating::add(cy, rect.height) <= gridHeight;
  };
  // Tried in order: right, left, below, above. The first place where the whole rectangle fits next
  // to the original wins.
  const GridCell candidates[] = {{Saturating::add(rect.x, rect.width), rect.y},
                                 {Saturating::sub(rect.x, rect.width), rect.y},
                                 {rect.x, Saturating::add(rect.y, rect.height)},
                                 {rect.x, Saturating::sub(rect.y, rect.height)}};
  for (const GridCell& candidate : candidates) {
    if (fits(candidate.x, candidate.y)) return candidate;
  }
  // With no free side, the duplicate overlaps the original, one cell right and down, but is
  // stopped at the far border. On a grid 10 wide, width 7 at x = 2 moves to 3, and at x = 3 it
  // stays at 3.
  return GridCell{std::min(std::max<std::int64_t>(Saturating::sub(gridWidth, rect.width), 0), Saturating::add(rect.x, 1)),
                  std::min(std::max<std::int64_t>(Saturating::sub(gridHeight, rect.height), 0), Saturating::add(rect.y, 1))};
}

PixelGrid PixelGrid::resized(std::int64_t newWidth, std::int64_t newHeight, std::int64_t oldDescenderRows,
                             std::int64_t newDescenderRows) const {
  return resizedOnBaseline(*this, newWidth, newHeight, oldDescenderRows, newDescenderRows);
}

// ---- lines

std::vector<GridCell> PixelGrid::lineCells(GridCell start, GridCell end) {
  // Walks from the left end, or from the top end within one column, and reverses the list when
  // needed. Both directions thus give the same cells; rounding ties would otherwise fall
  // differently. The swapped call fails this test, so the recursion is one level deep.
  if (end.x < start.x || (end.x == start.x && end.y < start.y)) {
    std::vector<GridCell> cells = lineCells(end, start);
    std::reverse(cells.begin(), cells.end());
    return cells;
  }
  const std::int64_t dx = end.x - start.x;
  const std::int64_t dy = end.y - start.y;
  const std::int64_t sy = (dy > 0) - (dy < 0);
  const std::int64_t ady = dy < 0 ? -dy : dy;
  std::vector<GridCell> cells;
  if (dx == 0 && dy == 0) return {start};
  if (dx == ady) {
    // An exact diagonal: one cell per column, neighbours touch at corners.
    for (std::int64_t k = 0; k <= dx; ++k) cells.push_back(GridCell{start.x + k, start.y + k * sy});
    return cells;
  }
  // Walk the major axis; every change of the minor coordinate is a stair step through a shared
  // edge, so consecutive cells are always edge neighbours.
  const bool alongX = dx >= ady;
  const std::int64_t major = alongX ? dx : ady;
  const std::int64_t minor = alongX ? ady : dx;
  // After the swap above x never decreases, so its step is 1 and only y needs a sign.
  const std::int64_t majorStep = alongX ? 1 : sy;
  const std::int64_t minorStep = alongX ? sy : 1;
  // The references move start itself, which is a copy of the argument and serves as the pen; each
  // push_back(start) records where it stands.
  std::int64_t& majorAt = alongX ? start.x : start.y;
  std::int64_t& minorAt = alongX ? start.y : start.x;
  const std::int64_t majorEnd = alongX ? end.x : end.y;
  const std::int64_t minorEnd = alongX ? end.y : end.x;
  std::int64_t err = 0;
  for (;;) {
    cells.push_back(start);
    err += minor;
    // From (0,0) to (3,1) the error reaches 2 in column 1, where 2 * 2 >= 3, giving (0,0), (1,0),
    // (1,1), (2,1), (3,1). The second test prevents an overshoot: from (0,0) to (2,1) the
    // threshold is met again in the last column, where y has already arrived.
    if (2 * err >= major && minorAt != minorEnd) {
      minorAt += minorStep;
      err -= major;
      cells.push_back(start);
    }
    if (majorAt == majorEnd) break;
    majorAt += majorStep;
  }
  return cells;
}

void PixelGrid::drawLine(GridCell start, GridCell end, bool sloped) {
  const std::vector<GridCell> cells = lineCells(start, end);
  for (const GridCell& cell : cells) {
    if (isInside(cell.x, cell.y)) setInkBit(cell.x, cell.y);
  }
  // The shapes depend on both neighbours of a cell, so the two ends stay unshaped and a line of
  // fewer than three cells has nothing to shape.
  if (!sloped || cells.size() < 3) return;
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
    const GridCell& p = cells[i - 1];
    const GridCell& c = cells[i];
    const GridCell& n = cells[i + 1];
    if (!isInk(c.x, c.y)) continue;  // outside the grid: it only shapes its neighbours
    const std::int64_t dxp = c.x - p.x;
    const std::int64_t dyp = c.y - p.y;
    const std::int64_t dxn = n.x - c.x;
    const std::int64_t dyn = n.y - c.y;
    // True when the step into the cell equals the step out of it: the line goes straight on here,
    // diagonally, horizontally or vertically.
    const bool evenRun = 2 * c.x == p.x + n.x && dyp == dyn;
    std::uint8_t slope = 0;
    // A step of (1,1) takes 7 and one of (1,-1) takes 8; drawing the line backwards flips both
    // signs and gives the same shape.
    if (evenRun && c.x != p.x && dyp != 0) {
      // Inside an exact diagonal: the triangle that leans with the line.
      slope = dxp == dyp ? 7 : 8;
    } else if (evenRun) {
      continue;  // a straight run keeps its cells plain
    } else {
      // A turn of the staircase: the two neighbours touch two sides and the other two are free.
      // With the previous cell to the left and the next one below, w and s are taken, n and e are
      // free, and the shape is 7.
      const Side towardPrevious = dxp > 0 ? Side::w : dxp < 0 ? Side::e : dyp > 0 ? Side::n : Side::s;
      const Side towardNext = dxn > 0 ? Side::e : dxn < 0 ? Side::w : dyn > 0 ? Side::s : Side::n;
      const auto isFree = [&](Side side) { return side != towardPrevious && side != towardNext; };
      // The triangle that loses the corner between the two free sides.
      if (towardPrevious == towardNext) continue;
      // The taken sides meet at a corner, because opposite sides were skipped as a straight run,
      // so exactly one of these four tests holds.
      if (isFree(Side::n) && isFree(Side::e)) slope = 7;
      if (isFree(Side::e) && isFree(Side::s)) slope = 8;
      if (isFree(Side::s) && isFree(Side::w)) slope = 9;
      if (isFree(Side::w) && isFree(Side::n)) slope = 10;
    }
    if (slope != 0) styles[cellKey(c.x, c.y)] = slope;
  }
}

// ---- colour layers

std::vector<std::int64_t> PixelGrid::usedColorSlots() const {
  // The set removes duplicates and sorts the slots in ascending order. Only ink cells are asked,
  // so a colour entry on an empty cell adds nothing, and ink without an entry counts as slot 0.
  std::set<std::int64_t> slots;
  const std::int64_t inkRows = std::min<std::int64_t>(height, static_cast<std::int64_t>(rows.size()));
  for (std::int64_t y = 0; y < inkRows; ++y) {
    std::uint64_t bits = inkRow(*this, y);
    while (bits != 0) {
      const std::int64_t x = std::countr_zero(bits);
      bits &= bits - 1;
      slots.insert(slotAt(*this, cellKey(x, y)));
    }
  }
  return std::vector<std::int64_t>(slots.begin(), slots.end());
}

PixelGrid PixelGrid::layer(std::int64_t slot) const {
  // Starts from a full copy and clears the ink of other slots, so the kept cells retain their
  // styles and cuts. The loop reads this grid while clearing in the copy, which keeps the bits it
  // walks unchanged.
  PixelGrid out = *this;
  const std::int64_t inkRows = std::min<std::int64_t>(height, static_cast<std::int64_t>(rows.size()));
  for (std::int64_t y = 0; y < inkRows; ++y) {
    std::uint64_t bits = inkRow(*this, y);
    while (bits != 0) {
      const std::int64_t x = std::countr_zero(bits);
      bits &= bits - 1;
      if (slotAt(*this, cellKey(x, y)) != slot) out.clearCell(x, y);
    }
  }
  return out;
}

}  // namespace kadrill
