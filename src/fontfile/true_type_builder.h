#pragma once
// The options of one font build and the operations that turn them into a font file: the unit
// rules every table shares, the outline of each glyph, one writer per sfnt table and the driver
// that joins them. Every operation is a pure function of the option value and its arguments.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fontfile/bdf_writer.h"
#include "fontfile/sfnt_container.h"
#include "geometry/cell_tracing.h"
#include "geometry/outline_point.h"
#include "model/grid_metrics.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "platform/codec.h"

namespace kadrill {

// The file formats a build can produce, in the order the export screen offers them.
enum class FontFormat { ttf, otf, woff, htmlPreview, bdf, atlas, layers };
inline constexpr std::array<FontFormat, 7> allFontFormats = {FontFormat::ttf, FontFormat::otf,   FontFormat::woff,  FontFormat::htmlPreview,
                                                             FontFormat::bdf, FontFormat::atlas, FontFormat::layers};
std::string_view fontFormatRawValue(FontFormat format);
// The case whose raw value is exactly the text; none otherwise ("html" is not "htmlPreview").
std::optional<FontFormat> fontFormatFromRawValue(std::string_view rawValue);

// What the plain outline of a coloured glyph shows to applications that do not draw colour.
enum class ColorFallback { allInk, mainLayer };
inline constexpr std::array<ColorFallback, 2> allColorFallbacks = {ColorFallback::allInk, ColorFallback::mainLayer};
std::string_view colorFallbackRawValue(ColorFallback fallback);
std::optional<ColorFallback> colorFallbackFromRawValue(std::string_view rawValue);

// The builder's error; what() is the sentence the user reads.
class FontBuildError : public std::runtime_error {
 public:
  enum class Kind {
    glyphTooComplexForVariable,
    noGlyphs,
    // A value does not fit the field a font file keeps it in; it is never wrapped.
    exceedsFileLimits,
  };
  // Which field of the font file a value did not fit.
  enum class Limit {
    coordinates,  // a coordinate, side bearing or step between points beyond ±32767 units
    advance,      // an advance width beyond 65535 units
    points,       // more than 65535 points in one glyph
    contours,     // more than 32767 contours in one glyph
    glyphs,       // more than 65535 glyphs
    tableSize,    // a table of 4 GiB or more
  };

  static FontBuildError glyphTooComplexForVariable(std::optional<std::string> character, std::int64_t points);
  static FontBuildError noGlyphs();
  // `value` is the number that did not fit (units, points, contours or glyphs).
  static FontBuildError exceedsFileLimits(std::optional<std::string> character, Limit limit, std::int64_t value);

  Kind kind() const { return kind_; }
  const std::optional<std::string>& character() const { return character_; }
  std::int64_t value() const { return value_; }
  std::optional<Limit> limit() const { return limit_; }
  const std::string& errorDescription() const { return message_; }

 private:
  FontBuildError(Kind kind, std::optional<std::string> character, std::int64_t value, std::optional<Limit> limit, std::string message);

  Kind kind_;
  std::optional<std::string> character_;
  std::int64_t value_ = 0;
  std::optional<Limit> limit_;
  std::string message_;
};

// The options of one build; every field is given by the caller and the build never changes them.
struct TrueTypeBuilder {
  PixelFontDocument doc;
  std::string familyName;
  bool variable;
  bool connected;
  ColorFallback colorFallback;
  std::optional<std::int64_t> colorLayer;
  bool italic;
  double weight;
  std::optional<std::int64_t> testBuild;

  // ---- small value types that travel with a build

  struct VariationAxis {
    std::string tag;
    double min = 0;
    double defaultValue = 0;
    double max = 0;
    std::uint16_t nameID = 0;
    friend bool operator==(const VariationAxis&, const VariationAxis&) = default;
  };

  struct AxisRange {
    double min = 0;
    double defaultValue = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
  };

  struct Delta {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Delta&, const Delta&) = default;
  };

  struct VariationDeltas {
    std::vector<Delta> light;
    std::vector<Delta> black;
    friend bool operator==(const VariationDeltas&, const VariationDeltas&) = default;
  };

  // One glyph of a build in font units, y up with 0 on the baseline.
  struct BuiltGlyph {
    Contours contours;
    std::int64_t advance = 0;
    std::int64_t leftSideBearing = 0;
    // Per point, the centre of the cell that made it; only on the per-cell route.
    std::optional<std::vector<OutlinePoint>> pointCenters;
    // Per point, light and black master minus default; variable builds on the merged route.
    std::optional<VariationDeltas> variationDeltas;
    // Per point, the outline-axis master minus default.
    std::optional<std::vector<Delta>> outlineDeltas;
    friend bool operator==(const BuiltGlyph&, const BuiltGlyph&) = default;
  };

  struct Bounds {
    std::int64_t xMin = 0;
    std::int64_t yMin = 0;
    std::int64_t xMax = 0;
    std::int64_t yMax = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };

  struct InkExtent {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    friend bool operator==(const InkExtent&, const InkExtent&) = default;
  };

  // One code point of the character map and the glyph it shows.
  struct CharacterMapEntry {
    char32_t scalar = 0;
    std::int64_t glyphID = 0;
    friend bool operator==(const CharacterMapEntry&, const CharacterMapEntry&) = default;
  };

  struct GlyfTable {
    Bytes glyf;
    std::vector<std::uint32_t> offsets;  // one more than the glyphs: the loca entries
  };

  // ---- units (true_type_builder.cpp)

  // Font units per unit of cell weight: 100, fewer when the rows would be taller than 16384.
  std::int64_t unitsPerCell() const;
  std::int64_t unitsPerEm() const;
  // From the top of the grid down to the baseline.
  std::int64_t ascender() const;
  // From the baseline down to the bottom of the grid, not negative.
  std::int64_t descender() const;
  std::int64_t cornerRadiusUnits() const;
  std::optional<AxisRange> outlineAxisRange() const;
  std::vector<VariationAxis> variationAxes() const;
  // The grid metrics of the document at unitsPerCell.
  GridMetrics gridMetrics() const;

  static std::string weightName(double weight);
  std::string styleName() const;

  // ---- glyph outlines (glyph_outline.cpp)

  BuiltGlyph buildGlyph(const PixelGrid& grid, const OutlineBuilder::PixelShapeTemplate& shapeTemplate, double radiusFraction,
                        const GridMetrics& metrics, bool isNotdef, std::int64_t leftBearingQuarters, std::int64_t rightBearingQuarters,
                        std::int64_t monospaceShift, const std::optional<PixelGrid>& metricsGrid) const;
  // The advance of a blank character, which has nothing drawn: a fixed-width font's glyph width
  // (row tilt included), else its two bearings and the tracking; never below 0.
  std::int64_t blankAdvance(std::int64_t leftBearingQuarters, std::int64_t rightBearingQuarters, const GridMetrics& metrics) const;
  // The merged route: one outline of all cells and paths, with the masters of a variable build.
  BuiltGlyph glyphOutline(const PixelGrid& grid, const GridMetrics& metrics, std::int64_t advance, double radiusFraction,
                          std::int64_t originX, const OutlineBuilder::PixelShapeTemplate& shapeTemplate) const;
  // Filled closed paths first, then the others.
  Contours pathOutline(const PixelGrid& grid, std::int64_t originX) const;
  // The paths as finished contours of their own, overlapping the rest of the glyph.
  Contours separatePathContours(const PixelGrid& grid, std::int64_t originX) const;
  std::optional<InkExtent> horizontalInkExtent(const PixelGrid& grid, const std::vector<std::int64_t>& columnOffsets,
                                               const std::vector<std::int64_t>& columnInkWidths) const;
  static BuiltGlyph assembleBuiltGlyph(BuiltGlyph glyph, const Contours& extra);
  static std::vector<OutlinePoint> innerWallCentres(const Contours& before, const Contours& hollowed,
                                                    const std::vector<OutlinePoint>& centres);
  static std::vector<Delta> pointDeltas(const std::vector<OutlinePoint>& a, const std::vector<OutlinePoint>& b);
  static std::optional<Bounds> contourBounds(const BuiltGlyph& glyph);
  static std::optional<Bounds> contourBounds(const Contours& contours);
  // A hollow box from the top row down to the baseline row, one cell thick.
  PixelGrid notdefGrid() const;

  // ---- glyf and loca (table_glyf.cpp)

  // The glyph as the glyf table holds it: in a static build without its contours of fewer than
  // 3 points, and with the side bearing of the contours that remain. Every table that reads
  // bounds, bearings or point counts reads this form, so they agree with glyf.
  BuiltGlyph writtenGlyph(const BuiltGlyph& glyph) const;
  // The same without a copy when nothing is left out: the glyph itself, or `storage` filled.
  const BuiltGlyph& writtenGlyph(const BuiltGlyph& glyph, BuiltGlyph& storage) const;
  GlyfTable writeGlyfTable(const std::vector<BuiltGlyph>& glyphs) const;
  // One glyph's record as glyf holds it, padded to 4 bytes; empty for a glyph without contours.
  static Bytes glyfRecord(const BuiltGlyph& written);
  // Takes the records; each is let go once copied.
  static GlyfTable glyfTable(std::vector<Bytes> records);
  // The loca entries of the records joined in order: where each starts, and where the last ends.
  static std::vector<std::uint32_t> glyfOffsets(const std::vector<Bytes>& records);
  static void encodeSimpleGlyph(const BuiltGlyph& glyph, Bytes& into);
  static Bytes writeLocaTable(const std::vector<std::uint32_t>& offsets);

  // ---- cmap (table_cmap.cpp)

  static Bytes writeCmapTable(const std::vector<CharacterMapEntry>& entries);

  // ---- kerning (table_gpos.cpp)

  // The document's kerning pairs and group kerning as pair adjustments between the glyphs of the
  // character map; none when nothing kerns.
  std::optional<Bytes> writeGposTable(const std::vector<CharacterMapEntry>& entries) const;

  // ---- colour (table_cpal.cpp, table_colr.cpp)

  // One layer glyph of a colour glyph and the document palette slot it is drawn in.
  struct ColorLayer {
    std::int64_t glyphID = 0;
    std::int64_t slot = 0;
    friend bool operator==(const ColorLayer&, const ColorLayer&) = default;
  };
  // A base glyph and its layer glyphs, bottom layer first.
  struct ColorGlyph {
    std::int64_t baseGlyph = 0;
    std::vector<ColorLayer> layers;
    friend bool operator==(const ColorGlyph&, const ColorGlyph&) = default;
  };
  // The palette; none when it is empty.
  std::optional<Bytes> writeCpalTable() const;
  static Bytes writeColrTable(const std::vector<ColorGlyph>& glyphs);

  // ---- header and metrics (table_head.cpp, table_hhea.cpp, table_hmtx.cpp, table_maxp.cpp, table_post.cpp)

  // What the tables beside glyf need of a glyph as written: all but its points.
  struct WrittenFacts {
    std::int64_t advance = 0;
    std::int64_t leftSideBearing = 0;
    std::optional<Bounds> bounds;
    std::int64_t points = 0;
    std::int64_t contours = 0;
  };
  // The facts of writtenGlyph(glyph); the second form takes a glyph already in written form.
  std::vector<WrittenFacts> writtenFacts(const std::vector<BuiltGlyph>& glyphs) const;
  static WrittenFacts factsOfWritten(const BuiltGlyph& written);

  Bytes writeHeadTable(const std::vector<BuiltGlyph>& glyphs) const { return writeHeadTable(writtenFacts(glyphs)); }
  Bytes writeHeadTable(const std::vector<WrittenFacts>& glyphs) const;
  Bytes writeHheaTable(const std::vector<BuiltGlyph>& glyphs) const { return writeHheaTable(writtenFacts(glyphs)); }
  Bytes writeHheaTable(const std::vector<WrittenFacts>& glyphs) const;
  Bytes writeHmtxTable(const std::vector<BuiltGlyph>& glyphs) const { return writeHmtxTable(writtenFacts(glyphs)); }
  Bytes writeHmtxTable(const std::vector<WrittenFacts>& glyphs) const;
  Bytes writeMaxpTable(const std::vector<BuiltGlyph>& glyphs) const { return writeMaxpTable(writtenFacts(glyphs)); }
  Bytes writeMaxpTable(const std::vector<WrittenFacts>& glyphs) const;
  Bytes writePostTable() const;
  double fontVersion() const;
  Bounds fontBoundingBox(const std::vector<BuiltGlyph>& glyphs) const { return fontBoundingBox(writtenFacts(glyphs)); }
  Bounds fontBoundingBox(const std::vector<WrittenFacts>& glyphs) const;

  // ---- variation axes and style attributes (table_fvar.cpp, table_stat.cpp)

  // A named instance: its subfamily name and the axes it moves away from their defaults.
  struct FvarInstance {
    std::uint16_t subfamilyNameID = 0;
    std::vector<std::pair<std::string, double>> coordinates;  // axis tag, value
    friend bool operator==(const FvarInstance&, const FvarInstance&) = default;
  };

  // A named position on one axis, from which applications compose style names.
  struct StatAxisValue {
    std::int64_t axisIndex = 0;
    double value = 0;
    std::uint16_t valueNameID = 0;
    bool elidable = false;
    friend bool operator==(const StatAxisValue&, const StatAxisValue&) = default;
  };

  std::vector<FvarInstance> fvarRecords() const;
  std::vector<StatAxisValue> statAxisValues() const;
  Bytes writeFvarTable() const;
  Bytes writeStatTable() const;

  // ---- glyph variations (table_gvar.cpp)

  // The deltas of one tuple: one per point, then the four phantom points.
  struct Tuple {
    std::vector<double> peak;  // one coordinate per axis
    std::vector<Delta> deltas;
  };

  // Throws glyphTooComplexForVariable for the first glyph whose deltas cannot be stored.
  Bytes writeGvarTable(const std::vector<BuiltGlyph>& glyphs, const std::vector<CharacterMapEntry>& characterMap) const;
  // Empty for a glyph without points; none when the data cannot be stored.
  std::optional<Bytes> glyphVariationTuples(const BuiltGlyph& glyph, std::size_t axisCount, double lightRatio, double blackRatio) const;
  static std::optional<VariationDeltas> weightDeltas(const BuiltGlyph& glyph, double lightRatio, double blackRatio);
  static std::optional<Bytes> glyphVariationData(const std::vector<Tuple>& tuples, std::size_t axisCount);
  static Bytes serializeTupleData(const std::vector<Delta>& deltas);
  static Bytes packDeltas(const std::vector<std::int64_t>& values);
  static std::optional<std::string> characterForGlyph(std::int64_t glyphID, const std::vector<CharacterMapEntry>& characterMap);
  // Nearest integer, halves away from zero, clamped to the signed 16-bit range; not finite gives 0.
  static std::int64_t clampedDelta(double value);

  // ---- naming (table_name.cpp)

  // One string of the naming table before packing: Macintosh Roman or Windows UTF-16BE.
  struct Record {
    std::uint16_t platform = 0;  // 1 Macintosh, 3 Windows
    std::uint16_t encoding = 0;  // 0 Roman on Macintosh, 1 Unicode BMP on Windows
    std::uint16_t language = 0;  // 0 English on Macintosh, 0x0409 English (United States) on Windows
    std::uint16_t nameID = 0;
    Bytes bytes;
    friend bool operator==(const Record&, const Record&) = default;
  };

  // The name IDs and texts of the build, in the order they are made.
  std::vector<std::pair<std::uint16_t, std::string>> nameList() const;
  // The records that go into the table, sorted, within the 65535 bytes of string storage.
  std::vector<Record> nameRecords() const;
  Bytes writeNameTable() const;
  // Family without spaces, accents or anything outside A-Z, a-z, 0-9, "-" and the style.
  std::string postScriptName() const;
  // The ASCII letters and digits of the text, in order.
  static std::string postScriptCharacters(std::string_view text);
  std::string uniqueID() const;
  // The text in the Macintosh Roman character set; none when a character is missing from it.
  static std::optional<Bytes> macRomanBytes(std::string_view text);
  // "Regular", "Italic", "Bold" and "Bold Italic": the styles a family's four basic faces name.
  static bool isRibbiStyle(std::string_view style);

  // ---- OS/2 (table_os2.cpp)

  Bytes writeOS2Table(const std::vector<BuiltGlyph>& glyphs, const std::vector<CharacterMapEntry>& entries) const {
    return writeOS2Table(writtenFacts(glyphs), entries);
  }
  Bytes writeOS2Table(const std::vector<WrittenFacts>& glyphs, const std::vector<CharacterMapEntry>& entries) const;
  // ulUnicodeRange1 to 4 for the mapped code points.
  static std::array<std::uint32_t, 4> unicodeRangeBits(const std::vector<char32_t>& codePoints);
  // Whether at least `share` of the code points first…last (inclusive) are in the set.
  static bool coversRange(char32_t first, char32_t last, const std::set<char32_t>& codePoints, double share);
  // Height above the baseline of the drawn upright glyph of the character; none without ink.
  std::optional<std::int64_t> inkHeight(std::string_view character, const std::vector<std::int64_t>& rowOffsets,
                                        const std::vector<std::int64_t>& rowInkSizes) const;

  // ---- the sfnt container (sfnt_container.cpp)

  static std::uint32_t tableChecksum(const Bytes& bytes) { return Sfnt::tableChecksum(bytes); }
  static Bytes assembleSfnt(std::vector<Sfnt::TableEntry> tables) { return Sfnt::assembleSfnt(std::move(tables)); }

  // ---- the build (build_driver.cpp)

  // The bytes of one file of the format. Throws FontBuildError.
  Bytes build(FontFormat format) const;
  // The BDF file of the build (its text is what build gives for bdf), with the lists of what the
  // bitmap form loses: the document's upright cells under the build's family name. Throws
  // noGlyphs, as every format does, when no drawn glyph has a one-character key.
  BDFWriter::Output buildBDF() const;

  // The glyph source, glyph list and character map of the build, before any table is written.
  struct GlyphSet {
    std::vector<BuiltGlyph> glyphs;
    // The character of each glyph ("" for .notdef), for the messages of the limit checks.
    std::vector<std::string> characters;
    std::vector<CharacterMapEntry> characterMap;
    // The colour glyphs of a colour build, in base glyph order.
    std::vector<ColorGlyph> colorGlyphs;
  };
  // Receives each glyph as soon as it is made, on the thread that made it, and may take its
  // outlines away: a large font's outlines need not all be held at once.
  class GlyphSink {
   public:
    virtual ~GlyphSink() = default;
    // Once, before any glyph, with the set's glyphs sized and its other lists complete.
    virtual void begin(const GlyphSet& set) = 0;
    virtual void take(std::size_t glyphID, BuiltGlyph& glyph) = 0;
  };
  GlyphSet buildGlyphs(GlyphSink* sink = nullptr) const;
  // The sfnt of the build, tables sorted by tag.
  Bytes buildSfnt() const;
  // Throw exceedsFileLimits when there are more glyphs than a font file numbers, or when a
  // glyph as written does not fit the 16-bit fields of glyf, hmtx, hhea or maxp (naming the
  // character).
  static void checkGlyphCount(std::size_t count);
  static void checkGlyphLimits(const BuiltGlyph& written, const std::optional<std::string>& character);

  // ---- the text preview (text_preview.h)

  static std::vector<std::string> renderPreviewPNG(const Bytes& fontBytes, std::string_view text, const std::filesystem::path& output,
                                                   double pointSize, std::int64_t gridPixels = 0);
};

}  // namespace kadrill
