#include "tool/mcp_server.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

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

int logDescriptor = STDERR_FILENO;

// Decodes one scalar at `i`; nullopt for a malformed sequence, of which the maximal valid
// prefix is consumed (so each one becomes a single U+FFFD, as Unicode recommends).
std::optional<char32_t> decodeScalar(std::string_view text, std::size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  ++i;
  if (lead < 0x80) return lead;
  std::size_t length;
  char32_t scalar;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, scalar = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, scalar = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i >= text.size()) return std::nullopt;
    unsigned char next = static_cast<unsigned char>(text[i]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
    scalar = (scalar << 6) | (next & 0x3F);
    ++i;
  }
  return scalar;
}

void appendUTF8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> scalars;
  std::size_t i = 0;
  while (i < text.size()) scalars.push_back(decodeScalar(text, i).value_or(U'\uFFFD'));
  return scalars;
}

// Unicode's White_Space characters, line breaks included.
bool isWhiteSpaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

void mcpLog(std::string_view text) {
  std::string line = "[kadrill-mcp] ";
  line += text;
  line += '\n';
  writeFully(logDescriptor, line);
}

std::string cleanMessageLine(std::string_view line) {
  std::vector<char32_t> scalars = decode(line);
  std::size_t begin = 0, end = scalars.size();
  while (begin < end && isWhiteSpaceOrNewline(scalars[begin])) ++begin;
  while (end > begin && isWhiteSpaceOrNewline(scalars[end - 1])) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) appendUTF8(out, scalars[i]);
  return out;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t taken = 0; taken < count && i < text.size(); ++taken) decodeScalar(text, i);
  return std::string(text.substr(0, i));
}

int serveMCP() {
  // A client that closes its end must not kill the server in the middle of a write.
  std::signal(SIGPIPE, SIG_IGN);

  // Replies go to a private copy of standard output; the standard output descriptor itself is
  // pointed at standard error, so nothing a tool prints can corrupt the JSON-RPC stream.
  std::fflush(stdout);
  std::cout.flush();
  int replyDescriptor = ::dup(STDOUT_FILENO);
  if (replyDescriptor < 0) {
    replyDescriptor = STDOUT_FILENO;
  } else {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }

  const std::size_t toolCount = MCPService::tools().size();
  mcpLog("ready \u2014 " + std::to_string(toolCount) + " tools");

  std::string rawLine;
  while (std::getline(std::cin, rawLine)) {
    std::string line = cleanMessageLine(rawLine);
    if (line.empty()) continue;

    Json::Value message = Json::Value::parse(line, nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded() || !message.is_object()) {
      mcpLog("not a JSON message: " + firstCharacters(line, 120));
      continue;
    }

    std::optional<Json::Value> response = MCPService::handleMessage(message);
    if (!response) continue;

    std::string bytes;
    try {
      bytes = Json::write(*response);
    } catch (...) {
      mcpLog("response could not be encoded");
      continue;
    }
    writeFully(replyDescriptor, bytes);
    writeFully(replyDescriptor, "\n");
  }
  return 0;
}

}  // namespace kadrill
