#pragma once
// The menu bar of the main window: File, Edit, Font, Tools and Help. The palette-backed items follow
// the palette's registrations at once; the Tools menu drives the shared tool selection and the
// `editorHideSilhouette` setting and is always enabled.

#include <QObject>
#include <functional>
#include <vector>

#include "app/menu_commands.h"

class QAction;
class QMainWindow;
class QMenu;

namespace kadrill {

class CommandPalette;
class EditMenu;
class EditorToolSelection;
class Settings;
class SoftwareUpdates;

class AppMenus : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> openSettings;
    std::function<void()> showMCPServer;
    std::function<void()> checkForUpdates;
    std::function<void()> about;
    std::function<void()> quit;
  };

  AppMenus(QMainWindow& window, CommandPalette& palette, EditorToolSelection& tools, Settings& settings, SoftwareUpdates& updates,
           Actions actions);

  QMenu* fileMenu() const { return file_; }
  EditMenu& editMenu() const { return *edit_; }
  QMenu* fontMenu() const { return font_; }
  QMenu* toolsMenu() const { return tools_; }
  QMenu* helpMenu() const { return help_; }

  // Puts the action that opens the command palette ("Commands …", Ctrl+K) at the top of the File
  // menu, in place of the stand-in without a shortcut that the menu starts with.
  void setCommandsAction(QAction* action);

  // The menu item of a palette-backed id, or of a tool.
  QAction* itemFor(std::string_view id) const;
  QAction* itemFor(EditorTool tool) const;
  QAction* canvasViewItem() const { return canvasView_; }
  QAction* checkForUpdatesItem() const { return checkForUpdates_; }

 private:
  struct PaletteBacked {
    CommandRow item;
    QAction* action = nullptr;
    std::function<void()> run;
  };
  QAction* addPaletteItem(QMenu* menu, const CommandRow& item);
  void refreshPaletteItems();
  void refreshTools();

  CommandPalette& palette_;
  EditorToolSelection& selection_;
  Settings& settings_;
  QMenu* file_ = nullptr;
  EditMenu* edit_ = nullptr;
  QMenu* font_ = nullptr;
  QMenu* tools_ = nullptr;
  QMenu* help_ = nullptr;
  QAction* commands_ = nullptr;
  QAction* canvasView_ = nullptr;
  QAction* checkForUpdates_ = nullptr;
  std::vector<PaletteBacked> paletteItems_;
  std::vector<std::pair<EditorTool, QAction*>> toolItems_;
};

}  // namespace kadrill
