#pragma once
// The MCP side of `kadrill`: the message handler of the JSON-RPC 2.0 envelope, the tool table,
// the result builders and the argument accessors every tool handler uses. Pure functions; the
// server keeps no state from one message to the next.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace kadrill::MCPService {

using Object = Json::Value;  // a JSON object as the reader gives it

// The revisions of the Model Context Protocol the server speaks, its own first. `initialize`
// answers the client's revision when it is one of these, and the server's own otherwise. A
// revision belongs here only when the server keeps all of its rules: 2025-03-26 does not, as it
// requires batches to be accepted, which this server answers as invalid requests.
inline constexpr std::array<std::string_view, 2> protocolRevisions = {"2025-06-18", "2024-11-05"};
inline constexpr std::string_view protocolRevision = protocolRevisions.front();

// The JSON-RPC error codes the server answers with.
inline constexpr int parseErrorCode = -32700;      // text that is not JSON
inline constexpr int invalidRequestCode = -32600;  // JSON that is not a request object
inline constexpr int unknownMethodCode = -32601;
// What an invalid request error says of JSON that is no request.
inline constexpr std::string_view notARequestSentence =
    "The message is not a request: a request is a JSON object with a \u201Cmethod\u201D string.";

struct Tool {
  std::string name;                   // matched exactly against the name of a call
  std::string description;            // shown to the client
  Object properties;                  // the JSON Schema "properties" of the tool's input
  std::vector<std::string> required;  // the required arguments, in order
  std::function<Object(const Object& arguments)> call;
};

// The tools, built on first use and never changed.
const std::vector<Tool>& tools();

// The reply to one message, or nothing when none is due (a notification). An object without a
// "method" string is no request: it is answered with an invalid request error.
std::optional<Object> handleMessage(const Object& message);

// The error response to a line that is no request, where no id can be told: "id" is null.
Object rpcError(int code, const std::string& message);

// The result response for `id`, or nothing when the request has no id.
std::optional<Object> rpcResult(const Object* id, Object result);

// {"content": [{"type": "text", "text": text}]}
Object textContent(const std::string& text);
// {"content": [{"type": "text", "text": "Error: " + message}], "isError": true}
Object toolErrorResult(const std::string& message);

// Argument accessors; each throws a CLIError with the sentence the client reads.
// A string of at least one character, else "“key” is missing".
std::string stringArgument(const Object& arguments, const std::string& key);
// A number within minimum…maximum, else "“key” is <min> to <max>"; absent or not a number: the
// default unchanged, or "“key” is missing" without one.
double numberArgument(const Object& arguments, const std::string& key, std::optional<double> defaultValue, double minimum, double maximum);
// A JSON number with a whole value, else "“key” was not given".
std::int64_t intArgument(const Object& arguments, const std::string& key);
// An array of exactly two whole numbers (x, y), else "<key> expects [x, y]".
std::pair<std::int64_t, std::int64_t> parsePoint(const Object* value, const std::string& key);

// Optional arguments, read only when they have the right JSON type.
// A whole number; one beyond 64 bits saturates, so that a later clamp still applies.
std::optional<std::int64_t> optionalWholeNumber(const Object& arguments, const std::string& key);
// A string (an empty one included).
std::optional<std::string> optionalString(const Object& arguments, const std::string& key);
// Whether the argument is the JSON value true.
bool isTrue(const Object& arguments, const std::string& key);

// How a refusal to replace an existing document names the argument that asks for it.
inline constexpr std::string_view replaceArgumentWords = "pass \"replace\": true";

// The tool handlers, one per entry of the table.
Object newFont(const Object& arguments);
Object convertBDF(const Object& arguments);
Object describeFont(const Object& arguments);
Object readGlyph(const Object& arguments);
Object setGlyph(const Object& arguments);
Object setPath(const Object& arguments);
Object placeRegion(const Object& arguments);
Object transformGlyphs(const Object& arguments);
Object setKerning(const Object& arguments);
Object setKerningGroup(const Object& arguments);
Object reviewFont(const Object& arguments);
Object buildFont(const Object& arguments);
Object renderPreview(const Object& arguments);

}  // namespace kadrill::MCPService
