// Lines of text on screen, placed and advanced the way the exported font sets them: the same
// advances, kerning, placement of the ink, cell shapes, silhouettes, colour layers and paths.

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>

#include "geometry/document_path_extent.h"
#include "model/character_key.h"
#include "model/kerning_group.h"
#include "model/kerning_tables_cache.h"
#include "platform/bits.h"
#include "platform/parallel.h"
#include "platform/unicode.h"
#include "render/pixel_text_renderer.h"
#include "render/render_caches.h"

namespace kadrill::PixelTextRenderer {

namespace {

// Tracking in units: quarters × 25, exactly.
std::int64_t trackingUnits(const PixelFontDocument& font) { return font.trackingQuarters * unitsPerCell / 4; }

double gridWidthUnits(const GridMetrics& metrics) {
  return metrics.columnOffsets.empty() ? 0.0 : static_cast<double>(metrics.columnOffsets.back());
}

// The glyph stored under a character when it has the font's grid size and something drawn.
const PixelGrid* drawn(const PixelGrid* grid, const PixelFontDocument& font) {
  if (grid == nullptr || grid->width != font.gridWidth || grid->height != font.gridHeight || !grid->inkBounds()) return nullptr;
  return grid;
}

// Whether the grid stored under the character is a blank character the font keeps for its
// advance (an ideographic space): nothing drawn, at the font's grid size.
bool isBlank(std::string_view character, const PixelGrid* grid, const PixelFontDocument& font) {
  return grid != nullptr && grid->width == font.gridWidth && grid->height == font.gridHeight &&
         CharacterKey::blankCharacterScalar(character, *grid).has_value();
}

// The room the row tilt adds to every drawn glyph of a monospaced font, in units.
double tiltRoomUnits(const PixelFontDocument& font) {
  const double total = font.rowShiftExtents().total * static_cast<double>(unitsPerCell);
  return std::isfinite(total) ? std::round(total) : 0.0;
}

// The advance of a character given the glyph drawn under it (or none), whether it is a blank
// character and, asked only for a drawn or blank glyph of a proportional font, the sum of its
// bearings in units; the drawn glyph's ink extent, asked only of a proportional font, comes from
// `inkExtent`.
template <typename Bearings, typename Extent>
double advanceOf(std::string_view character, const PixelGrid* grid, bool blank, const Bearings& bearings, const Extent& inkExtent,
                 const PixelFontDocument& font, const GridMetrics& metrics) {
  const double tracking = static_cast<double>(trackingUnits(font));
  // Every glyph of a monospaced font, the space included, is as wide as the grid plus the
  // tracking plus the room the row tilt takes, as in the font file.
  const double monospacedAdvance = gridWidthUnits(metrics) + tracking + tiltRoomUnits(font);
  if (character == " ") return font.monospaced ? monospacedAdvance : static_cast<double>(font.spaceWidth * unitsPerCell);
  // A blank character moves on as the font file has it: like a glyph without ink, never back.
  if (blank) return font.monospaced ? monospacedAdvance : std::max(0.0, static_cast<double>(bearings()) + tracking);
  if (grid == nullptr) return 0;
  if (font.monospaced) return monospacedAdvance;
  const std::optional<InkExtent> extent = inkExtent();
  if (!extent) return 0;
  return static_cast<double>(bearings()) + tracking + (extent->maxX - extent->minX);
}

// The glyph a character draws with, when it has one drawn, and whether it is a blank character.
struct Looked {
  const PixelGrid* grid = nullptr;
  bool blank = false;
};

// Canonically equivalent spellings match; a glyph counts as drawn when it has the font's grid
// size and something drawn.
Looked lookUp(std::string_view character, const PixelFontDocument& font) {
  Looked result;
  if (character != " ") {
    const auto found = font.glyphs.find(std::string(character));
    const PixelGrid* stored = found == font.glyphs.end() ? nullptr : &found->second;
    result.grid = drawn(stored, font);
    result.blank = result.grid == nullptr && isBlank(character, stored, font);
  }
  return result;
}

double advanceWith(std::string_view character, const PixelFontDocument& font, const GridMetrics& metrics) {
  const Looked looked = lookUp(character, font);
  return advanceOf(
      character, looked.grid, looked.blank, [&] { return font.leftBearingUnits(character) + font.rightBearingUnits(character); },
      [&] { return horizontalInkExtent(font, *looked.grid); }, font, metrics);
}

// Looks characters up in a map kept in canonical order, for characters that mostly come in that
// order (a section lists its characters so, the custom one in the order of the keys): each lookup
// walks on a few entries from where the last one ended, and searches the whole map only when a
// character comes before the last one or further on. Finds what the map's own find finds.
template <typename Map>
class OrderedLookup {
 public:
  explicit OrderedLookup(const Map& map) : map_(map), at_(map.end()) {}

  const typename Map::mapped_type* find(const std::string& key) {
    const Unicode::CanonicalLess less;
    bool walked = false;
    if (last_ != nullptr && !less(key, *last_)) {
      for (int step = 0; step < 4 && at_ != map_.end() && less(at_->first, key); ++step) ++at_;
      walked = at_ == map_.end() || !less(at_->first, key);
    }
    if (!walked) at_ = map_.lower_bound(key);
    last_ = &key;
    return at_ != map_.end() && !less(key, at_->first) ? &at_->second : nullptr;
  }

 private:
  const Map& map_;
  typename Map::const_iterator at_;
  const std::string* last_ = nullptr;
};

// Everything one glyph is drawn with.
struct GlyphPlacement {
  const PixelFontDocument& font;
  const GridMetrics& metrics;
  DisplayList& list;
  double scale;
  double coverage;
  double originX;  // where the grid's column positions start
  double pathX;    // where silhouettes and path outlines are placed
  double y;
  std::int64_t monospaceShift;
};

// Cells and regions of a grid (or one colour layer of it) without a silhouette.
void drawCells(const PixelGrid& grid, const GlyphPlacement& at, const RenderColor& color) {
  const PixelFontDocument& font = at.font;
  const GridMetrics& m = at.metrics;
  const double s = at.scale;
  const double b = std::clamp(font.coverageBalance, -0.35, 0.35);
  const double kx = (1 + b) * at.coverage;
  const double ky = (1 - b) * at.coverage;
  const bool plain = plainCellIsSquare(font);
  const std::vector<bool> covered = grid.regionCoverage();
  RenderPath batch;
  // Room for a rectangle per run rather than per cell: a large glyph's every cell would be most
  // of the memory its text touches, and fresh memory is slow.
  batch.reserve(5 * inkRuns(grid));
  const std::int64_t width =
      std::min<std::int64_t>({grid.width, PixelGrid::keyStride, static_cast<std::int64_t>(m.columnInkWidths.size())});
  const std::int64_t height = std::min<std::int64_t>(grid.height, static_cast<std::int64_t>(m.rowInkHeights.size()));
  for (std::int64_t row = 0; row < height; ++row) {
    std::optional<RectF> run;
    const auto endRun = [&batch, &run] {
      if (run) batch.addRect(*run);
      run.reset();
    };
    for (std::int64_t column = 0; column < width; ++column) {
      const auto index = static_cast<std::size_t>(row * grid.width + column);
      if (!grid.isInk(column, row) || (index < covered.size() && covered[index])) {
        endRun();
        continue;
      }
      const RectF inkBox{at.originX + static_cast<double>(m.columnOffsets[static_cast<std::size_t>(column)]) * s,
                         at.y + static_cast<double>(m.rowOffsets[static_cast<std::size_t>(row)]) * s,
                         static_cast<double>(m.columnInkWidths[static_cast<std::size_t>(column)]) * s,
                         static_cast<double>(m.rowInkHeights[static_cast<std::size_t>(row)]) * s};
      const RectF rect = cellRect(inkBox, at.coverage, font.coverageBalance);
      const std::uint8_t code = grid.style(column, row).rawValue;
      // Shaped cells go into the same path as the square ones: filled apart, each antialiased
      // edge where a shape meets a square would leave a hairline seam the font file does not have.
      if (code != 0 || !plain) {
        endRun();
        batch.addPath(cellShapePath(font, code, rect, Affine2D::identity()));
      } else {
        extendRun(run, rect, batch);
      }
    }
    endRun();
  }
  for (const ShapeRegion& region : grid.regions) {
    if (auto path = RegionPathCache::shared().regionPath(region, grid, font, s, kx, ky, m)) {
      batch.addPath(path->transformed(Affine2D::translation(at.originX, at.y)));
    }
  }
  if (!batch.isEmpty()) at.list.fill(std::move(batch), color);
}

// The silhouette of the grid or layer when the font draws one, else its cells; whether the
// glyph's paths went into the silhouette.
bool drawBody(const PixelGrid& grid, const std::optional<PixelGrid>& alignTo, const GlyphPlacement& at, const RenderColor& color) {
  const auto silhouette = SilhouetteCache::shared().silhouette(grid, at.font, at.coverage, at.scale, true, at.monospaceShift, alignTo);
  if (silhouette) {
    at.list.fill(silhouette->path.transformed(Affine2D::translation(at.pathX, at.y)), color);
    return silhouette->absorbsPaths;
  }
  drawCells(grid, at, color);
  return false;
}

void drawPaths(const PixelGrid& grid, const GlyphPlacement& at, double offsetUnits, const RenderColor& color) {
  if (grid.paths.empty()) return;
  const auto offset = static_cast<std::int64_t>(std::isfinite(offsetUnits) ? std::round(offsetUnits) : 0.0);
  if (auto outline = PathOutlineCache::shared().outline(grid, at.font, at.scale, offset)) {
    at.list.fill(outline->transformed(Affine2D::translation(at.pathX, at.y)), color);
  }
}

}  // namespace

double advance(std::string_view character, const PixelFontDocument& font) { return advanceWith(character, font, screenMetrics(font)); }

double lineWidth(std::string_view text, const PixelFontDocument& font) {
  const GridMetrics metrics = screenMetrics(font);
  const std::shared_ptr<const KerningLookupTables> shared = KerningTablesCache::shared().tables(font);
  const KerningLookupTables& tables = *shared;
  const std::vector<std::string> characters = Unicode::graphemes(text);
  double width = 0;
  std::int64_t kerning = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    width += advanceWith(characters[i], font, metrics);
    if (i > 0) kerning += KerningGroup::lookupKerning(characters[i - 1], characters[i], tables);
  }
  return width + static_cast<double>(kerning) * 100 * 0.25;
}

CharacterWidths characterWidths(std::string_view text, const PixelFontDocument& font) {
  const GridMetrics metrics = screenMetrics(font);
  const std::shared_ptr<const KerningLookupTables> shared = KerningTablesCache::shared().tables(font);
  const KerningLookupTables& tables = *shared;
  const std::vector<std::string> characters = Unicode::graphemes(text);
  CharacterWidths result;
  result.starts.reserve(characters.size());
  std::size_t start = 0;
  for (const std::string& character : characters) {
    result.starts.push_back(start);
    start += character.size();
  }
  result.advances.resize(characters.size());
  result.kerning.resize(characters.size());
  // The same measures as lineWidth's, each character on its own from the font, which nothing
  // changes meanwhile: a text of tens of thousands of characters is measured on every core, in
  // runs of characters so that handing them out costs little beside them (a text of fewer than
  // a few thousand stays on this thread).
  constexpr std::size_t run = 32;
  Parallel::forEachIndex((characters.size() + run - 1) / run, [&](std::size_t r) {
    OrderedLookup glyphs(font.glyphs);
    OrderedLookup left(font.leftBearingQuarters);
    OrderedLookup right(font.rightBearingQuarters);
    for (std::size_t i = r * run; i < std::min(characters.size(), (r + 1) * run); ++i) {
      const std::string& c = characters[i];
      const auto bearings = [&] {
        const std::int64_t* leading = left.find(c);
        const std::int64_t* trailing = right.find(c);
        return (leading ? Saturating::mul(*leading, 25) : 0) + (trailing ? Saturating::mul(*trailing, 25) : 0);
      };
      const PixelGrid* stored = c == " " ? nullptr : glyphs.find(c);
      const PixelGrid* grid = drawn(stored, font);
      result.advances[i] = advanceOf(
          c, grid, grid == nullptr && isBlank(c, stored, font), bearings, [&] { return horizontalInkExtent(font, *grid); }, font, metrics);
      result.kerning[i] = i > 0 ? KerningGroup::lookupKerning(characters[i - 1], characters[i], tables) : 0;
    }
  });
  return result;
}

void drawLine(std::string_view text, const PixelFontDocument& font, DisplayList& list, const RenderColor& color, double x, double y,
              double scale, double coverage) {
  const std::vector<std::string> characters = Unicode::graphemes(text);
  if (characters.empty()) return;
  const GridMetrics metrics = screenMetrics(font);
  const std::shared_ptr<const KerningLookupTables> shared = KerningTablesCache::shared().tables(font);
  const KerningLookupTables& tables = *shared;
  const bool colored = font.isColored();
  const std::int64_t tracking = trackingUnits(font);
  double pen = x;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::string& c = characters[i];
    if (i > 0) pen += static_cast<double>(KerningGroup::lookupKerning(characters[i - 1], c, tables)) * 100 * scale * 0.25;
    // Every character moves the pen by its advance, a space in a monospaced font included, so a
    // line is drawn exactly as wide as it is measured. The glyph, its ink extent and its left
    // bearing are looked up once, for the advance and for where the glyph goes.
    const Looked looked = lookUp(c, font);
    const PixelGrid* grid = looked.grid;
    std::optional<std::optional<InkExtent>> extentOnce;
    const auto inkExtent = [&] {
      if (!extentOnce) extentOnce = horizontalInkExtent(font, *grid);
      return *extentOnce;
    };
    std::optional<std::int64_t> leftOnce;
    const auto leftBearing = [&] {
      if (!leftOnce) leftOnce = font.leftBearingUnits(c);
      return *leftOnce;
    };
    const double step = advanceOf(
                            c, grid, looked.blank, [&] { return leftBearing() + font.rightBearingUnits(c); }, inkExtent, font, metrics) *
                        scale;
    if (grid == nullptr) {
      pen += step;
      continue;
    }
    const InkBounds bounds = *grid->inkBounds();
    double u = 0;
    double lb = 0;
    std::int64_t shift = 0;
    if (font.monospaced) {
      const auto found = font.monospaceShifts.find(c);
      shift = found == font.monospaceShifts.end() ? 0 : found->second;
      u = -static_cast<double>(GridMetrics::centringShift(bounds.minX, bounds.maxX, tracking, metrics.columnOffsets) +
                               shift * unitsPerCell);
    } else {
      if (const std::optional<InkExtent> extent = inkExtent()) {
        u = extent->minX;
      } else {
        u = static_cast<double>(metrics.columnOffsets[static_cast<std::size_t>(bounds.minX)]);
      }
      lb = static_cast<double>(leftBearing()) * scale;
    }
    const GlyphPlacement at{font, metrics, list, scale, coverage, pen + lb - u * scale, pen + lb, y, shift};
    if (colored && !grid->colors.empty()) {
      for (const std::int64_t slot : grid->usedColorSlots()) drawBody(grid->layer(slot), *grid, at, slotColor(font, slot, color));
      drawPaths(*grid, at, -u, color);
    } else if (!drawBody(*grid, std::nullopt, at, color)) {
      drawPaths(*grid, at, -u, color);
    }
    pen += step;
  }
}

std::size_t inkRuns(const PixelGrid& grid) {
  std::size_t runs = 0;
  for (const std::uint64_t row : grid.rows) runs += static_cast<std::size_t>(std::popcount(row & ~(row << 1)));
  return runs;
}

void extendRun(std::optional<RectF>& run, const RectF& cell, RenderPath& path) {
  if (run && run->y == cell.y && run->height == cell.height && std::abs(run->maxX() - cell.x) <= 1e-9 * std::max(1.0, std::abs(cell.x))) {
    run->width = cell.maxX() - run->x;
    return;
  }
  if (run) path.addRect(*run);
  run = cell;
}

bool noRowHasBits(const GridRows& rows, std::uint64_t mask) {
  return std::none_of(rows.begin(), rows.end(), [mask](std::uint64_t row) { return (row & mask) != 0; });
}

bool plainCellIsSquare(const PixelFontDocument& font) {
  switch (font.pixelShape) {
    case PixelShapeKind::square:
      return true;
    case PixelShapeKind::rounded:
      return font.cornerRadius <= 0;
    case PixelShapeKind::circle:
      return false;
    case PixelShapeKind::custom:
      return font.customBlock.paths.empty() && noRowHasBits(font.customBlock.rows, font.customBlock.rowMask());
  }
  return true;
}

RenderColor slotColor(const PixelFontDocument& font, std::int64_t slot, const RenderColor& textColor) {
  if (slot < 1 || slot > static_cast<std::int64_t>(font.palette.size())) return textColor;
  const PixelColor& entry = font.palette[static_cast<std::size_t>(slot - 1)];
  return {entry.red / 255.0, entry.green / 255.0, entry.blue / 255.0, entry.alpha / 255.0};
}

}  // namespace kadrill::PixelTextRenderer
