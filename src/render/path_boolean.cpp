/*
 * Runs boolean operations on render paths by flattening them to integer polygons, letting Clipper
 * combine them and scaling the solution back to points. Operations go through toClipper and
 * execute; fromClipper then rebuilds a path, while the area sums the solution polygons directly.
 * No state outlives a call.
 */
#include "render/path_boolean.h"

#include <clipper.hpp>
#include <cmath>

namespace kadrill::PathBoolean {

namespace {

// Clipper works on integers: points are held in 1/4096 point, far finer than any screen pixel
// and far inside its coordinate range for any glyph on screen.
constexpr double fixedScale = 4096.0;
// Clipper refuses coordinates beyond about 4.6e18; a polygon reaching past this many points is
// left out rather than handed over.
constexpr double coordinateLimit = 1e14;

ClipperLib::Paths toClipper(const RenderPath& path) {
  ClipperLib::Paths result;
  for (const std::vector<PointF>& polygon : path.polygons(curveSteps)) {
    ClipperLib::Path out;
    out.reserve(polygon.size());
    for (const PointF& p : polygon) {
      // The negated comparison also catches NaN, which would pass a plain `>` test and reach
      // llround. At the limit a coordinate becomes 1e14 × 4096, about 4.1e17, still inside
      // Clipper's range.
      if (!(std::abs(p.x) <= coordinateLimit) || !(std::abs(p.y) <= coordinateLimit)) {
        // Emptying the polygon lets the size test below drop it whole instead of keeping the
        // points read so far.
        out.clear();
        break;
      }
      out.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * fixedScale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * fixedScale)));
    }
    if (out.size() >= 3) result.push_back(std::move(out));
  }
  return result;
}

RenderPath fromClipper(const ClipperLib::Paths& paths) {
  RenderPath result;
  for (const ClipperLib::Path& polygon : paths) {
    if (polygon.size() < 3) continue;
    result.moveTo({static_cast<double>(polygon.front().X) / fixedScale, static_cast<double>(polygon.front().Y) / fixedScale});
    for (std::size_t i = 1; i < polygon.size(); ++i) {
      result.lineTo({static_cast<double>(polygon[i].X) / fixedScale, static_cast<double>(polygon[i].Y) / fixedScale});
    }
    result.closeSubpath();
  }
  return result;
}

ClipperLib::Paths execute(ClipperLib::ClipType type, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return solution;
}

}  // namespace

// A union without clip polygons still resolves the overlaps within the subject itself.
RenderPath normalized(const RenderPath& path) { return fromClipper(execute(ClipperLib::ctUnion, toClipper(path), {})); }

RenderPath unite(const std::vector<RenderPath>& paths) {
  ClipperLib::Paths all;
  for (const RenderPath& path : paths) {
    ClipperLib::Paths polygons = toClipper(path);
    all.insert(all.end(), polygons.begin(), polygons.end());
  }
  return fromClipper(execute(ClipperLib::ctUnion, all, {}));
}

RenderPath subtract(const RenderPath& a, const RenderPath& b) {
  return fromClipper(execute(ClipperLib::ctDifference, toClipper(a), toClipper(b)));
}

// The union comes first so that overlaps count once. Clipper's areas are signed, with holes
// opposite to outer boundaries, so a 2 × 2 square with a 1 × 1 hole gives 4 − 1 = 3 square points.
double filledArea(const RenderPath& path) {
  double area = 0;
  for (const ClipperLib::Path& polygon : execute(ClipperLib::ctUnion, toClipper(path), {})) area += ClipperLib::Area(polygon);
  return std::abs(area) / (fixedScale * fixedScale);
}

}  // namespace kadrill::PathBoolean
