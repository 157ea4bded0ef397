#pragma once
// The texts and small rules of the glyph editor's screen around the canvas, as plain functions
// that tests call without a window: the glyph label and its spoken summary, the selection
// summary, the help texts of the dock buttons, the zoom steps, the offer to start from another
// letter, the proof strip's mode and line, and the canvas's bottom room.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/glyph_selection.h"
#include "model/cell_rect.h"
#include "model/pixel_color.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"

namespace kadrill::EditorScreenText {

// ---- the glyph label

// The inked cells inside the grid's width; shapes, regions and paths add nothing.
std::int64_t pixelCount(const PixelGrid& grid);
// "Glyph a, 8 by 12 grid, 37 pixels": the font's grid size, the working grid's pixels.
std::string accessibilitySummary(const std::string& character, const PixelFontDocument& font, const PixelGrid& grid);
// "8 × 12 GRID · 20 PIXELS".
std::string gridCaption(const PixelFontDocument& font, const PixelGrid& grid);

// ---- the selection

// Whether the area's cells hold a path or ink within their width.
bool hasArea(const std::optional<CellRect>& area, const PixelGrid& grid);
// "3×2 area", "One cell", "1×4 cells", "Path · 4 points", or nothing.
std::optional<std::string> selectionSummary(const std::optional<CellRect>& area, const std::optional<GlyphSelection>& selection,
                                            const PixelGrid& grid);

// ---- the offer to start from another letter

// The font's upright glyphs hold a drawn grid under a key other than the character.
bool hasOtherDrawnGlyph(const PixelFontDocument& font, const std::string& character);
// An empty upright working grid in a font with another drawn glyph.
bool offersStartFromLetter(const PixelGrid& grid, bool editingItalic, const PixelFontDocument& font, const std::string& character);

// ---- the docks

// "Square · 1", "Stretch grid · r".
std::string toolHelp(EditorTool tool);
// "Text colour" for slot 0, else "Colour 3 · #FF3B3080"; a slot past the palette has no colour
// and reads "Colour 3".
std::string colourHelp(std::int64_t slot, const std::vector<PixelColor>& palette);
// "Text colour" or "Colour 2".
std::string colourAccessibilityLabel(std::int64_t slot);
// "Hide the proof line" or "Show the glyph in words".
std::string proofToggleHelp(bool proofVisible);
// "Shown" or "Hidden".
std::string proofToggleValue(bool proofVisible);

// ---- zoom

namespace Zoom {
inline constexpr double minimum = 1.0;
inline constexpr double maximum = 8.0;
double zoomedIn(double magnification);
double zoomedOut(double magnification);
bool canZoomIn(double magnification);
bool canZoomOut(double magnification);
// "150 %": the factor in percent, halves away from zero.
std::string percentText(double magnification);
}  // namespace Zoom

// ---- the proof strip

enum class ProofMode { word, spacing };
// "spacing" is the spacing mode; any other stored text is the word mode.
ProofMode proofMode(std::string_view raw);
// The text the proof line sets: the spacing proof of the character, or the trimmed proof text;
// nothing when the word proof is blank (the strip then shows its prompt).
std::optional<std::string> proofLineText(ProofMode mode, const PixelFontDocument& font, const std::string& character);
// The longest proof text the document keeps, in user-perceived characters.
inline constexpr std::size_t proofTextLimit = 200;
// The text cut to the first proofTextLimit user-perceived characters.
std::string limitedProofText(std::string_view text);

// ---- layout

// The room below the canvas: 76 before the bottom stack was measured, then its height + 28.
double canvasBottomPadding(double dockStackHeight);

}  // namespace kadrill::EditorScreenText
