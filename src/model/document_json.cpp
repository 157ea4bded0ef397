// The JSON object of a font document. Reading takes the keys in a fixed order, which is not the
// order of the fields: a later default may need an earlier key (trackingQuarters needs tracking,
// the lists need the grid size), and the first key that fails is the one a damaged file reports
// and the salvage resets. Reading ends with the repair, so every decoded document is in range.
// Writing puts every key, each with the value held, and applies no default and no repair. Both
// walk the document's field list (model/document_fields.h); what a value of each type reads and
// writes as is said once below, per type.

#include "model/document_json.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/character_key.h"
#include "model/document_fields.h"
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

// The key texts, in the order of the keys.
constexpr std::array<std::string_view, count> names =
    std::apply([](const auto&... field) { return std::array<std::string_view, count>{field.name...}; }, DocumentFields::all);

constexpr std::array<Key, count> makeAll() {
  std::array<Key, count> keys{};
  for (std::size_t i = 0; i < count; ++i) keys[i] = static_cast<Key>(i);
  return keys;
}

constexpr std::array<Key, count> allKeys = makeAll();
static_assert(static_cast<std::size_t>(Key::revision) + 1 == count);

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

template <typename T>
using As = std::type_identity<T>;

// ---- reading a value of each type; a value not of its form fails at its place

// A number that is no finite double cannot occur, since the parser refuses numbers outside the
// double range.
std::int64_t readValue(const Json::Reader& reader, As<std::int64_t>) { return reader.asInt<std::int64_t>(); }
double readValue(const Json::Reader& reader, As<double>) { return reader.asDouble(); }
bool readValue(const Json::Reader& reader, As<bool>) { return reader.asBool(); }
std::string readValue(const Json::Reader& reader, As<std::string>) { return reader.asString(); }

Uuid readValue(const Json::Reader& reader, As<Uuid>) {
  const std::optional<Uuid> uuid = Uuid::parse(reader.asString());
  if (!uuid) reader.failCorrupted("Attempted to decode UUID from invalid UUID string.");
  return *uuid;
}

Date readValue(const Json::Reader& reader, As<Date>) {
  const std::optional<Date> date = ISO8601::parse(reader.asString());
  if (!date) reader.failCorrupted("Expected date string to be ISO8601-formatted.");
  return *date;
}

PixelShapeKind readValue(const Json::Reader& reader, As<PixelShapeKind>) {
  const std::optional<PixelShapeKind> shape = pixelShapeKindNamed(reader.asString());
  if (!shape) reader.failCorrupted("Cannot initialize PixelShapeKind from invalid String value.");
  return *shape;
}

SilhouetteStyle readValue(const Json::Reader& reader, As<SilhouetteStyle>) {
  const std::optional<SilhouetteStyle> style = silhouetteStyleNamed(reader.asString());
  if (!style) reader.failCorrupted("Cannot initialize SilhouetteStyle from invalid String value.");
  return *style;
}

PixelColor readValue(const Json::Reader& reader, As<PixelColor>) { return PixelColor::fromJson(reader); }
PixelGrid readValue(const Json::Reader& reader, As<PixelGrid>) { return GridJson::decodeGrid(reader); }
KerningGroup readValue(const Json::Reader& reader, As<KerningGroup>) { return KerningJson::decodeGroup(reader); }
KerningClassPair readValue(const Json::Reader& reader, As<KerningClassPair>) { return KerningJson::decodeClassPair(reader); }

template <typename Item>
std::vector<Item> readValue(const Json::Reader& reader, As<std::vector<Item>>) {
  std::vector<Item> out;
  for (const Json::Reader& element : reader.elements()) out.push_back(readValue(element, As<Item>{}));
  return out;
}

// A map of text to integer; member names stay exactly as read.
TextKeyedMap<std::int64_t> readValue(const Json::Reader& reader, As<TextKeyedMap<std::int64_t>>) {
  TextKeyedMap<std::int64_t> out;
  // Members come in code-point order, mostly the map's own order too: the end is the likely place.
  for (const auto& [name, value] : reader.memberViews()) out.insert_or_assign(out.end(), std::string(name), value.asInt<std::int64_t>());
  return out;
}

// Glyph maps: every member decoded, then its key normalised.
TextKeyedMap<PixelGrid> readValue(const Json::Reader& reader, As<TextKeyedMap<PixelGrid>>) {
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

// Set names that are no known set stay.
TextSet readValue(const Json::Reader& reader, As<TextSet>) {
  TextSet out;
  for (const Json::Reader& element : reader.elements()) out.insert(element.asString());
  return out;
}

// ---- reading a field

template <Key K>
using FieldValue = typename std::remove_cvref_t<decltype(DocumentFields::entry<K>())>::Type;

// The value of the field's key as read; nothing for an optional key that is absent or null. A map
// decoded apart from the text (`apart`) stands for the member, which the object holds empty; the
// key is still looked up here, where a missing one fails in its order.
template <Key K>
std::optional<FieldValue<K>> take(const Json::Reader& object, std::optional<FieldValue<K>>&& apart = std::nullopt) {
  const auto& field = DocumentFields::entry<K>();
  const std::optional<Json::Reader> value =
      field.reading == DocumentFields::Reading::required ? std::optional(object.required(field.name)) : object.optional(field.name);
  if (!value) return std::nullopt;
  if (apart) return std::move(apart);
  return readValue(*value, As<FieldValue<K>>{});
}

// Reads the fields of the keys in the order given; an optional key that is absent or null leaves
// the value the document has.
template <Key... Keys>
void readInto(const Json::Reader& object, PixelFontDocument& doc) {
  const auto one = [&](const auto& field, auto taken) {
    if (taken) field.of(doc) = std::move(*taken);
  };
  (one(DocumentFields::entry<Keys>(), take<Keys>(object)), ...);
}

// The same for per-column and per-row lists: one of another length than the document's (which is
// the length the grid size gives) leaves the document's.
template <Key... Keys>
void readSizedInto(const Json::Reader& object, PixelFontDocument& doc) {
  const auto one = [&](const auto& field, auto taken) {
    if (taken && taken->size() == field.of(doc).size()) field.of(doc) = std::move(*taken);
  };
  (one(DocumentFields::entry<Keys>(), take<Keys>(object)), ...);
}

TextKeyedMap<std::int64_t> readIntMap(const Json::Reader& reader) { return readValue(reader, As<TextKeyedMap<std::int64_t>>{}); }

// A map of text to integer that the repair replaces anyway: only read for the errors it holds,
// the same ones, in the same order, as reading it finds.
TextKeyedMap<std::int64_t> checkIntMap(const Json::Reader& reader) {
  for (const auto& [name, value] : reader.memberViews()) value.asInt<std::int64_t>();
  return {};
}

// The whole-cell map with every value × 4, saturating: a legacy value that large is out of range
// anyway, and the repair clamps it.
TextKeyedMap<std::int64_t> timesFour(TextKeyedMap<std::int64_t> map) {
  map.updateEach([](const std::string&, std::int64_t& value) { value = Saturating::mul(value, 4); });
  return map;
}

// ---- writing a value of each type

struct Output {
  Json::TextWriter& writer;
  Json::KeyOrder order;
};

void writeValue(Output out, std::int64_t value) { out.writer.integer(value); }
void writeValue(Output out, double value) { out.writer.number(value); }
void writeValue(Output out, bool value) { out.writer.boolean(value); }
void writeValue(Output out, const std::string& text) { out.writer.string(text); }
void writeValue(Output out, const Uuid& id) { out.writer.string(id.string()); }
void writeValue(Output out, Date date) { out.writer.string(ISO8601::format(date)); }
void writeValue(Output out, PixelShapeKind kind) { out.writer.string(pixelShapeKindName(kind)); }
void writeValue(Output out, SilhouetteStyle style) { out.writer.string(silhouetteStyleName(style)); }
void writeValue(Output out, const PixelGrid& grid) { GridJson::writeGrid(out.writer, grid, out.order); }
void writeValue(Output out, const KerningGroup& group) { KerningJson::writeGroup(out.writer, group, out.order); }
void writeValue(Output out, const KerningClassPair& pair) { KerningJson::writeClassPair(out.writer, pair, out.order); }

void writeValue(Output out, const PixelColor& color) {
  static constexpr Json::MemberNames<4> channels({"red", "green", "blue", "alpha"});
  Json::writeObject(out.writer, channels, out.order, [&](std::size_t channel, std::string_view name) {
    out.writer.key(name);
    out.writer.unsignedInteger(std::array{color.red, color.green, color.blue, color.alpha}[channel]);
  });
}

template <typename Item>
void writeValue(Output out, const std::vector<Item>& list) {
  out.writer.beginArray();
  for (const Item& item : list) writeValue(out, item);
  out.writer.endArray();
}

void writeValue(Output out, const TextSet& set) {
  out.writer.beginArray();
  for (const std::string& text : set) out.writer.string(text);
  out.writer.endArray();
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

// The keys of a glyph table go out in their normal form; other maps keep theirs as stored, since
// other readers of the file may rely on the spelling.
std::string writtenKey(const std::string& key, As<PixelGrid>) { return CharacterKey::normalized(key); }
std::string writtenKey(const std::string& key, As<std::int64_t>) { return key; }

template <typename Value>
void writeValue(Output out, const TextKeyedMap<Value>& map) {
  out.writer.beginObject();
  for (const auto& [key, value] : membersOf<Value>(
           map, [](const std::string& key) { return writtenKey(key, As<Value>{}); }, out.order)) {
    out.writer.key(key);
    writeValue(out, *value);
  }
  out.writer.endObject();
}

// ---- a value of each type in the tree form

template <typename Value>
requires std::is_arithmetic_v<Value> || std::is_same_v<Value, std::string> Json::OrderedValue treeValue(const Value& value) {
  return value;
}
Json::OrderedValue treeValue(const Uuid& id) { return id.string(); }
Json::OrderedValue treeValue(Date date) { return ISO8601::format(date); }
Json::OrderedValue treeValue(PixelShapeKind kind) { return std::string(pixelShapeKindName(kind)); }
Json::OrderedValue treeValue(SilhouetteStyle style) { return std::string(silhouetteStyleName(style)); }
Json::OrderedValue treeValue(const PixelColor& color) { return color.toJson(); }
Json::OrderedValue treeValue(const PixelGrid& grid) { return GridJson::encodeGrid(grid); }
Json::OrderedValue treeValue(const KerningGroup& group) { return KerningJson::encodeGroup(group); }
Json::OrderedValue treeValue(const KerningClassPair& pair) { return KerningJson::encodeClassPair(pair); }

template <typename Item>
Json::OrderedValue treeValue(const std::vector<Item>& list) {
  Json::OrderedValue out = Json::OrderedValue::array();
  for (const Item& item : list) out.push_back(treeValue(item));
  return out;
}

Json::OrderedValue treeValue(const TextSet& set) {
  Json::OrderedValue out = Json::OrderedValue::array();
  for (const std::string& text : set) out.push_back(text);
  return out;
}

template <typename Value>
Json::OrderedValue treeValue(const TextKeyedMap<Value>& map) {
  // The map keeps one key per canonical form, and its written keys are distinct: they are
  // appended without the search operator[] makes over every member.
  Json::OrderedValue out = Json::OrderedValue::object();
  for (const auto& [key, value] : map) Json::appendMember(out, writtenKey(key, As<Value>{}), treeValue(value));
  return out;
}

// ---- writing a field

// Whether the field is written: every one but a state count that counts nothing yet, so that a
// font never changed since counts were kept is written as it was before.
template <typename Field>
bool isWritten(const Field& field, const PixelFontDocument& document) {
  if constexpr (DocumentFields::roleOf<Field> == DocumentFields::Role::stateCount)
    return field.of(document) > 0;
  else
    return true;
}

struct WrittenDocument {
  const PixelFontDocument& document;
  const Date& modifiedAt;  // written in place of the document's own
};

// One writer per key, at the key's place: the keys are written in one order or another.
using FieldWriter = void (*)(Output, const WrittenDocument&);

template <std::size_t... I>
constexpr std::array<FieldWriter, sizeof...(I)> fieldWriters(std::index_sequence<I...>) {
  return {[](Output out, const WrittenDocument& written) {
    const auto& field = std::get<I>(DocumentFields::all);
    if constexpr (DocumentFields::roleOf<decltype(field)> == DocumentFields::Role::dateChanged) {
      writeValue(out, written.modifiedAt);
    } else {
      writeValue(out, field.of(written.document));
    }
  }...};
}

constexpr std::array<FieldWriter, DocumentKeys::count> writers = fieldWriters(std::make_index_sequence<DocumentKeys::count>{});

// The keys in ascending order of their text.
const std::array<Key, DocumentKeys::count>& keysInTextOrder() {
  static const std::array<Key, DocumentKeys::count> keys = [] {
    std::array<Key, DocumentKeys::count> out = DocumentKeys::all();
    std::sort(out.begin(), out.end(), [](Key a, Key b) { return k(a) < k(b); });
    return out;
  }();
  return keys;
}

}  // namespace

PixelFontDocument PixelFontDocument::fromJson(const Json::Reader& object) { return fromJson(object, MapsReadApart{}); }

PixelFontDocument PixelFontDocument::fromJson(const Json::Reader& object, MapsReadApart apart) {
  // 1. Version and identity.
  const std::int64_t formatVersion = take<Key::formatVersion>(object).value_or(1);
  const Uuid id = *take<Key::id>(object);
  std::string name = *take<Key::name>(object);

  // 2. Grid size, clamped before anything sized by it is read.
  const std::int64_t w = std::clamp(*take<Key::gridWidth>(object), minGridWidth, maxGridWidth);
  const std::int64_t h = std::clamp(*take<Key::gridHeight>(object), minGridHeight, maxGridHeight);
  // Every optional key that is absent keeps the value this new document has.
  PixelFontDocument doc(std::move(name), w, h, 0);
  doc.formatVersion = formatVersion;
  doc.id = id;
  readInto<Key::descenderRows>(object, doc);

  // 3. Tracking, whose quarter form defaults to the whole-cell one.
  readInto<Key::tracking>(object, doc);
  doc.trackingQuarters = take<Key::trackingQuarters>(object).value_or(Saturating::mul(doc.tracking, 4));

  // 4. Spacing, coverage, axes and the cell shape.
  readInto<Key::spaceWidth, Key::monospaced, Key::pixelCoverage, Key::coverageBalance, Key::coverageMin, Key::coverageMax,
           Key::widthMinPercent, Key::widthMaxPercent, Key::slantMaxDegrees, Key::pixelShape>(object, doc);

  // 5. Credits.
  readInto<Key::designer, Key::designerURL, Key::proofText, Key::copyrightNotice, Key::license, Key::licenseURL>(object, doc);

  // 6. Shape settings, palette and custom block.
  readInto<Key::cornerRadius, Key::silhouetteRadius, Key::silhouetteStyle, Key::outlineWidth, Key::palette, Key::customBlock>(object, doc);

  // 7–8. Per-column and per-row lists; one of another length than the clamped size starts over.
  readSizedInto<Key::columnWeights, Key::rowWeights, Key::rowBoundaryShifts>(object, doc);
  readInto<Key::cutWidth, Key::strokeWidth>(object, doc);
  readSizedInto<Key::columnGaps, Key::rowGaps>(object, doc);

  // 9. Bearings: the quarter maps default to the whole-cell ones × 4.
  // The repair derives the whole-cell maps from the quarter ones: when those are there, the
  // whole-cell maps are only checked.
  // A whole-cell map read apart has passed that check.
  const auto wholeCells = [&](Key whole, Key quarters, std::optional<TextKeyedMap<std::int64_t>>& decoded) {
    const std::optional<Json::Reader> value = object.optional(k(whole));
    if (!value) return TextKeyedMap<std::int64_t>{};
    const bool checkOnly = object.optional(k(quarters)).has_value();
    if (decoded) return checkOnly ? TextKeyedMap<std::int64_t>{} : std::move(*decoded);
    return checkOnly ? checkIntMap(*value) : readIntMap(*value);
  };
  const auto leftBearings = wholeCells(Key::leftBearings, Key::leftBearingQuarters, apart.leftBearings);
  const auto rightBearings = wholeCells(Key::rightBearings, Key::rightBearingQuarters, apart.rightBearings);
  doc.leftBearingQuarters = take<Key::leftBearingQuarters>(object, std::move(apart.leftBearingQuarters)).value_or(timesFour(leftBearings));
  doc.rightBearingQuarters =
      take<Key::rightBearingQuarters>(object, std::move(apart.rightBearingQuarters)).value_or(timesFour(rightBearings));

  // 10. Shifts and kerning; whole-cell legacy kerning only when the quarter map is missing.
  if (auto shifts = take<Key::monospaceShifts>(object, std::move(apart.monospaceShifts))) doc.monospaceShifts = std::move(*shifts);
  if (std::optional<TextKeyedMap<std::int64_t>> kerning = take<Key::kerningQuarters>(object, std::move(apart.kerningQuarters))) {
    doc.kerningQuarters = std::move(*kerning);
  } else if (const std::optional<Json::Reader> legacy = object.optional(DocumentKeys::stringValue(LegacyCodingKeys::kerningPairs))) {
    doc.kerningQuarters = readIntMap(*legacy);
    doc.kerningQuarters.updateEach([](const std::string&, std::int64_t& value) { value = std::clamp<std::int64_t>(value, -8, 8) * 4; });
  }

  // 11. Groups.
  readInto<Key::kerningGroups, Key::kerningClassPairs>(object, doc);

  // 12. Glyphs under normalised keys.
  doc.glyphs = *take<Key::glyphs>(object, std::move(apart.glyphs));
  if (auto italic = take<Key::italicGlyphs>(object, std::move(apart.italicGlyphs))) doc.italicGlyphs = std::move(*italic);

  // 13. Character selection.
  readInto<Key::customCharacters>(object, doc);
  doc.customCharacters = CharacterKey::normalized(doc.customCharacters);
  readInto<Key::enabledCharacterSets>(object, doc);

  // 14. Dates, and the count that orders the font's states. A count that does not read (a
  // writer of another program's) orders the state by its date alone, as before counts were kept.
  readInto<Key::createdAt, Key::modifiedAt>(object, doc);
  if (const std::optional<Json::Reader> revision = object.optional(k(Key::revision))) {
    try {
      doc.revision = std::max<std::int64_t>(revision->asInt<std::int64_t>(), 0);
    } catch (const Json::DecodeError&) {
      doc.revision = 0;
    }
  }

  // 15. Repair.
  doc.normalizeAfterDecode();
  return doc;
}

Json::OrderedValue PixelFontDocument::toJson() const {
  Json::OrderedValue out = Json::OrderedValue::object();
  DocumentFields::forEach([&](const auto& field) {
    if (isWritten(field, *this)) out[std::string(field.name)] = treeValue(field.of(*this));
  });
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
  const WrittenDocument written{*this, writtenModifiedAt};
  writer.beginObject();
  for (const Key key : order == Json::KeyOrder::sorted ? keysInTextOrder() : DocumentKeys::all()) {
    if (key == Key::revision && revision <= 0) continue;  // a state that counts nothing yet, as before counts were kept
    writer.key(k(key));
    writers[static_cast<std::size_t>(key)](Output{writer, order}, written);
  }
  writer.endObject();
  return writer.take();
}

}  // namespace kadrill
