#pragma once
// What differs between two states of one font, for the views that redraw only what an edit
// changed: the glyph keys whose upright or italic grid differs, and whether any other field does
// (the modification date aside: it moves with every edit).
//
// Comparing a document with an edited copy of itself costs what the edit changed: the glyph
// tables are walked only where the two copies do not share storage (model/persistent_map.h).

#include <string>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

struct DocumentDifference {
  std::vector<std::string> glyphKeys;  // in the glyph tables' (canonical) order, each once
  bool otherFields = false;
  bool empty() const { return glyphKeys.empty() && !otherFields; }
  friend bool operator==(const DocumentDifference&, const DocumentDifference&) = default;

  // Nothing differs exactly when the two documents are equal once their dates agree.
  static DocumentDifference between(const PixelFontDocument& before, const PixelFontDocument& after);
};

// Equality of every field of the two documents but the two glyph tables and the modification
// date (defined beside the document's own equality).
bool equalBesideGlyphs(const PixelFontDocument& a, const PixelFontDocument& b);

// The keys under which the two tables differ: a key only one holds, or a key both hold (by
// canonical equivalence) with different grids; in the tables' order.
std::vector<std::string> differingGlyphKeys(const TextKeyedMap<PixelGrid>& before, const TextKeyedMap<PixelGrid>& after);

// The table `wanted` made from `base` by the changes between the two: equal to `wanted` entry for
// entry (keys spelled as `wanted` spells them), and holding the storage of every chunk of `base`
// those changes leave alone. A state read back from a file then compares with the state it came
// from, and with every later copy of either, in time that grows with what differs. Costs a walk
// over both tables. Made for the glyph tables and the tables of numbers by character.
template <typename Value>
TextKeyedMap<Value> sharingStorageWith(const TextKeyedMap<Value>& base, const TextKeyedMap<Value>& wanted);

// The same for every table keyed by character of `document` (glyphs, italics, bearings, shifts,
// kerning): each takes the storage of `base`'s table that its changes leave alone.
void shareStorageWith(const PixelFontDocument& base, PixelFontDocument& document);

}  // namespace kadrill
