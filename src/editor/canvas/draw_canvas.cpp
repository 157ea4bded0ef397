/*
 * Turns the editor's state into a display list: the reference image, the glyph and its underlay,
 * then the guides and tool marks. drawCanvas builds a Painter for one drawing, and the order in
 * which it adds commands is their stacking order. Positions are the metrics' units times the
 * frame's scale, with the leading overhang added by one transform around the drawing, while stroke
 * widths, handles and labels are divided by the magnification so that they keep their size on
 * screen. changedArea and areaFrameBounds draw nothing: they bound what the Painter draws, with
 * the overhang added by hand, so a change to those marks must be matched there.
 */
#include "editor/canvas/draw_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "editor/canvas/canvas_cells.h"
#include "editor/glyph_hit_test.h"
#include "editor/glyph_selection.h"
#include "geometry/document_path_extent.h"
#include "render/pixel_text_renderer.h"
#include "render/render_caches.h"

namespace kadrill {
namespace {

constexpr RenderColor white{1, 1, 1, 1};
constexpr RenderColor black{0, 0, 0, 1};
constexpr RenderColor grey{0.5, 0.5, 0.5, 1};
// The framework's red, as the baseline has always been drawn.
constexpr RenderColor red{1.0, 59.0 / 255, 48.0 / 255, 1};

// The alpha is multiplied, not replaced: a colour at 0.5 asked for 0.5 comes out at 0.25. The
// colour comes by value, so the shared constants stay as they are.
RenderColor withAlpha(RenderColor color, double alpha) {
  color.alpha *= alpha;
  return color;
}

// An index outside the list reads as 0 instead of failing. Callers rely on this for short or empty
// lists, but a missing entry then looks the same as a real 0.
double at(const std::vector<std::int64_t>& list, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return 0;
  return static_cast<double>(list[static_cast<std::size_t>(index)]);
}

// An empty list stands for rows without a slant: metricLines passes one on purpose and gets 0 for
// each row.
double shiftAt(const std::vector<std::int64_t>& units, std::int64_t index) { return at(units, index); }

// Dash, join and miter limit keep the defaults of DisplayList::Stroke; callers that need others
// set them on the result.
DisplayList::Stroke solid(RenderPath path, RenderColor color, double width) {
  DisplayList::Stroke stroke;
  stroke.path = std::move(path);
  stroke.color = color;
  stroke.width = width;
  return stroke;
}

// Moving to the arc's starting point (angle 0, to the right of the centre) begins a new subpath,
// so that many circles can share one path with no line running from one to the next.
void addCircle(RenderPath& path, PointF centre, double radius) {
  path.moveTo({centre.x + radius, centre.y});
  path.addArc(centre, radius, 0, 2 * std::numbers::pi);
  path.closeSubpath();
}

// The move begins a new subpath, so segments gathered in one path stay unconnected.
void addSegment(RenderPath& path, PointF from, PointF to) {
  path.moveTo(from);
  path.lineTo(to);
}

// A closed frame through corners given top-left, top-right, bottom-left, bottom-right.
RenderPath cornerFrame(const std::vector<GlyphHitTest::Corner>& corners) {
  RenderPath path;
  // Too few corners give an empty path, which areaFrame and selectedShape test for before they
  // draw.
  if (corners.size() < 4) return path;
  const auto p = [&](std::size_t i) { return PointF{corners[i].point.x, corners[i].point.y}; };
  path.moveTo(p(0));
  path.lineTo(p(1));
  // The corners come row by row, so going round the frame takes 0, 1, 3, 2; in their plain order
  // the sides would cross like a bow tie.
  path.lineTo(p(3));
  path.lineTo(p(2));
  path.closeSubpath();
  return path;
}

// The selected area's dashed frame: its width in screen points and the miter limit that keeps the
// corners of tilted rows pointed.
constexpr double areaFrameWidth = 1.5;
// Also sets how much room areaFrameBounds leaves around the corners, so both follow when it
// changes.
constexpr double areaFrameMiterLimit = 10;

// The corners of the part of the area on the grid, top-left, top-right, bottom-left, bottom-right.
std::vector<GlyphHitTest::Corner> areaCorners(const GlyphHitTest& hit, const CellRect& area) {
  // The limits are fixed numbers, not the grid's own size. Origin and size are clamped separately:
  // x -60 with width 60 becomes x -48 with width 48, and a width of zero or less becomes one cell.
  const CellRect bounded{std::clamp<std::int64_t>(area.x, -48, 48), std::clamp<std::int64_t>(area.y, -48, 48),
                         std::clamp<std::int64_t>(area.width, 1, 48), std::clamp<std::int64_t>(area.height, 1, 48)};
  return hit.regionOutline(bounded, false);
}

// Lives for a single drawing and holds references, so the list, scene and frame must outlive it.
// drawCanvas initialises the first three members; the others are worked out from them in the order
// of declaration, so scene and frame must stay above the members that read them.
struct Painter {
  DisplayList& list;
  const CanvasScene& scene;
  const CanvasLayout::Frame& frame;
  const GlyphEditorSession::State& state = scene.state;
  const PixelFontDocument& font = scene.font;
  const GridMetrics& metrics = frame.metrics;
  const double S = frame.scale;
  const double W = frame.width;
  const double H = frame.height;
  // Falls back to 1 when the magnification is zero or negative, so that the divisions by it stay
  // finite. At magnification 4 a stroke of 2 / M is 0.5 wide in the list and 2 wide once
  // magnified.
  const double M = state.magnification > 0 ? state.magnification : 1;

  // ---- glyph layers

  void referenceImage() {
    if (scene.referenceImage == nullptr || !state.referenceImage.has_value()) return;
    list.image(*scene.referenceImage, CanvasDrawing::referenceImageRect(W, H, state), state.referenceOpacity);
  }

  // The result points into the font's glyph map, so it holds only while that glyph stays in place.
  // Null means there is nothing to lay under: the underlay is hidden, not chosen, not in the font,
  // or blank.
  const PixelGrid* underlayGrid() const {
    if (state.underlayHidden || !state.underlayCharacter) return nullptr;
    const auto found = font.glyphs.find(*state.underlayCharacter);
    if (found == font.glyphs.end()) return nullptr;
    const PixelGrid& grid = found->second;
    // Bits outside the mask do not count as ink, so a row holding nothing else is taken as blank.
    const std::uint64_t mask = grid.rowMask();
    const bool inked = std::any_of(grid.rows.begin(), grid.rows.end(), [mask](std::uint64_t row) { return (row & mask) != 0; });
    return inked || !grid.paths.empty() ? &grid : nullptr;
  }

  void underlayFill(const PixelGrid& grid) {
    const bool silhouettes = CanvasDrawing::silhouetteMode(font, scene.hideSilhouette);
    const GlyphUnderlay::Outline outline = GlyphUnderlay::outline(grid, font, S, silhouettes, SilhouetteCache::shared());
    // The faint letter is drawn at 42 % opacity, each fill on its own.
    list.fill(outline.path, withAlpha(canvasAccent, 0.42));
    // An outline that absorbs the paths already covers them; filling them again would lay a second
    // 42 % over the first, about 66 % together (1 - 0.58 * 0.58).
    if (!outline.absorbsPaths)
      if (auto paths = PathOutlineCache::shared().outline(grid, font, S, 0)) list.fill(*paths, withAlpha(canvasAccent, 0.42));
  }

  // Strokes the same outline that underlayFill fills, but draw calls it after the glyph's body so
  // that the dashes stay visible over the ink.
  void underlayOutline(const PixelGrid& grid) {
    const bool silhouettes = CanvasDrawing::silhouetteMode(font, scene.hideSilhouette);
    const GlyphUnderlay::Outline outline = GlyphUnderlay::outline(grid, font, S, silhouettes, SilhouetteCache::shared());
    RenderPath path = outline.path;
    if (!silhouettes) {
      // Without silhouettes the outline goes through a merge keyed by the grid, the font's shape
      // signature and the scale. The scene's own merge object is used when there is one; otherwise
      // a local one serves this call alone.
      const GlyphUnderlay::ComponentMerge::Key key{grid, font.shapeSignature(), S};
      GlyphUnderlay::ComponentMerge fresh;
      path = (scene.underlayMerge != nullptr ? *scene.underlayMerge : fresh).merged(path, key);
    }
    // The paths join after the merge, as further subpaths of the one stroke, so they share its
    // dashes and colour.
    if (!outline.absorbsPaths)
      if (auto paths = PathOutlineCache::shared().outline(grid, font, S, 0)) path.addPath(*paths);
    DisplayList::Stroke stroke = solid(std::move(path), scene.studioAccent, 2 / M);
    stroke.join = LineJoin::round;
    stroke.dash = {6 / M, 4 / M};
    list.stroke(std::move(stroke));
  }

  void descenderBand(double baseline) {
    if (font.descenderRows <= 0) return;
    RenderPath band;
    band.addRect({0, baseline, W, H - baseline});
    list.fill(std::move(band), withAlpha(white, 0.06));
  }

  // Shows the path being drawn whatever the tool is; the dots on its points come from lattice, for
  // the stroke tool only.
  void pathDraft() {
    const auto draft = CanvasDrawing::draftPath(state);
    if (!draft) return;
    if (auto outline = DraftPathCache::shared().outline(*draft, state.grid, font, S)) list.fill(*outline, withAlpha(canvasAccent, 0.85));
  }

  // ---- guides and tool marks

  void stretchHighlight() {
    // Until the drag has an axis there is no telling a row from a column, so nothing is marked.
    if (scene.tool != EditorTool::raster || !state.rasterDrag || !state.rasterDrag->axis) return;
    const GlyphEditorSession::RasterDrag& drag = *state.rasterDrag;
    RectF rect;
    if (*drag.axis == GlyphEditorSession::RasterAxis::row) {
      // A row at offset 200 with ink height 100 gives, at scale 0.5, a band from y 100 to 150
      // across the whole width. A row outside the metrics gives a band of no height.
      rect = {0, at(metrics.rowOffsets, drag.row) * S, W, at(metrics.rowInkHeights, drag.row) * S};
    } else {
      rect = {at(metrics.columnOffsets, drag.column) * S, 0, at(metrics.columnInkWidths, drag.column) * S, H};
    }
    RenderPath path;
    path.addRect(rect);
    // The fill takes a copy of the path and the stroke then moves it away, so the fill has to come
    // first.
    list.fill(path, withAlpha(canvasAccent, 0.18));
    list.stroke(solid(std::move(path), withAlpha(canvasAccent, 0.95), 1.5 / M));
  }

  // Everything drawn here has to stay within areaFrameBounds, which works from the same corners,
  // stroke width and miter limit.
  void areaFrame(const GlyphHitTest& hit) {
    if (scene.tool != EditorTool::select || !state.area) return;
    RenderPath path = cornerFrame(areaCorners(hit, *state.area));
    if (path.isEmpty()) return;
    list.fill(path, withAlpha(canvasAccent, 0.12));
    DisplayList::Stroke stroke = solid(std::move(path), canvasAccent, areaFrameWidth / M);
    stroke.dash = {5 / M, 4 / M};
    stroke.miterLimit = areaFrameMiterLimit;  // the sharp corners of tilted rows stay pointed
    list.stroke(std::move(stroke));
  }

  void selectedShape(const GlyphHitTest& hit) {
    if (scene.tool != EditorTool::select || !state.selection || !state.selection->isShape()) return;
    // A selection can name a shape the grid does not have; this check comes before its region is
    // read.
    if (!state.selection->exists(state.grid)) return;
    const ShapeRegion& region = *state.selection->region();
    const auto corners = hit.regionOutline(CellRect{region.x, region.y, region.width, region.height}, false);
    RenderPath frame = cornerFrame(corners);
    if (frame.isEmpty()) return;
    list.stroke(solid(std::move(frame), canvasAccent, 1.5 / M));
    // Each handle is centred on its corner: at magnification 2 the side is 3.5, reaching 1.75 to
    // either side.
    const double side = 7 / M;
    for (const GlyphHitTest::Corner& corner : corners) {
      RenderPath square;
      square.addRect({corner.point.x - side / 2, corner.point.y - side / 2, side, side});
      list.fill(square, canvasAccent);
      list.stroke(solid(std::move(square), withAlpha(black, 0.55), 1 / M));
    }
  }

  void selectedPath() {
    if (scene.tool != EditorTool::select || !state.selection) return;
    const auto index = state.selection->pathIndex();
    if (!index) return;
    if (auto outline = PathOutlineCache::shared().outlineOfPath(static_cast<std::int64_t>(*index), state.grid, font, S))
      list.stroke(solid(std::move(*outline), canvasAccent, 2 / M));
  }

  // The positions of the lines at every boundary of one axis: one where two cells meet, two where
  // a gap lies between them.
  static std::vector<double> boundaryLines(std::int64_t count, const std::vector<std::int64_t>& offsets,
                                           const std::vector<std::int64_t>& inkSizes) {
    std::vector<double> lines;
    if (offsets.empty()) return lines;
    // A count of n cells has n + 1 boundaries, hence the inclusive end; the loop also stops where
    // the offsets run out.
    for (std::int64_t i = 0; i <= count && i < static_cast<std::int64_t>(offsets.size()); ++i) {
      if (i == 0) {
        lines.push_back(at(offsets, 0));
        continue;
      }
      // With offsets 0, 110, 220 and ink sizes 100, 100 the lines are 0, 100, 110, 210, 220; with
      // ink sizes of 110 no gaps remain and they are 0, 110, 220. The values come from integers,
      // so comparing them exactly is sound for any ordinary size.
      const double end = at(offsets, i - 1) + at(inkSizes, i - 1);
      if (end != at(offsets, i)) lines.push_back(end);
      lines.push_back(at(offsets, i));
    }
    return lines;
  }

  // Must add exactly one stroke, and its first command must be that stroke, even when the path is
  // empty: draw has just noted the list's length as the stroke's index, and drawCanvas returns it.
  void gridLines() {
    RenderPath path;
    for (double x : boundaryLines(font.gridWidth, metrics.columnOffsets, metrics.columnInkWidths)) addSegment(path, {x * S, 0}, {x * S, H});
    for (double y : boundaryLines(font.gridHeight, metrics.rowOffsets, metrics.rowInkHeights)) addSegment(path, {0, y * S}, {W, y * S});
    if (scene.tool == EditorTool::raster) {
      list.stroke(solid(std::move(path), withAlpha(canvasAccent, 0.62), 1 / M));
    } else {
      list.stroke(solid(std::move(path), grey, 0.5 / M));
    }
  }

  // The point is a corner between cells, so x may equal the grid's width and y its height. The
  // row's shift is added before scaling: column offset 300 and shift 20 at scale 0.5 give x 160.
  PointF latticePoint(const std::vector<std::int64_t>& shifts, std::int64_t x, std::int64_t y) const {
    return {(at(metrics.columnOffsets, x) + shiftAt(shifts, y)) * S, at(metrics.rowOffsets, y) * S};
  }

  void lattice() {
    if (scene.tool != EditorTool::stroke) return;
    const std::vector<std::int64_t> shifts = font.rowShiftUnits(PixelTextRenderer::unitsPerCell);
    RenderPath dots;
    // Both ends are inclusive to take in the far edges: a grid of 8 by 8 cells gets 81 dots, all
    // in one fill.
    for (std::int64_t j = 0; j <= font.gridHeight; ++j)
      for (std::int64_t i = 0; i <= font.gridWidth; ++i) addCircle(dots, latticePoint(shifts, i, j), 2.5 / M);
    list.fill(std::move(dots), withAlpha(canvasAccent, 0.85));
    const std::vector<GlyphHitTest::Lattice>& draft = state.pathDraft;
    for (std::size_t n = 0; n < draft.size(); ++n) {
      // The first point is drawn larger once a second one follows it, which marks the end the path
      // began at; a lone point keeps the ordinary size.
      const double radius = (n == 0 && draft.size() > 1 ? 6 : 4) / M;
      RenderPath dot;
      addCircle(dot, latticePoint(shifts, draft[n].x, draft[n].y), radius);
      list.fill(dot, white);
      list.stroke(solid(std::move(dot), canvasAccent, 2 / M));
    }
  }

  void metricLines() {
    // Shift units are worked out only if some row boundary is shifted; otherwise the empty list
    // makes dx 0 for each line.
    const bool shifted = std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double s) { return s != 0; });
    const std::vector<std::int64_t> shifts = shifted ? font.rowShiftUnits(PixelTextRenderer::unitsPerCell) : std::vector<std::int64_t>{};
    for (const PixelFontDocument::MetricLine& line : font.metricLines()) {
      const double y = static_cast<double>(GridMetrics::inkEdge(line.rowEdge, metrics.rowOffsets, metrics.rowInkHeights)) * S;
      const double dx = shiftAt(shifts, line.rowEdge) * S;
      RenderPath path;
      addSegment(path, {dx, y}, {dx + W, y});
      DisplayList::Stroke stroke = solid(std::move(path), withAlpha(canvasAccent, 0.88), 1 / M);
      stroke.dash = {4 / M, 4 / M};
      stroke.miterLimit = 10;
      list.stroke(std::move(stroke));
      DisplayList::Text label;
      label.text = line.source;
      // The text ends 5 points short of the line's right end, and sits above a line counted from
      // below and under the others, since y grows downwards.
      label.anchorPoint = {dx + W - 5 / M, line.fromBelow ? y - 7 / M : y + 7 / M};
      label.anchor = TextAnchor::trailing;
      label.pointSize = 10 / M;
      label.weight = 700;
      label.color = canvasAccent;
      list.text(std::move(label));
    }
  }

  // changedArea leaves 2 / M on each side of these lines, more than the 0.75 / M that half the
  // stroke takes; a wider stroke here must still fit in it.
  void advanceLines() {
    const auto lines = CanvasDrawing::advanceLines(font, state.grid, state.character, S);
    if (!lines) return;
    const auto [left, right] = *lines;
    RenderPath path;
    addSegment(path, {left, 0}, {left, H});
    addSegment(path, {right, 0}, {right, H});
    list.stroke(solid(std::move(path), withAlpha(canvasAccent, 0.85), 1.5 / M));
  }

  void baseline(double height) {
    RenderPath path;
    addSegment(path, {0, height}, {W, height});
    list.stroke(solid(std::move(path), withAlpha(red, 0.7), 1 / M));
  }

  // Where the grid lines' stroke lies in the list.
  std::optional<std::size_t> gridLinesAt = std::nullopt;

  // The order of calls is the stacking order: reference image, underlay fill and descender band
  // lie behind the glyph, the rest over it. The push at the start and the pop at the end must stay
  // paired, so an early return between them would leave the transform on the list.
  void draw() {
    list.pushTransform(Affine2D::translation(frame.leadingOverhang, 0));
    const double baselineY = CanvasDrawing::baselineHeight(font, frame);
    referenceImage();
    const PixelGrid* underlay = underlayGrid();
    if (underlay != nullptr) underlayFill(*underlay);
    descenderBand(baselineY);
    CanvasDrawing::drawGlyphBody(list, scene, frame);
    if (underlay != nullptr) underlayOutline(*underlay);
    pathDraft();
    stretchHighlight();
    if (scene.tool == EditorTool::select) {
      // One hit test at this scale serves both the area and the shape, so their corners come from
      // the same geometry.
      const GlyphHitTest hit = GlyphHitTest::make(font, S);
      areaFrame(hit);
      selectedShape(hit);
      selectedPath();
    }
    // Has to stay directly before gridLines: a command added between the two would make the index
    // name that command instead. It counts whatever the list held before this drawing too.
    gridLinesAt = list.commands.size();
    gridLines();
    lattice();
    metricLines();
    advanceLines();
    baseline(baselineY);
    list.popTransform();
  }
};

// Cells and regions in their colours, as the third way of drawing the body.
void fillCellsAndRegions(DisplayList& list, const PixelGrid& cells, const PixelGrid& colours, const PixelFontDocument& font,
                         const CanvasLayout::Frame& frame) {
  // `cells` says what is drawn and `colours` where its colour is looked up. They differ when one
  // colour's layer is drawn from a coloured glyph.
  const CanvasCells::Coverage coverage = CanvasCells::coverageFactors(font, font.pixelCoverage);
  CanvasCells::forEachCell(cells, font, frame.metrics, frame.scale, coverage, [&](std::int64_t x, std::int64_t y, RenderPath path) {
    list.fill(std::move(path), CanvasDrawing::cellColor(colours, font, x, y));
  });
  // A region takes one colour throughout, that of the cell at its origin.
  for (const ShapeRegion& region : cells.regions) {
    if (auto path = RegionPathCache::shared().regionPath(region, cells, font, frame.scale, coverage.x, coverage.y, frame.metrics))
      list.fill(std::move(*path), CanvasDrawing::cellColor(colours, font, region.x, region.y));
  }
}

// Paths are white whatever the cells' colours are, and callers fill them after the cells so that
// they lie on top.
void fillGlyphPaths(DisplayList& list, const PixelGrid& grid, const PixelFontDocument& font, double scale) {
  if (auto outline = PathOutlineCache::shared().outline(grid, font, scale, 0)) list.fill(std::move(*outline), white);
}

}  // namespace

namespace CanvasDrawing {

// White serves twice: for a cell with no colour entry, and as the fallback handed to slotColor.
// Whether the cell has ink is not looked at.
RenderColor cellColor(const PixelGrid& grid, const PixelFontDocument& font, std::int64_t x, std::int64_t y) {
  const auto found = grid.colors.find(PixelGrid::cellKey(x, y));
  if (found == grid.colors.end()) return white;
  return PixelTextRenderer::slotColor(font, found->second, white);
}

// Fits the image inside the frame, scales it about the centre, then moves it by the offset, which
// the scale does not affect. A square image in a 200 by 100 frame is first 200 high, too much, so
// it becomes 100 by 100 at x 50; at scale 2 it is 200 by 200 at x 0, y -50. The lower limit on the
// aspect keeps the division finite.
RectF referenceImageRect(double width, double height, const GlyphEditorSession::State& state) {
  const double aspect = state.referenceAspect <= 0.01 ? 0.01 : state.referenceAspect;
  double w = width;
  double h = width / aspect;
  if (h > height) {
    h = height;
    w = aspect * height;
  }
  w *= state.referenceScale;
  h *= state.referenceScale;
  return {(width - w) / 2 + state.referenceOffset.x, (height - h) / 2 + state.referenceOffset.y, w, h};
}

std::optional<GlyphPath> draftPath(const GlyphEditorSession::State& state) {
  if (state.pathDraft.size() < 2) return std::nullopt;
  GlyphPath path;
  for (const GlyphHitTest::Lattice& point : state.pathDraft) path.points.push_back({point.x, point.y});
  return path;
}

// The baseline is the lower ink edge of the last row above the descenders, leaving out any gap
// below that row. With 10 rows, 2 of them descenders, that is row 7; at offset 770, ink height 100
// and scale 0.5 it lies at 435. When descenders take up the whole grid it is the top of the first
// row.
double baselineHeight(const PixelFontDocument& font, const CanvasLayout::Frame& frame) {
  const std::int64_t row = font.gridHeight - font.descenderRows - 1;
  if (row < 0) return at(frame.metrics.rowOffsets, 0) * frame.scale;
  return (at(frame.metrics.rowOffsets, row) + at(frame.metrics.rowInkHeights, row)) * frame.scale;
}

// Drawing and changedArea both ask here, so that the area redrawn allows for rounding exactly when
// the outline is rounded.
bool silhouetteMode(const PixelFontDocument& font, bool hideSilhouette) { return font.silhouetteRadius > 0 && !hideSilhouette; }

std::optional<std::pair<double, double>> advanceLines(const PixelFontDocument& font, const PixelGrid& grid, const std::string& character,
                                                      double scale) {
  // Gives no lines for a monospaced font or a glyph without an ink extent. Otherwise bearings are
  // measured outwards from the ink, and tracking adds 25 units a quarter on the right: ink from
  // 100 to 500, bearings of 50 and tracking 2 at scale 0.5 give 25 and 300. A negative bearing
  // puts its line inside the ink.
  if (font.monospaced) return std::nullopt;
  const auto extent = horizontalInkExtent(font, grid);
  if (!extent) return std::nullopt;
  const double left = (extent->minX - static_cast<double>(font.leftBearingUnits(character))) * scale;
  const double right =
      (extent->maxX + static_cast<double>(font.rightBearingUnits(character)) + static_cast<double>(font.trackingQuarters) * 25) * scale;
  return std::pair{left, right};
}

std::optional<std::vector<RectF>> changedArea(const PixelFontDocument& font, const CanvasLayout::Frame& frame, const std::string& character,
                                              bool hideSilhouette, double magnification, const PixelGrid& before, const PixelGrid& after) {
  // No result means the change cannot be bounded here, which differs from an empty list, meaning
  // that nothing compared has changed. Font, frame and character are taken to be the same for both
  // grids; a change to those is not noticed.
  if (before.width != after.width || before.height != after.height || before.paths != after.paths || before.regions != after.regions)
    return std::nullopt;
  // The cells whose ink, shape, colour or cuts differ.
  std::int64_t minX = after.width, minY = after.height, maxX = -1, maxY = -1;
  // The bounds start inside out, with the maxima at -1, so maxX stays negative until a cell is
  // included.
  const auto include = [&](std::int64_t x, std::int64_t y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  const std::uint64_t mask = after.rowMask();
  for (std::int64_t y = 0; y < after.height && y < static_cast<std::int64_t>(std::min(before.rows.size(), after.rows.size())); ++y) {
    // The exclusive or leaves the bits that differ. If those are bits 3 and 5, the lowest gives
    // column 3 and the highest column 5. A row without differences must be skipped first, as
    // counting zeros in 0 would give a column outside the row.
    const std::uint64_t changed = (before.rows[static_cast<std::size_t>(y)] ^ after.rows[static_cast<std::size_t>(y)]) & mask;
    if (changed == 0) continue;
    include(std::countr_zero(changed), y);
    include(63 - std::countl_zero(changed), y);
  }
  const auto compareMaps = [&](const CellMap& a, const CellMap& b) {
    if (a == b) return;
    // Going through both maps finds entries added as well as removed; a changed value is met
    // twice, which does no harm. Cells outside the grid are pulled to its nearest edge.
    for (const CellMap* map : {&a, &b}) {
      const CellMap& other = map == &a ? b : a;
      for (const auto& [key, value] : *map) {
        const auto found = other.find(key);
        if (found != other.end() && found->second == value) continue;
        const GridCell cell = PixelGrid::cellOfKey(key);
        include(std::clamp<std::int64_t>(cell.x, 0, after.width - 1), std::clamp<std::int64_t>(cell.y, 0, after.height - 1));
      }
    }
  };
  compareMaps(before.styles, after.styles);
  compareMaps(before.colors, after.colors);
  compareMaps(before.cuts, after.cuts);

  std::vector<RectF> area;
  const double S = frame.scale;
  const double M = magnification > 0 ? magnification : 1;
  // A little beyond every edge, for the antialiased rim of what is drawn there.
  const double rim = 2 / M;
  if (maxX >= 0) {
    // A cell's neighbours redraw too: cuts set in the cells on both sides of an edge, and the
    // merged outline rounds the corners of the cells around a change as far as its radius.
    const std::int64_t reach = 1 + (silhouetteMode(font, hideSilhouette) ? static_cast<std::int64_t>(std::ceil(font.silhouetteRadius)) : 0);
    const GridMetrics& metrics = frame.metrics;
    // Counts only the cells with both an offset and an ink size, so that the lookups below never
    // fall back to 0 and shrink the rectangle.
    const auto columns = static_cast<std::int64_t>(std::min(metrics.columnOffsets.size(), metrics.columnInkWidths.size()));
    const auto rows = static_cast<std::int64_t>(std::min(metrics.rowOffsets.size(), metrics.rowInkHeights.size()));
    if (columns == 0 || rows == 0) return std::nullopt;
    const std::int64_t x0 = std::clamp<std::int64_t>(minX - reach, 0, columns - 1);
    const std::int64_t x1 = std::clamp<std::int64_t>(maxX + reach, 0, columns - 1);
    const std::int64_t y0 = std::clamp<std::int64_t>(minY - reach, 0, rows - 1);
    const std::int64_t y1 = std::clamp<std::int64_t>(maxY + reach, 0, rows - 1);
    // Rows slant by their boundary shifts; the rectangle takes the farthest shift either way.
    const PixelFontDocument::ShiftExtents shifts = font.rowShiftExtents();
    // The shift extents are in cells, hence the factor to bring them to the metrics' units before
    // scaling.
    const double left = (at(metrics.columnOffsets, x0) - shifts.left * PixelTextRenderer::unitsPerCell) * S;
    const double right =
        (at(metrics.columnOffsets, x1) + at(metrics.columnInkWidths, x1) + shifts.right * PixelTextRenderer::unitsPerCell) * S;
    const double top = at(metrics.rowOffsets, y0) * S;
    const double bottom = (at(metrics.rowOffsets, y1) + at(metrics.rowInkHeights, y1)) * S;
    area.push_back(RectF{frame.leadingOverhang + left - rim, top - rim, right - left + 2 * rim, bottom - top + 2 * rim});
  }
  const auto linesBefore = advanceLines(font, before, character, S);
  const auto linesAfter = advanceLines(font, after, character, S);
  // Ink added or removed at the glyph's side moves these lines over the full height, far from the
  // changed cells. The old places are included to clear the lines there and the new ones to draw
  // them; a glyph that gains its first ink has only new ones.
  if (linesBefore != linesAfter) {
    for (const auto& lines : {linesBefore, linesAfter}) {
      if (!lines) continue;
      for (const double x : {lines->first, lines->second})
        area.push_back(RectF{frame.leadingOverhang + x - rim, -rim, 2 * rim, frame.height + 2 * rim});
    }
  }
  return area;
}

std::optional<RectF> areaFrameBounds(const PixelFontDocument& font, const CanvasLayout::Frame& frame, const CellRect& area,
                                     double magnification) {
  // Written as a negation so that a scale that is not a number is turned away along with zero and
  // negative ones.
  if (!(frame.scale > 0)) return std::nullopt;
  const std::vector<GlyphHitTest::Corner> corners = areaCorners(GlyphHitTest::make(font, frame.scale), area);
  if (corners.empty()) return std::nullopt;
  double left = corners.front().point.x, right = left, top = corners.front().point.y, bottom = top;
  // On tilted rows any of the corners can be the outermost, so each side is taken over all of
  // them.
  for (const GlyphHitTest::Corner& corner : corners) {
    left = std::min(left, corner.point.x);
    right = std::max(right, corner.point.x);
    top = std::min(top, corner.point.y);
    bottom = std::max(bottom, corner.point.y);
  }
  // The stroke reaches past the corners by half its width, a pointed miter by up to the miter
  // limit's share of it, and the antialiased rim a little beyond.
  const double M = magnification > 0 ? magnification : 1;
  // That is (10 * 1.5 / 2 + 2) / M, or 9.5 at magnification 1 and 4.75 at 2.
  const double reach = (areaFrameMiterLimit * areaFrameWidth / 2 + 2) / M;
  return RectF{frame.leadingOverhang + left - reach, top - reach, right - left + 2 * reach, bottom - top + 2 * reach};
}

// Draws the body in one of three ways: one white silhouette, a silhouette for each colour, or
// separate cells and regions. It adds no overhang itself, so the caller must have pushed that
// transform. An uncoloured glyph whose silhouette cannot be had falls through to the cells at the
// end.
void drawGlyphBody(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame) {
  const PixelGrid& grid = scene.state.grid;
  const PixelFontDocument& font = scene.font;
  const double S = frame.scale;
  SilhouetteCache& silhouettes = SilhouetteCache::shared();
  if (silhouetteMode(font, scene.hideSilhouette)) {
    if (grid.colors.empty()) {
      if (auto silhouette = silhouettes.silhouette(grid, font, font.pixelCoverage, S, false, 0, std::nullopt)) {
        list.fill(silhouette->path, white);
        if (!silhouette->absorbsPaths) fillGlyphPaths(list, grid, font, S);
        return;
      }
    } else {
      // Colours are stacked in the order of the slots, later ones over earlier ones. A layer
      // without a silhouette falls back to its own cells while the others keep theirs, and the
      // paths follow once, after all layers.
      for (const std::int64_t slot : grid.usedColorSlots()) {
        const PixelGrid layer = grid.layer(slot);
        if (auto silhouette = silhouettes.silhouette(layer, font, font.pixelCoverage, S, false, 0, grid)) {
          list.fill(silhouette->path, PixelTextRenderer::slotColor(font, slot, white));
        } else {
          fillCellsAndRegions(list, layer, grid, font, frame);
        }
      }
      fillGlyphPaths(list, grid, font, S);
      return;
    }
  }
  fillCellsAndRegions(list, grid, grid, font, frame);
  fillGlyphPaths(list, grid, font, S);
}

}  // namespace CanvasDrawing

// Appends to the list without clearing it and returns the index of the grid lines' stroke among
// its commands, which holds as long as nothing is inserted or removed before it. With a scale that
// is not above zero nothing is added and there is no index.
std::optional<std::size_t> drawCanvas(DisplayList& list, const CanvasScene& scene, const CanvasLayout::Frame& frame) {
  if (!(frame.scale > 0)) return std::nullopt;
  Painter painter{list, scene, frame};
  painter.draw();
  return painter.gridLinesAt;
}

}  // namespace kadrill
