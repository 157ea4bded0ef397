/*
 * Applies the one-click glyph changes and builds the grids of the italic cut. One table holds the
 * texts of the actions, and the lookups by action use the enum value as its index.
 * applyGlyphAction turns an action into a single call on the grid; applyToAllGlyphs runs it over a
 * copy of the upright glyphs and stores the results. The italic cut shares the baseline pivot with
 * the slant actions but works out its step from the font's slant angle.
 */
#include "model/glyph_action.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/character_key.h"
#include "platform/bits.h"

namespace kadrill {
namespace {

// The views point at string literals, so the lookups can return them without tying the caller to
// any object's lifetime.
struct ActionInfo {
  GlyphAction action;
  std::string_view name;
  std::string_view title;
  std::string_view systemImage;
};

// In declaration order. The mirror titles end in U+FE0E so the arrows show as text, not emoji.
constexpr ActionInfo actionTable[] = {
    {GlyphAction::embolden, "embolden", "Bolder", "bold"},
    {GlyphAction::thin, "thin", "Thinner", "decrease.indent"},
    {GlyphAction::outline, "outline", "Outline", "square.dashed"},
    {GlyphAction::dilate, "dilate", "Grow", "arrow.up.left.and.arrow.down.right"},
    {GlyphAction::erode, "erode", "Shrink", "arrow.down.right.and.arrow.up.left"},
    {GlyphAction::slantRight, "slantRight", "Slant right", "italic"},
    {GlyphAction::slantLeft, "slantLeft", "Slant left", "italic"},
    {GlyphAction::flipHorizontal, "flipHorizontal", "Mirror \u2194\uFE0E", "arrow.left.and.right.righttriangle.left.righttriangle.right"},
    {GlyphAction::flipVertical, "flipVertical", "Mirror \u2195\uFE0E", "arrow.up.and.down.righttriangle.up.righttriangle.down"},
    {GlyphAction::shiftUp, "shiftUp", "Up", "arrow.up"},
    {GlyphAction::shiftDown, "shiftDown", "Down", "arrow.down"},
    {GlyphAction::shiftLeft, "shiftLeft", "Left", "arrow.left"},
    {GlyphAction::shiftRight, "shiftRight", "Right", "arrow.right"},
    {GlyphAction::centerHorizontal, "centerHorizontal", "Centre", "align.horizontal.center"},
    {GlyphAction::removeIsolated, "removeIsolated", "Tidy up", "sparkles"},
    {GlyphAction::invert, "invert", "Invert", "circle.lefthalf.filled"},
    {GlyphAction::clear, "clear", "Clear", "trash"},
};
// This compares counts, not order. A new action must take the same position in the enum and in the
// table, or the lookups return another action's texts.
static_assert(std::size(actionTable) == allGlyphActions.size());

// slantLeft has the value 6 and so reads the seventh row.
const ActionInfo& infoOf(GlyphAction action) { return actionTable[static_cast<std::size_t>(action)]; }

// The row the slants pivot about: the lowest row above the descender.
std::int64_t baselineRow(const PixelFontDocument& document) {
  // A grid of 16 rows with a descender of 3 pivots about row 12.
  return Saturating::sub(Saturating::sub(document.gridHeight, document.descenderRows), 1);
}

}  // namespace

std::string_view glyphActionName(GlyphAction action) { return infoOf(action).name; }
std::string_view glyphActionTitle(GlyphAction action) { return infoOf(action).title; }
std::string_view glyphActionSystemImage(GlyphAction action) { return infoOf(action).systemImage; }

std::optional<GlyphAction> glyphActionNamed(std::string_view name) {
  for (const ActionInfo& info : actionTable) {
    if (info.name == name) return info.action;
  }
  return std::nullopt;
}

void applyGlyphAction(GlyphAction action, PixelGrid& grid, const PixelFontDocument& document) {
  switch (action) {
    case GlyphAction::embolden:
      return grid.embolden();
    case GlyphAction::thin:
      return grid.thin();
    case GlyphAction::outline:
      return grid.outline();
    case GlyphAction::dilate:
      return grid.dilate();
    case GlyphAction::erode:
      return grid.erode();
    case GlyphAction::slantRight:
      // The step is fixed at 3 here, whatever slant angle the font has; +1 and -1 choose the
      // direction.
      return grid.slant(baselineRow(document), +1, 3);
    case GlyphAction::slantLeft:
      return grid.slant(baselineRow(document), -1, 3);
    case GlyphAction::flipHorizontal:
      return grid.flipHorizontal();
    case GlyphAction::flipVertical:
      return grid.flipVertical();
    case GlyphAction::shiftUp:
      // Row 0 is the top, so moving up is a negative shift.
      return grid.shift(0, -1);
    case GlyphAction::shiftDown:
      return grid.shift(0, +1);
    case GlyphAction::shiftLeft:
      return grid.shift(-1, 0);
    case GlyphAction::shiftRight:
      return grid.shift(+1, 0);
    case GlyphAction::centerHorizontal:
      return grid.centerHorizontal();
    case GlyphAction::removeIsolated:
      return grid.removeIsolated();
    case GlyphAction::invert:
      return grid.invert();
    case GlyphAction::clear:
      return grid.clear();
  }
}

void FontAutomation::applyToAllGlyphs(GlyphAction action, PixelFontDocument& document) {
  // Read once before the first change, so the walk never sees its own results.
  const TextKeyedMap<PixelGrid> glyphs = document.glyphs;
  for (const auto& [key, grid] : glyphs) {
    // A blank character has nothing to transform and keeps its advance; clearing takes it too.
    if (action != GlyphAction::clear && grid.isEmpty()) continue;
    PixelGrid changed = grid;
    applyGlyphAction(action, changed, document);
    document.setGlyph(changed, key);
  }
}

// ---- the italic cut

std::int64_t PixelFontDocument::italicSlantStep(std::int64_t slantMaxDegrees) {
  // Angles below 9, including zero and negative ones, are treated as 8 degrees, which keeps the
  // tangent below away from zero.
  const double degrees = slantMaxDegrees >= 9 ? static_cast<double>(slantMaxDegrees) : 8.0;
  // The inverse tangent ratio is the number of rows a stroke climbs for one column of lean: 8
  // degrees gives 7.1, so 7, and 12 degrees gives 4.7, so 5.
  const std::int64_t step = Saturating::fromDouble(std::round(1.0 / std::tan(degrees * std::numbers::pi / 180.0)));
  // Steep angles stop at 2: 45 degrees works out as 1 and still returns 2.
  return step < 3 ? 2 : step;
}

std::vector<PixelFontDocument::ItalicCutEntry> PixelFontDocument::italicCutGlyphs() const {
  std::vector<ItalicCutEntry> entries;
  for (const auto& [key, grid] : glyphs) {
    // Drawn glyphs whose key is one scalar; the size of the upright grid is not tested.
    if (auto entry = CharacterKey::characterMapEntry(key, grid)) {
      entries.push_back(ItalicCutEntry{entry->scalar, std::move(entry->key), std::move(entry->grid)});
    }
  }
  // Entries come out in ascending scalar order, whatever order the map gives; equal scalars would
  // keep their map order.
  std::stable_sort(entries.begin(), entries.end(), [](const ItalicCutEntry& a, const ItalicCutEntry& b) { return a.scalar < b.scalar; });
  const std::int64_t step = italicSlantStep(slantMaxDegrees);
  for (ItalicCutEntry& entry : entries) {
    // A grid from drawnGlyph replaces the upright one as it stands and is not slanted. Only an
    // entry without one has its upright grid slanted to the right.
    if (std::optional<PixelGrid> drawn = drawnGlyph(entry.character)) {
      entry.grid = std::move(*drawn);
    } else {
      entry.grid.slant(baselineRow(*this), +1, step);
    }
  }
  return entries;
}

}  // namespace kadrill
