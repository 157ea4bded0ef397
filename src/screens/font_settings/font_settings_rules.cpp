/*
 * Supplies the font settings screen with its section list, texts, limits and preview geometry, and
 * writes its edits back. The texts are built from the values or the document passed in and change
 * nothing. The setters work through a Binding: they get a copy of the document, change it and set
 * the whole copy, and two of them read it again between two writes. The grid shape preview is
 * computed as plain line coordinates, and the block editor's model maps pointer positions to
 * cells, keeping the value of the current drag between calls.
 */
#include "screens/font_settings/font_settings_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/font_version_store.h"
#include "model/grid_metrics.h"
#include "screens/font_settings/palette_section.h"

namespace kadrill::font_settings {

namespace {

std::string integerText(std::int64_t value) { return std::to_string(value); }

// Rounds halves away from zero; values beyond the integer range (never in a repaired document)
// are held at its ends instead of overflowing.
std::int64_t roundedInteger(double value) {
  // Has to come first: NaN fails both comparisons below and would reach the cast, where converting
  // it is undefined.
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // The bound lies a little below 2^63, about 9.223e18, so whatever passes both tests fits the
  // integer type. INT64_MAX itself would not do as the bound, because it rounds up to 2^63 as a
  // double.
  if (rounded >= 9.2e18) return INT64_MAX;
  if (rounded <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(rounded);
}

std::string number(double value) { return FontVersionStore::formatNumber(value); }

// An empty list counts as all ones, so a font without weights passes for even.
bool allOnes(const std::vector<std::int64_t>& weights) {
  return std::all_of(weights.begin(), weights.end(), [](std::int64_t w) { return w == 1; });
}

std::int64_t countAboveOne(const std::vector<std::int64_t>& weights) {
  return std::count_if(weights.begin(), weights.end(), [](std::int64_t w) { return w > 1; });
}

}  // namespace

// The order of the list is fixed, and only the paths section is conditional: it appears between
// pixel shape and colour once the font has paths.
std::vector<Section> visibleSections(const PixelFontDocument& font) {
  std::vector<Section> sections = {Section::name, Section::grid, Section::gridShape, Section::metrics, Section::pixelShape};
  if (font.hasPaths()) sections.push_back(Section::paths);
  for (Section s : {Section::colour, Section::tilt, Section::gaps, Section::coverage, Section::widthSlant, Section::credits}) {
    sections.push_back(s);
  }
  return sections;
}

std::string sectionHeader(Section section) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new section here. The return after the switch covers values outside the enumeration.
  switch (section) {
    case Section::name:
      return "Name";
    case Section::grid:
      return "Grid";
    case Section::gridShape:
      return "Grid shape";
    case Section::metrics:
      return "Metrics";
    case Section::pixelShape:
      return "Pixel shape";
    case Section::paths:
      return "Paths";
    case Section::colour:
      return "Colour";
    case Section::tilt:
      return "Tilt";
    case Section::gaps:
      return "Gaps";
    case Section::coverage:
      return "Pixel coverage";
    case Section::widthSlant:
      return "Width & slant";
    case Section::credits:
      return "Credits";
  }
  return {};
}

// An empty string means the section has no footer, as for name and metrics. Only the pixel shape
// and width and slant texts depend on the font.
std::string sectionFooter(Section section, const PixelFontDocument& font) {
  switch (section) {
    case Section::grid:
      return "Changes shift every glyph, anchored to the baseline. Pixels that fall outside are lost.";
    case Section::gridShape:
      return "Columns and rows can be adjusted right on the letter in the glyph editor with “Stretch grid”: dragging changes the "
             "width or height, and every glyph shares the same grid.";
    case Section::pixelShape:
      return pixelShapeFooter(font);
    case Section::paths:
      return "A path runs over grid intersections, across the cells instead of filling them; closed and filled it becomes an "
             "area, so its edges can run diagonally where no cell can.\n\n"
             "The weight set here applies to every open path in the font — a filled area does not use it. Rounding, chamfer and "
             "outline from the pixel shape section apply to paths as well.\n\n"
             "Paths are not merged with the cells: where a path meets a cell there is no shared corner. Draw them with the path "
             "tool, or set them from the command line and over MCP.";
    case Section::tilt:
      return "Shifts the horizontal grid lines against each other, in quarter cells. The cells between them become trapezoids — "
             "the rows lean instead of stepping. Because neighbouring rows share a line, the area stays unbroken.\n\n"
             "Steadily rising values give genuinely slanted stems, alternating ones a zigzag, curved ones a bellied stroke.\n\n"
             "The tilt applies font-wide and leaves the drawing untouched. Tilted fonts are always merged on export.";
    case Section::gaps:
      return "Puts open space between the cells, in quarter cells. A gap does not sit inside a cell but on a grid line: the ink "
             "of one cell ends before it, the ink of the next begins after it.\n\n"
             "That lets you split stems or build segment displays without touching the drawing — the grid keeps its cell count. "
             "The outermost lines act as a margin: horizontally as extra sidebearing, vertically as air above and below the "
             "image.\n\n"
             "Fonts with gaps are always merged on export; separated cells no longer share an edge.\n\n"
             "The cut width applies to the cuts you set with the scissors in the glyph editor. A cut pushes nothing apart: it "
             "slits two cells open and the glyph keeps its measurements.";
    case Section::coverage:
      return "Coverage below 100 % opens gaps between the pixels; above it they merge. Light and Heavy define the ends of the "
             "weight axis in a variable font.\n\n"
             "The balance spreads the coverage unevenly across the axes: to the right, horizontal neighbours flow together while "
             "vertical ones stay apart — the make-up of ticker type and segment displays. With a balance set, the export stamps "
             "instead of connecting.";
    case Section::widthSlant:
      return widthSlantFooter(font);
    case Section::credits:
      return "Goes into the exported file and shows up wherever a font is inspected — the system's font list, a foundry's "
             "validator, a client's asset list. Empty fields are left out rather than written blank; only the copyright falls "
             "back to a Kadrill Lab notice, because some tools expect that field to exist.";
    case Section::colour:
      return paletteFooter();
    case Section::name:
    case Section::metrics:
      return {};
  }
  return {};
}

void alignCoverageRange(const Binding& font) {
  PixelFontDocument document = font.get();
  document.coverageMin = std::min(document.pixelCoverage, document.coverageMin);
  font.set(document);
  // Read again after the first write, so that anything the binding adjusted while storing the
  // minimum is carried into the second write and not overwritten by the older copy.
  document = font.get();
  if (document.coverageMax <= document.pixelCoverage) document.coverageMax = document.pixelCoverage;
  font.set(document);
}

std::string gridWidthLabel(std::int64_t value) { return "Width: " + integerText(value) + " cells"; }
std::string gridHeightLabel(std::int64_t value) { return "Height: " + integerText(value) + " cells"; }
std::string descenderLabel(std::int64_t value) { return "Descenders: " + integerText(value) + " rows"; }
std::string spaceLabel(std::int64_t value) { return "Space: " + integerText(value) + " cells"; }

// Leaves at least two rows above the descenders: a height of 16 allows 14. Grids of two rows or
// fewer allow 0, never a negative limit.
std::int64_t descenderMaximum(const PixelFontDocument& font) { return std::max<std::int64_t>(0, font.gridHeight - 2); }

void setGridWidth(const Binding& font, std::int64_t width) {
  PixelFontDocument document = font.get();
  // Width, height and descenders are set by one call, so each of the three setters passes the
  // other two back as they are. The document's method does the resizing; assigning the field alone
  // would bypass it.
  document.setGridSize(width, document.gridHeight, document.descenderRows);
  font.set(document);
}

void setGridHeight(const Binding& font, std::int64_t height) {
  PixelFontDocument document = font.get();
  document.setGridSize(document.gridWidth, height, document.descenderRows);
  font.set(document);
}

void setDescenderRows(const Binding& font, std::int64_t rows) {
  PixelFontDocument document = font.get();
  document.setGridSize(document.gridWidth, document.gridHeight, rows);
  font.set(document);
}

// Sums up the weights in one line. An 8 × 12 grid with column weights 2 and 3 and one row weight
// of 2, the others 1, reads "8 × 12 cells · 2 wider columns, 1 taller row".
std::string gridShapeSummaryText(const PixelFontDocument& font) {
  const std::int64_t wider = countAboveOne(font.columnWeights);
  const std::int64_t taller = countAboveOne(font.rowWeights);
  std::string size = integerText(font.gridWidth) + " × " + integerText(font.gridHeight);
  if (wider == 0 && taller == 0) return size + " cells, all the same size";
  std::vector<std::string> phrases;
  if (wider == 1) phrases.push_back("1 wider column");
  if (wider > 1) phrases.push_back(integerText(wider) + " wider columns");
  if (taller > 1) phrases.push_back(integerText(taller) + " taller rows");
  if (taller == 1) phrases.push_back("1 taller row");
  std::string text = size + " cells · ";
  // The separator goes before each phrase but the first. There is at least one phrase here, since
  // the case without any returned above.
  for (std::size_t i = 0; i < phrases.size(); ++i) text += (i ? ", " : "") + phrases[i];
  return text;
}

// One weight other than 1 on either axis is enough. Gaps play no part, so a font with gaps but
// even weights has nothing to reset.
bool canResetToEven(const PixelFontDocument& font) { return !(allOnes(font.columnWeights) && allOnes(font.rowWeights)); }

void resetToEven(const Binding& font) {
  PixelFontDocument document = font.get();
  document.resetToEven();
  font.set(document);
}

std::string pixelShapeLabel(PixelShapeKind kind) { return std::string(pixelShapeKindTitle(kind)); }

std::string pixelShapeFooter(const PixelFontDocument& font) {
  // Custom blocks are stamped, so the advice on corners and outlines that follows for the other
  // shapes would not apply to them.
  if (font.pixelShape == PixelShapeKind::custom) {
    return "The block shape is stamped into every pixel on export. Connected paths are only possible with square, rounded or "
           "circle.\n\nGlyph corners have no effect on custom blocks.";
  }
  return "The pixel shape applies per cell. Glyph corners, by contrast, work on the merged shape of the whole glyph — square "
         "pixels with a softly rounded or chamfered outline are therefore possible. They affect inner and outer corners alike "
         "and limit themselves on short edges, because neighbouring corners share their common edge.\n\n"
         "The outline punches an inwardly offset copy out of the merged shape, so what remains is a ring — it only makes sense "
         "with connected paths.\n\n"
         "Exported as a variable font, the stroke becomes its own axis: it runs from a hairline up to the width set here.\n\n"
         "Glyphs with per-pixel styles are left untouched.";
}

// Rounding matters because the product is seldom exact: 0.29 times 100 comes out just below 29,
// and cutting it off would show 28 %.
std::string percentText(double value) { return integerText(roundedInteger(value * 100)) + " %"; }

// The factor is 200, not 100, because the percentage is measured against half a cell: a radius of
// 0.25 reads 50 % and 0.5 reads 100 %.
std::string cornerRadiusValueText(const PixelFontDocument& font) { return integerText(roundedInteger(font.cornerRadius * 200)) + " %"; }

std::string cornerSizeValueText(const PixelFontDocument& font) {
  // Only exactly 1 takes the singular; fractions such as 0.5 read "cells".
  return number(font.silhouetteRadius) + (font.silhouetteRadius == 1 ? " cell" : " cells");
}

// The radius alone decides whether corners are on. The stored style may still hold an earlier
// choice while they are off, so it must not be read without this check.
std::optional<SilhouetteStyle> glyphCornerChoice(const PixelFontDocument& font) {
  if (font.silhouetteRadius > 0) return font.silhouetteStyle;
  return std::nullopt;
}

// Switching off clears the radius and leaves the style as it is. Choosing a style keeps a radius
// already set, so going from round to chamfer at 2 cells stays at 2; only a radius of 0 or less
// becomes 1, without which the choice would still read as off.
void setGlyphCornerChoice(const Binding& font, std::optional<SilhouetteStyle> choice) {
  PixelFontDocument document = font.get();
  if (!choice) {
    document.silhouetteRadius = 0;
    font.set(document);
    return;
  }
  document.silhouetteStyle = *choice;
  font.set(document);
  // The second step starts from the stored document, so the radius is judged and written together
  // with whatever the binding kept of the first write.
  document = font.get();
  if (document.silhouetteRadius <= 0) {
    document.silhouetteRadius = 1;
    font.set(document);
  }
}

std::string glyphCornerLabel(std::optional<SilhouetteStyle> choice) {
  if (!choice) return "Off";
  switch (*choice) {
    case SilhouetteStyle::round:
      return "Round";
    case SilhouetteStyle::chamfer:
      return "Chamfer";
    case SilhouetteStyle::softChamfer:
      return "Soft";
  }
  return {};
}

std::string glyphCornersNote(const PixelFontDocument& font) {
  // Needs both conditions: with the other pixel shapes, or with glyph corners on, the general note
  // is shown.
  if (font.silhouetteRadius <= 0 && font.pixelShape == PixelShapeKind::rounded) {
    return "Off: the glyph shape follows the pixel corner radius.";
  }
  return "Rounds or chamfers the corners of the whole glyph shape — not of each pixel.";
}

double effectiveOutlineWidth(const PixelFontDocument& font) {
  const double o = font.outlineWidth;
  if (!(o > 0)) return 0;
  const double cap = 0.45 * std::max(0.1, font.pixelCoverage);
  return o > 0.4 ? std::min(cap, 0.4) : std::min(cap, o);
}

std::string outlineValueText(const PixelFontDocument& font) {
  // Shows the width as set, not the one that takes effect; outlineCapNote tells the user when the
  // two differ.
  if (!(font.outlineWidth > 0)) return "Off";
  return number(font.outlineWidth) + " cells";
}

std::optional<std::string> outlineCapNote(const PixelFontDocument& font) {
  const double effective = effectiveOutlineWidth(font);
  // No note unless the set width exceeds the effective one. A width of 0 or less has an effective
  // width of 0, so it gets none either.
  if (!(font.outlineWidth > effective)) return std::nullopt;
  return "Capped by the pixel coverage: " + number(effective) + " cells take effect.";
}

std::string strokeWidthText(const PixelFontDocument& font) { return number(font.strokeWidth); }

// Counts glyphs and not paths: a glyph with three paths adds one.
std::int64_t glyphsWithPathsCount(const PixelFontDocument& font) {
  return std::count_if(font.glyphs.begin(), font.glyphs.end(), [](const auto& entry) { return !entry.second.paths.empty(); });
}

std::string balanceValueText(const PixelFontDocument& font) {
  // Rounded before its sign is looked at, so 0.004 reads "even" and not "+0 % wider". For a
  // negative balance the word carries the direction and the sign is dropped: -0.25 reads "25 %
  // taller".
  const std::int64_t n = roundedInteger(font.coverageBalance * 100);
  if (n == 0) return "even";
  if (n > 0) return "+" + integerText(n) + " % wider";
  return integerText(-n) + " % taller";
}

std::optional<std::string> balanceNote(const PixelFontDocument& font) {
  // Tests the stored value and not the rounded percentage, so the note appears for a balance too
  // small to show as a number.
  if (font.coverageBalance == 0) return std::nullopt;
  return "Every cell is now drawn on its own: adjoining cells no longer merge, and the file grows about tenfold. With an outline "
         "that means a ring around every cell.";
}

std::string widthNarrowLabel(std::int64_t value) { return "Width narrow: " + integerText(value) + " %"; }
std::string widthWideLabel(std::int64_t value) { return "Width wide: " + integerText(value) + " %"; }
std::string slantLabel(std::int64_t value) { return "Slant max.: " + integerText(value) + "°"; }

std::string widthSlantFooter(const PixelFontDocument& font) {
  // The signs are part of the text, so the field is taken as a magnitude: 12 reads as running from
  // −12° to +12°.
  const std::string degrees = integerText(font.slantMaxDegrees);
  return "Ranges of the width and slant axes in the variable font. The width axis runs from narrow through 100 % to wide; the "
         "slant runs symmetrically from \u2212" +
         degrees + "° (italic) to +" + degrees + "° (backslant).";
}

std::string copyrightPlaceholder(int year) { return "© " + std::to_string(year) + " …"; }

// Lays the grid out in its true proportions, scaled to fit the area and centred in it. The result
// is empty when an axis has no boundaries or no extent, so callers have to cope with no lines at
// all.
GridShapeLines gridShapeLines(const PixelFontDocument& font, double width, double height) {
  // The layout's units per cell. The value drops out again in the scale below; it only has to be
  // large enough for the integer layout to express gaps that are fractions of a cell.
  constexpr std::int64_t unit = 100;
  const GridMetrics::Axis columns = GridMetrics::axisLayout(font.columnWeights, font.columnGaps, unit);
  const GridMetrics::Axis rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, unit);
  GridShapeLines lines;
  // Has to precede the calls to back(), which are undefined on an empty list.
  if (columns.offsets.empty() || rows.offsets.empty()) return lines;
  const double totalWidth = static_cast<double>(columns.offsets.back());
  const double totalHeight = static_cast<double>(rows.offsets.back());
  if (!(totalWidth > 0) || !(totalHeight > 0)) return lines;
  // One scale for both axes keeps cells undistorted. A layout of 200 × 100 in an area of 100 × 100
  // gets a scale of 0.5, fills the width and starts 25 down.
  const double s = std::min(width / totalWidth, height / totalHeight);
  const double ox = (width - totalWidth * s) / 2;
  const double oy = (height - totalHeight * s) / 2;
  // Each boundary: where the previous cell's ink ends and where the next cell starts.
  const auto positions = [](const GridMetrics::Axis& axis, auto&& add) {
    for (std::size_t i = 0; i < axis.offsets.size(); ++i) {
      const std::int64_t b = axis.offsets[i];
      // The first boundary has no cell before it and yields one position. For the others the
      // layout must hold an ink size for each offset but the last. A cell at 100 with 100 of ink,
      // followed by one at 225, gives 200 and 225, the two sides of a gap; without a gap both
      // coincide and one line is added.
      const std::int64_t a = i == 0 ? b : axis.offsets[i - 1] + axis.inkSizes[i - 1];
      add(a);
      if (b != a) add(b);
    }
  };
  positions(columns, [&](std::int64_t p) {
    const double x = ox + static_cast<double>(p) * s;
    // Column boundaries run over the full scaled height, and row boundaries below over the full
    // width, so the lines cross into a closed grid.
    lines.vertical.push_back({x, oy, x, oy + totalHeight * s});
  });
  positions(rows, [&](std::int64_t p) {
    const double y = oy + static_cast<double>(p) * s;
    lines.horizontal.push_back({ox, y, ox + totalWidth * s, y});
  });
  return lines;
}

// The shorter side decides, so the whole block fits even if the canvas is not square: 280 × 300
// gives cells of 35. A side of 0 gives 0, which cellAt answers with no cell.
double BlockEditorModel::cellSize(double width, double height) { return std::min(width, height) / cellsPerSide; }

std::optional<BlockCell> BlockEditorModel::cellAt(const PixelGrid& block, double x, double y, double cellSize) {
  // A canvas without area has no cells; the quotient is checked as a double so that no
  // infinite or out-of-range value is ever converted to an integer.
  if (!(cellSize > 0)) return std::nullopt;
  // Truncation goes toward zero: with cells of 35, x = 100 is 2.86 cells in and lands in column 2.
  const double column = std::trunc(x / cellSize);
  const double row = std::trunc(y / cellSize);
  // The limits come from the block itself and not from cellsPerSide, so the indices fit the grid
  // that was passed in. Written as a negation, the test also rejects NaN.
  if (!(column >= 0 && column < static_cast<double>(block.width))) return std::nullopt;
  if (!(row >= 0 && row < static_cast<double>(block.height))) return std::nullopt;
  return BlockCell{static_cast<std::int64_t>(column), static_cast<std::int64_t>(row)};
}

void BlockEditorModel::paintCell(const std::function<PixelGrid()>& get, const std::function<void(const PixelGrid&)>& set, double x,
                                 double y, double cellSize) {
  // Fetched anew for each point, so a stroke builds on what the previous call stored. A point
  // outside the cells returns before anything is written and leaves the drag's value alone.
  PixelGrid block = get();
  const auto cell = cellAt(block, x, y, cellSize);
  if (!cell) return;
  // The first cell a drag hits settles what the whole drag does: starting on a blank cell draws,
  // starting on ink erases. Later cells take that value instead of flipping, so crossing a cell
  // twice does not undo it.
  if (!dragValue_) dragValue_ = !block.isInk(cell->x, cell->y);
  block.setInk(*dragValue_, cell->x, cell->y);
  set(block);
}

PixelGrid BlockEditorModel::fillPreset() {
  // Relies on a new grid starting blank, as clearPreset does, so that inverting it fills every
  // cell.
  PixelGrid block(cellsPerSide, cellsPerSide);
  block.invert();
  return block;
}

// Shares the grid's default custom block, so a change to that default changes this preset too.
PixelGrid BlockEditorModel::diamondPreset() { return PixelGrid::defaultCustomBlock(); }

PixelGrid BlockEditorModel::clearPreset() { return PixelGrid(cellsPerSide, cellsPerSide); }

}  // namespace kadrill::font_settings
