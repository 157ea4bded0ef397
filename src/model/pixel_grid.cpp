/*
 * Holds a glyph as one 64-bit word per row, where bit x stands for column x, plus maps of per-cell
 * styles and colours found by a single integer key. Ink comes first: style and colour are accepted
 * only on a cell that already has ink, and clearing a cell drops both along with the regions that
 * overlap it. Vector paths lie beside the bitmap and count as content when emptiness and bounds
 * are worked out.
 */
#include "model/pixel_grid.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "platform/bits.h"

namespace kadrill {
namespace {

// A map's entries combined commutatively, so two maps that hold the same entries hash alike
// however they were built.
void hashCellMap(Hasher& hasher, const CellMap& map) {
  // Each entry gets its own hasher, which ties a key to its value before the sum. The unsigned sum
  // may wrap without harm.
  std::uint64_t combined = 0;
  for (const auto& [key, value] : map) {
    Hasher entry;
    entry.combine(key);
    entry.combine(value);
    combined += entry.finalize();
  }
  hasher.combine(combined);
}

}  // namespace

// The row list is sized from the clamped height, so height must be declared before rows. A request
// for 0 by 0 gives one blank row of width 1.
PixelGrid::PixelGrid(std::int64_t w, std::int64_t h)
    : width(std::clamp<std::int64_t>(w, 1, maxSize)),
      height(std::clamp<std::int64_t>(h, 1, maxSize)),
      rows(static_cast<std::size_t>(height), 0) {}

PixelGrid PixelGrid::defaultCustomBlock() {
  PixelGrid grid(8, 8);
  for (std::int64_t y = 0; y < 8; ++y) {
    for (std::int64_t x = 0; x < 8; ++x) {
      // Doubling keeps the distance from the centre, 3.5, in whole numbers. Row 0 gives 7, leaving
      // 1 for x, so columns 3 and 4 are inked; row 3 gives 1, so all eight are.
      if (std::abs(2 * x - 7) + std::abs(2 * y - 7) <= 8) grid.setInkBit(x, y);
    }
  }
  return grid;
}

std::int64_t PixelGrid::cellKey(std::int64_t x, std::int64_t y) { return Saturating::add(Saturating::mul(y, keyStride), x); }

bool PixelGrid::isInk(std::int64_t x, std::int64_t y) const {
  if (!isInside(x, y)) return false;
  return (rows[static_cast<std::size_t>(y)] & Bits::bit(x)) != 0;
}

// Does no bounds check: the caller must have made sure the cell is inside, since y indexes the row
// list directly.
void PixelGrid::setInkBit(std::int64_t x, std::int64_t y) { rows[static_cast<std::size_t>(y)] |= Bits::bit(x); }

void PixelGrid::clearCell(std::int64_t x, std::int64_t y) {
  rows[static_cast<std::size_t>(y)] &= ~Bits::bit(x);
  const std::int64_t key = cellKey(x, y);
  styles.erase(key);
  colors.erase(key);
  ShapeRegion::removeOverlapping(regions, x, y);
}

void PixelGrid::setInk(bool on, std::int64_t x, std::int64_t y) {
  if (!isInside(x, y)) return;
  if (on) {
    setInkBit(x, y);
  } else {
    clearCell(x, y);
  }
}

PixelStyle PixelGrid::style(std::int64_t x, std::int64_t y) const {
  if (!isInside(x, y)) return PixelStyle();
  auto it = styles.find(cellKey(x, y));
  if (it == styles.end()) return PixelStyle();
  return PixelStyle::reading(it->second);
}

void PixelGrid::setStyle(std::uint8_t value, std::int64_t x, std::int64_t y) {
  if (!isInk(x, y)) return;
  // Plain style is kept as a missing entry, which style() reads back as the default.
  if (value == 0) {
    styles.erase(cellKey(x, y));
  } else {
    styles[cellKey(x, y)] = value;
  }
}

void PixelGrid::setColor(std::int64_t slot, std::int64_t x, std::int64_t y) {
  if (!isInk(x, y)) return;
  if (slot < 1) {
    colors.erase(cellKey(x, y));
  } else {
    // Capped before narrowing to a byte: slot 300 becomes 255, where a bare cast would wrap it to
    // 44.
    colors[cellKey(x, y)] = static_cast<std::uint8_t>(std::min<std::int64_t>(slot, 255));
  }
}

std::uint64_t PixelGrid::rowMask() const { return Bits::lowMask(width); }

bool PixelGrid::isEmpty() const {
  if (!paths.empty()) return false;
  // Bits beyond the width are masked off, so they never count as ink.
  const std::uint64_t mask = rowMask();
  return std::all_of(rows.begin(), rows.end(), [mask](std::uint64_t row) { return (row & mask) == 0; });
}

std::optional<InkBounds> PixelGrid::inkBounds() const {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
  // Starts inverted so that the first ink found replaces all four limits; a minY still at its
  // start value means nothing was found.
  InkBounds b{largest, largest, smallest, smallest};
  const std::uint64_t mask = rowMask();
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const std::uint64_t row = rows[y] & mask;
    if (row == 0) continue;
    const auto yy = static_cast<std::int64_t>(y);
    b.minY = std::min(b.minY, yy);
    b.maxY = std::max(b.maxY, yy);
    b.minX = std::min<std::int64_t>(b.minX, std::countr_zero(row));
    // With bits 2, 4 and 5 set there are 58 leading zeros, so the rightmost column is 63 − 58 = 5.
    b.maxX = std::max<std::int64_t>(b.maxX, 63 - std::countl_zero(row));
  }
  for (const GlyphPath& path : paths) {
    for (const GlyphPath::Point& point : path.points) {
      // Path points may lie on or past the edge; a point at x = width counts as the last column.
      const std::int64_t px = std::min(width - 1, std::max<std::int64_t>(0, point.x));
      const std::int64_t py = std::min(height - 1, std::max<std::int64_t>(0, point.y));
      b.minX = std::min(b.minX, px);
      b.maxX = std::max(b.maxX, px);
      b.minY = std::min(b.minY, py);
      b.maxY = std::max(b.maxY, py);
    }
  }
  if (b.minY == largest) return std::nullopt;
  return b;
}

bool PixelGrid::isInkAtKey(std::int64_t key) const {
  if (key < 0) return false;
  const GridCell cell = cellOfKey(key);
  return isInk(cell.x, cell.y);
}

bool PixelGrid::keyInsideGrid(std::int64_t key) const {
  if (key < 0) return false;
  const GridCell cell = cellOfKey(key);
  return cell.x < width && cell.y < height;
}

bool PixelGrid::hasConcaveStyle() const {
  return std::any_of(styles.begin(), styles.end(), [](const auto& entry) {
    const std::uint8_t code = PixelStyle::reading(entry.second).rawValue;
    // Tests the code as PixelStyle::reading returns it, not the stored byte.
    return code >= 11 && code <= 14;
  });
}

bool PixelGrid::hasHalfCircleStyle() const {
  return std::any_of(styles.begin(), styles.end(), [](const auto& entry) {
    const std::uint8_t code = PixelStyle::reading(entry.second).rawValue;
    return code >= 15 && code <= 18;
  });
}

void PixelGrid::hash(Hasher& hasher) const {
  hasher.combine(width);
  hasher.combine(height);
  // Each list's length goes in before its items, so entries cannot shift between neighbouring
  // lists and hash alike.
  hasher.combine(rows.size());
  for (std::uint64_t row : rows) hasher.combine(row);
  hashCellMap(hasher, styles);
  hashCellMap(hasher, cuts);
  hashCellMap(hasher, colors);
  hasher.combine(paths.size());
  for (const GlyphPath& path : paths) path.hash(hasher);
  hasher.combine(regions.size());
  for (const ShapeRegion& region : regions) region.hash(hasher);
}

}  // namespace kadrill
