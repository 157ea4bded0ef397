#pragma once
// The editing canvas's drawing, as a display list: from the reference image at the back through
// the underlay letter, the descender band, the glyph (as one silhouette, a silhouette per
// colour, or cells and regions) and its paths, the underlay's dashed outline and the path being
// drawn, to the tool marks and guides and the baseline at the front. Everything is drawn from the
// editor's state and the font on every redraw; the expensive shapes come from the shared render
// caches. Line widths, dashes and markers are divided by the magnification so that they keep
// their size on screen while the host magnifies the content.

#include <cstdint>
#include <optional>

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

// The glyph body and its paths alone (step 5), in the canvas's translated space.
void drawGlyphBody(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame);

}  // namespace CanvasDrawing

// The whole canvas into the list, in canvas coordinates (the grid's top-left corner at the
// origin before the leading overhang moves it right).
void drawCanvas(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame);

}  // namespace kadrill
