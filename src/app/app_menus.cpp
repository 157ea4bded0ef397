/*
 * Builds the menu bar once in the constructor, then keeps its items current from signals.
 * Palette-backed items go through addPaletteItem, which gives the action a fixed handler that runs
 * whatever command refreshPaletteItems last stored for it. Tool items and the canvas item take
 * their title, check and icon from refreshTools, which reads the selection and the settings afresh
 * instead of relying on what a click did to the action. The palette, selection, settings and
 * updates objects are held by reference, so they have to stay alive while the menus can be used.
 */
#include "app/app_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QUrl>

#include "app/software_updates.h"
#include "editor/editor_commands.h"
#include "editor/editor_tool.h"
#include "library/settings.h"
#include "ui/command_palette.h"
#include "ui/command_table.h"
#include "ui/edit_menu.h"
#include "ui/sheet_host.h"
#include "ui/symbols.h"

namespace kadrill {
namespace {

// The tint is the palette's text colour at the time of the call, so an icon keeps it until the
// next refreshTools. An unknown symbol gives an empty icon.
QIcon menuSymbol(std::string_view name) { return symbolIcon(name, QGuiApplication::palette().color(QPalette::Text)).value_or(QIcon()); }

}  // namespace

AppMenus::AppMenus(QMainWindow& window, CommandPalette& palette, EditorToolSelection& tools, Settings& settings, SoftwareUpdates& updates,
                   Actions actions)
    : QObject(&window), palette_(palette), selection_(tools), settings_(settings) {
  QMenuBar* bar = window.menuBar();

  file_ = bar->addMenu(QStringLiteral("&File"));
  commands_ = file_->addAction(QString::fromStdString(commandsItem.title));
  connect(commands_, &QAction::triggered, this, [this] { palette_.setPresented(true); });
  file_->addSeparator();
  addPaletteItem(file_, importItem);
  file_->addSeparator();
  addPaletteItem(file_, syncItem);
  file_->addSeparator();
  // The row is copied so that its run can be filled in before commandAction turns it into an
  // action.
  CommandRow settingsRow = settingsItem;
  settingsRow.run = actions.openSettings;
  QAction* openSettings = commandAction(std::move(settingsRow), this);
  // NoRole keeps Qt on macOS from moving the item to the application menu because of its text.
  openSettings->setMenuRole(QAction::NoRole);
  SheetHost::letShortcutPassSheets(openSettings);
  file_->addAction(openSettings);
  file_->addSeparator();
  QAction* mcp = file_->addAction(QStringLiteral("MCP Server \u2026"));
  // The connection keeps its own copy of the function, which must not be empty: calling an empty
  // std::function throws.
  connect(mcp, &QAction::triggered, this, actions.showMCPServer);
  file_->addSeparator();
  CommandRow quitRow = quitItem();
  quitRow.run = actions.quit;
  QAction* quit = commandAction(std::move(quitRow), this);
  quit->setMenuRole(QAction::NoRole);
  SheetHost::letShortcutPassSheets(quit);
  file_->addAction(quit);

  edit_ = new EditMenu(window);
  bar->addMenu(edit_->menu());

  font_ = bar->addMenu(QStringLiteral("F&ont"));
  for (const CommandRow& item : fontMenuItems()) {
    // A row with an empty id stands for a separator.
    if (item.id.empty())
      font_->addSeparator();
    else
      addPaletteItem(font_, item);
  }

  tools_ = bar->addMenu(QStringLiteral("&Tools"));
  auto* toolGroup = new QActionGroup(this);
  bool first = true;
  for (const auto& group : editorToolGroups()) {
    if (!first) tools_->addSeparator();
    first = false;
    for (EditorTool tool : group) {
      QAction* item = commandAction(editorToolCommand(selection_, tool), this);
      tools_->addAction(item);
      item->setCheckable(true);
      item->setActionGroup(toolGroup);
      // Picking the selected tool again turns it, which the title tells.
      connect(item, &QAction::triggered, this, [this] { refreshTools(); });
      toolItems_.emplace_back(tool, item);
    }
  }
  // With no exclusion the group does not uncheck siblings, so refreshTools decides every check.
  // Clicking the selected tool flips its check off, and the triggered handler above sets it again.
  toolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  tools_->addSeparator();
  canvasView_ = commandAction(silhouetteCommand(settings_), this);
  tools_->addAction(canvasView_);
  canvasView_->setCheckable(true);

  help_ = bar->addMenu(QStringLiteral("&Help"));
  addPaletteItem(help_, tipsItem);
  help_->addSeparator();
  QAction* support = help_->addAction(QStringLiteral("Support \u2026"));
  connect(support, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QStringLiteral(KADRILL_SUPPORT_URL))); });
  help_->addSeparator();
  QAction* about = help_->addAction(QStringLiteral("About Kadrill Lab"));
  about->setMenuRole(QAction::NoRole);
  connect(about, &QAction::triggered, this, actions.about);
  checkForUpdates_ = help_->addAction(QStringLiteral("Check for Updates \u2026"));
  checkForUpdates_->setMenuRole(QAction::NoRole);
  connect(checkForUpdates_, &QAction::triggered, this, actions.checkForUpdates);
  // Read each time the menu opens: a check may be running.
  connect(help_, &QMenu::aboutToShow, this, [this, &updates] { checkForUpdates_->setEnabled(updates.canCheck()); });
  checkForUpdates_->setEnabled(updates.canCheck());

  connect(&palette_, &CommandPalette::scopesChanged, this, &AppMenus::refreshPaletteItems);
  connect(&selection_, &EditorToolSelection::toolChanged, this, &AppMenus::refreshTools);
  connect(&selection_, &EditorToolSelection::rotationsChanged, this, &AppMenus::refreshTools);
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    if (key == SettingsKey::editorHideSilhouette) refreshTools();
  });
  // The signals only tell of later changes, so the first titles, checks and commands are filled in
  // here, once all items exist.
  refreshPaletteItems();
  refreshTools();
}

QAction* AppMenus::addPaletteItem(QMenu* menu, const CommandRow& item) {
  // The handler keeps an index, not a pointer or reference, because paletteItems_ may reallocate
  // as later items are added. It matches the entry pushed below as long as nothing is added in
  // between or ever removed.
  const std::size_t index = paletteItems_.size();
  CommandRow row = item;
  // Running a copy matters: a command that changes the palette's scopes can bring
  // refreshPaletteItems to replace the stored function while it is still executing.
  row.run = [this, index] {
    // The command found when the menu was last brought up to date.
    if (auto run = paletteItems_[index].run) run();
  };
  QAction* action = commandAction(std::move(row), this);
  menu->addAction(action);
  // The run starts empty, so the item does nothing when triggered until refreshPaletteItems stores
  // a command.
  paletteItems_.push_back({item, action, {}});
  return action;
}

void AppMenus::refreshPaletteItems() {
  for (PaletteBacked& backed : paletteItems_) {
    PaletteMenuState state = menuItemState(palette_.firstCommand(backed.item.id), backed.item);
    backed.action->setText(QString::fromStdString(state.title));
    backed.action->setEnabled(state.enabled);
    backed.run = std::move(state.run);
  }
}

void AppMenus::refreshTools() {
  const EditorTool selected = selection_.tool();
  for (const auto& [tool, item] : toolItems_) {
    item->setText(QString::fromStdString(toolMenuTitle(tool, selected)));
    // Set for every tool, so the one selected before loses its check in the same pass.
    item->setChecked(tool == selected);
    item->setIcon(tool == selected ? QIcon() : menuSymbol(editorToolSymbol(tool)));
  }
  const bool hidden = settings_.boolValue(SettingsKey::editorHideSilhouette, false);
  // The command is built again only for its title, which can differ with the setting; the action
  // keeps the run it got in the constructor.
  canvasView_->setText(QString::fromStdString(silhouetteCommand(settings_).title));
  canvasView_->setChecked(hidden);
  canvasView_->setIcon(hidden ? QIcon() : menuSymbol("square.grid.3x3.fill"));
}

// Deletes the action it replaces, so nobody may keep a pointer to that one. Null or the current
// action changes nothing.
void AppMenus::setCommandsAction(QAction* action) {
  if (action == nullptr || action == commands_) return;
  // Inserted before the old action is removed, since the old one marks the position.
  file_->insertAction(commands_, action);
  file_->removeAction(commands_);
  // Deferred deletion keeps the old action valid until control returns to the event loop, even if
  // it is the one being triggered.
  commands_->deleteLater();
  commands_ = action;
}

// Finds only items added through addPaletteItem; others, such as Settings and Quit, give null.
QAction* AppMenus::itemFor(std::string_view id) const {
  for (const PaletteBacked& backed : paletteItems_)
    if (backed.item.id == id) return backed.action;
  return nullptr;
}

QAction* AppMenus::itemFor(EditorTool tool) const {
  for (const auto& [candidate, item] : toolItems_)
    if (candidate == tool) return item;
  return nullptr;
}

}  // namespace kadrill

#include "moc_app_menus.cpp"
