/*
 * Cuts text by user-perceived characters for display. A message is scanned once, left to right:
 * text outside quotes is copied, each closed quote is kept or rebuilt through the cut-and-isolate
 * path, and the joined result is cut as a whole at the end.
 */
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
  // Stops one short to leave room for the "…": with a maximum of 3, "abcde" gives "ab…". A maximum
  // of 0 counts as 1.
  for (std::size_t i = 0; i + 1 < most; ++i) shown += characters[i];
  return shown + "\u2026";
}

std::string isolatedName(std::string_view name, std::size_t maximumCharacters) {
  // The marks go on after the cut, so they neither count towards the maximum nor get cut off.
  return "\u2068" + visibleText(shortened(name, maximumCharacters)) + "\u2069";
}

std::string boundedMessage(std::string_view message, std::size_t quoteCharacters, std::size_t maximumCharacters) {
  static constexpr std::string_view open = "\u201C", close = "\u201D", isolate = "\u2068", endOfIsolate = "\u2069";
  std::string bounded;
  std::size_t from = 0;
  while (from < message.size()) {
    const std::size_t start = message.find(open, from);
    const std::size_t end = start == std::string_view::npos ? start : message.find(close, start + open.size());
    if (end == std::string_view::npos) break;  // an open quote that never closes is left to the whole's bound
    const std::size_t inside = start + open.size();
    std::string_view quoted = message.substr(inside, end - inside);
    bounded += message.substr(from, inside - from);
    if (quoted.size() >= isolate.size() + endOfIsolate.size() && quoted.starts_with(isolate) && quoted.ends_with(endOfIsolate))
      quoted = quoted.substr(isolate.size(), quoted.size() - isolate.size() - endOfIsolate.size());
    // Measured without its isolation marks, but a quote that fits is copied from the message with
    // them.
    if (graphemeCount(quoted) <= quoteCharacters)
      bounded += message.substr(inside, end - inside);
    else
      bounded += isolatedName(quoted, quoteCharacters);
    bounded += close;
    from = end + close.size();
  }
  // The tail after the last closed quote, including an opening quote that never closes.
  if (from < message.size()) bounded += message.substr(from);
  return shortened(bounded, maximumCharacters);
}

}  // namespace kadrill::Unicode
