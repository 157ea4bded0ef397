/*
 * Shows the state of a ProjectTransfer as dialogs over one window. Each change of that state runs
 * sync(), which compares it with the dialogs on show and opens or closes what differs. The dialogs
 * are opened without blocking, and their answers go back into the transfer, which changes its
 * state and so runs sync() again. That makes sync() re-entrant: an answer must clear the state
 * that called for its dialog, or the dialog would come back.
 */
#include "app/project_transfer_alerts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

#include "library/font_store.h"
#include "ui/plain_text.h"

namespace kadrill {

// The window is the QObject parent and so deletes this object with itself.
ProjectTransferAlerts::ProjectTransferAlerts(FontStore& store, QWidget* window, Scheduler* background)
    : QObject(window), transfer_(store, background), window_(window) {
  transfer_.setOnChange([this] { sync(); });
}

// The callback captures this, so it is removed before the members start to go.
ProjectTransferAlerts::~ProjectTransferAlerts() { transfer_.setOnChange({}); }

void ProjectTransferAlerts::openFiles(const QStringList& files) {
  std::vector<std::filesystem::path> paths;
  for (const QString& file : files) paths.emplace_back(file.toStdString());
  transfer_.openFiles(paths);
}

// Safe to run at any time on unchanged state: a dialog is opened only if its state is set and none
// of its kind is on show.
void ProjectTransferAlerts::sync() {
  if (transfer_.showProjectImporter() && !importer_) {
    importer_ = new QFileDialog(window_, QStringLiteral("Import project"));
    importer_->setAttribute(Qt::WA_DeleteOnClose);
    importer_->setWindowModality(Qt::WindowModal);
    importer_->setAcceptMode(QFileDialog::AcceptOpen);
    importer_->setFileMode(QFileDialog::ExistingFile);
    // Name patterns rather than content types: without the installed MIME package Qt drops the
    // project type from a type filter, and the chooser would offer JSON files alone.
    QStringList filters;
    const QMimeDatabase mimeDatabase;
    for (const std::string& type : KadrillLabProjectFile::readableContentTypes()) {
      // The project type gets its pattern from the file extension and needs no database entry.
      // Other types are listed only if the MIME database knows them.
      if (type == KadrillLabProjectFile::contentType) {
        filters << QStringLiteral("Kadrill Lab project (*.%1)")
                       .arg(QString::fromUtf8(KadrillLabProjectFile::fileExtension.data(),
                                              static_cast<qsizetype>(KadrillLabProjectFile::fileExtension.size())));
      } else if (const QMimeType mime = mimeDatabase.mimeTypeForName(QString::fromStdString(type)); mime.isValid()) {
        filters << mime.filterString();
      }
    }
    importer_->setNameFilters(filters);
    connect(importer_, &QFileDialog::finished, this, [this, dialog = importer_.data()](int result) {
      // Read first, while the dialog is still there; it deletes itself after closing.
      const QStringList chosen = dialog->selectedFiles();
      // The flag goes down before the import starts, because the import can run sync() again and
      // would find the importer still wanted. A cancelled dialog stops here.
      transfer_.setShowProjectImporter(false);
      if (result == QDialog::Accepted && !chosen.isEmpty()) transfer_.importProject(chosen.first().toStdString());
    });
    importer_->open();
  }

  // A new choice replaces the one on show.
  if (choice_ && (!transfer_.pendingImport() || transfer_.pendingImport()->id != shownChoice_)) {
    QMessageBox* old = choice_;
    // Emptied so that the block below presents the new choice.
    choice_ = nullptr;
    // Closing a message box emits finished. With its handlers still attached, that could count as
    // the user's cancel and clear the choice that has just arrived.
    QObject::disconnect(old, &QMessageBox::finished, nullptr, nullptr);
    old->close();
  }
  if (transfer_.pendingImport() && !choice_) {
    // Remembers which choice the box stands for. If A is on show and B becomes pending, the ids
    // differ, so A's box is closed and B's opened.
    shownChoice_ = transfer_.pendingImport()->id;
    choice_ = presentProjectImportChoice(
        window_, *transfer_.pendingImport(), [this] { transfer_.replace(); }, [this] { transfer_.importAsCopy(); },
        [this] { transfer_.setPendingImportPresented(false); });
  }

  if (transfer_.exportedProject() && !saveDialog_) {
    saveDialog_ = new QFileDialog(window_, QStringLiteral("Export project"));
    saveDialog_->setAttribute(Qt::WA_DeleteOnClose);
    saveDialog_->setWindowModality(Qt::WindowModal);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    QStringList types;
    for (const std::string& type : KadrillLabProjectFile::writableContentTypes()) types << QString::fromStdString(type);
    saveDialog_->setMimeTypeFilters(types);
    // Added by the dialog when the user types a name without an extension.
    saveDialog_->setDefaultSuffix(QString::fromUtf8(KadrillLabProjectFile::fileExtension.data(),
                                                    static_cast<qsizetype>(KadrillLabProjectFile::fileExtension.size())));
    saveDialog_->selectFile(
        QString::fromStdString(transfer_.exportedProjectName() + "." + std::string(KadrillLabProjectFile::fileExtension)));
    connect(saveDialog_, &QFileDialog::finished, this, [this, dialog = saveDialog_.data()](int result) {
      const QStringList chosen = dialog->selectedFiles();
      std::optional<std::filesystem::path> destination;
      if (result == QDialog::Accepted && !chosen.isEmpty()) destination = chosen.first().toStdString();
      // Called after a cancel too, with no destination: that clears the waiting export, which
      // would otherwise open this dialog again at the next change.
      transfer_.finishExport(destination);
    });
    saveDialog_->open();
  }

  if (transfer_.projectError() && !error_) {
    error_ = new QMessageBox(window_);
    error_->setAttribute(Qt::WA_DeleteOnClose);
    error_->setWindowModality(Qt::WindowModal);
    error_->setObjectName(QStringLiteral("projectError"));
    error_->setIcon(QMessageBox::Warning);
    error_->setWindowTitle(QString::fromStdString(transfer_.projectErrorTitle()));
    // A message box left to itself guesses whether a text is rich text, and this sentence can
    // carry a font's name with characters that look like markup.
    setPlainTexts(error_, QString::fromStdString(transfer_.projectErrorTitle()), QString::fromStdString(*transfer_.projectError()));
    QPushButton* ok = error_->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    // As both escape and default button, OK answers Escape and Enter alike.
    error_->setEscapeButton(ok);
    error_->setDefaultButton(ok);
    // However the box is closed, the error is cleared, so the next one can be shown.
    connect(error_, &QMessageBox::finished, this, [this](int) { transfer_.setProjectErrorPresented(false); });
    error_->open();
  }
}

}  // namespace kadrill

#include "moc_project_transfer_alerts.cpp"
