// The build options' small types and the unit rules every table shares.

#include "fontfile/true_type_builder.h"

#include <algorithm>
#include <cmath>

#include "fontfile/text_preview.h"
#include "fontfile/variation_names.h"
#include "geometry/glyph_corners.h"

namespace kadrill {

namespace {

// The tallest em a font may declare; consumers refuse a larger unitsPerEm.
constexpr std::int64_t maxUnitsPerEm = 16384;
// The unit size of a grid that fits: 100 font units per unit of cell weight.
constexpr std::int64_t preferredUnit = 100;

// The last offset is taken as the far edge of the whole axis, gaps included, so for the rows it is
// the em height. An axis without offsets measures 0.
std::int64_t lastOffset(const GridMetrics::Axis& axis) { return axis.offsets.empty() ? 0 : axis.offsets.back(); }

std::string decimal(std::int64_t value) { return std::to_string(value); }

// "The glyph “A”", or a subject that names no character.
std::string glyphSubject(const std::optional<std::string>& character) {
  if (!character) return "One glyph";
  return "The glyph \u201C" + *character + "\u201D";
}

}  // namespace

// ---- FontFormat and ColorFallback

std::string_view fontFormatRawValue(FontFormat format) {
  switch (format) {
    case FontFormat::ttf:
      return "ttf";
    case FontFormat::otf:
      return "otf";
    case FontFormat::woff:
      return "woff";
    case FontFormat::htmlPreview:
      return "htmlPreview";
    case FontFormat::bdf:
      return "bdf";
    case FontFormat::atlas:
      return "atlas";
    case FontFormat::layers:
      return "layers";
  }
  // Reached only by a value that no case above names, which then reads as "ttf".
  return "ttf";
}

// Parses by comparing with the strings fontFormatRawValue prints, so the two directions cannot
// drift apart. The match is exact: "TTF" or an empty string gives nothing. A format absent from
// allFontFormats can be printed but not parsed.
std::optional<FontFormat> fontFormatFromRawValue(std::string_view rawValue) {
  for (FontFormat format : allFontFormats) {
    if (fontFormatRawValue(format) == rawValue) return format;
  }
  return std::nullopt;
}

std::string_view colorFallbackRawValue(ColorFallback fallback) {
  switch (fallback) {
    case ColorFallback::allInk:
      return "allInk";
    case ColorFallback::mainLayer:
      return "mainLayer";
  }
  return "allInk";
}

// The inverse of colorFallbackRawValue, found by the same exact, case-sensitive scan; an unknown
// string gives nothing rather than a default.
std::optional<ColorFallback> colorFallbackFromRawValue(std::string_view rawValue) {
  for (ColorFallback fallback : allColorFallbacks) {
    if (colorFallbackRawValue(fallback) == rawValue) return fallback;
  }
  return std::nullopt;
}

// ---- FontBuildError

FontBuildError::FontBuildError(Kind kind, std::optional<std::string> character, std::int64_t value, std::optional<Limit> limit,
                               std::string message)
    : std::runtime_error(message),
      kind_(kind),
      character_(std::move(character)),
      value_(value),
      limit_(limit),
      message_(std::move(message)) {}

FontBuildError FontBuildError::glyphTooComplexForVariable(std::optional<std::string> character, std::int64_t points) {
  std::string message = glyphSubject(character) + " has too many outline points for a variable font " + "(" + decimal(points) +
                        "). A variable font stores at most 64 KB of deltas per " +
                        "glyph and axis. Export it as a static font, or draw that glyph " + "with fewer separate shapes.";
  // The character is moved only here, after the message has been built from it; moving it earlier
  // would leave the sentence with an emptied name.
  return FontBuildError(Kind::glyphTooComplexForVariable, std::move(character), points, std::nullopt, std::move(message));
}

FontBuildError FontBuildError::noGlyphs() {
  return FontBuildError(Kind::noGlyphs, std::nullopt, 0, std::nullopt, "This font has no drawn glyphs.");
}

// The limit picks the sentence, and the value is the measured size that went beyond it. The glyph
// and table-size sentences speak of the whole font and leave the subject out; the table-size one
// leaves out the number too, though the error still carries it.
FontBuildError FontBuildError::exceedsFileLimits(std::optional<std::string> character, Limit limit, std::int64_t value) {
  const std::string subject = glyphSubject(character);
  const std::string shrink = " Reduce the tracking, the bearings or the column weights and gaps.";
  std::string message;
  switch (limit) {
    case Limit::coordinates:
      message = subject + " reaches " + decimal(value) + " font units from its origin, beyond the 32767 a font file can hold." + shrink;
      break;
    case Limit::advance:
      message = subject + " is " + decimal(value) + " font units wide, beyond the 65535 a font file can hold." + shrink;
      break;
    case Limit::points:
      message = subject + " has too many outline points for a font file (" + decimal(value) +
                "). A font file stores at most 65535 points per glyph. Draw that glyph with fewer separate shapes.";
      break;
    case Limit::contours:
      message = subject + " has too many separate shapes for a font file (" + decimal(value) +
                "). A font file stores at most 32767 contours per glyph. Draw that glyph with fewer separate shapes.";
      break;
    case Limit::glyphs:
      message = "This font has too many glyphs for a font file (" + decimal(value) + "). A font file holds at most 65535 glyphs.";
      break;
    case Limit::tableSize:
      message = "This font is too large for a font file. Draw fewer glyphs, or simpler ones.";
      break;
  }
  return FontBuildError(Kind::exceedsFileLimits, std::move(character), value, limit, std::move(message));
}

// ---- units

std::int64_t TrueTypeBuilder::unitsPerCell() const {
  // Measures the grid's height at the preferred unit first; the branches below shrink the unit
  // only when that height exceeds the largest em.
  const std::int64_t total = lastOffset(GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, preferredUnit));
  std::int64_t unit = 1;
  if (total <= maxUnitsPerEm) {
    unit = preferredUnit;
  } else if (total <= maxUnitsPerEm * preferredUnit) {
    // Integer division rounds down: a total of 20000 gives 1638400 / 20000 = 81 units. The
    // condition above keeps the quotient at 1 or more; a still taller grid stays at unit 1, where
    // this division would give 0.
    unit = maxUnitsPerEm * preferredUnit / total;
  }
  // Gaps are rounded to whole units at every unit size, so scaling down by the ratio alone can
  // still leave the em a few units too tall; step down until it fits.
  while (unit > 1 && lastOffset(GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, unit)) > maxUnitsPerEm) --unit;
  return unit;
}

// Columns and rows are laid out at the same unit, which unitsPerCell derives from the rows alone,
// so a wide grid does not shrink it.
GridMetrics TrueTypeBuilder::gridMetrics() const {
  const std::int64_t unit = unitsPerCell();
  GridMetrics::Axis columns = GridMetrics::axisLayout(doc.columnWeights, doc.columnGaps, unit);
  GridMetrics::Axis rows = GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, unit);
  return GridMetrics{std::move(columns.offsets), std::move(rows.offsets), std::move(columns.inkSizes), std::move(rows.inkSizes)};
}

// Lays the rows out again at the final unit instead of scaling the earlier total, because the gaps
// are rounded separately at each unit.
std::int64_t TrueTypeBuilder::unitsPerEm() const {
  return lastOffset(GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, unitsPerCell()));
}

std::int64_t TrueTypeBuilder::ascender() const {
  const GridMetrics::Axis rows = GridMetrics::axisLayout(doc.rowWeights, doc.rowGaps, unitsPerCell());
  // Rows count from the top, so this is the number of rows above the descenders. With a height of
  // 10 and 2 descender rows it is 8, and the index below becomes 7, the eighth row.
  const std::int64_t baselineRow = doc.gridHeight - doc.descenderRows;
  if (baselineRow < 1 || rows.inkSizes.empty()) return rows.offsets.empty() ? 0 : rows.offsets.front();
  // The count is capped at the rows that exist before 1 is taken off, so the index stays in range
  // even with a negative number of descender rows.
  const auto index = static_cast<std::size_t>(std::min<std::int64_t>(baselineRow, static_cast<std::int64_t>(rows.inkSizes.size())) - 1);
  // The bottom of the baseline row's ink, above any gap beneath it.
  return rows.offsets[index] + rows.inkSizes[index];
}

// A positive depth, which writeOS2Table negates for sTypoDescender. Taken as the remainder, it
// adds up with the ascender to exactly one em and includes any gap under the baseline row.
std::int64_t TrueTypeBuilder::descender() const { return unitsPerEm() - ascender(); }

std::int64_t TrueTypeBuilder::cornerRadiusUnits() const { return OutlineBuilder::glyphCorners(doc, unitsPerCell()).radius; }

std::optional<TrueTypeBuilder::AxisRange> TrueTypeBuilder::outlineAxisRange() const {
  const double width = doc.outlineWidth;
  // Written as a negation so that a width that is not a number also yields no axis.
  if (!(width > 0)) return std::nullopt;
  const double coverage = doc.pixelCoverage;
  // A thin pixel cannot carry a wide outline: the band is at most 45 % of the covered cell.
  const double cap = coverage <= 0.1 ? 0.045 : 0.45 * coverage;
  // With a coverage of 0.8 and a width of 0.5 the cap is 0.36, so the band is 0.36 and the axis
  // runs from 5 to 36.
  const double hollow = std::min({cap, width, 0.4});
  const std::int64_t percent = OutlineBuilder::roundHalfAway(100 * hollow);
  // Below a tenth of a cell the outline axis would not be worth a slider.
  if (percent < 10) return std::nullopt;
  // The default equals the maximum, so the axis can only thin the outline from its default.
  // statAxisValues names this same default Regular.
  return AxisRange{5, static_cast<double>(percent), static_cast<double>(percent)};
}

// The order matters: the STAT table writes its axis records in this order, and statAxisValues
// stores positions in this list as axis indexes.
std::vector<TrueTypeBuilder::VariationAxis> TrueTypeBuilder::variationAxes() const {
  // Each axis is named by the naming table's name of it.
  std::vector<VariationAxis> axes;
  axes.push_back({"wght", 100, 400, 900, VariationNames::weight});
  axes.push_back({"wdth", static_cast<double>(doc.widthMinPercent), 100, static_cast<double>(doc.widthMaxPercent), VariationNames::width});
  // An italic font gets no slant axis; statAxisValues then finds no "slnt" tag and drops the three
  // slant names.
  if (!italic) {
    const auto degrees = static_cast<double>(doc.slantMaxDegrees);
    axes.push_back({"slnt", -degrees, 0, degrees, VariationNames::slant});
  }
  if (const auto range = outlineAxisRange()) axes.push_back({"OTLN", range->min, range->defaultValue, range->max, VariationNames::outline});
  return axes;
}

std::string TrueTypeBuilder::weightName(double weight) {
  double clamped = 400;
  // A weight that is not finite, infinity included, keeps 400 and so reads as Regular, the same
  // fallback writeOS2Table uses for the weight class.
  if (std::isfinite(weight)) clamped = weight <= 100 ? 100 : std::min(weight, 900.0);
  // Rounding comes before the bands, so 349.5 becomes 350 and is Regular, while 349.4 is still
  // Light.
  const std::int64_t rounded = OutlineBuilder::roundHalfAway(clamped);
  if (rounded < 150) return "Thin";
  if (rounded < 250) return "ExtraLight";
  if (rounded < 350) return "Light";
  if (rounded < 450) return "Regular";
  if (rounded < 550) return "Medium";
  if (rounded < 650) return "SemiBold";
  if (rounded < 750) return "Bold";
  if (rounded < 850) return "ExtraBold";
  return "Black";
}

// A variable font is named after its default weight of 400, whatever weight is set. writeOS2Table
// compares the result with "Regular", "Bold" and "Bold Italic" to set the style flags, so a change
// of wording here changes those flags.
std::string TrueTypeBuilder::styleName() const {
  const std::string name = weightName(variable ? 400 : weight);
  if (name == "Regular") return italic ? "Italic" : "Regular";
  return italic ? name + " Italic" : name;
}

std::vector<std::string> TrueTypeBuilder::renderPreviewPNG(const Bytes& fontBytes, std::string_view text,
                                                           const std::filesystem::path& output, double pointSize, std::int64_t gridPixels) {
  // The namespace must be spelled out: the bare name would find this method and call itself
  // without end.
  return TrueTypeBuilderPreview::renderPreviewPNG(fontBytes, text, output, pointSize, gridPixels);
}

}  // namespace kadrill
