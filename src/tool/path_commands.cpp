// Paths over the grid intersections of a glyph and the font's stroke width: the command `path`
// and the MCP tool `set_path`.

#include <algorithm>
#include <cmath>

#include "fontfile/true_type_builder.h"
#include "model/character_key.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {
namespace {

// Refuses a glyph the font file cannot hold: an export would fail on it, and nothing else would
// tell. The glyph is built alone, as the default export builds it, so the limits and the words
// are the builder's own.
void requireGlyphFitsFontFile(const PixelFontDocument& document, const PixelGrid& grid, const std::string& key) {
  // The copy keeps the font-wide settings, with the stroke width changePath has already set, but
  // holds no glyph besides this one and no kerning. A limit that is hit is therefore hit by this
  // glyph.
  PixelFontDocument alone = document;
  alone.glyphs = {};
  alone.kerningQuarters = {};
  alone.kerningClassPairs.clear();
  alone.kerningGroups.clear();
  alone.setGlyph(grid, key);
  try {
    // The built font is thrown away; only whether the build throws matters. Too many points or
    // contours stop the add, while a FontBuildError for another limit ends in the handler and the
    // path is still stored.
    exportBuilder(std::move(alone), false, 400, ColorFallback::allInk).build(FontFormat::ttf);
  } catch (const FontBuildError& error) {
    const auto limit = error.limit();
    if (limit == FontBuildError::Limit::points || limit == FontBuildError::Limit::contours)
      throw CLIError(error.errorDescription() + " The path was not added.");
  }
}

}  // namespace

// Edits a grid taken out of the document and puts it back only after the switch, so a refused
// change throws before anything is written. The document itself is the caller's: its stroke width
// may already be changed when this throws, and after success the callers read the new width from
// it.
PixelGrid changePath(PixelFontDocument& document, const std::string& path, const std::string& character, const PathChange& change,
                     Surface surface) {
  PixelGrid grid = document.glyph(CharacterKey::normalized(character));
  // Set before the switch, so that the font file check builds with the new width and a width given
  // along with a clear is stored too.
  if (change.strokeWidth) document.strokeWidth = *change.strokeWidth;
  switch (change.mode) {
    case PathMode::clear:
      grid.paths.clear();
      break;
    case PathMode::remove: {
      // The wanted path is made of the points and both flags and is found by GlyphPath's own
      // equality. Only the first match is erased.
      const GlyphPath wanted{change.points, change.closed, change.filled};
      auto found = std::find(grid.paths.begin(), grid.paths.end(), wanted);
      if (found == grid.paths.end()) throw CLIError("There is no such path in " + shownKey(character, surface));
      grid.paths.erase(found);
      break;
    }
    case PathMode::add: {
      // The path count tells whether addPath took the path: with 2 paths before and still 2 after,
      // it was refused and the change ends here.
      const std::size_t before = grid.paths.size();
      grid.addPath(change.points, change.closed, change.filled);
      if (grid.paths.size() == before) throw CLIError("The path lies outside the grid, has no shape or is already there");
      // Has to come after addPath, so that the new path is in the grid being built, and before
      // setGlyph, so that a glyph that is too large never reaches the document.
      requireGlyphFitsFontFile(document, grid, CharacterKey::normalized(character));
      break;
    }
  }
  document.setGlyph(grid, character);
  writeDocument(document, path);
  return grid;
}

}  // namespace Operations

int commandPath(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "path", Positionals::fileAndCharacter,
                                          {{"points", OptionKind::text},
                                           {"from", OptionKind::text},
                                           {"to", OptionKind::text},
                                           {"closed", OptionKind::flag},
                                           {"filled", OptionKind::flag},
                                           {"remove", OptionKind::flag},
                                           {"clear", OptionKind::flag},
                                           {"width", OptionKind::number}});
  if (parsed.positionals.size() < 2) throw CLIError("give a file and a character");
  const std::string& path = parsed.positionals[0];
  // With a change scope open, this tries to lock the file and notes its stamp and hash, which
  // writeDocument then expects to find unchanged. Read with plain loadDocument, the path would
  // count as a new document and the write would not replace the existing file.
  PixelFontDocument document = loadDocumentForChange(path);
  const std::string& character = parsed.positionals[1];
  Operations::requireOneCharacter(character, Operations::Surface::commandLine);
  const std::string shown = Operations::shownKey(character, Operations::Surface::commandLine);

  Operations::PathChange change;
  if (parsed.stringOption("width")) {
    // Not-a-number passes no clamp, so it is refused like a word.
    auto width = parsed.doubleOption("width");
    if (!width || std::isnan(*width)) throw CLIError("--width expects a number");
    // A number out of range is moved to the nearest limit, not refused: 0.01 becomes 0.05 and 3
    // becomes 1.0.
    change.strokeWidth = std::clamp(*width, 0.05, 1.0);
  }
  // Handled before the points are parsed, so points given along with --clear are not even read.
  if (parsed.flags.count("clear")) {
    change.mode = Operations::PathMode::clear;
    Operations::changePath(document, path, character, change, Operations::Surface::commandLine);
    printLine(shown + ": paths removed");
    return 0;
  }

  if (auto points = parsed.stringOption("points")) {
    std::string_view rest = *points;
    while (!rest.empty()) {
      std::size_t space = rest.find(' ');
      std::string_view piece = rest.substr(0, space);
      // Two spaces in a row give an empty piece, which is skipped: "0,0  4,0" yields "0,0", then
      // an empty piece, then "4,0".
      if (!piece.empty()) {
        auto [x, y] = parseCellPoint(piece, "--points");
        change.points.push_back({x, y});
      }
      // The last piece has no space after it. Without this break, npos + 1 would wrap to 0,
      // nothing would be removed and the loop would never end.
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
  } else if (parsed.stringOption("from") && parsed.stringOption("to")) {
    auto [fromX, fromY] = parseCellPoint(*parsed.stringOption("from"), "--from");
    auto [toX, toY] = parseCellPoint(*parsed.stringOption("to"), "--to");
    change.points = {{fromX, fromY}, {toX, toY}};
  }

  // Without points the command lists the paths, also when --points holds only spaces. The file is
  // written only if a width came along.
  if (change.points.empty()) {
    // The width shown is the width stored.
    if (change.strokeWidth) {
      document.strokeWidth = *change.strokeWidth;
      writeDocument(document, path);
    }
    printLine(listPaths(document.glyph(CharacterKey::normalized(character)), shown, document));
    return 0;
  }

  // Settled before closed, which depends on it: --filled alone gives a closed path, for --remove
  // as well as for an add.
  change.filled = parsed.flags.count("filled") > 0;
  change.closed = change.filled || parsed.flags.count("closed") > 0;  // a filled path is always closed
  change.mode = parsed.flags.count("remove") ? Operations::PathMode::remove : Operations::PathMode::add;
  PixelGrid grid = Operations::changePath(document, path, character, change, Operations::Surface::commandLine);
  printLine(listPaths(grid, shown, document));
  return 0;
}

namespace MCPService {

Object setPath(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string character = stringArgument(arguments, "character");
  Operations::requireOneCharacter(character, Operations::Surface::tool);

  Operations::PathChange change;
  if (arguments.is_object() && arguments.contains("width")) change.strokeWidth = numberArgument(arguments, "width", std::nullopt, 0.05, 1);
  std::string mode = optionalString(arguments, "mode").value_or("add");
  if (mode == "clear") {
    change.mode = Operations::PathMode::clear;
  } else {
    // Gives a pointer into the arguments, or null for a key that is absent, so parsePoint is
    // called either way and gets the key's name along with it.
    auto memberOf = [&arguments](const char* key) -> const Object* {
      auto found = arguments.find(key);
      return found != arguments.end() ? &*found : nullptr;
    };
    const Object* points = memberOf("points");
    if (points && points->is_array()) {
      for (const Object& point : *points) {
        auto [x, y] = parsePoint(&point, "points");
        change.points.push_back({x, y});
      }
    } else {
      auto [fromX, fromY] = parsePoint(memberOf("from"), "from");
      auto [toX, toY] = parsePoint(memberOf("to"), "to");
      change.points = {{fromX, fromY}, {toX, toY}};
    }
    change.closed = isTrue(arguments, "closed");
    change.filled = isTrue(arguments, "filled");
    change.mode = mode == "remove" ? Operations::PathMode::remove : Operations::PathMode::add;
  }
  PixelGrid grid = Operations::changePath(document, path, character, change, Operations::Surface::tool);
  // The count covers all paths the glyph has now, not just the one changed. The width is read
  // after changePath, so it is the one stored; a width of 1 shows as "1.0".
  return textContent(character + ": " + std::to_string(grid.paths.size()) + " path(s), stroke width " + decimalText(document.strokeWidth) +
                     " cells");
}

}  // namespace MCPService
}  // namespace kadrill
