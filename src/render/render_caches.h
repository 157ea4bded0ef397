#pragma once
// The shared caches of built screen paths: glyph silhouettes, the outlines of a glyph's paths,
// the outline of the path being drawn in the editor, and shape region paths. Each keeps a path
// for as long as everything that shapes it is unchanged, so redraws and zoom steps reuse it.
//
// A key is a hash of the inputs; a hit needs every stored input to equal the current one, so two
// input sets sharing a key are never confused (the later one takes the key over). A builder's
// "nothing" is stored and returned like a path. The caches are used on the main thread only and
// take no locks; entries are discarded only while a lookup stores a new one.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/glyph_path.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "model/shape_region.h"
#include "render/pixel_text_renderer.h"
#include "render/render_path.h"

namespace kadrill {

namespace RenderCacheKeys {

// Turns the hash of a lookup's inputs into the key it is stored under. The shared caches use
// the hash itself; tests pass a stub that makes keys collide.
using KeyFunction = std::function<std::uint64_t(std::uint64_t)>;

// The font's part of every key: its shape signature, monospaced flag and tracking.
std::int64_t fontSignature(const PixelFontDocument& font);
// The cell size in 1/64 point, round(scale × 6400) with halves away from zero; absent for a
// scale that is not finite and positive, or too large for the key.
std::optional<std::int64_t> sizeKey(double scale);
// Feeds a double into a hasher, +0 and −0 alike.
void combineDouble(Hasher& hasher, double value);

}  // namespace RenderCacheKeys

// A count-limited map from key to entry. When full, storing under a new key discards the
// oldest stored entry.
template <typename Entry>
class CountLimitedStore {
 public:
  explicit CountLimitedStore(std::size_t limit) : limit_(limit < 1 ? 1 : limit) {}

  const Entry* find(std::uint64_t key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
  }

  // Stores the entry under the key, replacing what the key held; the reference lasts until the
  // next store.
  const Entry& store(std::uint64_t key, Entry entry) {
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
      found->second = std::move(entry);
      return found->second;
    }
    while (entries_.size() >= limit_ && !order_.empty()) {
      entries_.erase(order_.front());
      order_.pop_front();
    }
    order_.push_back(key);
    return entries_.emplace(key, std::move(entry)).first->second;
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::deque<std::uint64_t> order_;
};

// What every cache shares: the store, the key function and the count of builds. A lookup hands
// over the hash of its inputs, a test of a stored entry's inputs against the current ones and
// the builder of a new entry.
template <typename Entry>
class RenderPathCache {
 public:
  RenderPathCache(std::size_t limit, RenderCacheKeys::KeyFunction keyFunction) : storage_(limit), keyFunction_(std::move(keyFunction)) {}

  std::size_t entryCount() const { return storage_.size(); }
  std::size_t limit() const { return storage_.limit(); }
  // How many times a lookup has built a value.
  std::size_t buildCount() const { return builds_; }

 protected:
  template <typename Matches, typename Make>
  const Entry& lookup(const Hasher& hasher, const Matches& matches, const Make& make) {
    const std::uint64_t hash = hasher.finalize();
    const std::uint64_t key = keyFunction_ ? keyFunction_(hash) : hash;
    if (const Entry* entry = storage_.find(key); entry != nullptr && matches(*entry)) return *entry;
    ++builds_;
    return storage_.store(key, make());
  }

 private:
  CountLimitedStore<Entry> storage_;
  RenderCacheKeys::KeyFunction keyFunction_;
  std::size_t builds_ = 0;
};

struct SilhouetteCacheEntry {
  std::optional<PixelTextRenderer::Silhouette> silhouette;
  PixelGrid grid;
  std::optional<PixelGrid> alignTo;
  std::int64_t signature = 0;
  double coverage = 0;
  std::int64_t monospaceShift = 0;
  bool alignToInk = false;
  std::int64_t size = 0;
};

class SilhouetteCache : public RenderPathCache<SilhouetteCacheEntry> {
 public:
  using Entry = SilhouetteCacheEntry;

  static constexpr std::size_t sharedLimit = 512;
  explicit SilhouetteCache(std::size_t limit = sharedLimit, RenderCacheKeys::KeyFunction keyFunction = {})
      : RenderPathCache(limit, std::move(keyFunction)) {}
  static SilhouetteCache& shared();

  std::optional<PixelTextRenderer::Silhouette> silhouette(const PixelGrid& grid, const PixelFontDocument& font, double coverage,
                                                          double scale, bool alignToInk, std::int64_t monospaceShift,
                                                          const std::optional<PixelGrid>& alignTo);
  // The silhouette at the font's own coverage, placed by its grid: the path only.
  std::optional<RenderPath> silhouetteForThumbnail(const PixelGrid& grid, const PixelFontDocument& font, double scale);
};

struct PathOutlineCacheEntry {
  std::optional<RenderPath> path;
  std::vector<GlyphPath> paths;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t signature = 0;
  std::int64_t size = 0;
  std::int64_t xOffsetUnits = 0;
};

class PathOutlineCache : public RenderPathCache<PathOutlineCacheEntry> {
 public:
  using Entry = PathOutlineCacheEntry;

  static constexpr std::size_t sharedLimit = 512;
  explicit PathOutlineCache(std::size_t limit = sharedLimit, RenderCacheKeys::KeyFunction keyFunction = {})
      : RenderPathCache(limit, std::move(keyFunction)) {}
  static PathOutlineCache& shared();

  // The outline of all the grid's paths; nothing (and no entry) for a grid without paths.
  std::optional<RenderPath> outline(const PixelGrid& grid, const PixelFontDocument& font, double scale, std::int64_t xOffsetUnits);
  // The outline of the grid's path at the index alone; nothing (and no entry) for an index
  // outside the list.
  std::optional<RenderPath> outlineOfPath(std::int64_t index, const PixelGrid& grid, const PixelFontDocument& font, double scale);

 private:
  std::optional<RenderPath> outlineOf(const std::vector<GlyphPath>& paths, const PixelGrid& grid, const PixelFontDocument& font,
                                      double scale, std::int64_t xOffsetUnits, const std::function<std::optional<RenderPath>()>& build);
};

struct DraftPathCacheEntry {
  std::optional<RenderPath> path;
  GlyphPath draft;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t signature = 0;
  std::int64_t size = 0;
};

class DraftPathCache : public RenderPathCache<DraftPathCacheEntry> {
 public:
  using Entry = DraftPathCacheEntry;

  // The draft changes with every pointer move: only the latest is worth keeping.
  static constexpr std::size_t sharedLimit = 1;
  explicit DraftPathCache(std::size_t limit = sharedLimit, RenderCacheKeys::KeyFunction keyFunction = {})
      : RenderPathCache(limit, std::move(keyFunction)) {}
  static DraftPathCache& shared();

  // The outline of the path being drawn over the grid; nothing when the grid would not take it.
  std::optional<RenderPath> outline(const GlyphPath& draft, const PixelGrid& grid, const PixelFontDocument& font, double scale);
};

struct RegionPathCacheEntry {
  std::optional<RenderPath> path;
  ShapeRegion region;
  PixelGrid grid;
  std::int64_t signature = 0;
  std::int64_t size = 0;
  double axisX = 0;
  double axisY = 0;
};

class RegionPathCache : public RenderPathCache<RegionPathCacheEntry> {
 public:
  using Entry = RegionPathCacheEntry;

  static constexpr std::size_t sharedLimit = 512;
  explicit RegionPathCache(std::size_t limit = sharedLimit, RenderCacheKeys::KeyFunction keyFunction = {})
      : RenderPathCache(limit, std::move(keyFunction)) {}
  static RegionPathCache& shared();

  // The region's path in the glyph's own frame (the grid's top-left corner at the origin).
  // axisX and axisY are the caller's horizontal and vertical coverage factors; the metrics are
  // the font's at 100 units per cell and follow from what the font signature covers.
  std::optional<RenderPath> regionPath(const ShapeRegion& region, const PixelGrid& grid, const PixelFontDocument& font, double scale,
                                       double axisX, double axisY, const GridMetrics& metrics);
};

}  // namespace kadrill
