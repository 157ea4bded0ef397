/*
 * Builds a font document, edits its glyph and spacing tables, answers questions derived from them,
 * and compares and hashes the whole. The glyph setters normalise their key before storing, and
 * edits that change something stamp the modification date through touch. The revision is raised
 * separately by stampAsChangeOf. Equality and hashing walk the list in DocumentFields: a field's
 * role decides whether it takes part, and its type picks the equalValues or hashValue overload.
 */
#include "model/pixel_font_document.h"

#include <algorithm>
#include <bit>

#include "model/character_key.h"
#include "model/document_difference.h"
#include "model/document_fields.h"

namespace kadrill {

namespace {

// q / 4 rounded half away from zero, without overflow for any q.
std::int64_t quartersToWhole(std::int64_t q) {
  // Division truncates towards zero, so the remainder alone decides the rounding: 6 gives 1 rest
  // 2, hence 2; −6 gives −1 rest −2, hence −2; 5 gives 1 rest 1, hence 1.
  const std::int64_t whole = q / 4;
  const std::int64_t rest = q % 4;  // −3…3, with the sign of q
  return whole + (rest >= 2 ? 1 : 0) - (rest <= -2 ? 1 : 0);
}

// ---- the comparisons and the hash of one field's value, by its type

bool equalValues(const std::string& a, const std::string& b) { return Unicode::canonicallyEqual(a, b); }

template <typename Value>
bool equalValues(const TextKeyedMap<Value>& a, const TextKeyedMap<Value>& b) {
  // Both maps are ordered by the canonical form of their keys, so equal maps line up entry by
  // entry; the storage they share needs no look.
  return TextKeyedMap<Value>::equal(
      a, b, [](const auto& x, const auto& y) { return Unicode::canonicallyEqual(x.first, y.first) && x.second == y.second; });
}

// The sizes must be compared first: this form of std::equal takes its length from a and would read
// past the end of a shorter b.
bool equalValues(const TextSet& a, const TextSet& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Unicode::canonicallyEqual);
}

// Numbers, flags, the enumerations, ids, dates, lists and grids compare as their own type does.
template <typename Value>
bool equalValues(const Value& a, const Value& b) {
  return a == b;
}

// The constraint keeps doubles and enumerations out, which have overloads of their own below.
template <typename Value>
requires std::integral<Value>
void hashValue(Hasher& hasher, Value value) { hasher.combine(value); }

// −0.0 equals 0.0 but has other bits. Folding both to 0.0 keeps equal values at equal hashes.
void hashValue(Hasher& hasher, double value) { hasher.combine(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); }

void hashValue(Hasher& hasher, const std::string& text) { hashText(hasher, text); }

void hashValue(Hasher& hasher, const Uuid& id) {
  for (std::uint8_t byte : id.bytes) hasher.combine(byte);
}

void hashValue(Hasher& hasher, Date date) { hashValue(hasher, date.secondsSince1970); }

// Hashes the name and not the enumerator's number, so reordering the enumeration leaves this input
// unchanged while renaming a kind alters it.
void hashValue(Hasher& hasher, PixelShapeKind kind) { hashText(hasher, pixelShapeKindName(kind)); }

void hashValue(Hasher& hasher, SilhouetteStyle style) { hashText(hasher, silhouetteStyleName(style)); }

void hashValue(Hasher& hasher, const PixelGrid& grid) { grid.hash(hasher); }

template <typename Item>
void hashValue(Hasher& hasher, const std::vector<Item>& list) {
  // The count marks where the list ends; without it [1], [2, 3] and [1, 2], [3] would feed the
  // same sequence.
  hasher.combine(list.size());
  for (const Item& item : list) {
    // Items with a hash method of their own, such as PixelColor, use it; the rest go through the
    // overloads.
    if constexpr (requires { item.hash(hasher); }) {
      item.hash(hasher);
    } else {
      hashValue(hasher, item);
    }
  }
}

// The entries are fed in the map's canonical order, so the hash does not depend on the order in
// which they were inserted or on the spelling of equivalent keys.
template <typename Value>
void hashValue(Hasher& hasher, const TextKeyedMap<Value>& map) {
  hasher.combine(map.size());
  for (const auto& [key, value] : map) {
    hashText(hasher, key);
    hashValue(hasher, value);
  }
}

void hashValue(Hasher& hasher, const TextSet& set) {
  hasher.combine(set.size());
  for (const std::string& text : set) hashText(hasher, text);
}

// Equality of the fields of the given roles, in the order of the fields, up to the first difference.
template <DocumentFields::Role... Roles>
bool fieldsEqual(const PixelFontDocument& a, const PixelFontDocument& b) {
  // Fields of other roles answer true, which lets the walk go on to the next field.
  return DocumentFields::allOf([&](const auto& field) {
    if constexpr (((DocumentFields::roleOf<decltype(field)> == Roles) || ...)) {
      return equalValues(field.of(a), field.of(b));
    } else {
      return true;
    }
  });
}

}  // namespace

// ---- enumerations

std::string_view pixelShapeKindName(PixelShapeKind kind) {
  switch (kind) {
    case PixelShapeKind::square:
      return "square";
    case PixelShapeKind::rounded:
      return "rounded";
    case PixelShapeKind::circle:
      return "circle";
    case PixelShapeKind::custom:
      return "custom";
  }
  // Reached only by a value that matches no enumerator.
  return "square";
}

// Titles are separate from names, and pixelShapeKindNamed does not accept them: "custom" is found,
// "Custom block" is not.
std::string_view pixelShapeKindTitle(PixelShapeKind kind) {
  switch (kind) {
    case PixelShapeKind::square:
      return "Square";
    case PixelShapeKind::rounded:
      return "Rounded";
    case PixelShapeKind::circle:
      return "Circle";
    case PixelShapeKind::custom:
      return "Custom block";
  }
  return "Square";
}

// Inverts pixelShapeKindName by trying each listed kind, so a new kind must also be in
// allPixelShapeKinds to be found. The match is exact, including case.
std::optional<PixelShapeKind> pixelShapeKindNamed(std::string_view name) {
  for (PixelShapeKind kind : allPixelShapeKinds)
    if (pixelShapeKindName(kind) == name) return kind;
  return std::nullopt;
}

std::string_view silhouetteStyleName(SilhouetteStyle style) {
  switch (style) {
    case SilhouetteStyle::round:
      return "round";
    case SilhouetteStyle::chamfer:
      return "chamfer";
    case SilhouetteStyle::softChamfer:
      return "softChamfer";
  }
  return "round";
}

std::optional<SilhouetteStyle> silhouetteStyleNamed(std::string_view name) {
  for (SilhouetteStyle style : allSilhouetteStyles)
    if (silhouetteStyleName(style) == name) return style;
  return std::nullopt;
}

// ---- birth

PixelFontDocument::PixelFontDocument(std::string name, std::int64_t gridWidth, std::int64_t gridHeight, std::int64_t descenderRows)
    : id(Uuid::random()), name(std::move(name)), customBlock(PixelGrid::defaultCustomBlock()) {
  // The parameters hide the members of the same name. What follows must read the clamped members
  // through "this", or the arrays would get the requested size and not the real one.
  this->gridWidth = std::clamp(gridWidth, minGridWidth, maxGridWidth);
  this->gridHeight = std::clamp(gridHeight, minGridHeight, maxGridHeight);
  // Depends on the height clamped just above. With a height of 8, a request for 10 gives 6 and one
  // for −3 gives 0.
  this->descenderRows = std::min(this->gridHeight - 2, std::max<std::int64_t>(0, descenderRows));
  const auto w = static_cast<std::size_t>(this->gridWidth);
  const auto h = static_cast<std::size_t>(this->gridHeight);
  columnWeights.assign(w, 1);
  rowWeights.assign(h, 1);
  // Boundaries and gaps number one more than the rows or columns, as both outer edges count: 8
  // rows have 9.
  rowBoundaryShifts.assign(h + 1, 0.0);
  columnGaps.assign(w + 1, 0.0);
  rowGaps.assign(h + 1, 0.0);
  tracking = quartersToWhole(trackingQuarters);
  createdAt = Clock::stamp();
  modifiedAt = Clock::stamp();
}

void PixelFontDocument::touch() { modifiedAt = Clock::stamp(); }

// The revision ends above both states: a current 4 and an earlier 7 give 8. The date never falls
// behind the earlier one, even if the clock was set back.
void PixelFontDocument::stampAsChangeOf(std::int64_t beforeRevision, Date beforeModifiedAt, Date now) {
  revision = std::max(revision, beforeRevision) + 1;
  modifiedAt = std::max(ISO8601::kept(now), beforeModifiedAt);
}

// ---- glyphs

void PixelFontDocument::setGlyph(const PixelGrid& grid, std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  // An import sets its glyphs in key order: a key past the last one needs no search.
  const bool pastTheLast = glyphs.empty() || glyphs.key_comp()(glyphs.rbegin()->first, normal);
  // The end iterator means "not stored" from here on. A key equal to the last one is not past it
  // and so still goes through the search.
  auto stored = pastTheLast ? glyphs.end() : glyphs.find(normal);
  // An empty grid means removal, which also clears an entry made by setBlankGlyph. Removing what
  // is not there leaves the date alone, as does setting an equal grid below.
  if (grid.isEmpty()) {
    if (stored == glyphs.end()) return;
    glyphs.erase(stored);
    touch();
    return;
  }
  if (stored != glyphs.end()) {
    if (stored->second == grid) return;
    glyphs.erase(stored);  // re-entered below so that the stored key text is the normalised one
  }
  if (pastTheLast) {
    glyphs.emplace_hint(glyphs.end(), std::move(normal), grid);
  } else {
    glyphs.emplace(std::move(normal), grid);
  }
  touch();
}

// Keeps an entry for a character without ink, which setGlyph cannot do because it treats an empty
// grid as removal.
void PixelFontDocument::setBlankGlyph(std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  glyphs.erase(normal);  // so that the stored key text is the normalised one
  glyphs.insert_or_assign(std::move(normal), PixelGrid(gridWidth, gridHeight));
  touch();
}

bool PixelFontDocument::holdsCharacter(std::string_view character) const {
  const std::string key = CharacterKey::normalized(character);
  // The space counts as held even with no entry in the table.
  if (key == " ") return true;
  const auto stored = glyphs.find(key);
  return stored != glyphs.end() &&
         (CharacterKey::characterMapScalar(key, stored->second) || CharacterKey::blankCharacterScalar(key, stored->second));
}

// Counts entries that have a character map scalar. Those that holdsCharacter accepts only through
// blankCharacterScalar are left out.
std::size_t PixelFontDocument::drawnGlyphCount() const {
  return static_cast<std::size_t>(std::count_if(glyphs.begin(), glyphs.end(), [](const auto& entry) {
    return CharacterKey::characterMapScalar(entry.first, entry.second).has_value();
  }));
}

// The result has the document's current size in every case; a stored grid of another size is
// treated like a missing one.
PixelGrid PixelFontDocument::glyph(std::string_view key) const {
  auto stored = glyphs.find(std::string(key));
  if (stored != glyphs.end() && stored->second.width == gridWidth && stored->second.height == gridHeight) return stored->second;
  return PixelGrid(gridWidth, gridHeight);
}

void PixelFontDocument::setItalicGlyph(const PixelGrid& grid, std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  // Erased first because emplace leaves an existing entry untouched, so the new grid would be
  // lost.
  italicGlyphs.erase(normal);
  if (!grid.isEmpty()) italicGlyphs.emplace(std::move(normal), grid);
  touch();
}

// Returns nothing where glyph would return a blank grid, so a caller can tell that no usable
// italic drawing exists.
std::optional<PixelGrid> PixelFontDocument::drawnGlyph(std::string_view key) const {
  auto stored = italicGlyphs.find(std::string(key));
  if (stored == italicGlyphs.end()) return std::nullopt;
  const PixelGrid& grid = stored->second;
  if (grid.width != gridWidth || grid.height != gridHeight || grid.isEmpty()) return std::nullopt;
  return grid;
}

bool PixelFontDocument::hasItalic() const {
  return std::any_of(italicGlyphs.begin(), italicGlyphs.end(), [](const auto& entry) { return !entry.second.isEmpty(); });
}

// ---- spacing

void PixelFontDocument::setRightBearingQuarters(std::int64_t quarters, std::string_view key) {
  // Zero is stored as absence, so a missing key stands for a bearing of 0.
  if (quarters == 0) {
    rightBearingQuarters.erase(std::string(key));
  } else {
    rightBearingQuarters.insert_or_assign(std::string(key), std::clamp(quarters, -maxBearingQuarters, maxBearingQuarters));
  }
  touch();
}

// Bearings that round to zero are left out: 1 disappears, 2 becomes 1 and −6 becomes −2.
TextKeyedMap<std::int64_t> PixelFontDocument::wholePixelBearings(const TextKeyedMap<std::int64_t>& quarters) {
  TextKeyedMap<std::int64_t> whole;
  for (const auto& [key, q] : quarters) {
    const std::int64_t v = quartersToWhole(q);
    // The source is walked in key order, so each new entry belongs at the end and the hint saves a
    // search.
    if (v != 0) whole.emplace_hint(whole.end(), key, v);
  }
  return whole;
}

// ---- derived queries

bool PixelFontDocument::isColored() const {
  return !palette.empty() && std::any_of(glyphs.begin(), glyphs.end(), [](const auto& entry) { return !entry.second.colors.empty(); });
}

bool PixelFontDocument::hasPaths() const {
  return std::any_of(glyphs.begin(), glyphs.end(), [](const auto& entry) { return !entry.second.paths.empty(); });
}

bool PixelFontDocument::usesQuarterSpacing() const {
  // The remainder of a negative number is negative, hence the test against zero: −3 % 4 is −3.
  const auto offGrid = [](const auto& entry) { return entry.second % 4 != 0; };
  return trackingQuarters % 4 != 0 || std::any_of(leftBearingQuarters.begin(), leftBearingQuarters.end(), offGrid) ||
         std::any_of(rightBearingQuarters.begin(), rightBearingQuarters.end(), offGrid);
}

std::vector<std::int64_t> PixelFontDocument::usedColorSlots() const {
  // The slot of every ink cell of every upright grid: its colour entry, or 0.
  std::set<std::int64_t> slots;
  // The set merges the slots of all glyphs without duplicates and in ascending order, which the
  // result keeps.
  for (const auto& [key, grid] : glyphs) {
    for (std::int64_t slot : grid.usedColorSlots()) slots.insert(slot);
  }
  std::vector<std::int64_t> result;
  // Slots beyond the palette are dropped: with two colours, 0, 1 and 2 stay and 3 goes.
  for (std::int64_t slot : slots)
    if (slot == 0 || slot <= static_cast<std::int64_t>(palette.size())) result.push_back(slot);
  return result;
}

// ---- equality and hashing

bool equalBesideGlyphs(const PixelFontDocument& a, const PixelFontDocument& b) { return fieldsEqual<DocumentFields::Role::content>(a, b); }

bool operator==(const PixelFontDocument& a, const PixelFontDocument& b) {
  using enum DocumentFields::Role;
  // Derived fields are left out here and in hash. A role added to DocumentFields needs a decision
  // in both places, since a field hashed but not compared could give equal documents different
  // hashes.
  return fieldsEqual<content, glyphTable, dateChanged, stateCount>(a, b);
}

void PixelFontDocument::hash(Hasher& hasher) const {
  // Fields are fed in list order, so reordering DocumentFields can change the hash.
  DocumentFields::forEach([&](const auto& field) {
    if constexpr (DocumentFields::roleOf<decltype(field)> != DocumentFields::Role::derived) hashValue(hasher, field.of(*this));
  });
}

}  // namespace kadrill
