#include "app/menu_commands.h"

namespace kadrill {

PaletteMenuState lookUpMenuItem(const std::vector<PaletteCommand>& registered, const PaletteMenuItem& item) {
  for (const PaletteCommand& command : registered) {
    if (command.id == item.id) return menuItemState(command, item);
  }
  return menuItemState(std::nullopt, item);
}

PaletteMenuState menuItemState(const std::optional<PaletteCommand>& found, const PaletteMenuItem& item) {
  if (found) return {found->title, true, found->run};
  return {std::string(item.fallbackTitle), false, {}};
}

const std::vector<PaletteMenuItem>& fontMenuItems() {
  static const std::vector<PaletteMenuItem> items = {
      {"font.specimen", "Preview", "Ctrl+Shift+S"},
      {"font.kerning", "Kerning", "Ctrl+Shift+K"},
      {"font.automation", "Automation", "Ctrl+Shift+A"},
      {"font.charactersets", "Character sets", "Ctrl+Shift+C"},
      {"", "", ""},
      {"font.settings", "Font settings", "Ctrl+I"},
      {"font.export", "Export", "Ctrl+E"},
      {"", "", ""},
      {"font.history", "Versions", "Ctrl+Shift+V"},
  };
  return items;
}

std::string toolMenuTitle(EditorTool tool, EditorTool selected) {
  std::string title(editorToolTitle(tool));
  if (tool == selected && editorToolOrientations(tool).size() >= 2) title += " \u2014 press again to turn";
  return title;
}

}  // namespace kadrill
