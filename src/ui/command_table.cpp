/*
 * Turns command rows into live Qt bindings and keeps a shared table of the rows whose binders are
 * alive. The factory functions convert a row's keys, wire its callback, then hand the row to the
 * table, which drops it when the binding object is destroyed. Readers take a snapshot of the table
 * and can ask for the widgets tied to a binder.
 */
#include "ui/command_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QShortcut>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace kadrill {

QList<QKeySequence> keySequences(const CommandRow& row) {
  QList<QKeySequence> sequences;
  for (const std::string& keys : row.keys) sequences.push_back(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
  return sequences;
}

std::optional<std::string> shownKeys(const CommandRow& row) {
  if (row.keys.empty()) return std::nullopt;
  const std::string& first = row.keys.front();
  // Only a bare arrow key is replaced: "Left" becomes "←", while "Ctrl+Left" is returned as
  // written.
  if (first == "Left") return "\u2190";
  if (first == "Right") return "\u2192";
  return first;
}

std::vector<std::string> platformKeys(QKeySequence::StandardKey standard) {
  std::vector<std::string> keys;
  // Portable text is also what `keySequences` parses, so these strings can go straight into a
  // row's `keys`.
  for (const QKeySequence& sequence : QKeySequence::keyBindings(standard))
    keys.push_back(sequence.toString(QKeySequence::PortableText).toStdString());
  return keys;
}

CommandTable& CommandTable::shared() {
  // Never destroyed: a binder that outlives the program's statics still leaves it.
  static auto* table = new CommandTable;
  return *table;
}

void CommandTable::hold(QObject& binder, CommandRow row) {
  // Holding again swaps only the stored row, in its old position; keys and callbacks already set
  // on the binder stay as they are.
  const auto held = std::find_if(entries_.begin(), entries_.end(), [&binder](const Entry& entry) { return entry.binder == &binder; });
  if (held != entries_.end()) {
    held->row = std::move(row);
    return;
  }
  entries_.push_back({&binder, std::move(row)});
  // Connected once per binder, on its first hold. QPointers are already cleared when `destroyed`
  // is emitted, so the null test is what finds the entry.
  QObject::connect(&binder, &QObject::destroyed, [this](QObject* gone) {
    std::erase_if(entries_, [gone](const Entry& entry) { return entry.binder.isNull() || entry.binder.data() == gone; });
  });
}

std::vector<CommandTable::Entry> CommandTable::entries() const {
  std::vector<Entry> alive;
  for (const Entry& entry : entries_)
    if (entry.binder) alive.push_back(entry);
  return alive;
}

QAction* commandAction(CommandRow row, QObject* parent, Qt::ShortcutContext context) {
  auto* action = new QAction(QString::fromStdString(row.title), parent);
  action->setShortcuts(keySequences(row));
  action->setShortcutContext(context);
  action->setEnabled(row.enabled);
  // The callback is copied here because `row` is moved into the table below; moving the row must
  // stay last.
  QObject::connect(action, &QAction::triggered, action, [run = row.run] {
    if (run) run();
  });
  CommandTable::shared().hold(*action, std::move(row));
  return action;
}

QShortcut* commandShortcut(CommandRow row, QWidget& widget, Qt::ShortcutContext context) {
  auto* shortcut = new QShortcut(&widget);
  shortcut->setKeys(keySequences(row));
  shortcut->setContext(context);
  QObject::connect(shortcut, &QShortcut::activated, shortcut, [run = row.run] {
    if (run) run();
  });
  CommandTable::shared().hold(*shortcut, std::move(row));
  return shortcut;
}

void bindButtonKey(QAbstractButton& button, CommandRow row) {
  const QList<QKeySequence> keys = keySequences(row);
  button.setShortcut(keys.isEmpty() ? QKeySequence() : keys.front());
  // Without a callback of its own, the row gets one that clicks the button, guarded because copies
  // of the row can outlive it.
  if (!row.run)
    row.run = [target = QPointer<QAbstractButton>(&button)] {
      if (target) target->click();
    };
  CommandTable::shared().hold(button, std::move(row));
}

std::vector<QWidget*> bindingPlaces(QObject* binder) {
  std::vector<QWidget*> places;
  if (auto* shortcut = qobject_cast<QShortcut*>(binder)) {
    if (auto* parent = qobject_cast<QWidget*>(shortcut->parent())) places.push_back(parent);
  } else if (auto* action = qobject_cast<QAction*>(binder)) {
    // An action added to no widget gives an empty list, as does a null binder.
    for (QObject* object : action->associatedObjects())
      if (auto* widget = qobject_cast<QWidget*>(object)) places.push_back(widget);
  } else if (auto* widget = qobject_cast<QWidget*>(binder)) {
    places.push_back(widget);
  }
  return places;
}

}  // namespace kadrill
