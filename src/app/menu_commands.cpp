/*
 * Decides what menu items show and do, as plain values computed afresh on each call. A lookup
 * searches the registered commands by id and leaves it to menuItemState() to build the answer,
 * found or not.
 */
#include "app/menu_commands.h"

namespace kadrill {

PaletteMenuState lookUpMenuItem(const std::vector<PaletteCommand>& registered, const CommandRow& item) {
  for (const PaletteCommand& command : registered) {
    if (command.id == item.id) return menuItemState(command, item);
  }
  return menuItemState(std::nullopt, item);
}

PaletteMenuState menuItemState(const std::optional<PaletteCommand>& found, const CommandRow& item) {
  // The action is copied, so the result stays usable after the list it came from has changed.
  if (found) return {found->title, true, found->run};
  return {item.title, false, {}};
}

const std::vector<CommandRow>& fontMenuItems() {
  const auto item = [](const char* id, const char* title, const char* keys) {
    return CommandRow{.id = id, .title = title, .keys = {keys}, .keyScope = KeyScope::menu};
  };
  // Built on first use and kept, so the returned reference stays valid.
  static const std::vector<CommandRow> items = {
      item("font.specimen", "Preview", "Ctrl+Shift+S"),
      item("font.kerning", "Kerning", "Ctrl+Shift+K"),
      item("font.automation", "Automation", "Ctrl+Shift+A"),
      item("font.charactersets", "Character sets", "Ctrl+Shift+C"),
      {},
      item("font.settings", "Font settings", "Ctrl+I"),
      item("font.export", "Export", "Ctrl+E"),
      {},
      item("font.history", "Versions", "Ctrl+Shift+V"),
  };
  return items;
}

CommandRow quitItem() { return {.id = "app.quit", .title = "Quit", .keys = platformKeys(QKeySequence::Quit), .keyScope = KeyScope::menu}; }

std::string toolMenuTitle(EditorTool tool, EditorTool selected) {
  std::string title(editorToolTitle(tool));
  // A tool with one orientation keeps its bare title even while selected.
  if (tool == selected && editorToolOrientations(tool).size() >= 2) title += " \u2014 press again to turn";
  return title;
}

}  // namespace kadrill
