// The text preview, the glyph thumbnail and the specimen line: where each puts its lines or its
// glyph, at what scale, and what it draws through the line drawing and the path caches.

#include "render/text_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/pixel_text_renderer.h"
#include "render/render_caches.h"

namespace kadrill {

namespace {

double lastOffset(const std::vector<std::int64_t>& offsets) { return offsets.empty() ? 0.0 : static_cast<double>(offsets.back()); }

double entry(const std::vector<std::int64_t>& values, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(values.size())) return 0;
  return static_cast<double>(values[static_cast<std::size_t>(index)]);
}

double shiftAt(const std::vector<double>& shifts, std::int64_t boundary) {
  if (boundary < 0 || boundary >= static_cast<std::int64_t>(shifts.size())) return 0;
  return shifts[static_cast<std::size_t>(boundary)];
}

bool usable(double value) { return std::isfinite(value) && value > 0; }

// The measured text's width, summed as lineWidth sums it: the advances, and apart from them the kerning.
double widthOf(const PixelTextRenderer::CharacterWidths& widths) {
  double advances = 0;
  std::int64_t kerning = 0;
  for (std::size_t i = 0; i < widths.advances.size(); ++i) {
    advances += widths.advances[i];
    if (i > 0) kerning += widths.kerning[i];
  }
  return advances + static_cast<double>(kerning) * 100 * 0.25;
}

// The length of the newline sequence at the byte, 0 when none starts there.
std::size_t newlineLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  if (byte(i) >= 0x0A && byte(i) <= 0x0D) return 1;
  if (byte(i) == 0xC2 && byte(i + 1) == 0x85) return 2;
  if (byte(i) == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) return 3;
  return 0;
}

}  // namespace

std::vector<std::string> PixelTextPreview::lines(const std::string& text) {
  std::vector<std::string> result(1);
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = newlineLength(text, i)) {
      result.emplace_back();
      i += length;
    } else {
      result.back().push_back(text[i]);
      ++i;
    }
  }
  return result;
}

void PixelTextPreview::draw(DisplayList& list, double width, double height) const {
  const std::vector<std::string> textLines = lines(text);
  const double coverage = font.coverage(weight);
  std::vector<double> widths;
  widths.reserve(textLines.size());
  for (const std::string& line : textLines) widths.push_back(PixelTextRenderer::lineWidth(line, font));
  const double widest = widths.empty() ? 1.0 : *std::max_element(widths.begin(), widths.end());
  const double rowsHeight = lastOffset(GridMetrics::axisLayout(font.rowWeights, font.rowGaps, PixelTextRenderer::unitsPerCell).offsets);
  const double lineHeight = rowsHeight + 100;
  const double block = static_cast<double>(textLines.size()) * lineHeight;
  if (!(widest > 0) || !(block >= 1)) return;
  const double scale = std::min(height / block, width / std::max(1.0, widest));
  if (!usable(scale)) return;
  double y = (height - block * scale) / 2;
  for (std::size_t i = 0; i < textLines.size(); ++i) {
    const double lineWidth = widths[i] * scale;
    double x = 0;
    if (alignment == HorizontalAlignment::center) x = (width - lineWidth) / 2;
    if (alignment == HorizontalAlignment::trailing) x = width - lineWidth;
    PixelTextRenderer::drawLine(textLines[i], font, list, color, x, y, scale, coverage);
    y += lineHeight * scale;
  }
}

std::optional<GlyphThumbnail::Layout> GlyphThumbnail::layout(double width, double height) const {
  Layout result;
  result.metrics = PixelTextRenderer::screenMetrics(font);
  const double gridW = lastOffset(result.metrics.columnOffsets);
  const double gridH = lastOffset(result.metrics.rowOffsets);
  const PixelFontDocument::ShiftExtents room = font.rowShiftExtents();
  const double totalW = gridW + room.total * 100;
  result.scale = std::min(height / gridH, width / totalW);
  if (!usable(result.scale)) return std::nullopt;
  result.x0 = (width - totalW * result.scale) / 2 + room.left * 100 * result.scale;
  result.y0 = (height - gridH * result.scale) / 2;
  return result;
}

void GlyphThumbnail::draw(DisplayList& list, double width, double height) const {
  const std::optional<Layout> at = layout(width, height);
  if (!at) return;
  const Affine2D place = Affine2D::translation(at->x0, at->y0);
  SilhouetteCache& silhouettes = SilhouetteCache::shared();
  const auto body = [&](const PixelGrid& cells, const RenderColor& colour) {
    if (auto path = silhouettes.silhouetteForThumbnail(cells, font, at->scale)) {
      list.fill(path->transformed(place), colour);
    } else {
      fillCells(list, cells, colour, *at);
    }
  };
  // The glyph's own colours decide, as a line of text draws them: a thumbnail may be given the
  // font's settings without its other glyphs, where the font as a whole would not read as coloured.
  if (!font.palette.empty() && !grid.colors.empty()) {
    for (const std::int64_t slot : grid.usedColorSlots()) body(grid.layer(slot), PixelTextRenderer::slotColor(font, slot, color));
  } else {
    body(grid, color);
  }
  if (auto paths = PathOutlineCache::shared().outline(grid, font, at->scale, 0)) list.fill(paths->transformed(place), color);
}

void GlyphThumbnail::fillCells(DisplayList& list, const PixelGrid& cells, const RenderColor& colour, const Layout& at) const {
  const GridMetrics& m = at.metrics;
  const double s = at.scale;
  const double c = font.pixelCoverage;
  const double b = std::clamp(font.coverageBalance, -0.35, 0.35);
  const double covX = c * (1 + b);
  const double covY = c * (1 - b);
  const bool squarePlain = PixelTextRenderer::plainCellIsSquare(font);
  const bool anyShift = std::any_of(font.rowBoundaryShifts.begin(), font.rowBoundaryShifts.end(), [](double v) { return v != 0; });
  const bool withCuts = !cells.cuts.empty();
  const double cut = withCuts ? static_cast<double>(font.cutWidthUnits(PixelTextRenderer::unitsPerCell)) * s : 0;
  const std::vector<bool> covered = cells.regionCoverage();
  const auto isCovered = [&](std::int64_t x, std::int64_t y) {
    const auto index = static_cast<std::size_t>(y * cells.width + x);
    return index < covered.size() && covered[index];
  };
  // Half the cut where the neighbour across the edge is full on the facing side, else all of it.
  const auto inset = [&](bool present, std::int64_t x, std::int64_t y, CellSide side) {
    if (!present) return 0.0;
    return cells.regionSideIsFull(x, y, side) ? cut / 2 : cut;
  };

  RenderPath accumulated;
  accumulated.reserve(5 * PixelTextRenderer::inkRuns(cells));
  const std::int64_t columns =
      std::min<std::int64_t>({cells.width, PixelGrid::keyStride, static_cast<std::int64_t>(m.columnInkWidths.size())});
  const std::int64_t rows = std::min<std::int64_t>(cells.height, static_cast<std::int64_t>(m.rowInkHeights.size()));
  for (std::int64_t y = 0; y < rows; ++y) {
    RenderPath rowPath;
    Affine2D shear;
    if (anyShift) {
      const double s0 = shiftAt(font.rowBoundaryShifts, y);
      const double s1 = shiftAt(font.rowBoundaryShifts, y + 1);
      if (s0 != 0 || s1 != 0) {
        const double yTop = at.y0 + entry(m.rowOffsets, y) * s;
        const double span = entry(m.rowInkHeights, y) * s;
        const double k = span > 0 ? (s1 - s0) * 100 * s / span : 0;
        // (px, py) → (px + s0 × 100 × s + k × (py − yTop), py)
        shear = Affine2D{1, 0, k, 1, s0 * 100 * s - k * yTop, 0};
      }
    }
    // An unsheared row's plain cells go straight into the glyph's path, not through a path of
    // their own.
    RenderPath& plainCells = shear.isIdentity() ? accumulated : rowPath;
    const double inkHeight = entry(m.rowInkHeights, y);
    const double insetY = (1 - covY) * inkHeight / 2;
    const double bandTop = at.y0 + (entry(m.rowOffsets, y) + insetY) * s;
    const double bandHeight = (inkHeight - 2 * insetY) * s;
    // A large glyph's thumbnail fills a fraction of its cells' rectangles.
    std::optional<RectF> run;
    const auto endRun = [&plainCells, &run] {
      if (run) plainCells.addRect(*run);
      run.reset();
    };
    for (std::int64_t x = 0; x < columns; ++x) {
      if (!cells.isInk(x, y) || isCovered(x, y)) {
        endRun();
        continue;
      }
      const double inkWidth = entry(m.columnInkWidths, x);
      const double insetX = (1 - covX) * inkWidth / 2;
      RectF rect{at.x0 + (entry(m.columnOffsets, x) + insetX) * s, bandTop, (inkWidth - 2 * insetX) * s, bandHeight};
      if (withCuts) {
        const PixelCuts own = cells.effectiveCuts(x, y);
        const PixelCuts right = cells.effectiveCuts(x + 1, y);
        const PixelCuts below = cells.effectiveCuts(x, y + 1);
        const double left = inset(own.contains(PixelCuts::left), x - 1, y, CellSide::right);
        const double rightInset = inset(right.contains(PixelCuts::left), x + 1, y, CellSide::left);
        const double top = inset(own.contains(PixelCuts::top), x, y - 1, CellSide::bottom);
        const double bottom = inset(below.contains(PixelCuts::top), x, y + 1, CellSide::top);
        rect = RectF{rect.x + left, rect.y + top, rect.width - left - rightInset, rect.height - top - bottom};
      }
      const std::uint8_t style = cells.style(x, y).rawValue;
      if (style == 0 && squarePlain) {
        PixelTextRenderer::extendRun(run, rect, plainCells);
      } else {
        endRun();
        list.fill(PixelTextRenderer::cellShapePath(font, style, rect, shear), colour);
      }
    }
    endRun();
    if (!rowPath.isEmpty()) accumulated.addPath(rowPath.transformed(shear));
  }
  for (const ShapeRegion& region : cells.regions) {
    if (auto path = RegionPathCache::shared().regionPath(region, cells, font, s, covX, covY, m)) {
      accumulated.addPath(path->transformed(Affine2D::translation(at.x0, at.y0)));
    }
  }
  if (!accumulated.isEmpty()) list.fill(std::move(accumulated), colour);
}

std::optional<SpecimenLine::Layout> SpecimenLine::layout(double width) const {
  return layoutFor(width, PixelTextRenderer::lineWidth(text, font));
}

std::optional<SpecimenLine::Layout> SpecimenLine::layoutFor(double width, double lineWidth) const {
  const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, PixelTextRenderer::unitsPerCell);
  const double rowsHeight = lastOffset(rows.offsets);
  if (!(rowsHeight > 0)) return std::nullopt;
  Layout result;
  const double stretch = widthPercent / 100;
  // A condensed line is fitted as if it were not condensed.
  result.fittedWidth = std::max(1.0, lineWidth) * std::max(1.0, stretch);
  const double sizeScale = sizePt / rowsHeight;
  result.scale = fit == Fit::size ? sizeScale : std::min(width / result.fittedWidth, sizeScale);
  const std::int64_t baselineRow = font.gridHeight - font.descenderRows - 1;
  const double baseUnits = baselineRow < 0 ? entry(rows.offsets, 0) : entry(rows.offsets, baselineRow) + entry(rows.inkSizes, baselineRow);
  result.baselineY = baseUnits * result.scale;
  if (result.fittedWidth * result.scale > width) result.fade = std::min(std::max(1.4 * sizePt, 28.0), 0.22 * width);
  return result;
}

template <typename Start>
void SpecimenLine::breakLines(const PixelTextRenderer::CharacterWidths& widths, double width, const Start& start) const {
  const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, PixelTextRenderer::unitsPerCell);
  const double rowsHeight = lastOffset(rows.offsets);
  if (!(rowsHeight > 0)) return;
  // A line fits when layout keeps it at its size without a fade: its fitted width at the size's
  // scale within the width. The hair of room left keeps rounding from shrinking a full line.
  const double sizeScale = sizePt / rowsHeight;
  if (!usable(sizeScale)) return;
  const double stretch = std::max(1.0, widthPercent / 100);
  const double room = width * (1 - 1e-9);
  const auto fits = [&](double advances, std::int64_t kerning) {
    return std::max(1.0, advances + static_cast<double>(kerning) * 100 * 0.25) * stretch * sizeScale <= room;
  };
  // Summed as lineWidth sums a line: the advances, and apart from them the kerning.
  double advances = 0;
  std::int64_t kerning = 0;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < widths.advances.size(); ++i) {
    const bool first = i == lineStart;
    if (!first && !fits(advances + widths.advances[i], kerning + widths.kerning[i])) {
      if (!start(i)) return;
      lineStart = i;
      advances = widths.advances[i];
      kerning = 0;
      continue;
    }
    advances += widths.advances[i];
    if (!first) kerning += widths.kerning[i];
  }
}

std::vector<std::size_t> SpecimenLine::lineStarts(const PixelTextRenderer::CharacterWidths& widths, double width) const {
  std::vector<std::size_t> starts{0};
  breakLines(widths, width, [&](std::size_t i) {
    starts.push_back(i);
    return true;
  });
  return starts;
}

std::size_t SpecimenLine::lineCount(const PixelTextRenderer::CharacterWidths& widths, double width, std::size_t limit) const {
  std::size_t count = 1;
  breakLines(widths, width, [&](std::size_t) { return ++count < limit; });
  return count;
}

std::string_view SpecimenLine::shownText(const Layout& at, double width, double height,
                                         const PixelTextRenderer::CharacterWidths& widths) const {
  const double stretch = widthPercent / 100;
  const double lean = std::abs(std::tan(slantDegrees * std::numbers::pi / 180)) * std::max(height, sizePt);
  // How far along the line, before stretch and slant, a character may start and still show: the
  // width, what the slant moves in at the top or bottom, and two sizes for ink past an advance.
  const double reach = (width / stretch + lean + 2 * sizePt) / at.scale;
  if (!(stretch > 0) || !std::isfinite(reach)) return text;
  // The pen's place before each character, as lineWidth sums it: the advances, and apart from
  // them the kerning.
  double advances = 0;
  std::int64_t kerning = 0;
  for (std::size_t i = 0; i < widths.advances.size(); ++i) {
    kerning += widths.kerning[i];
    if (advances + static_cast<double>(kerning) * 100 * 0.25 > reach) return std::string_view(text).substr(0, widths.starts[i]);
    advances += widths.advances[i];
  }
  return text;
}

void SpecimenLine::draw(DisplayList& list, double width, double height) const {
  // Measured once, for the layout and, where the line runs past the width, for where it is cut.
  const PixelTextRenderer::CharacterWidths widths = PixelTextRenderer::characterWidths(text, font);
  const std::optional<Layout> at = layoutFor(width, widthOf(widths));
  if (!at || !usable(at->scale)) return;
  const bool fading = at->fade.has_value() && width > 0;
  if (fading) {
    const RenderColor opaque{0, 0, 0, 1};
    const RenderColor clear{0, 0, 0, 0};
    list.beginGradientClip({RectF{0, 0, width, height},
                            PointF{0, 0},
                            PointF{width, 0},
                            {GradientStop{0, opaque}, GradientStop{1 - *at->fade / width, opaque}, GradientStop{1, clear}}});
  }
  const double stretch = widthPercent / 100;
  const double t = std::tan(-slantDegrees * std::numbers::pi / 180);
  // Scale by (stretch, 1), then shear about the baseline: (x, y) lands at
  // (stretch × (x − t × (y − baseline)), y).
  list.pushTransform(Affine2D{stretch, 0, -t * stretch, 1, stretch * at->baselineY * t, 0});
  const std::string_view shown = fading ? shownText(*at, width, height, widths) : std::string_view(text);
  PixelTextRenderer::drawLine(shown, font, list, color, 0, 0, at->scale, font.coverage(weight));
  list.popTransform();
  if (fading) list.endGradientClip();
}

}  // namespace kadrill
