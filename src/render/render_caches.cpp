#include "render/render_caches.h"

#include <bit>
#include <cmath>

namespace kadrill {

namespace RenderCacheKeys {

std::int64_t fontSignature(const PixelFontDocument& font) {
  Hasher hasher;
  hasher.combine(font.shapeSignature());
  hasher.combine(static_cast<std::uint8_t>(font.monospaced ? 1 : 0));
  hasher.combine(font.trackingQuarters);
  return static_cast<std::int64_t>(hasher.finalize());
}

std::optional<std::int64_t> sizeKey(double scale) {
  const double size = scale * 6400.0;
  // No caller passes such a scale; it builds and stores nothing.
  if (!std::isfinite(size) || !(scale > 0) || size >= 9.0e18) return std::nullopt;
  return std::llround(size);
}

void combineDouble(Hasher& hasher, double value) { hasher.combine(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); }

}  // namespace RenderCacheKeys

namespace {

std::uint64_t keyOf(const Hasher& hasher, const RenderCacheKeys::KeyFunction& keyFunction) {
  const std::uint64_t hash = hasher.finalize();
  return keyFunction ? keyFunction(hash) : hash;
}

void combinePaths(Hasher& hasher, const std::vector<GlyphPath>& paths) {
  hasher.combine(paths.size());
  for (const GlyphPath& path : paths) path.hash(hasher);
}

// The grid's copy holding only the given path, as the path outline of one path is built from;
// without paths when the grid refuses it.
PixelGrid withOnlyPath(const PixelGrid& grid, const GlyphPath& path) {
  PixelGrid copy = grid;
  copy.paths.clear();
  copy.addPath(path.points, path.closed, path.filled);
  return copy;
}

}  // namespace

// ---- silhouettes

SilhouetteCache::SilhouetteCache(std::size_t limit, RenderCacheKeys::KeyFunction keyFunction)
    : storage_(limit), keyFunction_(std::move(keyFunction)) {}

SilhouetteCache& SilhouetteCache::shared() {
  static SilhouetteCache cache;
  return cache;
}

std::optional<PixelTextRenderer::Silhouette> SilhouetteCache::silhouette(const PixelGrid& grid, const PixelFontDocument& font,
                                                                         double coverage, double scale, bool alignToInk,
                                                                         std::int64_t monospaceShift,
                                                                         const std::optional<PixelGrid>& alignTo) {
  const std::optional<std::int64_t> size = RenderCacheKeys::sizeKey(scale);
  if (!size) return std::nullopt;
  const std::int64_t signature = RenderCacheKeys::fontSignature(font);
  Hasher hasher;
  grid.hash(hasher);
  hasher.combine(signature);
  hasher.combine(*size);
  RenderCacheKeys::combineDouble(hasher, coverage);
  hasher.combine(monospaceShift);
  hasher.combine(static_cast<std::uint8_t>(alignToInk ? 1 : 0));
  if (alignTo) alignTo->hash(hasher);
  const std::uint64_t key = keyOf(hasher, keyFunction_);

  if (const Entry* entry = storage_.find(key)) {
    // Doubles compare numerically, so a NaN coverage never matches.
    if (entry->grid == grid && entry->alignTo == alignTo && entry->signature == signature && entry->coverage == coverage &&
        entry->monospaceShift == monospaceShift && entry->alignToInk == alignToInk && entry->size == *size) {
      return entry->silhouette;
    }
  }
  ++builds_;
  std::optional<PixelTextRenderer::Silhouette> built =
      PixelTextRenderer::buildSilhouette(grid, font, coverage, scale, alignToInk, monospaceShift, alignTo);
  storage_.store(key, Entry{built, grid, alignTo, signature, coverage, monospaceShift, alignToInk, *size});
  return built;
}

std::optional<RenderPath> SilhouetteCache::silhouetteForThumbnail(const PixelGrid& grid, const PixelFontDocument& font, double scale) {
  const auto found = silhouette(grid, font, font.pixelCoverage, scale, false, 0, std::nullopt);
  if (!found) return std::nullopt;
  return found->path;
}

// ---- path outlines

PathOutlineCache::PathOutlineCache(std::size_t limit, RenderCacheKeys::KeyFunction keyFunction)
    : storage_(limit), keyFunction_(std::move(keyFunction)) {}

PathOutlineCache& PathOutlineCache::shared() {
  static PathOutlineCache cache;
  return cache;
}

std::optional<RenderPath> PathOutlineCache::lookup(const std::vector<GlyphPath>& paths, const PixelGrid& grid,
                                                   const PixelFontDocument& font, double scale, std::int64_t xOffsetUnits,
                                                   const std::function<std::optional<RenderPath>()>& build) {
  const std::optional<std::int64_t> size = RenderCacheKeys::sizeKey(scale);
  if (!size) return std::nullopt;
  const std::int64_t signature = RenderCacheKeys::fontSignature(font);
  Hasher hasher;
  combinePaths(hasher, paths);
  hasher.combine(grid.width);
  hasher.combine(grid.height);
  hasher.combine(signature);
  hasher.combine(*size);
  hasher.combine(xOffsetUnits);
  const std::uint64_t key = keyOf(hasher, keyFunction_);

  if (const Entry* entry = storage_.find(key)) {
    if (entry->paths == paths && entry->width == grid.width && entry->height == grid.height && entry->signature == signature &&
        entry->size == *size && entry->xOffsetUnits == xOffsetUnits) {
      return entry->path;
    }
  }
  ++builds_;
  std::optional<RenderPath> built = build();
  storage_.store(key, Entry{built, paths, grid.width, grid.height, signature, *size, xOffsetUnits});
  return built;
}

std::optional<RenderPath> PathOutlineCache::outline(const PixelGrid& grid, const PixelFontDocument& font, double scale,
                                                    std::int64_t xOffsetUnits) {
  if (grid.paths.empty()) return std::nullopt;
  return lookup(grid.paths, grid, font, scale, xOffsetUnits,
                [&] { return PixelTextRenderer::pathOutline(grid, font, scale, xOffsetUnits); });
}

std::optional<RenderPath> PathOutlineCache::outlineOfPath(std::int64_t index, const PixelGrid& grid, const PixelFontDocument& font,
                                                          double scale) {
  if (index < 0 || index >= static_cast<std::int64_t>(grid.paths.size())) return std::nullopt;
  const GlyphPath& path = grid.paths[static_cast<std::size_t>(index)];
  return lookup({path}, grid, font, scale, 0, [&] { return PixelTextRenderer::pathOutline(withOnlyPath(grid, path), font, scale, 0); });
}

// ---- the draft

DraftPathCache::DraftPathCache(std::size_t limit, RenderCacheKeys::KeyFunction keyFunction)
    : storage_(limit), keyFunction_(std::move(keyFunction)) {}

DraftPathCache& DraftPathCache::shared() {
  static DraftPathCache cache;
  return cache;
}

std::optional<RenderPath> DraftPathCache::outline(const GlyphPath& draft, const PixelGrid& grid, const PixelFontDocument& font,
                                                  double scale) {
  const std::optional<std::int64_t> size = RenderCacheKeys::sizeKey(scale);
  if (!size) return std::nullopt;
  const std::int64_t signature = RenderCacheKeys::fontSignature(font);
  Hasher hasher;
  draft.hash(hasher);
  hasher.combine(grid.width);
  hasher.combine(grid.height);
  hasher.combine(signature);
  hasher.combine(*size);
  const std::uint64_t key = keyOf(hasher, keyFunction_);

  if (const Entry* entry = storage_.find(key)) {
    if (entry->draft == draft && entry->width == grid.width && entry->height == grid.height && entry->signature == signature &&
        entry->size == *size) {
      return entry->path;
    }
  }
  ++builds_;
  std::optional<RenderPath> built = PixelTextRenderer::pathOutline(withOnlyPath(grid, draft), font, scale, 0);
  storage_.store(key, Entry{built, draft, grid.width, grid.height, signature, *size});
  return built;
}

// ---- regions

RegionPathCache::RegionPathCache(std::size_t limit, RenderCacheKeys::KeyFunction keyFunction)
    : storage_(limit), keyFunction_(std::move(keyFunction)) {}

RegionPathCache& RegionPathCache::shared() {
  static RegionPathCache cache;
  return cache;
}

std::optional<RenderPath> RegionPathCache::regionPath(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font,
                                                      double scale, double axisX, double axisY, const GridMetrics& metrics) {
  const std::optional<std::int64_t> size = RenderCacheKeys::sizeKey(scale);
  if (!size) return std::nullopt;
  const std::int64_t signature = RenderCacheKeys::fontSignature(font);
  Hasher hasher;
  region.hash(hasher);
  grid.hash(hasher);
  hasher.combine(signature);
  hasher.combine(*size);
  RenderCacheKeys::combineDouble(hasher, axisX);
  RenderCacheKeys::combineDouble(hasher, axisY);
  const std::uint64_t key = keyOf(hasher, keyFunction_);

  if (const Entry* entry = storage_.find(key)) {
    if (entry->region == region && entry->grid == grid && entry->signature == signature && entry->size == *size && entry->axisX == axisX &&
        entry->axisY == axisY) {
      return entry->path;
    }
  }
  ++builds_;
  std::optional<RenderPath> built =
      PixelTextRenderer::regionPath(region, grid, font, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths,
                                    metrics.rowInkHeights, 0, 0, scale, axisX, axisY);
  storage_.store(key, Entry{built, region, grid, signature, *size, axisX, axisY});
  return built;
}

}  // namespace kadrill
