#pragma once
// The menu bar's logic, free of widgets: which palette command a menu item shows and runs, the
// fixed items of the File, Font and Help menus, and the Tools menu's titles.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_tool.h"
#include "ui/command_table.h"
#include "ui/palette_command.h"

namespace kadrill {

// A menu item backed by a palette command is a row of the command table: the palette command's id,
// the title shown while no screen registered the id, and the keys the menu item binds.

// What such an item shows and does now.
struct PaletteMenuState {
  std::string title;
  bool enabled = false;
  std::function<void()> run;  // empty while disabled
};

// The first registered command with the item's id wins (so an earlier scope wins over a later
// one); none found: the fallback title, disabled.
PaletteMenuState lookUpMenuItem(const std::vector<PaletteCommand>& registered, const CommandRow& item);
// The same, given the first registered command with the item's id, if any.
PaletteMenuState menuItemState(const std::optional<PaletteCommand>& found, const CommandRow& item);

inline const CommandRow importItem{.id = "lib.import", .title = "Import project \u2026", .keys = {"Ctrl+O"}, .keyScope = KeyScope::menu};
inline const CommandRow syncItem{
    .id = "lib.sync", .title = "Sync with the sync folder now", .keys = {"Ctrl+Shift+R"}, .keyScope = KeyScope::menu};
inline const CommandRow tipsItem{.id = "lib.tips", .title = "Guides and tips"};

// The window's own items, which no screen registers: the palette, the settings window, quitting.
inline const CommandRow commandsItem{.id = "app.commands", .title = "Commands \u2026", .keys = {"Ctrl+K"}, .keyScope = KeyScope::menu};
inline const CommandRow settingsItem{.id = "app.settings", .title = "Settings \u2026", .keys = {"Ctrl+,"}, .keyScope = KeyScope::menu};
// The platform's key for quitting.
CommandRow quitItem();

// The Font menu, in order; an empty id stands for a separator.
const std::vector<CommandRow>& fontMenuItems();

// A tool item's title: the tool's title, and " — press again to turn" while it is the selected
// tool and has two or more orientations.
std::string toolMenuTitle(EditorTool tool, EditorTool selected);

}  // namespace kadrill
