#include "platform/isolated_name.h"

#include <algorithm>
#include <vector>

#include "platform/unicode.h"

namespace kadrill::Unicode {

std::string isolatedName(std::string_view name, std::size_t maximumCharacters) {
  const std::size_t most = std::max<std::size_t>(maximumCharacters, 1);
  std::string shown;
  if (graphemeCount(name) > most) {
    const std::vector<std::string> characters = graphemes(name);
    for (std::size_t i = 0; i + 1 < most; ++i) shown += characters[i];
    shown += "\u2026";
  } else {
    shown = std::string(name);
  }
  return "\u2068" + visibleText(shown) + "\u2069";
}

}  // namespace kadrill::Unicode
