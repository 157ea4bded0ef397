/*
 * Answers which folder the sync goes to and makes the database on it, reading the setting again at
 * each identity() and openDatabase() call, so a changed choice shows at the next call.
 */
#include "library/cloud_access.h"

#include "library/settings.h"
#include "platform/folder_cloud_database.h"

#ifndef KADRILL_CLOUD_CONTAINER
#define KADRILL_CLOUD_CONTAINER ""
#endif

namespace kadrill {

const std::string& buildCloudContainerIdentifier() {
  static const std::string identifier{KADRILL_CLOUD_CONTAINER};
  return identifier;
}

// Settings are held by reference and must outlive this object.
FolderCloudAccess::FolderCloudAccess(Settings& settings, std::string containerIdentifier)
    : settings_(settings), containerIdentifier_(std::move(containerIdentifier)) {}

std::optional<std::filesystem::path> FolderCloudAccess::identity() const {
  auto folder = settings_.stringValue(SettingsKey::cloudFolder);
  // An empty text counts as no choice.
  if (!folder || folder->isEmpty()) return std::nullopt;
  return std::filesystem::path(folder->toStdString());
}

std::shared_ptr<CloudDatabase> FolderCloudAccess::openDatabase() {
  return std::make_shared<FolderCloudDatabase>(containerIdentifier_, identity());
}

}  // namespace kadrill
