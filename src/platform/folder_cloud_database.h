#pragma once
// A CloudDatabase kept as files in a folder that the user chooses, typically one that a sync
// tool mirrors between machines. Each zone is a subfolder; each record is one JSON file named
// by its record name (a UUID) plus one file per asset field. Writes are atomic and happen under
// an exclusive advisory lock of the zone (reads take it shared), so any number of databases on
// one folder, in one process or many, behave as devices of one account. The lock file lives in
// the user's runtime folder, named from the zone folder's path, so nothing but records is
// written into the folder a sync tool carries to other machines.
//
// A record file names the size and CRC-32 of each asset it was saved with, so that an asset file
// cut short or left from another save is reported as damaged rather than taken for the record's.
//
// Everything read from the folder is untrusted: only files named by a canonical UUID are
// records, sizes are capped, symbolic links are not followed, no path is built from a file's
// contents, and a record that does not read cleanly is reported as that record's error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cloud_database.h"
#include "platform/json.h"

namespace kadrill {

class FolderCloudDatabase final : public CloudDatabase {
 public:
  struct Limits {
    std::uint64_t maxRecordBytes = 1u << 20;  // one record file (its fields without assets)
    std::uint64_t maxAssetBytes = 50u << 20;  // one asset file
    int lockWaitMilliseconds = 5000;          // how long a request waits for a busy zone
  };

  // The file operations a request makes, for the failure hook.
  enum class Step { accountCheck, createZone, lockZone, listZone, readRecord, readAsset, readUpload, writeAsset, writeRecord, download };
  // Returns an errno value to make that operation fail as the system would, or 0 to let it run.
  using FailureHook = std::function<int(Step step, const std::filesystem::path& path)>;

  // `containerIdentifier` is the build's container ("" in a build without one); `folder` is
  // the chosen sync folder (none: no account).
  FolderCloudDatabase(std::string containerIdentifier, std::optional<std::filesystem::path> folder);
  FolderCloudDatabase(std::string containerIdentifier, std::optional<std::filesystem::path> folder, Limits limits);
  ~FolderCloudDatabase() override;
  FolderCloudDatabase(const FolderCloudDatabase&) = delete;
  FolderCloudDatabase& operator=(const FolderCloudDatabase&) = delete;

  // The lock file of the zone folder: in $XDG_RUNTIME_DIR, else in a private folder of this user
  // in the temporary folder; throws CloudError when that folder cannot be made or is not private.
  static std::filesystem::path lockFileFor(const std::filesystem::path& zoneFolder);

  bool hasEntitlement() const { return !containerIdentifier_.empty(); }
  bool hasIdentity() const { return folder_.has_value(); }

  // No entitlement: throws missingEntitlement. No folder: noAccount. A folder that is set but
  // not there (an unmounted disk, say): temporarilyUnavailable.
  CloudAccountStatus accountStatus() override;
  void saveZone(const CloudZoneID& zoneID) override;
  // Fetched assets are copies in a private temporary folder, valid until the next fetch.
  void fetchRecordZoneChanges(const CloudZoneChangesRequest& request, const CloudZoneChangesCallbacks& callbacks) override;
  // The outcome of a saved record is the record as sent, without the fields it removed.
  std::map<std::string, CloudRecordOutcome> modifyRecords(const std::vector<CloudRecord>& saving, CloudSavePolicy policy,
                                                          bool atomically) override;

  // Tests: failures the disk cannot be made to produce on demand (CI runs as root).
  void setFailureHookForTesting(FailureHook hook) { failureHook_ = std::move(hook); }

 private:
  class ZoneLock;
  struct Prepared;

  int injected(Step step, const std::filesystem::path& path) const;
  void requireAccount() const;
  std::filesystem::path zoneFolder(const CloudZoneID& zoneID) const;
  std::string readCapped(Step step, const std::filesystem::path& path, std::uint64_t cap, bool followLinks) const;
  CloudRecordOutcome readRecord(const std::filesystem::path& zone, const std::string& recordName,
                                const std::filesystem::path& downloads) const;
  std::optional<Json::Value> storedFields(const std::filesystem::path& zone, const std::string& recordName) const;
  void writeFile(Step step, const std::filesystem::path& path, const std::string& bytes) const;
  std::filesystem::path freshDownloadFolder();

  std::string containerIdentifier_;
  std::optional<std::filesystem::path> folder_;
  Limits limits_;
  FailureHook failureHook_;
  std::mutex fetchMutex_;
  std::filesystem::path downloadRoot_;
  std::uint64_t fetchCount_ = 0;
};

}  // namespace kadrill
