#pragma once
// The command palette sheet: a search field over the palette's results, steered from the keyboard
// while the text cursor stays in the field. The main window makes a new one each time the palette
// opens and shows it as a sheet. The sheet reads the registry and never changes the scopes.
//
// While it is shown, an application event filter takes Return, keypad Enter, Escape, Down and Up
// (whatever modifiers are held) before the field, the buttons and any shortcut see them; every
// other key reaches the field.

#include <QWidget>
#include <vector>

#include "ui/palette_command.h"

class QLineEdit;
class QListView;
class QStackedWidget;

namespace kadrill {

class CommandPalette;
class PaletteResultModel;
class Scheduler;

class CommandPaletteView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 560;
  static constexpr int listHeight = 320;
  static constexpr int emptyHeight = 260;

  // `scheduler` runs a chosen command on a later turn of the main loop.
  CommandPaletteView(CommandPalette& palette, Scheduler& scheduler, QWidget* parent = nullptr);
  ~CommandPaletteView() override;

  // The position of the selected row in the current results. Not bounded when the results shrink:
  // past the end no row is highlighted.
  int selection() const { return selection_; }
  QLineEdit* searchField() const { return field_; }
  QListView* resultList() const { return list_; }
  // The view showing "No command found", or the list.
  QWidget* shownResults() const;

  // Runs the selected result: copies it, closes the palette, then posts its run. Does nothing
  // while the selection has no row.
  void run();
  // Moves the selection one row (+1 or −1), clamped to the rows; nothing without results.
  void move(int step);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  // `newResults`: the rows were made anew, so the highlighted one is another row even where its
  // position is the same.
  void setSelection(int selection, bool newResults = false);
  void close();
  void installKeyFilter();
  void removeKeyFilter();

  CommandPalette& palette_;
  Scheduler& scheduler_;
  int selection_ = 0;
  bool filtering_ = false;
  QLineEdit* field_ = nullptr;
  QStackedWidget* results_ = nullptr;
  QWidget* empty_ = nullptr;
  QListView* list_ = nullptr;
  PaletteResultModel* model_ = nullptr;
};

}  // namespace kadrill
