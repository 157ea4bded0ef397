#pragma once
// What the kerning editor shows and does, without widgets: the two sides (a character each,
// optionally standing for the group that holds it), the value stored for exactly those sides,
// the value the renderer applies to the two characters, the list of defined pairs, new groups,
// and the scale of the pair preview. Every change reads the document from the binding, applies
// one document operation to the copy and writes it back whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/character_sections_memo.h"
#include "model/pixel_font_document.h"
#include "screens/kerning/kerning_pair_rows.h"

namespace kadrill {

// Where a line of text sits in a canvas: points per hundredth of a cell and the pen's top left.
struct ProofPlacement {
  double scale = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const ProofPlacement&, const ProofPlacement&) = default;
};

// A line of width `lineWidth` and grid height `gridHeight` (hundredths) centred in a w × h
// canvas, keeping `verticalRoom` hundredths above and below together, capped at `maxScale`.
ProofPlacement centredProof(double w, double h, double lineWidth, double gridHeight, double verticalRoom,
                            std::optional<double> maxScale = std::nullopt);
// The full height of the font's grid, outer gaps included, in hundredths of a cell.
double gridHeightUnits(const PixelFontDocument& font);

class KerningEditorModel {
 public:
  static constexpr std::int64_t maxQuarters = 32;

  explicit KerningEditorModel(FontBinding font);

  // The characters the editors offer: the section characters in order that have an upright
  // glyph, the space left out.
  static std::vector<std::string> drawnCharacters(const PixelFontDocument& font);
  // quarters × 0.25 with 0 to 2 fraction digits, "+" before positive values: "+1.5", "-0.75", "0".
  static std::string cellsNumberText(std::int64_t quarters);
  // The value of a defined-pair row: cellsNumberText and " cells".
  static std::string cellsText(std::int64_t quarters) { return cellsNumberText(quarters) + " cells"; }
  // "L", "R" or "L R".
  static std::string sideMark(KerningSide side);

  PixelFontDocument document() const { return font_.get(); }

  // ---- the sides
  std::string left = "A";
  std::string right = "V";
  bool leftIsGroup = false;
  bool rightIsGroup = false;

  std::optional<KerningGroup> groupForSide(bool rightSide) const;
  std::string sideKey(bool rightSide) const;
  bool sidesArePlain() const;
  // "Kerning AV" or "Kerning @bowl V".
  // The pair the steps change, as the header names it ("AV", "@round V").
  std::string pairText() const;
  std::string header() const;
  // Puts sides whose character is not drawn on drawn ones; nothing for a font without any.
  void adoptDrawnCharacters() { adoptDrawnCharacters(*drawn()); }
  // The same with the drawn characters at hand.
  void adoptDrawnCharacters(const std::vector<std::string>& drawn);
  // drawnCharacters of the document, kept while its sections stay.
  std::shared_ptr<const std::vector<std::string>> drawn() const { return CharacterSections::drawnCharacters(document()); }

  // ---- values
  std::int64_t entryValue() const;
  std::int64_t effectiveValue() const;
  bool valueFromGroup() const;
  // Stores the value (clamped) under the two side keys; 0 removes the entry.
  void setValue(std::int64_t quarters);
  // Slider positions round half away from zero.
  void setSliderValue(double value);
  bool canDecrease() const { return entryValue() > -maxQuarters; }
  bool canIncrease() const { return entryValue() < maxQuarters; }
  void decrease();
  void increase();

  // ---- groups and defined pairs
  // A group "group", "group2", … of side both holding the right character; the stored group.
  KerningGroup newGroup();
  std::vector<KerningPair> plainPairs() const { return document().kerningPairs(); }
  // The class pairs by left side, then right side (scalar order, stable).
  std::vector<KerningClassPair> orderedClassPairs() const;
  // The rows of the list of defined pairs, following the document.
  const KerningPairRows& pairRows() const;
  // The number of those rows: plain pairs and group pairs.
  std::int64_t definedPairCount() const;
  void selectPair(const KerningPair& pair);
  void selectClassPair(const KerningClassPair& pair);
  void removePair(const KerningPair& pair);
  void removeClassPair(const KerningClassPair& pair);
  // "Remove kerning for AV" or "Remove kerning for @bowl V".
  static std::string removeLabel(const std::string& left, const std::string& right, bool groupPair);

  // ---- the pair preview
  std::string previewText() const { return left + right; }
  ProofPlacement previewPlacement(double w, double h) const;

 private:
  template <class Change>
  void edit(Change change) {
    PixelFontDocument font = font_.get();
    change(font);
    font_.set(font);
  }

  FontBinding font_;
  mutable KerningPairRows rows_;
};

}  // namespace kadrill
