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

// A message an alert shows, bounded: every text it quotes between “ and ” that is longer than
// `quoteCharacters` user-perceived characters is cut and isolated as isolatedName does (one
// isolated already is cut inside its isolation), and the whole is cut after `maximumCharacters`.
// Sentences made below the screens (a build's, a write's) quote a font's name or a path whole;
// a name of thousands of characters would make the alert taller than the screen, its buttons
// off it.
inline constexpr std::size_t messageLength = 1000;
std::string boundedMessage(std::string_view message, std::size_t quoteCharacters = isolatedNameLength,
                           std::size_t maximumCharacters = messageLength);

}  // namespace kadrill::Unicode
