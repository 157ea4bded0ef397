#pragma once
// `kadrill mcp`: JSON-RPC 2.0 over standard input and output, one message per line.

#include <cstddef>
#include <string>
#include <string_view>

namespace kadrill {

// Serves until standard input ends, then returns 0. Only replies reach standard output: anything
// else that is printed while the server runs goes to standard error.
int serveMCP();

// One log line on standard error: "[kadrill-mcp] " + text + a line feed, in one write.
void mcpLog(std::string_view text);

// The line as the server reads it: invalid UTF-8 replaced by U+FFFD, white space and line
// breaks trimmed from both ends.
std::string cleanMessageLine(std::string_view line);
// The first `count` characters of a UTF-8 text (the whole text when it is shorter).
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace kadrill
