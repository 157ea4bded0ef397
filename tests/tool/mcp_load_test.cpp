// `kadrill mcp` under load: one session of a few thousand mixed messages — tool calls that work
// and change the font, calls that fail, unknown tools and methods, notifications, text that is
// not JSON — answers every request that has an id and every line that is no request, in order,
// with the kind of answer it is due, and ends normally when its input ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "model/document_file.h"
#include "platform/json.h"
#include "process_runner.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

enum class Due { result, toolError, rpcError, parseError, invalidRequest, nothing };

struct Message {
  std::string line;
  Due due;
  Json::Value id;  // null when no reply is due
};

Json::Value call(const std::string& tool, Json::Value arguments) {
  return Json::Value{{"name", tool}, {"arguments", std::move(arguments)}};
}

TEST(MCPLoad, EveryRequestIsAnsweredInOrderAndTheServerStaysUp) {
  const kadrill::test_support::ScratchFolder scratch("kadrill-mcp-load");
  const fs::path& folder = scratch.path();
  const std::string font = (folder / "Load.json").string();
  const std::string missing = (folder / "Missing.json").string();
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  std::mt19937 random(22);
  std::vector<Message> messages;
  auto request = [&](const std::string& method, Json::Value params, Due due) {
    // Ids alternate between numbers and strings, as clients send both.
    Json::Value id = messages.size() % 3 == 0 ? Json::Value("r" + std::to_string(messages.size())) : Json::Value(messages.size());
    Json::Value message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    messages.push_back({Json::Value(message).dump(), due, id});
  };
  auto unanswered = [&](std::string line) { messages.push_back({std::move(line), Due::nothing, nullptr}); };

  request("initialize", {{"protocolVersion", "2025-06-18"}, {"capabilities", Json::Value::object()}}, Due::result);
  unanswered(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  request("tools/call", call("new_font", {{"path", font}, {"name", "Load"}, {"starter", true}}), Due::result);

  const int total = 3000;
  while (static_cast<int>(messages.size()) < total) {
    std::string letter(1, letters[random() % letters.size()]);
    switch (random() % 12) {
      case 0:
        request("tools/call", call("set_glyph", {{"path", font}, {"character", letter}, {"ink", ".#.\n#.#\n###\n#.#"}}), Due::result);
        break;
      case 1:
        request("tools/call", call("describe_font", {{"path", font}}), Due::result);
        break;
      case 2:
        request("tools/call", call("read_glyph", {{"path", font}, {"character", letter}}), Due::result);
        break;
      case 3:
        request(random() % 2 ? "ping" : "tools/list", nullptr, Due::result);
        break;
      case 4:  // failing tools: a file that is not there, art too wide for the grid, a missing argument
        request("tools/call", call("describe_font", {{"path", missing}}), Due::toolError);
        break;
      case 5:
        request("tools/call", call("set_glyph", {{"path", font}, {"character", letter}, {"ink", std::string(60, '#')}}), Due::toolError);
        break;
      case 6:
        request("tools/call", call("set_kerning", {{"path", font}, {"pair", "AV"}}), Due::toolError);
        break;
      case 7:
        request("tools/call", call("no_such_tool", Json::Value::object()), Due::toolError);
        break;
      case 8:
        request("resources/list", Json::Value::object(), Due::rpcError);
        break;
      case 9:  // text that is no JSON request is answered with an error whose id is null, whatever id it seems to carry
        messages.push_back(
            {R"({"jsonrpc":"2.0","id":)" + std::to_string(messages.size()) + R"(,"method":"ping")", Due::parseError, nullptr});
        messages.push_back({"[1, 2, 3]", Due::invalidRequest, nullptr});
        messages.push_back({"\xff\xfe not even text", Due::parseError, nullptr});
        break;
      case 10:  // a notification runs but is not answered; blank lines are skipped
        unanswered(Json::Value{{"jsonrpc", "2.0"}, {"method", "tools/call"}, {"params", call("describe_font", {{"path", font}})}}.dump());
        unanswered("   ");
        break;
      default:
        request("tools/call", call("transform_glyphs", {{"path", font}, {"action", "flipHorizontal"}, {"character", letter}}), Due::result);
        break;
    }
  }
  request("ping", nullptr, Due::result);  // still there at the end

  std::string input;
  for (const Message& message : messages) input += message.line + "\n";
  testing::ProcessOptions options;
  options.input = input;
  testing::ProcessResult run = testing::runKadrill({"mcp"}, options);
  ASSERT_EQ(run.signal, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.status, 0);

  std::istringstream replies(run.out);
  std::string reply;
  std::size_t answered = 0, failures = 0;
  for (const Message& message : messages) {
    if (message.due == Due::nothing) continue;
    ASSERT_TRUE(std::getline(replies, reply)) << "no reply to " << message.line;
    Json::Value answer = Json::Value::parse(reply, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << reply;
    ASSERT_EQ(answer.value("id", Json::Value()), message.id) << "out of order: " << reply << "\nfor " << message.line;
    EXPECT_EQ(answer.value("jsonrpc", ""), "2.0");
    switch (message.due) {
      case Due::result:
        EXPECT_TRUE(answer.contains("result") && !answer["result"].value("isError", false)) << message.line << "\n" << reply;
        break;
      case Due::toolError:
        EXPECT_TRUE(answer.contains("result") && answer["result"].value("isError", false)) << message.line << "\n" << reply;
        break;
      case Due::rpcError:
        EXPECT_EQ(answer["error"].value("code", 0), -32601) << reply;
        break;
      case Due::parseError:
        EXPECT_EQ(answer["error"].value("code", 0), -32700) << reply;
        break;
      case Due::invalidRequest:
        EXPECT_EQ(answer["error"].value("code", 0), -32600) << reply;
        break;
      case Due::nothing:
        break;
    }
    if (::testing::Test::HasFailure() && ++failures > 5) break;
    ++answered;
  }
  EXPECT_FALSE(std::getline(replies, reply)) << "a reply to nothing: " << reply;
  RecordProperty("answered", static_cast<int>(answered));

  // What the calls changed is a sound document.
  std::ifstream in(font, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_NO_THROW(DocumentFile::decode(bytes.str(), "Load.json"));
}

}  // namespace
}  // namespace kadrill
