// The build: glyph source, glyph IDs, one outline per glyph, the table writers, the sorted table
// directory, then the requested format.

#include <algorithm>
#include <functional>
#include <set>

#include "fontfile/atlas_builder.h"
#include "fontfile/field_limits.h"
#include "fontfile/html_preview.h"
#include "fontfile/layered_font_builder.h"
#include "fontfile/true_type_builder.h"
#include "fontfile/woff_writer.h"
#include "geometry/pixel_shape_template.h"
#include "model/character_key.h"
#include "platform/memory_advice.h"
#include "platform/parallel.h"
#include "platform/unicode.h"

namespace kadrill {

namespace {

using Limit = FontBuildError::Limit;

// A drawn glyph's grid stays where it is (in the document, or in the italic cut) while the
// outlines are made; only the added space comes without one.
struct BuildEntry {
  char32_t scalar = 0;
  const PixelGrid* grid = nullptr;
};

// The largest step between two points, and the largest coordinate, that int16 fields hold.
constexpr std::int64_t largestCoordinate = INT16_MAX;

template <typename Value>
Value valueFor(const TextKeyedMap<Value>& map, const std::string& character, Value fallback) {
  const auto found = map.find(character);
  return found == map.end() ? fallback : found->second;
}

}  // namespace

TrueTypeBuilder::GlyphSet TrueTypeBuilder::buildGlyphs(GlyphSink* sink) const {
  // 1. The glyph source: drawn glyphs whose key is one scalar, in code point order.
  std::vector<BuildEntry> entries;
  std::vector<PixelFontDocument::ItalicCutEntry> italicCut;
  if (italic) {
    italicCut = doc.italicCutGlyphs();
    entries.reserve(italicCut.size() + 1);
    for (const PixelFontDocument::ItalicCutEntry& entry : italicCut) entries.push_back({entry.scalar, &entry.grid});
  } else {
    entries.reserve(doc.glyphs.size() + 1);
    for (const auto& [key, grid] : doc.glyphs) {
      if (const auto scalar = CharacterKey::characterMapScalar(key, grid)) entries.push_back({*scalar, &grid});
    }
  }
  if (entries.empty()) throw FontBuildError::noGlyphs();
  // Blank characters come along for their advance, in either cut.
  const PixelGrid blankGrid;
  for (const auto& [key, grid] : doc.glyphs) {
    if (const auto scalar = CharacterKey::blankCharacterScalar(key, grid)) entries.push_back({*scalar, &blankGrid});
  }

  // 2. Metrics, once per build.
  const std::int64_t unit = unitsPerCell();
  const GridMetrics metrics = gridMetrics();
  const OutlineBuilder::PixelShapeTemplate shapeTemplate = OutlineBuilder::pixelShapeTemplate(doc);
  const double radiusFraction = std::clamp(doc.cornerRadius, 0.15, 0.5);

  // 3. Every font has a space.
  const bool hasSpace = std::any_of(entries.begin(), entries.end(), [](const BuildEntry& entry) { return entry.scalar == U' '; });
  if (!hasSpace) entries.push_back({U' ', nullptr});
  std::stable_sort(entries.begin(), entries.end(), [](const BuildEntry& a, const BuildEntry& b) { return a.scalar < b.scalar; });

  GlyphSet set;
  // The glyph order is settled first; the outlines, each depending on its own grid alone, are
  // made afterwards on every core. outlines[i] makes glyph i.
  std::vector<std::function<BuiltGlyph()>> outlines;
  const auto nextID = [&outlines] { return static_cast<std::int64_t>(outlines.size()); };

  // 4. Glyph 0, .notdef.
  outlines.emplace_back([&] { return buildGlyph(notdefGrid(), shapeTemplate, radiusFraction, metrics, true, 0, 0, 0, std::nullopt); });
  set.characters.emplace_back();

  const bool colored = doc.isColored();
  for (const BuildEntry& entry : entries) {
    const std::string character = Unicode::fromScalar(entry.scalar);
    // 5.1 The space is always blank, as wide as a glyph of a fixed-width font or spaceWidth cells.
    if (entry.scalar == U' ') {
      std::int64_t advance = Saturating::mul(doc.spaceWidth, unit);
      if (doc.monospaced) {
        // The same width as every other glyph, the row tilt's allowance included.
        const std::int64_t tilt = OutlineBuilder::roundHalfAway(doc.rowShiftExtents().total * static_cast<double>(unit));
        const std::int64_t tracking = Saturating::mul(doc.trackingQuarters, unit) / 4;
        advance = Saturating::add(Saturating::add(metrics.columnOffsets.empty() ? 0 : metrics.columnOffsets.back(), tracking), tilt);
      }
      BuiltGlyph space;
      space.advance = std::max<std::int64_t>(0, advance);
      set.characterMap.push_back({entry.scalar, nextID()});
      outlines.emplace_back([space] { return space; });
      set.characters.push_back(character);
      continue;
    }
    // 5.2 Only the added space comes without a grid.
    if (!entry.grid) continue;
    const PixelGrid& grid = *entry.grid;
    // A blank character has only its advance.
    if (entry.grid == &blankGrid) {
      BuiltGlyph blank;
      blank.advance = blankAdvance(valueFor<std::int64_t>(doc.leftBearingQuarters, character, 0),
                                   valueFor<std::int64_t>(doc.rightBearingQuarters, character, 0), metrics);
      set.characterMap.push_back({entry.scalar, nextID()});
      outlines.emplace_back([blank] { return blank; });
      set.characters.push_back(character);
      continue;
    }

    // The outline of the grid, or of one layer of it measured as the whole grid.
    const auto outline = [&, source = &grid, character](std::optional<std::int64_t> slot) {
      return [&, source, slot, character] {
        // 5.3 Bearings in quarter cells, the shift in whole cells.
        const std::int64_t leftQuarters = valueFor<std::int64_t>(doc.leftBearingQuarters, character, 0);
        const std::int64_t rightQuarters = valueFor<std::int64_t>(doc.rightBearingQuarters, character, 0);
        const std::int64_t shift = doc.monospaced ? valueFor<std::int64_t>(doc.monospaceShifts, character, 0) : 0;
        if (!slot)
          return buildGlyph(*source, shapeTemplate, radiusFraction, metrics, false, leftQuarters, rightQuarters, shift, std::nullopt);
        return buildGlyph(source->layer(*slot), shapeTemplate, radiusFraction, metrics, false, leftQuarters, rightQuarters, shift, *source);
      };
    };

    // 5.4–5.7 The base glyph: one colour layer, the main layer, or the whole grid.
    const bool hasColours = !grid.colors.empty();
    const std::int64_t baseID = nextID();
    if (colorLayer) {
      outlines.emplace_back(outline(*colorLayer));
    } else if (colorFallback == ColorFallback::mainLayer && colored && hasColours) {
      outlines.emplace_back(outline(0));
    } else {
      outlines.emplace_back(outline(std::nullopt));
    }
    set.characters.push_back(character);

    // 5.8 The colour layer glyphs follow their base glyph.
    if (!colorLayer && colored && hasColours) {
      ColorGlyph record{baseID, {}};
      for (std::int64_t slot : grid.usedColorSlots()) {
        if (slot != 0 && slot > static_cast<std::int64_t>(doc.palette.size())) continue;
        record.layers.push_back({nextID(), slot});
        outlines.emplace_back(outline(slot));
        set.characters.push_back(character);
      }
      // A record without layers would make colour renderers (Chromium among them) draw nothing
      // for the glyph; without a record they draw its plain outline.
      if (!record.layers.empty()) set.colorGlyphs.push_back(std::move(record));
    }
    // 5.9
    set.characterMap.push_back({entry.scalar, baseID});
  }

  set.glyphs.resize(outlines.size());
  if (sink) sink->begin(set);
  Parallel::forEachIndex(outlines.size(), [&](std::size_t id) {
    set.glyphs[id] = outlines[id]();
    if (sink) sink->take(id, set.glyphs[id]);
  });

  // 6. Look-alike code points whose canonical form is a drawn character show its glyph.
  std::set<char32_t> mapped;
  for (const CharacterMapEntry& entry : set.characterMap) mapped.insert(entry.scalar);
  const std::vector<CharacterMapEntry> drawn = set.characterMap;
  const CharacterKey::AliasTable& aliases = CharacterKey::canonicalAliases();
  for (const CharacterMapEntry& entry : drawn) {
    const auto found = aliases.find(entry.scalar);
    if (found == aliases.end()) continue;
    for (char32_t alias : found->second) {
      if (mapped.insert(alias).second) set.characterMap.push_back({alias, entry.glyphID});
    }
  }
  return set;
}

void TrueTypeBuilder::checkGlyphCount(std::size_t count) {
  if (count > UINT16_MAX) throw FontBuildError::exceedsFileLimits(std::nullopt, Limit::glyphs, static_cast<std::int64_t>(count));
}

void TrueTypeBuilder::checkGlyphLimits(const BuiltGlyph& glyph, const std::optional<std::string>& character) {
  const auto fail = [&character](Limit limit, std::int64_t value) { throw FontBuildError::exceedsFileLimits(character, limit, value); };

  if (glyph.advance > UINT16_MAX) fail(Limit::advance, glyph.advance);
  if (glyph.contours.size() > static_cast<std::size_t>(INT16_MAX)) fail(Limit::contours, static_cast<std::int64_t>(glyph.contours.size()));
  std::int64_t points = 0;
  OutlinePoint previous{0, 0, true};
  for (const Contour& contour : glyph.contours) {
    points += static_cast<std::int64_t>(contour.size());
    for (const OutlinePoint& point : contour) {
      const std::int64_t reach = std::max(std::abs(point.x), std::abs(point.y));
      if (point.x < INT16_MIN || point.x > largestCoordinate || point.y < INT16_MIN || point.y > largestCoordinate)
        fail(Limit::coordinates, reach);
      // glyf stores each point as a 16-bit step from the one before.
      const std::int64_t step = std::max(std::abs(point.x - previous.x), std::abs(point.y - previous.y));
      if (step > largestCoordinate) fail(Limit::coordinates, reach);
      previous = point;
    }
  }
  if (points > UINT16_MAX) fail(Limit::points, points);
  // The right side bearing and the extent that hhea keeps.
  if (const auto bounds = contourBounds(glyph)) {
    const std::int64_t width = bounds->xMax - bounds->xMin;
    const std::int64_t right = glyph.advance - glyph.leftSideBearing - width;
    if (right < INT16_MIN || right > largestCoordinate) fail(Limit::coordinates, std::abs(right));
    if (glyph.leftSideBearing + width > largestCoordinate) fail(Limit::coordinates, glyph.leftSideBearing + width);
  }
}

namespace {

// The character a limit message names for a glyph; none for .notdef.
std::optional<std::string> characterOf(const std::vector<std::string>& characters, std::size_t id) {
  if (id < characters.size() && !characters[id].empty()) return characters[id];
  return std::nullopt;
}

// The glyphs of characters first, so that the message names one when .notdef fails as well.
std::size_t checkOrder(std::size_t index, std::size_t count) { return (index + 1) % count; }

// Writes each glyph's glyf record and facts as soon as it is made, then lets its outlines go
// unless the variations still need them. Limit failures wait until the set is complete, so
// that the one reported is the first in check order whichever thread met it first.
class WrittenGlyphs : public TrueTypeBuilder::GlyphSink {
 public:
  WrittenGlyphs(const TrueTypeBuilder& builder, bool keepOutlines) : builder_(builder), keepOutlines_(keepOutlines) {}

  void begin(const TrueTypeBuilder::GlyphSet& set) override {
    set_ = &set;
    records.resize(set.glyphs.size());
    facts.resize(set.glyphs.size());
    failures.resize(set.glyphs.size());
  }

  void take(std::size_t id, TrueTypeBuilder::BuiltGlyph& glyph) override {
    TrueTypeBuilder::BuiltGlyph storage;
    const TrueTypeBuilder::BuiltGlyph& written = builder_.writtenGlyph(glyph, storage);
    try {
      TrueTypeBuilder::checkGlyphLimits(written, characterOf(set_->characters, id));
      records[id] = TrueTypeBuilder::glyfRecord(written);
      facts[id] = TrueTypeBuilder::factsOfWritten(written);
    } catch (const FontBuildError& error) {
      failures[id] = error;
    }
    if (!keepOutlines_) glyph = TrueTypeBuilder::BuiltGlyph{};
  }

  void rethrowFirstFailure() const {
    for (std::size_t index = 0; index < failures.size(); ++index) {
      if (const auto& failure = failures[checkOrder(index, failures.size())]) throw *failure;
    }
  }

  std::vector<Bytes> records;
  std::vector<TrueTypeBuilder::WrittenFacts> facts;

 private:
  const TrueTypeBuilder& builder_;
  bool keepOutlines_;
  const TrueTypeBuilder::GlyphSet* set_ = nullptr;
  std::vector<std::optional<FontBuildError>> failures;
};

}  // namespace

Bytes TrueTypeBuilder::buildSfnt() const {
  WrittenGlyphs written(*this, variable);
  const GlyphSet set = buildGlyphs(&written);
  // Making the outlines on every core left their temporaries freed all through the threads'
  // heaps; handed back before the file is put together, they do not add to its peak.
  MemoryAdvice::releaseFreedMemory();
  checkGlyphCount(set.glyphs.size());
  written.rethrowFirstFailure();

  // 7. The tables in the order they are written.
  std::vector<Sfnt::TableEntry> tables;
  const std::vector<std::uint32_t> locaOffsets = glyfOffsets(written.records);
  tables.push_back({"cmap", writeCmapTable(set.characterMap)});
  tables.emplace_back("glyf", std::move(written.records));
  tables.push_back({"head", writeHeadTable(written.facts)});
  tables.push_back({"hhea", writeHheaTable(written.facts)});
  tables.push_back({"hmtx", writeHmtxTable(written.facts)});
  tables.push_back({"loca", writeLocaTable(locaOffsets)});
  tables.push_back({"maxp", writeMaxpTable(written.facts)});
  tables.push_back({"name", writeNameTable()});
  tables.push_back({"OS/2", writeOS2Table(written.facts, set.characterMap)});
  tables.push_back({"post", writePostTable()});
  // Then "GPOS" with kerning; "COLR" and "CPAL" when there are colour records.
  if (std::optional<Bytes> gpos = writeGposTable(set.characterMap)) tables.push_back({"GPOS", std::move(*gpos)});
  if (!set.colorGlyphs.empty()) {
    if (std::optional<Bytes> cpal = writeCpalTable()) {
      tables.push_back({"COLR", writeColrTable(set.colorGlyphs)});
      tables.push_back({"CPAL", std::move(*cpal)});
    }
  }
  // Then "fvar", "gvar" and "STAT" in a variable build.
  if (variable) {
    tables.push_back({"fvar", writeFvarTable()});
    tables.push_back({"gvar", writeGvarTable(set.glyphs, set.characterMap)});
    tables.push_back({"STAT", writeStatTable()});
  }

  // 8. The directory sorted by tag, in character-code order.
  std::sort(tables.begin(), tables.end(), [](const Sfnt::TableEntry& a, const Sfnt::TableEntry& b) { return a.tag < b.tag; });
  return assembleSfnt(std::move(tables));
}

BDFWriter::Output TrueTypeBuilder::buildBDF() const {
  const bool drawn = std::any_of(doc.glyphs.begin(), doc.glyphs.end(),
                                 [](const auto& entry) { return CharacterKey::characterMapScalar(entry.first, entry.second).has_value(); });
  if (!drawn) throw FontBuildError::noGlyphs();
  PixelFontDocument named = doc;
  named.name = familyName;
  return BDFWriter::write(named);
}

Bytes TrueTypeBuilder::build(FontFormat format) const {
  // A bitmap font is written from the cells themselves; it needs no outline, so no sfnt is made.
  if (format == FontFormat::bdf) {
    const std::string text = buildBDF().text;
    return Bytes(text.begin(), text.end());
  }
  Bytes sfnt = buildSfnt();
  switch (format) {
    case FontFormat::ttf:
    case FontFormat::otf:
      // TrueType outlines either way: the same bytes.
      return sfnt;
    case FontFormat::woff:
      return WoffWriter::write(sfnt);
    case FontFormat::htmlPreview: {
      HtmlPreview::Content content{familyName, variable, {}, HtmlPreview::sampleText(doc)};
      if (variable) {
        for (const VariationAxis& axis : variationAxes()) content.axes.push_back({axis.tag, axis.min, axis.defaultValue, axis.max});
      }
      return HtmlPreview::page(WoffWriter::write(sfnt), content);
    }
    case FontFormat::layers:
      // The file of the lowest used palette slot.
      return LayeredFontBuilder::build(doc, familyName, connected, weight).front().data;
    case FontFormat::atlas:
      // The page of an atlas at the grid's whole-pixel height, one pixel between glyphs.
      return AtlasBuilder::build(doc, familyName, 400, GridMetrics::wholePixelHeight(gridMetrics()), 1).image;
    case FontFormat::bdf:
      break;  // written above
  }
  throw std::logic_error("no writer for the " + std::string(fontFormatRawValue(format)) + " format");
}

}  // namespace kadrill
