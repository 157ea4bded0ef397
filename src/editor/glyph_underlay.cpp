#include "editor/glyph_underlay.h"

#include <algorithm>
#include <map>
#include <set>

#include "library/settings.h"
#include "platform/json.h"
#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

namespace kadrill::GlyphUnderlay {
namespace {

std::optional<Json::Value> storedJson(const Settings& settings, const QString& settingsKey) {
  const auto text = settings.stringValue(settingsKey);
  if (!text) return std::nullopt;
  const QByteArray utf8 = text->toUtf8();
  Json::Value value = Json::Value::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// The letters, read strictly: absent unless an object whose every value is text.
std::optional<std::map<std::string, std::string>> storedLetters(const Settings& settings) {
  const auto value = storedJson(settings, SettingsKey::glyphUnderlays);
  if (!value || !value->is_object()) return std::nullopt;
  std::map<std::string, std::string> letters;
  for (const auto& [k, v] : value->items()) {
    if (!v.is_string()) return std::nullopt;
    letters.emplace(k, v.get<std::string>());
  }
  return letters;
}

// The hidden keys, read strictly: empty unless an array of texts.
std::set<std::string> storedHidden(const Settings& settings) {
  const auto value = storedJson(settings, SettingsKey::glyphUnderlaysHidden);
  std::set<std::string> keys;
  if (!value || !value->is_array()) return keys;
  for (const auto& v : *value) {
    if (!v.is_string()) return {};
    keys.insert(v.get<std::string>());
  }
  return keys;
}

void store(Settings& settings, const QString& settingsKey, const Json::Value& value) {
  const std::string text = value.dump(-1, ' ', false, Json::Value::error_handler_t::replace);
  settings.setString(settingsKey, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

std::string key(std::string_view glyph, const Uuid& fontID) { return fontID.string() + "|" + std::string(glyph); }

std::optional<std::string> letter(const Settings& settings, std::string_view glyph, const Uuid& fontID) {
  const auto letters = storedLetters(settings);
  if (!letters) return std::nullopt;
  const auto found = letters->find(key(glyph, fontID));
  if (found == letters->end()) return std::nullopt;
  return found->second;
}

void setLetter(Settings& settings, const std::optional<std::string>& letter, std::string_view glyph, const Uuid& fontID) {
  auto letters = storedLetters(settings).value_or(std::map<std::string, std::string>{});
  if (letter) {
    letters[key(glyph, fontID)] = *letter;
  } else {
    letters.erase(key(glyph, fontID));
  }
  Json::Value object = Json::Value::object();
  for (const auto& [k, v] : letters) object[k] = v;
  store(settings, SettingsKey::glyphUnderlays, object);
  setHidden(settings, false, glyph, fontID);
}

bool isHidden(const Settings& settings, std::string_view glyph, const Uuid& fontID) {
  return storedHidden(settings).contains(key(glyph, fontID));
}

void setHidden(Settings& settings, bool hidden, std::string_view glyph, const Uuid& fontID) {
  std::set<std::string> keys = storedHidden(settings);
  if (hidden) {
    keys.insert(key(glyph, fontID));
  } else {
    keys.erase(key(glyph, fontID));
  }
  Json::Value array = Json::Value::array();
  for (const std::string& k : keys) array.push_back(k);
  store(settings, SettingsKey::glyphUnderlaysHidden, array);
}

}  // namespace kadrill::GlyphUnderlay

// ---- the outline on the canvas

namespace kadrill::GlyphUnderlay {
namespace {

double at(const std::vector<std::int64_t>& list, std::int64_t index) { return static_cast<double>(list[static_cast<std::size_t>(index)]); }

double shiftAt(const std::vector<double>& shifts, std::int64_t boundary) {
  if (boundary < 0 || boundary >= static_cast<std::int64_t>(shifts.size())) return 0;
  return shifts[static_cast<std::size_t>(boundary)];
}

// How far a cut on one side sets the cell in: half the cut where the neighbour across it is
// flush on that side, else the whole cut.
double cutInset(const PixelGrid& grid, bool cut, std::int64_t nx, std::int64_t ny, CellSide neighbourSide, double cutWidth) {
  if (!cut) return 0;
  return grid.regionSideIsFull(nx, ny, neighbourSide) ? cutWidth / 2 : cutWidth;
}

}  // namespace

Outline outline(const PixelGrid& grid, const PixelFontDocument& font, double scale, bool silhouetteMode, SilhouetteCache& silhouettes) {
  const double coverage = font.pixelCoverage;
  if (silhouetteMode) {
    if (auto silhouette = silhouettes.silhouette(grid, font, coverage, scale, false, 0, std::nullopt))
      return Outline{silhouette->path, silhouette->absorbsPaths};
  }
  const double balance = std::clamp(font.coverageBalance, -0.35, 0.35);
  const double kx = (1 + balance) * coverage;
  const double ky = (1 - balance) * coverage;
  const GridMetrics metrics = PixelTextRenderer::screenMetrics(font);
  const bool tilted = std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double s) { return s != 0; });
  const double cutWidth = static_cast<double>(font.cutWidthUnits(PixelTextRenderer::unitsPerCell)) * scale;
  const std::vector<bool> covered = grid.regionCoverage();
  const std::int64_t columns = std::min<std::int64_t>(grid.width, static_cast<std::int64_t>(metrics.columnInkWidths.size()));
  const std::int64_t rows = std::min<std::int64_t>(grid.height, static_cast<std::int64_t>(metrics.rowInkHeights.size()));

  RenderPath path;
  for (std::int64_t y = 0; y < rows; ++y) {
    for (std::int64_t x = 0; x < columns; ++x) {
      if (!grid.isInk(x, y) || covered[static_cast<std::size_t>(y * grid.width + x)]) continue;
      double left = 0, right = 0, top = 0, bottom = 0;
      if (!grid.cuts.empty()) {
        left = cutInset(grid, grid.effectiveCuts(x, y).contains(PixelCuts::left), x - 1, y, CellSide::right, cutWidth);
        right = cutInset(grid, grid.effectiveCuts(x + 1, y).contains(PixelCuts::left), x + 1, y, CellSide::left, cutWidth);
        top = cutInset(grid, grid.effectiveCuts(x, y).contains(PixelCuts::top), x, y - 1, CellSide::bottom, cutWidth);
        bottom = cutInset(grid, grid.effectiveCuts(x, y + 1).contains(PixelCuts::top), x, y + 1, CellSide::top, cutWidth);
      }
      const double inkWidth = at(metrics.columnInkWidths, x) * scale;
      const double inkHeight = at(metrics.rowInkHeights, y) * scale;
      const double shrinkX = (1 - kx) * inkWidth / 2 + 0.5;
      const double shrinkY = (1 - ky) * inkHeight / 2 + 0.5;
      const RectF box{at(metrics.columnOffsets, x) * scale + left + shrinkX, at(metrics.rowOffsets, y) * scale + top + shrinkY,
                      inkWidth - left - right - 2 * shrinkX, inkHeight - top - bottom - 2 * shrinkY};
      Affine2D tilt;
      const double s0 = shiftAt(font.rowBoundaryShifts, y);
      const double s1 = shiftAt(font.rowBoundaryShifts, y + 1);
      if (tilted && (s0 != 0 || s1 != 0)) {
        const double k = inkHeight > 0 ? (s1 - s0) * 100 * scale / inkHeight : 0;
        tilt = Affine2D{1, 0, k, 1, s0 * 100 * scale - at(metrics.rowOffsets, y) * scale * k, 0};
      }
      path.addPath(PixelTextRenderer::cellShapePath(font, grid.style(x, y).rawValue, box, tilt));
    }
  }
  for (const ShapeRegion& region : grid.regions) {
    if (region.x + region.width - 1 >= grid.width || region.y + region.height - 1 >= grid.height) continue;
    if (auto piece = PixelTextRenderer::regionPath(region, grid, font, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths,
                                                   metrics.rowInkHeights, 0, 0, scale, kx, ky))
      path.addPath(*piece);
  }
  return Outline{std::move(path), false};
}

RenderPath ComponentMerge::merged(const RenderPath& path, const Key& key) {
  if (slot_ && slot_->first == key) return slot_->second;
  // The non-zero fill of all pieces at once is the union of the pieces, each normalised.
  RenderPath result = PathBoolean::normalized(path);
  ++builds_;
  slot_ = std::pair(key, result);
  return result;
}

}  // namespace kadrill::GlyphUnderlay
