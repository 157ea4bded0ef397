#pragma once
// `kadrill mcp`: JSON-RPC 2.0 over standard input and output, one message per line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kadrill {

// Serves until standard input ends, then returns 0. Only replies reach standard output: anything
// else that is printed while the server runs goes to standard error.
int serveMCP();

// The reply to one line read from standard input, without its line feed, or nothing when none is
// due (a blank line, text that is not a JSON object, a notification, a reply that cannot be
// encoded). Whatever is wrong with the line is logged on standard error.
std::optional<std::string> replyToLine(std::string_view rawLine);

// One log line on standard error: "[kadrill-mcp] " + text + a line feed, in one write.
void mcpLog(std::string_view text);

// The line as the server reads it: invalid UTF-8 replaced by U+FFFD, white space and line
// breaks trimmed from both ends.
std::string cleanMessageLine(std::string_view line);
// The first `count` characters of a UTF-8 text (the whole text when it is shorter).
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace kadrill
