#pragma once
// The dialogs of the project import and export over a window: the file chooser, the same-font
// dialog, the "Import failed" / "Export failed" alert and the save dialog. Each is shown while
// its state in the ProjectTransfer is set, and closing it clears that state.

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/project_transfer.h"

namespace kadrill {

class ProjectTransferAlerts : public QObject {
  Q_OBJECT

 public:
  // The store (and the scheduler, which runs the reading and decoding of files in the background
  // when given) outlive the alerts; the dialogs are window-modal over `window`.
  ProjectTransferAlerts(FontStore& store, QWidget* window, Scheduler* background = nullptr);
  ~ProjectTransferAlerts() override;

  ProjectTransfer& transfer() { return transfer_; }

  // "Import project …": shows the file chooser.
  void showImporter() { transfer_.setShowProjectImporter(true); }
  // "Export project …" of a font.
  void exportProject(const PixelFontDocument& document) { transfer_.exportProject(document); }
  // Files handed to the application: at start, or by a later start.
  void openFiles(const QStringList& files);

  // The dialogs while they are shown.
  QFileDialog* importer() const { return importer_; }
  QMessageBox* choiceDialog() const { return choice_; }
  QMessageBox* errorAlert() const { return error_; }
  QFileDialog* saveDialog() const { return saveDialog_; }

 private:
  void sync();

  ProjectTransfer transfer_;
  QPointer<QWidget> window_;
  QPointer<QFileDialog> importer_;
  QPointer<QMessageBox> choice_;
  Uuid shownChoice_;
  QPointer<QMessageBox> error_;
  QPointer<QFileDialog> saveDialog_;
};

}  // namespace kadrill
