/*
 * Opens a file dialog without blocking and passes the picked path to a background import, which
 * ends either in the caller's callback or in an alert with the reason. Control returns as soon as
 * the dialog is open; everything later runs from a signal or a callback. The scheduler and the
 * session are held by reference all that time, so both must outlive the dialog.
 */
#include "editor/screen/reference_image_chooser.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "editor/screen/reference_image_import.h"
#include "ui/plain_text.h"

namespace kadrill {
namespace {

void importReferenceImage(QWidget* parent, Scheduler& scheduler, GlyphEditorSession& session, const QString& path,
                          std::function<void()> applied) {
  // The import may finish after the parent is destroyed. The pointer is null by then, and both
  // callbacks do nothing.
  const QPointer<QWidget> guard(parent);
  ReferenceImageImport::start(
      scheduler, session, path,
      [guard, applied] {
        if (guard) applied();
      },
      [guard](const QString& why) {
        if (!guard) return;
        const QString title = QStringLiteral("The picture could not be opened");
        auto* alert = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, guard);
        // The title in the alert itself: without a window manager there is no title bar to show it.
        setPlainTexts(alert, title, why);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
      });
}

}  // namespace

void chooseReferenceImage(QWidget* parent, Scheduler& scheduler, GlyphEditorSession& session, std::function<void()> applied) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Reference image"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // Any picture the decoder reads, all of them offered at first.
  const QStringList filters = ReferenceImageImport::nameFilters();
  dialog->setNameFilters(filters);
  dialog->selectNameFilter(filters.first());
  // Cancelling emits no such signal, so nothing is imported. With the parent as context, the
  // connection ends when the parent does.
  QObject::connect(dialog, &QFileDialog::fileSelected, parent, [parent, &scheduler, &session, applied](const QString& path) {
    importReferenceImage(parent, scheduler, session, path, applied);
  });
  dialog->open();
}

}  // namespace kadrill
