/*
 * Reuses screen paths that are costly to build: glyph silhouettes, outlines of glyph paths, the
 * outline of a draft path and shape regions. The caches share one course: turn the scale into a
 * size key and give up if there is none, hash the inputs, then call lookup with the hash, a test
 * for a matching entry and a builder for a new one. The font enters as a signature, not as a whole
 * document. An entry can also carry an absent result.
 */
#include "render/render_caches.h"

#include <bit>
#include <cmath>

namespace kadrill {

namespace RenderCacheKeys {

// The caches tell fonts apart by this number alone. A font setting that changes a built path has
// to be covered here or in shapeSignature, or a path built under the old setting would still
// match.
std::int64_t fontSignature(const PixelFontDocument& font) {
  Hasher hasher;
  hasher.combine(font.shapeSignature());
  hasher.combine(static_cast<std::uint8_t>(font.monospaced ? 1 : 0));
  hasher.combine(font.trackingQuarters);
  return static_cast<std::int64_t>(hasher.finalize());
}

// Scales that round to the same 1/6400 step share an entry, whose path has the exact scale it was
// built with. For example, 0.12 and 0.12004 both give 768, while 0.1201 gives 769.
std::optional<std::int64_t> sizeKey(double scale) {
  // The upper bound keeps the rounded value inside a signed 64-bit integer. A tiny positive scale
  // may round to key 0, which is still valid.
  const double size = scale * 6400.0;
  // No caller passes such a scale; it builds and stores nothing.
  if (!std::isfinite(size) || !(scale > 0) || size >= 9.0e18) return std::nullopt;
  return std::llround(size);
}

// Zero and negative zero compare equal in the entry tests but differ in their bits, so both are
// hashed as positive zero; otherwise equal inputs could get different hashes.
void combineDouble(Hasher& hasher, double value) { hasher.combine(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); }

}  // namespace RenderCacheKeys

namespace {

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

SilhouetteCache& SilhouetteCache::shared() {
  // Constructed on the first call and then the same instance for every caller; the other shared()
  // functions work alike.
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
  // An absent grid adds nothing to the hash. The entry test compares the optional itself, so
  // absent and present stay distinct even if their hashes agree.
  if (alignTo) alignTo->hash(hasher);
  return lookup(
             hasher,
             [&](const Entry& entry) {
               // Doubles compare numerically, so a NaN coverage never matches.
               return entry.grid == grid && entry.alignTo == alignTo && entry.signature == signature && entry.coverage == coverage &&
                      entry.monospaceShift == monospaceShift && entry.alignToInk == alignToInk && entry.size == *size;
             },
             [&] {
               // The inputs are listed again beside the result because the test above compares
               // them. A new input that affects the silhouette has to join the hash, the test and
               // the entry together.
               return Entry{PixelTextRenderer::buildSilhouette(grid, font, coverage, scale, alignToInk, monospaceShift, alignTo),
                            grid,
                            alignTo,
                            signature,
                            coverage,
                            monospaceShift,
                            alignToInk,
                            *size};
             })
      .silhouette;
}

// Thumbnails use the font's own coverage, no ink alignment and no shift, and share entries with
// other calls that pass the same values. Only the path is returned, without the flag saying
// whether it absorbs the glyph's paths.
std::optional<RenderPath> SilhouetteCache::silhouetteForThumbnail(const PixelGrid& grid, const PixelFontDocument& font, double scale) {
  const auto found = silhouette(grid, font, font.pixelCoverage, scale, false, 0, std::nullopt);
  if (!found) return std::nullopt;
  return found->path;
}

// ---- path outlines

PathOutlineCache& PathOutlineCache::shared() {
  static PathOutlineCache cache;
  return cache;
}

// The key holds the paths and the grid's size but not its cells, so editing cells leaves the
// entries usable. `build` must therefore return the outline of exactly these paths at this scale
// and offset, since its result is filed under them.
std::optional<RenderPath> PathOutlineCache::outlineOf(const std::vector<GlyphPath>& paths, const PixelGrid& grid,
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
  return lookup(
             hasher,
             [&](const Entry& entry) {
               return entry.paths == paths && entry.width == grid.width && entry.height == grid.height && entry.signature == signature &&
                      entry.size == *size && entry.xOffsetUnits == xOffsetUnits;
             },
             [&] { return Entry{build(), paths, grid.width, grid.height, signature, *size, xOffsetUnits}; })
      .path;
}

std::optional<RenderPath> PathOutlineCache::outline(const PixelGrid& grid, const PixelFontDocument& font, double scale,
                                                    std::int64_t xOffsetUnits) {
  // Leaves before hashing, so a glyph without paths takes up no entry.
  if (grid.paths.empty()) return std::nullopt;
  return outlineOf(grid.paths, grid, font, scale, xOffsetUnits,
                   [&] { return PixelTextRenderer::pathOutline(grid, font, scale, xOffsetUnits); });
}

// An index outside the grid's paths gives no outline. For a grid with a single path the key equals
// that of the whole outline at offset 0, so the two calls share an entry.
std::optional<RenderPath> PathOutlineCache::outlineOfPath(std::int64_t index, const PixelGrid& grid, const PixelFontDocument& font,
                                                          double scale) {
  if (index < 0 || index >= static_cast<std::int64_t>(grid.paths.size())) return std::nullopt;
  const GlyphPath& path = grid.paths[static_cast<std::size_t>(index)];
  return outlineOf({path}, grid, font, scale, 0, [&] { return PixelTextRenderer::pathOutline(withOnlyPath(grid, path), font, scale, 0); });
}

// ---- the draft

DraftPathCache& DraftPathCache::shared() {
  static DraftPathCache cache;
  return cache;
}

// The draft is outlined alone, in a copy of the grid whose own paths are removed, so those paths
// are not part of the key. The offset is fixed at 0 and needs no place in it either.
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
  return lookup(
             hasher,
             [&](const Entry& entry) {
               return entry.draft == draft && entry.width == grid.width && entry.height == grid.height && entry.signature == signature &&
                      entry.size == *size;
             },
             [&] {
               return Entry{PixelTextRenderer::pathOutline(withOnlyPath(grid, draft), font, scale, 0),
                            draft,
                            grid.width,
                            grid.height,
                            signature,
                            *size};
             })
      .path;
}

// ---- regions

RegionPathCache& RegionPathCache::shared() {
  static RegionPathCache cache;
  return cache;
}

// The metrics are neither hashed nor compared. They have to follow from the font and grid passed
// along, or a path laid out with different metrics could be returned.
std::optional<RenderPath> RegionPathCache::regionPath(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font,
                                                      double scale, double axisX, double axisY, const GridMetrics& metrics) {
  const std::optional<std::int64_t> size = RenderCacheKeys::sizeKey(scale);
  if (!size) return std::nullopt;
  const std::int64_t signature = RenderCacheKeys::fontSignature(font);
  Hasher hasher;
  region.hash(hasher);
  // The whole grid counts, not just the region, because its cuts and its bounds decide the
  // region's shape. Any change to the grid therefore leads to a new entry.
  grid.hash(hasher);
  hasher.combine(signature);
  hasher.combine(*size);
  RenderCacheKeys::combineDouble(hasher, axisX);
  RenderCacheKeys::combineDouble(hasher, axisY);
  return lookup(
             hasher,
             [&](const Entry& entry) {
               return entry.region == region && entry.grid == grid && entry.signature == signature && entry.size == *size &&
                      entry.axisX == axisX && entry.axisY == axisY;
             },
             [&] {
               // Built with the grid's corner at (0, 0), so one entry serves every position on
               // screen and the caller has to move the path into place.
               return Entry{PixelTextRenderer::regionPath(region, grid, font, metrics.columnOffsets, metrics.rowOffsets,
                                                          metrics.columnInkWidths, metrics.rowInkHeights, 0, 0, scale, axisX, axisY),
                            region,
                            grid,
                            signature,
                            *size,
                            axisX,
                            axisY};
             })
      .path;
}

}  // namespace kadrill
