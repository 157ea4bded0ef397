/*
 * Builds an Edit menu with fixed items whose effect is worked out from the focused widget each
 * time. editCommandTarget turns a widget and a command into an enabled flag and a callable: text
 * fields answer for themselves, and for other widgets a walk up the parents looks for an
 * EditCommandSource. refresh uses only the flags, when the menu is about to open or one of its
 * keys is pressed, and run looks the target up again before calling it. The callables hold guarded
 * pointers, so they do nothing once their widget or action is deleted.
 */
#include "ui/edit_menu.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/command_table.h"

namespace kadrill {
namespace {

QKeySequence::StandardKey standardKeyOf(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return QKeySequence::Undo;
    case EditCommand::redo:
      return QKeySequence::Redo;
    case EditCommand::cut:
      return QKeySequence::Cut;
    case EditCommand::copy:
      return QKeySequence::Copy;
    case EditCommand::paste:
      return QKeySequence::Paste;
    case EditCommand::selectAll:
      return QKeySequence::SelectAll;
  }
  // The switch has no default, so a compiler that checks enum switches can point out a missing
  // enumerator; only a value outside the enumeration gets here.
  return QKeySequence::UnknownKey;
}

QString editTitleOf(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return QStringLiteral("Undo");
    case EditCommand::redo:
      return QStringLiteral("Redo");
    case EditCommand::cut:
      return QStringLiteral("Cut");
    case EditCommand::copy:
      return QStringLiteral("Copy");
    case EditCommand::paste:
      return QStringLiteral("Paste");
    case EditCommand::selectAll:
      return QStringLiteral("Select All");
  }
  return {};
}

bool clipboardHoldsText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr && !clipboard->text().isEmpty();
}

// The one-line field a focused widget edits: a line edit, or the field of a spin box or an editable
// combo box.
QLineEdit* lineEditOf(QWidget* focus) {
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
  // lineEdit() is null for a combo box that is not editable, so the caller goes on to the screens
  // around it.
  if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->lineEdit();
  return nullptr;
}

// A disabled command drops its callable, so `run` can be tested alone, as EditMenu::run does.
EditCommandTarget editTargetOf(bool enabled, std::function<void()> run) {
  if (!enabled) return {};
  return {true, std::move(run)};
}

EditCommandTarget lineEditTarget(QLineEdit* line, EditCommand command) {
  const QPointer<QLineEdit> field(line);
  const bool writable = !line->isReadOnly();
  // The text of a password or no-echo field must not reach the clipboard, so Cut and Copy both
  // need the normal echo mode.
  const bool readable = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
  const auto later = [field](void (QLineEdit::*operation)()) {
    return [field, operation] {
      if (field) (field.data()->*operation)();
    };
  };
  switch (command) {
    case EditCommand::undo:
      return editTargetOf(writable && line->isUndoAvailable(), later(&QLineEdit::undo));
    case EditCommand::redo:
      return editTargetOf(writable && line->isRedoAvailable(), later(&QLineEdit::redo));
    case EditCommand::cut:
      return editTargetOf(writable && readable, later(&QLineEdit::cut));
    // QLineEdit::copy is a const member, which the pointer type taken by `later` does not accept,
    // so it gets a lambda of its own.
    case EditCommand::copy:
      return editTargetOf(readable, [field] {
        if (field) field->copy();
      });
    case EditCommand::paste:
      return editTargetOf(writable && clipboardHoldsText(), later(&QLineEdit::paste));
    case EditCommand::selectAll:
      return editTargetOf(!line->text().isEmpty(), later(&QLineEdit::selectAll));
  }
  return {};
}

// A text area, rich or plain.
template <class Area>
EditCommandTarget textAreaTarget(Area* area, EditCommand command) {
  const QPointer<Area> field(area);
  const bool writable = !area->isReadOnly();
  const bool selected = area->textCursor().hasSelection();
  const auto later = [field](auto operation) {
    return [field, operation] {
      if (field) (field.data()->*operation)();
    };
  };
  switch (command) {
    case EditCommand::undo:
      return editTargetOf(writable && area->document()->isUndoAvailable(), later(&Area::undo));
    case EditCommand::redo:
      return editTargetOf(writable && area->document()->isRedoAvailable(), later(&Area::redo));
    case EditCommand::cut:
      return editTargetOf(writable && selected, later(&Area::cut));
    case EditCommand::copy:
      return editTargetOf(selected, later(&Area::copy));
    case EditCommand::paste:
      return editTargetOf(writable && area->canPaste(), later(&Area::paste));
    case EditCommand::selectAll:
      return editTargetOf(!area->document()->isEmpty(), later(&Area::selectAll));
  }
  return {};
}

}  // namespace

// A text field's answer is final even when disabled: with nothing to undo in a focused line edit,
// Undo stays disabled although a screen around the field may offer it.
EditCommandTarget editCommandTarget(QWidget* focus, EditCommand command) {
  if (focus == nullptr) return {};
  if (QLineEdit* line = lineEditOf(focus)) return lineEditTarget(line, command);
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return textAreaTarget(rich, command);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return textAreaTarget(plain, command);
  // The nearest screen around the focus that offers the command.
  for (QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    if (const auto* source = dynamic_cast<const EditCommandSource*>(widget)) {
      // A null action lets the walk go on to an outer screen, while a disabled action ends it with
      // a disabled target.
      if (QAction* action = source->editAction(command)) {
        const QPointer<QAction> guarded(action);
        return editTargetOf(action->isEnabled(), [guarded] {
          if (guarded) guarded->trigger();
        });
      }
    }
    // Tested after the window has had its own turn, so a window can be a source too, but a
    // dialog's parent in another window is not asked.
    if (widget->isWindow()) break;
  }
  return {};
}

bool isEditMenuKey(const QKeySequence& keys) {
  // A platform may bind several sequences to one command, and a match with one of them is enough.
  for (const EditCommand command : allEditCommands)
    if (QKeySequence::keyBindings(standardKeyOf(command)).contains(keys)) return true;
  return false;
}

EditMenu::EditMenu(QWidget& window) : QObject(&window), window_(&window) {
  menu_ = new QMenu(QStringLiteral("&Edit"), &window);
  for (const EditCommand command : allEditCommands) {
    if (command == EditCommand::cut || command == EditCommand::selectAll) menu_->addSeparator();
    QAction* item = commandAction({{},
                                   editTitleOf(command).toStdString(),
                                   {},
                                   platformKeys(standardKeyOf(command)),
                                   KeyScope::editMenu,
                                   {},
                                   false,
                                   false,
                                   [this, command] { run(command); }},
                                  menu_);
    menu_->addAction(item);
    // Keeps Qt from moving the item into the macOS application menu because of its title.
    item->setMenuRole(QAction::NoRole);
    // The keys work in the whole window, with or without a menu bar.
    window.addAction(item);
    // The enumerator's value is the index (paste is 4), so a seventh command needs this array and
    // allEditCommands enlarged together.
    items_[static_cast<std::size_t>(command)] = item;
  }
  connect(menu_, &QMenu::aboutToShow, this, &EditMenu::refresh);
  qApp->installEventFilter(this);
}

EditMenu::~EditMenu() { qApp->removeEventFilter(this); }

QWidget* EditMenu::focus() const {
  // The guard is null once the window is gone; editCommandTarget answers a null focus with a
  // disabled target.
  if (!window_) return nullptr;
  // The window's focus, which it keeps while its menu is open; without one, the window itself.
  QWidget* focus = window_->focusWidget();
  return focus != nullptr ? focus : window_.data();
}

void EditMenu::refresh() {
  QWidget* on = focus();
  for (const EditCommand command : allEditCommands) item(command)->setEnabled(editCommandTarget(on, command).enabled);
}

void EditMenu::run(EditCommand command) {
  // Looked up anew because the focus or selection may have changed since the last refresh; a
  // disabled target has an empty `run` and nothing happens.
  const EditCommandTarget target = editCommandTarget(focus(), command);
  if (target.run) target.run();
}

bool EditMenu::eventFilter(QObject* watched, QEvent* event) {
  // Before a key looks for its shortcut: an item disabled by a stale state would let the key pass.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    for (const EditCommand command : allEditCommands) {
      // One refresh updates all the items, so the first match ends the loop, and keys that are not
      // the menu's cost only the comparison. With text selected since the last refresh, Ctrl+C
      // finds Copy enabled again.
      if (key->matches(standardKeyOf(command))) {
        refresh();
        break;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_edit_menu.cpp"
