/*
 * Finds fonts by a linear scan of fonts() and sorts unreadable files by name.
 */
#include "library/font_list.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill {

// The index holds only until the list next changes.
std::optional<std::size_t> FontList::indexOf(const Uuid& id) const {
  const std::vector<PixelFontDocument>& all = fonts();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].id == id) return i;
  return std::nullopt;
}

std::optional<PixelFontDocument> FontList::fontWithID(const Uuid& id) const {
  const auto index = indexOf(id);
  if (!index) return std::nullopt;
  // A copy, untouched by later changes of the list.
  return fonts()[*index];
}

void sortByName(std::vector<UnreadableFile>& files) {
  // Stable: names that compare equal keep their earlier order.
  std::stable_sort(files.begin(), files.end(),
                   [](const UnreadableFile& a, const UnreadableFile& b) { return Unicode::canonicalCompare(a.name, b.name) < 0; });
}

}  // namespace kadrill
