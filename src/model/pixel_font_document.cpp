#include "model/pixel_font_document.h"

#include <algorithm>
#include <bit>

#include "model/character_key.h"
#include "model/document_difference.h"

namespace kadrill {

namespace {

// q / 4 rounded half away from zero, without overflow for any q.
std::int64_t quartersToWhole(std::int64_t q) {
  const std::int64_t whole = q / 4;
  const std::int64_t rest = q % 4;  // −3…3, with the sign of q
  return whole + (rest >= 2 ? 1 : 0) - (rest <= -2 ? 1 : 0);
}

bool textsEqual(const std::string& a, const std::string& b) { return Unicode::canonicallyEqual(a, b); }

template <typename Value>
bool mapsEqual(const TextKeyedMap<Value>& a, const TextKeyedMap<Value>& b) {
  // Both maps are ordered by the canonical form of their keys, so equal maps line up entry by
  // entry; the storage they share needs no look.
  return TextKeyedMap<Value>::equal(a, b,
                                    [](const auto& x, const auto& y) { return textsEqual(x.first, y.first) && x.second == y.second; });
}

bool setsEqual(const TextSet& a, const TextSet& b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), textsEqual); }

void hashDouble(Hasher& hasher, double value) { hasher.combine(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); }

void hashDate(Hasher& hasher, Date date) { hashDouble(hasher, date.secondsSince1970); }

template <typename T>
void hashList(Hasher& hasher, const std::vector<T>& list) {
  hasher.combine(list.size());
  for (const T& item : list) {
    if constexpr (std::is_same_v<T, double>) {
      hashDouble(hasher, item);
    } else if constexpr (std::is_integral_v<T>) {
      hasher.combine(item);
    } else {
      item.hash(hasher);
    }
  }
}

// The entries are fed in the map's canonical order, so the hash does not depend on the order in
// which they were inserted or on the spelling of equivalent keys.
void hashIntMap(Hasher& hasher, const TextKeyedMap<std::int64_t>& map) {
  hasher.combine(map.size());
  for (const auto& [key, value] : map) {
    hashText(hasher, key);
    hasher.combine(value);
  }
}

void hashGridMap(Hasher& hasher, const TextKeyedMap<PixelGrid>& map) {
  hasher.combine(map.size());
  for (const auto& [key, grid] : map) {
    hashText(hasher, key);
    grid.hash(hasher);
  }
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
  return "square";
}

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
  this->gridWidth = std::clamp(gridWidth, minGridWidth, maxGridWidth);
  this->gridHeight = std::clamp(gridHeight, minGridHeight, maxGridHeight);
  this->descenderRows = std::min(this->gridHeight - 2, std::max<std::int64_t>(0, descenderRows));
  const auto w = static_cast<std::size_t>(this->gridWidth);
  const auto h = static_cast<std::size_t>(this->gridHeight);
  columnWeights.assign(w, 1);
  rowWeights.assign(h, 1);
  rowBoundaryShifts.assign(h + 1, 0.0);
  columnGaps.assign(w + 1, 0.0);
  rowGaps.assign(h + 1, 0.0);
  tracking = quartersToWhole(trackingQuarters);
  createdAt = Clock::stamp();
  modifiedAt = Clock::stamp();
}

void PixelFontDocument::touch() { modifiedAt = Clock::stamp(); }

// ---- glyphs

void PixelFontDocument::setGlyph(const PixelGrid& grid, std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  // An import sets its glyphs in key order: a key past the last one needs no search.
  const bool pastTheLast = glyphs.empty() || glyphs.key_comp()(glyphs.rbegin()->first, normal);
  auto stored = pastTheLast ? glyphs.end() : glyphs.find(normal);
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

void PixelFontDocument::setBlankGlyph(std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  glyphs.erase(normal);  // so that the stored key text is the normalised one
  glyphs.insert_or_assign(std::move(normal), PixelGrid(gridWidth, gridHeight));
  touch();
}

bool PixelFontDocument::holdsCharacter(std::string_view character) const {
  const std::string key = CharacterKey::normalized(character);
  if (key == " ") return true;
  const auto stored = glyphs.find(key);
  return stored != glyphs.end() &&
         (CharacterKey::characterMapScalar(key, stored->second) || CharacterKey::blankCharacterScalar(key, stored->second));
}

PixelGrid PixelFontDocument::glyph(std::string_view key) const {
  auto stored = glyphs.find(std::string(key));
  if (stored != glyphs.end() && stored->second.width == gridWidth && stored->second.height == gridHeight) return stored->second;
  return PixelGrid(gridWidth, gridHeight);
}

void PixelFontDocument::setItalicGlyph(const PixelGrid& grid, std::string_view key) {
  std::string normal = CharacterKey::normalized(key);
  italicGlyphs.erase(normal);
  if (!grid.isEmpty()) italicGlyphs.emplace(std::move(normal), grid);
  touch();
}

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
  if (quarters == 0) {
    rightBearingQuarters.erase(std::string(key));
  } else {
    rightBearingQuarters.insert_or_assign(std::string(key), std::clamp(quarters, -maxBearingQuarters, maxBearingQuarters));
  }
  touch();
}

TextKeyedMap<std::int64_t> PixelFontDocument::wholePixelBearings(const TextKeyedMap<std::int64_t>& quarters) {
  TextKeyedMap<std::int64_t> whole;
  for (const auto& [key, q] : quarters) {
    const std::int64_t v = quartersToWhole(q);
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
  const auto offGrid = [](const auto& entry) { return entry.second % 4 != 0; };
  return trackingQuarters % 4 != 0 || std::any_of(leftBearingQuarters.begin(), leftBearingQuarters.end(), offGrid) ||
         std::any_of(rightBearingQuarters.begin(), rightBearingQuarters.end(), offGrid);
}

std::vector<std::int64_t> PixelFontDocument::usedColorSlots() const {
  // The slot of every ink cell of every upright grid: its colour entry, or 0.
  std::set<std::int64_t> slots;
  for (const auto& [key, grid] : glyphs) {
    for (std::int64_t slot : grid.usedColorSlots()) slots.insert(slot);
  }
  std::vector<std::int64_t> result;
  for (std::int64_t slot : slots)
    if (slot == 0 || slot <= static_cast<std::int64_t>(palette.size())) result.push_back(slot);
  return result;
}

// ---- equality and hashing

bool equalBesideGlyphs(const PixelFontDocument& a, const PixelFontDocument& b) {
  return a.formatVersion == b.formatVersion && a.id == b.id && textsEqual(a.name, b.name) && textsEqual(a.designer, b.designer) &&
         textsEqual(a.designerURL, b.designerURL) && textsEqual(a.copyrightNotice, b.copyrightNotice) && textsEqual(a.license, b.license) &&
         textsEqual(a.licenseURL, b.licenseURL) && textsEqual(a.proofText, b.proofText) && a.gridWidth == b.gridWidth &&
         a.gridHeight == b.gridHeight && a.descenderRows == b.descenderRows && a.trackingQuarters == b.trackingQuarters &&
         a.tracking == b.tracking && a.spaceWidth == b.spaceWidth && a.monospaced == b.monospaced && a.pixelCoverage == b.pixelCoverage &&
         a.coverageBalance == b.coverageBalance && a.coverageMin == b.coverageMin && a.coverageMax == b.coverageMax &&
         a.widthMinPercent == b.widthMinPercent && a.widthMaxPercent == b.widthMaxPercent && a.slantMaxDegrees == b.slantMaxDegrees &&
         a.pixelShape == b.pixelShape && a.cornerRadius == b.cornerRadius && a.silhouetteRadius == b.silhouetteRadius &&
         a.silhouetteStyle == b.silhouetteStyle && a.outlineWidth == b.outlineWidth && a.palette == b.palette &&
         a.customBlock == b.customBlock && a.columnWeights == b.columnWeights && a.rowWeights == b.rowWeights &&
         a.rowBoundaryShifts == b.rowBoundaryShifts && a.columnGaps == b.columnGaps && a.rowGaps == b.rowGaps && a.cutWidth == b.cutWidth &&
         a.strokeWidth == b.strokeWidth && mapsEqual(a.leftBearingQuarters, b.leftBearingQuarters) &&
         mapsEqual(a.rightBearingQuarters, b.rightBearingQuarters) && mapsEqual(a.monospaceShifts, b.monospaceShifts) &&
         mapsEqual(a.kerningQuarters, b.kerningQuarters) && a.kerningGroups == b.kerningGroups &&
         a.kerningClassPairs == b.kerningClassPairs && textsEqual(a.customCharacters, b.customCharacters) &&
         setsEqual(a.enabledCharacterSets, b.enabledCharacterSets) && a.createdAt == b.createdAt;
}

bool operator==(const PixelFontDocument& a, const PixelFontDocument& b) {
  return equalBesideGlyphs(a, b) && mapsEqual(a.glyphs, b.glyphs) && mapsEqual(a.italicGlyphs, b.italicGlyphs) &&
         a.modifiedAt == b.modifiedAt;
}

void PixelFontDocument::hash(Hasher& hasher) const {
  hasher.combine(formatVersion);
  for (std::uint8_t byte : id.bytes) hasher.combine(byte);
  for (const std::string* text : {&name, &designer, &designerURL, &copyrightNotice, &license, &licenseURL, &proofText})
    hashText(hasher, *text);
  hasher.combine(gridWidth);
  hasher.combine(gridHeight);
  hasher.combine(descenderRows);
  hasher.combine(trackingQuarters);
  hasher.combine(tracking);
  hasher.combine(spaceWidth);
  hasher.combine(monospaced);
  hashDouble(hasher, pixelCoverage);
  hashDouble(hasher, coverageBalance);
  hashDouble(hasher, coverageMin);
  hashDouble(hasher, coverageMax);
  hasher.combine(widthMinPercent);
  hasher.combine(widthMaxPercent);
  hasher.combine(slantMaxDegrees);
  hashText(hasher, pixelShapeKindName(pixelShape));
  hashDouble(hasher, cornerRadius);
  hashDouble(hasher, silhouetteRadius);
  hashText(hasher, silhouetteStyleName(silhouetteStyle));
  hashDouble(hasher, outlineWidth);
  hashPalette(hasher, palette);
  customBlock.hash(hasher);
  hashList(hasher, columnWeights);
  hashList(hasher, rowWeights);
  hashList(hasher, rowBoundaryShifts);
  hashList(hasher, columnGaps);
  hashList(hasher, rowGaps);
  hashDouble(hasher, cutWidth);
  hashDouble(hasher, strokeWidth);
  hashIntMap(hasher, leftBearingQuarters);
  hashIntMap(hasher, rightBearingQuarters);
  hashIntMap(hasher, monospaceShifts);
  hashIntMap(hasher, kerningQuarters);
  hashList(hasher, kerningGroups);
  hashList(hasher, kerningClassPairs);
  hashGridMap(hasher, glyphs);
  hashGridMap(hasher, italicGlyphs);
  hashText(hasher, customCharacters);
  hasher.combine(enabledCharacterSets.size());
  for (const std::string& set : enabledCharacterSets) hashText(hasher, set);
  hashDate(hasher, createdAt);
  hashDate(hasher, modifiedAt);
}

}  // namespace kadrill
