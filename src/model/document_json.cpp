// The JSON object of a font document. Reading takes the keys in a fixed order, which is not the
// order of the fields: a later default may need an earlier key (trackingQuarters needs tracking,
// the lists need the grid size), and the first key that fails is the one a damaged file reports
// and the salvage resets. Reading ends with the repair, so every decoded document is in range.
// Writing puts all 51 keys, each with the value held, and applies no default and no repair.

#include "model/document_json.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/character_key.h"
#include "model/grid_json.h"
#include "model/kerning_json.h"
#include "platform/bits.h"
#include "platform/date.h"
#include "platform/parallel.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace kadrill {

using Key = PixelFontDocument::CodingKeys;

namespace DocumentKeys {

namespace {

constexpr std::array<std::string_view, count> names = {
    "formatVersion",
    "id",
    "name",
    "designer",
    "designerURL",
    "copyrightNotice",
    "license",
    "licenseURL",
    "proofText",
    "gridWidth",
    "gridHeight",
    "descenderRows",
    "trackingQuarters",
    "tracking",
    "spaceWidth",
    "monospaced",
    "pixelCoverage",
    "coverageBalance",
    "coverageMin",
    "coverageMax",
    "widthMinPercent",
    "widthMaxPercent",
    "slantMaxDegrees",
    "pixelShape",
    "cornerRadius",
    "silhouetteRadius",
    "silhouetteStyle",
    "outlineWidth",
    "palette",
    "customBlock",
    "columnWeights",
    "rowWeights",
    "rowBoundaryShifts",
    "columnGaps",
    "rowGaps",
    "cutWidth",
    "strokeWidth",
    "leftBearingQuarters",
    "rightBearingQuarters",
    "leftBearings",
    "rightBearings",
    "monospaceShifts",
    "kerningQuarters",
    "kerningGroups",
    "kerningClassPairs",
    "glyphs",
    "italicGlyphs",
    "customCharacters",
    "enabledCharacterSets",
    "createdAt",
    "modifiedAt",
};

constexpr std::array<Key, count> makeAll() {
  std::array<Key, count> keys{};
  for (std::size_t i = 0; i < count; ++i) keys[i] = static_cast<Key>(i);
  return keys;
}

constexpr std::array<Key, count> allKeys = makeAll();
static_assert(static_cast<std::size_t>(Key::modifiedAt) + 1 == count);

}  // namespace

const std::array<Key, count>& all() { return allKeys; }

std::string_view stringValue(Key key) { return names[static_cast<std::size_t>(key)]; }

std::string_view stringValue(PixelFontDocument::LegacyCodingKeys) { return "kerningPairs"; }

std::optional<Key> codingKey(std::string_view text) {
  for (std::size_t i = 0; i < count; ++i)
    if (names[i] == text) return static_cast<Key>(i);
  return std::nullopt;
}

std::optional<PixelFontDocument::LegacyCodingKeys> legacyCodingKey(std::string_view text) {
  if (text == "kerningPairs") return PixelFontDocument::LegacyCodingKeys::kerningPairs;
  return std::nullopt;
}

}  // namespace DocumentKeys

namespace {

std::string_view k(Key key) { return DocumentKeys::stringValue(key); }

// ---- reading

// A value of the key's form read as it stands; a number that is no finite double cannot occur,
// since the parser refuses numbers outside the double range.
std::int64_t readInt(const Json::Reader& reader) { return reader.asInt<std::int64_t>(); }
double readDouble(const Json::Reader& reader) { return reader.asDouble(); }

template <typename T, typename Read>
std::vector<T> readList(const Json::Reader& reader, Read read) {
  std::vector<T> out;
  for (const Json::Reader& element : reader.elements()) out.push_back(read(element));
  return out;
}

// A map of text to integer; member names stay exactly as read.
TextKeyedMap<std::int64_t> readIntMap(const Json::Reader& reader) {
  TextKeyedMap<std::int64_t> out;
  // Members come in code-point order, mostly the map's own order too: the end is the likely place.
  for (const auto& [name, value] : reader.memberViews()) out.insert_or_assign(out.end(), std::string(name), readInt(value));
  return out;
}

// A map of text to integer that the repair replaces anyway: only read for the errors it holds,
// the same ones, in the same order, as readIntMap finds.
TextKeyedMap<std::int64_t> checkIntMap(const Json::Reader& reader) {
  for (const auto& [name, value] : reader.memberViews()) readInt(value);
  return {};
}

template <typename T, typename Read>
T optionalOr(const Json::Reader& object, Key key, T fallback, Read read) {
  const std::optional<Json::Reader> value = object.optional(k(key));
  return value ? read(*value) : std::move(fallback);
}

Date readDate(const Json::Reader& reader) {
  const std::optional<Date> date = ISO8601::parse(reader.asString());
  if (!date) reader.failCorrupted("Expected date string to be ISO8601-formatted.");
  return *date;
}

Uuid readUuid(const Json::Reader& reader) {
  const std::optional<Uuid> uuid = Uuid::parse(reader.asString());
  if (!uuid) reader.failCorrupted("Attempted to decode UUID from invalid UUID string.");
  return *uuid;
}

// The whole-cell map with every value × 4, saturating: a legacy value that large is out of range
// anyway, and the repair clamps it.
TextKeyedMap<std::int64_t> timesFour(TextKeyedMap<std::int64_t> map) {
  map.updateEach([](const std::string&, std::int64_t& value) { value = Saturating::mul(value, 4); });
  return map;
}

// Glyph maps: every member decoded, then its key normalised.
TextKeyedMap<PixelGrid> readGlyphs(const Json::Reader& reader) {
  // Each glyph decodes on its own, so a large font's glyphs are shared among the cores; a
  // failure is the one of the first failing member, as when decoding in order.
  const std::vector<std::pair<std::string_view, Json::Reader>> members = reader.memberViews();
  std::vector<std::optional<PixelGrid>> grids(members.size());
  std::vector<char> normal(members.size());  // the key is its own normalised key
  Parallel::forEachIndex(members.size(), [&](std::size_t i) {
    grids[i].emplace(GridJson::decodeGrid(members[i].second));
    normal[i] = CharacterKey::normalized(members[i].first) == members[i].first;
  });
  if (std::all_of(normal.begin(), normal.end(), [](char yes) { return yes != 0; })) {
    // The usual file: distinct keys, each already normalised, in code-point order, which is then
    // the map's own order too; the result is the one of normalising them.
    TextKeyedMap<PixelGrid> out;
    for (std::size_t i = 0; i < members.size(); ++i) out.emplace_hint(out.end(), members[i].first, std::move(*grids[i]));
    return out;
  }
  std::map<std::string, PixelGrid> read;
  // Members come in key order, so each one goes at the end.
  for (std::size_t i = 0; i < members.size(); ++i) read.emplace_hint(read.end(), members[i].first, std::move(*grids[i]));
  return PixelFontDocument::normalizedGlyphKeys(std::move(read));
}

// ---- writing

Json::OrderedValue intMap(const TextKeyedMap<std::int64_t>& map) {
  // Keys go out as they are stored: other readers of the file may rely on the spelling. The map
  // keeps one key per canonical form, so the written keys are distinct and are appended without
  // the search operator[] makes over every member.
  Json::OrderedValue out = Json::OrderedValue::object();
  for (const auto& [key, value] : map) Json::appendMember(out, key, value);
  return out;
}

Json::OrderedValue glyphMap(const TextKeyedMap<PixelGrid>& map) {
  // One key per canonical form, and normalized() is one text per canonical form: distinct.
  Json::OrderedValue out = Json::OrderedValue::object();
  for (const auto& [key, grid] : map) Json::appendMember(out, CharacterKey::normalized(key), GridJson::encodeGrid(grid));
  return out;
}

// A map's members under their written keys (every key already the one form it is written in):
// in the map's order as its tree form appends them, or in ascending key order, where of equal
// keys the first stays, as sorting a tree keeps it.
template <typename T, typename Map, typename Spell>
std::vector<std::pair<std::string, const T*>> membersOf(const Map& map, Spell spell, Json::KeyOrder order) {
  std::vector<std::pair<std::string, const T*>> members;
  members.reserve(map.size());
  bool ascending = true;
  for (const auto& [key, value] : map) {
    members.emplace_back(spell(key), &value);
    if (members.size() > 1 && !(members[members.size() - 2].first < members.back().first)) ascending = false;
  }
  if (order == Json::KeyOrder::declared || ascending) return members;
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  members.erase(std::unique(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                members.end());
  return members;
}

void writeIntMap(Json::TextWriter& writer, const TextKeyedMap<std::int64_t>& map, Json::KeyOrder order) {
  writer.beginObject();
  for (const auto& [key, value] : membersOf<std::int64_t>(
           map, [](const std::string& key) { return key; }, order)) {
    writer.key(key);
    writer.integer(*value);
  }
  writer.endObject();
}

void writeGlyphMap(Json::TextWriter& writer, const TextKeyedMap<PixelGrid>& map, Json::KeyOrder order) {
  writer.beginObject();
  for (const auto& [key, grid] : membersOf<PixelGrid>(
           map, [](const std::string& key) { return CharacterKey::normalized(key); }, order)) {
    writer.key(key);
    GridJson::writeGrid(writer, *grid, order);
  }
  writer.endObject();
}

template <typename T, typename Write>
void writeList(Json::TextWriter& writer, const std::vector<T>& values, Write write) {
  writer.beginArray();
  for (const T& value : values) write(value);
  writer.endArray();
}

// The 51 keys in ascending order of their text.
const std::array<Key, DocumentKeys::count>& keysInTextOrder() {
  static const std::array<Key, DocumentKeys::count> keys = [] {
    std::array<Key, DocumentKeys::count> out = DocumentKeys::all();
    std::sort(out.begin(), out.end(), [](Key a, Key b) { return k(a) < k(b); });
    return out;
  }();
  return keys;
}

template <typename T>
Json::OrderedValue list(const std::vector<T>& values) {
  Json::OrderedValue out = Json::OrderedValue::array();
  for (const T& value : values) out.push_back(value);
  return out;
}

}  // namespace

PixelFontDocument PixelFontDocument::fromJson(const Json::Reader& object) { return fromJson(object, MapsReadApart{}); }

PixelFontDocument PixelFontDocument::fromJson(const Json::Reader& object, MapsReadApart apart) {
  // A map read apart is still looked up here, where its failures belong in the order; its value
  // in the object is empty.
  const auto readApart = [](auto& decoded, auto read) {
    return [&decoded, read](const Json::Reader& value) { return decoded ? std::move(*decoded) : read(value); };
  };
  // 1. Version and identity.
  const std::int64_t formatVersion = optionalOr<std::int64_t>(object, Key::formatVersion, 1, readInt);
  const Uuid id = readUuid(object.required(k(Key::id)));
  std::string name = object.required(k(Key::name)).asString();

  // 2. Grid size, clamped before anything sized by it is read.
  const std::int64_t w = std::clamp(readInt(object.required(k(Key::gridWidth))), minGridWidth, maxGridWidth);
  const std::int64_t h = std::clamp(readInt(object.required(k(Key::gridHeight))), minGridHeight, maxGridHeight);
  PixelFontDocument doc(std::move(name), w, h, 0);
  doc.formatVersion = formatVersion;
  doc.id = id;
  doc.descenderRows = readInt(object.required(k(Key::descenderRows)));

  // 3. Tracking, whose quarter form defaults to the whole-cell one.
  doc.tracking = readInt(object.required(k(Key::tracking)));
  doc.trackingQuarters = optionalOr(object, Key::trackingQuarters, Saturating::mul(doc.tracking, 4), readInt);

  // 4. Spacing, coverage, axes and the cell shape.
  doc.spaceWidth = readInt(object.required(k(Key::spaceWidth)));
  doc.monospaced = object.required(k(Key::monospaced)).asBool();
  doc.pixelCoverage = readDouble(object.required(k(Key::pixelCoverage)));
  doc.coverageBalance = optionalOr(object, Key::coverageBalance, 0.0, readDouble);
  doc.coverageMin = readDouble(object.required(k(Key::coverageMin)));
  doc.coverageMax = readDouble(object.required(k(Key::coverageMax)));
  doc.widthMinPercent = optionalOr<std::int64_t>(object, Key::widthMinPercent, 75, readInt);
  doc.widthMaxPercent = optionalOr<std::int64_t>(object, Key::widthMaxPercent, 125, readInt);
  doc.slantMaxDegrees = optionalOr<std::int64_t>(object, Key::slantMaxDegrees, 15, readInt);
  doc.pixelShape = optionalOr(object, Key::pixelShape, PixelShapeKind::square, [](const Json::Reader& value) {
    const std::optional<PixelShapeKind> shape = pixelShapeKindNamed(value.asString());
    if (!shape) value.failCorrupted("Cannot initialize PixelShapeKind from invalid String value.");
    return *shape;
  });

  // 5. Credits.
  const auto text = [](const Json::Reader& value) { return value.asString(); };
  doc.designer = optionalOr<std::string>(object, Key::designer, "", text);
  doc.designerURL = optionalOr<std::string>(object, Key::designerURL, "", text);
  doc.proofText = optionalOr<std::string>(object, Key::proofText, "", text);
  doc.copyrightNotice = optionalOr<std::string>(object, Key::copyrightNotice, "", text);
  doc.license = optionalOr<std::string>(object, Key::license, "", text);
  doc.licenseURL = optionalOr<std::string>(object, Key::licenseURL, "", text);

  // 6. Shape settings, palette and custom block.
  doc.cornerRadius = optionalOr(object, Key::cornerRadius, 0.25, readDouble);
  doc.silhouetteRadius = optionalOr(object, Key::silhouetteRadius, 0.0, readDouble);
  doc.silhouetteStyle = optionalOr(object, Key::silhouetteStyle, SilhouetteStyle::round, [](const Json::Reader& value) {
    const std::optional<SilhouetteStyle> style = silhouetteStyleNamed(value.asString());
    if (!style) value.failCorrupted("Cannot initialize SilhouetteStyle from invalid String value.");
    return *style;
  });
  doc.outlineWidth = optionalOr(object, Key::outlineWidth, 0.0, readDouble);
  doc.palette = optionalOr(object, Key::palette, std::vector<PixelColor>{},
                           [](const Json::Reader& value) { return readList<PixelColor>(value, PixelColor::fromJson); });
  doc.customBlock = optionalOr(object, Key::customBlock, PixelGrid::defaultCustomBlock(), GridJson::decodeGrid);

  // 7–8. Per-column and per-row lists; one of another length than the clamped size starts over.
  const auto ints = [](const Json::Reader& value) { return readList<std::int64_t>(value, readInt); };
  const auto doubles = [](const Json::Reader& value) { return readList<double>(value, readDouble); };
  const auto sized = [](auto values, std::int64_t length, auto fill) {
    if (static_cast<std::int64_t>(values.size()) != length) values.assign(static_cast<std::size_t>(length), fill);
    return values;
  };
  std::vector<std::int64_t> columnWeights = optionalOr(object, Key::columnWeights, std::vector<std::int64_t>{}, ints);
  std::vector<std::int64_t> rowWeights = optionalOr(object, Key::rowWeights, std::vector<std::int64_t>{}, ints);
  doc.columnWeights = sized(std::move(columnWeights), w, std::int64_t{1});
  doc.rowWeights = sized(std::move(rowWeights), h, std::int64_t{1});
  doc.rowBoundaryShifts = sized(optionalOr(object, Key::rowBoundaryShifts, std::vector<double>{}, doubles), h + 1, 0.0);
  doc.cutWidth = optionalOr(object, Key::cutWidth, 0.12, readDouble);
  doc.strokeWidth = optionalOr(object, Key::strokeWidth, 0.35, readDouble);
  doc.columnGaps = sized(optionalOr(object, Key::columnGaps, std::vector<double>{}, doubles), w + 1, 0.0);
  doc.rowGaps = sized(optionalOr(object, Key::rowGaps, std::vector<double>{}, doubles), h + 1, 0.0);

  // 9. Bearings: the quarter maps default to the whole-cell ones × 4.
  // The repair derives the whole-cell maps from the quarter ones: when those are there, the
  // whole-cell maps are only checked.
  // A whole-cell map read apart has passed that check.
  const auto wholeCellMap = [&object, &readApart](Key quarters, std::optional<TextKeyedMap<std::int64_t>>& decoded) {
    const bool checkOnly = object.optional(k(quarters)).has_value();
    return [checkOnly, read = readApart(decoded, checkOnly ? checkIntMap : readIntMap)](const Json::Reader& value) {
      TextKeyedMap<std::int64_t> map = read(value);
      return checkOnly ? TextKeyedMap<std::int64_t>{} : map;
    };
  };
  const auto leftBearings =
      optionalOr(object, Key::leftBearings, TextKeyedMap<std::int64_t>{}, wholeCellMap(Key::leftBearingQuarters, apart.leftBearings));
  const auto rightBearings =
      optionalOr(object, Key::rightBearings, TextKeyedMap<std::int64_t>{}, wholeCellMap(Key::rightBearingQuarters, apart.rightBearings));
  doc.leftBearingQuarters =
      optionalOr(object, Key::leftBearingQuarters, timesFour(leftBearings), readApart(apart.leftBearingQuarters, readIntMap));
  doc.rightBearingQuarters =
      optionalOr(object, Key::rightBearingQuarters, timesFour(rightBearings), readApart(apart.rightBearingQuarters, readIntMap));

  // 10. Shifts and kerning; whole-cell legacy kerning only when the quarter map is missing.
  doc.monospaceShifts =
      optionalOr(object, Key::monospaceShifts, TextKeyedMap<std::int64_t>{}, readApart(apart.monospaceShifts, readIntMap));
  if (const std::optional<Json::Reader> kerning = object.optional(k(Key::kerningQuarters))) {
    doc.kerningQuarters = readApart(apart.kerningQuarters, readIntMap)(*kerning);
  } else if (const std::optional<Json::Reader> legacy = object.optional(DocumentKeys::stringValue(LegacyCodingKeys::kerningPairs))) {
    doc.kerningQuarters = readIntMap(*legacy);
    doc.kerningQuarters.updateEach([](const std::string&, std::int64_t& value) { value = std::clamp<std::int64_t>(value, -8, 8) * 4; });
  } else {
    doc.kerningQuarters.clear();
  }

  // 11. Groups.
  doc.kerningGroups = optionalOr(object, Key::kerningGroups, std::vector<KerningGroup>{},
                                 [](const Json::Reader& value) { return readList<KerningGroup>(value, KerningJson::decodeGroup); });
  doc.kerningClassPairs = optionalOr(object, Key::kerningClassPairs, std::vector<KerningClassPair>{}, [](const Json::Reader& value) {
    return readList<KerningClassPair>(value, KerningJson::decodeClassPair);
  });

  // 12. Glyphs under normalised keys.
  doc.glyphs = readApart(apart.glyphs, readGlyphs)(object.required(k(Key::glyphs)));
  doc.italicGlyphs = optionalOr(object, Key::italicGlyphs, TextKeyedMap<PixelGrid>{}, readApart(apart.italicGlyphs, readGlyphs));

  // 13. Character selection; set names that are no known set stay.
  doc.customCharacters = CharacterKey::normalized(object.required(k(Key::customCharacters)).asString());
  doc.enabledCharacterSets = optionalOr(object, Key::enabledCharacterSets, TextSet{}, [](const Json::Reader& value) {
    TextSet out;
    for (const Json::Reader& element : value.elements()) out.insert(element.asString());
    return out;
  });

  // 14. Dates.
  doc.createdAt = readDate(object.required(k(Key::createdAt)));
  doc.modifiedAt = readDate(object.required(k(Key::modifiedAt)));

  // 15. Repair.
  doc.normalizeAfterDecode();
  return doc;
}

Json::OrderedValue PixelFontDocument::toJson() const {
  Json::OrderedValue out = Json::OrderedValue::object();
  const auto put = [&out](Key key, Json::OrderedValue value) { out[std::string(k(key))] = std::move(value); };
  put(Key::formatVersion, formatVersion);
  put(Key::id, id.string());
  put(Key::name, name);
  put(Key::designer, designer);
  put(Key::designerURL, designerURL);
  put(Key::copyrightNotice, copyrightNotice);
  put(Key::license, license);
  put(Key::licenseURL, licenseURL);
  put(Key::proofText, proofText);
  put(Key::gridWidth, gridWidth);
  put(Key::gridHeight, gridHeight);
  put(Key::descenderRows, descenderRows);
  put(Key::trackingQuarters, trackingQuarters);
  put(Key::tracking, tracking);
  put(Key::spaceWidth, spaceWidth);
  put(Key::monospaced, monospaced);
  put(Key::pixelCoverage, pixelCoverage);
  put(Key::coverageBalance, coverageBalance);
  put(Key::coverageMin, coverageMin);
  put(Key::coverageMax, coverageMax);
  put(Key::widthMinPercent, widthMinPercent);
  put(Key::widthMaxPercent, widthMaxPercent);
  put(Key::slantMaxDegrees, slantMaxDegrees);
  put(Key::pixelShape, std::string(pixelShapeKindName(pixelShape)));
  put(Key::cornerRadius, cornerRadius);
  put(Key::silhouetteRadius, silhouetteRadius);
  put(Key::silhouetteStyle, std::string(silhouetteStyleName(silhouetteStyle)));
  put(Key::outlineWidth, outlineWidth);
  Json::OrderedValue colors = Json::OrderedValue::array();
  for (const PixelColor& color : palette) colors.push_back(color.toJson());
  put(Key::palette, std::move(colors));
  put(Key::customBlock, GridJson::encodeGrid(customBlock));
  put(Key::columnWeights, list(columnWeights));
  put(Key::rowWeights, list(rowWeights));
  put(Key::rowBoundaryShifts, list(rowBoundaryShifts));
  put(Key::columnGaps, list(columnGaps));
  put(Key::rowGaps, list(rowGaps));
  put(Key::cutWidth, cutWidth);
  put(Key::strokeWidth, strokeWidth);
  put(Key::leftBearingQuarters, intMap(leftBearingQuarters));
  put(Key::rightBearingQuarters, intMap(rightBearingQuarters));
  put(Key::leftBearings, intMap(leftBearings()));
  put(Key::rightBearings, intMap(rightBearings()));
  put(Key::monospaceShifts, intMap(monospaceShifts));
  put(Key::kerningQuarters, intMap(kerningQuarters));
  Json::OrderedValue groups = Json::OrderedValue::array();
  for (const KerningGroup& group : kerningGroups) groups.push_back(KerningJson::encodeGroup(group));
  put(Key::kerningGroups, std::move(groups));
  Json::OrderedValue classPairs = Json::OrderedValue::array();
  for (const KerningClassPair& pair : kerningClassPairs) classPairs.push_back(KerningJson::encodeClassPair(pair));
  put(Key::kerningClassPairs, std::move(classPairs));
  put(Key::glyphs, glyphMap(glyphs));
  put(Key::italicGlyphs, glyphMap(italicGlyphs));
  put(Key::customCharacters, customCharacters);
  Json::OrderedValue sets = Json::OrderedValue::array();
  for (const std::string& set : enabledCharacterSets) sets.push_back(set);
  put(Key::enabledCharacterSets, std::move(sets));
  put(Key::createdAt, ISO8601::format(createdAt));
  put(Key::modifiedAt, ISO8601::format(modifiedAt));
  return out;
}

}  // namespace kadrill

namespace kadrill {

std::string PixelFontDocument::sortedJsonText() const { return jsonText(Json::TextWriter::Layout::pretty, Json::KeyOrder::sorted); }

std::string PixelFontDocument::compactJsonText() const { return jsonText(Json::TextWriter::Layout::compact, Json::KeyOrder::declared); }

std::string PixelFontDocument::jsonText(Json::TextWriter::Layout layout, Json::KeyOrder order) const {
  return jsonText(layout, order, modifiedAt);
}

std::string PixelFontDocument::jsonText(Json::TextWriter::Layout layout, Json::KeyOrder order, const Date& writtenModifiedAt) const {
  Json::TextWriter writer(layout);
  // About what the glyphs take, so that a large font's text is not copied as it grows.
  std::size_t expected = 8192;
  for (const auto* map : {&glyphs, &italicGlyphs})
    for (const auto& [key, grid] : *map) expected += 256 + 16 * grid.rows.size();
  writer.reserve(expected);
  const auto integer = [&writer](std::int64_t value) { writer.integer(value); };
  const auto number = [&writer](double value) { writer.number(value); };
  writer.beginObject();
  for (const Key key : order == Json::KeyOrder::sorted ? keysInTextOrder() : DocumentKeys::all()) {
    writer.key(k(key));
    switch (key) {
      case Key::formatVersion:
        writer.integer(formatVersion);
        break;
      case Key::id:
        writer.string(id.string());
        break;
      case Key::name:
        writer.string(name);
        break;
      case Key::designer:
        writer.string(designer);
        break;
      case Key::designerURL:
        writer.string(designerURL);
        break;
      case Key::copyrightNotice:
        writer.string(copyrightNotice);
        break;
      case Key::license:
        writer.string(license);
        break;
      case Key::licenseURL:
        writer.string(licenseURL);
        break;
      case Key::proofText:
        writer.string(proofText);
        break;
      case Key::gridWidth:
        writer.integer(gridWidth);
        break;
      case Key::gridHeight:
        writer.integer(gridHeight);
        break;
      case Key::descenderRows:
        writer.integer(descenderRows);
        break;
      case Key::trackingQuarters:
        writer.integer(trackingQuarters);
        break;
      case Key::tracking:
        writer.integer(tracking);
        break;
      case Key::spaceWidth:
        writer.integer(spaceWidth);
        break;
      case Key::monospaced:
        writer.boolean(monospaced);
        break;
      case Key::pixelCoverage:
        writer.number(pixelCoverage);
        break;
      case Key::coverageBalance:
        writer.number(coverageBalance);
        break;
      case Key::coverageMin:
        writer.number(coverageMin);
        break;
      case Key::coverageMax:
        writer.number(coverageMax);
        break;
      case Key::widthMinPercent:
        writer.integer(widthMinPercent);
        break;
      case Key::widthMaxPercent:
        writer.integer(widthMaxPercent);
        break;
      case Key::slantMaxDegrees:
        writer.integer(slantMaxDegrees);
        break;
      case Key::pixelShape:
        writer.string(pixelShapeKindName(pixelShape));
        break;
      case Key::cornerRadius:
        writer.number(cornerRadius);
        break;
      case Key::silhouetteRadius:
        writer.number(silhouetteRadius);
        break;
      case Key::silhouetteStyle:
        writer.string(silhouetteStyleName(silhouetteStyle));
        break;
      case Key::outlineWidth:
        writer.number(outlineWidth);
        break;
      case Key::palette:
        writeList(writer, palette, [&writer, order](const PixelColor& color) {
          static constexpr Json::MemberNames<4> channels({"red", "green", "blue", "alpha"});
          Json::writeObject(writer, channels, order, [&](std::size_t channel, std::string_view name) {
            writer.key(name);
            writer.unsignedInteger(std::array{color.red, color.green, color.blue, color.alpha}[channel]);
          });
        });
        break;
      case Key::customBlock:
        GridJson::writeGrid(writer, customBlock, order);
        break;
      case Key::columnWeights:
        writeList(writer, columnWeights, integer);
        break;
      case Key::rowWeights:
        writeList(writer, rowWeights, integer);
        break;
      case Key::rowBoundaryShifts:
        writeList(writer, rowBoundaryShifts, number);
        break;
      case Key::columnGaps:
        writeList(writer, columnGaps, number);
        break;
      case Key::rowGaps:
        writeList(writer, rowGaps, number);
        break;
      case Key::cutWidth:
        writer.number(cutWidth);
        break;
      case Key::strokeWidth:
        writer.number(strokeWidth);
        break;
      case Key::leftBearingQuarters:
        writeIntMap(writer, leftBearingQuarters, order);
        break;
      case Key::rightBearingQuarters:
        writeIntMap(writer, rightBearingQuarters, order);
        break;
      case Key::leftBearings:
        writeIntMap(writer, leftBearings(), order);
        break;
      case Key::rightBearings:
        writeIntMap(writer, rightBearings(), order);
        break;
      case Key::monospaceShifts:
        writeIntMap(writer, monospaceShifts, order);
        break;
      case Key::kerningQuarters:
        writeIntMap(writer, kerningQuarters, order);
        break;
      case Key::kerningGroups:
        writeList(writer, kerningGroups, [&writer, order](const KerningGroup& group) { KerningJson::writeGroup(writer, group, order); });
        break;
      case Key::kerningClassPairs:
        writeList(writer, kerningClassPairs,
                  [&writer, order](const KerningClassPair& pair) { KerningJson::writeClassPair(writer, pair, order); });
        break;
      case Key::glyphs:
        writeGlyphMap(writer, glyphs, order);
        break;
      case Key::italicGlyphs:
        writeGlyphMap(writer, italicGlyphs, order);
        break;
      case Key::customCharacters:
        writer.string(customCharacters);
        break;
      case Key::enabledCharacterSets:
        writer.beginArray();
        for (const std::string& set : enabledCharacterSets) writer.string(set);
        writer.endArray();
        break;
      case Key::createdAt:
        writer.string(ISO8601::format(createdAt));
        break;
      case Key::modifiedAt:
        writer.string(ISO8601::format(writtenModifiedAt));
        break;
    }
  }
  writer.endObject();
  return writer.take();
}

}  // namespace kadrill
