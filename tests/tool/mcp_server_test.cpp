// `kadrill mcp` as a client sees it through a raw pipe: replies on standard output, log lines on
// standard error, nothing else.

#include "tool/mcp_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json.h"
#include "process_runner.h"
#include "server_replies.h"

namespace kadrill {
namespace {

using testing::ProcessOptions;
using testing::replies;
using testing::runKadrill;

const std::string readyLine = "[kadrill-mcp] ready \u2014 13 tools\n";

testing::ProcessResult serve(std::string input) {
  ProcessOptions options;
  options.input = std::move(input);
  return runKadrill({"mcp"}, options);
}

TEST(MCPServer, RawPipeGivesExactlyTheRepliesAndLogLines) {
  auto result = serve(
      "ping\n"
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
      "[1,2]\n"
      "{\"jsonrpc\":\"2.0\",\"id\":\"a7\",\"method\":\"resources/read\"}\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] not a JSON message: ping\n" + "[kadrill-mcp] not a JSON message: [1,2]\n");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Json::Value::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
  EXPECT_EQ(lines[1],
            Json::Value::parse(R"({"jsonrpc":"2.0","id":"a7","error":{"code":-32601,"message":"Unknown method “resources/read”"}})"));
}

TEST(MCPServer, RepliesAreCompactLinesInRequestOrder) {
  auto result = serve(
      "{\"id\":1,\"method\":\"tools/list\"}\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"a/b c\"}}\n"
      "{\"id\":3,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-03-26\"}}");  // no final line feed
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["id"], 1);
  EXPECT_EQ(lines[0]["result"]["tools"].size(), 13u);
  EXPECT_EQ(lines[1]["id"], 2);
  EXPECT_EQ(lines[1]["result"]["isError"], true);
  EXPECT_EQ(lines[2]["result"]["protocolVersion"], "2025-03-26");
  // Compact, and "/" is not escaped.
  std::string second = result.out.substr(result.out.find('\n') + 1);
  second = second.substr(0, second.find('\n'));
  EXPECT_NE(second.find("Unknown tool \u201Ca/b c\u201D\""), std::string::npos) << second;
  EXPECT_EQ(second.find("\\/"), std::string::npos);
  EXPECT_EQ(second.find("\": "), std::string::npos);
  EXPECT_EQ(second.find(", \""), std::string::npos);
  EXPECT_EQ(result.err, readyLine);
}

TEST(MCPServer, ALineLongerThanOneReadIsReadWhole) {
  const std::string padding(200000, 'x');
  auto result = serve("{\"id\":1,\"method\":\"ping\",\"params\":{\"pad\":\"" + padding + "\"}}\n{\"id\":2,\"method\":\"ping\"}\n");
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["id"], 1);
  EXPECT_EQ(lines[1]["id"], 2);
  EXPECT_EQ(result.err, readyLine);
}

TEST(MCPServer, BlankLinesAndNotificationsGetNoReplyAndNoLog) {
  auto result = serve(
      "\n   \n\t \r\n\xC2\xA0\n"
      "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
      "{\"method\":\"tools/call\",\"params\":{\"name\":\"describe_font\",\"arguments\":{\"path\":\"/nonexistent\"}}}\n"
      "{\"method\":\"no/such\"}\n"
      "  {\"id\":5,\"method\":\"ping\"}\r\n");
  EXPECT_EQ(result.err, readyLine);
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["id"], 5);
}

TEST(MCPServer, LogsOnlyTheFirst120CharactersOfALineThatIsNoMessage) {
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += static_cast<char>('a' + i % 26);
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "\u00E9";
  auto result = serve(garbage + "\n" + accented + "\n\"text\"\n42\n{\"id\":1,\n");
  std::string accented120;
  for (int i = 0; i < 120; ++i) accented120 += "\u00E9";
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] not a JSON message: " + garbage.substr(0, 120) + "\n" +
                            "[kadrill-mcp] not a JSON message: " + accented120 + "\n" + "[kadrill-mcp] not a JSON message: \"text\"\n" +
                            "[kadrill-mcp] not a JSON message: 42\n" + "[kadrill-mcp] not a JSON message: {\"id\":1,\n");
  EXPECT_EQ(result.out, "");
}

TEST(MCPServer, InvalidUTF8IsRefusedWithAParseError) {
  auto result = serve("{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"x\xFFy\"}}\n{\"id\":2,\"method\":\"ping\"}\n");
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            Json::Value::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"The message is not valid UTF-8."}})"));
  EXPECT_EQ(lines[1]["id"], 2);
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] not UTF-8: {\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"x\uFFFDy\"}}\n");
}

TEST(MCPServer, ALineLongerThanTheCapIsDroppedWithOneErrorAndTheServerGoesOn) {
  // Just over the cap, then a line that fits it exactly (it is no JSON: logged, not answered).
  std::string input(maximumMessageBytes + 1, 'a');
  input += "\n" + std::string(maximumMessageBytes, 'b') + "\n{\"id\":3,\"method\":\"ping\"}";
  auto result = serve(std::move(input));
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0]["id"].is_null());
  EXPECT_EQ(lines[0]["error"]["code"], -32700);
  EXPECT_EQ(lines[1]["id"], 3);
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] a message longer than 16 MiB was dropped: " + std::string(120, 'a') + "\n" +
                            "[kadrill-mcp] not a JSON message: " + std::string(120, 'b') + "\n");
}

TEST(MCPServer, ALineNestedTooDeepIsRefusedAndTheServerGoesOn) {
  std::string deep = "{\"id\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"method\":\"ping\"}";
  std::string fine = "{\"id\":" + std::string(20, '[') + std::string(20, ']') + ",\"method\":\"ping\"}";
  auto result = serve(deep + "\n" + fine + "\n");
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] not a JSON message: " + deep.substr(0, 120) + "\n");
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["id"], Json::Value::parse(std::string(20, '[') + std::string(20, ']')));
}

TEST(MCPServer, AClientThatClosesItsEndDoesNotKillTheServer) {
  ProcessOptions options;
  options.closeOutputAtOnce = true;
  for (int i = 0; i < 200; ++i) options.input += "{\"id\":" + std::to_string(i) + ",\"method\":\"tools/list\"}\n";
  auto result = runKadrill({"mcp"}, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, readyLine);
}

TEST(MCPLineReading, CleansAndCutsByCharacters) {
  EXPECT_EQ(cleanMessageLine(" \t{}\r"), "{}");
  EXPECT_EQ(cleanMessageLine("\u2003{}\u3000\u0085"), "{}");
  // What is not UTF-8 is answered with a parse error before it is cleaned or read.
  for (std::string_view bad : {"a\xC3", "\xED\xA0\x80", "\xF0\x9F\x98", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(replyToLine(bad), parseErrorReply("The message is not valid UTF-8.")) << bad;
  }
  EXPECT_EQ(firstCharacters("\u00E9t\u00E9", 2), "\u00E9t");
  EXPECT_EQ(firstCharacters("ab", 120), "ab");
  EXPECT_EQ(firstCharacters("\U0001F600x", 1), "\U0001F600");
  // Characters as a reader counts them: a letter with its combining accent is one.
  EXPECT_EQ(firstCharacters("e\u0301e\u0301x", 2), "e\u0301e\u0301");
  EXPECT_EQ(firstCharacters("\U0001F1E9\U0001F1EAab", 1), "\U0001F1E9\U0001F1EA");
  // Only the head of a long text is looked at, and a cut within a character is moved back.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "\u00E9";
  std::string twoHundred;
  for (int i = 0; i < 200; ++i) twoHundred += "\u00E9";
  EXPECT_EQ(firstCharacters(many, 200), twoHundred);
  EXPECT_EQ(firstCharacters("a" + many, 1), "a");
}

}  // namespace
}  // namespace kadrill
