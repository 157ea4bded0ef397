// Importing a BDF bitmap font: the command `import` and the MCP tool `convert_bdf`. Both read the
// file, let the BDF reader settle the glyphs on one shared grid, write the new document and
// report its size with whatever did not fit, whatever folded into another character's key and
// whatever had no encoding.

#include <filesystem>
#include <string>
#include <vector>

#include "fontfile/bdf_reader.h"
#include "model/character_key.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "platform/unicode.h"
#include "tool/arguments.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace {

// The two surfaces word their optional lines differently.
struct ReportWords {
  Operations::Surface surface;
  bool mentionsFixedAdvance;
  const char* clipped;
  const char* unencoded;
};
constexpr ReportWords commandWords{Operations::Surface::commandLine, true,
                                   "Clipped (did not fit the shared grid): ", "Skipped (no encoding): "};
constexpr ReportWords toolWords{Operations::Surface::tool, false, "Beschnitten: ", "Skipped, no encoding: "};

// The BDF file's name without its last extension.
std::string fallbackName(const std::string& path) {
  std::filesystem::path file(path);
  while (!file.empty() && !file.has_filename() && file.has_relative_path()) file = file.parent_path();
  return file.stem().string();
}

// Reads and converts the file; the reader's own errors pass unchanged.
BDFReader::Result importFile(const std::string& path) {
  // The reader takes a file that is not UTF-8 as Latin-1, which old BDF files use in their
  // comments, so the bytes go to it as they are: no copy of a large font's text.
  return BDFReader::read(readDocumentBytes(path), fallbackName(path));
}

std::vector<std::string> reportLines(const std::string& outPath, const BDFReader::Result& result, const ReportWords& words) {
  const PixelFontDocument& document = result.document;
  const std::size_t drawn = document.drawnGlyphCount();
  std::string summary = outPath + ": \u201C" + document.name + "\u201D, " + std::to_string(document.gridWidth) + "\u00D7" +
                        std::to_string(document.gridHeight) + ", " + std::to_string(drawn) + " glyphs";
  if (words.mentionsFixedAdvance && document.monospaced) summary += ", fixed advance";
  std::vector<std::string> lines = {summary};
  const auto listLine = [&](const char* lead, const std::vector<std::string>& entries, const char* separator) {
    if (entries.empty()) return;
    lines.push_back(lead + joinLines(entries, separator));
  };
  const auto shown = [&words](const std::vector<std::string>& characters) {
    std::vector<std::string> keys;
    for (const std::string& character : characters) keys.push_back(Operations::shownKey(character, words.surface));
    return keys;
  };
  listLine(words.clipped, shown(result.clipped), " ");
  listLine("Moved (a left bearing or shift beyond 8 cells): ", shown(result.moved), " ");
  // No pixel of these is lost, only room after them: say how much.
  std::vector<std::string> cut;
  for (const BDFReader::AdvanceCut& glyph : result.advanceCut) {
    cut.push_back(Operations::shownKey(glyph.character, words.surface) + " " + std::to_string(glyph.from) + " \u2192 " +
                  std::to_string(glyph.to));
  }
  listLine("Advance cut at the bearing limit of 8 cells: ", cut, ", ");
  // Blank characters show nothing, so they go by their code points.
  std::vector<std::string> leftOut;
  for (const std::string& character : result.blankLeftOut) leftOut.push_back(Unicode::codePointNames(character));
  listLine("Left out (blank, wider than two bearings of 8 cells): ", leftOut, " ");
  // Keys are canonical, so a character with a canonical equivalent is stored under that one's
  // key; where both were drawn, one drawing is gone, and the user should know which characters.
  // Such characters look like the ones they fold into (Å, K, Ω) or are bare combining marks, so
  // each goes with its code points and those of the key it went to.
  std::vector<std::string> folded;
  for (const std::string& character : result.folded) {
    folded.push_back(Operations::shownKey(character, words.surface) + " (" + Unicode::codePointNames(character) + " \u2192 " +
                     Unicode::codePointNames(CharacterKey::normalized(character)) + ")");
  }
  listLine("Folded into another character: ", folded, ", ");
  if (result.unencoded > 0) lines.push_back(words.unencoded + std::to_string(result.unencoded));
  return lines;
}

}  // namespace

int commandImport(const CommandArguments& arguments) {
  const ParsedArguments parsed =
      parseArguments(arguments, "import", Positionals::file, {{"out", OptionKind::text}, {"replace", OptionKind::flag}});
  if (parsed.positionals.empty()) throw CLIError("no BDF file given");
  const std::optional<std::string> out = parsed.stringOption("out");
  if (!out) throw UsageError("--out is missing");
  const std::string& source = parsed.positionals.front();
  refuseOutputOverInput(*out, {source});
  refuseExistingDocument(*out, parsed.flags.count("replace") > 0, "add --replace");

  BDFReader::Result result = [&] {
    try {
      return importFile(source);
    } catch (const BDFReader::ImportError& error) {
      throw CLIError(error.what());
    }
  }();
  writeDocument(result.document, *out);
  printLines(reportLines(*out, result, commandWords));
  return exitSuccess;
}

namespace MCPService {

Object convertBDF(const Object& arguments) {
  const std::string source = stringArgument(arguments, "source");
  const std::string out = stringArgument(arguments, "out");
  refuseOutputOverInput(out, {source});
  refuseExistingDocument(out, isTrue(arguments, "replace"), replaceArgumentWords);
  const BDFReader::Result result = importFile(source);
  writeDocument(result.document, out);
  return textContent(joinLines(reportLines(out, result, toolWords)));
}

}  // namespace MCPService
}  // namespace kadrill
