#pragma once
// The rows of the kerning editor's list of defined pairs: the plain pairs in the order of
// PixelFontDocument::kerningPairs, then the group pairs by left side, then right side. The rows
// are read from the document's kerning where they are shown, not made for every pair, so a font
// with a million pairs costs what a screenful of rows costs, and following an edit costs what
// the edit changed.
//
// The pair map already holds its keys in the order of the list wherever every key is two
// characters that stand alone (model/persistent_map.h, Unicode::standsAlone): then a row is
// found by its position in the map. Keys of other characters (combining sequences, keys that
// are not two characters) are rare; while the map holds any, the list is kerningPairs itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

class Scheduler;

class KerningPairRows {
 public:
  struct Row {
    std::string left;   // a character, or a side of a group pair
    std::string right;  // likewise
    std::int64_t quarters = 0;
    bool groupPair = false;
    friend bool operator==(const Row&, const Row&) = default;
  };

  // Follows the document's pairs and class pairs.
  void follow(const PixelFontDocument& font);
  // From this many pairs on, countAhead counts.
  static constexpr std::size_t countAheadFrom = 50'000;
  // A list's first following of a font counts the keys of all its pairs. For a font with many,
  // this has them counted in the background beforehand (as its screen opens): a list that then
  // follows the same pairs finds the count made.
  static void countAhead(Scheduler& background, const PixelFontDocument& font);

  std::size_t plainCount() const { return listed_ ? listed_->size() : pairs_.size(); }
  std::size_t size() const { return plainCount() + classPairs_.size(); }
  // The rows first … last − 1 (clipped to the list).
  std::vector<Row> rows(std::size_t first, std::size_t last) const;
  // The group pairs in the list's order.
  const std::vector<KerningClassPair>& orderedClassPairs() const { return classPairs_; }

  // Whether the key is two characters that stand alone (Unicode::standsAlone).
  static bool isPlainKey(std::string_view key) { return plainSides(key).has_value(); }
  // The two characters of such a key; nothing for another key.
  static std::optional<std::pair<std::string_view, std::string_view>> plainSides(std::string_view key);
  // Class pairs by left side, then right side (scalar order, stable).
  static std::vector<KerningClassPair> ordered(std::vector<KerningClassPair> classPairs);

 private:
  TextKeyedMap<std::int64_t> pairs_;                // the document's, sharing its storage
  std::size_t otherKeys_ = 0;                       // keys that are not two characters standing alone
  std::optional<std::vector<KerningPair>> listed_;  // kerningPairs, while otherKeys_ > 0
  std::vector<KerningClassPair> storedClassPairs_;  // as the document holds them
  std::vector<KerningClassPair> classPairs_;        // in the list's order
  bool following_ = false;
};

}  // namespace kadrill
