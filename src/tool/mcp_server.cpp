#include "tool/mcp_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/unicode.h"
#include "tool/command_line.h"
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
// unread, because reading and echoing such a tree recurses once per level.
constexpr int maximumNesting = 512;

// What the server looks at in a line before it is parsed.
struct LineScan {
  bool tooDeep = false;
  // Where the values of the top-level "id" members stand when they are numbers (offset and
  // length), and whether the last "id" member, the one the parser keeps, is one of them.
  std::vector<std::pair<std::size_t, std::size_t>> numericIds;
  bool lastIdIsNumber = false;
};

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is one JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at > start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// Whether a member name, as written between its quotes, is `wanted` (escapes included).
bool namesMember(std::string_view written, std::string_view wanted) {
  if (written.find('\\') == std::string_view::npos) return written == wanted;
  const Json::Value name = Json::Value::parse("\"" + std::string(written) + "\"", nullptr, /*allow_exceptions=*/false);
  return name.is_string() && name.get_ref<const std::string&>() == wanted;
}
bool namesId(std::string_view written) { return namesMember(written, "id"); }

// A walk over the JSON text of a line that reads no value, only where values begin and end,
// and counts at least as many bytes as each takes when written compactly (as the tool call's
// own size check counts them). The line's nesting is known to be within bounds.
class ValueWalk {
 public:
  explicit ValueWalk(std::string_view line) : line_(line) {}
  std::size_t at = 0;

  void skipSpace() {
    while (at < line_.size() && isJsonSpace(line_[at])) ++at;
  }
  bool next(char c) {
    skipSpace();
    if (at >= line_.size() || line_[at] != c) return false;
    ++at;
    return true;
  }
  // A string from its opening quote; its text as written, without the quotes. Counts its bytes,
  // an escape as one.
  std::string_view string(std::uint64_t& bytes) {
    const std::size_t start = ++at;
    bytes += 2;
    while (at < line_.size() && line_[at] != '"') {
      at += line_[at] != '\\' ? 1 : line_.substr(at + 1, 1) == "u" ? 6 : 2;
      ++bytes;
    }
    const std::string_view text = line_.substr(start, std::min(at, line_.size()) - start);
    ++at;
    return text;
  }
  // Any value from where the walk stands; its bytes are added to `bytes`.
  void value(std::uint64_t& bytes) {
    skipSpace();
    if (at >= line_.size()) return;
    const char c = line_[at];
    if (c == '"') {
      string(bytes);
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at;
      bytes += 2;
      if (next(close)) return;
      for (;;) {
        if (c == '{') {
          skipSpace();
          if (at >= line_.size() || line_[at] != '"') return;
          string(bytes);
          bytes += 2;
          if (!next(':')) return;
        }
        value(bytes);
        ++bytes;
        if (next(',')) continue;
        next(close);
        return;
      }
    } else {
      // A number or a literal, counted as one byte.
      while (at < line_.size() && !isJsonSpace(line_[at]) && line_[at] != ',' && line_[at] != '}' && line_[at] != ']') ++at;
      ++bytes;
    }
  }
  // Calls `member(name, …)` at the start of each member's value of the object where the walk
  // stands; `member` walks the value or leaves it to be walked here. False when no object is here.
  template <class Member>
  bool members(Member&& member) {
    if (!next('{')) return false;
    while (!next('}')) {
      skipSpace();
      if (at >= line_.size() || line_[at] != '"') return true;
      std::uint64_t ignored = 0;
      const std::string_view name = string(ignored);
      if (!next(':')) return true;
      const std::size_t start = at;
      member(name);
      if (at == start) value(ignored);
      if (!next(',')) return true;
    }
    return true;
  }

 private:
  std::string_view line_;
};

// Where the arguments of a tool call stand that are larger than the tool call takes, found
// without reading them: parsing a list of a few million numbers takes seconds, to be refused.
std::vector<std::pair<std::size_t, std::size_t>> oversizedArguments(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  ValueWalk walk(line);
  walk.members([&](std::string_view name) {
    if (!namesMember(name, "params")) return;
    walk.members([&](std::string_view inner) {
      if (!namesMember(inner, "arguments")) return;
      walk.members([&](std::string_view) {
        walk.skipSpace();
        const std::size_t start = walk.at;
        std::uint64_t bytes = 0;
        walk.value(bytes);
        if (bytes > maximumArtBytes) spans.emplace_back(start, std::min(walk.at, line.size()) - start);
      });
    });
  });
  return spans;
}

LineScan scanLine(std::string_view line) {
  LineScan scan;
  const bool topIsObject = !line.empty() && line.front() == '{';
  int depth = 0;
  bool expectName = false;  // at the top level of an object, the next string is a member name
  std::string_view name;    // the last member name at the top level, as written
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      const std::size_t start = ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      if (depth == 1 && expectName) {
        name = line.substr(start, std::min(i, line.size()) - start);
        expectName = false;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (++depth > maximumNesting) {
        scan.tooDeep = true;
        return scan;
      }
      expectName = depth == 1 && topIsObject;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expectName = topIsObject;
    } else if (c == ':' && depth == 1 && topIsObject && namesId(name)) {
      std::size_t start = i + 1;
      while (start < line.size() && isJsonSpace(line[start])) ++start;
      std::size_t end = start;
      while (end < line.size() && (isDigit(line[end]) || std::string_view("+-.eE").find(line[end]) != std::string_view::npos)) ++end;
      scan.lastIdIsNumber = end > start && isJsonNumber(line.substr(start, end - start));
      if (scan.lastIdIsNumber) {
        scan.numericIds.emplace_back(start, end - start);
        i = end - 1;
      }
    }
  }
  return scan;
}

// The reply with the id written as the client wrote it, in place of the placeholder the handler
// echoed.
std::string withWrittenId(Json::Value response, std::string_view writtenId) {
  response.erase("id");
  const std::string rest = Json::write(response);  // never empty: "jsonrpc" is always there
  return "{\"id\":" + std::string(writtenId) + "," + rest.substr(1);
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

std::string parseErrorReply(const std::string& message) { return Json::write(MCPService::rpcError(MCPService::parseErrorCode, message)); }

std::optional<std::string> replyToLine(std::string_view rawLine) {
  // Bytes that are no UTF-8 are refused, never repaired into a name or key nobody sent.
  if (!Unicode::isValidUTF8(rawLine)) {
    mcpLog("not UTF-8: " + firstCharacters(rawLine, 120));
    return parseErrorReply("The message is not valid UTF-8.");
  }
  std::string line = cleanMessageLine(rawLine);
  if (line.empty()) return std::nullopt;
  const auto logNoMessage = [&line] { mcpLog("not a JSON message: " + firstCharacters(line, 120)); };
  // No JSON text holds a raw NUL, and the parser would read the line only up to it while the id
  // scan reads all of it: the reply could carry an id from beyond the NUL.
  if (line.find('\0') != std::string::npos) {
    logNoMessage();
    return parseErrorReply("The message is not JSON.");
  }

  const LineScan scan = scanLine(line);
  if (scan.tooDeep) {
    logNoMessage();
    return Json::write(MCPService::rpcError(
        MCPService::invalidRequestCode,
        "The message nests deeper than " + std::to_string(maximumNesting) + " levels, more than any request of these tools needs."));
  }
  // A numeric id is read as the placeholder 0 and echoed as the client wrote it: the parser
  // would turn digits beyond 64 bits into a double and refuse an exponent beyond a double's.
  // Built in one pass: a line of many id members costs what its length does.
  // An argument beyond the cap is read as a text just over it, which the tool call refuses as
  // it refuses any argument that large.
  std::vector<std::tuple<std::size_t, std::size_t, std::string_view>> replaced;
  for (const auto& [at, length] : scan.numericIds) replaced.emplace_back(at, length, "0");
  // Made only for a line that has such an argument: a megabyte filled for every message would
  // cost more than the message.
  std::string overCap;
  const auto oversized = oversizedArguments(line);
  if (!oversized.empty()) overCap = "\"" + std::string(maximumArtBytes + 1, ' ') + "\"";
  for (const auto& [at, length] : oversized) replaced.emplace_back(at, length, overCap);
  std::sort(replaced.begin(), replaced.end());
  std::string readable;
  readable.reserve(line.size());
  std::size_t copied = 0;
  for (const auto& [at, length, text] : replaced) {
    readable.append(line, copied, at - copied);
    readable += text;
    copied = at + length;
  }
  readable.append(line, copied);
  const Json::Value message = Json::Value::parse(readable, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) {
    logNoMessage();
    if (message.is_discarded()) return parseErrorReply("The message is not JSON.");
    const std::string why =
        message.is_array() ? "The message is a batch: send one request object a line." : std::string(MCPService::notARequestSentence);
    return Json::write(MCPService::rpcError(MCPService::invalidRequestCode, why));
  }

  std::optional<Json::Value> response = MCPService::handleMessage(message);
  if (!response) return std::nullopt;

  try {
    const auto id = response->find("id");
    if (scan.lastIdIsNumber && id != response->end() && *id == 0) {
      const auto& [at, length] = scan.numericIds.back();
      return withWrittenId(std::move(*response), std::string_view(line).substr(at, length));
    }
    return Json::write(*response);
  } catch (...) {
    mcpLog("response could not be encoded: " + caughtExceptionText());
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
