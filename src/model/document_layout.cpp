// Grid layout and shape settings of a font document: the grid size, weights, row shifts and gaps
// with their presets, conversions to units, guide lines, coverage and the shape signature. (A
// glyph's horizontal ink extent is measured by the outline geometry: geometry/document_path_extent.h.)

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

#include "model/grid_metrics.h"
#include "model/grid_resize.h"
#include "model/pixel_font_document.h"
#include "platform/bits.h"

namespace kadrill {

namespace {

// Rounds half away from zero to an integer, saturating instead of overflowing.
std::int64_t roundToInt(double value) { return Saturating::fromDouble(std::round(value)); }

// To the quarter, halves away from zero; a NaN counts as 0 so that it never reaches a file.
double toQuarter(double value) { return std::isnan(value) ? 0.0 : std::round(value * 4) / 4; }

// Keeps a shift within two cells either way, in quarter steps: 0.3 becomes 0.25, 0.375 becomes
// 0.5, and 3.1 becomes 2.
double clampedShift(double shift) { return std::clamp(toQuarter(shift), -2.0, 2.0); }

double clampedGap(double gap) {
  const double q = toQuarter(gap);
  // Returning a literal 0.0 for everything up to zero also drops the negative zero that rounding a
  // gap such as -0.1 yields.
  return q <= 0 ? 0.0 : std::min(q, 2.0);
}

// Weights stay within 1 to 4, so zero and negative input becomes 1.
std::int64_t clampedWeight(std::int64_t weight) { return weight < 2 ? 1 : std::min<std::int64_t>(weight, 4); }

// An even number of units, at least 2: odd values move one step away from zero.
std::int64_t evenUnits(double unitsPerCell, double width) {
  // With 100 units per cell, a width of 0.25 gives 25 and then 26. Zero and negative widths end up
  // as 2 through the last line.
  std::int64_t v = roundToInt(unitsPerCell * width);
  if (v % 2 != 0) v = v > 0 ? Saturating::add(v, 1) : Saturating::sub(v, 1);
  return v < 3 ? 2 : v;
}

bool validIndex(std::int64_t index, std::size_t size) { return index >= 0 && static_cast<std::uint64_t>(index) < size; }

}  // namespace

// ---- setters

void PixelFontDocument::setGridSize(std::int64_t width, std::int64_t height, std::int64_t descenders) {
  const std::int64_t w = std::clamp(width, minGridWidth, maxGridWidth);
  const std::int64_t h = std::clamp(height, minGridHeight, maxGridHeight);
  // Descenders never take more than all but two of the rows: with a height of 11, a request for 10
  // gives 9.
  const std::int64_t d = std::min(h - 2, std::max<std::int64_t>(0, descenders));
  // Compares the clamped values, so a request that changes nothing keeps the weights, shifts and
  // gaps. Any real change, even of the descenders alone, resets them all below.
  if (w == gridWidth && h == gridHeight && d == descenderRows) return;

  const std::int64_t oldDescenders = descenderRows;
  for (TextKeyedMap<PixelGrid>* map : {&glyphs, &italicGlyphs}) {
    // Glyphs whose ink all falls off go; blank characters, which had none, stay for their advance.
    std::set<std::string> blank;
    // The blank keys must be gathered before the resize; afterwards a glyph that lost its ink
    // looks the same as one that never had any.
    for (const auto& [key, grid] : *map)
      if (grid.isEmpty()) blank.insert(key);
    map->updateEach([&](const std::string&, PixelGrid& grid) { grid = resizedOnBaseline(grid, w, h, oldDescenders, d); });
    map->eraseIf([&blank](const std::string& key, const PixelGrid& grid) { return grid.isEmpty() && !blank.count(key); });
  }
  gridWidth = w;
  gridHeight = h;
  descenderRows = d;
  // These lists are positional, so they restart even at the new size: one weight per column or
  // row, but one shift or gap per boundary, which is one more because both outer edges count.
  columnWeights.assign(static_cast<std::size_t>(w), 1);
  rowWeights.assign(static_cast<std::size_t>(h), 1);
  rowBoundaryShifts.assign(static_cast<std::size_t>(h) + 1, 0.0);
  columnGaps.assign(static_cast<std::size_t>(w) + 1, 0.0);
  rowGaps.assign(static_cast<std::size_t>(h) + 1, 0.0);
  touch();
}

std::int64_t PixelFontDocument::columnWeight(std::int64_t index) const {
  // An index outside the list answers 1, the weight of an even grid.
  return validIndex(index, columnWeights.size()) ? columnWeights[static_cast<std::size_t>(index)] : 1;
}

std::int64_t PixelFontDocument::rowWeight(std::int64_t index) const {
  return validIndex(index, rowWeights.size()) ? rowWeights[static_cast<std::size_t>(index)] : 1;
}

// The weight comes first and the index second, the reverse of the shift and gap setters. Both are
// integers, so swapped arguments compile without complaint. An index outside the list changes
// nothing and skips touch().
void PixelFontDocument::setColumnWeight(std::int64_t weight, std::int64_t index) {
  if (!validIndex(index, columnWeights.size())) return;
  columnWeights[static_cast<std::size_t>(index)] = clampedWeight(weight);
  touch();
}

void PixelFontDocument::setRowWeight(std::int64_t weight, std::int64_t index) {
  if (!validIndex(index, rowWeights.size())) return;
  rowWeights[static_cast<std::size_t>(index)] = clampedWeight(weight);
  touch();
}

void PixelFontDocument::setRowBoundaryShift(std::int64_t index, double shift) {
  if (!validIndex(index, rowBoundaryShifts.size())) return;
  rowBoundaryShifts[static_cast<std::size_t>(index)] = clampedShift(shift);
  touch();
}

// Takes the list at the length given, without fitting it to the grid; rowShiftUnits reads missing
// entries as 0 and ignores surplus ones. The presets below go through here for rounding and
// clamping.
void PixelFontDocument::setRowBoundaryShifts(const std::vector<double>& shifts) {
  rowBoundaryShifts.clear();
  for (double shift : shifts) rowBoundaryShifts.push_back(clampedShift(shift));
  touch();
}

void PixelFontDocument::rampRowShifts(double amount) {
  std::vector<double> shifts;
  // The integer division puts the unshifted boundary at or just above the middle. With 11 rows and
  // an amount of 0.25, boundary 0 gets 1.25, boundary 5 gets 0 and boundary 11 gets -1.5. Steep
  // ramps flatten where they reach 2 or -2.
  for (std::int64_t i = 0; i <= gridHeight; ++i) shifts.push_back(static_cast<double>(gridHeight / 2 - i) * amount);
  setRowBoundaryShifts(shifts);
}

void PixelFontDocument::alternateRowShifts(double amount) {
  std::vector<double> shifts;
  // Odd boundaries move and even ones stay, so the top edge never moves, while the bottom edge
  // does when the height is odd.
  for (std::int64_t i = 0; i <= gridHeight; ++i) shifts.push_back(i % 2 == 1 ? amount : 0.0);
  setRowBoundaryShifts(shifts);
}

void PixelFontDocument::arcRowShifts(double amount) {
  std::vector<double> shifts;
  const double h = static_cast<double>(gridHeight);
  // Half a sine wave from top to bottom, with both ends at 0. With 8 rows and an amount of 1,
  // boundary 4 gets 1 and boundary 2 gets 0.707, stored as 0.75.
  for (std::int64_t i = 0; i <= gridHeight; ++i) shifts.push_back(std::sin(static_cast<double>(i) / h * std::numbers::pi) * amount);
  setRowBoundaryShifts(shifts);
}

void PixelFontDocument::setColumnGap(std::int64_t index, double gap) {
  if (!validIndex(index, columnGaps.size())) return;
  columnGaps[static_cast<std::size_t>(index)] = clampedGap(gap);
  touch();
}

void PixelFontDocument::setRowGap(std::int64_t index, double gap) {
  if (!validIndex(index, rowGaps.size())) return;
  rowGaps[static_cast<std::size_t>(index)] = clampedGap(gap);
  touch();
}

void PixelFontDocument::resetToEven() {
  // A negative count cast to an unsigned size would become enormous, hence the floor at 0.
  const auto count = [](std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); };
  columnWeights.assign(count(gridWidth), 1);
  rowWeights.assign(count(gridHeight), 1);
  rowBoundaryShifts.assign(count(gridHeight) + 1, 0.0);
  columnGaps.assign(count(gridWidth) + 1, 0.0);
  rowGaps.assign(count(gridHeight) + 1, 0.0);
  touch();
}

void PixelFontDocument::setUniformGaps(double amount) {
  const double q = clampedGap(amount);
  // One gap per boundary, with the two outer edges then set back to 0 so that only the space
  // between cells opens up.
  const auto inner = [q](std::int64_t n) {
    std::vector<double> gaps(static_cast<std::size_t>(n) + 1, q);
    gaps.front() = 0;
    gaps.back() = 0;
    return gaps;
  };
  columnGaps = inner(gridWidth);
  rowGaps = inner(gridHeight);
  touch();
}

void PixelFontDocument::setPairedGaps(double amount) {
  const double q = clampedGap(amount);
  const auto paired = [q](std::int64_t n) {
    std::vector<double> gaps;
    // Opens a gap after every second cell and none at the outer edges: 8 columns get gaps at 2, 4
    // and 6. With 11 columns the gap at 10 leaves the last column on its own.
    for (std::int64_t i = 0; i <= n; ++i) gaps.push_back(i % 2 == 0 && i > 0 && i < n ? q : 0.0);
    return gaps;
  };
  columnGaps = paired(gridWidth);
  rowGaps = paired(gridHeight);
  touch();
}

bool PixelFontDocument::hasGaps() const {
  const auto nonZero = [](double gap) { return gap != 0; };
  return std::any_of(columnGaps.begin(), columnGaps.end(), nonZero) || std::any_of(rowGaps.begin(), rowGaps.end(), nonZero);
}

// ---- units

std::vector<std::int64_t> PixelFontDocument::rowShiftUnits(std::int64_t unitsPerCell) const {
  std::vector<std::int64_t> units;
  for (std::int64_t i = 0; i <= gridHeight; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // The result has gridHeight + 1 entries whatever the length of the stored list. A shift of
    // 0.25 at 100 units per cell gives 25.
    units.push_back(at < rowBoundaryShifts.size() ? roundToInt(rowBoundaryShifts[at] * static_cast<double>(unitsPerCell)) : 0);
  }
  return units;
}

PixelFontDocument::ShiftExtents PixelFontDocument::rowShiftExtents() const {
  // This also catches an empty list, for which all_of is true, so the iterators dereferenced below
  // always point at an element.
  if (std::all_of(rowBoundaryShifts.begin(), rowBoundaryShifts.end(), [](double s) { return s == 0; })) return {};
  const auto [lowest, highest] = std::minmax_element(rowBoundaryShifts.begin(), rowBoundaryShifts.end());
  // Both reaches are positive amounts in cells: shifts from -1.5 to 0.5 give 1.5 left, 0.5 right
  // and 2 in total. When all shifts go one way, the other side stays 0.
  const double left = std::max(0.0, -*lowest);
  const double right = std::max(0.0, *highest);
  return {left, right, left + right};
}

std::int64_t PixelFontDocument::strokeWidthUnits(std::int64_t unitsPerCell) const {
  return evenUnits(static_cast<double>(unitsPerCell), strokeWidth);
}

std::int64_t PixelFontDocument::cutWidthUnits(std::int64_t unitsPerCell) const {
  return evenUnits(static_cast<double>(unitsPerCell), cutWidth);
}

std::int64_t PixelFontDocument::leftBearingUnits(std::string_view key) const {
  auto found = leftBearingQuarters.find(std::string(key));
  // Bearings are stored as whole quarters, each worth a fixed 25 units, so -3 gives -75; a key
  // without an entry gives 0. The key is looked up as passed.
  return found == leftBearingQuarters.end() ? 0 : Saturating::mul(found->second, 25);
}

std::int64_t PixelFontDocument::rightBearingUnits(std::string_view key) const {
  auto found = rightBearingQuarters.find(std::string(key));
  return found == rightBearingQuarters.end() ? 0 : Saturating::mul(found->second, 25);
}

// ---- guides, coverage, signature

std::vector<PixelFontDocument::MetricLine> PixelFontDocument::metricLines() const {
  std::vector<MetricLine> lines;
  // The boundary between the last row above the baseline and the first descender row: 9 for 11
  // rows with 2 descenders.
  const std::int64_t baselineEdge = gridHeight - descenderRows;
  for (const char* source : {"x", "H"}) {
    auto found = glyphs.find(source);
    if (found == glyphs.end()) continue;
    const std::optional<InkBounds> bounds = found->second.inkBounds();
    // Ink that starts right at the baseline edge would put the guide on the baseline itself, so it
    // is left out.
    if (bounds && bounds->minY != baselineEdge) lines.push_back({source, bounds->minY, false});
  }
  if (auto found = glyphs.find("p"); found != glyphs.end()) {
    const std::optional<InkBounds> bounds = found->second.inkBounds();
    // Only a p that reaches into the descender rows gives a line. maxY is the last inked row, so
    // adding 1 gives its lower edge.
    if (bounds && bounds->maxY >= baselineEdge) lines.push_back({"p", bounds->maxY + 1, true});
  }
  return lines;
}

// Two straight pieces meet at weight 400, where the result is pixelCoverage. Weight 250 lies
// halfway from coverageMin to it and 650 halfway on to coverageMax; weights beyond 100 and 900
// hold the end values.
double PixelFontDocument::coverage(double weight) const {
  if (weight <= 100) return coverageMin;
  if (weight <= 400) return coverageMin + (pixelCoverage - coverageMin) * (weight - 100) / 300;
  return pixelCoverage + (coverageMax - pixelCoverage) * (std::min(weight, 900.0) - 400) / 500;
}

// Feeds the layout and shape settings to one hasher in a fixed order; reordering them changes the
// signature. Glyph grids and bearings are not fed here.
std::int64_t PixelFontDocument::shapeSignature() const {
  Hasher hasher;
  // Negative zero equals zero but has other bits, so it is folded into 0.0 to keep equal settings
  // at equal signatures.
  const auto feedDouble = [&hasher](double value) { hasher.combine(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); };
  const auto feedDoubles = [&](const std::vector<double>& list) {
    // The length goes first to mark where each list ends; otherwise {1, 2} followed by {3} would
    // feed the same values as {1} followed by {2, 3}.
    hasher.combine(list.size());
    for (double value : list) feedDouble(value);
  };
  const auto feedInts = [&hasher](const std::vector<std::int64_t>& list) {
    hasher.combine(list.size());
    for (std::int64_t value : list) hasher.combine(value);
  };
  hasher.combine(gridWidth);
  hasher.combine(gridHeight);
  hasher.combine(descenderRows);
  feedDouble(pixelCoverage);
  feedDouble(coverageBalance);
  hashText(hasher, pixelShapeKindName(pixelShape));
  feedDouble(cornerRadius);
  feedDouble(silhouetteRadius);
  hashText(hasher, silhouetteStyleName(silhouetteStyle));
  feedDouble(outlineWidth);
  customBlock.hash(hasher);
  feedInts(columnWeights);
  feedInts(rowWeights);
  feedDoubles(rowBoundaryShifts);
  feedDoubles(columnGaps);
  feedDoubles(rowGaps);
  feedDouble(cutWidth);
  feedDouble(strokeWidth);
  // Reinterprets the bits of the hash unchanged, so the signature may be negative.
  return std::bit_cast<std::int64_t>(hasher.finalize());
}

}  // namespace kadrill
