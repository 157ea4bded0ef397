#include "library/library_location.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kadrill::LibraryLocation {

std::optional<std::filesystem::path> documentsDirectory() {
  // On Linux Qt reads XDG_DOCUMENTS_DIR from user-dirs.dirs, as xdg-user-dir does, and falls
  // back to ~/Documents.
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
  if (folders.isEmpty() || folders.first().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(folders.first()).toStdString());
}

std::optional<std::filesystem::path> defaultDirectory() {
  auto documents = documentsDirectory();
  if (!documents) return std::nullopt;
  return *documents / folderName;
}

}  // namespace kadrill::LibraryLocation
