#pragma once
// The Versions tab of the font home screen: the font's versions, newest first, each row with its
// title (semibold with a bookmark for a named version), the summary when a note took the title's
// place, the date, and a button that jumps back to it; below the list the bar that saves the
// current state with an optional note. A click on a row opens its preview sheet; the row's
// context menu offers View, Restore and Delete. Every restore asks first; every delete acts at
// once.
//
// The view has no frame or title of its own: it fills the room the inspector gives it.
//
// The list makes rows only for the versions in view (and the one beyond either edge): a font with
// thousands of named versions costs what the list shows, not what the history holds.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "library/font_store_values.h"
#include "library/font_version_store.h"
#include "screens/version_history/version_history_model.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QMenu;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kadrill {

class FontStore;
class SheetHost;
class UnavailableNotice;
class VersionPreview;
class VersionRow;

class VersionHistoryView : public QWidget {
  Q_OBJECT

 public:
  // `font` is the library's binding of the shown font; the stores and the sheet host (which
  // shows the preview over the window) must outlive the view.
  VersionHistoryView(FontBinding font, FontVersionStore& history, FontStore& store, SheetHost& sheets, QWidget* parent = nullptr);
  ~VersionHistoryView() override;

  VersionHistoryModel& model() { return model_; }

  // ---- parts, for tests and for the screens that host the view
  QScrollArea* list() const { return list_; }
  // The rows made for the versions in view, newest version first; rowsStart() is the index of the
  // first one among the versions.
  const std::vector<VersionRow*>& rows() const { return rows_; }
  std::size_t rowsStart() const { return rowsStart_; }
  // The empty state, made when the font first has no versions (null until then).
  UnavailableNotice* emptyState() const { return empty_; }
  QLineEdit* noteField() const { return noteField_; }
  // Says that the list was rebuilt from the snapshots; shown only then.
  QLabel* rebuiltNotice() const { return rebuiltNotice_; }
  QPushButton* saveButton() const { return saveButton_; }
  // The preview sheet while it is shown.
  VersionPreview* previewSheet() const;
  // The restore question and the failure alert while they are shown.
  QMessageBox* restoreAlert() const;
  QMessageBox* failureAlert() const;

  // The row's context menu: View, Restore, a separator, Delete.
  QMenu* makeContextMenu(const FontVersion& version, QWidget* parent);

 private:
  void rebuildList();
  // Makes the rows of the versions in view and drops the others; rows of `spare` that show a
  // version in view are taken for it rather than made again.
  void showRowsInView(std::vector<VersionRow*> spare = {});
  // The same, but the rows that go are handed back rather than dropped.
  std::vector<VersionRow*> layOutRowsInView(std::vector<VersionRow*> spare = {});
  static void drop(const std::vector<VersionRow*>& rows);
  // The height of the version's row. The first of a kind is measured on a row made for it, which
  // joins `made` for the list to show.
  int rowHeight(const FontVersion& version, std::vector<VersionRow*>& made);
  VersionRow* makeRow(const FontVersion& version);
  // Puts the rows' controls, the note field and the save button in that order in the Tab order.
  void orderTabStops();
  // Scrolls the row of the version at `position` into view and gives it (or its back button) the
  // keyboard.
  void focusRow(std::size_t position, bool backButton, Qt::FocusReason reason);
  // Up, Down, Home or End on a row or its back button: the row above, below, first or last takes
  // the keyboard. False when the focus is on no row.
  bool walkRows(QWidget* focus, int key);
  void keepFocusInView();
  void scrollRowIntoView(std::size_t position);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void stateChanged();
  void showPreview(const FontVersion& version);
  void showRestoreAlert();
  void showFailureAlert();

  VersionHistoryModel model_;
  FontVersionStore& history_;
  QPointer<SheetHost> sheets_;
  QStackedWidget* stack_ = nullptr;
  QScrollArea* list_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  std::vector<VersionRow*> rows_;
  std::size_t rowsStart_ = 0;
  // While the keys scroll to a row: the scroll lays out no rows of its own.
  bool scrolling_ = false;
  // The top of each version's row, and one more entry for the end of the list.
  std::vector<int> rowTops_;
  // The height of a row with and without the summary line, measured once.
  int heights_[2] = {0, 0};
  UnavailableNotice* empty_ = nullptr;
  QLabel* rebuiltNotice_ = nullptr;
  QLineEdit* noteField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPointer<VersionPreview> previewSheet_;
  QPointer<QMessageBox> restoreAlert_;
  QPointer<QMessageBox> failureAlert_;
};

}  // namespace kadrill
