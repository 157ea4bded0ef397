#pragma once
// The drawn icon of an editing tool, 18 × 18: the cell shape the tool draws now (from the
// renderer, with the font's pixel shape and a corner radius of at least 0.46, so tiny radii stay
// visible), a plain square, a three-step line, the stretch grid, or the tool's symbol.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/editor_tool.h"
#include "model/pixel_font_document.h"
#include "model/pixel_style.h"

class QPainter;

namespace kadrill::EditorToolIcon {

inline constexpr double size = 18;
// The margin of the shape and square icons.
inline constexpr double inset = 1.5;
// The smallest corner radius the shape icons draw with.
inline constexpr double minimumCornerRadius = 0.46;

enum class Kind { shape, square, line, stretchGrid, symbol };
struct Choice {
  Kind kind = Kind::square;
  std::uint8_t code = 0;         // the cell shape, for Kind::shape
  std::string_view symbol = {};  // the symbol name, for Kind::symbol
};

// A given style always wins; otherwise the tool's own icon.
Choice choose(EditorTool tool, std::optional<PixelStyle> style);
// A copy of the font whose corner radius is at least the minimum; the font itself is untouched.
PixelFontDocument iconFont(const PixelFontDocument& font);
// The filled paths in a frame of the size, y downward.
QPainterPath shapePath(const PixelFontDocument& font, std::uint8_t code, QSizeF frame);
QPainterPath squarePath(QSizeF frame);
QPainterPath linePath(QSizeF frame);

// Draws the icon centred in the rectangle (18 × 18 of it) in the colour.
void paint(QPainter& painter, const QRectF& rect, EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font,
           const QColor& color);

}  // namespace kadrill::EditorToolIcon
