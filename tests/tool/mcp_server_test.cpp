// `kadrill mcp` as a client sees it through a raw pipe: replies on standard output, log lines on
// standard error, nothing else.

#include "tool/mcp_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json.h"
#include "process_runner.h"

namespace kadrill {
namespace {

using testing::ProcessOptions;
using testing::runKadrill;

const std::string readyLine = "[kadrill-mcp] ready \u2014 13 tools\n";

testing::ProcessResult serve(std::string input) {
  ProcessOptions options;
  options.input = std::move(input);
  return runKadrill({"mcp"}, options);
}

std::vector<Json::Value> replies(const std::string& out) {
  std::vector<Json::Value> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(Json::Value::parse(line));
  return lines;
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

TEST(MCPServer, InvalidUTF8IsReadAsReplacementCharacters) {
  auto result = serve("{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"x\xFFy\"}}\n");
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["result"]["content"][0]["text"], "Error: Unknown tool \u201Cx\uFFFDy\u201D");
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
  EXPECT_EQ(cleanMessageLine("a\xC3"), "a\uFFFD");
  EXPECT_EQ(cleanMessageLine("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate is no scalar
  EXPECT_EQ(cleanMessageLine("\xF0\x9F\x98"), "\uFFFD");              // a cut-off sequence is one replacement
  EXPECT_EQ(firstCharacters("\u00E9t\u00E9", 2), "\u00E9t");
  EXPECT_EQ(firstCharacters("ab", 120), "ab");
  EXPECT_EQ(firstCharacters("\U0001F600x", 1), "\U0001F600");
  // Characters as a reader counts them: a letter with its combining accent is one.
  EXPECT_EQ(firstCharacters("e\u0301e\u0301x", 2), "e\u0301e\u0301");
  EXPECT_EQ(firstCharacters("\U0001F1E9\U0001F1EAab", 1), "\U0001F1E9\U0001F1EA");
}

}  // namespace
}  // namespace kadrill
