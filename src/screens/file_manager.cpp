/*
 * Selects a file in the desktop's file manager through an asynchronous D-Bus call, and opens the
 * file's parent folder when the bus is not connected or the reply is an error.
 */
#include "screens/file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace kadrill {

void showInFileManager(const std::filesystem::path& file, QDBusConnection bus, std::function<void(const QUrl&)> openFolder) {
  if (!openFolder) openFolder = [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
  const QString path = QString::fromStdString(file.string());
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  if (!bus.isConnected()) {
    openFolder(folder);
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                                     QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // The function has returned by the time the reply arrives, so the handler owns its copies of the
  // folder and callback. The watcher is released with deleteLater because it is still emitting its
  // signal here.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, openFolder = std::move(openFolder)] {
    if (watcher->isError()) openFolder(folder);
    watcher->deleteLater();
  });
}

}  // namespace kadrill
