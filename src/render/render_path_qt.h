#pragma once
// The one place where a render path meets Qt: the painter path Qt widgets fill. Kept apart so
// everything else in the renderer stays plain C++.

#include <QPainterPath>

#include "render/render_path.h"

namespace kadrill {

// The same subpaths, verb for verb, filled with the non-zero winding rule.
QPainterPath toQPainterPath(const RenderPath& path);

}  // namespace kadrill
