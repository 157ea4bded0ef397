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
// due (a blank line, a notification, a reply that cannot be encoded). A line that is not UTF-8 or
// not JSON is answered with a parse error, JSON that is no request object (a batch, a bare value,
// an object without a method) with an invalid request error, both with the id null. A numeric id
// is echoed as the client wrote it. Whatever is wrong with the line is logged on standard error.
std::optional<std::string> replyToLine(std::string_view rawLine);

// One log line on standard error: "[kadrill-mcp] " + text as a terminal is to show it + a line
// feed, in one write.
void mcpLog(std::string_view text);
// What the exception being handled says: its what() for a std::exception, else its type's name.
// Only inside a catch block.
std::string caughtExceptionText();

// The most one message line may hold. No tool takes a document inline; the largest arguments
// are art and styles of at most 1 MiB each, which JSON escapes to at most six bytes a byte
// (\u0000): 12 MiB, with room to spare. A longer line is dropped unread and answered with one
// JSON-RPC parse error.
inline constexpr std::size_t maximumMessageBytes = std::size_t{16} << 20;
// What of a dropped line is kept for the log.
inline constexpr std::size_t overlongHeadBytes = 4096;

// The JSON-RPC parse error (code -32700, id null) with the message.
std::string parseErrorReply(const std::string& message);

// The line as the server reads it once it is known to be UTF-8: white space and line breaks
// trimmed from both ends.
std::string cleanMessageLine(std::string_view line);
// The first `count` characters of a UTF-8 text (the whole text when it is shorter).
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace kadrill
