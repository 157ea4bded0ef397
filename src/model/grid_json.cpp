/*
 * Turns a grid with its paths and regions into JSON and back. Encoding has two forms, a value tree
 * from encodeGrid and text streamed by writeGrid, which share member names and leave out the same
 * members, so a change to one belongs in the other. decodeGrid builds the grid from its size first
 * and then measures rows, cell maps and regions against it. Content outside the grid is dropped or
 * masked, while malformed values fail the decoding.
 */
#include "model/grid_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/bits.h"
#include "platform/numbers.h"

namespace kadrill::GridJson {
namespace {

// JSON member names are text, so the integer keys are written in decimal; parseCellKey is the way
// back.
Json::OrderedValue encodeCellMap(const CellMap& map) {
  Json::OrderedValue out = Json::OrderedValue::object();
  for (const auto& [key, value] : map) Json::appendMember(out, std::to_string(key), value);
  return out;
}

// A cell key's text: an optional sign and decimal digits that fit 64 bits, nothing else.
std::optional<std::int64_t> parseCellKey(std::string_view text) {
  std::string_view digits = text;
  // The sign is removed just for the digit check; parseInt gets the whole text, so "-5" stays
  // negative. A lone "+", an empty text and "1e3" are refused.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return Numbers::parseInt(text);
}

// An object of cell key (decimal text) → byte; entries outside the grid are dropped.
CellMap decodeCellMap(const Json::Reader& reader, const PixelGrid& grid) {
  CellMap out;
  for (const auto& [text, entry] : reader.members()) {
    const std::optional<std::int64_t> key = parseCellKey(text);
    // A key that is not an integer fails the decoding, whereas an integer key outside the grid is
    // merely skipped.
    if (!key) entry.fail(Json::ErrorKind::typeMismatch, "Expected Int key but found String key instead.");
    // Read before the key is tested against the grid, so a bad value fails even in an entry that
    // would be dropped.
    const auto value = entry.asInt<std::uint8_t>();
    if (grid.keyInsideGrid(*key)) out[*key] = value;
  }
  return out;
}

// Cell keys in ascending order of their value as the map holds them, or of their text ("10"
// before "9") as a sorted writer puts them.
void writeCellMap(Json::TextWriter& writer, const CellMap& map, Json::KeyOrder order) {
  writer.beginObject();
  std::vector<std::pair<std::string, std::uint8_t>> members;
  members.reserve(map.size());
  for (const auto& [key, value] : map) members.emplace_back(std::to_string(key), value);
  if (order == Json::KeyOrder::sorted) std::sort(members.begin(), members.end());  // the keys are distinct
  for (const auto& [key, value] : members) {
    writer.key(key);
    writer.unsignedInteger(value);
  }
  writer.endObject();
}

std::vector<GlyphPath> decodePaths(const Json::Reader& reader) {
  std::vector<GlyphPath> out;
  for (const Json::Reader& element : reader.elements()) out.push_back(decodePath(element));
  return out;
}

}  // namespace

Json::OrderedValue encodeGrid(const PixelGrid& grid) {
  Json::OrderedValue out = Json::OrderedValue::object();
  out["width"] = grid.width;
  out["height"] = grid.height;
  Json::OrderedValue rows = Json::OrderedValue::array();
  for (std::uint64_t row : grid.rows) rows.push_back(row);
  out["rows"] = std::move(rows);
  out["styles"] = encodeCellMap(grid.styles);
  out["cuts"] = encodeCellMap(grid.cuts);
  out["colors"] = encodeCellMap(grid.colors);
  // Paths and regions are left out when empty, while the three cell maps are written even then, as
  // empty objects. decodeGrid accepts the absence of all five.
  if (!grid.paths.empty()) {
    Json::OrderedValue paths = Json::OrderedValue::array();
    for (const GlyphPath& path : grid.paths) paths.push_back(encodePath(path));
    out["paths"] = std::move(paths);
  }
  if (!grid.regions.empty()) {
    Json::OrderedValue regions = Json::OrderedValue::array();
    for (const ShapeRegion& region : grid.regions) regions.push_back(encodeRegion(region));
    out["regions"] = std::move(regions);
  }
  return out;
}

void writeGrid(Json::TextWriter& writer, const PixelGrid& grid, Json::KeyOrder order) {
  // The lambdas below choose a value by its member's position in these lists, for example 6 for
  // "paths" and 7 for "regions". Reordering or inserting a name means changing those numbers too.
  static constexpr Json::MemberNames<8> gridMembers({"width", "height", "rows", "styles", "cuts", "colors", "paths", "regions"});
  static constexpr Json::MemberNames<3> pathMembers({"points", "closed", "filled"});
  static constexpr Json::MemberNames<2> pointMembers({"x", "y"});
  static constexpr Json::MemberNames<5> regionMembers({"x", "y", "width", "height", "style"});
  const auto writePath = [&](const GlyphPath& path) {
    Json::writeObject(writer, pathMembers, order, [&](std::size_t member, std::string_view name) {
      if (member == 0) {
        writer.key(name);
        writer.beginArray();
        for (const GlyphPath::Point& point : path.points) {
          Json::writeObject(writer, pointMembers, order, [&](std::size_t coordinate, std::string_view axis) {
            writer.key(axis);
            writer.integer(coordinate == 0 ? point.x : point.y);
          });
        }
        writer.endArray();
      } else if (member == 1 ? path.closed : path.filled) {
        // A flag is written only when true, as in encodePath; decodePath reads a missing one as
        // false.
        writer.key(name);
        writer.boolean(true);
      }
    });
  };
  const auto writeRegion = [&](const ShapeRegion& region) {
    Json::writeObject(writer, regionMembers, order, [&](std::size_t member, std::string_view name) {
      writer.key(name);
      if (member == 4) {
        writer.unsignedInteger(region.style.rawValue);
      } else {
        // The array follows the first four names of regionMembers. The style, at position 4, is
        // handled above, which keeps the index in range.
        writer.integer(std::array{region.x, region.y, region.width, region.height}[member]);
      }
    });
  };
  Json::writeObject(writer, gridMembers, order, [&](std::size_t member, std::string_view name) {
    // Has to return before the key is written, or the object would hold a name without a value.
    if ((member == 6 && grid.paths.empty()) || (member == 7 && grid.regions.empty())) return;
    writer.key(name);
    switch (member) {
      case 0:
        writer.integer(grid.width);
        break;
      case 1:
        writer.integer(grid.height);
        break;
      case 2:
        writer.beginArray();
        for (std::uint64_t row : grid.rows) writer.unsignedInteger(row);
        writer.endArray();
        break;
      case 3:
        writeCellMap(writer, grid.styles, order);
        break;
      case 4:
        writeCellMap(writer, grid.cuts, order);
        break;
      case 5:
        writeCellMap(writer, grid.colors, order);
        break;
      case 6:
        writer.beginArray();
        for (const GlyphPath& path : grid.paths) writePath(path);
        writer.endArray();
        break;
      default:
        writer.beginArray();
        for (const ShapeRegion& region : grid.regions) writeRegion(region);
        writer.endArray();
        break;
    }
  });
}

Json::OrderedValue encodePath(const GlyphPath& path) {
  Json::OrderedValue out = Json::OrderedValue::object();
  Json::OrderedValue points = Json::OrderedValue::array();
  for (const GlyphPath::Point& point : path.points) points.push_back(encodePoint(point));
  out["points"] = std::move(points);
  if (path.closed) out["closed"] = true;
  if (path.filled) out["filled"] = true;
  return out;
}

Json::OrderedValue encodePoint(const GlyphPath::Point& point) {
  Json::OrderedValue out = Json::OrderedValue::object();
  out["x"] = point.x;
  out["y"] = point.y;
  return out;
}

Json::OrderedValue encodeRegion(const ShapeRegion& region) {
  Json::OrderedValue out = Json::OrderedValue::object();
  out["x"] = region.x;
  out["y"] = region.y;
  out["width"] = region.width;
  out["height"] = region.height;
  out["style"] = region.style.rawValue;
  return out;
}

PixelGrid decodeGrid(const Json::Reader& reader) {
  const auto width = reader.intAt<std::int64_t>("width");
  const auto height = reader.intAt<std::int64_t>("height");
  // From here on the grid's own size counts, not the numbers read: a stated width of 100 becomes
  // 48, and the mask and the checks below use 48.
  PixelGrid grid(width, height);  // clamps both to 1…48

  // Into the grid's own rows, which have room for the usual count.
  const std::uint64_t mask = Bits::lowMask(grid.width);
  std::size_t y = 0;
  for (const Json::Reader& element : reader.required("rows").elements()) {
    const auto row = element.asInt<std::uint64_t>();  // read even past the height: a bad value throws
    // Bits beyond the width are cut off: with width 4, row 51 becomes 3. Surplus rows are ignored,
    // and rows missing from the input stay as the constructor left them.
    if (y < grid.rows.size()) grid.rows[y] = row & mask;
    ++y;
  }

  if (auto styles = reader.optional("styles")) grid.styles = decodeCellMap(*styles, grid);
  if (auto cuts = reader.optional("cuts")) grid.cuts = decodeCellMap(*cuts, grid);
  if (auto colors = reader.optional("colors")) grid.colors = decodeCellMap(*colors, grid);

  // "strokes" is looked at only when "paths" is absent. Either list goes through decodePath, which
  // accepts both forms of an element.
  if (auto paths = reader.optional("paths")) {
    grid.paths = decodePaths(*paths);
  } else if (auto strokes = reader.optional("strokes")) {
    grid.paths = decodePaths(*strokes);
  }

  if (auto regions = reader.optional("regions")) {
    for (const Json::Reader& element : regions->elements()) {
      // A region that does not fit is dropped whole, not cropped: on a grid 8 wide, x = 6 with
      // width 3 would end at 9 and is left out.
      const ShapeRegion region = decodeRegion(element);
      // Decoded regions are clamped to −48…48 and 1…48, so these sums cannot overflow.
      if (region.x >= 0 && region.y >= 0 && region.x + region.width <= grid.width && region.y + region.height <= grid.height) {
        grid.regions.push_back(region);
      }
    }
  }
  return grid;
}

GlyphPath decodePath(const Json::Reader& reader) {
  GlyphPath path;
  // An element with "points" is a full path with optional flags. Without it, the element must be a
  // single segment given by x0, y0, x1 and y1, which becomes an open, unfilled path of two points.
  if (auto points = reader.optional("points")) {
    for (const Json::Reader& element : points->elements()) path.points.push_back(decodePoint(element));
    path.closed = reader.boolIfPresent("closed").value_or(false);
    path.filled = reader.boolIfPresent("filled").value_or(false);
    return path;
  }
  auto coordinate = [&reader](const char* key) {
    return Saturating::clamp(reader.intAt<std::int64_t>(key), minPathCoordinate, maxPathCoordinate);
  };
  const std::int64_t x0 = coordinate("x0");
  const std::int64_t y0 = coordinate("y0");
  const std::int64_t x1 = coordinate("x1");
  const std::int64_t y1 = coordinate("y1");
  path.points = {{x0, y0}, {x1, y1}};
  return path;
}

GlyphPath::Point decodePoint(const Json::Reader& reader) {
  const std::int64_t x = reader.intAt<std::int64_t>("x");
  const std::int64_t y = reader.intAt<std::int64_t>("y");
  // The limits are fixed constants because no grid is known here, so a point may still lie outside
  // the grid it is read for.
  return GlyphPath::Point{Saturating::clamp(x, minPathCoordinate, maxPathCoordinate),
                          Saturating::clamp(y, minPathCoordinate, maxPathCoordinate)};
}

ShapeRegion decodeRegion(const Json::Reader& reader) {
  // A missing style is read as code 0, the full cell.
  const std::uint8_t style = PixelStyle::reading(reader.intIfPresent<std::uint8_t>("style").value_or(0)).rawValue;
  const auto x = reader.intAt<std::int64_t>("x");
  const auto y = reader.intAt<std::int64_t>("y");
  const auto width = reader.intAt<std::int64_t>("width");
  const auto height = reader.intAt<std::int64_t>("height");
  // Out-of-range numbers are pulled in rather than refused: x = -60 becomes -48 and a width of 0
  // becomes 1. decodeGrid relies on these limits when it adds position and size.
  return ShapeRegion{Saturating::clamp(x, -48, 48), Saturating::clamp(y, -48, 48), Saturating::clamp(width, 1, 48),
                     Saturating::clamp(height, 1, 48), PixelStyle(style)};
}

}  // namespace kadrill::GridJson
