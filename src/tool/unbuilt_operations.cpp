// Operations of `kadrill` whose model, outline or font-file code is not in this build yet. Each
// answers with a clear error: status 65 on the command line, an error result in MCP. When an
// operation lands, its stub here is deleted and its own file defines the handler.

#include <string>

#include "model/cli_error.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"

namespace kadrill {
namespace {

[[noreturn]] void commandNotBuilt(const char* word) {
  throw CLIError(std::string("The command \u201C") + word + "\u201D is not built into this version of kadrill yet.");
}

// Every tool reads its file argument first, so a call without it already gets the accessor's answer.
[[noreturn]] void toolNotBuilt(const char* name, const MCPService::Object& arguments, const char* fileKey = "path") {
  MCPService::stringArgument(arguments, fileKey);
  throw CLIError(std::string("The tool \u201C") + name + "\u201D is not built into this version of kadrill yet.");
}

}  // namespace

int commandCheck(const CommandArguments&) { commandNotBuilt("check"); }
int commandExport(const CommandArguments&) { commandNotBuilt("export"); }
int commandPreview(const CommandArguments&) { commandNotBuilt("preview"); }

namespace MCPService {

Object reviewFont(const Object& arguments) { toolNotBuilt("review_font", arguments); }
Object buildFont(const Object& arguments) { toolNotBuilt("build_font", arguments); }
Object renderPreview(const Object& arguments) { toolNotBuilt("render_preview", arguments); }

}  // namespace MCPService
}  // namespace kadrill
