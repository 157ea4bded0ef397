#pragma once
// Replays a display list on a QPainter: fills with the non-zero winding rule, antialiased;
// strokes with their width, dash, cap and join; texts at their anchors; images into their
// rectangles; transforms concatenated and restored; gradient clips through an offscreen layer at
// the device's pixel ratio.

#include <QColor>
#include <QPainter>
#include <QTransform>
#include <cstddef>
#include <functional>

#include "render/display_list.h"

namespace kadrill {

QColor toQColor(const RenderColor& color);
RenderColor fromQColor(const QColor& color);
QTransform toQTransform(const Affine2D& transform);

// Draws the list with the painter's current transform as its starting point; the painter's
// state is the same afterwards.
void replay(const DisplayList& list, QPainter& painter);

// The same, handing each command first to `draw`, which draws it itself when it gives true: a host
// that keeps a part of the list drawn between replays.
using CommandDrawer = std::function<bool(std::size_t index, const DisplayList::Command& command, QPainter& painter)>;
void replay(const DisplayList& list, QPainter& painter, const CommandDrawer& draw);

// One stroke of a list, as replay() strokes it.
void strokeOn(QPainter& painter, const DisplayList::Stroke& stroke);

}  // namespace kadrill
