#include "model/glyph_art.h"

#include <array>
#include <utility>

#include "platform/unicode.h"

namespace kadrill::GlyphArt {

namespace {

struct LegendEntry {
  const char* character;
  std::uint8_t code;
};

// "#" full; "o" round; "x" chamfered; "1"–"4" triangles with the NE, SE, SW, NW corner removed;
// "5"–"8" quarter circles at NE, SE, SW, NW; "n" "e" "s" "w" half circles bulging that way;
// "i" "j" "k" "l" concave at NE, SE, SW, NW.
constexpr std::array<LegendEntry, 19> legend = {{
    {"#", 0}, {"o", 1},  {"x", 2},  {"1", 7},  {"2", 8},  {"3", 9},  {"4", 10}, {"5", 3},  {"6", 4},  {"7", 5},
    {"8", 6}, {"n", 15}, {"e", 16}, {"s", 17}, {"w", 18}, {"i", 11}, {"j", 12}, {"k", 13}, {"l", 14},
}};

// Code → character for the codes 1 to 18; index 0 stays empty because the full cell is written
// as "#" by the callers' own rules.
const std::array<std::string, 19>& characterByStyle() {
  static const std::array<std::string, 19> table = [] {
    std::array<std::string, 19> built;
    for (const LegendEntry& entry : legend) {
      if (entry.code != 0) built[entry.code] = entry.character;
    }
    return built;
  }();
  return table;
}

const std::string emptyMessage = std::string("The art has ") + "no rows, so no grid was read";

bool isLineEnd(const std::string& cluster) { return cluster == "\n" || cluster == "\r" || cluster == "\r\n"; }

// Only the horizontal tab and the space separators make a line blank.
bool isBlank(std::string_view line) {
  for (char32_t scalar : Unicode::scalars(line)) {
    if (scalar != U'\t' && Unicode::generalCategory(scalar) != Unicode::GeneralCategory::spaceSeparator) return false;
  }
  return true;
}

// One character per cell, rows joined by line feeds.
std::string cellArt(const PixelGrid& grid, char (*cell)(const PixelGrid&, std::int64_t, std::int64_t)) {
  std::string text;
  for (std::int64_t y = 0; y < grid.height; ++y) {
    if (y > 0) text += '\n';
    for (std::int64_t x = 0; x < grid.width; ++x) text += cell(grid, x, y);
  }
  return text;
}

}  // namespace

ArtError ArtError::tooManyRows(std::int64_t got, std::int64_t limit) {
  ArtError error(Kind::tooManyRows, "The art has " + std::to_string(got) + " rows, the grid only " + std::to_string(limit));
  error.count = got;
  error.limit = limit;
  return error;
}

ArtError ArtError::rowTooWide(std::int64_t row, std::int64_t limit) {
  ArtError error(Kind::rowTooWide, "Row " + std::to_string(row) + " is wider than the grid (" + std::to_string(limit) + ")");
  error.count = row;
  error.limit = limit;
  return error;
}

ArtError ArtError::unknownStyle(std::string character) {
  ArtError error(Kind::unknownStyle, "Unknown shape character \u201C" + character + "\u201D");
  error.character = std::move(character);
  return error;
}

ArtError ArtError::empty() { return ArtError(Kind::empty, emptyMessage); }

ArtError ArtError::sizeMismatch() { return ArtError(Kind::sizeMismatch, "Ink and shapes have different sizes"); }

const std::map<std::string, std::uint8_t>& buildStyleByCharacter() {
  static const std::map<std::string, std::uint8_t> table = [] {
    std::map<std::string, std::uint8_t> built;
    for (const LegendEntry& entry : legend) built.emplace(entry.character, entry.code);
    return built;
  }();
  return table;
}

std::string inkArt(const PixelGrid& grid) {
  return cellArt(grid, [](const PixelGrid& g, std::int64_t x, std::int64_t y) { return g.isInk(x, y) ? '#' : '.'; });
}

std::string styleArt(const PixelGrid& grid) {
  return cellArt(grid, [](const PixelGrid& g, std::int64_t x, std::int64_t y) {
    if (!g.isInk(x, y)) return '.';
    // style() reads bytes that are no valid code, and corner forms with mask 0 or 15, as 0.
    const std::uint8_t code = g.style(x, y).rawValue;
    if (code == 0) return '#';
    if (code <= 18) return characterByStyle()[code][0];
    return '?';
  });
}

bool hasShapes(const PixelGrid& grid) {
  for (std::int64_t y = 0; y < grid.height; ++y) {
    for (std::int64_t x = 0; x < grid.width; ++x) {
      if (grid.isInk(x, y) && grid.style(x, y).rawValue != 0) return true;
    }
  }
  return false;
}

std::string regionText(const ShapeRegion& region) {
  const std::uint8_t code = region.style.rawValue;
  const std::string character = code == 0 ? "#" : code <= 18 ? characterByStyle()[code] : "?";
  return std::to_string(region.x) + "," + std::to_string(region.y) + " " + std::to_string(region.width) + "\u00D7" +
         std::to_string(region.height) + " " + character;
}

std::string pathText(const GlyphPath& path) {
  std::string text;
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    if (i > 0) text += " \u2192 ";
    text += std::to_string(path.points[i].x) + "," + std::to_string(path.points[i].y);
  }
  if (path.closed) text += path.filled ? " (closed, filled)" : " (closed)";
  return text;
}

std::vector<std::string> lines(std::string_view text) {
  // CR LF and a lone CR end a line as a line feed does: art pasted from other systems arrives
  // with them, and a CR kept inside a row would shift or merge rows.
  std::vector<std::string> pieces(1);
  for (std::string& cluster : Unicode::graphemes(text)) {
    if (isLineEnd(cluster)) {
      pieces.emplace_back();
    } else {
      pieces.back() += cluster;
    }
  }
  std::vector<std::string> kept;
  for (std::string& piece : pieces) {
    if (!isBlank(piece)) kept.push_back(std::move(piece));
  }
  return kept;
}

PixelGrid parse(std::string_view ink, std::optional<std::string_view> style, std::int64_t width, std::int64_t height) {
  const std::vector<std::string> inkRows = lines(ink);
  if (inkRows.empty()) throw ArtError::empty();
  const auto rowCount = static_cast<std::int64_t>(inkRows.size());
  if (rowCount > height) throw ArtError::tooManyRows(rowCount, height);

  PixelGrid grid(width, height);
  for (std::int64_t r = 0; r < rowCount; ++r) {
    std::int64_t k = 0;
    for (const std::string& cluster : Unicode::graphemes(inkRows[r])) {
      if (cluster == "#") {
        if (k >= width) throw ArtError::rowTooWide(r + 1, width);
        // setInk ignores cells outside the grid.
        grid.setInk(true, k, r);
      }
      ++k;
    }
  }
  if (!style) return grid;

  const std::vector<std::string> styleRows = lines(*style);
  if (styleRows.size() != inkRows.size()) throw ArtError::sizeMismatch();
  const auto& styleByCharacter = buildStyleByCharacter();
  for (std::int64_t r = 0; r < rowCount && r < grid.height; ++r) {
    std::int64_t k = 0;
    for (const std::string& cluster : Unicode::graphemes(styleRows[r])) {
      const std::int64_t x = k++;
      if (x >= width || x >= grid.width || x >= PixelGrid::keyStride || !grid.isInk(x, r)) continue;
      if (cluster == "." || cluster == " ") continue;
      const auto found = styleByCharacter.find(cluster);
      if (found == styleByCharacter.end()) throw ArtError::unknownStyle(cluster);
      if (found->second != 0) grid.setStyle(found->second, x, r);
    }
  }
  return grid;
}

}  // namespace kadrill::GlyphArt
