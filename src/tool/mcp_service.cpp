#include "tool/mcp_service.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "model/cli_error.h"
#include "platform/numbers.h"
#include "tool/command_line.h"
#include "tool/mcp_server.h"
#include "tool/tool_document.h"

namespace kadrill::MCPService {
namespace {

const std::string leftQuote = "\u201C";
const std::string rightQuote = "\u201D";

// The string value of `key` in `object`, or the empty string when it is absent or no string.
std::string stringMember(const Object& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The object value of `key`, or nothing when it is absent or no object.
const Object* objectMember(const Object& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_object() ? &*found : nullptr;
}

const Object* member(const Object& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found != object.end() ? &*found : nullptr;
}

// A JSON number (not a Boolean) whose value is whole and fits 64 bits.
std::optional<std::int64_t> wholeNumber(const Object& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_float()) {
    double number = value.get<double>();
    // 2^63 is exact as a double; every whole double below it (and from -2^63 on) fits.
    if (!std::isfinite(number) || std::floor(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

Object initializeResult(const Object* params) {
  std::string_view version = protocolRevision;
  if (params) {
    auto found = params->find("protocolVersion");
    if (found != params->end() && found->is_string()) {
      const std::string& asked = found->get_ref<const std::string&>();
      if (std::find(protocolRevisions.begin(), protocolRevisions.end(), asked) != protocolRevisions.end()) version = asked;
    }
  }
  return Object{{"protocolVersion", version},
                {"capabilities", {{"tools", {{"listChanged", false}}}}},
                {"serverInfo", {{"name", "kadrill"}, {"version", KADRILL_VERSION}}}};
}

Object toolsListResult() {
  Object list = Object::array();
  for (const Tool& tool : tools()) {
    Object required = Object::array();
    for (const std::string& name : tool.required) required.push_back(name);
    list.push_back({{"name", tool.name},
                    {"description", tool.description},
                    {"inputSchema", {{"type", "object"}, {"properties", tool.properties}, {"required", required}}}});
  }
  return Object{{"tools", list}};
}

// Whether the value takes more than `limit` bytes written as compact JSON; counted only as far as
// the limit, so a huge value costs no more than the limit does. Strings count their bytes and
// quotes; a number counts at least one byte.
bool writtenLarger(const Object& value, std::uint64_t& left) {
  const auto take = [&left](std::uint64_t bytes) {
    if (bytes > left) return true;
    left -= bytes;
    return false;
  };
  if (value.is_string()) return take(value.get_ref<const std::string&>().size() + 2);
  if (value.is_array()) {
    if (take(2)) return true;
    for (const Object& element : value)
      if (take(1) || writtenLarger(element, left)) return true;
    return false;
  }
  if (value.is_object()) {
    if (take(2)) return true;
    for (const auto& [key, element] : value.items())
      if (take(key.size() + 4) || writtenLarger(element, left)) return true;
    return false;
  }
  return take(1);
}

// Text and lists arrive inline, so a call could carry any amount of them: an argument over the
// cap of art is refused before a tool reads it. Art and styles are refused in the command line's
// words.
std::optional<std::string> oversizedArgument(const Object& arguments) {
  for (const auto& [key, value] : arguments.items()) {
    if (value.is_string()) {
      if (value.get_ref<const std::string&>().size() <= maximumArtBytes) continue;
      if (key == "ink" || key == "styles") return std::string(artTooLargeSentence);
    } else {
      std::uint64_t left = maximumArtBytes;
      if (!(value.is_array() || value.is_object()) || !writtenLarger(value, left)) continue;
    }
    return leftQuote + key + rightQuote + " is larger than 1 MiB, more than any call of these tools needs.";
  }
  return std::nullopt;
}

Object callTool(const Object* params) {
  static const Object noArguments = Object::object();
  const Object& callParams = params ? *params : noArguments;
  std::string name = stringMember(callParams, "name");
  const Object* arguments = objectMember(callParams, "arguments");
  for (const Tool& tool : tools()) {
    if (tool.name != name) continue;
    if (arguments) {
      if (std::optional<std::string> refusal = oversizedArgument(*arguments)) return toolErrorResult(*refusal);
    }
    try {
      return runChangingDocuments([](const std::string& line) { mcpLog(line); },
                                  [&] { return tool.call(arguments ? *arguments : noArguments); });
    } catch (const CLIError& error) {
      return toolErrorResult(error.message);
    } catch (const std::exception& error) {
      return toolErrorResult(error.what());
    } catch (...) {
      mcpLog("tool " + name + " failed: " + caughtExceptionText());
      return toolErrorResult("An unknown error occurred.");
    }
  }
  return toolErrorResult("Unknown tool " + leftQuote + name + rightQuote);
}

Object methodNotFound(const Object& id, const std::string& message) {
  return Object{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", unknownMethodCode}, {"message", message}}}};
}

}  // namespace

std::optional<Object> handleMessage(const Object& message) {
  auto idMember = message.find("id");
  const Object* id = idMember != message.end() ? &*idMember : nullptr;
  auto methodMember = message.find("method");
  if (methodMember == message.end() || !methodMember->is_string()) {
    // A request with an id is answered under that id, or the client waits for it forever. A
    // response (it carries a result or an error) is no request, whatever its id.
    const bool response = message.contains("result") || message.contains("error");
    if (id && (id->is_string() || id->is_number()) && !response) {
      return methodNotFound(*id, "The request names no method: \u201Cmethod\u201D is missing or not a string.");
    }
    return rpcError(invalidRequestCode, std::string(notARequestSentence));
  }
  const std::string& method = methodMember->get_ref<const std::string&>();
  const Object* params = objectMember(message, "params");

  if (method == "initialize") return rpcResult(id, initializeResult(params));
  if (method == "ping") return rpcResult(id, Object::object());
  if (method == "tools/list") return rpcResult(id, toolsListResult());
  // The tool runs, and writes its files, also for a notification that gets no reply.
  if (method == "tools/call") return rpcResult(id, callTool(params));

  if (!id) return std::nullopt;
  return methodNotFound(*id, "Unknown method " + leftQuote + method + rightQuote);
}

Object rpcError(int code, const std::string& message) {
  return Object{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", code}, {"message", message}}}};
}

std::optional<Object> rpcResult(const Object* id, Object result) {
  if (!id) return std::nullopt;
  return Object{{"jsonrpc", "2.0"}, {"id", *id}, {"result", std::move(result)}};
}

Object textContent(const std::string& text) { return Object{{"content", Object::array({Object{{"type", "text"}, {"text", text}}})}}; }

Object toolErrorResult(const std::string& message) {
  Object result = textContent("Error: " + message);
  result["isError"] = true;
  return result;
}

std::string stringArgument(const Object& arguments, const std::string& key) {
  const Object* value = member(arguments, key);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
    throw CLIError(leftQuote + key + rightQuote + " is missing");
  }
  return value->get<std::string>();
}

double numberArgument(const Object& arguments, const std::string& key, std::optional<double> defaultValue, double minimum, double maximum) {
  const Object* value = member(arguments, key);
  if (value && value->is_number()) {
    double candidate = value->get<double>();
    if (!std::isfinite(candidate) || candidate < minimum || candidate > maximum) {
      throw CLIError(leftQuote + key + rightQuote + " is " + Numbers::format("%g", minimum) + " to " + Numbers::format("%g", maximum));
    }
    return candidate;
  }
  if (defaultValue) return *defaultValue;
  throw CLIError(leftQuote + key + rightQuote + " is missing");
}

std::int64_t intArgument(const Object& arguments, const std::string& key) {
  const Object* value = member(arguments, key);
  if (value) {
    if (auto whole = wholeNumber(*value)) return *whole;
  }
  throw CLIError(leftQuote + key + rightQuote + " was not given");
}

std::optional<std::int64_t> optionalWholeNumber(const Object& arguments, const std::string& key) {
  const Object* value = member(arguments, key);
  if (!value) return std::nullopt;
  if (auto whole = wholeNumber(*value)) return whole;
  if (value->is_number_unsigned()) return INT64_MAX;
  if (value->is_number_float()) {
    double number = value->get<double>();
    if (std::isfinite(number) && std::floor(number) == number) return number < 0 ? INT64_MIN : INT64_MAX;
  }
  return std::nullopt;
}

std::optional<std::string> optionalString(const Object& arguments, const std::string& key) {
  const Object* value = member(arguments, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

bool isTrue(const Object& arguments, const std::string& key) {
  const Object* value = member(arguments, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::pair<std::int64_t, std::int64_t> parsePoint(const Object* value, const std::string& key) {
  if (value && value->is_array() && value->size() == 2) {
    auto x = wholeNumber((*value)[0]);
    auto y = wholeNumber((*value)[1]);
    if (x && y) return {*x, *y};
  }
  throw CLIError(key + " expects [x, y]");
}

}  // namespace kadrill::MCPService
