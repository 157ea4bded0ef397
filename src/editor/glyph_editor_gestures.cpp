// The pointer gestures of the editor session: one strategy per tool for the events of a running
// gesture, the end of a gesture, and the canvas keys. Every gesture but a path click ends in
// finishGesture, which commits.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/glyph_editor_session.h"
#include "library/settings.h"

namespace kadrill {
namespace {

constexpr double handleRadiusPoints = 11;
constexpr double axisLockPoints = 8;
constexpr double clickDistancePoints = 5.0;

std::int64_t colorSlotOf(const PixelGrid& grid, std::int64_t x, std::int64_t y) {
  const auto found = grid.colors.find(PixelGrid::cellKey(x, y));
  return found == grid.colors.end() ? 0 : found->second;
}

// The rectangle between two cells, both included.
CellRect spanning(GlyphHitTest::Cell a, GlyphHitTest::Cell b) {
  return CellRect{std::min(a.column, b.column), std::min(a.row, b.row), std::abs(a.column - b.column) + 1, std::abs(a.row - b.row) + 1};
}

// The smallest rectangle holding the rectangle and the cell.
CellRect extended(const CellRect& rect, GlyphHitTest::Cell cell) { return CellRect::unionOf(rect, CellRect{cell.column, cell.row, 1, 1}); }

bool holds(const CellRect& rect, GlyphHitTest::Cell cell) {
  return cell.column >= rect.x && cell.column < rect.x + rect.width && cell.row >= rect.y && cell.row < rect.y + rect.height;
}

PixelCuts cutFlag(GlyphHitTest::Edge edge) { return edge == GlyphHitTest::Edge::left ? PixelCuts::left : PixelCuts::top; }

// Adds the edge bit to the cell's stored cuts or removes it, where the grid allows a cut.
void setCut(PixelGrid& grid, PixelCuts bit, bool adding, std::int64_t x, std::int64_t y) {
  if (!grid.canCut(bit, x, y)) return;
  const std::int64_t key = PixelGrid::cellKey(x, y);
  const auto found = grid.cuts.find(key);
  PixelCuts stored(found == grid.cuts.end() ? std::uint8_t{0} : found->second);
  if (adding) {
    stored = stored | bit;
  } else {
    stored.remove(bit);
  }
  if (stored.isEmpty()) {
    grid.cuts.erase(key);
  } else {
    grid.cuts[key] = stored.rawValue;
  }
}

std::string weightText(GlyphEditorSession::RasterAxis axis, std::int64_t index, std::int64_t weight) {
  return std::string(axis == GlyphEditorSession::RasterAxis::row ? "Row " : "Column ") + std::to_string(index + 1) + " \u00B7 " +
         std::to_string(weight) + "\u00D7";
}

std::int64_t weightAt(const std::vector<std::int64_t>& weights, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(weights.size())) return 1;
  return weights[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- routing

void GlyphEditorSession::handleDrag(GlyphHitTest::Point point, DragKeys keys, double scale) {
  if (state_.adjustingReference && state_.referenceImage.has_value()) {
    moveReference(point);
    return;
  }
  const GlyphHitTest hit = hitTest(scale);
  // A stretch-grid press goes on as one, also when the tool changed during it.
  const EditorTool tool = state_.rasterDrag ? EditorTool::raster : tools_.tool();
  switch (tool) {
    case EditorTool::stroke:
      pathDrag(point, hit);
      return;
    case EditorTool::select:
      selectDrag(point, keys, hit);
      return;
    case EditorTool::raster:
      rasterDragEvent(point, hit);
      return;
    default:
      break;
  }
  const auto cell = hit.cell(point.x, point.y);
  if (!cell) return;
  switch (tool) {
    case EditorTool::erase:
      eraseDrag(point, *cell, hit);
      break;
    case EditorTool::line:
      lineDrag(*cell, keys.option);
      break;
    case EditorTool::cut:
      cutDrag(point, hit);
      break;
    case EditorTool::toggle:
      cellDrag(*cell, false);
      break;
    default:
      shapeDrag(*cell, tool);
      break;
  }
}

void GlyphEditorSession::moveReference(GlyphHitTest::Point point) {
  if (!state_.referenceDragBase) {
    state_.referenceDragBase = state_.referenceOffset;
    state_.referenceDragStart = point;
  }
  state_.referenceOffset = GlyphHitTest::Point{state_.referenceDragBase->x + point.x - state_.referenceDragStart->x,
                                               state_.referenceDragBase->y + point.y - state_.referenceDragStart->y};
}

// ---- cell tools

void GlyphEditorSession::eraseDrag(GlyphHitTest::Point point, GlyphHitTest::Cell cell, const GlyphHitTest& hit) {
  if (const auto path = hit.nearestPathSegment(state_.grid.paths, point.x, point.y, 0.4)) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    PixelGrid edited = state_.grid;
    edited.paths.erase(edited.paths.begin() + static_cast<std::ptrdiff_t>(*path));
    setGrid(std::move(edited));
    return;
  }
  if (const auto region = state_.grid.topRegionIndex(cell.column, cell.row)) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    PixelGrid edited = state_.grid;
    edited.removeRegion(static_cast<std::int64_t>(*region));
    setGrid(std::move(edited));
    return;
  }
  cellDrag(cell, true);
}

void GlyphEditorSession::cellDrag(GlyphHitTest::Cell cell, bool erasing) {
  const auto [x, y] = cell;
  if (!state_.dragValue) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    state_.dragValue = !erasing && (!state_.grid.isInk(x, y) || colorSlotOf(state_.grid, x, y) != state_.activeColor);
  }
  PixelGrid edited = state_.grid;
  edited.setInk(*state_.dragValue, x, y);
  edited.setColor(state_.activeColor, x, y);
  setGrid(std::move(edited));
}

void GlyphEditorSession::shapeDrag(GlyphHitTest::Cell cell, EditorTool tool) {
  const auto [x, y] = cell;
  if (!state_.dragStyle) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    const auto style = tools_.styleForTool(tool);
    state_.rotatePending = state_.grid.isInk(x, y) && style && state_.grid.style(x, y) == *style;
    state_.regionDragged = false;
    state_.dragStyle = style.value_or(PixelStyle{});
    state_.regionStart = GridCell{x, y};
    state_.regionBase = state_.grid;
  }
  const GridCell start = *state_.regionStart;
  if (x != start.x || y != start.y) state_.regionDragged = true;
  PixelGrid edited = *state_.regionBase;
  if (x == start.x && y == start.y) {
    edited.setInk(true, x, y);
    edited.setStyle(state_.dragStyle->rawValue, x, y);
    edited.setColor(state_.activeColor, x, y);
  } else {
    const CellRect rect = spanning(GlyphHitTest::Cell{start.x, start.y}, cell);
    ShapeRegion region;
    region.x = rect.x;
    region.y = rect.y;
    region.width = rect.width;
    region.height = rect.height;
    region.style = *state_.dragStyle;
    edited.addRegion(region);
    for (const GridCell& inside : region.cells())
      if (edited.isInk(inside.x, inside.y)) edited.setColor(state_.activeColor, inside.x, inside.y);
  }
  setGrid(std::move(edited));
}

void GlyphEditorSession::lineDrag(GlyphHitTest::Cell cell, bool option) {
  const GridCell end{cell.column, cell.row};
  if (!state_.lineStart) {
    state_.lineStart = end;
    state_.lineBase = state_.grid;
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
  }
  const bool sloped = settings_.boolValue(SettingsKey::editorLineSlopes, true) != option;
  PixelGrid edited = *state_.lineBase;
  edited.drawLine(*state_.lineStart, end, sloped);
  for (const GridCell& c : PixelGrid::lineCells(*state_.lineStart, end))
    if (edited.isInk(c.x, c.y)) edited.setColor(state_.activeColor, c.x, c.y);
  setGrid(std::move(edited));
}

// ---- path tool

void GlyphEditorSession::pathDrag(GlyphHitTest::Point point, const GlyphHitTest& hit) {
  const auto lattice = hit.nearestLattice(point.x, point.y);
  if (!lattice) return;
  if (!state_.pathPress) {
    state_.pathPress = lattice;
    state_.pathDragged = false;
    return;
  }
  if (*lattice != *state_.pathPress) {
    if (!state_.pathDragged) {
      state_.pathDragged = true;
      state_.pathBase = state_.grid;
      pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    }
    PixelGrid edited = *state_.pathBase;
    edited.addPath({GlyphPath::Point{state_.pathPress->x, state_.pathPress->y}, GlyphPath::Point{lattice->x, lattice->y}}, false, false);
    setGrid(std::move(edited));
  } else if (state_.pathDragged && state_.pathBase) {
    setGrid(*state_.pathBase);
  }
}

void GlyphEditorSession::clickPathPoint(GlyphHitTest::Lattice point) {
  const auto& draft = state_.pathDraft;
  if (draft.size() >= 2 && point == draft.front()) {
    finishPathDraft(true);
  } else if (!draft.empty() && point == draft.back()) {
    finishPathDraft(false);
  } else {
    state_.pathDraft.push_back(point);
  }
}

// ---- select tool

void GlyphEditorSession::selectDrag(GlyphHitTest::Point point, DragKeys keys, const GlyphHitTest& hit) {
  const GlyphHitTest::Cell pointer = hit.clampedCell(point.x, point.y);
  const auto hitCell = hit.cell(point.x, point.y);
  const std::int64_t width = state_.grid.width;
  const std::int64_t height = state_.grid.height;

  if (state_.areaMove) {
    const AreaMove& move = *state_.areaMove;
    const std::int64_t dx = pointer.column - move.start.column;
    const std::int64_t dy = pointer.row - move.start.row;
    PixelGrid edited = move.base;
    if (!move.copying) edited.clearArea(move.origin);
    edited.paste(move.content, move.origin.x + dx, move.origin.y + dy);
    state_.area = CellRect::clampedToGrid(width, height,
                                          CellRect{move.origin.x + dx, move.origin.y + dy, std::max<std::int64_t>(1, move.origin.width),
                                                   std::max<std::int64_t>(1, move.origin.height)});
    setGrid(std::move(edited));
    return;
  }
  if (state_.areaUnionBase) {
    state_.area = extended(*state_.areaUnionBase, pointer);
    return;
  }
  if (state_.areaAnchor) {
    state_.area = spanning(*state_.areaAnchor, pointer);
    return;
  }
  if (keys.shift && !state_.regionGrab) {
    std::optional<CellRect> base = state_.area;
    if (!base && state_.selection) {
      if (const ShapeRegion* region = state_.selection->region())
        base = CellRect{region->x, region->y, std::max<std::int64_t>(1, region->width), std::max<std::int64_t>(1, region->height)};
    }
    if (base) {
      state_.selection.reset();
      state_.areaUnionBase = base;
      state_.area = extended(*base, pointer);
      return;
    }
  }
  if (!state_.regionGrab && state_.area && hitCell && holds(*state_.area, *hitCell)) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    state_.areaMove = AreaMove{state_.grid, state_.grid.copyArea(*state_.area), *state_.area, pointer, keys.option};
    return;
  }
  state_.area.reset();
  if (state_.regionGrab) {
    dragSelectionGrab(pointer);
    return;
  }
  if (state_.selection && state_.selection->isShape() && state_.selection->exists(state_.grid)) {
    const ShapeRegion& region = *state_.selection->region();
    const auto corners = hit.regionOutline(CellRect{region.x, region.y, region.width, region.height}, true);
    const GlyphHitTest::Corner* nearest = nullptr;
    double nearestDistance = INFINITY;
    for (const auto& corner : corners) {
      const double distance = std::hypot(corner.point.x - point.x, corner.point.y - point.y);
      if (distance < nearestDistance) {
        nearestDistance = distance;
        nearest = &corner;
      }
    }
    if (nearest && nearestDistance <= handleRadiusPoints / state_.magnification) {
      beginSelectionGrab(nearest->anchor, *state_.selection, pointer);
      return;
    }
  }
  if (hitCell) {
    if (auto picked = hit.selectionAt(state_.grid, point.x, point.y)) {
      state_.selection = *picked;
      beginSelectionGrab(std::nullopt, *picked, *hitCell);
      return;
    }
  }
  state_.selection.reset();
  state_.areaAnchor = pointer;
  state_.area = CellRect{pointer.column, pointer.row, 1, 1};
}

// ---- stretch grid

void GlyphEditorSession::writeWeight(RasterAxis axis, std::int64_t index, std::int64_t weight) {
  PixelFontDocument font = font_.get();
  if (axis == RasterAxis::row) {
    font.setRowWeight(weight, index);
  } else {
    font.setColumnWeight(weight, index);
  }
  writeFont(font);
}

void GlyphEditorSession::adjustWeight(RasterAxis axis, std::int64_t index, bool increment) {
  const PixelFontDocument font = font_.get();
  const auto& weights = axis == RasterAxis::row ? font.rowWeights : font.columnWeights;
  if (index < 0 || index >= static_cast<std::int64_t>(weights.size())) return;
  const std::int64_t current = weights[static_cast<std::size_t>(index)];
  const std::int64_t next = increment ? std::min<std::int64_t>(current + 1, 4) : std::max<std::int64_t>(current - 1, 1);
  if (next == current) return;
  pushUndo(UndoEntry{UndoEntry::GridWeights::of(font)});
  writeWeight(axis, index, next);
}

void GlyphEditorSession::rasterDragEvent(GlyphHitTest::Point point, const GlyphHitTest& hit) {
  if (!state_.rasterDrag) {
    const PixelFontDocument font = font_.get();
    RasterDrag drag;
    if (point.x >= 0 && point.y >= 0) {
      const auto cell = hit.cell(point.x, point.y);
      if (!cell) return;
      drag.column = cell->column;
      drag.row = cell->row;
    } else if (point.y >= 0) {
      const auto units = static_cast<std::int64_t>(std::floor(std::max(point.y / hit.scale, 0.001)));
      drag.row = std::clamp<std::int64_t>(GridMetrics::cellIndex(units, hit.metrics.rowOffsets), 0, font.gridHeight - 1);
      drag.axis = RasterAxis::row;
      drag.pinnedToHandle = true;
    } else {
      if (point.x < 0) return;
      const auto units = static_cast<std::int64_t>(std::floor(point.x / hit.scale)) - hit.leadingOverhangUnits;
      drag.column = std::clamp<std::int64_t>(GridMetrics::cellIndex(units, hit.metrics.columnOffsets), 0, font.gridWidth - 1);
      drag.axis = RasterAxis::column;
      drag.pinnedToHandle = true;
    }
    pushUndo(UndoEntry{UndoEntry::GridWeights::of(font)});
    drag.startColumnWeight = weightAt(font.columnWeights, drag.column);
    drag.startRowWeight = weightAt(font.rowWeights, drag.row);
    state_.rasterStart = point;
    state_.rasterDrag = drag;
  }
  RasterDrag& drag = *state_.rasterDrag;
  const double dx = point.x - state_.rasterStart->x;
  const double dy = point.y - state_.rasterStart->y;
  if (!drag.axis) {
    if (std::fabs(dx) < axisLockPoints && std::fabs(dy) < axisLockPoints) return;
    drag.axis = std::fabs(dx) <= std::fabs(dy) ? RasterAxis::row : RasterAxis::column;
  }
  const RasterAxis axis = *drag.axis;
  const bool rows = axis == RasterAxis::row;
  const std::int64_t steps = GlyphHitTest::dragSteps(rows ? GlyphHitTest::Axis::row : GlyphHitTest::Axis::column, dx, dy, hit.scale);
  const std::int64_t index = rows ? drag.row : drag.column;
  const std::int64_t weight = std::clamp<std::int64_t>((rows ? drag.startRowWeight : drag.startColumnWeight) + steps, 1, 4);
  const PixelFontDocument font = font_.get();
  const auto& weights = rows ? font.rowWeights : font.columnWeights;
  if (index >= 0 && index < static_cast<std::int64_t>(weights.size()) && weights[static_cast<std::size_t>(index)] != weight)
    writeWeight(axis, index, weight);
  state_.canvasBadgeText = weightText(axis, index, weight);
  state_.canvasBadgePosition = point;
}

void GlyphEditorSession::stepClickedWeight(GlyphHitTest::Point point) {
  if (!state_.rasterDrag || !state_.rasterStart) return;
  const RasterDrag& drag = *state_.rasterDrag;
  if (!drag.pinnedToHandle && drag.axis) return;
  if (!(std::hypot(point.x - state_.rasterStart->x, point.y - state_.rasterStart->y) < clickDistancePoints)) return;
  const RasterAxis axis = drag.pinnedToHandle && drag.axis == RasterAxis::row ? RasterAxis::row : RasterAxis::column;
  const std::int64_t index = axis == RasterAxis::row ? drag.row : drag.column;
  const PixelFontDocument font = font_.get();
  const auto& weights = axis == RasterAxis::row ? font.rowWeights : font.columnWeights;
  if (index < 0 || index >= static_cast<std::int64_t>(weights.size())) return;
  const std::int64_t weight = weights[static_cast<std::size_t>(index)] % 4 + 1;
  writeWeight(axis, index, weight);
  showCanvasNotice(weightText(axis, index, weight), point);
}

// ---- cut tool

void GlyphEditorSession::cutDrag(GlyphHitTest::Point point, const GlyphHitTest& hit) {
  std::optional<GlyphHitTest::Edge> lock;
  if (state_.dragCutEdge) lock = *state_.dragCutEdge == PixelCuts::left ? GlyphHitTest::Edge::left : GlyphHitTest::Edge::top;
  const PixelGrid& grid = state_.grid;
  const auto found = hit.edgeHit(
      lock, [&grid](GlyphHitTest::Edge edge, std::int64_t column, std::int64_t row) { return grid.canCut(cutFlag(edge), column, row); },
      point.x, point.y);
  if (!found) {
    const auto cell = hit.cell(point.x, point.y);
    if (cell && grid.topRegionIndex(cell->column, cell->row))
      showCanvasNotice("No cell edge inside a shape \u2014 slit along its border", point);
    return;
  }
  const PixelCuts bit = cutFlag(found->edge);
  const std::int64_t x = found->column;
  const std::int64_t y = found->row;
  if (!state_.dragCut) {
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    const auto stored = grid.cuts.find(PixelGrid::cellKey(x, y));
    state_.dragCut = !(stored != grid.cuts.end() && PixelCuts(stored->second).contains(bit));
    state_.dragCutEdge = bit;
  }
  const bool adding = *state_.dragCut;
  PixelGrid edited = state_.grid;
  setCut(edited, bit, adding, x, y);
  if (!edited.regionsAllowCut(bit, x, y)) {
    for (const GridCell& along : edited.cutRun(bit, x, y)) setCut(edited, bit, adding, along.x, along.y);
  }
  const bool apart = edited.regionsAllowCut(bit, x, y);
  setGrid(std::move(edited));
  if (!adding || apart) {
    state_.canvasNotice.reset();
  } else {
    showCanvasNotice("This edge can't come apart \u2014 no side can step back", point);
  }
}

// ---- the end of a gesture

void GlyphEditorSession::turnClickedShape() {
  const EditorTool tool = tools_.tool();
  if (!state_.regionStart || !state_.rotatePending || state_.regionDragged || editorToolOrientations(tool).empty()) return;
  tools_.turn(tool);
  const auto [x, y] = *state_.regionStart;
  PixelGrid edited = state_.grid;
  edited.setInk(true, x, y);
  edited.setStyle(tools_.styleForTool(tool).value_or(PixelStyle{}).rawValue, x, y);
  edited.setColor(state_.activeColor, x, y);
  setGrid(std::move(edited));
}

void GlyphEditorSession::endDrag(GlyphHitTest::Point point) {
  if (tools_.tool() == EditorTool::stroke && !state_.rasterDrag) {
    const auto press = state_.pathPress;
    const bool dragged = state_.pathDragged;
    state_.pathPress.reset();
    state_.pathDragged = false;
    state_.pathBase.reset();
    state_.referenceDragBase.reset();
    state_.referenceDragStart.reset();
    if (dragged) {
      finishGesture();
      return;
    }
    if (press) clickPathPoint(*press);
    if (changeDuringGesture_) externalGlyphChanged();
    return;
  }
  turnClickedShape();
  stepClickedWeight(point);
  finishGesture();
}

// ---- canvas keys

void GlyphEditorSession::deleteSelection() {
  if (tools_.tool() != EditorTool::select) return;
  removeSelected();
}

void GlyphEditorSession::clearSelection() {
  state_.selection.reset();
  state_.area.reset();
}

void GlyphEditorSession::selectAll() {
  tools_.setTool(EditorTool::select);
  // After the tool change has cleared the area.
  scheduler_.post([session = QPointer<GlyphEditorSession>(this)] {
    if (session) session->selectWholeGrid();
  });
}

void GlyphEditorSession::selectWholeGrid() {
  state_.area = CellRect{0, 0, std::max<std::int64_t>(1, state_.grid.width), std::max<std::int64_t>(1, state_.grid.height)};
  state_.selection.reset();
}

void GlyphEditorSession::evenGrid() {
  PixelFontDocument font = font_.get();
  font.resetToEven();
  writeFont(font);
}

void GlyphEditorSession::resetGridWeights() {
  pushUndo(UndoEntry{UndoEntry::GridWeights::of(font_.get())});
  evenGrid();
}

}  // namespace kadrill
