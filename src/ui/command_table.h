#pragma once
// The application's commands, one table of rows: what each is called, shown as and bound to, when
// it may run and what it runs. Every layer gives its rows in this one type (the editor its
// operations, the window its menus, the sheets their own keys); the menus, the editor's buttons and
// palette entries and every key binding are made from rows, and each binding made from a row puts
// the row in the table for as long as the binding lives, so the table at any moment holds every
// key bound.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QShortcut;
class QWidget;

namespace kadrill {

// Who binds a row's keys, so that each key is bound once and answers where the command is
// reachable.
enum class KeyScope : std::uint8_t {
  none,
  menu,      // an item of the window's menu bar, on every screen
  editMenu,  // the Edit menu's items, which hand the key to the control or screen with the focus
  screen,    // a screen, while the focus is inside it
  sheet,     // a sheet or popup, while it is up
  window,    // a window of its own, while it is active
};

struct CommandRow {
  // The palette's id ("editor.clearstyles"); the palette offers only rows with one that are listed.
  std::string id;
  std::string title;
  std::string symbol;
  // The keys as Qt writes key sequences ("Ctrl+G"), bound by `keyScope`; the first is shown.
  std::vector<std::string> keys;
  KeyScope keyScope = KeyScope::none;
  std::vector<std::string> keywords;
  // Whether the palette offers it now: some commands only once there is something to act on.
  bool listed = true;
  // Whether a control may run it now.
  bool enabled = true;
  std::function<void()> run;
};

// The row's keys as the key sequences that bind them.
QList<QKeySequence> keySequences(const CommandRow& row);
// What the row's first key is shown as beside its title: the arrows as arrows.
std::optional<std::string> shownKeys(const CommandRow& row);
// A standard key's sequences on this platform, written as the rows write keys.
std::vector<std::string> platformKeys(QKeySequence::StandardKey standard);

// The rows of every binding alive, with the object that binds each. Main thread only.
class CommandTable {
 public:
  struct Entry {
    QPointer<QObject> binder;  // the action, shortcut or button that holds the row's keys
    CommandRow row;
  };

  static CommandTable& shared();

  // Holds the row while `binder` lives, in place of what that binder held.
  void hold(QObject& binder, CommandRow row);
  // Every row held now, in the order their binders took them.
  std::vector<Entry> entries() const;

 private:
  std::vector<Entry> entries_;
};

// An action made from the row: its title, keys in `context`, enabled state and action; the table
// holds the row while the action lives.
QAction* commandAction(CommandRow row, QObject* parent, Qt::ShortcutContext context = Qt::WindowShortcut);
// One shortcut on `widget` for every key of the row, running its action.
QShortcut* commandShortcut(CommandRow row, QWidget& widget, Qt::ShortcutContext context);
// The button's key is the row's first; clicking it stays the button's own.
void bindButtonKey(QAbstractButton& button, CommandRow row);
// The widgets whose keyboard a binder's keys answer in: a shortcut's widget, an action's widgets, a
// button itself.
std::vector<QWidget*> bindingPlaces(QObject* binder);

}  // namespace kadrill
