#pragma once
// A name (a font's, a file's) as a sentence quotes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace kadrill::Unicode {

// A name (a font's, a file's, a key) joined into a sentence: as visibleText, cut after
// `maximumCharacters` user-perceived characters with "…" so that no name pushes a line off the
// screen, and isolated between FSI (U+2068) and PDI (U+2069) so that its own direction cannot
// reorder the sentence around it.
// A text cut after `maximumCharacters` user-perceived characters, the last of them "…"; a text
// that fits comes back as it is.
std::string shortened(std::string_view text, std::size_t maximumCharacters);

inline constexpr std::size_t isolatedNameLength = 60;
std::string isolatedName(std::string_view name, std::size_t maximumCharacters = isolatedNameLength);

}  // namespace kadrill::Unicode
