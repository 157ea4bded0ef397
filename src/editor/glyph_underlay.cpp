/*
 * Stores which letter underlies a glyph and whether it is hidden, and builds the outline that
 * shows such a letter on the canvas. The settings half holds two JSON texts: a write reads one
 * whole text, changes a single entry and stores the whole again, so the two must be kept in step
 * by setLetter. The drawing half returns either the shared silhouette or a pile of overlapping
 * pieces, which ComponentMerge can unite under a key chosen by the caller.
 */
#include "editor/glyph_underlay.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "editor/canvas/canvas_cells.h"
#include "library/settings.h"
#include "platform/json.h"
#include "render/path_boolean.h"
#include "render/pixel_text_renderer.h"

namespace kadrill::GlyphUnderlay {
namespace {

// The last two parse arguments mean no callback and no exceptions: malformed text comes back as a
// discarded value and is treated like a missing setting.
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

// Without the replace handler dump throws on bytes that are not valid UTF-8; with it they become
// replacement characters and the rest of the text is still stored.
void store(Settings& settings, const QString& settingsKey, const Json::Value& value) {
  const std::string text = value.dump(-1, ' ', false, Json::Value::error_handler_t::replace);
  settings.setString(settingsKey, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

std::string key(std::string_view glyph, const Uuid& fontID) { return fontID.string() + "|" + std::string(glyph); }

// Parses the stored text on every call and caches nothing here, so there is no copy to refresh
// after setLetter.
std::optional<std::string> letter(const Settings& settings, std::string_view glyph, const Uuid& fontID) {
  const auto letters = storedLetters(settings);
  if (!letters) return std::nullopt;
  const auto found = letters->find(key(glyph, fontID));
  if (found == letters->end()) return std::nullopt;
  return found->second;
}

// The parameter hides the function of the same name within this body.
void setLetter(Settings& settings, const std::optional<std::string>& letter, std::string_view glyph, const Uuid& fontID) {
  auto letters = storedLetters(settings).value_or(std::map<std::string, std::string>{});
  if (letter) {
    letters[key(glyph, fontID)] = *letter;
  } else {
    letters.erase(key(glyph, fontID));
  }
  // Made an object explicitly: a default JSON value is null, which would be stored when the last
  // letter is removed and would then fail the is_object test on reading.
  Json::Value object = Json::Value::object();
  for (const auto& [k, v] : letters) object[k] = v;
  store(settings, SettingsKey::glyphUnderlays, object);
  // Runs for a removed letter too, so a letter chosen later is not hidden by an old mark.
  setHidden(settings, false, glyph, fontID);
}

bool isHidden(const Settings& settings, std::string_view glyph, const Uuid& fontID) {
  return storedHidden(settings).contains(key(glyph, fontID));
}

// Erasing a key that is not listed changes nothing, but the list is written back all the same. A
// stored list that cannot be read counts as empty, so this write replaces it.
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

// Silhouette mode is a wish, not a promise: when the cache returns nothing, control falls through
// to the cell and region pieces below.
Outline outline(const PixelGrid& grid, const PixelFontDocument& font, double scale, bool silhouetteMode, SilhouetteCache& silhouettes) {
  const double coverage = font.pixelCoverage;
  if (silhouetteMode) {
    if (auto silhouette = silhouettes.silhouette(grid, font, coverage, scale, false, 0, std::nullopt))
      return Outline{silhouette->path, silhouette->absorbsPaths};
  }
  const CanvasCells::Coverage factors = CanvasCells::coverageFactors(font, coverage);
  const double kx = factors.x;
  const double ky = factors.y;
  const GridMetrics metrics = PixelTextRenderer::screenMetrics(font);

  RenderPath path;
  CanvasCells::forEachCell(grid, font, metrics, scale, factors,
                           [&path](std::int64_t, std::int64_t, const RenderPath& piece) { path.addPath(piece); });
  for (const ShapeRegion& region : grid.regions) {
    // A region that reaches past the right or bottom edge is dropped whole, not trimmed. In a grid
    // 10 wide, a region 3 wide at x 7 ends in column 9 and stays, while one at x 8 is left out.
    if (region.x + region.width - 1 >= grid.width || region.y + region.height - 1 >= grid.height) continue;
    if (auto piece = PixelTextRenderer::regionPath(region, grid, font, metrics.columnOffsets, metrics.rowOffsets, metrics.columnInkWidths,
                                                   metrics.rowInkHeights, 0, 0, scale, kx, ky))
      path.addPath(*piece);
  }
  // The false flag tells the caller that grid.paths were not added and still have to be drawn.
  return Outline{std::move(path), false};
}

// Only the key is compared, never the path, so whatever changes the path must change the key too,
// or the former outline comes back. With a single slot, asking for A, B and A again builds three
// times.
RenderPath ComponentMerge::merged(const RenderPath& path, const Key& key) {
  if (slot_ && slot_->first == key) return slot_->second;
  // The non-zero fill of all pieces at once is the union of the pieces, each normalised.
  RenderPath result = PathBoolean::normalized(path);
  ++builds_;
  slot_ = std::pair(key, result);
  return result;
}

}  // namespace kadrill::GlyphUnderlay
