// The gestures of the Path tool and the Cut tool.

#include "editor/gestures/tool_gestures.h"

namespace kadrill {
namespace {

// A cut is stored with the cell whose left or top side it lies on, so these two flags are enough.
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
  // A cell whose last cut is gone loses its entry, so the map holds no entries without bits.
  if (stored.isEmpty()) {
    grid.cuts.erase(key);
  } else {
    grid.cuts[key] = stored.rawValue;
  }
}

}  // namespace

// ---- Path

bool PathGesture::press(GestureContext& context, Point point, DragKeys /*keys*/) {
  const auto lattice = context.hit().nearestLattice(point.x, point.y);
  if (!lattice) return false;
  // Nothing is recorded yet, because a press that turns out to be a click only adds a point to the
  // draft.
  press_ = *lattice;
  return true;
}

void PathGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  const auto lattice = context.hit().nearestLattice(point.x, point.y);
  if (!lattice) return;
  if (*lattice != press_) {
    // base_ is filled when the pointer first reaches another intersection, and from then on marks
    // the gesture as a drag. Copy and history entry are made here once.
    if (!base_) {
      base_ = context.grid();
      context.recordGrid();
    }
    // Starting from the base leaves a single segment from the press to the latest intersection.
    PixelGrid edited = *base_;
    edited.addPath({GlyphPath::Point{press_.x, press_.y}, GlyphPath::Point{lattice->x, lattice->y}}, false, false);
    context.setGrid(std::move(edited));
  } else if (base_) {
    // Back on the first intersection the segment disappears, but base_ stays set, so the release
    // is not taken for a click.
    context.setGrid(*base_);
  }
}

bool PathGesture::release(GestureContext& context, Point /*point*/) {
  if (base_) return true;
  context.clickPathPoint(press_);
  return false;
}

// ---- Cut

bool CutGesture::press(GestureContext& context, Point point, DragKeys keys) {
  drag(context, point, keys);
  // Without an edge found, adding_ is still empty and the press counts as not begun; the next
  // event tries again.
  return adding_.has_value();
}

void CutGesture::drag(GestureContext& context, Point point, DragKeys /*keys*/) {
  const GlyphHitTest& hit = context.hit();
  const auto cell = hit.cell(point.x, point.y);
  if (!cell) return;
  std::optional<GlyphHitTest::Edge> lock;
  // After the first cut, the search is held to edges of the same direction, so a drag along left
  // edges does not catch the top edges it passes.
  if (edge_) lock = *edge_ == PixelCuts::left ? GlyphHitTest::Edge::left : GlyphHitTest::Edge::top;
  const PixelGrid& grid = context.grid();
  const auto found = hit.edgeHit(
      lock, [&grid](GlyphHitTest::Edge edge, std::int64_t column, std::int64_t row) { return grid.canCut(cutFlag(edge), column, row); },
      point.x, point.y);
  if (!found) {
    if (grid.topRegionIndex(cell->column, cell->row))
      context.showCanvasNotice("No cell edge inside a shape \u2014 slit along its border", point);
    return;
  }
  const PixelCuts bit = cutFlag(found->edge);
  const std::int64_t x = found->column;
  const std::int64_t y = found->row;
  // The first edge decides for the whole drag: if it is already cut, the drag removes cuts,
  // otherwise it adds them.
  if (!adding_) {
    context.recordGrid();
    const auto stored = grid.cuts.find(PixelGrid::cellKey(x, y));
    adding_ = !(stored != grid.cuts.end() && PixelCuts(stored->second).contains(bit));
    edge_ = bit;
  }
  const bool adding = *adding_;
  PixelGrid edited = grid;
  setCut(edited, bit, adding, x, y);
  // Asked after the edge itself was changed. Where the regions still do not allow the cut, the
  // same change goes to every cell of the run through this edge.
  if (!edited.regionsAllowCut(bit, x, y)) {
    for (const GridCell& along : edited.cutRun(bit, x, y)) setCut(edited, bit, adding, along.x, along.y);
  }
  // Read before the grid is moved away in the next statement; it decides which notice the user
  // gets.
  const bool apart = edited.regionsAllowCut(bit, x, y);
  context.setGrid(std::move(edited));
  if (!adding || apart) {
    context.clearCanvasNotice();
  } else {
    context.showCanvasNotice("This edge can't come apart \u2014 no side can step back", point);
  }
}

}  // namespace kadrill
