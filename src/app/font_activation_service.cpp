/*
 * Registers a test font in two places, the system's registrar and Qt's application font database,
 * and keeps the database id of each file for its later removal.
 */
#include "app/font_activation_service.h"

#include <QFontDatabase>
#include <QString>

namespace kadrill {

AppFontRegistrar::~AppFontRegistrar() {
  for (const auto& [file, id] : applicationFontIds_) QFontDatabase::removeApplicationFont(id);
}

RegistrationResult AppFontRegistrar::registerFont(const std::filesystem::path& file) {
  RegistrationResult result = system_.registerFont(file);
  if (!result.registered) return result;
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
  // Qt answers -1 for a file it cannot load; the system's registration is then taken back, so that
  // the font is not left usable in other programs alone.
  if (id < 0) {
    system_.unregisterFont(file);
    return RegistrationResult::failure();
  }
  // A file registered twice keeps one entry in the database.
  if (auto earlier = applicationFontIds_.find(file); earlier != applicationFontIds_.end())
    QFontDatabase::removeApplicationFont(earlier->second);
  // With id 3 stored and 5 new, 3 has just been removed and 5 takes its place.
  applicationFontIds_[file] = id;
  return result;
}

void AppFontRegistrar::unregisterFont(const std::filesystem::path& file) {
  if (auto entry = applicationFontIds_.find(file); entry != applicationFontIds_.end()) {
    QFontDatabase::removeApplicationFont(entry->second);
    applicationFontIds_.erase(entry);
  }
  system_.unregisterFont(file);
}

FontActivationService::FontActivationService(Scheduler& scheduler, std::optional<TestFontFolders> folders)
    : activation_(scheduler, registrar_, std::move(folders)) {}

}  // namespace kadrill
