#pragma once
// How many plain kerning pairs each character takes part in, for one state of a font's pairs (a
// pair of a character with itself counts once). A font may hold a million pairs: the counts of
// the state counted last are kept, so the spacing tab finds them again for every glyph it shows,
// after a change that leaves the kerning alone, and when it opens again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "model/pixel_font_document.h"

namespace kadrill {

class KerningPairCounts {
 public:
  // From this many pairs on, the spacing tab has pairs not counted yet counted in the background.
  static constexpr std::size_t inBackgroundFrom = 50'000;

  // The counts of these pairs: those kept, else counted now (and kept). Safe from any thread.
  static std::shared_ptr<const KerningPairCounts> of(const TextKeyedMap<std::int64_t>& pairs);
  // The counts kept for these pairs, else nothing.
  static std::shared_ptr<const KerningPairCounts> atHand(const TextKeyedMap<std::int64_t>& pairs);

  // The number of pairs whose left or right character is this one (as stored).
  std::int64_t pairsWith(const std::string& character) const;

 private:
  std::unordered_map<std::string, std::int64_t> counts_;
};

}  // namespace kadrill
