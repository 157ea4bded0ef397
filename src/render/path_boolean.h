#pragma once
// Boolean operations on render paths under the non-zero winding rule: the normalisation of
// overlapping subpaths into one clean outline, the union of several paths and the difference of
// two. Curves are flattened into short chords first, so results hold lines only; the filled area
// is what matters on screen, not the curve form.

#include <vector>

#include "render/render_path.h"

namespace kadrill::PathBoolean {

// Chords per quadratic or cubic curve when a path is flattened for the operations below.
inline constexpr int curveSteps = 16;

// The area the path fills under the non-zero rule, as one outline: outer boundaries and holes
// that never overlap each other.
RenderPath normalized(const RenderPath& path);
// The area any of the paths fills.
RenderPath unite(const std::vector<RenderPath>& paths);
// The area of a that b does not fill.
RenderPath subtract(const RenderPath& a, const RenderPath& b);
// The area the path fills under the non-zero rule, in square points.
double filledArea(const RenderPath& path);

}  // namespace kadrill::PathBoolean
