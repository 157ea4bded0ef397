#pragma once
// How the library store reaches its sync folder: the build's container identifier stands for the
// entitlement, the user default "cloudFolder" for the signed-in account, and the database is a
// FolderCloudDatabase on that folder. Tests put a fake database behind the same questions.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud_database.h"

namespace kadrill {

class Settings;

// The container identifier this build was made with; empty in a build without one.
const std::string& buildCloudContainerIdentifier();

class CloudAccess {
 public:
  virtual ~CloudAccess() = default;
  // The build may use a container at all.
  virtual bool hasEntitlement() const = 0;
  // The folder standing in for the signed-in account, asked anew on every call; none when the
  // user has chosen none.
  virtual std::optional<std::filesystem::path> identity() const = 0;
  // The private database of the container for the current identity. Called only with an
  // identity and the entitlement present.
  virtual std::shared_ptr<CloudDatabase> openDatabase() = 0;
};

// The application's access: the folder in the user default "cloudFolder".
class FolderCloudAccess final : public CloudAccess {
 public:
  FolderCloudAccess(Settings& settings, std::string containerIdentifier);
  bool hasEntitlement() const override { return !containerIdentifier_.empty(); }
  std::optional<std::filesystem::path> identity() const override;
  std::shared_ptr<CloudDatabase> openDatabase() override;

 private:
  Settings& settings_;
  std::string containerIdentifier_;
};

}  // namespace kadrill
