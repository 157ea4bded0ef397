#include "platform/isolated_name.h"

#include <algorithm>
#include <vector>

#include "platform/unicode.h"

namespace kadrill::Unicode {

std::string shortened(std::string_view text, std::size_t maximumCharacters) {
  const std::size_t most = std::max<std::size_t>(maximumCharacters, 1);
  if (graphemeCount(text) <= most) return std::string(text);
  const std::vector<std::string> characters = graphemes(text);
  std::string shown;
  for (std::size_t i = 0; i + 1 < most; ++i) shown += characters[i];
  return shown + "\u2026";
}

std::string isolatedName(std::string_view name, std::size_t maximumCharacters) {
  return "\u2068" + visibleText(shortened(name, maximumCharacters)) + "\u2069";
}

}  // namespace kadrill::Unicode
