#pragma once
// The document's fields as its JSON object holds them, each named once: its key, the member that
// holds it (or, for a key that follows from another field, the function that makes it), whether
// reading requires it, what it is to the comparisons, and the words the trouble screen shows when
// a salvage puts it back to its default. Equality, hashing, the difference between two states,
// writing, reading and those words all walk this one list, so a field is added here and in the
// struct, and no walk can leave it out. What each walk does with a value is decided by the
// value's type alone, once per type, in the walk's own file.
//
// The entries stand in the order of PixelFontDocument::CodingKeys, which is the order of the
// document's fields and of its keys in a written object; reading has an order of its own
// (model/document_json.cpp).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/document_json.h"
#include "model/pixel_font_document.h"

namespace kadrill::DocumentFields {

using Key = PixelFontDocument::CodingKeys;

// What a field is to the walks.
enum class Role : std::uint8_t {
  content,      // compared, hashed, written and read
  glyphTable,   // the same; where a difference is wanted, compared glyph by glyph
  dateChanged,  // the modification date: compared, hashed, written and read, but a change of it
                // alone is no difference of content
  stateCount,   // the count that orders the font's states: as the date, but written only when it
                // counts (above 0), and read leniently (a value that is no count reads as 0)
  derived,      // written only: it follows from another field and is made when written
};

enum class Reading : std::uint8_t {
  required,  // an absent or null key fails the document
  optional,  // an absent or null key leaves the value a new document has (or one the key's
             // own step in reading gives)
};

template <Role R, typename Value>
struct Field {
  static constexpr Role role = R;
  using Type = Value;

  Key key;
  std::string_view name;
  Value PixelFontDocument::*member;
  Reading reading = Reading::optional;
  std::string_view label = {};  // the trouble screen's words for the field, empty for none

  const Value& of(const PixelFontDocument& document) const { return document.*member; }
  Value& of(PixelFontDocument& document) const { return document.*member; }
};

template <typename Value>
struct Field<Role::derived, Value> {
  static constexpr Role role = Role::derived;
  using Type = Value;

  Key key;
  std::string_view name;
  Value (PixelFontDocument::*make)() const;
  Reading reading = Reading::optional;
  std::string_view label = {};

  Value of(const PixelFontDocument& document) const { return (document.*make)(); }
};

template <Role R, typename Value>
constexpr Field<R, Value> field(Key key, std::string_view name, Value PixelFontDocument::*member, Reading reading,
                                std::string_view label = {}) {
  return {key, name, member, reading, label};
}

template <typename Value>
constexpr Field<Role::derived, Value> computed(Key key, std::string_view name, Value (PixelFontDocument::*make)() const,
                                               std::string_view label = {}) {
  return {key, name, make, Reading::optional, label};
}

namespace table {
using enum Role;
using enum Reading;
using D = PixelFontDocument;

inline constexpr auto all = std::tuple{
    field<content>(Key::formatVersion, "formatVersion", &D::formatVersion, optional),
    field<content>(Key::id, "id", &D::id, required),
    field<content>(Key::name, "name", &D::name, required),
    field<content>(Key::designer, "designer", &D::designer, optional),
    field<content>(Key::designerURL, "designerURL", &D::designerURL, optional),
    field<content>(Key::copyrightNotice, "copyrightNotice", &D::copyrightNotice, optional),
    field<content>(Key::license, "license", &D::license, optional),
    field<content>(Key::licenseURL, "licenseURL", &D::licenseURL, optional),
    field<content>(Key::proofText, "proofText", &D::proofText, optional),
    field<content>(Key::gridWidth, "gridWidth", &D::gridWidth, required, "grid width"),
    field<content>(Key::gridHeight, "gridHeight", &D::gridHeight, required, "grid height"),
    field<content>(Key::descenderRows, "descenderRows", &D::descenderRows, required, "descender rows"),
    field<content>(Key::trackingQuarters, "trackingQuarters", &D::trackingQuarters, optional),
    field<content>(Key::tracking, "tracking", &D::tracking, required),
    field<content>(Key::spaceWidth, "spaceWidth", &D::spaceWidth, required, "space width"),
    field<content>(Key::monospaced, "monospaced", &D::monospaced, required),
    field<content>(Key::pixelCoverage, "pixelCoverage", &D::pixelCoverage, required, "coverage"),
    field<content>(Key::coverageBalance, "coverageBalance", &D::coverageBalance, optional, "coverage balance"),
    field<content>(Key::coverageMin, "coverageMin", &D::coverageMin, required, "light coverage"),
    field<content>(Key::coverageMax, "coverageMax", &D::coverageMax, required, "heavy coverage"),
    field<content>(Key::widthMinPercent, "widthMinPercent", &D::widthMinPercent, optional),
    field<content>(Key::widthMaxPercent, "widthMaxPercent", &D::widthMaxPercent, optional),
    field<content>(Key::slantMaxDegrees, "slantMaxDegrees", &D::slantMaxDegrees, optional),
    field<content>(Key::pixelShape, "pixelShape", &D::pixelShape, optional, "pixel shape"),
    field<content>(Key::cornerRadius, "cornerRadius", &D::cornerRadius, optional, "corner radius"),
    field<content>(Key::silhouetteRadius, "silhouetteRadius", &D::silhouetteRadius, optional),
    field<content>(Key::silhouetteStyle, "silhouetteStyle", &D::silhouetteStyle, optional),
    field<content>(Key::outlineWidth, "outlineWidth", &D::outlineWidth, optional),
    field<content>(Key::palette, "palette", &D::palette, optional),
    field<content>(Key::customBlock, "customBlock", &D::customBlock, optional, "custom pixel block"),
    field<content>(Key::columnWeights, "columnWeights", &D::columnWeights, optional, "column widths"),
    field<content>(Key::rowWeights, "rowWeights", &D::rowWeights, optional, "row heights"),
    field<content>(Key::rowBoundaryShifts, "rowBoundaryShifts", &D::rowBoundaryShifts, optional),
    field<content>(Key::columnGaps, "columnGaps", &D::columnGaps, optional, "column gaps"),
    field<content>(Key::rowGaps, "rowGaps", &D::rowGaps, optional, "row gaps"),
    field<content>(Key::cutWidth, "cutWidth", &D::cutWidth, optional),
    field<content>(Key::strokeWidth, "strokeWidth", &D::strokeWidth, optional),
    field<content>(Key::leftBearingQuarters, "leftBearingQuarters", &D::leftBearingQuarters, optional),
    field<content>(Key::rightBearingQuarters, "rightBearingQuarters", &D::rightBearingQuarters, optional),
    computed(Key::leftBearings, "leftBearings", &D::leftBearings, "left sidebearings"),
    computed(Key::rightBearings, "rightBearings", &D::rightBearings, "right sidebearings"),
    field<content>(Key::monospaceShifts, "monospaceShifts", &D::monospaceShifts, optional),
    field<content>(Key::kerningQuarters, "kerningQuarters", &D::kerningQuarters, optional, "kerning pairs"),
    field<content>(Key::kerningGroups, "kerningGroups", &D::kerningGroups, optional, "kerning groups"),
    field<content>(Key::kerningClassPairs, "kerningClassPairs", &D::kerningClassPairs, optional, "kerning group pairs"),
    field<glyphTable>(Key::glyphs, "glyphs", &D::glyphs, required),
    field<glyphTable>(Key::italicGlyphs, "italicGlyphs", &D::italicGlyphs, optional),
    field<content>(Key::customCharacters, "customCharacters", &D::customCharacters, required, "custom characters"),
    field<content>(Key::enabledCharacterSets, "enabledCharacterSets", &D::enabledCharacterSets, optional, "character sets"),
    field<content>(Key::createdAt, "createdAt", &D::createdAt, required, "creation date"),
    field<dateChanged>(Key::modifiedAt, "modifiedAt", &D::modifiedAt, required, "date changed"),
    field<stateCount>(Key::revision, "revision", &D::revision, optional),
};
}  // namespace table

using table::all;
inline constexpr std::size_t count = std::tuple_size_v<decltype(all)>;

// The entry of a key.
template <Key K>
constexpr const auto& entry() {
  return std::get<static_cast<std::size_t>(K)>(all);
}

// Calls `visit` with every entry, in order.
template <typename Visit>
constexpr void forEach(Visit&& visit) {
  std::apply([&](const auto&... field) { (visit(field), ...); }, all);
}

// Whether `test` holds for every entry, asked in order until it first fails.
template <typename Test>
constexpr bool allOf(Test&& test) {
  return std::apply([&](const auto&... field) { return (test(field) && ...); }, all);
}

// The role of an entry's type, known when compiling: roleOf<decltype(field)>.
template <typename Field>
inline constexpr Role roleOf = std::remove_cvref_t<Field>::role;

namespace check {
template <std::size_t... I>
constexpr bool inKeyOrder(std::index_sequence<I...>) {
  return ((std::get<I>(all).key == static_cast<Key>(I)) && ...);
}
}  // namespace check
static_assert(count == DocumentKeys::count, "every key of the document has its entry");
static_assert(check::inKeyOrder(std::make_index_sequence<count>{}), "the entries stand in the order of the keys");

}  // namespace kadrill::DocumentFields
