#include "tool/mcp_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "tool/mcp_service.h"

namespace kadrill {
namespace {

// Writes all bytes to a file descriptor, unbuffered. A reader that went away (EPIPE) or any
// other failure drops the rest; the server goes on with the next message.
void writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

constexpr int logDescriptor = STDERR_FILENO;

// Calls onLine with every line read from the descriptor, without its newline, and with the
// text after the last newline when the input ends there. A line longer than maximumMessageBytes
// is never held: its head is kept for the log, the rest is read and dropped, and onOverlong gets
// the head once the line has ended. Read straight from the descriptor: the tool's other commands
// never touch the C++ streams, so none is set up at start.
template <class OnLine, class OnOverlong>
void forEachLine(int fd, OnLine&& onLine, OnOverlong&& onOverlong) {
  std::string pending;
  bool overlong = false;
  char chunk[65536];
  const auto take = [&](std::string_view bytes) {
    if (overlong) return;
    if (pending.size() + bytes.size() <= maximumMessageBytes) {
      pending.append(bytes);
      return;
    }
    overlong = true;
    pending.resize(std::min<std::size_t>(pending.size(), overlongHeadBytes));
    pending.append(bytes.substr(0, overlongHeadBytes - pending.size()));
    pending.shrink_to_fit();
  };
  const auto end = [&] {
    if (overlong) {
      onOverlong(std::string_view(pending));
    } else {
      onLine(pending);
    }
    pending.clear();
    overlong = false;
  };
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::string_view bytes(chunk, static_cast<std::size_t>(count));
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n')) {
      take(bytes.substr(0, at));
      end();
      bytes.remove_prefix(at + 1);
    }
    take(bytes);
  }
  if (!pending.empty() || overlong) end();
}

// No message of the protocol nests deeper than a handful of levels; a line that does is refused
// like text that is not JSON, because reading and echoing such a tree recurses once per level.
constexpr int maximumNesting = 512;

bool nestsTooDeep(std::string_view line) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maximumNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

void mcpLog(std::string_view text) {
  std::string line = "[kadrill-mcp] ";
  line += Unicode::visibleText(text);
  line += '\n';
  writeFully(logDescriptor, line);
}

std::string cleanMessageLine(std::string_view line) { return Unicode::trimmed(line); }

std::string firstCharacters(std::string_view text, std::size_t count) {
  // Only the head is looked at: a character is rarely more than a few dozen bytes, and the
  // cut is moved back to the start of a UTF-8 sequence.
  const std::size_t headBytes = count * 64;
  if (text.size() > headBytes) {
    std::size_t cut = headBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  std::string out;
  std::size_t taken = 0;
  for (const std::string& character : Unicode::graphemes(text)) {
    if (taken++ == count) break;
    out += character;
  }
  return out;
}

std::string parseErrorReply(const std::string& message) {
  return Json::write(Json::Value{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", message}}}});
}

std::optional<std::string> replyToLine(std::string_view rawLine) {
  // Bytes that are no UTF-8 are refused, never repaired into a name or key nobody sent.
  if (!Unicode::isValidUTF8(rawLine)) {
    mcpLog("not UTF-8: " + firstCharacters(rawLine, 120));
    return parseErrorReply("The message is not valid UTF-8.");
  }
  std::string line = cleanMessageLine(rawLine);
  if (line.empty()) return std::nullopt;

  Json::Value message =
      nestsTooDeep(line) ? Json::Value(Json::Value::value_t::discarded) : Json::Value::parse(line, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) {
    mcpLog("not a JSON message: " + firstCharacters(line, 120));
    return std::nullopt;
  }

  std::optional<Json::Value> response = MCPService::handleMessage(message);
  if (!response) return std::nullopt;

  try {
    return Json::write(*response);
  } catch (...) {
    mcpLog("response could not be encoded");
    return std::nullopt;
  }
}

int serveMCP() {
  // A client that closes its end must not kill the server in the middle of a write.
  std::signal(SIGPIPE, SIG_IGN);

  // Replies go to a private copy of standard output; the standard output descriptor itself is
  // pointed at standard error, so nothing a tool prints can corrupt the JSON-RPC stream.
  std::fflush(stdout);
  int replyDescriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (replyDescriptor < 0) {
    replyDescriptor = STDOUT_FILENO;
  } else {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }

  const std::size_t toolCount = MCPService::tools().size();
  mcpLog("ready \u2014 " + std::to_string(toolCount) + " tools");

  const auto send = [&](std::string reply) {
    reply += '\n';
    writeFully(replyDescriptor, reply);
  };
  forEachLine(
      STDIN_FILENO,
      [&](const std::string& rawLine) {
        if (std::optional<std::string> reply = replyToLine(rawLine)) send(std::move(*reply));
      },
      [&](std::string_view head) {
        mcpLog("a message longer than 16 MiB was dropped: " + firstCharacters(head, 120));
        send(parseErrorReply("The message is longer than 16 MiB, more than any call of these tools needs."));
      });
  return 0;
}

}  // namespace kadrill
