/*
 * Checks how one JSON-RPC message, already parsed, becomes a reply, by calling the service
 * directly in the test's own process. The first tests pass whole messages to handleMessage and
 * compare the reply with JSON written out in the test: ids, revisions, unknown methods, failing
 * tools and the tool list. The later ones call the helpers that shape results and read arguments,
 * whose refusals arrive as a thrown CLIError that errorMessage turns into text. The tests share no
 * changing state, so their order does not matter.
 */
#include "tool/mcp_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <variant>

#include "model/cli_error.h"

namespace kadrill {
namespace {

using MCPService::Object;

// Throws when the text is no JSON, so a slip in a literal ends the test with an exception instead
// of comparing something empty.
Object parse(const char* text) { return Object::parse(text); }

// Only a CLIError is caught; an exception of another type escapes and fails the test.
std::string errorMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const CLIError& error) {
    return error.message;
  }
  // No expectation uses this text, so a call that wrongly succeeds shows up as a mismatch.
  return "(no error)";
}

TEST(MCPHandleMessage, EchoesTheIdExactlyAsReceived) {
  for (const char* id : {"\"a7\"", "7", "null", "-1.5", "{\"k\":[1]}"}) {
    // The id is inserted as raw JSON, which is why the string case carries its own quotes. The
    // null case matters: an id member that is present but null still makes a request that gets a
    // reply.
    Object request = parse((std::string(R"({"jsonrpc":"2.0","method":"ping","id":)") + id + "}").c_str());
    auto response = MCPService::handleMessage(request);
    // The reply may be absent, so this has to stop the test before the next line dereferences it.
    ASSERT_TRUE(response) << id;
    EXPECT_EQ(*response, parse((std::string(R"({"jsonrpc":"2.0","result":{},"id":)") + id + "}").c_str())) << id;
  }
}

TEST(MCPHandleMessage, InitializeAnswersTheClientsRevisionWhenItSpeaksItAndItsOwnOtherwise) {
  auto reply = MCPService::handleMessage(parse(R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})"));
  ASSERT_TRUE(reply);
  // The server names itself with the project's version, the one the app shows.
  const std::string serverInfo = R"("serverInfo":{"name":"kadrill","version":")" + std::string(KADRILL_VERSION) + R"("})";
  EXPECT_EQ((*reply)["result"],
            parse((R"({"protocolVersion":"2024-11-05","capabilities":{"tools":{"listChanged":false}},)" + serverInfo + "}").c_str()));
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // ties the server's own revision to a month and leaves the day open.
  EXPECT_EQ(MCPService::protocolRevision.rfind("2025-06-", 0), 0u);
  // Runs over the server's own list, so a revision added there is covered without a change here.
  for (std::string_view revision : MCPService::protocolRevisions) {
    auto answer = MCPService::handleMessage(
        parse((R"({"id":1,"method":"initialize","params":{"protocolVersion":")" + std::string(revision) + "\"}}").c_str()));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["result"]["protocolVersion"], revision);
  }
  // A client revision the server does not take is no error: the reply still succeeds and names the
  // server's own. The match is exact, so a trailing space is enough to miss, and a number, absent
  // params or params that are an array end the same way.
  for (const char* request : {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
                              R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})",
                              R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18 "}})",
                              R"({"id":1,"method":"initialize","params":{"protocolVersion":""}})",
                              R"({"id":1,"method":"initialize","params":{"protocolVersion":20250618}})",
                              R"({"id":1,"method":"initialize"})", R"({"id":1,"method":"initialize","params":[1]})"}) {
    auto own = MCPService::handleMessage(parse(request));
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["result"]["protocolVersion"], MCPService::protocolRevision) << request;
  }
}

TEST(MCPHandleMessage, UnknownMethodsAreErrorsOnlyForRequests) {
  // An empty method is still a string, so it is reported as unknown and not as missing. “Ping” is
  // refused because method names are case-sensitive, and its null id still earns a reply.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":3,"method":"resources/list"})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"Unknown method “resources/list”"}})"},
      {R"({"id":4,"method":""})", R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Unknown method “”"}})"},
      {R"({"id":null,"method":"Ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Unknown method “Ping”"}})"},
  };
  for (const auto& [request, expected] : cases) {
    auto response = MCPService::handleMessage(parse(request));
    ASSERT_TRUE(response) << request;
    EXPECT_EQ(*response, parse(expected)) << request;
  }
  // Notifications of any method, known or not, get no reply.
  for (const char* notification : {R"({"method":"notifications/initialized"})", R"({"method":"ping"})", R"({"method":""})",
                                   R"({"method":"tools/call","params":{"name":"nope"}})"}) {
    // What makes these notifications is that the id member is absent, not that it is null.
    EXPECT_FALSE(MCPService::handleMessage(parse(notification))) << notification;
  }
}

// A request with an id but no method string is answered under its id, or the client would wait
// for it forever; without an id, or as a response of the client's, it is no request at all.
TEST(MCPHandleMessage, AnObjectWithoutAMethodIsAnsweredUnderItsIdWhenItHasOne) {
  const Object invalid = parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,
      "message":"The message is not a request: a request is a JSON object with a “method” string."}})");
  // Takes the id as JSON text, so a string id is passed with its quotes, as in the “a” row below.
  const auto noMethod = [](const char* id) {
    const std::string reply = std::string(R"({"jsonrpc":"2.0","id":)") + id +
                              R"(,"error":{"code":-32601,"message":"The request names no method: “method” is missing or not a string."}})";
    return parse(reply.c_str());
  };
  // Only a number or string id is echoed here; null or an array counts as having no usable id. A
  // result or error member marks a client's response, so ids 6 and 7 are not echoed although they
  // are numbers.
  const std::pair<const char*, Object> cases[] = {
      {R"({"jsonrpc":"2.0","id":10})", noMethod("10")},
      {R"({"id":4})", noMethod("4")},
      {R"({"id":5,"method":42})", noMethod("5")},
      {R"({"id":"a","method":null})", noMethod(R"("a")")},
      {R"({"id":null})", invalid},
      {R"({"id":[1]})", invalid},
      {R"({})", invalid},
      {R"({"method":["ping"]})", invalid},
      {R"({"jsonrpc":"2.0","id":6,"result":{}})", invalid},
      {R"({"jsonrpc":"2.0","id":7,"error":{"code":1,"message":"x"}})", invalid},
  };
  // The reply is compared without being dereferenced, so an absent one counts as a mismatch.
  for (const auto& [message, expected] : cases) EXPECT_EQ(MCPService::handleMessage(parse(message)), expected) << message;
}

TEST(MCPHandleMessage, ToolFailuresAreErrorResultsNotProtocolErrors) {
  // Absent params act like an empty tool name, and arguments that are not an object act like none
  // given, so [1] leads to the missing “path”. Tool names are case-sensitive too.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":1,"method":"tools/call","params":{"name":"nope"}})", "Error: Unknown tool “nope”"},
      {R"({"id":1,"method":"tools/call"})", "Error: Unknown tool “”"},
      {R"({"id":1,"method":"tools/call","params":{"name":"Describe_Font","arguments":{"path":"x"}}})",
       "Error: Unknown tool “Describe_Font”"},
      {R"({"id":1,"method":"tools/call","params":{"name":"describe_font"}})", "Error: “path” is missing"},
      {R"({"id":1,"method":"tools/call","params":{"name":"describe_font","arguments":[1]}})", "Error: “path” is missing"},
      {R"({"id":1,"method":"tools/call","params":{"name":"convert_bdf","arguments":{"path":"a.bdf"}}})", "Error: “source” is missing"},
  };
  for (const auto& [request, text] : cases) {
    auto response = MCPService::handleMessage(parse(request));
    ASSERT_TRUE(response) << request;
    // A failed tool call still answers with a result; the client learns of the failure from
    // isError inside it.
    EXPECT_FALSE(response->contains("error")) << request;
    EXPECT_EQ((*response)["result"],
              parse((std::string(R"({"content":[{"type":"text","text":")") + text + R"("}],"isError":true})").c_str()))
        << request;
  }
}

TEST(MCPHandleMessage, ListsTheThirteenToolsInTableOrder) {
  auto response = MCPService::handleMessage(parse(R"({"id":9,"method":"tools/list"})"));
  ASSERT_TRUE(response);
  // Refers into the response, which must therefore outlive every use of the list below.
  const Object& list = (*response)["result"]["tools"];
  // The order is part of what is tested, and the checks after the loop pick tools by position: 5
  // is set_path, 7 transform_glyphs, 8 set_kerning, 12 render_preview. Inserting a tool in the
  // middle means renumbering them.
  const std::vector<std::string> names = {"new_font",    "convert_bdf",  "describe_font",    "read_glyph",  "set_glyph",
                                          "set_path",    "place_region", "transform_glyphs", "set_kerning", "set_kerning_group",
                                          "review_font", "build_font",   "render_preview"};
  // Has to stop the test on a mismatch, since the loop indexes the list by the number of names.
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Object& entry = list[i];
    EXPECT_EQ(entry["name"], names[i]);
    EXPECT_TRUE(entry["description"].is_string());
    EXPECT_EQ(entry["inputSchema"]["type"], "object");
    EXPECT_TRUE(entry["inputSchema"]["properties"].is_object());
    EXPECT_TRUE(entry["inputSchema"]["required"].is_array());
    // Every required argument is declared, and no schema carries a default or a range.
    for (const auto& required : entry["inputSchema"]["required"]) EXPECT_TRUE(entry["inputSchema"]["properties"].contains(required));
    for (const auto& [key, schema] : entry["inputSchema"]["properties"].items()) {
      for (const auto& [member, value] : schema.items()) {
        // Works as a list of permitted members, so a new schema keyword such as “minimum” fails
        // until it is added here.
        EXPECT_TRUE(member == "type" || member == "description" || member == "enum" || member == "items") << names[i] << '.' << key;
      }
    }
  }
  for (std::size_t i : {2u, 10u, 12u}) {
    EXPECT_EQ(list[i]["inputSchema"]["required"], parse(R"(["path"])"));
    EXPECT_EQ(list[i]["inputSchema"]["properties"]["path"], parse(R"({"type":"string"})"));
  }
  const Object& setPath = list[5]["inputSchema"]["properties"];
  // A list of points is an array of integer arrays, while “from” and “to” are one such integer
  // array each.
  EXPECT_EQ(setPath["points"]["items"], parse(R"({"type":"array","items":{"type":"integer"}})"));
  EXPECT_EQ(setPath["from"], setPath["to"]);
  EXPECT_EQ(setPath["from"]["items"], parse(R"({"type":"integer"})"));
  const Object& actions = list[7]["inputSchema"]["properties"]["action"]["enum"];
  // Stops the test on a wrong count, so front and back are not called on an empty array.
  ASSERT_EQ(actions.size(), 17u);
  EXPECT_EQ(actions.front(), "embolden");
  EXPECT_EQ(actions.back(), "clear");
  EXPECT_EQ(list[8]["inputSchema"]["properties"]["cells"]["description"], "Spacing in cells, \u22128\u20268 (negative = tighter)");
  EXPECT_EQ(list[12]["description"].get<std::string>().find("CoreText"), std::string::npos);
  EXPECT_NE(list[12]["description"].get<std::string>().find("through FreeType and HarfBuzz"), std::string::npos);
}

TEST(MCPResults, TextAndErrorShapes) {
  EXPECT_EQ(MCPService::textContent("a\nb"), parse(R"({"content":[{"type":"text","text":"a\nb"}]})"));
  // The “Error: ” prefix is added by toolErrorResult, so callers pass the bare message.
  EXPECT_EQ(MCPService::toolErrorResult("bad"), parse(R"({"content":[{"type":"text","text":"Error: bad"}],"isError":true})"));
  // With nullptr for the id no reply is made, unlike a message whose id member is null, which
  // handleMessage answers.
  EXPECT_FALSE(MCPService::rpcResult(nullptr, Object::object()));
}

TEST(MCPArguments, StringArgument) {
  Object arguments = parse(R"({"path":"/tmp/f.json","empty":"","number":5,"none":null})");
  EXPECT_EQ(MCPService::stringArgument(arguments, "path"), "/tmp/f.json");
  // An empty string, a wrong type, null and an absent key are all refused with the same words.
  for (const char* key : {"empty", "number", "none", "absent"}) {
    EXPECT_EQ(errorMessage([&] { MCPService::stringArgument(arguments, key); }), std::string("“") + key + "” is missing");
  }
}

TEST(MCPArguments, NumberArgument) {
  struct Case {
    const char* arguments;
    std::optional<double> defaultValue;
    double minimum, maximum;
    // Holds the number to be returned or, when the call must throw, the text of the error.
    std::variant<double, std::string> expected;
  };
  // Both limits are inclusive: 8 and 2048 pass, 2048.001 does not. A value that is no number, such
  // as "12" or true, counts as absent and gives the default, but a number out of range is an error
  // even when there is a default. The message writes the limits without trailing zeros, as in
  // “0.05 to 1”.
  const Case cases[] = {
      {R"({"size":4})", 96, 8, 2048, std::string("“size” is 8 to 2048")},
      {R"({"size":"12"})", 96, 8, 2048, 96.0},
      {R"({"size":12})", 96, 8, 2048, 12.0},
      {R"({"size":12.5})", 96, 8, 2048, 12.5},
      {R"({"size":8})", 96, 8, 2048, 8.0},
      {R"({"size":2048})", 96, 8, 2048, 2048.0},
      {R"({"size":2048.001})", 96, 8, 2048, std::string("“size” is 8 to 2048")},
      {R"({"size":true})", 96, 8, 2048, 96.0},
      {R"({})", 96, 8, 2048, 96.0},
      {R"({})", 5000, 8, 2048, 5000.0},  // the default is not range-checked
      {R"({})", std::nullopt, 8, 2048, std::string("“size” is missing")},
      {R"({"size":null})", std::nullopt, 8, 2048, std::string("“size” is missing")},
      {R"({"size":2})", std::nullopt, 0.05, 1, std::string("“size” is 0.05 to 1")},
      {R"({"size":-9})", std::nullopt, -8, 8, std::string("“size” is -8 to 8")},
  };
  for (const Case& c : cases) {
    Object arguments = parse(c.arguments);
    if (std::holds_alternative<double>(c.expected)) {
      EXPECT_EQ(MCPService::numberArgument(arguments, "size", c.defaultValue, c.minimum, c.maximum), std::get<double>(c.expected))
          << c.arguments;
    } else {
      EXPECT_EQ(errorMessage([&] { MCPService::numberArgument(arguments, "size", c.defaultValue, c.minimum, c.maximum); }),
                std::get<std::string>(c.expected))
          << c.arguments;
    }
  }
}

TEST(MCPArguments, IntArgument) {
  // A whole number written as 3.0 is accepted. The largest 64-bit value must come back exactly,
  // which a detour through double would spoil by rounding it up to 9223372036854775808, the very
  // value the next row refuses.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {R"({"x":3})", 3},
      {R"({"x":-3})", -3},
      {R"({"x":3.0})", 3},
      {R"({"x":9223372036854775807})", INT64_MAX},
      {R"({"x":9223372036854775808})", std::nullopt},
      {R"({"x":1e300})", std::nullopt},
      {R"({"x":1.5})", std::nullopt},
      {R"({"x":"3"})", std::nullopt},
      {R"({"x":true})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    Object arguments = parse(text);
    if (expected) {
      EXPECT_EQ(MCPService::intArgument(arguments, "x"), *expected) << text;
    } else {
      // Unlike the string and number readers, this one says “was not given”, also for a value that
      // is present but unusable, such as 1.5.
      EXPECT_EQ(errorMessage([&] { MCPService::intArgument(arguments, "x"); }), "“x” was not given") << text;
    }
  }
}

TEST(MCPArguments, ParsePoint) {
  Object point = parse("[4, 6]");
  EXPECT_EQ(MCPService::parsePoint(&point, "from"), (std::pair<std::int64_t, std::int64_t>{4, 6}));
  // Coordinates may be negative, and -1.0 passes as the whole number -1.
  Object whole = parse("[-1.0, 2]");
  EXPECT_EQ(MCPService::parsePoint(&whole, "to"), (std::pair<std::int64_t, std::int64_t>{-1, 2}));
  // A point is exactly two whole numbers in an array; neither an object with x and y nor a string
  // holding “4,6” is converted.
  for (const char* text : {"[1, 2, 3]", "[1]", "[1, \"2\"]", "[1.5, 2]", "[]", "{\"x\":1,\"y\":2}", "\"4,6\"", "[true, false]"}) {
    Object value = parse(text);
    EXPECT_EQ(errorMessage([&] { MCPService::parsePoint(&value, "from"); }), "from expects [x, y]") << text;
  }
  // A null pointer gives the same refusal as a malformed point, so a caller can pass on the result
  // of a failed lookup unchecked.
  EXPECT_EQ(errorMessage([&] { MCPService::parsePoint(nullptr, "from"); }), "from expects [x, y]");
}

}  // namespace
}  // namespace kadrill
