#pragma once
// The JSON objects of a glyph grid, its paths, points and shape regions, as they appear inside a
// font document. Writing puts the keys in their fixed order and leaves out what is empty;
// reading clamps and filters out-of-range values instead of failing, and fails (with the
// reader's coding path and error kind) only on a missing required key, a value of the wrong
// JSON type or a number that does not fit its type. The legacy keys `strokes` (for `paths`) and
// `x0`, `y0`, `x1`, `y1` (for a two-point path) are still read.

#include <cstdint>

#include "model/glyph_path.h"
#include "model/pixel_grid.h"
#include "model/shape_region.h"
#include "platform/json.h"
#include "platform/json_writer.h"

namespace kadrill::GridJson {

// Decoded path coordinates are clamped to this range, far outside any grid, so that the offsets
// and flips applied to paths later can never overflow. Every consumer clamps to the grid anyway.
inline constexpr std::int64_t minPathCoordinate = -64;
inline constexpr std::int64_t maxPathCoordinate = 112;

Json::OrderedValue encodeGrid(const PixelGrid& grid);
Json::OrderedValue encodePath(const GlyphPath& path);
Json::OrderedValue encodePoint(const GlyphPath::Point& point);
Json::OrderedValue encodeRegion(const ShapeRegion& region);
// The grid's object as encodeGrid() gives it, written straight into the text with its keys (and
// those of everything in it) in either order.
void writeGrid(Json::TextWriter& writer, const PixelGrid& grid, Json::KeyOrder order);

// Each throws Json::DecodeError.
PixelGrid decodeGrid(const Json::Reader& reader);
GlyphPath decodePath(const Json::Reader& reader);
GlyphPath::Point decodePoint(const Json::Reader& reader);
ShapeRegion decodeRegion(const Json::Reader& reader);

}  // namespace kadrill::GridJson
