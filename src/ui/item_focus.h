#pragma once
// The focus mark of a painted item that takes the keys without being a widget of its own (a chip
// of a strip, the canvas's cell cursor): a ring in the palette's highlight colour around the
// item's shape. Widths are in device pixels: a painter that scales passes its scale.

#include <QPainterPath>
#include <QPalette>

class QPainter;

namespace kadrill {

void paintItemFocus(QPainter& painter, const QPainterPath& shape, const QPalette& palette, double scale = 1);

}  // namespace kadrill
