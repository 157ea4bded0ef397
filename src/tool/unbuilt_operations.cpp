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

// Reading a font document (`loadDocument`) decodes what readDocumentBytes returns with
// DocumentFile::decode, passing the path as typed as the display name.

int commandNew(const CommandArguments&) { commandNotBuilt("new"); }
int commandInfo(const CommandArguments&) { commandNotBuilt("info"); }
int commandGet(const CommandArguments&) { commandNotBuilt("get"); }
int commandSet(const CommandArguments&) { commandNotBuilt("set"); }
int commandTransform(const CommandArguments&) { commandNotBuilt("transform"); }
int commandKern(const CommandArguments&) { commandNotBuilt("kern"); }
int commandGroup(const CommandArguments&) { commandNotBuilt("group"); }
int commandCut(const CommandArguments&) { commandNotBuilt("cut"); }
int commandRegion(const CommandArguments&) { commandNotBuilt("region"); }
int commandPath(const CommandArguments&) { commandNotBuilt("path"); }
int commandCheck(const CommandArguments&) { commandNotBuilt("check"); }
int commandExport(const CommandArguments&) { commandNotBuilt("export"); }
int commandPreview(const CommandArguments&) { commandNotBuilt("preview"); }

namespace MCPService {

Object newFont(const Object& arguments) { toolNotBuilt("new_font", arguments); }
Object describeFont(const Object& arguments) { toolNotBuilt("describe_font", arguments); }
Object readGlyph(const Object& arguments) { toolNotBuilt("read_glyph", arguments); }
Object setGlyph(const Object& arguments) { toolNotBuilt("set_glyph", arguments); }
Object setPath(const Object& arguments) { toolNotBuilt("set_path", arguments); }
Object placeRegion(const Object& arguments) { toolNotBuilt("place_region", arguments); }
Object transformGlyphs(const Object& arguments) { toolNotBuilt("transform_glyphs", arguments); }
Object setKerning(const Object& arguments) { toolNotBuilt("set_kerning", arguments); }
Object setKerningGroup(const Object& arguments) { toolNotBuilt("set_kerning_group", arguments); }
Object reviewFont(const Object& arguments) { toolNotBuilt("review_font", arguments); }
Object buildFont(const Object& arguments) { toolNotBuilt("build_font", arguments); }
Object renderPreview(const Object& arguments) { toolNotBuilt("render_preview", arguments); }

// Until GlyphAction's name table exists, its raw values in declaration order.
std::vector<std::string> glyphActionNames() {
  return {"embolden",       "thin",         "outline", "dilate",    "erode",     "slantRight", "slantLeft",
          "flipHorizontal", "flipVertical", "shiftUp", "shiftDown", "shiftLeft", "shiftRight", "centerHorizontal",
          "removeIsolated", "invert",       "clear"};
}

}  // namespace MCPService
}  // namespace kadrill
