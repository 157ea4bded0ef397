#include "library/library_location.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kadrill::LibraryLocation {

std::optional<std::filesystem::path> defaultDirectory() {
  // On Linux Qt reads XDG_DOCUMENTS_DIR from user-dirs.dirs, as xdg-user-dir does, and falls
  // back to ~/Documents.
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
  if (folders.isEmpty() || folders.first().isEmpty()) return std::nullopt;
  const std::filesystem::path documents(QFile::encodeName(folders.first()).toStdString());
  return documents / folderName;
}

}  // namespace kadrill::LibraryLocation
