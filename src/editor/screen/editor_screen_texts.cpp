/*
 * Turns the editor's state (font document, working grid, selection, tool, magnification, proof
 * settings) into the short strings and yes-or-no answers the screen shows. The functions keep no
 * state and change none of their arguments, so they can be called in any order and as often as the
 * screen refreshes. Pixel counts for the caption, the spoken summary and the area test come from
 * one masked count, which keeps them in agreement. An absent optional result means there is
 * nothing to show.
 */
#include "editor/screen/editor_screen_texts.h"

#include <bit>
#include <cmath>

#include "platform/unicode.h"

namespace kadrill::EditorScreenText {

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

std::int64_t pixelCount(const PixelGrid& grid) {
  // Row bits outside the mask are left out, so a bit stored beyond the grid's columns never
  // reaches the captions.
  const std::uint64_t mask = grid.rowMask();
  std::int64_t count = 0;
  for (const std::uint64_t row : grid.rows) count += std::popcount(row & mask);
  return count;
}

std::string accessibilitySummary(const std::string& character, const PixelFontDocument& font, const PixelGrid& grid) {
  return "Glyph " + Unicode::visibleKey(character) + ", " + number(font.gridWidth) + " by " + number(font.gridHeight) + " grid, " +
         number(pixelCount(grid)) + " pixels";
}

std::string gridCaption(const PixelFontDocument& font, const PixelGrid& grid) {
  return number(font.gridWidth) + " \u00D7 " + number(font.gridHeight) + " GRID \u00B7 " + number(pixelCount(grid)) + " PIXELS";
}

bool hasArea(const std::optional<CellRect>& area, const PixelGrid& grid) {
  if (!area) return false;
  // The copy is counted with its own row mask, not the whole grid's.
  const PixelGrid cells = grid.copyArea(*area);
  return !cells.paths.empty() || pixelCount(cells) > 0;
}

std::optional<std::string> selectionSummary(const std::optional<CellRect>& area, const std::optional<GlyphSelection>& selection,
                                            const PixelGrid& grid) {
  if (area) {
    // An area takes precedence: when it is blank the result is nothing, even if a glyph selection
    // exists as well.
    if (!hasArea(area, grid)) return std::nullopt;
    return number(area->width) + "\u00D7" + number(area->height) + " area";
  }
  // Checking against the grid comes first because the path index below is used to subscript
  // grid.paths without another test.
  if (!selection || !selection->exists(grid)) return std::nullopt;
  if (const ShapeRegion* region = selection->region()) {
    if (region->width * region->height == 1) return "One cell";
    return number(region->width) + "\u00D7" + number(region->height) + " cells";
  }
  // A selection without a region is taken to be a path, so pathIndex() is dereferenced unchecked.
  const std::size_t index = *selection->pathIndex();
  return "Path \u00B7 " + number(static_cast<std::int64_t>(grid.paths[index].points.size())) + " points";
}

bool hasOtherDrawnGlyph(const PixelFontDocument& font, const std::string& character) {
  for (const auto& [key, grid] : font.glyphs)
    if (key != character && !grid.isEmpty()) return true;
  return false;
}

bool offersStartFromLetter(const PixelGrid& grid, bool editingItalic, const PixelFontDocument& font, const std::string& character) {
  // The scan through the font's glyphs comes last and runs only for an empty upright grid.
  return grid.isEmpty() && !editingItalic && hasOtherDrawnGlyph(font, character);
}

std::string toolHelp(EditorTool tool) { return std::string(editorToolTitle(tool)) + " \u00B7 " + std::string(1, editorToolShortcut(tool)); }

std::string colourHelp(std::int64_t slot, const std::vector<PixelColor>& palette) {
  if (slot == 0) return "Text colour";
  std::string text = "Colour " + number(slot);
  // Slots count from 1 because 0 is the text colour: slot 3 reads palette[2], and with two palette
  // entries it stays "Colour 3".
  if (slot >= 1 && slot <= static_cast<std::int64_t>(palette.size()))
    text += " \u00B7 " + palette[static_cast<std::size_t>(slot - 1)].hexString();
  return text;
}

std::string colourAccessibilityLabel(std::int64_t slot) { return slot == 0 ? "Text colour" : "Colour " + number(slot); }

std::string proofToggleHelp(bool proofVisible) { return proofVisible ? "Hide the proof line" : "Show the glyph in words"; }

std::string proofToggleValue(bool proofVisible) { return proofVisible ? "Shown" : "Hidden"; }

namespace Zoom {

namespace {
double clamped(double value) { return std::min(std::max(value, minimum), maximum); }
}  // namespace

// From 1 the steps are 1.5, 2.25, 3.375, about 5.06 and 7.59, then 8, where the clamp cuts the
// step short. Zooming out from there gives about 5.33, not 7.59.
double zoomedIn(double magnification) { return clamped(magnification * 1.5); }
double zoomedOut(double magnification) { return clamped(magnification * (2.0 / 3.0)); }
bool canZoomIn(double magnification) { return magnification < 7.999; }
bool canZoomOut(double magnification) { return magnification > 1.001; }

std::string percentText(double magnification) {
  const double percent = magnification * 100;
  // llround has no defined result for infinity or NaN, so these read as 100 %.
  if (!std::isfinite(percent)) return "100 %";
  return number(std::llround(percent)) + " %";
}

}  // namespace Zoom

ProofMode proofMode(std::string_view raw) { return raw == "spacing" ? ProofMode::spacing : ProofMode::word; }

std::optional<std::string> proofLineText(ProofMode mode, const PixelFontDocument& font, const std::string& character) {
  if (mode == ProofMode::spacing) return font.spacingProof(character);
  std::string text = Unicode::trimmed(font.proofText);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string limitedProofText(std::string_view text) {
  // Counting graphemes rather than bytes keeps the cut from splitting an accented letter or a
  // joined emoji.
  const std::vector<std::string> characters = Unicode::graphemes(text);
  if (characters.size() <= proofTextLimit) return std::string(text);
  std::string kept;
  for (std::size_t i = 0; i < proofTextLimit; ++i) kept += characters[i];
  return kept;
}

double canvasBottomPadding(double dockStackHeight) { return dockStackHeight > 0 ? dockStackHeight + 28 : 76; }

}  // namespace kadrill::EditorScreenText
