#pragma once
// One font: every font-wide setting, the upright and italic glyph drawings, spacing, kerning,
// palette, character selection and the two dates. A value that is copied whole; every user holds
// its own copy, changes it through these operations and hands the whole value back.
//
// Texts used as keys (glyph keys, bearing and kerning keys, character-set names) are looked up
// by canonical equivalence, so a decomposed "é" finds the glyph stored under the composed one.
// The glyph setters store keys in the form of CharacterKey::normalized.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/character_list.h"
#include "model/character_set_group.h"
#include "model/hasher.h"
#include "model/kerning_group.h"
#include "model/persistent_map.h"
#include "model/pixel_color.h"
#include "model/pixel_grid.h"
#include "platform/date.h"
#include "platform/json.h"
#include "platform/json_writer.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace kadrill {

// The shape every plain ink cell is drawn with.
enum class PixelShapeKind { square, rounded, circle, custom };
inline constexpr std::array<PixelShapeKind, 4> allPixelShapeKinds = {PixelShapeKind::square, PixelShapeKind::rounded,
                                                                     PixelShapeKind::circle, PixelShapeKind::custom};
std::string_view pixelShapeKindName(PixelShapeKind kind);
std::optional<PixelShapeKind> pixelShapeKindNamed(std::string_view name);
// The shape's name as the screens show it ("Square" … "Custom block").
std::string_view pixelShapeKindTitle(PixelShapeKind kind);

// How glyph corners are cut when a silhouette radius is set.
enum class SilhouetteStyle { round, chamfer, softChamfer };
inline constexpr std::array<SilhouetteStyle, 3> allSilhouetteStyles = {SilhouetteStyle::round, SilhouetteStyle::chamfer,
                                                                       SilhouetteStyle::softChamfer};
std::string_view silhouetteStyleName(SilhouetteStyle style);
std::optional<SilhouetteStyle> silhouetteStyleNamed(std::string_view name);

// A map keyed by text, ordered (and so iterated) by the code points of the keys' NFC forms;
// canonically equivalent keys are one key. Copies share their storage (model/persistent_map.h),
// so a document is copied, compared and handed on in time that does not grow with its glyphs.
template <typename Value>
using TextKeyedMap = PersistentMap<std::string, Value, Unicode::CanonicalLess>;
using TextSet = std::set<std::string, Unicode::CanonicalLess>;

struct PixelFontDocument {
  // One guide line of the glyph editor, taken from a reference glyph's ink.
  struct MetricLine {
    std::string source;        // "x", "H" or "p"
    std::int64_t rowEdge = 0;  // the row boundary the line lies on, 0 = top edge
    bool fromBelow = false;    // from the bottom of the reference ink rather than its top
    friend bool operator==(const MetricLine&, const MetricLine&) = default;
  };

  // How far the row shifts reach, in cells.
  struct ShiftExtents {
    double left = 0;
    double right = 0;
    double total = 0;
    friend bool operator==(const ShiftExtents&, const ShiftExtents&) = default;
  };

  static constexpr std::int64_t minGridWidth = 3;
  static constexpr std::int64_t maxGridWidth = 48;
  static constexpr std::int64_t minGridHeight = 4;
  static constexpr std::int64_t maxGridHeight = 48;
  static constexpr std::int64_t maxBearingQuarters = 32;
  // The most user-perceived characters the name, designer, copyright, licence and their addresses keep.
  static constexpr std::size_t maxTextCharacters = 1024;

  // ---- the stored fields, in the order of the file's keys (less the two whole-cell bearing maps,
  // which follow from the quarter maps: see leftBearings()). A field added here is added to the
  // field list as well (model/document_fields.h), which equality, the hash, the difference of two
  // states and the JSON form walk.
  std::int64_t formatVersion = 1;
  Uuid id;
  std::string name;
  std::string designer;
  std::string designerURL;
  std::string copyrightNotice;
  std::string license;
  std::string licenseURL;
  std::string proofText;
  std::int64_t gridWidth = 0;
  std::int64_t gridHeight = 0;
  std::int64_t descenderRows = 0;
  std::int64_t trackingQuarters = 4;
  std::int64_t tracking = 1;
  std::int64_t spaceWidth = 3;
  bool monospaced = false;
  double pixelCoverage = 1.0;
  double coverageBalance = 0.0;
  double coverageMin = 0.55;
  double coverageMax = 1.3;
  std::int64_t widthMinPercent = 75;
  std::int64_t widthMaxPercent = 125;
  std::int64_t slantMaxDegrees = 15;
  PixelShapeKind pixelShape = PixelShapeKind::square;
  double cornerRadius = 0.25;
  double silhouetteRadius = 0.0;
  SilhouetteStyle silhouetteStyle = SilhouetteStyle::round;
  double outlineWidth = 0.0;
  std::vector<PixelColor> palette;
  PixelGrid customBlock;
  std::vector<std::int64_t> columnWeights;
  std::vector<std::int64_t> rowWeights;
  std::vector<double> rowBoundaryShifts;
  std::vector<double> columnGaps;
  std::vector<double> rowGaps;
  double cutWidth = 0.12;
  double strokeWidth = 0.35;
  TextKeyedMap<std::int64_t> leftBearingQuarters;
  TextKeyedMap<std::int64_t> rightBearingQuarters;
  TextKeyedMap<std::int64_t> monospaceShifts;
  TextKeyedMap<std::int64_t> kerningQuarters;
  std::vector<KerningGroup> kerningGroups;
  std::vector<KerningClassPair> kerningClassPairs;
  TextKeyedMap<PixelGrid> glyphs;
  TextKeyedMap<PixelGrid> italicGlyphs;
  std::string customCharacters;
  TextSet enabledCharacterSets;
  Date createdAt;
  Date modifiedAt;
  // Orders the states of the font whatever the clocks of their writers say: every change counts
  // one past the state it was made from, so a change is always later than what it changed. 0: a
  // state written before the count was kept (or a new font not yet changed), which only its date
  // orders. Written only when it counts.
  std::int64_t revision = 0;

  // A new font: width clamped to 3…48, height to 4…48, descender rows to 0…height − 2;
  // per-column and per-row lists of the clamped size; a new id; both dates now.
  PixelFontDocument(std::string name, std::int64_t gridWidth, std::int64_t gridHeight, std::int64_t descenderRows);

  // ---- glyphs
  // Stores the upright glyph under the normalised key; an empty grid removes it. Stamps only
  // when the map changes.
  void setGlyph(const PixelGrid& grid, std::string_view key);
  // The upright grid under the key when it has the document's size, else a blank grid of it.
  PixelGrid glyph(std::string_view key) const;
  // Keeps the character as a blank one: a character the font has for its advance alone (an
  // ideographic space, say), stored as an empty grid of the font's size under the normalised key,
  // replacing what is there; setGlyph never stores an empty grid. Its advance is the one a glyph
  // without ink has: the grid's width in a fixed-width font, its two bearings and the tracking in a
  // proportional one. Stamps.
  void setBlankGlyph(std::string_view key);
  // Whether the font file has the character: a drawn upright glyph or a blank character under its
  // key (a key of one scalar), or the space, which every font has.
  bool holdsCharacter(std::string_view character) const;
  // Stores or (empty grid) removes the italic glyph under the normalised key; always stamps.
  void setItalicGlyph(const PixelGrid& grid, std::string_view key);
  // The italic grid under the key, only when it has the document's size and is drawn.
  std::optional<PixelGrid> drawnGlyph(std::string_view key) const;
  // Some italic grid, of any size, is drawn.
  bool hasItalic() const;

  // ---- the italic cut
  struct ItalicCutEntry {
    char32_t scalar = 0;
    std::string character;  // the glyph key as stored
    PixelGrid grid;
    friend bool operator==(const ItalicCutEntry&, const ItalicCutEntry&) = default;
  };
  // The rows per one-cell sideways step of the italic slant at slantMaxDegrees: 1 / tan of the
  // angle (8 degrees when below 9) rounded half away from zero, and 2 when that is below 3.
  static std::int64_t italicSlantStep(std::int64_t slantMaxDegrees);
  // One entry per drawn upright glyph whose key is one scalar, in scalar order: its hand-drawn
  // italic when that is drawn at the font's size, else the upright slanted to the right about
  // the baseline row.
  std::vector<ItalicCutEntry> italicCutGlyphs() const;

  // ---- spacing
  // 0 removes the entry, anything else is clamped to −32…32; the whole-cell map follows.
  // Always stamps.
  void setRightBearingQuarters(std::int64_t quarters, std::string_view key);
  // Each value / 4 rounded half away from zero; zero results are left out.
  static TextKeyedMap<std::int64_t> wholePixelBearings(const TextKeyedMap<std::int64_t>& quarters);
  // The whole-cell bearing maps, wholePixelBearings of the quarter maps. They are made when asked
  // rather than held: they can never disagree with the quarter maps that way, and a large font
  // does not keep every bearing twice (Unifont has some 80,000).
  TextKeyedMap<std::int64_t> leftBearings() const { return wholePixelBearings(leftBearingQuarters); }
  TextKeyedMap<std::int64_t> rightBearings() const { return wholePixelBearings(rightBearingQuarters); }

  // ---- derived queries
  bool isColored() const;
  bool hasPaths() const;
  bool usesQuarterSpacing() const;
  // The palette slots the upright ink uses: 0 and the slots that name a palette colour.
  std::vector<std::int64_t> usedColorSlots() const;

  // ---- grid layout and shape settings
  // Resizes every glyph on its baseline (dropping those left empty) and resets weights,
  // shifts and gaps; nothing happens when the clamped size equals the stored one.
  void setGridSize(std::int64_t width, std::int64_t height, std::int64_t descenderRows);
  // A column's or row's weight; 1 for an index outside the grid.
  std::int64_t columnWeight(std::int64_t index) const;
  std::int64_t rowWeight(std::int64_t index) const;
  void setColumnWeight(std::int64_t weight, std::int64_t index);
  void setRowWeight(std::int64_t weight, std::int64_t index);
  void setRowBoundaryShift(std::int64_t index, double shift);
  void setRowBoundaryShifts(const std::vector<double>& shifts);
  void rampRowShifts(double amount);
  void alternateRowShifts(double amount);
  void arcRowShifts(double amount);
  void setColumnGap(std::int64_t index, double gap);
  void setRowGap(std::int64_t index, double gap);
  void setUniformGaps(double amount);
  void setPairedGaps(double amount);
  bool hasGaps() const;
  // The even grid: every column and row weight 1, every boundary shift and gap 0; stamps.
  void resetToEven();

  std::vector<std::int64_t> rowShiftUnits(std::int64_t unitsPerCell) const;
  ShiftExtents rowShiftExtents() const;
  std::int64_t strokeWidthUnits(std::int64_t unitsPerCell) const;
  std::int64_t cutWidthUnits(std::int64_t unitsPerCell) const;
  // Hundredths of a cell; the key is looked up as given.
  std::int64_t leftBearingUnits(std::string_view key) const;
  std::int64_t rightBearingUnits(std::string_view key) const;
  std::vector<MetricLine> metricLines() const;
  // The pixel coverage at a font weight (100…900), linear through min, normal and max.
  double coverage(double weight) const;
  // A hash of the settings that shape every drawn glyph, for render-cache keys within one run.
  std::int64_t shapeSignature() const;

  // ---- character sets and sample text
  // The four basic sets every font has, one-character texts in their fixed order.
  static const std::vector<std::string>& uppercaseCharacters();
  static const std::vector<std::string>& lowercaseCharacters();
  static const std::vector<std::string>& digitCharacters();
  static const std::vector<std::string>& punctuationCharacters();

  struct Section {
    std::string title;
    // In chunks shared between the sections of the font's states: a glyph key added or removed
    // copies the chunk it falls in, not the list.
    CharacterList characters;
    friend bool operator==(const Section&, const Section&) = default;
  };

  // The class a character belongs to, decided in this order of tests; at most one.
  enum class CharacterClass { uppercase, lowercase, digit, punctuation };
  static std::optional<CharacterClass> characterClass(std::string_view character);
  static bool characterClassContains(CharacterClass characterClass, std::string_view character);

  // The switched-on extra sets, in set order; unknown names are ignored.
  std::vector<CharacterSetGroup> enabledGroups() const;
  // The basic sections, one per switched-on set with characters left, then "Custom" with the
  // custom characters and glyph keys no other section lists.
  std::vector<Section> characterSections() const;
  // The text mapped onto drawn upright glyphs: drawn characters and white space stay, others
  // take drawn characters of a fitting class in turn or are dropped.
  std::string drawableText(std::string_view text) const;
  // The glyphs a built font maps characters to: drawn, and keyed by one scalar once normalised.
  std::size_t drawnGlyphCount() const;
  std::string galleryPreviewText() const;
  // "HHcHH  nncnn" with H and n mapped onto drawn glyphs.
  std::string spacingProof(std::string_view character) const;
  // "−1.5 cells", "+1 cell", "0.25 cells"…
  static std::string quarterCellsText(std::int64_t quarters, bool showPlus = false);

  // ---- kerning
  static KerningLookupTables kerningLookupTables(const TextKeyedMap<std::int64_t>& pairs, const std::vector<KerningGroup>& groups,
                                                 const std::vector<KerningClassPair>& classPairs);
  KerningLookupTables kerningLookupTables() const { return kerningLookupTables(kerningQuarters, kerningGroups, kerningClassPairs); }
  // The base, or the base followed by 2, 3, … when another group (other than `except`) bears it.
  static std::string uniqueKerningGroupName(const std::vector<KerningGroup>& groups, std::string_view base,
                                            std::optional<Uuid> except = std::nullopt);

  // Values are clamped to −32…32; 0 removes the entry. Stamp only on a change.
  void setKerning(std::int64_t quarters, std::string_view left, std::string_view right);
  // A pair of two plain characters goes to the plain pairs, any pair with a group side to the
  // class pairs: every class pair with those two sides takes the value (or goes, for 0).
  void setKerningEntry(std::int64_t quarters, std::string_view left, std::string_view right);
  // The plain pairs of two characters, ordered by left then right character.
  std::vector<KerningPair> kerningPairs() const;
  // The group that classifies the character at the position (false: left, true: right).
  std::optional<KerningGroup> kerningGroupContaining(std::string_view character, bool rightPosition) const;
  // A character alone, or the members of the group a reference names.
  std::vector<std::string> expandKerningSide(std::string_view side) const;
  // A group a pair names on a side it is not kept for (a left group on the right, a right group
  // on the left): the font's kerning passes such a pair over. The left side is looked at first.
  struct MisplacedGroup {
    KerningGroup group;
    bool rightPosition = false;  // where the pair puts it
  };
  std::optional<MisplacedGroup> misplacedKerningGroup(std::string_view left, std::string_view right) const;
  // Groups are found by id (the first with it). Renaming cleans the name, makes it free and
  // carries it into the class pairs.
  void renameKerningGroup(const Uuid& id, std::string_view wanted);
  // Takes the group's members away from the other groups of the new side.
  void setKerningGroupSide(KerningSide side, const Uuid& id);
  // Drops "@", white space and repeats from the members and takes them away from the other groups
  // of the same side. Stamps whenever the group exists.
  void setKerningGroupMembers(std::string_view members, const Uuid& id);
  // Removes every group with the id and the class pairs that refer to it.
  void removeKerningGroup(const Uuid& id);
  // What a change of the group with the id did to the other groups and to the class pairs, read
  // against the state before it: the members other groups lost, and the class pairs that took
  // effect before and take none now (a group side left without members, or no longer kept for
  // the side of the pair it stands on). Both in stored order.
  struct KerningGroupsChange {
    struct Taken {
      std::string group;    // the reference, "@" and the name
      std::string members;  // what it lost, in its own order
    };
    std::vector<Taken> taken;
    std::vector<KerningClassPair> stranded;
  };
  KerningGroupsChange kerningGroupsChangeSince(const PixelFontDocument& before, const Uuid& id) const;

  // ---- JSON form (model/document_json.h) and the repair every reading ends with
  // The keys of the object, one per stored field and one per whole-cell bearing map, and the one
  // legacy key that is still read.
  enum class CodingKeys : std::uint8_t;
  enum class LegacyCodingKeys : std::uint8_t;
  // Every key, each with the value the document holds.
  Json::OrderedValue toJson() const;
  // toJson() as a document file holds it: every object's keys in ascending order, pretty-printed;
  // written straight into the text, with no tree in between. A pure function of the document
  // that touches nothing shared, so a save can encode a copy of a large font on another thread
  // while the main thread goes on. Throws Json::EncodeError on a number that is not finite or a
  // text that is not UTF-8.
  std::string sortedJsonText() const;
  // toJson() as the library stores it, written the same way: the keys in the order toJson() puts
  // them, no white space.
  std::string compactJsonText() const;
  // Either of the two, or another layout and order.
  std::string jsonText(Json::TextWriter::Layout layout, Json::KeyOrder order) const;
  // The same with another modification time written in place of the document's own.
  std::string jsonText(Json::TextWriter::Layout layout, Json::KeyOrder order, const Date& modifiedAt) const;
  // Reads the keys in their fixed order with defaults and legacy keys, then repairs; throws
  // Json::DecodeError at the first key that fails.
  static PixelFontDocument fromJson(const Json::Reader& reader);
  // The large maps of a text, decoded apart from the rest of it (a large file is read piece by
  // piece); each one that is there stands for its member, which the object then holds empty.
  struct MapsReadApart {
    std::optional<TextKeyedMap<PixelGrid>> glyphs, italicGlyphs;
    std::optional<TextKeyedMap<std::int64_t>> leftBearings, rightBearings, leftBearingQuarters, rightBearingQuarters, monospaceShifts,
        kerningQuarters;
  };
  static PixelFontDocument fromJson(const Json::Reader& reader, MapsReadApart apart);
  // Brings a decoded document into the ranges and the one grid size the rest of the system assumes.
  void normalizeAfterDecode();
  // The (width, height) of a strict majority of the upright glyphs, when it is a valid grid size.
  std::optional<std::pair<std::int64_t, std::int64_t>> dominantGlyphSize() const;
  // The glyphs under their normalised keys. Where several keys normalise to one, the entry whose
  // key is already normalised wins, else the last one in code-point order.
  static TextKeyedMap<PixelGrid> normalizedGlyphKeys(std::map<std::string, PixelGrid> glyphs);

  // ---- equality and hashing over all stored fields
  friend bool operator==(const PixelFontDocument& a, const PixelFontDocument& b);
  void hash(Hasher& hasher) const;

  // Stamps modifiedAt with the current time.
  void touch();
  // Makes this state a change of `before`: counted one past both (so it is later than what it
  // changed, and than anything this state had counted), and dated by the clock but never before
  // `before` (a device whose clock runs behind still dates a change after the state it changed,
  // as devices that order by date alone read it).
  void stampAsChangeOf(const PixelFontDocument& before, Date now) { stampAsChangeOf(before.revision, before.modifiedAt, now); }
  void stampAsChangeOf(std::int64_t beforeRevision, Date beforeModifiedAt, Date now);
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::PixelFontDocument> {
  std::size_t operator()(const kadrill::PixelFontDocument& document) const noexcept {
    kadrill::Hasher hasher;
    document.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
