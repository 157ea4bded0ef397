#pragma once
// A text cut into its lines at LF; a last line without LF still counts, an empty text has none.

#include <string>
#include <vector>

namespace kadrill::test_support {

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

}  // namespace kadrill::test_support
