/*
 * Chooses and draws the icon of an editing tool inside a square frame of fixed size. The paint
 * function centres that frame in the caller's rectangle, lets choose settle the kind of icon, and
 * then fills a path, draws the stretch grid or places a symbol image. The path builders work in
 * frame coordinates with the origin at the top left, so the painter has to be translated to the
 * frame before their result is filled. The font matters to the shape icons alone.
 */
#include "editor/chrome/editor_tool_icon.h"

#include <QPainter>
#include <algorithm>

#include "render/pixel_text_renderer.h"
#include "render/render_path_qt.h"
#include "ui/stretch_grid_icon.h"
#include "ui/symbols.h"

namespace kadrill::EditorToolIcon {

// The style's raw value serves directly as the cell shape code, so with a style given even the
// erase or select tool shows a shape instead of its symbol.
Choice choose(EditorTool tool, std::optional<PixelStyle> style) {
  if (style) return {Kind::shape, style->rawValue, {}};
  switch (tool) {
    case EditorTool::toggle:
      return {Kind::square, 0, {}};
    case EditorTool::round:
      return {Kind::shape, 1, {}};
    case EditorTool::chamfer:
      return {Kind::shape, 2, {}};
    case EditorTool::quarter:
      return {Kind::shape, 3, {}};
    case EditorTool::triangle:
      return {Kind::shape, 7, {}};
    case EditorTool::half:
      return {Kind::shape, 15, {}};
    case EditorTool::inverted:
      return {Kind::shape, 11, {}};
    case EditorTool::line:
      return {Kind::line, 0, {}};
    case EditorTool::raster:
      return {Kind::stretchGrid, 0, {}};
    case EditorTool::erase:
    case EditorTool::stroke:
    case EditorTool::cut:
    case EditorTool::select:
      return {Kind::symbol, 0, editorToolSymbol(tool)};
  }
  // A tool value outside the cases gets the default choice, a plain square.
  return {};
}

// A radius of 0.2 becomes 0.46 in the copy, while 0.6 stays as it is.
PixelFontDocument iconFont(const PixelFontDocument& font) {
  PixelFontDocument copy = font;
  copy.cornerRadius = std::max(minimumCornerRadius, copy.cornerRadius);
  return copy;
}

// In an 18 × 18 frame the inset of 1.5 leaves a box of 15 × 15 starting at (1.5, 1.5). The
// identity transform keeps the path in frame coordinates.
QPainterPath shapePath(const PixelFontDocument& font, std::uint8_t code, QSizeF frame) {
  const RectF box{inset, inset, frame.width() - 2 * inset, frame.height() - 2 * inset};
  QPainterPath path = toQPainterPath(PixelTextRenderer::cellShapePath(iconFont(font), code, box, Affine2D{}));
  // With Qt's default odd-even rule, overlapping parts of the path could cancel out and leave
  // holes.
  path.setFillRule(Qt::WindingFill);
  return path;
}

QPainterPath squarePath(QSizeF frame) {
  QPainterPath path;
  path.addRect(QRectF(inset, inset, frame.width() - 2 * inset, frame.height() - 2 * inset));
  return path;
}

// Three right triangles climb from the bottom left to the top right without a margin. For a frame
// of 18 the step is 6: the first has its corners at (0, 18), (6, 18) and (6, 12), the next starts
// at (6, 12) and the last ends at (18, 0). The step comes from the width but is also used for the
// height, so the stairs reach the top edge exactly only in a square frame.
QPainterPath linePath(QSizeF frame) {
  const double w = frame.width();
  const double h = frame.height();
  const double s = w / 3;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (int step = 0; step < 3; ++step) {
    const double x = step * s;
    const double y = h - step * s;
    path.moveTo(x, y);
    path.lineTo(x + s, y);
    path.lineTo(x + s, y - s);
    path.closeSubpath();
  }
  return path;
}

void paint(QPainter& painter, const QRectF& rect, EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font,
           const QColor& color) {
  // The frame is neither scaled nor clipped to the rectangle: one of 40 × 30 at the origin puts it
  // at (11, 6), and one smaller than 18 is overdrawn.
  const QRectF frame(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
  const Choice choice = choose(tool, style);
  // The render hint and the translation below must not leak into the caller's later drawing.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(frame.topLeft());
  const QSizeF frameSize(size, size);
  switch (choice.kind) {
    case Kind::shape:
      painter.fillPath(shapePath(font, choice.code, frameSize), color);
      break;
    case Kind::square:
      painter.fillPath(squarePath(frameSize), color);
      break;
    case Kind::line:
      painter.fillPath(linePath(frameSize), color);
      break;
    case Kind::stretchGrid:
      StretchGridIcon::draw(painter, frameSize, color, {1, 2, 1}, {1, 1, 2});
      break;
    case Kind::symbol: {
      // A 15-pixel symbol centred in the frame.
      const double side = 15;
      // The image is requested at 30 × 30 and drawn into 15 × 15 units, which keeps it sharp at
      // double density. Without an image nothing is drawn.
      if (const auto image = symbolImage(choice.symbol, color, QSize(30, 30)))
        painter.drawImage(QRectF((size - side) / 2, (size - side) / 2, side, side), *image);
      break;
    }
  }
  painter.restore();
}

}  // namespace kadrill::EditorToolIcon
