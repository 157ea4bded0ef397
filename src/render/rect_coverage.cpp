/*
 * Computes antialiased pixel coverage for paths that consist of upright rectangles. One step
 * recognises such a path and extracts its boxes, the next finds the whole pixels they reach inside
 * a window, and the last fills a float per pixel of a box. That last step cuts each pixel row into
 * horizontal bands, merges the spans covering a band and adds each merged span's share to the row.
 * Nothing is kept between calls.
 */
#include "render/rect_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace kadrill::RectCoverage {

std::optional<std::vector<RectF>> rectangles(const RenderPath& path) {
  using Verb = RenderPath::Verb;
  const std::vector<RenderPath::Element>& elements = path.elements();
  // A rectangle takes five elements: a move, three lines and a close, which supplies the fourth
  // side. An empty path passes and gives an empty list, not an absent one.
  if (elements.size() % 5 != 0) return std::nullopt;
  std::vector<RectF> rects;
  rects.reserve(elements.size() / 5);
  // Signed area of the last rectangle kept; 0 until there is one.
  double winding = 0;
  for (std::size_t i = 0; i < elements.size(); i += 5) {
    if (elements[i].verb != Verb::move || elements[i + 1].verb != Verb::line || elements[i + 2].verb != Verb::line ||
        elements[i + 3].verb != Verb::line || elements[i + 4].verb != Verb::close)
      return std::nullopt;
    const PointF p[4] = {elements[i].points[0], elements[i + 1].points[0], elements[i + 2].points[0], elements[i + 3].points[0]};
    // The comparisons are exact, so even a slightly slanted side refuses the path. Corners may run
    // across first, as (0,0) (2,0) (2,3) (0,3), or down first, as (0,0) (0,3) (2,3) (2,0).
    const bool acrossFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool downFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!acrossFirst && !downFirst) return std::nullopt;
    // NaN has already failed the equality tests, but equal infinities pass them and have to be
    // caught here.
    for (const PointF& point : p)
      if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    // Twice the signed area: its sign is the way the rectangle is wound.
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    // Skipped before the winding test, so a flat rectangle neither sets the direction nor breaks
    // it.
    if (area == 0) continue;
    // Under the non-zero rule opposite windings can cancel where rectangles overlap, so the fill
    // would no longer be their union.
    if (winding != 0 && (area > 0) != (winding > 0)) return std::nullopt;
    winding = area;
    const double left = std::min(p[0].x, p[2].x);
    const double top = std::min(p[0].y, p[2].y);
    rects.push_back({left, top, std::max(p[0].x, p[2].x) - left, std::max(p[0].y, p[2].y) - top});
  }
  return rects;
}

PixelBox touchedPixels(const std::vector<RectF>& rects, const PixelBox& within) {
  if (rects.empty() || within.isEmpty()) return {};
  double left = rects.front().minX(), top = rects.front().minY(), right = rects.front().maxX(), bottom = rects.front().maxY();
  for (const RectF& rect : rects) {
    left = std::min(left, rect.minX());
    top = std::min(top, rect.minY());
    right = std::max(right, rect.maxX());
    bottom = std::max(bottom, rect.maxY());
  }
  // Clamping before the cast keeps far-off coordinates within the integer range. A rectangle from
  // 1.2 to 3.5 across, in a window from 0 to 10, gives x 1 and width 3.
  const auto whole = [](double value, double low, double high) { return static_cast<std::int64_t>(std::clamp(value, low, high)); };
  const auto x0 = static_cast<double>(within.x), y0 = static_cast<double>(within.y);
  const auto x1 = static_cast<double>(within.x + within.width), y1 = static_cast<double>(within.y + within.height);
  const std::int64_t fromX = whole(std::floor(left), x0, x1), toX = whole(std::ceil(right), x0, x1);
  const std::int64_t fromY = whole(std::floor(top), y0, y1), toY = whole(std::ceil(bottom), y0, y1);
  // Rectangles wholly to one side of the window clamp both ends to the same border and end here.
  if (toX <= fromX || toY <= fromY) return {};
  return {fromX, fromY, toX - fromX, toY - fromY};
}

namespace {

// Adds `height` times the share of each pixel that the span [from, to) covers to the row, whose
// first pixel starts at `origin`; the span lies within the row.
void addSpan(float* row, double origin, double from, double to, double height) {
  // With origin 10, a span from 10.25 to 12.5 and height 0.5 add 0.375 to pixel 0, 0.5 to pixel 1
  // and 0.25 to pixel 2.
  const double firstEdge = std::floor(from);
  const double lastEdge = std::floor(to);
  const auto first = static_cast<std::size_t>(firstEdge - origin);
  const auto last = static_cast<std::size_t>(lastEdge - origin);
  if (first == last) {
    row[first] += static_cast<float>(height * (to - from));
    return;
  }
  row[first] += static_cast<float>(height * (firstEdge + 1 - from));
  const auto full = static_cast<float>(height);
  for (std::size_t x = first + 1; x < last; ++x) row[x] += full;
  // A span ending exactly on a pixel edge has `last` one past its final pixel, which at the row's
  // right end lies outside the row; the test prevents that write.
  if (to > lastEdge) row[last] += static_cast<float>(height * (to - lastEdge));
}

}  // namespace

std::vector<float> unionCoverage(const std::vector<RectF>& rects, const PixelBox& box) {
  if (box.isEmpty()) return {};
  const auto width = static_cast<std::size_t>(box.width);
  const auto height = static_cast<std::size_t>(box.height);
  std::vector<float> coverage(width * height, 0.0f);
  const auto left = static_cast<double>(box.x), right = static_cast<double>(box.x + box.width);
  const auto top = static_cast<double>(box.y), bottom = static_cast<double>(box.y + box.height);

  // Each rectangle in every pixel row it reaches.
  std::vector<std::vector<std::size_t>> byRow(height);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RectF& rect = rects[i];
    // Rectangles that miss the box or only touch its border are skipped. This also keeps the row
    // numbers below from going negative before they are cast to an unsigned type.
    if (!(rect.maxX() > left && rect.minX() < right && rect.maxY() > top && rect.minY() < bottom)) continue;
    const auto from = static_cast<std::size_t>(std::max(std::floor(rect.minY()), top) - top);
    const auto to = static_cast<std::size_t>(std::min(std::ceil(rect.maxY()), bottom) - top);
    for (std::size_t y = from; y < to; ++y) byRow[y].push_back(i);
  }

  std::vector<double> edges;
  std::vector<std::pair<double, double>> spans;
  for (std::size_t y = 0; y < height; ++y) {
    const std::vector<std::size_t>& reaching = byRow[y];
    if (reaching.empty()) continue;
    const double rowTop = top + static_cast<double>(y);
    const double rowBottom = rowTop + 1;
    // The row falls into bands between the rectangles' edges inside it; within a band each
    // rectangle covers all of it or none, so the band's coverage is the length of the union of
    // the covering rectangles' spans.
    edges.assign({rowTop, rowBottom});
    // Only edges strictly inside the row split it. A rectangle starting a quarter of the way down
    // gives bands of 0.25 and 0.75, and only the second receives its coverage.
    for (const std::size_t i : reaching) {
      if (rects[i].minY() > rowTop && rects[i].minY() < rowBottom) edges.push_back(rects[i].minY());
      if (rects[i].maxY() > rowTop && rects[i].maxY() < rowBottom) edges.push_back(rects[i].maxY());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    float* row = coverage.data() + y * width;
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
      const double bandTop = edges[band];
      const double bandBottom = edges[band + 1];
      spans.clear();
      for (const std::size_t i : reaching) {
        const RectF& rect = rects[i];
        if (rect.minY() <= bandTop && rect.maxY() >= bandBottom)
          spans.emplace_back(std::max(rect.minX(), left), std::min(rect.maxX(), right));
      }
      if (spans.empty()) continue;
      // The merge below compares a span with the current run only, so the spans have to be in
      // order of their left ends.
      if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
      // Spans that overlap or touch are one: where two cells meet, the pixel is whole.
      std::pair<double, double> run = spans.front();
      // The loop takes one turn past the last span to write out the final run. Spans 0–1, 1–2 and
      // 3–4 become the runs 0–2 and 3–4.
      for (std::size_t s = 1; s <= spans.size(); ++s) {
        if (s < spans.size() && spans[s].first <= run.second) {
          run.second = std::max(run.second, spans[s].second);
          continue;
        }
        if (run.second > run.first) addSpan(row, left, run.first, run.second, bandBottom - bandTop);
        if (s < spans.size()) run = spans[s];
      }
    }
  }
  // Adding up bands and runs in float can end slightly above 1.
  for (float& share : coverage) share = std::clamp(share, 0.0f, 1.0f);
  return coverage;
}

}  // namespace kadrill::RectCoverage
