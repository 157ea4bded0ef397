// Edge cuts and shape regions of one glyph: the commands `cut` and `region` and the MCP tool
// `place_region`.

#include <algorithm>

#include "model/character_key.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "model/glyph_art.h"
#include "platform/unicode.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {
namespace {

// The grid is returned by value: changes to it reach the document only through setGlyph.
PixelGrid glyphOf(const PixelFontDocument& document, const std::string& character) {
  return document.glyph(CharacterKey::normalized(character));
}

// The common end of every region change. The listing is made after the write, so a caller gets a
// text only for a change that was stored.
std::string storeAndList(PixelFontDocument& document, const std::string& path, const std::string& character, const PixelGrid& grid,
                         Surface surface) {
  document.setGlyph(grid, character);
  writeDocument(document, path);
  return listRegions(grid, shownKey(character, surface));
}

}  // namespace

// Turns a shape character into its style code. An empty text gives 0 without a lookup; of a longer
// text only the first grapheme counts, so "ab" is looked up as "a". An unknown character throws,
// and the message shows the whole text.
std::uint8_t shapeCode(const std::string& text) {
  if (text.empty()) return 0;
  const auto& legend = GlyphArt::buildStyleByCharacter();
  auto found = legend.find(Unicode::graphemes(text).front());
  if (found == legend.end()) throw CLIError("Unknown shape character \u201C" + text + "\u201D");
  return found->second;
}

std::string clearRegions(PixelFontDocument& document, const std::string& path, const std::string& character, Surface surface) {
  PixelGrid grid = glyphOf(document, character);
  // Goes from the last region to the first, so that a removal does not shift those still to go:
  // three regions leave in the order 2, 1, 0. The index is signed so that it can reach -1 and end
  // the loop; a glyph without regions starts there and skips it.
  for (auto index = static_cast<std::int64_t>(grid.regions.size()) - 1; index >= 0; --index) grid.removeRegion(index);
  return storeAndList(document, path, character, grid, surface);
}

std::string removeRegionAt(PixelFontDocument& document, const std::string& path, const std::string& character, std::int64_t x,
                           std::int64_t y, const std::string& atText, Surface surface) {
  PixelGrid grid = glyphOf(document, character);
  // Where several regions cover the cell, only the one firstRegionIndex picks is removed. A cell
  // without a region throws before anything is stored. The message uses atText, which for the
  // command is the text the user typed.
  auto index = grid.firstRegionIndex(x, y);
  if (!index) throw CLIError("There is no region at " + atText + " in " + shownKey(character, surface));
  grid.removeRegion(static_cast<std::int64_t>(*index));
  return storeAndList(document, path, character, grid, surface);
}

std::optional<std::string> layRegion(PixelFontDocument& document, const std::string& path, const std::string& character,
                                     const ShapeRegion& region, Surface surface) {
  PixelGrid grid = glyphOf(document, character);
  // A refused region is returned as nullopt with the file unwritten; the callers turn that into
  // their error.
  if (!grid.addRegion(region)) return std::nullopt;
  return storeAndList(document, path, character, grid, surface);
}

}  // namespace Operations

namespace {

// "3x6", "3X6", "3×6", " 3 x 6 ": two whole numbers above 0.
std::pair<std::int64_t, std::int64_t> readRegionSize(const std::string& size) {
  // Lowercasing makes "3X6" the same as "3x6" before the split, and trimming each piece lets " 3 x
  // 6 " give 3 and 6.
  const std::string text = Unicode::lowercased(size);
  std::vector<std::int64_t> numbers;
  for (const std::string& piece : parseCellSize(text)) {
    // A piece that is not a whole number is left out here and caught by the count below: "3xa"
    // leaves one number, not two.
    if (auto number = readDecimalInteger(trimSpacesAndTabs(piece))) numbers.push_back(*number);
  }
  if (numbers.size() != 2 || numbers[0] < 1 || numbers[1] < 1) throw CLIError("--size expects width\u00D7height, for example 3x6");
  return {numbers[0], numbers[1]};
}

// The sentence for an edge that PixelGrid::canCut refuses: which edge, and why.
std::string uncuttableEdge(const PixelGrid& grid, const std::string& edgeName, std::int64_t x, std::int64_t y,
                           const std::string& character) {
  const std::string cell = std::to_string(x) + "," + std::to_string(y);
  std::string reason;
  // The order of the tests matters: each one relies on those before it having failed. Call this
  // only for an edge canCut has refused, because the last two reasons are reached by elimination
  // and the neighbour's ink is not looked at.
  if (!grid.isInside(x, y)) {
    reason = "the cell lies outside the " + std::to_string(grid.width) + "\u00D7" + std::to_string(grid.height) + " grid";
  } else if (!grid.isInk(x, y)) {
    reason = "the cell has no ink";
  } else if (edgeName == "left" && x == 0) {
    reason = "it is the left border of the grid";
  } else if (edgeName == "top" && y == 0) {
    reason = "it is the top border of the grid";
  } else if (edgeName == "left") {
    // The border case was taken above, so x - 1 is at least 0. For the left edge of cell 4,2 the
    // neighbour named is 3,2; for its top edge it is 4,1.
    reason = "the cell to its left, " + std::to_string(x - 1) + "," + std::to_string(y) + ", has no ink";
  } else {
    reason = "the cell above it, " + std::to_string(x) + "," + std::to_string(y - 1) + ", has no ink";
  }
  return "The " + edgeName + " edge of cell " + cell + " in " + character + " cannot be cut: " + reason;
}

}  // namespace

int commandCut(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "cut", Positionals::fileAndCharacter,
                                          {{"at", OptionKind::text}, {"edge", OptionKind::text}, {"off", OptionKind::flag}});
  if (parsed.positionals.size() < 2) throw CLIError("give a file and a character");
  const std::string& path = parsed.positionals[0];
  PixelFontDocument document = loadDocumentForChange(path);
  const std::string& character = parsed.positionals[1];
  Operations::requireOneCharacter(character, Operations::Surface::commandLine);
  auto at = parsed.stringOption("at");
  if (!at) throw CLIError("--at x,y is missing");
  auto [x, y] = parseCellPoint(*at, "--at");
  // Without --edge the left edge is meant; a name other than left or top is a usage error.
  std::string edgeName = parsed.stringOption("edge").value_or("left");
  PixelCuts edge;
  if (edgeName == "left") {
    edge = PixelCuts::left;
  } else if (edgeName == "top") {
    edge = PixelCuts::top;
  } else {
    throw UsageError("--edge is left or top");
  }
  const bool off = parsed.flags.count("off") > 0;
  const std::string shown = Operations::shownKey(character, Operations::Surface::commandLine);
  PixelGrid grid = document.glyph(CharacterKey::normalized(character));
  // Both cutting and closing change the grid only where canCut agrees. Where it refuses, a cut
  // throws with the reason, while --off leaves the grid as it is and still reports the edge
  // closed.
  if (grid.canCut(edge, x, y)) {
    const std::int64_t key = PixelGrid::cellKey(x, y);
    if (off) {
      // A cell has one entry with a bit for each cut edge. Closing clears just the one bit, so a
      // cut top edge survives closing the left one. When no bit is left the entry goes too, so
      // that closing leaves no empty entry in the map.
      auto entry = grid.cuts.find(key);
      if (entry != grid.cuts.end()) {
        entry->second = static_cast<std::uint8_t>(entry->second & ~edge.rawValue);
        if (entry->second == 0) grid.cuts.erase(entry);
      }
    } else {
      // For a cell without an entry the lookup creates one with 0, so the first cut starts from
      // nothing. The OR keeps a cut already made on the other edge and makes repeating the same
      // cut harmless.
      grid.cuts[key] = static_cast<std::uint8_t>(grid.cuts[key] | edge.rawValue);
    }
  } else if (!off) {
    // Saying "cut open" for an edge that stays closed would report a failure as success.
    throw CLIError(uncuttableEdge(grid, edgeName, x, y, shown));
  }
  document.setGlyph(grid, character);
  writeDocument(document, path);
  printLine(shown + ": edge " + edgeName + " at " + std::to_string(x) + "," + std::to_string(y) + (off ? " closed" : " cut open"));
  return 0;
}

int commandRegion(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "region", Positionals::fileAndCharacter,
                                          {{"at", OptionKind::text},
                                           {"size", OptionKind::text},
                                           {"style", OptionKind::text},
                                           {"remove", OptionKind::flag},
                                           {"clear", OptionKind::flag}});
  if (parsed.positionals.size() < 2) throw CLIError("give a file and a character");
  const std::string& path = parsed.positionals[0];
  PixelFontDocument document = loadDocumentForChange(path);
  const std::string& character = parsed.positionals[1];
  Operations::requireOneCharacter(character, Operations::Surface::commandLine);
  // The options are tried in a fixed order: --clear wins over everything, a missing --at only
  // lists the regions and writes nothing, then comes --remove, and only what is left needs --size
  // and lays a region.
  if (parsed.flags.count("clear")) {
    printLine(Operations::clearRegions(document, path, character, Operations::Surface::commandLine));
    return 0;
  }
  auto at = parsed.stringOption("at");
  if (!at) {
    printLine(listRegions(document.glyph(CharacterKey::normalized(character)),
                          Operations::shownKey(character, Operations::Surface::commandLine)));
    return 0;
  }
  auto [x, y] = parseCellPoint(*at, "--at");
  if (parsed.flags.count("remove")) {
    printLine(Operations::removeRegionAt(document, path, character, x, y, *at, Operations::Surface::commandLine));
    return 0;
  }
  auto size = parsed.stringOption("size");
  if (!size) throw CLIError("--size is missing (for example 3x6)");
  auto [width, height] = readRegionSize(*size);
  std::uint8_t style = Operations::shapeCode(parsed.stringOption("style").value_or(""));
  // Values too far out are moved to the limits: x 60 becomes 48 and a width of 100 becomes 48. A
  // negative start such as -2 is kept, so whether the region is acceptable is left to addRegion.
  // The lower limit of 1 changes nothing here, as readRegionSize has already refused smaller
  // sizes.
  ShapeRegion region{std::clamp<std::int64_t>(x, -48, 48), std::clamp<std::int64_t>(y, -48, 48), std::clamp<std::int64_t>(width, 1, 48),
                     std::clamp<std::int64_t>(height, 1, 48), PixelStyle(style)};
  auto listing = Operations::layRegion(document, path, character, region, Operations::Surface::commandLine);
  if (!listing) throw CLIError("The region lies outside the grid");
  printLine(*listing);
  return 0;
}

namespace MCPService {

// Stricter than the command: a new region must lie wholly inside the grid, and numbers out of
// range are refused with a message that repeats them instead of being moved to a limit. Clearing
// and removing return before the style and the size are read.
Object placeRegion(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string character = stringArgument(arguments, "character");
  Operations::requireOneCharacter(character, Operations::Surface::tool);
  std::string mode = optionalString(arguments, "mode").value_or("add");
  if (mode == "clear") return textContent(Operations::clearRegions(document, path, character, Operations::Surface::tool));
  if (mode == "remove") {
    std::int64_t x = intArgument(arguments, "x");
    std::int64_t y = intArgument(arguments, "y");
    // The tool gets the cell as two numbers, so the text for the error message is put together
    // here.
    return textContent(Operations::removeRegionAt(document, path, character, x, y, std::to_string(x) + "," + std::to_string(y),
                                                  Operations::Surface::tool));
  }
  std::uint8_t style = Operations::shapeCode(optionalString(arguments, "style").value_or(""));
  std::int64_t x = intArgument(arguments, "x");
  std::int64_t y = intArgument(arguments, "y");
  std::int64_t width = intArgument(arguments, "width");
  std::int64_t height = intArgument(arguments, "height");
  // With a grid 8 cells wide and a width of 3, the last x allowed is 8 - 3 = 5, so x 6 is refused.
  // Subtracting from the grid size also avoids x + width, which could overflow for a huge x.
  const std::int64_t gridWidth = document.gridWidth;
  const std::int64_t gridHeight = document.gridHeight;
  // In this order, so that the subtractions only meet sizes already known to fit the grid.
  if (x < 0 || y < 0 || width < 1 || height < 1 || width > gridWidth || height > gridHeight || x > gridWidth - width ||
      y > gridHeight - height) {
    throw CLIError("The region " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "\u00D7" +
                   std::to_string(height) + " lies outside the " + std::to_string(gridWidth) + "\u00D7" + std::to_string(gridHeight) +
                   " grid of " + character);
  }
  auto listing =
      Operations::layRegion(document, path, character, ShapeRegion{x, y, width, height, PixelStyle(style)}, Operations::Surface::tool);
  // addRegion has the last word even after the check above; if it refuses, nothing has been
  // written.
  if (!listing) throw CLIError("The region lies outside the grid");
  return textContent(*listing);
}

}  // namespace MCPService
}  // namespace kadrill
