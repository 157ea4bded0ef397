#pragma once
// The editing canvas's drawing, as a display list: from the reference image at the back through
// the underlay letter, the descender band, the glyph (as one silhouette, a silhouette per
// colour, or cells and regions) and its paths, the underlay's dashed outline and the path being
// drawn, to the tool marks and guides and the baseline at the front. Everything is drawn from the
// editor's state and the font on every redraw; the expensive shapes come from the shared render
// caches. Line widths, dashes and markers are divided by the magnification so that they keep
// their size on screen while the host magnifies the content.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/canvas/canvas_layout.h"
#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "editor/glyph_underlay.h"
#include "model/glyph_path.h"
#include "model/pixel_font_document.h"
#include "platform/codec.h"
#include "render/display_list.h"

namespace kadrill {

// The canvas accent: sRGB (110, 104, 255).
inline constexpr RenderColor canvasAccent{110.0 / 255, 104.0 / 255, 1.0, 1.0};

struct CanvasScene {
  const GlyphEditorSession::State& state;
  const PixelFontDocument& font;
  EditorTool tool = EditorTool::toggle;
  bool hideSilhouette = false;  // the user's choice to see cells instead of the merged outline
  RenderColor studioAccent;     // the appearance's accent, for the underlay outline
  // The reference image as pixels, when the editor holds one.
  const Codec::RgbaImage* referenceImage = nullptr;
  // Keeps the merged underlay outline between redraws; none merges afresh.
  GlyphUnderlay::ComponentMerge* underlayMerge = nullptr;
};

namespace CanvasDrawing {

// The colour of cell (x, y): white without a colour entry, for slot 0 and for a slot past the
// palette, else the palette entry.
RenderColor cellColor(const PixelGrid& grid, const PixelFontDocument& font, std::int64_t x, std::int64_t y);
// Where the reference image is drawn: fitted to the canvas by its aspect, scaled about the
// centre, then moved by the offset.
RectF referenceImageRect(double width, double height, const GlyphEditorSession::State& state);
// The path through the draft's points, open and unfilled; none below two points.
std::optional<GlyphPath> draftPath(const GlyphEditorSession::State& state);
// The bottom of the ink of the last row above the descenders, in points.
double baselineHeight(const PixelFontDocument& font, const CanvasLayout::Frame& frame);
// Whether the glyph is drawn as its merged outline.
bool silhouetteMode(const PixelFontDocument& font, bool hideSilhouette);

// The x positions of the two advance lines (left and right), in canvas points before the leading
// overhang; absent for a monospaced font or a grid without ink and paths.
std::optional<std::pair<double, double>> advanceLines(const PixelFontDocument& font, const PixelGrid& grid, const std::string& character,
                                                      double scale);

// The rectangles of the canvas (canvas coordinates, as drawCanvas draws) that draw differently
// when the edited grid changes from `before` to `after` and nothing else does: the changed cells
// with the neighbours whose shapes they touch, and the advance lines where they move. Empty when
// nothing changed; absent when only the whole canvas will do (another size, paths or shape
// regions changed).
std::optional<std::vector<RectF>> changedArea(const PixelFontDocument& font, const CanvasLayout::Frame& frame, const std::string& character,
                                              bool hideSilhouette, double magnification, const PixelGrid& before, const PixelGrid& after);

// The rectangle (canvas coordinates, as drawCanvas draws) that the Select tool's area and its
// dashed frame cover, with the frame's width and rim; absent when no part of the area is on the grid.
std::optional<RectF> areaFrameBounds(const PixelFontDocument& font, const CanvasLayout::Frame& frame, const CellRect& area,
                                     double magnification);

// The glyph body and its paths alone (step 5), in the canvas's translated space.
void drawGlyphBody(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame);

}  // namespace CanvasDrawing

// The whole canvas into the list, in canvas coordinates (the grid's top-left corner at the
// origin before the leading overhang moves it right). Gives the index in the list of the grid
// lines' stroke, which changes only with the grid's metrics, the tool and the magnification: a
// host may keep it drawn while the glyph is edited.
std::optional<std::size_t> drawCanvas(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame);

}  // namespace kadrill
