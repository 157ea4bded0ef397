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
#include "editor/editor_command_keys.h"
#include "editor/editor_commands.h"
#include "editor/editor_tool.h"
#include "library/settings.h"
#include "ui/command_palette.h"
#include "ui/edit_menu.h"
#include "ui/sheet_host.h"
#include "ui/symbols.h"

namespace kadrill {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

QIcon menuSymbol(std::string_view name) { return symbolIcon(name, QGuiApplication::palette().color(QPalette::Text)).value_or(QIcon()); }

}  // namespace

AppMenus::AppMenus(QMainWindow& window, CommandPalette& palette, EditorToolSelection& tools, Settings& settings, SoftwareUpdates& updates,
                   Actions actions)
    : QObject(&window), palette_(palette), selection_(tools), settings_(settings) {
  QMenuBar* bar = window.menuBar();

  file_ = bar->addMenu(QStringLiteral("&File"));
  commands_ = file_->addAction(text(commandsItem.fallbackTitle));
  connect(commands_, &QAction::triggered, this, [this] { palette_.setPresented(true); });
  file_->addSeparator();
  addPaletteItem(file_, importItem);
  file_->addSeparator();
  addPaletteItem(file_, syncItem);
  file_->addSeparator();
  QAction* openSettings = file_->addAction(text(settingsItem.fallbackTitle));
  openSettings->setShortcut(QKeySequence(text(settingsItem.shortcut)));
  openSettings->setMenuRole(QAction::NoRole);
  SheetHost::letShortcutPassSheets(openSettings);
  connect(openSettings, &QAction::triggered, this, actions.openSettings);
  file_->addSeparator();
  QAction* mcp = file_->addAction(QStringLiteral("MCP Server \u2026"));
  connect(mcp, &QAction::triggered, this, actions.showMCPServer);
  file_->addSeparator();
  QAction* quit = file_->addAction(QStringLiteral("Quit"));
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::NoRole);
  SheetHost::letShortcutPassSheets(quit);
  connect(quit, &QAction::triggered, this, actions.quit);

  edit_ = new EditMenu(window);
  bar->addMenu(edit_->menu());

  font_ = bar->addMenu(QStringLiteral("F&ont"));
  for (const PaletteMenuItem& item : fontMenuItems()) {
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
      QAction* item = tools_->addAction(text(editorToolTitle(tool)));
      item->setCheckable(true);
      item->setActionGroup(toolGroup);
      item->setShortcuts(keySequences(editorToolCommand(tool)));
      connect(item, &QAction::triggered, this, [this, tool] {
        selection_.pick(tool);
        refreshTools();
      });
      toolItems_.emplace_back(tool, item);
    }
  }
  toolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  tools_->addSeparator();
  canvasView_ = tools_->addAction(QString());
  canvasView_->setCheckable(true);
  canvasView_->setShortcuts(keySequences(silhouetteCommand(false)));
  connect(canvasView_, &QAction::triggered, this, [this] { toggleSilhouette(settings_); });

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
  refreshPaletteItems();
  refreshTools();
}

QAction* AppMenus::addPaletteItem(QMenu* menu, const PaletteMenuItem& item) {
  QAction* action = menu->addAction(text(item.fallbackTitle));
  if (!item.shortcut.empty()) action->setShortcut(QKeySequence(text(item.shortcut)));
  const std::size_t index = paletteItems_.size();
  paletteItems_.push_back({item, action, {}});
  connect(action, &QAction::triggered, this, [this, index] {
    // The command found when the menu was last brought up to date.
    if (auto run = paletteItems_[index].run) run();
  });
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
    item->setChecked(tool == selected);
    item->setIcon(tool == selected ? QIcon() : menuSymbol(editorToolSymbol(tool)));
  }
  const bool hidden = settings_.boolValue(SettingsKey::editorHideSilhouette, false);
  canvasView_->setText(QString::fromStdString(silhouetteCommand(hidden).title));
  canvasView_->setChecked(hidden);
  canvasView_->setIcon(hidden ? QIcon() : menuSymbol("square.grid.3x3.fill"));
}

void AppMenus::setCommandsAction(QAction* action) {
  if (action == nullptr || action == commands_) return;
  file_->insertAction(commands_, action);
  file_->removeAction(commands_);
  commands_->deleteLater();
  commands_ = action;
}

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
