// Building font files from a document: the command `export` and its MCP twin `build_font`. The
// document is read and never written back; the files go where the caller says.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fontfile/atlas_builder.h"
#include "fontfile/bdf_writer.h"
#include "fontfile/export_build.h"
#include "fontfile/layered_font_builder.h"
#include "fontfile/true_type_builder.h"
#include "model/cli_error.h"
#include "model/grid_metrics.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {

PixelFontDocument documentAtWeight(PixelFontDocument document, double weight, bool variable) {
  return ExportBuild::documentAtWeight(std::move(document), weight, variable);
}

TrueTypeBuilder exportBuilder(PixelFontDocument document, bool variable, double weight, ColorFallback fallback) {
  std::string familyName = document.name;
  return ExportBuild::builder(std::move(document), ExportBuild::Options{.familyName = std::move(familyName),
                                                                        .variable = variable,
                                                                        .connected = false,
                                                                        .italic = false,
                                                                        .weight = weight,
                                                                        .colorFallback = fallback});
}

void writeOutputFile(const std::string& path, const Bytes& bytes) {
  try {
    // Not flushed to disk before the command ends: an export is rebuilt from its document, and
    // the rename in one step keeps the previous file whole until the new one is complete.
    FileIO::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            FileIO::toolWriteOptions(/*durable=*/false));
  } catch (const WriteRefusedError&) {
    throw;
  } catch (const FileError& error) {
    throw FileError("The file \u201C" + path + "\u201D could not be written: " + std::strerror(error.code) + ".", error.code);
  }
}

std::string exportFontFile(PixelFontDocument document, FontFormat format, const std::string& out, bool variable, double weight,
                           ColorFallback fallback) {
  const Bytes bytes = exportBuilder(std::move(document), variable, weight, fallback).build(format);
  writeOutputFile(out, bytes);
  return out + ": " + std::to_string(bytes.size()) + " bytes";
}

}  // namespace Operations

namespace {

// The format words of the export; "html" and "htmlPreview" name the same page.
enum class ExportFormat { layers, atlas, bdf, ttf, otf, woff, html };

std::optional<ExportFormat> exportFormatNamed(std::string_view word) {
  if (word == "layers") return ExportFormat::layers;
  if (word == "atlas") return ExportFormat::atlas;
  if (word == "bdf") return ExportFormat::bdf;
  if (word == "ttf") return ExportFormat::ttf;
  if (word == "otf") return ExportFormat::otf;
  if (word == "woff") return ExportFormat::woff;
  if (word == "html" || word == "htmlPreview") return ExportFormat::html;
  return std::nullopt;
}

FontFormat fontFormatOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::otf:
      return FontFormat::otf;
    case ExportFormat::woff:
      return FontFormat::woff;
    case ExportFormat::html:
      return FontFormat::htmlPreview;
    default:
      return FontFormat::ttf;
  }
}

CLIError unknownFormat(const std::string& word) { return CLIError("Unknown format \u201C" + word + "\u201D"); }

Bytes utf8Bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes the BDF and returns the lines that report it: the count of drawn glyphs (the space the
// writer adds is not one of them), then one line per kind of drawing lost. The command and the
// tool word the loss lines a little differently. A font with nothing drawn is refused, as in every
// other format.
std::vector<std::string> exportBDF(const PixelFontDocument& document, const std::string& out, Operations::Surface surface) {
  const BDFWriter::Output output = Operations::exportBuilder(document, false, 400, ColorFallback::allInk).buildBDF();
  Operations::writeOutputFile(out, utf8Bytes(output.text));
  const bool command = surface == Operations::Surface::commandLine;
  std::vector<std::string> lines{out + ": " + std::to_string(document.drawnGlyphCount()) + " glyphs"};
  const auto lost = [&lines, surface](const std::vector<std::string>& keys, const std::string& lead) {
    if (keys.empty()) return;
    std::vector<std::string> shown;
    for (const std::string& key : keys) shown.push_back(Operations::shownKey(key, surface));
    lines.push_back(lead + joinLines(shown, " "));
  };
  lost(output.shapesLost,
       command ? "Written without cell shapes (BDF knows only on and off): " : "Without cell shapes (BDF knows only on and off): ");
  lost(output.cutsLost, command ? "Written without cut edges: " : "Without cut edges: ");
  const std::string paths = "WITHOUT PATHS \u2014 anything drawn only as a path sits in no cell and is missing from the file: ";
  lost(output.pathsLost, command ? "Written " + paths : paths);
  return lines;
}

// The atlas's default line height: the smallest pixel height at which every cell of the grid
// starts and ends on a whole pixel.
std::int64_t wholePixelLineHeight(const PixelFontDocument& document) { return ExportBuild::wholePixelHeight(document); }

double weightOption(const ParsedArguments& parsed) {
  const std::optional<std::string> text = parsed.stringOption("weight");
  if (!text) return 400;
  const std::optional<double> weight = readDouble(*text);
  if (!weight || !std::isfinite(*weight) || *weight < 100 || *weight > 900) throw UsageError("--weight is 100 to 900");
  return *weight;
}

ColorFallback fallbackOption(const ParsedArguments& parsed) {
  const std::optional<std::string> text = parsed.stringOption("fallback");
  if (!text || *text == "all" || *text == "allInk") return ColorFallback::allInk;
  if (*text == "main" || *text == "mainLayer") return ColorFallback::mainLayer;
  throw UsageError("--fallback knows all and main, not " + *text);
}

// Makes the folder `out` and any missing folders above it. A failure reads as every other write
// failure does, naming the folder and the folder it was to be made in.
void createOutputFolder(const std::string& out) {
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (!error) return;
  std::filesystem::path folder(out);
  if (!folder.has_filename()) folder = folder.parent_path();
  const std::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
  throw FileError("The folder \u201C" + folder.filename().string() + "\u201D couldn\u2019t be saved in the folder \u201C" +
                      parent.string() + "\u201D: " + std::generic_category().message(error.value()) + ".",
                  error.value());
}

// Where a write to the path lands: the end of the chain of links it names, since the writes follow
// links, as an absolute path through no link, "." or "..".
std::filesystem::path destination(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  for (int link = 0; link < 40 && fs::is_symlink(fs::symlink_status(at, error)); ++link) {
    const fs::path target = fs::read_symlink(at, error);
    if (error) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(at, error);
  return (error ? at : resolved).lexically_normal();
}

// The files of one export that writes several (a table and its page, one font per colour). No
// file is written over another of them, through a link or a second name of one file neither:
// that is refused before anything is written. They are written together: each whole beside its
// place first, and named only once all are, so a failed export leaves every file that was there
// as it was; the folders made for it are taken away again.
class ExportFiles {
 public:
  explicit ExportFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {
    namespace fs = std::filesystem;
    std::vector<fs::path> places;
    for (const std::string& path : paths_) places.push_back(destination(path));
    for (std::size_t a = 0; a < paths_.size(); ++a) {
      for (std::size_t b = 0; b < a; ++b) {
        std::error_code error;
        if (places[a] != places[b] && !fs::equivalent(paths_[a], paths_[b], error)) continue;
        throw WriteRefusedError("\u201C" + paths_[b] + "\u201D and \u201C" + paths_[a] +
                                    "\u201D are one file: an export never writes one of its files over another.",
                                EEXIST);
      }
    }
  }
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;
  ~ExportFiles() {
    if (kept_) return;
    std::error_code ignored;
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
      std::filesystem::remove(*folder, ignored);  // if empty
  }

  // Makes the folder and any missing folders above it.
  void makeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> missing;  // innermost first
    std::error_code error, ignored;
    fs::path at = fs::absolute(folder, error).lexically_normal();
    if (!at.has_filename()) at = at.parent_path();  // "out/" names the folder "out"
    for (; !error && at.has_filename() && !fs::exists(fs::symlink_status(at, ignored)); at = at.parent_path()) missing.push_back(at);
    createOutputFolder(folder);
    madeFolders_.insert(madeFolders_.end(), missing.rbegin(), missing.rend());
  }
  // Writes every file, the contents in the order of the paths; then the export stands.
  void write(const std::vector<const Bytes*>& contents) {
    std::vector<FileIO::FileToWrite> files;
    for (std::size_t index = 0; index < paths_.size(); ++index) {
      files.push_back(
          {paths_[index], std::string_view(reinterpret_cast<const char*>(contents.at(index)->data()), contents[index]->size())});
    }
    FileIO::writeTogether(files, FileIO::toolWriteOptions(/*durable=*/false));
    kept_ = true;
  }

 private:
  std::vector<std::string> paths_;
  std::vector<std::filesystem::path> madeFolders_;  // outermost first
  bool kept_ = false;
};

// Refuses, before any of them is written, a file of a folder export that is the document itself.
void refuseFilesOverSource(const std::vector<std::string>& files, const std::string& source) {
  for (const std::string& file : files) refuseOutputOverInput(file, {source});
}

// Writes one file per colour into the folder `out` and returns the names written. The tool
// refuses a layer that came out empty; a failure leaves every file that was there as it was.
std::vector<std::string> exportLayers(const PixelFontDocument& document, const std::string& source, const std::string& out, double weight,
                                      Operations::Surface surface) {
  // Fails before the folder exists when the font has fewer than two colours.
  const std::vector<LayeredFontBuilder::Layer> layers =
      LayeredFontBuilder::build(document, document.name, true, weight, FileNames::maximumBytes(out));
  std::vector<std::string> paths;
  for (const LayeredFontBuilder::Layer& layer : layers) paths.push_back((std::filesystem::path(out) / layer.fileName).string());
  refuseFilesOverSource(paths, source);
  std::vector<const Bytes*> contents;
  std::vector<std::string> names;
  for (const LayeredFontBuilder::Layer& layer : layers) {
    if (surface == Operations::Surface::tool && layer.data.empty()) {
      throw CLIError("\u201C" + layer.familyName + "\u201D came out empty. Nothing was written for that layer.");
    }
    contents.push_back(&layer.data);
    names.push_back(layer.fileName);
  }
  ExportFiles files(paths);
  files.makeFolder(out);
  files.write(contents);
  return names;
}

std::string layersLine(const std::string& out, const std::vector<std::string>& names) {
  return out + ": " + std::to_string(names.size()) + " layers \u2014 " + joinLines(names, ", ");
}

}  // namespace

int commandExport(const CommandArguments& arguments) {
  const ParsedArguments parsed = parseArguments(arguments, "export", Positionals::file,
                                                {{"format", OptionKind::text},
                                                 {"out", OptionKind::text},
                                                 {"weight", OptionKind::number},
                                                 {"size", OptionKind::integer},
                                                 {"padding", OptionKind::integer},
                                                 {"fallback", OptionKind::text},
                                                 {"variable", OptionKind::flag}});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  const std::string& source = parsed.positionals[0];
  PixelFontDocument document = loadDocument(source);
  const std::optional<std::string> word = parsed.stringOption("format");
  if (!word) throw UsageError("--format is missing");
  const std::optional<std::string> out = parsed.stringOption("out");
  if (!out) throw UsageError("--out is missing");
  const std::optional<ExportFormat> format = exportFormatNamed(*word);
  if (!format) throw UsageError(unknownFormat(*word).message);
  refuseOutputOverInput(*out, {source});

  switch (*format) {
    case ExportFormat::layers: {
      const std::vector<std::string> names = exportLayers(document, source, *out, weightOption(parsed), Operations::Surface::commandLine);
      printLine(layersLine(*out, names));
      printLine("Stack them: one text frame per file, each in its own colour.");
      return 0;
    }
    case ExportFormat::bdf:
      printLines(exportBDF(document, *out, Operations::Surface::commandLine));
      return 0;
    case ExportFormat::atlas: {
      const std::int64_t lineHeight = parsed.intOption("size").value_or(wholePixelLineHeight(document));
      const std::int64_t padding = parsed.intOption("padding").value_or(1);
      const double weight = weightOption(parsed);
      // The page is named after the descriptor, so that atlases of one font at two sizes can
      // share a folder; the descriptor names its page without a folder, so the page goes beside it.
      const std::filesystem::path descriptor(*out);
      const AtlasBuilder::Atlas atlas =
          AtlasBuilder::build(document, document.name, weight, lineHeight, padding,
                              {.stem = descriptor.stem().string(), .maximumBytes = FileNames::maximumBytes(descriptor.parent_path())});
      const std::string image = (descriptor.parent_path() / atlas.imageName).string();
      refuseFilesOverSource({image}, source);
      ExportFiles files({*out, image});
      files.write({&atlas.descriptor, &atlas.image});
      const std::string side = std::to_string(atlas.pageSize);
      printLine(descriptor.filename().string() + " + " + atlas.imageName + ": " + std::to_string(atlas.glyphCount) +
                " glyphs on a page of " + side + "\u00D7" + side + " px, line height " + std::to_string(lineHeight) + " px");
      return 0;
    }
    case ExportFormat::ttf:
    case ExportFormat::otf:
    case ExportFormat::woff:
    case ExportFormat::html: {
      // A bad weight is reported before a bad fallback.
      const bool variable = parsed.flags.count("variable") > 0;
      const double weight = weightOption(parsed);
      const ColorFallback fallback = fallbackOption(parsed);
      printLine(Operations::exportFontFile(std::move(document), fontFormatOf(*format), *out, variable, weight, fallback));
      return 0;
    }
  }
  return 0;
}

namespace MCPService {

Object buildFont(const Object& arguments) {
  const std::string source = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocument(source);
  const std::string word = stringArgument(arguments, "format");
  const double weight = numberArgument(arguments, "weight", 400, 100, 900);
  const std::optional<ExportFormat> format = exportFormatNamed(word);
  if (!format) throw unknownFormat(word);
  // An unknown format is reported before a missing out.
  const std::string out = stringArgument(arguments, "out");
  refuseOutputOverInput(out, {source});
  switch (*format) {
    case ExportFormat::layers:
      return textContent(layersLine(out, exportLayers(document, source, out, weight, Operations::Surface::tool)));
    case ExportFormat::bdf:
      return textContent(joinLines(exportBDF(document, out, Operations::Surface::tool)));
    case ExportFormat::atlas: {
      const AtlasBuilder::Atlas atlas = AtlasBuilder::build(document, document.name, weight, wholePixelLineHeight(document), 1,
                                                            {.stem = std::nullopt, .maximumBytes = FileNames::maximumBytes(out)});
      const std::string descriptor = (std::filesystem::path(out) / atlas.descriptorName).string();
      const std::string image = (std::filesystem::path(out) / atlas.imageName).string();
      refuseFilesOverSource({descriptor, image}, source);
      ExportFiles files({descriptor, image});
      files.makeFolder(out);
      files.write({&atlas.descriptor, &atlas.image});
      return textContent(out + ": " + atlas.descriptorName + " + " + atlas.imageName + ", " + std::to_string(atlas.glyphCount) + " glyphs");
    }
    case ExportFormat::ttf:
    case ExportFormat::otf:
    case ExportFormat::woff:
    case ExportFormat::html: {
      const bool variable = isTrue(arguments, "variable");
      const std::optional<std::string> fallbackWord = optionalString(arguments, "fallback");
      const ColorFallback fallback = fallbackWord == "main" ? ColorFallback::mainLayer : ColorFallback::allInk;
      return textContent(Operations::exportFontFile(std::move(document), fontFormatOf(*format), out, variable, weight, fallback));
    }
  }
  return textContent("");
}

}  // namespace MCPService
}  // namespace kadrill
