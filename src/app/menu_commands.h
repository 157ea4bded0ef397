#pragma once
// The menu bar's logic, free of widgets: which palette command a menu item shows and runs, the
// fixed items of the File, Font and Help menus, and the Tools menu's titles.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_tool.h"
#include "ui/palette_command.h"

namespace kadrill {

// A menu item backed by a palette command: its id, the title shown while no screen registered
// the id, and its key sequence as Qt writes it ("" for none).
struct PaletteMenuItem {
  std::string_view id;
  std::string_view fallbackTitle;
  std::string_view shortcut;
};

// What such an item shows and does now.
struct PaletteMenuState {
  std::string title;
  bool enabled = false;
  std::function<void()> run;  // empty while disabled
};

// The first registered command with the item's id wins (so an earlier scope wins over a later
// one); none found: the fallback title, disabled.
PaletteMenuState lookUpMenuItem(const std::vector<PaletteCommand>& registered, const PaletteMenuItem& item);
// The same, given the first registered command with the item's id, if any.
PaletteMenuState menuItemState(const std::optional<PaletteCommand>& found, const PaletteMenuItem& item);

inline constexpr PaletteMenuItem importItem{"lib.import", "Import project \u2026", "Ctrl+O"};
inline constexpr PaletteMenuItem syncItem{"lib.sync", "Sync with the sync folder now", "Ctrl+Shift+R"};
inline constexpr PaletteMenuItem tipsItem{"lib.tips", "Guides and tips", ""};

// The window's own items, which no screen registers: the palette, the settings window.
inline constexpr PaletteMenuItem commandsItem{"app.commands", "Commands \u2026", "Ctrl+K"};
inline constexpr PaletteMenuItem settingsItem{"app.settings", "Settings \u2026", "Ctrl+,"};

// The Font menu, in order; an empty id stands for a separator.
const std::vector<PaletteMenuItem>& fontMenuItems();

// A tool item's title: the tool's title, and " — press again to turn" while it is the selected
// tool and has two or more orientations.
std::string toolMenuTitle(EditorTool tool, EditorTool selected);

}  // namespace kadrill
