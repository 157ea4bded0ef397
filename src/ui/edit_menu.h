#pragma once
// The Edit menu: Undo, Redo, Cut, Copy, Paste and Select All with the platform's standard keys.
// Each item runs what the focused screen offers for it and is disabled otherwise: a text field's
// own editing while one has the focus, else the commands of the nearest screen around the focus
// (or around nothing but the window, when nothing has the focus) that offers the command
// (EditCommandSource). The menu owns these keys; screens give their commands as actions without
// keys.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QWidget;

namespace kadrill {

enum class EditCommand { undo, redo, cut, copy, paste, selectAll };
inline constexpr std::array<EditCommand, 6> allEditCommands = {EditCommand::undo, EditCommand::redo,  EditCommand::cut,
                                                               EditCommand::copy, EditCommand::paste, EditCommand::selectAll};

// A screen that offers Edit menu commands.
class EditCommandSource {
 public:
  virtual ~EditCommandSource() = default;
  // The action that runs the command on this screen, its enabled state the item's; none where the
  // screen has no such command (the item is disabled).
  virtual QAction* editAction(EditCommand command) const = 0;
};

// What an item does with the focus on a widget.
struct EditCommandTarget {
  bool enabled = false;
  std::function<void()> run;  // empty while disabled
};
EditCommandTarget editCommandTarget(QWidget* focus, EditCommand command);

// Whether the key sequence is one of the Edit menu's keys, which no screen binds itself.
bool isEditMenuKey(const QKeySequence& keys);

class EditMenu : public QObject {
  Q_OBJECT

 public:
  // The items follow the focus inside `window`; their keys work in the whole window.
  explicit EditMenu(QWidget& window);
  ~EditMenu() override;

  QMenu* menu() const { return menu_; }
  QAction* item(EditCommand command) const { return items_[static_cast<std::size_t>(command)]; }
  // Reads the focus again into the items' enabled states. Done before the menu opens and before
  // each key press looks for a shortcut, so a key never misses a change.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* focus() const;
  void run(EditCommand command);

  QPointer<QWidget> window_;
  QMenu* menu_ = nullptr;
  std::array<QAction*, 6> items_{};
};

}  // namespace kadrill
