#pragma once
// The record store that the library mirrors into: the operations of a private cloud database
// that the library store calls (account status, zone save, a fetch of every record of a zone,
// record saves with per-record outcomes, assets as files), with the CloudKit error codes so
// that the store's sentences apply unchanged whatever keeps the records.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/date.h"

namespace kadrill {

// The CloudKit error codes, with their numeric values. Codes outside this list (0, negative,
// above 37) can still travel in a CloudError; the sentences treat them as unexpected.
enum class CloudErrorCode : int {
  internalError = 1,
  partialFailure = 2,
  networkUnavailable = 3,
  networkFailure = 4,
  badContainer = 5,
  serviceUnavailable = 6,
  requestRateLimited = 7,
  missingEntitlement = 8,
  notAuthenticated = 9,
  permissionFailure = 10,
  unknownItem = 11,
  invalidArguments = 12,
  resultsTruncated = 13,
  serverRecordChanged = 14,
  serverRejectedRequest = 15,
  assetFileNotFound = 16,
  assetFileModified = 17,
  incompatibleVersion = 18,
  constraintViolation = 19,
  operationCancelled = 20,
  changeTokenExpired = 21,
  batchRequestFailed = 22,
  zoneBusy = 23,
  badDatabase = 24,
  quotaExceeded = 25,
  zoneNotFound = 26,
  limitExceeded = 27,
  userDeletedZone = 28,
  tooManyParticipants = 29,
  alreadyShared = 30,
  referenceViolation = 31,
  managedAccountRestricted = 32,
  participantMayNeedVerification = 33,
  serverResponseLost = 34,
  assetNotAvailable = 35,
  accountTemporarilyUnavailable = 36,
  participantAlreadyInvited = 37,
};

// The code's name ("quotaExceeded"), or "unknown" for a number outside the list.
const char* cloudErrorCodeName(CloudErrorCode code);

// A failed request of the record store. `what()` is the error's own description (never the
// user's sentence, which the library chooses by code).
class CloudError : public std::runtime_error {
 public:
  CloudError(CloudErrorCode code, std::string description);

  // The failed request by code alone, described by the code's name.
  static CloudError withCode(CloudErrorCode code);

  CloudErrorCode code;
  int codeValue() const { return static_cast<int>(code); }
  // Seconds the store asked to wait before trying again (the busy codes).
  std::optional<double> retryAfterSeconds;
  // The record this error concerns, when it is the outcome of one record.
  std::string recordName;
  // For a partial failure: the error of each record that failed, each with its recordName.
  std::vector<CloudError> partialFailures;
};

// A file to upload, or the local copy of a downloaded one.
struct CloudAsset {
  std::filesystem::path fileURL;
  // Downloaded: the file does not hold what its record says was stored (cut short by a sync tool
  // or a full disk, or the bytes of another save of the record that came before or after it).
  bool damaged = false;
  friend bool operator==(const CloudAsset&, const CloudAsset&) = default;
};

// A field value. `std::monostate` ("no value") is only sent: saving it removes the field.
using CloudValue = std::variant<std::monostate, std::string, Date, CloudAsset>;

// The owner name CloudKit gives the signed-in user's own zones.
inline constexpr std::string_view cloudCurrentUserOwnerName = "__defaultOwner__";

struct CloudZoneID {
  std::string zoneName;
  std::string ownerName{cloudCurrentUserOwnerName};
  friend bool operator==(const CloudZoneID&, const CloudZoneID&) = default;
};

struct CloudRecord {
  std::string recordType;
  std::string recordName;
  CloudZoneID zoneID;
  std::map<std::string, CloudValue> fields;  // by field name

  // The field's value if it holds one of type T.
  template <typename T>
  const T* field(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

enum class CloudAccountStatus : int { couldNotDetermine = 0, available = 1, restricted = 2, noAccount = 3, temporarilyUnavailable = 4 };

// How a saved record meets the one already stored. `allKeys`: written whatever the store holds,
// without comparing change tags; the fields sent replace those stored, fields not sent stay.
enum class CloudSavePolicy { allKeys };

// The outcome of one record of a save: the record as stored, or its error.
using CloudRecordOutcome = std::variant<CloudRecord, CloudError>;

// A fetch of every change of some zones. There are no change tokens: each fetch starts from the
// beginning of the zone, and with `fetchAllChanges` goes on until the zone is exhausted.
struct CloudZoneChangesRequest {
  std::vector<CloudZoneID> zoneIDs;
  bool fetchAllChanges = true;
};

// What a zone-changes fetch reports, one call at a time: the changed records (a record or the
// error that kept one record from being read), deleted records, one result per zone (an error
// or none), and the completion of the whole fetch (an error or none), always last and once.
struct CloudZoneChangesCallbacks {
  std::function<void(const std::string& recordName, const CloudRecordOutcome& outcome)> recordWasChanged;
  std::function<void(const std::string& recordName, const std::string& recordType)> recordWasDeleted;
  std::function<void(const CloudZoneID& zoneID, const std::optional<CloudError>& error)> zoneFetchResult;
  std::function<void(const std::optional<CloudError>& error)> fetchCompleted;
};

class CloudDatabase {
 public:
  virtual ~CloudDatabase() = default;

  // The state of the account; throws CloudError when it cannot be found out.
  virtual CloudAccountStatus accountStatus() = 0;

  // Creates the zone, or leaves it as it is when it exists; throws CloudError.
  virtual void saveZone(const CloudZoneID& zoneID) = 0;

  // Fetches the zones' changes, reporting through the callbacks before it returns; never throws.
  virtual void fetchRecordZoneChanges(const CloudZoneChangesRequest& request, const CloudZoneChangesCallbacks& callbacks) = 0;

  // Saves records (deleting none) and returns each record's outcome by record name. Atomically:
  // either every record is saved or none is; the records that did not fail themselves then
  // fail with batchRequestFailed. Throws CloudError when the request as a whole fails.
  virtual std::map<std::string, CloudRecordOutcome> modifyRecords(const std::vector<CloudRecord>& saving, CloudSavePolicy policy,
                                                                  bool atomically) = 0;
};

// The error for a failed file operation by its errno value: no space → quotaExceeded, no
// permission or a read-only volume → permissionFailure, a file too large → limitExceeded, a
// vanished or unreachable folder → networkUnavailable, an I/O or network file system failure →
// networkFailure, a folder held by someone else → zoneBusy, anything else → internalError.
CloudError cloudErrorFromErrno(int errorNumber, std::string_view context);

}  // namespace kadrill
