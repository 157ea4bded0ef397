/*
 * Builds the palette's command list in one pass: fixed commands take their callbacks straight from
 * the actions struct, an optional one follows for the trouble sheet, and each font adds one that
 * captures what it needs to open itself.
 */
#include "app/library/library_commands.h"

#include <cctype>

#include "app/menu_commands.h"

namespace kadrill {

std::vector<PaletteCommand> libraryPaletteCommands(const std::vector<PixelFontDocument>& fonts, const LibraryCommandActions& actions,
                                                   const std::string& troubleTitle) {
  const std::string group = "Library";
  std::vector<PaletteCommand> commands{
      {"lib.new", "New font", group, "plus", std::nullopt, {"create", "add", "new"}, actions.newFont},
      {"lib.import",
       "Import project …",
       group,
       "square.and.arrow.down",
       shownKeys(importItem),
       {"open", "load", "file", "json", "Tindle"},
       actions.importProject},
      {"lib.examples", "Load examples", group, "square.grid.3x3.topleft.filled", std::nullopt, {"demo", "samples"}, actions.loadExamples},
      {"lib.tips", "Guides and tips", group, "graduationcap", std::nullopt, {"help", "learn", "tutorials", "examples"}, actions.openTips},
      {"lib.gallery", "Show all fonts", group, "square.grid.2x2", std::nullopt, {"gallery", "overview", "library"}, actions.showLibrary},
      {"lib.sync",
       "Sync with the sync folder now",
       group,
       "arrow.triangle.2.circlepath",
       shownKeys(syncItem),
       {"cloud", "icloud", "refresh", "reload", "update", "fetch", "pull"},
       actions.syncNow},
  };
  if (!troubleTitle.empty()) {
    std::string title = "Show " + troubleTitle;
    // Index 5 is the first letter after "Show ", so "Damaged files" gives "Show damaged files";
    // the check for an empty title guarantees that it exists. The cast matters because tolower is
    // undefined for negative char values.
    title[5] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[5])));
    commands.push_back({"lib.trouble",
                        title,
                        group,
                        "doc.badge.ellipsis",
                        std::nullopt,
                        {"damaged", "unreadable", "recover", "copies", "files", "trouble"},
                        actions.openTrouble});
  }
  commands.reserve(commands.size() + fonts.size());
  for (const PixelFontDocument& font : fonts) {
    // The id and the callback are copied into the command, so it can run after the font list and
    // the actions struct are gone.
    const Uuid id = font.id;
    auto open = actions.openFont;
    // The id keeps commands of fonts with equal names apart. Calling an empty std::function would
    // throw, hence the test inside.
    commands.push_back({"lib.open." + id.string(), font.name, "Open font", "textformat", std::nullopt, {"open", "go to"}, [open, id] {
                          if (open) open(id);
                        }});
  }
  return commands;
}

}  // namespace kadrill
