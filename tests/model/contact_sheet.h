#pragma once
// A contact sheet of glyphs for looking at letterforms: each glyph's ink cells as black squares,
// the cells its filled paths cover in grey, on a light cell of the glyph's grid with the baseline
// row marked. Glyphs run left to right in lines of a fixed count; each set starts a new line.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "platform/codec.h"

namespace kadrill::testing {

struct ContactSheetSet {
  PixelFontDocument document;      // gives the grid size and the baseline
  std::vector<std::string> order;  // the glyph keys to show, in order
};

inline bool insideFilledPath(const GlyphPath& path, double px, double py) {
  if (!path.closed || !path.filled || path.points.size() < 3) return false;
  bool inside = false;
  const auto& p = path.points;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const double xi = static_cast<double>(p[i].x), yi = static_cast<double>(p[i].y);
    const double xj = static_cast<double>(p[j].x), yj = static_cast<double>(p[j].y);
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

inline Codec::RgbaImage contactSheet(const std::vector<ContactSheetSet>& sets, int perLine = 16, int scale = 6) {
  int cellW = 0, cellH = 0, lines = 0;
  for (const auto& set : sets) {
    cellW = std::max<int>(cellW, static_cast<int>(set.document.gridWidth));
    cellH = std::max<int>(cellH, static_cast<int>(set.document.gridHeight));
    lines += static_cast<int>((set.order.size() + perLine - 1) / perLine);
  }
  const int pad = 2 * scale;
  const int boxW = cellW * scale + pad, boxH = cellH * scale + pad;
  Codec::RgbaImage image;
  image.width = perLine * boxW + pad;
  image.height = lines * boxH + pad;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
  auto fill = [&](int x0, int y0, int w, int h, std::uint8_t shade) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        auto* px = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
        px[0] = px[1] = px[2] = shade;
        px[3] = 255;
      }
  };
  int line = 0;
  for (const auto& set : sets) {
    const auto& doc = set.document;
    const std::int64_t baseline = doc.gridHeight - doc.descenderRows - 1;
    for (std::size_t i = 0; i < set.order.size(); ++i) {
      const int ox = pad + static_cast<int>(i % perLine) * boxW;
      const int oy = pad + (line + static_cast<int>(i / perLine)) * boxH;
      const PixelGrid grid = doc.glyph(set.order[i]);
      for (std::int64_t y = 0; y < grid.height; ++y)
        for (std::int64_t x = 0; x < grid.width; ++x) {
          std::uint8_t shade = y == baseline ? 222 : 240;
          const double cx = static_cast<double>(x) + 0.5, cy = static_cast<double>(y) + 0.5;
          for (const auto& path : grid.paths)
            if (insideFilledPath(path, cx, cy)) shade = 110;
          if (grid.isInk(x, y)) shade = 0;
          fill(ox + static_cast<int>(x) * scale, oy + static_cast<int>(y) * scale, scale - 1, scale - 1, shade);
        }
    }
    line += static_cast<int>((set.order.size() + perLine - 1) / perLine);
  }
  return image;
}

}  // namespace kadrill::testing
