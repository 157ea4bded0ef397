#include "screens/version_history/version_history_view.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "screens/version_history/unavailable_notice.h"
#include "screens/version_history/version_preview.h"
#include "screens/version_history/version_row.h"
#include "ui/plain_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

const QString emptyTitle = QStringLiteral("No versions yet");
const QString emptySymbol = QStringLiteral("clock.arrow.circlepath");
const QString emptyDescription =
    QStringLiteral("Save a version before you try something bigger \u2014 then you can always come back to it.");
const QString restoreQuestion = QStringLiteral("Restore this version?");
const QString restoreMessage = QStringLiteral("The current state is saved first \u2014 so you can undo this too.");

QString qt(const std::string& text) { return QString::fromStdString(text); }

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

VersionHistoryView::VersionHistoryView(FontStore::Binding font, FontVersionStore& history, FontStore& store, SheetHost& sheets,
                                       QWidget* parent)
    : QWidget(parent), model_(std::move(font), history, store), history_(history), sheets_(&sheets) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  stack_ = new QStackedWidget(this);
  list_ = new QScrollArea(stack_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAccessibleName(QStringLiteral("Versions"));
  auto* rows = new QWidget(list_);
  rowColumn_ = new QVBoxLayout(rows);
  rowColumn_->setContentsMargins(0, 6, 0, 6);
  rowColumn_->setSpacing(0);
  rowColumn_->addStretch(1);
  list_->setWidget(rows);
  // The panel the view lies on shows through.
  rows->setAutoFillBackground(false);
  list_->viewport()->setAutoFillBackground(false);
  stack_->addWidget(list_);
  empty_ = new UnavailableNotice(emptyTitle, emptySymbol, emptyDescription, stack_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);

  auto* bar = new MaterialBar(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(12, 12, 12, 12);
  barRow->setSpacing(8);
  noteField_ = new QLineEdit(bar);
  noteField_->setPlaceholderText(QStringLiteral("Note (optional)"));
  noteField_->setAccessibleName(QStringLiteral("Note (optional)"));
  noteField_->setClearButtonEnabled(false);
  barRow->addWidget(noteField_, 1);
  saveButton_ = new QPushButton(QStringLiteral("Save version"), bar);
  saveButton_->setDefault(true);
  barRow->addWidget(saveButton_, 0);
  column->addWidget(bar, 0);

  connect(noteField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setNote(text.toStdString()); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { model_.saveVersion(); });
  // The save is the default action: Return saves wherever the focus is in the view.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, saveButton_, &QPushButton::click);
  }

  // However the preview sheet goes, the preview state goes with it.
  connect(&sheets, &SheetHost::dismissed, this, [this](QWidget* gone) {
    if (!previewSheet_ || gone != previewSheet_) return;
    previewSheet_ = nullptr;
    model_.setPreview(std::nullopt);
  });
  connect(&history, &FontVersionStore::versionsChanged, this, &VersionHistoryView::rebuildList);
  model_.setOnChange([this] { stateChanged(); });
  rebuildList();
}

VersionHistoryView::~VersionHistoryView() {
  model_.setOnChange({});
  // The sheet lives on the window's host; it goes with the screen that opened it.
  if (sheets_ && previewSheet_) sheets_->dismiss(previewSheet_);
}

VersionPreview* VersionHistoryView::previewSheet() const { return previewSheet_; }
QMessageBox* VersionHistoryView::restoreAlert() const { return restoreAlert_; }
QMessageBox* VersionHistoryView::failureAlert() const { return failureAlert_; }

void VersionHistoryView::rebuildList() {
  // A row may be running the action that changed the list: it goes when control returns.
  for (VersionRow* row : rows_) {
    rowColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  const std::vector<FontVersion>& versions = model_.versions();
  int position = 0;
  for (const FontVersion& version : versions) {
    VersionRow::Actions actions;
    actions.open = [this, version] { model_.setPreview(version); };
    actions.back = [this, version] { model_.setPendingRestore(version); };
    actions.remove = [this, version] { model_.deleteVersion(version); };
    actions.menu = [this, version](QPoint at) {
      QMenu* menu = makeContextMenu(version, this);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(at);
    };
    auto* row = new VersionRow(version, qt(model_.dateText(version)), std::move(actions), list_->widget());
    rowColumn_->insertWidget(position++, row);
    rows_.push_back(row);
  }
  stack_->setCurrentWidget(versions.empty() ? static_cast<QWidget*>(empty_) : list_);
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
  if (noteField_->text().toStdString() != model_.note()) noteField_->setText(qt(model_.note()));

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
  auto* box = new QMessageBox(QMessageBox::Warning, restoreQuestion, QString(), QMessageBox::Ok, this);
  setPlainTexts(box, qt(*model_.failureMessage()));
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
