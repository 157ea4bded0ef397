#include "screens/version_history/version_history_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "library/font_store.h"
#include "screens/version_history/unavailable_notice.h"
#include "screens/version_history/version_preview.h"
#include "screens/version_history/version_row.h"
#include "ui/activation_return.h"
#include "ui/announcement.h"
#include "ui/command_table.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

const QString emptyTitle = QStringLiteral("No versions yet");
const QString emptySymbol = QStringLiteral("clock.arrow.circlepath");
const QString emptyDescription =
    QStringLiteral("Save a version before you try something bigger \u2014 then you can always come back to it.");
const QString restoreQuestion = QStringLiteral("Restore this version?");
// Above the first row and below the last.
constexpr int listMargin = 6;
const QString restoreMessage = QStringLiteral("The current state is saved first \u2014 so you can undo this too.");
const QString rebuiltText = QStringLiteral(
    "The list of versions was damaged, so it was rebuilt from the versions saved on this computer. Their notes could not be "
    "recovered.");

// The save bar's ground: the translucent material.
class MaterialBar final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), studioMaterial(palette()));
    painter.fillRect(QRect(0, 0, width(), 1), studioPrimary(palette(), 0.08));
  }
};

}  // namespace

VersionHistoryView::VersionHistoryView(FontBinding font, FontVersionStore& history, FontStore& store, SheetHost& sheets, QWidget* parent)
    : QWidget(parent), model_(std::move(font), history, store), history_(history), sheets_(&sheets) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  rebuiltNotice_ = new QLabel(rebuiltText, this);
  rebuiltNotice_->setObjectName(QStringLiteral("rebuiltNotice"));
  rebuiltNotice_->setTextFormat(Qt::PlainText);
  rebuiltNotice_->setWordWrap(true);
  rebuiltNotice_->setContentsMargins(12, 10, 12, 6);
  rebuiltNotice_->setFont(studioFont(TextStyle::callout));
  column->addWidget(rebuiltNotice_, 0);

  stack_ = new QStackedWidget(this);
  list_ = new QScrollArea(stack_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAccessibleName(QStringLiteral("Versions"));
  // The rows' controls take the keyboard, and come into view as they take it; the list itself is
  // no stop.
  list_->setFocusPolicy(Qt::NoFocus);
  rowsHost_ = new QWidget(list_);
  list_->setWidget(rowsHost_);
  // When the rows are made anew (another font's history, a version deleted elsewhere) and the
  // focused one goes with them, the keyboard goes to the list's first control, or to the note
  // field below it when no row is left.
  setFocusFallback(this, this);
  // The panel the view lies on shows through.
  rowsHost_->setAutoFillBackground(false);
  list_->viewport()->installEventFilter(this);
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (!scrolling_) showRowsInView();
  });
  list_->viewport()->setAutoFillBackground(false);
  stack_->addWidget(list_);
  column->addWidget(stack_, 1);

  auto* bar = new MaterialBar(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(12, 12, 12, 12);
  barRow->setSpacing(8);
  noteField_ = new QLineEdit(bar);
  noteField_->setPlaceholderText(QStringLiteral("Note (optional)"));
  noteField_->setAccessibleName(QStringLiteral("Note (optional)"));
  noteField_->setClearButtonEnabled(false);
  // Shift+Tab from it goes to the row above it, the list's last, made or not.
  noteField_->installEventFilter(this);
  barRow->addWidget(noteField_, 1);
  saveButton_ = new QPushButton(QStringLiteral("Save version"), bar);
  saveButton_->setDefault(true);
  barRow->addWidget(saveButton_, 0);
  column->addWidget(bar, 0);

  connect(noteField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setNote(text.toStdString()); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { model_.saveVersion(); });
  // The save is the default action: Return saves wherever the focus is in the view.
  commandShortcut({"versions.save",
                   "Save version",
                   {},
                   {"Return", "Enter"},
                   KeyScope::sheet,
                   {},
                   false,
                   true,
                   [button = QPointer<QPushButton>(saveButton_)] {
                     if (button) button->click();
                   }},
                  *this, Qt::WidgetWithChildrenShortcut);

  // However the preview sheet goes, the preview state goes with it.
  connect(&sheets, &SheetHost::dismissed, this, [this](QWidget* gone) {
    if (!previewSheet_ || gone != previewSheet_) return;
    previewSheet_ = nullptr;
    model_.setPreview(std::nullopt);
  });
  connect(&history, &FontVersionStore::versionsChanged, this, &VersionHistoryView::rebuildList);
  model_.setOnChange([this] { stateChanged(); });
  // The restored state shows only as other tiles and counts: it is said.
  model_.setOnRestored([this](const std::string& report) { announce(this, toQString(report)); });
  rebuildList();
}

VersionHistoryView::~VersionHistoryView() {
  model_.setOnChange({});
  model_.setOnRestored({});
  // The sheet lives on the window's host; it goes with the screen that opened it.
  if (sheets_ && previewSheet_) sheets_->dismiss(previewSheet_);
}

VersionPreview* VersionHistoryView::previewSheet() const { return previewSheet_; }
QMessageBox* VersionHistoryView::restoreAlert() const { return restoreAlert_; }
QMessageBox* VersionHistoryView::failureAlert() const { return failureAlert_; }

void VersionHistoryView::rebuildList() {
  // The rows made stay for the versions still listed (a version added above them moves them
  // down); the others go.
  std::vector<VersionRow*> made = std::exchange(rows_, {});
  rowsStart_ = 0;
  const std::vector<FontVersion>& versions = model_.versions();
  rowTops_.assign(1, listMargin);
  rowTops_.reserve(versions.size() + 1);
  for (const FontVersion& version : versions) rowTops_.push_back(rowTops_.back() + rowHeight(version, made));
  rowsHost_->setMinimumHeight(rowTops_.back() + listMargin);
  // The empty state is made when a font first has no versions, which most never show.
  if (versions.empty() && !empty_) {
    empty_ = new UnavailableNotice(emptyTitle, emptySymbol, emptyDescription, stack_);
    stack_->addWidget(empty_);
  }
  stack_->setCurrentWidget(versions.empty() ? static_cast<QWidget*>(empty_) : list_);
  rebuiltNotice_->setVisible(history_.rebuiltFromSnapshots());
  showRowsInView(std::move(made));
  keepFocusInView();
}

int VersionHistoryView::rowHeight(const FontVersion& version, std::vector<VersionRow*>& made) {
  int& height = heights_[VersionHistoryModel::summaryLine(version) ? 1 : 0];
  if (height == 0) {
    // The first row of the kind is made and measured: every row of a kind is as tall (its texts
    // elide). The list shows it when its version is in view (the newest is, as the list opens).
    VersionRow* row = makeRow(version);
    height = std::max(1, row->sizeHint().height());
    made.push_back(row);
  }
  return height;
}

VersionRow* VersionHistoryView::makeRow(const FontVersion& version) {
  VersionRow::Actions actions;
  actions.open = [this, version] { model_.setPreview(version); };
  actions.back = [this, version] { model_.setPendingRestore(version); };
  actions.remove = [this, version] { model_.deleteVersion(version); };
  actions.menu = [this, version](QPoint at) {
    QMenu* menu = makeContextMenu(version, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  };
  auto* row = new VersionRow(version, toQString(model_.dateText(version)), std::move(actions), rowsHost_);
  // The arrows, Home and End walk the rows (only the rows near the view are made).
  row->installEventFilter(this);
  row->backButton()->installEventFilter(this);
  return row;
}

void VersionHistoryView::focusRow(std::size_t position, bool backButton, Qt::FocusReason reason) {
  if (position + 1 >= rowTops_.size()) return;
  // Into view first, so that the row is made; the keyboard goes to it before the rows scrolled
  // away go (the focused one among them would hand the keyboard on as it went).
  scrolling_ = true;
  scrollRowIntoView(position);
  scrolling_ = false;
  const std::vector<VersionRow*> gone = layOutRowsInView();
  if (position >= rowsStart_ && position < rowsStart_ + rows_.size()) {
    VersionRow* row = rows_[position - rowsStart_];
    QWidget* target = backButton ? static_cast<QWidget*>(row->backButton()) : row;
    target->setFocus(reason);
  }
  drop(gone);
}

bool VersionHistoryView::walkRows(QWidget* focus, int key) {
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    VersionRow* row = rows_[index];
    if (focus != row && focus != row->backButton()) continue;
    const std::size_t position = rowsStart_ + index;
    const std::size_t last = model_.versions().size() - 1;
    std::size_t to = position;
    if (key == Qt::Key_Up && position > 0) to = position - 1;
    if (key == Qt::Key_Down && position < last) to = position + 1;
    if (key == Qt::Key_Home) to = 0;
    if (key == Qt::Key_End) to = last;
    focusRow(to, focus == row->backButton(), Qt::OtherFocusReason);
    return true;
  }
  return false;
}

void VersionHistoryView::keepFocusInView() {
  // A row that moved with the focus in it (a version came above it) is scrolled back into view.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !rowsHost_->isAncestorOf(focus)) return;
  for (std::size_t index = 0; index < rows_.size(); ++index)
    if (rows_[index] == focus || rows_[index]->isAncestorOf(focus)) return scrollRowIntoView(rowsStart_ + index);
}

void VersionHistoryView::scrollRowIntoView(std::size_t position) {
  // With room for the focus ring above and below.
  const int top = rowTops_[position] - listMargin;
  const int bottom = rowTops_[position + 1] + listMargin;
  QScrollBar* bar = list_->verticalScrollBar();
  if (top < bar->value()) {
    bar->setValue(top);
  } else if (bottom > bar->value() + list_->viewport()->height()) {
    bar->setValue(bottom - list_->viewport()->height());
  }
}

void VersionHistoryView::showRowsInView(std::vector<VersionRow*> spare) { drop(layOutRowsInView(std::move(spare))); }

void VersionHistoryView::drop(const std::vector<VersionRow*>& rows) {
  // A row may be running the action that changed the list: it goes when control returns.
  for (VersionRow* row : rows) {
    row->hide();
    row->deleteLater();
  }
}

std::vector<VersionRow*> VersionHistoryView::layOutRowsInView(std::vector<VersionRow*> spare) {
  const std::vector<FontVersion>& versions = model_.versions();
  if (rowTops_.size() != versions.size() + 1) return spare;  // the list is being rebuilt
  // The rows in view are made, and one more on either side: the one Tab or Shift+Tab reaches
  // next from the edge of the view is there to take the keyboard (and brings the list along as it
  // scrolls into view). A row further off is made when a scroll brings it near, so that opening
  // the list costs what it shows, however long the history.
  const int screen = std::max(1, list_->viewport()->height());
  const int value = list_->verticalScrollBar()->value();
  const auto rowAt = [&](int y) {  // the row whose span holds y (the last one past the end)
    return static_cast<std::size_t>(std::upper_bound(rowTops_.begin() + 1, rowTops_.end(), y) - rowTops_.begin()) - 1;
  };
  std::size_t first = rowAt(value);
  std::size_t last = first;
  while (last < versions.size() && rowTops_[last] < value + screen) ++last;
  if (first > 0) --first;
  if (last < versions.size()) ++last;
  // Rows made already stay while they are within a screenful of the view, so that a scroll back
  // (or a page of keys from a row that holds the keyboard) finds them.
  if (!rows_.empty()) {
    const std::size_t keptFirst = std::max(rowsStart_, rowAt(value - screen));
    std::size_t keptLast = rowsStart_ + rows_.size();
    while (keptLast > keptFirst && rowTops_[keptLast - 1] >= value + 2 * screen) --keptLast;
    if (keptFirst < keptLast && keptFirst <= last && keptLast >= first) {
      first = std::min(first, keptFirst);
      last = std::max(last, keptLast);
    }
  }

  std::vector<VersionRow*> kept(last - first, nullptr);
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    const std::size_t position = rowsStart_ + index;
    if (position >= first && position < last) {
      kept[position - first] = rows_[index];
    } else {
      spare.push_back(rows_[index]);
    }
  }
  const int width = list_->viewport()->width();
  // A row made here, or handed in (one measured for its height is new to the Tab order too), takes
  // its place in the Tab order.
  bool joined = false;
  for (std::size_t position = first; position < last; ++position) {
    VersionRow*& row = kept[position - first];
    if (!row) {
      const auto made = std::find_if(spare.begin(), spare.end(), [&](VersionRow* row) { return row->version() == versions[position]; });
      if (made != spare.end()) {
        row = *made;
        spare.erase(made);
      } else {
        row = makeRow(versions[position]);
      }
      joined = true;
    }
    row->setGeometry(0, rowTops_[position], width, rowTops_[position + 1] - rowTops_[position]);
    row->show();
  }
  rows_ = std::move(kept);
  rowsStart_ = first;
  if (joined) orderTabStops();
  return spare;
}

void VersionHistoryView::orderTabStops() {
  // Each row with its back button in the list's order, then the note field and the save button.
  std::vector<QWidget*> stops;
  for (VersionRow* row : rows_) {
    stops.push_back(row);
    stops.push_back(row->backButton());
  }
  stops.push_back(noteField_);
  stops.push_back(saveButton_);
  placeInTabOrder(this, stops);
}

bool VersionHistoryView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) showRowsInView();
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool backtab = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    if (watched == noteField_ && backtab && !model_.versions().empty() && stack_->currentWidget() == list_) {
      focusRow(model_.versions().size() - 1, true, Qt::BacktabFocusReason);
      return true;
    }
    const bool walks = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
    if (plain && walks && watched != noteField_ && walkRows(static_cast<QWidget*>(watched), key->key())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

QMenu* VersionHistoryView::makeContextMenu(const FontVersion& version, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->addAction(QStringLiteral("View"), this, [this, version] { model_.setPreview(version); });
  menu->addAction(QStringLiteral("Restore"), this, [this, version] { model_.setPendingRestore(version); });
  menu->addSeparator();
  QAction* remove = menu->addAction(QStringLiteral("Delete"), this, [this, version] { model_.deleteVersion(version); });
  if (auto icon = symbolIcon("trash", QColor(Qt::red))) remove->setIcon(*icon);
  return menu;
}

void VersionHistoryView::stateChanged() {
  if (noteField_->text().toStdString() != model_.note()) noteField_->setText(toQString(model_.note()));

  const std::optional<FontVersion>& preview = model_.preview();
  if (preview && !previewSheet_) {
    showPreview(*preview);
  } else if (!preview && previewSheet_ && sheets_) {
    sheets_->dismiss(previewSheet_);
  }

  if (model_.pendingRestore() && !restoreAlert_) {
    showRestoreAlert();
  } else if (!model_.pendingRestore() && restoreAlert_) {
    restoreAlert_->close();
  }

  if (model_.failureMessage() && !failureAlert_) {
    showFailureAlert();
  } else if (!model_.failureMessage() && failureAlert_) {
    failureAlert_->close();
  }
}

void VersionHistoryView::showPreview(const FontVersion& version) {
  if (!sheets_) return;
  auto dismiss = std::make_shared<SheetHost::Dismiss>();
  auto* sheet = new VersionPreview(version, history_, model_.dateLocale(), [dismiss] {
    if (*dismiss) (*dismiss)();
  });
  previewSheet_ = sheet;
  *dismiss = sheets_->present(sheet);
}

void VersionHistoryView::showRestoreAlert() {
  auto* box = new QMessageBox(QMessageBox::Question, restoreQuestion, restoreQuestion, QMessageBox::NoButton, this);
  box->setInformativeText(restoreMessage);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  QPushButton* restore = box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
  box->setEscapeButton(cancel);
  box->setDefaultButton(restore);
  restoreAlert_ = box;
  // Whichever way the alert closes, the question is over; "Restore" restores first.
  connect(box, &QMessageBox::finished, this, [this, box, restore] {
    const bool confirmed = box->clickedButton() == restore;
    restoreAlert_ = nullptr;
    if (confirmed) {
      model_.confirmRestore();
    } else {
      model_.cancelRestore();
    }
  });
  box->open();
}

void VersionHistoryView::showFailureAlert() {
  auto* box = new QMessageBox(QMessageBox::Warning, toQString(model_.failureTitle()), QString(), QMessageBox::Ok, this);
  // Both texts are sentences from the file system, shown as written.
  setPlainTexts(box, toQString(*model_.failureMessage()), toQString(model_.failureReason()));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  failureAlert_ = box;
  connect(box, &QMessageBox::finished, this, [this] {
    failureAlert_ = nullptr;
    model_.dismissFailure();
  });
  box->open();
}

}  // namespace kadrill

#include "moc_version_history_view.cpp"
