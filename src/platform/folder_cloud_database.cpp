/*
 * Keeps a cloud database in an ordinary folder: each zone is a subfolder, each record a JSON file
 * named by its UUID, each asset a file beside its record. Fetches and saves first check that the
 * folder can be reached, then turn the zone's name into a path and work under the zone's lock,
 * shared for a fetch and exclusive for a save. A fetch reads whole zones and hands the results to
 * callbacks. A save merges the fields sent into the stored ones, encodes every record, and only
 * then writes. A record's own failure comes back as its outcome, not as an exception.
 */
#include "platform/folder_cloud_database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/unique_fd.h"
#include "platform/uuid.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

constexpr const char* recordExtension = ".json";
constexpr const char* assetExtension = ".asset";
constexpr std::size_t maxFieldsPerRecord = 64;
constexpr double largestDateSeconds = 1e11;  // about the year 5100, either side of 1970

// Parses the text and prints it again: only a name that survives unchanged passes. One UUID thus
// has one spelling and one file, and a name that passes cannot hold a slash or a dot.
bool isCanonicalUuid(std::string_view text) {
  auto uuid = Uuid::parse(text);
  return uuid && uuid->string() == text;
}

bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Zone names become folder names: letters, digits, "_" and "-", starting with a letter or digit.
bool isValidZoneName(std::string_view name) {
  // The first character rules out hidden names, "." and "..", and no character may be a slash, so
  // the zone stays a direct child of the sync folder.
  if (name.empty() || name.size() > 64 || !isAsciiAlnum(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiAlnum(c) || c == '_' || c == '-'; });
}

// Record types and field names (field names become part of asset file names).
bool isValidKey(std::string_view name) {
  // Without dots or slashes in a field name, the asset's file name stays a single path component
  // and its parts stay distinct.
  if (name.empty() || name.size() > 255 || !isAsciiLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiAlnum(c) || c == '_'; });
}

// NaN and the infinities are refused along with dates out of range, both when a record is read and
// when it is saved.
bool isValidDate(double seconds) { return std::isfinite(seconds) && std::fabs(seconds) <= largestDateSeconds; }

// The field "photo" of a record gives "<record name>.photo.asset". The ending differs from that of
// records, so listing a zone passes over assets.
std::string assetFileName(const std::string& recordName, const std::string& field) { return recordName + "." + field + assetExtension; }

// What a record file says of an asset's bytes. Assets are capped far below 4 GiB, so one call of
// zlib's CRC-32 takes all of them.
std::uint32_t assetChecksum(std::string_view bytes) {
  // The inner call returns the start value of the checksum, which the outer call carries over the
  // bytes.
  return static_cast<std::uint32_t>(
      ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

CloudError recordError(CloudErrorCode code, const std::string& recordName, std::string description) {
  CloudError error(code, std::move(description));
  error.recordName = recordName;
  return error;
}

CloudError withRecordName(CloudError error, const std::string& recordName) {
  error.recordName = recordName;
  return error;
}

// The folder of the zones' locks: the user's runtime folder, else a folder of this user's own in
// the temporary folder (made private and checked: one that someone else made there could be
// swapped under us).
fs::path zoneLockFolder() {
  // The variable counts only when it holds an absolute path to an existing folder; otherwise the
  // temporary folder is used.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    struct stat info {};
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
  }
  const fs::path folder = fs::temp_directory_path() / ("kadrill-runtime-" + std::to_string(::geteuid()));
  // EEXIST is no failure here, since an earlier run may have made the folder; the checks below
  // decide whether that one may be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw cloudErrorFromErrno(errno, "Cannot make the folder of the zone's lock");
  struct stat info {};
  // lstat does not follow a symbolic link, so a link under this name fails the folder test below
  // instead of leading elsewhere.
  if (::lstat(folder.c_str(), &info) != 0) throw cloudErrorFromErrno(errno, "Cannot open the folder of the zone's lock");
  // The mask 077 covers all rights of group and others: mode 0700 leaves 0 and passes, 0750 leaves
  // 050 and is refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    throw CloudError(CloudErrorCode::permissionFailure, "The folder of the zone's lock belongs to someone else.");
  return folder;
}

}  // namespace

fs::path FolderCloudDatabase::lockFileFor(const fs::path& zone) {
  // One name per folder however it is reached: the real path, hashed (FNV-1a, 64 bits) into a name.
  std::error_code error;
  // Resolving links and ".." matters because two databases that reach one zone by different paths
  // must arrive at the same lock file, or they would not exclude each other.
  fs::path real = fs::canonical(zone, error);
  if (error) real = fs::absolute(zone, error).lexically_normal();
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : real.string()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string name = "kadrill-zone-";
  // Takes four bits at a time from the top, which gives sixteen digits with leading zeros kept: a
  // hash of 0x1f becomes fourteen zeros and then "1f".
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(digits[(hash >> shift) & 0xf]);
  return zoneLockFolder() / (name + ".lock");
}

// Holds the zone's advisory lock (flock on a file in the zone folder) for one request.
class FolderCloudDatabase::ZoneLock {
 public:
  // Checks that the zone is there, opens its lock file and waits for the lock up to the limit.
  // Fetches ask for a shared lock and may run side by side; a save asks for an exclusive one and
  // keeps out both.
  ZoneLock(const FolderCloudDatabase& database, const fs::path& zone, bool exclusive) {
    struct stat info {};
    if (int err = database.injected(Step::lockZone, zone)) throw cloudErrorFromErrno(err, "Cannot open the zone");
    // The zone itself must be a folder: a symbolic link is not followed and counts as no zone.
    if (::lstat(zone.c_str(), &info) != 0) {
      int err = errno;
      if (err == ENOENT) {
        database.requireAccount();  // the whole folder gone is no connection, not a missing zone
        throw CloudError(CloudErrorCode::zoneNotFound, "The zone does not exist in the sync folder.");
      }
      throw cloudErrorFromErrno(err, "Cannot open the zone");
    }
    if (!S_ISDIR(info.st_mode)) throw CloudError(CloudErrorCode::zoneNotFound, "The zone in the sync folder is not a folder.");

    // The lock only orders the databases of this machine, so it lives outside the folder: inside,
    // a sync tool would copy it to the other devices.
    const fs::path lockPath = lockFileFor(zone);
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after this object is gone. The file stays after use, so everyone who comes
    // later locks the same one.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw cloudErrorFromErrno(errno, "Cannot open the zone's lock");
    fd_ = fd;

    const int operation = exclusive ? LOCK_EX : LOCK_SH;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(database.limits_.lockWaitMilliseconds);
    // flock has no time limit of its own, so the lock is tried without blocking and tried again
    // after a pause. The deadline is looked at after a failed try, so even a wait of 0
    // milliseconds makes one attempt.
    while (::flock(fd_, operation | LOCK_NB) != 0) {
      // Saved at once because close() may change errno. The destructor does not run for a
      // constructor that throws, so the branches that give up close the descriptor themselves.
      int err = errno;
      if (err == EINTR) continue;
      if (err != EWOULDBLOCK) {
        ::close(fd_);
        throw cloudErrorFromErrno(err, "Cannot lock the zone");
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        CloudError busy(CloudErrorCode::zoneBusy, "Another device is writing to the zone.");
        busy.retryAfterSeconds = 5;
        throw busy;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ZoneLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ZoneLock(const ZoneLock&) = delete;
  ZoneLock& operator=(const ZoneLock&) = delete;

 private:
  int fd_ = -1;
};

// One record of a save, checked and encoded, ready to be written.
struct FolderCloudDatabase::Prepared {
  // Also names the files: the record's own and, together with the field names, those of its
  // assets.
  std::string recordName;
  // The complete new record file, holding the stored fields that were kept as well as those sent.
  std::string recordBytes;
  std::map<std::string, std::string> assetsToWrite;  // field → bytes
  std::set<std::string> assetsToRemove;              // fields that no longer hold an asset
  // What the caller gets back on success: the fields sent with a value, without the stored ones
  // that were merged in.
  CloudRecord saved;
  // Once set, the write loop and the removal of old assets pass over this record, and this becomes
  // its outcome.
  std::optional<CloudError> error;
};

FolderCloudDatabase::FolderCloudDatabase(std::string containerIdentifier, std::optional<fs::path> folder)
    : FolderCloudDatabase(std::move(containerIdentifier), std::move(folder), Limits{}) {}

FolderCloudDatabase::FolderCloudDatabase(std::string containerIdentifier, std::optional<fs::path> folder, Limits limits)
    : containerIdentifier_(std::move(containerIdentifier)), folder_(std::move(folder)), limits_(limits) {}

// Asset paths handed out by the last fetch point into this folder, so they stop working when the
// database is destroyed. Without a fetch the path is empty and there is nothing to remove.
FolderCloudDatabase::~FolderCloudDatabase() {
  if (!downloadRoot_.empty()) {
    std::error_code ignored;
    fs::remove_all(downloadRoot_, ignored);
  }
}

// Lets a hook stand in for a failing system call: 0 means carry on, any other value is treated as
// the errno of that step.
int FolderCloudDatabase::injected(Step step, const fs::path& path) const { return failureHook_ ? failureHook_(step, path) : 0; }

// Throws unless the sync folder is configured and reachable right now. It must come before
// zoneFolder(), which uses the optional folder without looking whether it is set.
void FolderCloudDatabase::requireAccount() const {
  if (!hasEntitlement()) throw CloudError(CloudErrorCode::missingEntitlement, "This build has no container for the sync folder.");
  if (!folder_) throw CloudError(CloudErrorCode::notAuthenticated, "No sync folder is chosen.");
  int err = injected(Step::accountCheck, *folder_);
  struct stat info {};
  // stat follows links, so the sync folder itself may be a symbolic link, unlike a zone inside it.
  if (err == 0 && ::stat(folder_->c_str(), &info) != 0) err = errno;
  if (err == 0 && !S_ISDIR(info.st_mode)) err = ENOTDIR;
  if (err != 0) throw cloudErrorFromErrno(err, "Cannot reach the sync folder");
}

// Only zones of the current user are accepted. The name is checked before it becomes part of a
// path; whether the zone exists is left to the caller.
fs::path FolderCloudDatabase::zoneFolder(const CloudZoneID& zoneID) const {
  if (!isValidZoneName(zoneID.zoneName) || zoneID.ownerName != cloudCurrentUserOwnerName)
    throw CloudError(CloudErrorCode::invalidArguments, "The zone name cannot be used in the sync folder.");
  return *folder_ / zoneID.zoneName;
}

// Having no folder chosen is an answer here, while requireAccount() throws for it. Of the errors
// from that check only networkUnavailable becomes a status; the others reach the caller.
CloudAccountStatus FolderCloudDatabase::accountStatus() {
  if (!hasEntitlement()) throw CloudError(CloudErrorCode::missingEntitlement, "This build has no container for the sync folder.");
  if (!folder_) return CloudAccountStatus::noAccount;
  try {
    requireAccount();
  } catch (const CloudError& error) {
    if (error.code == CloudErrorCode::networkUnavailable) return CloudAccountStatus::temporarilyUnavailable;
    throw;
  }
  return CloudAccountStatus::available;
}

void FolderCloudDatabase::saveZone(const CloudZoneID& zoneID) {
  requireAccount();
  fs::path zone = zoneFolder(zoneID);
  int err = injected(Step::createZone, zone);
  // Creating first and looking afterwards leaves no gap in which another program could make the
  // zone between a check and the mkdir.
  if (err == 0 && ::mkdir(zone.c_str(), 0755) != 0) err = errno;
  // Saving a zone that exists already succeeds and changes nothing, so the call can be repeated.
  // lstat makes a symbolic link under the name an error rather than a zone.
  if (err == EEXIST) {
    struct stat info {};
    if (::lstat(zone.c_str(), &info) != 0) throw cloudErrorFromErrno(errno, "Cannot create the zone");
    if (!S_ISDIR(info.st_mode)) throw CloudError(CloudErrorCode::internalError, "Something other than a folder holds the zone's name.");
    return;
  }
  if (err != 0) throw cloudErrorFromErrno(err, "Cannot create the zone");
}

// Reads a file of at most `cap` bytes and turns each kind of file error into a CloudError. Files
// inside a zone are read without following links, so that a link there cannot bring in a file from
// elsewhere; a file to upload may be reached through one.
std::string FolderCloudDatabase::readCapped(Step step, const fs::path& path, std::uint64_t cap, bool followLinks) const {
  const std::string name = path.filename().string();
  if (int err = injected(step, path)) throw cloudErrorFromErrno(err, "Cannot read " + name);
  try {
    return FileIO::readRegularFile(path, cap, followLinks ? SymbolicLinks::follow : SymbolicLinks::refuse);
  } catch (const ReadRefusedError& refused) {
    if (refused.refusal == ReadRefusal::tooLarge) throw CloudError(CloudErrorCode::limitExceeded, name + " is too large.");
    // A symbolic link where none is followed fails as opening it without following would.
    if (refused.code == ELOOP) throw cloudErrorFromErrno(ELOOP, "Cannot read " + name);
    throw CloudError(CloudErrorCode::internalError, name + " is not a regular file.");
  } catch (const FileError& error) {
    // A missing file arrives here with its errno; readRecord() and modifyRecords() recognize the
    // resulting code and give it a meaning of their own for assets.
    throw cloudErrorFromErrno(error.code, "Cannot read " + name);
  }
}

// Uses the default write options: the new bytes are flushed to disk before they take the name, and
// a symbolic link at the path is replaced, not followed.
void FolderCloudDatabase::writeFile(Step step, const fs::path& path, const std::string& bytes) const {
  if (int err = injected(step, path)) throw cloudErrorFromErrno(err, "Cannot write " + path.filename().string());
  try {
    FileIO::writeAtomically(path, bytes);
  } catch (const FileError& error) {
    throw cloudErrorFromErrno(error.code, "Cannot write " + path.filename().string());
  }
}

// Called with fetchMutex_ held, which protects the root and the counter. The root is made at the
// first fetch and kept until the database is destroyed.
fs::path FolderCloudDatabase::freshDownloadFolder() {
  if (downloadRoot_.empty()) {
    std::string pattern = (fs::temp_directory_path() / "kadrill-cloud-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so `pattern` holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw cloudErrorFromErrno(errno, "Cannot make a folder for downloads");
    downloadRoot_ = pattern;
  }
  // The previous fetch's copies are dropped now; each fetch gets its own folder.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(downloadRoot_, ignored)) fs::remove_all(entry.path(), ignored);
  // The number grows with each fetch, so a path kept from an earlier fetch leads to nothing
  // instead of to the bytes of a newer one.
  fs::path folder = downloadRoot_ / ("fetch-" + std::to_string(++fetchCount_));
  if (::mkdir(folder.c_str(), 0700) != 0) throw cloudErrorFromErrno(errno, "Cannot make a folder for downloads");
  return folder;
}

// Checks the record file strictly and copies its assets into `downloads`. A CloudError raised on
// the way is returned as this record's outcome, so one damaged record does not stop the others of
// its zone.
CloudRecordOutcome FolderCloudDatabase::readRecord(const fs::path& zone, const std::string& recordName, const fs::path& downloads) const {
  try {
    std::string bytes = readCapped(Step::readRecord, zone / (recordName + recordExtension), limits_.maxRecordBytes, false);
    auto malformed = [&](const char* what) {
      return recordError(CloudErrorCode::internalError, recordName, std::string("The record file is damaged: ") + what + ".");
    };
    Json::Value root;
    try {
      root = Json::parse(bytes);
    } catch (const Json::DecodeError&) {
      throw malformed("no JSON");
    }
    if (!root.is_object()) throw malformed("no object");
    auto name = root.find("recordName");
    auto type = root.find("recordType");
    auto fields = root.find("fields");
    // The name inside must match the file's name, so a record file copied or renamed to another
    // UUID is reported as damaged instead of passing for a second record.
    if (name == root.end() || !name->is_string() || name->get<std::string>() != recordName) throw malformed("wrong record name");
    if (type == root.end() || !type->is_string() || !isValidKey(type->get<std::string>())) throw malformed("bad record type");
    if (fields == root.end() || !fields->is_object()) throw malformed("no fields");
    if (fields->size() > maxFieldsPerRecord) throw malformed("too many fields");

    CloudRecord record;
    record.recordName = recordName;
    record.recordType = type->get<std::string>();
    record.zoneID.zoneName = zone.filename().string();
    for (const auto& [key, field] : fields->items()) {
      if (!isValidKey(key) || !field.is_object()) throw malformed("bad field");
      auto kind = field.find("type");
      auto value = field.find("value");
      if (kind == field.end() || !kind->is_string()) throw malformed("bad field");
      const std::string& kindName = kind->get_ref<const std::string&>();
      if (kindName == "string") {
        if (value == field.end() || !value->is_string()) throw malformed("bad text field");
        record.fields[key] = value->get<std::string>();
      } else if (kindName == "date") {
        if (value == field.end() || !value->is_number() || !isValidDate(value->get<double>())) throw malformed("bad date field");
        record.fields[key] = Date{value->get<double>()};
      } else if (kindName == "asset") {
        // The asset's file is named by the record and the field, never by the record's contents.
        std::string fileName = assetFileName(recordName, key);
        std::string asset;
        try {
          asset = readCapped(Step::readAsset, zone / fileName, limits_.maxAssetBytes, false);
        } catch (const CloudError& error) {
          // A sync tool may bring the record before its asset. This gets a code of its own, since
          // the sync folder was reachable and only this file is absent.
          if (error.code == CloudErrorCode::networkUnavailable)  // the asset file is missing
            throw recordError(CloudErrorCode::assetNotAvailable, recordName, error.what());
          throw;
        }
        fs::path copy = downloads / fileName;
        if (int err = injected(Step::download, copy)) throw cloudErrorFromErrno(err, "Cannot keep the downloaded asset");
        // The copy lets the caller use the asset after the zone's lock is gone, whatever a later
        // save does to the original. O_EXCL makes a file already under that name an error instead
        // of overwriting it.
        UniqueFd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0) throw cloudErrorFromErrno(errno, "Cannot keep the downloaded asset");
        for (std::size_t done = 0; done < asset.size();) {
          // One write may take fewer bytes than offered: if 65536 of 100000 are taken, the next
          // round offers the remaining 34464 from there. An interrupted call is simply repeated.
          ssize_t put = ::write(out.get(), asset.data() + done, asset.size() - done);
          if (put < 0 && errno == EINTR) continue;
          if (put < 0) throw cloudErrorFromErrno(errno, "Cannot keep the downloaded asset");
          done += static_cast<std::size_t>(put);
        }
        // A record saved before its asset's size and checksum were kept says nothing of them.
        bool damaged = false;
        auto size = field.find("size");
        auto checksum = field.find("crc32");
        if (size != field.end()) {
          // A negative number, a fraction or text makes the whole record malformed, whereas a
          // proper number that does not match only marks the asset as damaged.
          if (!size->is_number_unsigned()) throw malformed("bad asset size");
          damaged = damaged || size->get<std::uint64_t>() != asset.size();
        }
        if (checksum != field.end()) {
          if (!checksum->is_number_unsigned() || checksum->get<std::uint64_t>() > 0xffffffffull) throw malformed("bad asset checksum");
          damaged = damaged || checksum->get<std::uint64_t>() != assetChecksum(asset);
        }
        // A damaged asset is still handed over with its flag, so the record's other fields remain
        // usable and the caller decides what to do with the bytes.
        record.fields[key] = CloudAsset{copy, damaged};
      } else {
        // A field type this code does not know fails the whole read, while storedFields() carries
        // such a field over unchanged when the record is saved.
        throw malformed("unknown field type");
      }
    }
    return record;
  } catch (const CloudError& error) {
    return withRecordName(error, recordName);
  }
}

void FolderCloudDatabase::fetchRecordZoneChanges(const CloudZoneChangesRequest& request, const CloudZoneChangesCallbacks& callbacks) {
  // One fetch runs at a time, because starting one deletes the copies of the one before. The mutex
  // stays held during the callbacks, so a callback must not start another fetch on this database.
  std::lock_guard guard(fetchMutex_);
  auto complete = [&](const std::optional<CloudError>& error) {
    if (callbacks.fetchCompleted) callbacks.fetchCompleted(error);
  };
  fs::path downloads;
  try {
    requireAccount();
    downloads = freshDownloadFolder();
  } catch (const CloudError& error) {
    // Without an account or a download folder no zone is touched: the caller gets the completion
    // alone, with the error.
    complete(error);
    return;
  }

  // Every fetch reads each zone whole (there are no change tokens), so fetchAllChanges holds.
  for (const CloudZoneID& zoneID : request.zoneIDs) {
    std::vector<std::pair<std::string, CloudRecordOutcome>> outcomes;
    // A zone's error is reported for that zone alone and the loop goes on with the next one.
    std::optional<CloudError> zoneError;
    try {
      fs::path zone = zoneFolder(zoneID);
      // The shared lock covers both the listing and the reading, so no save from this machine can
      // change a record or its assets in between.
      ZoneLock lock(*this, zone, false);
      std::vector<std::string> names;
      std::error_code listError;
      if (int err = injected(Step::listZone, zone)) listError = std::error_code(err, std::generic_category());
      if (!listError) {
        fs::directory_iterator entries(zone, listError);
        // Stepping with an error code keeps a listing failure from being thrown as a file system
        // exception, which the handler below does not catch.
        for (; !listError && entries != fs::directory_iterator(); entries.increment(listError)) {
          std::string file = entries->path().filename().string();
          // The ending is 5 bytes long, so a file called just ".json" has no record name in front
          // of it and is passed over.
          if (file.size() <= 5 || !file.ends_with(recordExtension)) continue;
          std::string recordName = file.substr(0, file.size() - 5);
          // Sync tools leave conflict copies and temporary files beside the records; only
          // files named exactly by a record name are records.
          if (!isCanonicalUuid(recordName)) continue;
          names.push_back(std::move(recordName));
        }
      }
      if (listError) throw cloudErrorFromErrno(listError.value(), "Cannot list the zone");
      // A folder is listed in no particular order; sorting makes the callbacks come in the same
      // order for the same records.
      std::sort(names.begin(), names.end());
      // Reading starts only after the listing has succeeded, so a zone that could not be listed
      // reports no records, just its error.
      for (const std::string& recordName : names) outcomes.emplace_back(recordName, readRecord(zone, recordName, downloads));
    } catch (const CloudError& error) {
      zoneError = error;
    }
    // The callbacks run after the zone's lock is released.
    if (callbacks.recordWasChanged)
      for (const auto& [recordName, outcome] : outcomes) callbacks.recordWasChanged(recordName, outcome);
    if (callbacks.zoneFetchResult) callbacks.zoneFetchResult(zoneID, zoneError);
  }
  // Reports success even when some zones failed, since their errors went out through
  // zoneFetchResult.
  complete(std::nullopt);
}

// Returns the fields a save is to merge into. A first save also ends up with nothing here, because
// there is no file to read.
std::optional<Json::Value> FolderCloudDatabase::storedFields(const fs::path& zone, const std::string& recordName) const {
  // A stored record that cannot be read is replaced whole: nothing of it is kept.
  try {
    Json::Value root = Json::parse(readCapped(Step::readRecord, zone / (recordName + recordExtension), limits_.maxRecordBytes, false));
    auto fields = root.is_object() ? root.find("fields") : root.end();
    if (fields == root.end() || !fields->is_object()) return std::nullopt;
    Json::Value kept = Json::Value::object();
    for (const auto& [key, field] : fields->items()) {
      auto kind = field.is_object() ? field.find("type") : field.end();
      // Keeps an entry only if it has a text "type", whatever that type is. modifyRecords() relies
      // on this when it compares the types of the stored fields.
      if (isValidKey(key) && kind != field.end() && kind->is_string()) kept[key] = field;
    }
    return kept;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Problems with the request as a whole are thrown; problems with one record go into its outcome.
// The work has three phases: prepare all records, write them one by one, then delete assets no
// longer named.
std::map<std::string, CloudRecordOutcome> FolderCloudDatabase::modifyRecords(const std::vector<CloudRecord>& saving, CloudSavePolicy,
                                                                             bool atomically) {
  std::map<std::string, CloudRecordOutcome> outcomes;
  if (saving.empty()) return outcomes;
  requireAccount();
  std::set<std::string> seen;
  for (const CloudRecord& record : saving) {
    if (!(record.zoneID == saving.front().zoneID))
      throw CloudError(CloudErrorCode::invalidArguments, "One save holds records of one zone only.");
    // Each record is merged with what is on disk before any is written, so a second copy in the
    // same request would not see the fields of the first and would overwrite them.
    if (!seen.insert(record.recordName).second)
      throw CloudError(CloudErrorCode::invalidArguments, "A record is saved twice in one request.");
  }
  fs::path zone = zoneFolder(saving.front().zoneID);
  // Held until the function returns. The stored fields are read, merged and written back under one
  // lock; otherwise a save by another database in between would lose its changes.
  ZoneLock lock(*this, zone, true);

  // Check and encode every record before anything is written.
  std::vector<Prepared> prepared;
  bool anyFailed = false;
  for (const CloudRecord& record : saving) {
    Prepared item;
    item.recordName = record.recordName;
    try {
      if (!isCanonicalUuid(record.recordName))
        throw CloudError(CloudErrorCode::invalidArguments, "A record name must be a UUID in upper-case canonical form.");
      if (!isValidKey(record.recordType)) throw CloudError(CloudErrorCode::invalidArguments, "The record type cannot be used.");

      // allKeys: the fields sent replace the stored ones; fields not sent stay as they are.
      Json::Value fields = storedFields(zone, record.recordName).value_or(Json::Value::object());
      // Noted before the merge changes the fields, to find afterwards which asset files have lost
      // their field.
      std::set<std::string> storedAssets;
      for (const auto& [key, field] : fields.items())
        if (field["type"] == "asset") storedAssets.insert(key);

      item.saved.recordType = record.recordType;
      item.saved.recordName = record.recordName;
      item.saved.zoneID = record.zoneID;
      for (const auto& [key, value] : record.fields) {
        if (!isValidKey(key)) throw CloudError(CloudErrorCode::invalidArguments, "A field name cannot be used.");
        // An empty value deletes the stored field: with "title" and "note" stored, sending "note"
        // empty leaves only "title".
        if (std::holds_alternative<std::monostate>(value)) {
          fields.erase(key);
          continue;
        }
        item.saved.fields[key] = value;
        if (const auto* text = std::get_if<std::string>(&value)) {
          fields[key] = {{"type", "string"}, {"value", *text}};
        } else if (const auto* date = std::get_if<Date>(&value)) {
          if (!isValidDate(date->secondsSince1970))
            throw CloudError(CloudErrorCode::invalidArguments, "A date field holds no usable date.");
          fields[key] = {{"type", "date"}, {"value", date->secondsSince1970}};
        } else if (const auto* asset = std::get_if<CloudAsset>(&value)) {
          std::string& bytes = item.assetsToWrite[key];
          try {
            // The upload is read into memory now, so an unreadable or oversized file fails the
            // record before anything in the zone changes.
            bytes = readCapped(Step::readUpload, asset->fileURL, limits_.maxAssetBytes, true);
          } catch (const CloudError& error) {
            if (error.code == CloudErrorCode::networkUnavailable) throw CloudError(CloudErrorCode::assetFileNotFound, error.what());
            throw;
          }
          // No path is stored, as the file's name follows from record and field. Size and checksum
          // let a later fetch notice bytes that do not belong to this record file.
          fields[key] = {{"type", "asset"}, {"size", bytes.size()}, {"crc32", assetChecksum(bytes)}};
        }
      }
      // A stored asset that was deleted or turned into text or a date loses its file. One replaced
      // by a new asset keeps its name and is simply overwritten.
      for (const std::string& key : storedAssets)
        if (!fields.contains(key) || fields[key]["type"] != "asset") item.assetsToRemove.insert(key);

      // Counted after merging: 60 stored fields and 5 new ones make 65 and are refused, though
      // only 5 were sent. readRecord() applies the same limit, so a larger record could not be
      // read back.
      if (fields.size() > maxFieldsPerRecord) throw CloudError(CloudErrorCode::limitExceeded, "The record has too many fields.");
      Json::OrderedValue root;
      root["recordName"] = record.recordName;
      root["recordType"] = record.recordType;
      root["fields"] = fields;
      try {
        item.recordBytes = Json::write(root, {.pretty = true, .sortedKeys = true});
      } catch (const std::exception&) {  // text that is not UTF-8
        throw CloudError(CloudErrorCode::invalidArguments, "A field holds text that cannot be stored.");
      }
      // The cap is the one used for reading, so no record is written that a fetch with the same
      // limits would turn down.
      if (item.recordBytes.size() > limits_.maxRecordBytes) throw CloudError(CloudErrorCode::limitExceeded, "The record is too large.");
    } catch (const CloudError& error) {
      item.error = withRecordName(error, record.recordName);
      anyFailed = true;
    }
    // Failed records are added too, so that each record of the request gets an outcome.
    prepared.push_back(std::move(item));
  }

  // Moves the saved records out, so it may run only once; each path that calls it returns at once.
  auto finish = [&]() {
    for (Prepared& item : prepared) {
      if (item.error)
        outcomes.emplace(item.recordName, *item.error);
      else
        outcomes.emplace(item.recordName, std::move(item.saved));
    }
    return outcomes;
  };
  auto failTheRest = [&]() {
    for (Prepared& item : prepared)
      if (!item.error)
        item.error = recordError(CloudErrorCode::batchRequestFailed, item.recordName, "Another record of the same save failed.");
  };
  // Nothing has been written yet, so an atomic save can stop here with nothing to put back.
  // Without `atomically` the good records go on and the failed ones are skipped.
  if (anyFailed && atomically) {
    failTheRest();
    return finish();
  }

  // Write: assets first, then the record file, so a record never names an asset that is not
  // there yet. Each file's earlier bytes are kept to put back if an atomic save fails halfway.
  struct Earlier {
    // Index into `prepared`, so that the files of a single record can be put back.
    std::size_t item;
    fs::path path;
    bool existed;
    // Three cases follow: with bytes the file is rewritten; without bytes and without an earlier
    // file the new one is removed; an earlier file whose bytes were not kept stays untouched.
    std::optional<std::string> bytes;
  };
  std::vector<Earlier> earlier;
  // Must run before the path is written, or it would record the new bytes as the old ones.
  auto remember = [&](std::size_t index, const fs::path& path) {
    struct stat info {};
    Earlier kept{index, path, ::lstat(path.c_str(), &info) == 0, std::nullopt};
    // Only a plain file within the caps is kept; anything else is left alone when putting back.
    if (kept.existed && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= std::max(limits_.maxAssetBytes, limits_.maxRecordBytes)) {
      try {
        kept.bytes = FileIO::readFile(path);
      } catch (const FileError&) {
      }
    }
    earlier.push_back(std::move(kept));
  };
  auto putBack = [&](std::optional<std::size_t> onlyItem) {
    // Goes backwards, so a record file returns to its old state before the assets written ahead of
    // it. A file that cannot be restored is passed over, and the rest are still tried.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
      if (onlyItem && it->item != *onlyItem) continue;
      std::error_code ignored;
      try {
        if (it->bytes)
          FileIO::writeAtomically(it->path, *it->bytes);
        else if (!it->existed)
          fs::remove(it->path, ignored);
      } catch (const FileError&) {
      }
    }
  };
  for (std::size_t index = 0; index < prepared.size(); ++index) {
    Prepared& item = prepared[index];
    if (item.error) continue;
    try {
      for (const auto& [key, bytes] : item.assetsToWrite) {
        fs::path path = zone / assetFileName(item.recordName, key);
        remember(index, path);
        writeFile(Step::writeAsset, path, bytes);
      }
      fs::path recordPath = zone / (item.recordName + recordExtension);
      // Remembered even if the write then fails; putting back a file that did not change does no
      // harm to its contents.
      remember(index, recordPath);
      writeFile(Step::writeRecord, recordPath, item.recordBytes);
    } catch (const CloudError& error) {
      item.error = withRecordName(error, item.recordName);
      if (atomically) {
        // Covers every file written so far, including those of records that had already succeeded;
        // failTheRest() then turns their outcomes into failures as well.
        putBack(std::nullopt);
        failTheRest();
        return finish();
      }
      // Restores this record alone; the ones written before it stay, and the loop goes on with the
      // next.
      putBack(index);
    }
  }
  // Assets the saved records no longer name.
  for (const Prepared& item : prepared) {
    if (item.error) continue;
    for (const std::string& key : item.assetsToRemove) {
      std::error_code ignored;
      // A failed removal does not fail the save: the record no longer names the file, so a fetch
      // does not read it.
      fs::remove(zone / assetFileName(item.recordName, key), ignored);
    }
  }
  return finish();
}

}  // namespace kadrill
