// `kadrill mcp` as a client sees it through a raw pipe: replies on standard output, log lines on
// standard error, nothing else.

#include "tool/mcp_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/json.h"
#include "process_runner.h"
#include "server_replies.h"
#include "tool/command_line.h"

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
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Json::Value::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"The message is not JSON."}})"));
  EXPECT_EQ(lines[1], Json::Value::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
  EXPECT_EQ(lines[2], Json::Value::parse(R"({"jsonrpc":"2.0","id":null,
      "error":{"code":-32600,"message":"The message is a batch: send one request object a line."}})"));
  EXPECT_EQ(lines[3],
            Json::Value::parse(R"({"jsonrpc":"2.0","id":"a7","error":{"code":-32601,"message":"Unknown method “resources/read”"}})"));
}

// The reply with its id, written exactly as `idText` (followed by "," or "}"), replaced by null
// and then read; nothing when the id is not written so. Ids such as 1e400 are no number the test's
// reader takes.
std::optional<Json::Value> withIdAsNull(std::string reply, const std::string& idText) {
  const std::string written = "\"id\":" + idText;
  const std::size_t at = reply.find(written);
  const std::size_t after = at + written.size();
  if (at == std::string::npos || after >= reply.size() || (reply[after] != ',' && reply[after] != '}')) return std::nullopt;
  return Json::Value::parse(reply.replace(at, written.size(), "\"id\":null"));
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(MCPServer, AnswersEveryLineAsAJsonRpcPeerExpects) {
  const std::string notJson = R"({"code":-32700,"message":"The message is not JSON."})";
  const std::string batch = R"({"code":-32600,"message":"The message is a batch: send one request object a line."})";
  const std::string notARequest =
      R"({"code":-32600,"message":"The message is not a request: a request is a JSON object with a “method” string."})";
  const std::string noMethod = R"({"code":-32601,"message":"The request names no method: “method” is missing or not a string."})";
  const std::string own = "2025-06-18";
  const auto initialize = [](const std::string& revision) {
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" + revision + R"(","capabilities":{}}})";
  };
  const auto initialized = [](const std::string& revision) {
    return R"({"result":{"protocolVersion":")" + revision +
           R"(","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"kadrill","version":")" + KADRILL_VERSION + R"("}}})";
  };
  struct Row {
    std::string line;
    std::string idText;  // the id as the reply must write it
    std::string answer;  // the reply's other members, or "" for no reply
  };
  const Row rows[] = {
      // A revision the server speaks is answered with itself, any other with the server's own.
      {initialize("2024-11-05"), "1", initialized("2024-11-05")},
      {initialize(own), "1", initialized(own)},
      {initialize("2025-03-26"), "1", initialized(own)},  // requires batches, which the server refuses
      {initialize("2025-11-25"), "1", initialized(own)},
      {initialize("1999-01-01"), "1", initialized(own)},
      // Lines that are no request are answered with the id null, and the server goes on.
      {"ping", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":1,"method":"ping")", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":1e,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "null", R"({"error":)" + batch + "}"},
      {"[]", "null", R"({"error":)" + batch + "}"},
      {"42", "null", R"({"error":)" + notARequest + "}"},
      {R"("ping")", "null", R"({"error":)" + notARequest + "}"},
      {"null", "null", R"({"error":)" + notARequest + "}"},
      {"{}", "null", R"({"error":)" + notARequest + "}"},
      // A request without a method string is answered under its id, as written.
      {R"({"id":4})", "4", R"({"error":)" + noMethod + "}"},
      {R"({"id":5,"method":42})", "5", R"({"error":)" + noMethod + "}"},
      {R"({"jsonrpc":"2.0","id":123456789012345678901234567890})", "123456789012345678901234567890", R"({"error":)" + noMethod + "}"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "", ""},
      // Ids come back exactly as written: digits beyond 64 bits, an exponent beyond a double's.
      {R"({"id":123456789012345678901234567890,"method":"ping"})", "123456789012345678901234567890", R"({"result":{}})"},
      {R"({"id":1e400,"method":"ping"})", "1e400", R"({"result":{}})"},
      {R"({"method":"ping", "id" : -0.50E+3 })", "-0.50E+3", R"({"result":{}})"},
      {R"({"id":-12345678901234567890,"method":"no/such"})", "-12345678901234567890",
       R"({"error":{"code":-32601,"message":"Unknown method “no/such”"}})"},
      {R"({"\u0069d":2e-400,"method":"ping"})", "2e-400", R"({"result":{}})"},
      {R"({"id":1,"params":{"id":2},"id":99999999999999999999,"method":"ping"})", "99999999999999999999", R"({"result":{}})"},
      {R"({"id":1e999,"id":"a7","method":"ping"})", R"("a7")", R"({"result":{}})"},
      {R"({"id":"1e400","method":"ping"})", R"("1e400")", R"({"result":{}})"},
      {R"({"id":null,"method":"ping"})", "null", R"({"result":{}})"},
      // Numbers JSON does not know stay parse errors, however the id scan reads them.
      {R"({"id":01,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":-007,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":1.,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":.5,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":+1,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":1e+,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      {R"({"id":-,"method":"ping"})", "null", R"({"error":)" + notJson + "}"},
      // Of many numeric id members the last one is echoed, as written.
      {"{" + repeated(R"("id":10,)", 20000) + R"("id":-0.7e-3,"method":"ping"})", "-0.7e-3", R"({"result":{}})"},
  };
  std::string input;
  for (const Row& row : rows) input += row.line + "\n";
  auto result = serve(input + R"({"id":"last","method":"ping"})" + "\n");
  EXPECT_EQ(result.status, 0);
  std::istringstream out(result.out);
  std::string reply;
  for (const Row& row : rows) {
    if (row.answer.empty()) continue;
    ASSERT_TRUE(std::getline(out, reply)) << row.line;
    Json::Value expected = Json::Value::parse(row.answer);
    expected["jsonrpc"] = "2.0";
    expected["id"] = nullptr;
    EXPECT_EQ(withIdAsNull(reply, row.idText), expected) << row.line << "\n" << reply;
  }
  ASSERT_TRUE(std::getline(out, reply));
  EXPECT_EQ(Json::Value::parse(reply)["id"], "last");
  EXPECT_FALSE(std::getline(out, reply)) << reply;
}

TEST(MCPServer, RepliesAreCompactLinesInRequestOrder) {
  auto result = serve(
      "{\"id\":1,\"method\":\"tools/list\"}\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"a/b c\"}}\n"
      "{\"id\":3,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\"}}");  // no final line feed
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["id"], 1);
  EXPECT_EQ(lines[0]["result"]["tools"].size(), 13u);
  EXPECT_EQ(lines[1]["id"], 2);
  EXPECT_EQ(lines[1]["result"]["isError"], true);
  EXPECT_EQ(lines[2]["result"]["protocolVersion"], "2024-11-05");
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
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& line : lines) EXPECT_TRUE(line["id"].is_null());
  EXPECT_EQ(lines[0]["error"]["code"], -32700);
  EXPECT_EQ(lines[1]["error"]["code"], -32700);
  EXPECT_EQ(lines[2]["error"]["code"], -32600);
  EXPECT_EQ(lines[3]["error"]["code"], -32600);
  EXPECT_EQ(lines[4]["error"]["code"], -32700);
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
  // Just over the cap, then a line that fits it exactly (it is read, and it is no JSON).
  std::string input(maximumMessageBytes + 1, 'a');
  input += "\n" + std::string(maximumMessageBytes, 'b') + "\n{\"id\":3,\"method\":\"ping\"}";
  auto result = serve(std::move(input));
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0]["id"].is_null());
  EXPECT_EQ(lines[0]["error"]["code"], -32700);
  EXPECT_EQ(lines[1]["error"]["message"], "The message is not JSON.");
  EXPECT_EQ(lines[2]["id"], 3);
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
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Json::Value::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
      "message":"The message nests deeper than 512 levels, more than any request of these tools needs."}})"));
  EXPECT_EQ(lines[1]["id"], Json::Value::parse(std::string(20, '[') + std::string(20, ']')));
}

TEST(MCPServer, ALineWithANulByteIsAParseErrorAndNoOtherRequestsId) {
  // The parser would stop at the NUL and the id scan read on: the reply must not carry the id 2.
  const std::string withNul = std::string(R"({"id":1,"method":"ping"})") + '\0' + R"(,"id":2})";
  auto result = serve(withNul + "\n" + std::string(R"({"id":"a","method":"ping"})") + '\0' + "\n" + R"({"id":3,"method":"ping"})" + "\n");
  EXPECT_EQ(result.status, 0);
  auto lines = replies(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  for (int i : {0, 1}) {
    EXPECT_EQ(lines[i], Json::Value::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"The message is not JSON."}})"))
        << i;
  }
  EXPECT_EQ(lines[2]["id"], 3);
  EXPECT_EQ(result.err, readyLine + "[kadrill-mcp] not a JSON message: {\"id\":1,\"method\":\"ping\"}U+0000,\"id\":2}\n" +
                            "[kadrill-mcp] not a JSON message: {\"id\":\"a\",\"method\":\"ping\"}U+0000\n");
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

// An argument beyond the cap of 1 MiB is refused without being read any further: what follows
// the cap is never parsed (here it would not parse), and the call gets the refusal it gets for
// any argument that large. Arguments of every tool alike, and whichever member comes first.
TEST(MCPServer, AnArgumentBeyondTheCapIsRefusedUnread) {
  std::string points = "[";
  for (int i = 0; i < 2000000; ++i) points += i ? ",[1,2]" : "[1,2]";
  points += ",oops]";  // past the cap: never read
  const std::string ink = "\"" + std::string(3 << 20, '#') + "\\q\"";
  const std::string bigText = "\"" + std::string(3 << 20, 'a') + "\\q\"";
  const std::string tooLarge = "\u201Cpoints\u201D is larger than 1 MiB, more than any call of these tools needs.";
  const struct {
    std::string line;
    std::string text;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"set_path","arguments":{"path":"x.json","character":"A","points":)" +
           points + "}}}",
       tooLarge},
      {R"({"params":{"arguments":{"points":)" + points + R"(,"path":"x.json"},"name":"set_path"},"id":7,"method":"tools/call","jsonrpc":"2.0"})",
       tooLarge},
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"set_glyph","arguments":{"path":"x.json","character":"A","ink":)" +
           ink + "}}}",
       std::string(artTooLargeSentence)},
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"render_preview","arguments":{"path":"x.json","text":)" + bigText +
           "}}}",
       "\u201Ctext\u201D is larger than 1 MiB, more than any call of these tools needs."},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> reply = replyToLine(c.line);
    ASSERT_TRUE(reply);
    Json::Value answer = Json::Value::parse(*reply);
    EXPECT_EQ(answer["id"], 7) << reply->substr(0, 300);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "Error: " + c.text) << reply->substr(0, 300);
    EXPECT_EQ(answer["result"]["isError"], true);
  }
  // Below the cap, the same members are read as ever: a broken one is no JSON.
  EXPECT_EQ(replyToLine(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"set_path","arguments":{"points":[oops]}}})"),
            parseErrorReply("The message is not JSON."));
}

}  // namespace
}  // namespace kadrill
