// Looking at a font before it leaves: the pre-export checks (`check`, tool `review_font`) and a
// line of text rendered in the built font (`preview`, tool `render_preview`). Both only read the
// document.

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fontfile/export_build.h"
#include "fontfile/true_type_builder.h"
#include "model/cli_error.h"
#include "platform/codec.h"
#include "platform/file_io.h"
#include "platform/uuid.h"
#include "tool/arguments.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {

std::vector<std::string> findingLines(const std::vector<FontIssue>& issues, Surface surface) {
  if (issues.empty()) return {"No findings"};
  std::vector<std::string> lines;
  for (const FontIssue& issue : issues) {
    if (surface == Surface::commandLine) {
      // Seven characters of label and two spaces: title and detail start in the same column.
      const char* label = issue.severity == FontIssue::Severity::error     ? "ERROR  "
                          : issue.severity == FontIssue::Severity::warning ? "WARNING"
                                                                           : "NOTE   ";
      lines.push_back(std::string(label) + "  " + issue.title);
      lines.push_back("         " + issue.detail);
    } else {
      const char* label = issue.severity == FontIssue::Severity::error     ? "ERROR"
                          : issue.severity == FontIssue::Severity::warning ? "WARNING"
                                                                           : "NOTE";
      lines.push_back(std::string(label) + ": " + issue.title + " \u2014 " + issue.detail);
    }
  }
  return lines;
}

std::string defaultSampleText(const PixelFontDocument& document) { return document.drawableText("Hamburgefonts"); }

Bytes previewFont(const PixelFontDocument& document) {
  const TrueTypeBuilder builder{.doc = document,
                                .familyName = document.name,
                                .variable = false,
                                .connected = false,
                                .colorFallback = ColorFallback::allInk,
                                .colorLayer = std::nullopt,
                                .italic = false,
                                .weight = 400,
                                .testBuild = std::nullopt};
  return builder.build(FontFormat::ttf);
}

std::string previewCaption(std::string_view text, double size) {
  // The renderer refuses sizes that are not finite or too large for any canvas, so a size that
  // got this far is a small number; the guard keeps the conversion defined regardless.
  const double whole = std::trunc(size);
  const std::string points = std::isfinite(whole) && std::fabs(whole) < 9.0e18 ? std::to_string(static_cast<std::int64_t>(whole)) : "?";
  return "\u201C" + std::string(text) + "\u201D at " + points + " pt";
}

}  // namespace Operations

namespace {

bool hasError(const std::vector<FontIssue>& issues) {
  for (const FontIssue& issue : issues) {
    if (issue.severity == FontIssue::Severity::error) return true;
  }
  return false;
}

// Removes a temporary file when it goes out of scope, whatever happened in between.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

int commandCheck(const CommandArguments& arguments) {
  const ParsedArguments parsed = parseArguments(arguments, "check", Positionals::file, {});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  const std::vector<FontIssue> issues = FontIssue::findIssues(loadDocument(parsed.positionals[0]), [](std::string_view key) {
    return Operations::shownKey(key, Operations::Surface::commandLine);
  });
  printLines(Operations::findingLines(issues, Operations::Surface::commandLine));
  // Warnings and notes alone never stop a script; an error does.
  return hasError(issues) ? 1 : 0;
}

int commandPreview(const CommandArguments& arguments) {
  const ParsedArguments parsed = parseArguments(arguments, "preview", Positionals::file,
                                                {{"text", OptionKind::text}, {"out", OptionKind::text}, {"size", OptionKind::number}});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  const PixelFontDocument document = loadDocument(parsed.positionals[0]);
  const std::optional<std::string> out = parsed.stringOption("out");
  if (!out) throw UsageError("--out is missing");
  refuseOutputOverInput(*out, {parsed.positionals[0]});
  const std::string text = parsed.stringOption("text").value_or(Operations::defaultSampleText(document));
  const double size = parsed.doubleOption("size").value_or(96);
  // Not left to the renderer, whose sentences for such a size speak of the text or the canvas.
  if (!std::isfinite(size) || size <= 0)
    throw CLIError("--size is the text size in points, a number greater than 0, not \u201C" + *parsed.stringOption("size") + "\u201D.");
  const Bytes font = Operations::previewFont(document);
  // Margins alone would make a blank image of an empty text.
  if (text.empty()) throw CLIError("Empty text makes no image.");
  const std::vector<std::string> missing =
      TrueTypeBuilder::renderPreviewPNG(font, text, *out, size, ExportBuild::wholePixelHeight(document));
  printLine(*out + ": " + Operations::previewCaption(text, size));
  if (!missing.empty()) {
    std::vector<std::string> shown;
    for (const std::string& character : missing) shown.push_back(Operations::shownKey(character, Operations::Surface::commandLine));
    printNotice("Drawn as missing boxes (not in the font): " + joinLines(shown, " "));
  }
  return 0;
}

namespace MCPService {

Object reviewFont(const Object& arguments) {
  const PixelFontDocument document = loadDocument(stringArgument(arguments, "path"));
  // Error-level findings are the answer, not a failure of the call.
  return textContent(joinLines(Operations::findingLines(FontIssue::findIssues(document), Operations::Surface::tool)));
}

Object renderPreview(const Object& arguments) {
  const std::string path = stringArgument(arguments, "path");
  const PixelFontDocument document = loadDocument(path);
  std::string text = optionalString(arguments, "text").value_or("");
  if (text.empty()) text = Operations::defaultSampleText(document);
  const double size = numberArgument(arguments, "size", 96, 8, 2048);
  const Bytes font = Operations::previewFont(document);

  // Without `out` the image lives only as long as the call.
  const std::optional<std::string> out = optionalString(arguments, "out");
  if (out) refuseOutputOverInput(*out, {path});
  const std::filesystem::path location =
      out ? std::filesystem::path(*out) : std::filesystem::temp_directory_path() / ("kadrill-" + Uuid::random().string() + ".png");
  std::optional<TemporaryFile> temporary;
  if (!out) temporary.emplace(location);

  TrueTypeBuilder::renderPreviewPNG(font, text, location, size, ExportBuild::wholePixelHeight(document));
  // Read back through the guarded read all the same, in case something else took the name since;
  // an image of at most 32 Mi pixels of four bytes stays well within the font file cap.
  const std::string png = FileIO::readRegularFile(location, maximumFontFileBytes);

  std::string caption = Operations::previewCaption(text, size);
  if (out) caption += ", saved as " + *out;
  return Object{{"content", Object::array({Object{{"type", "image"}, {"data", Codec::base64Encode(png)}, {"mimeType", "image/png"}},
                                           Object{{"type", "text"}, {"text", caption}}})}};
}

}  // namespace MCPService
}  // namespace kadrill
