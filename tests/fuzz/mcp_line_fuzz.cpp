// Lines from an MCP client: each line gets at most one reply, the reply is one line of JSON with
// the request's id, and nothing ends the server.
//
// The tools read and write the files a call names. The target runs in a fresh temporary folder
// and skips every message that names anything outside it (a string with a slash or backslash,
// or one that starts with "~"), so that the fuzzer cannot touch other files.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/unicode.h"
#include "tool/mcp_server.h"

using namespace kadrill;

namespace {

bool staysInFolder(const Json::Value& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    return text.find_first_of("/\\") == std::string::npos && (text.empty() || text[0] != '~');
  }
  if (value.is_structured()) {
    for (const auto& [key, member] : value.items()) {
      if (!staysInFolder(member)) return false;
    }
  }
  return true;
}

}  // namespace

// The temporary folder, removed when the fuzzer ends normally (a crash leaves it for a look).
std::string folder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = (std::filesystem::temp_directory_path() / "kadrill-fuzz-mcp-XXXXXX").string();
  if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos) return 0;  // the server reads one line at a time
  // Deep nesting is refused by the server before it parses; the check here parses every line.
  if (std::count_if(line.begin(), line.end(), [](char c) { return c == '[' || c == '{'; }) > 256) return 0;

  // What is not UTF-8 is refused unread.
  if (!Unicode::isValidUTF8(line)) {
    std::optional<std::string> refused = replyToLine(line);
    if (!refused || *refused != parseErrorReply("The message is not valid UTF-8.")) std::abort();
    return 0;
  }

  // The same reading the server does, only to keep the tools' files in the folder. A raw NUL makes
  // the line no JSON text (the parser alone would stop reading at it and take what came before).
  const std::string cleaned = cleanMessageLine(line);
  Json::Value message = cleaned.find('\0') != std::string::npos
                            ? Json::Value()
                            : Json::Value::parse(cleaned, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (message.is_object()) {
    auto params = message.find("params");
    if (params != message.end() && !staysInFolder(*params)) return 0;
  }

  std::optional<std::string> reply = replyToLine(line);
  if (!reply) return 0;
  if (reply->find('\n') != std::string::npos) std::abort();
  // An id written beyond a double's range is echoed so, and that is no number the reader takes.
  Json::Value answer = Json::Value::parse(*reply, nullptr, false);
  if (answer.is_discarded()) return 0;
  if (!answer.is_object()) std::abort();
  auto answerId = answer.find("id");
  if (answerId == answer.end()) std::abort();
  // A line that is no request is answered with an error, under the id it gave when it gave one
  // the client can match (a request without its method), else under null: never under another id.
  const bool request = message.is_object() && message.contains("method") && message["method"].is_string();
  auto id = message.is_object() ? message.find("id") : message.end();
  const bool ownId = message.is_object() && id != message.end() && *id == *answerId;
  if (!request) {
    if (!answer.contains("error") || !(answerId->is_null() || ownId)) std::abort();
    return 0;
  }
  if (!ownId) std::abort();
  return 0;
}
