// The sync engine: its switch and status, one pass (availability, zone, fetch, then the merge and
// the uploads), a change of the sync folder, and the adoption of the legacy folder. The order of
// states, the merge, the deletions and the transport to the folder live in sync_engine_<concern>.cpp.
// Every database call runs as background work; its answer comes back to the main thread, where all
// of the engine's state lives. Callbacks hold the store weakly: a store that goes ends them, and
// its engine with it.

#include "library/sync_engine.h"

#include <system_error>
#include <utility>

#include "library/font_saver.h"
#include "library/library_file.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "library/sync_engine_shared.h"

namespace kadrill {
namespace fs = std::filesystem;

// ---- the engine

SyncEngine::SyncEngine(FontList& list, FontWrites& writes, LoadState& loading, Scheduler& scheduler, Settings& settings,
                       const FontFileCoding& coding, fs::path directory, bool usesCloud)
    : list_(list),
      writes_(writes),
      loading_(loading),
      scheduler_(scheduler),
      settings_(settings),
      coding_(coding),
      directory_(std::move(directory)),
      usesCloud_(usesCloud),
      cloudAccess_(std::make_shared<FolderCloudAccess>(settings, buildCloudContainerIdentifier())) {
  // Anything stored under the key that is not a Boolean counts as on; nothing is written back.
  syncEnabled_ = settings_.boolValue(SettingsKey::cloudSyncEnabled, true);
}

SyncEngine::~SyncEngine() {
  // The saver goes first: a state whose file was not known written by then stays unnamed.
  if (syncMemoryUnwritten_) DeletionsFile::save(directory_, pendingDeletions_, memoryOnDisk(false));
}

bool SyncEngine::dropPushFailure(const Uuid& id) { return pushFailures_.erase(id) != 0; }

void SyncEngine::startConstructionTask() {
  // The adoption runs whatever the switch says; the pass consults the switch itself.
  // Construction does not wait: the task runs once the event loop turns, after the
  // application has set the hooks.
  const auto self = lifetime_.guard();
  scheduler_.post([self, this] {
    if (!self) return;
    auto thenRefresh = [self, this] {
      if (self) refresh();
    };
    if (legacyAdoption_)
      legacyAdoption_(thenRefresh);
    else
      adoptLegacyFonts(thenRefresh);
  });
}

void SyncEngine::setCloudSyncStatus(CloudSyncStatus status) {
  if (status == cloudSyncStatus_) return;
  cloudSyncStatus_ = status;
  list_.changed(StoreState::cloudSyncStatus);
}

void SyncEngine::setCloudSyncDiagnostic(std::optional<std::string> diagnostic) {
  if (diagnostic == cloudSyncDiagnostic_) return;
  cloudSyncDiagnostic_ = std::move(diagnostic);
  list_.changed(StoreState::cloudSyncDiagnostic);
}

void SyncEngine::setPushFailure(const Uuid& id, std::optional<PushFailure> failure) {
  if (failure)
    pushFailures_[id] = std::move(*failure);
  else
    pushFailures_.erase(id);
  list_.changed(StoreState::pushFailures);
}

void SyncEngine::setSyncEnabled(bool enabled) {
  if (enabled == syncEnabled_) return;
  syncEnabled_ = enabled;
  list_.changed(StoreState::syncEnabled);
  settings_.setBool(SettingsKey::cloudSyncEnabled, enabled);
  if (enabled) {
    // The status stays as it is until the pass begins.
    const auto self = lifetime_.guard();
    scheduler_.post([self, this] {
      if (self) refresh();
    });
    return;
  }
  // A running pass goes on, tombstones stay and local saving is untouched.
  setCloudSyncStatus(CloudSyncStatus::off);
  setCloudSyncDiagnostic(std::nullopt);
  pushFailures_.clear();
  list_.changed(StoreState::pushFailures);
}

void SyncEngine::refresh(std::function<void()> done) {
  if (loading_.isLoading()) {
    // A pass compares with the whole library: it starts once the first load is done.
    const auto self = lifetime_.guard();
    loading_.whenLoaded([self, this, done = std::move(done)]() mutable {
      if (self) refresh(std::move(done));
    });
    return;
  }
  if (done) refreshWaiters_.push_back(std::move(done));
  // Everything runs on the main thread, so between this test and the flag below no second
  // caller can start a pass of its own: every caller meanwhile joins this one.
  if (refreshing_) return;
  refreshing_ = true;
  const std::uint64_t pass = ++refreshPasses_;
  list_.changed(StoreState::refreshTask);
  const auto self = lifetime_.guard();
  // A pass that reports its end twice must not end a later pass.
  auto finished = [self, this, pass] {
    if (!self || !refreshing_ || refreshPasses_ != pass) return;
    refreshing_ = false;
    list_.changed(StoreState::refreshTask);
    std::vector<std::function<void()>> waiters;
    waiters.swap(refreshWaiters_);
    for (auto& waiter : waiters) waiter();
  };
  scheduler_.post([self, this, finished, pass] {
    // A pass left behind before it began (the sync folder changed) never begins.
    if (!self || refreshPasses_ != pass) return;
    if (syncPass_)
      syncPass_(finished);
    else
      performRefresh(finished);
  });
}

// ---- the sync folder

fs::path SyncEngine::legacyFolder(const fs::path& syncFolder) { return syncFolder / "Drive" / "Documents" / "TindleFonts"; }

void SyncEngine::syncFolderChanged() {
  containerResolved_ = false;
  resolvedContainer_.reset();
  zoneReady_ = false;
  ++syncFolderChanges_;
  // A pass under way was asked of the old folder: it is left behind (its later answers are
  // dropped), and whoever waited for it hears when the fresh pass ends.
  const bool passUnderWay = refreshing_;
  livePass_ = 0;
  refreshing_ = false;
  if ((usesCloud_ && syncEnabled_) || passUnderWay) refresh();
}

// ---- one pass

void SyncEngine::setOutcome(CloudSyncStatus status, std::optional<std::string> diagnostic) {
  // The status first, then the diagnostic.
  setCloudSyncStatus(status);
  setCloudSyncDiagnostic(std::move(diagnostic));
}

void SyncEngine::refreshTimedOut() {
  if (cloudSyncStatus_ == CloudSyncStatus::checking) setOutcome(CloudSyncStatus::unavailable, "The sync folder is not responding.");
}

void SyncEngine::performRefresh(std::function<void()> done) {
  const std::uint64_t pass = ++passSerial_;
  livePass_ = pass;
  setCloudSyncStatus(CloudSyncStatus::checking);
  const auto self = lifetime_.guard();
  Scheduler* scheduler = &scheduler_;
  // Whichever comes first, the pass's end or its timeout, reports the end; the other finds the
  // pass no longer live and does nothing.
  auto reportEnd = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [reportEnd] {
    if (auto report = std::exchange(*reportEnd, {})) report();
  };
  // A pass that never answers would keep every later refresh joined to it, so the retry the
  // screens offer would do nothing: at the timeout the store gives the pass up instead.
  const Scheduler::TimerId timeout = scheduler_.postAfter(refreshTimeoutSeconds, [self, this, pass, finish] {
    if (!self || !isLivePass(pass)) return;
    refreshTimedOut();
    livePass_ = 0;
    finish();
  });
  auto end = [self, this, scheduler, timeout, pass, finish] {
    scheduler->cancel(timeout);
    if (self && !isLivePass(pass)) return;  // given up: its outcome no longer counts
    if (self) livePass_ = 0;
    // The switch may have gone off while the pass waited: what the pass found out then no
    // longer counts, and the screens keep showing off.
    if (self && !syncEnabled_ && cloudSyncStatus_ != CloudSyncStatus::off) setOutcome(CloudSyncStatus::off, std::nullopt);
    finish();
  };
  checkAvailability(pass, std::move(end));
}

void SyncEngine::checkAvailability(std::uint64_t pass, std::function<void()> end) {
  if (!syncEnabled_) {
    setOutcome(CloudSyncStatus::off, "Sync is turned off in Settings.");
    end();
    return;
  }
  auto database = container();
  if (!database) {
    std::string diagnostic;
    if (!cloudAccess_->identity())
      diagnostic = "No sync folder — syncing is off.";
    else if (cloudAccess_->hasEntitlement())
      diagnostic = "The sync folder is not set up on this device.";
    else
      diagnostic = "This build has no sync folder entitlement — syncing is off.";
    setOutcome(CloudSyncStatus::off, std::move(diagnostic));
    end();
    return;
  }
  const auto self = lifetime_.guard();
  scheduler_.runInBackground(
      lifetime_, [database] { return database->accountStatus(); },
      [self, this, pass, end = std::move(end)](BackgroundResult<CloudAccountStatus> status) {
        if (!self || !isLivePass(pass)) return end();
        if (status.failure()) {
          setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be reached: " + messageFor(status.failure()));
          return end();
        }
        switch (*status) {
          case CloudAccountStatus::available:
            // The pass writes the library's files: never into the folder under its disk's mount
            // point while the disk is away.
            if (!writes_.libraryFolderInPlace()) {
              setOutcome(CloudSyncStatus::unavailable, folderGoneSyncDiagnostic);
              break;
            }
            return continuePass(pass, end);
          case CloudAccountStatus::restricted:
            setOutcome(CloudSyncStatus::off, "The sync folder is restricted on this device — syncing is off.");
            break;
          case CloudAccountStatus::noAccount:
            setOutcome(CloudSyncStatus::off, "No sync folder — syncing is off.");
            break;
          default:
            setOutcome(CloudSyncStatus::unavailable, "The sync folder is not available right now.");
            break;
        }
        end();
      });
}

void SyncEngine::continuePass(std::uint64_t pass, std::function<void()> end, bool zoneRemade) {
  const auto self = lifetime_.guard();
  ensureZoneExists([self, this, pass, end, zoneRemade](std::exception_ptr error) {
    if (!self || !isLivePass(pass)) return end();
    if (error) {
      setOutcome(CloudSyncStatus::unavailable, "The sync folder rejected the sync area: " + messageFor(error));
      return end();
    }
    fetchAllCloudRecords([self, this, pass, end, zoneRemade](CloudZoneFetchResult fetched, std::exception_ptr error) {
      if (!self || !isLivePass(pass)) return end();
      if (error && isZoneGone(error) && !zoneRemade) {
        // The sync area is gone from the folder: this pass makes it again, as the sentence for
        // the error promises, and the uploads then fill it.
        zoneReady_ = false;
        return continuePass(pass, end, true);
      }
      if (error) {
        setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be read: " + messageFor(error));
        return end();
      }
      mergeAndPush(pass, std::move(fetched), end);
    });
  });
}

// ---- the legacy folder

void SyncEngine::adoptLegacyFonts(std::function<void()> done) {
  auto identity = usesCloud_ && cloudAccess_->hasEntitlement() ? cloudAccess_->identity() : std::nullopt;
  if (!identity) return done();
  const auto self = lifetime_.guard();
  // Where the container lies is asked off the main thread: the folder may sit on a slow disk.
  scheduler_.runInBackground(
      lifetime_,
      [folder = *identity]() -> std::optional<fs::path> {
        std::error_code error;
        if (!fs::is_directory(folder, error)) return std::nullopt;
        return legacyFolder(folder);
      },
      [self, this, done = std::move(done)](BackgroundResult<std::optional<fs::path>> location) {
        if (!self) return;
        if (location.failure() || !*location) return done();
        copyLegacyFonts(**location, done);
      });
}

void SyncEngine::copyLegacyFonts(const fs::path& legacy, std::function<void()> done) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator listing(legacy, error);
  if (!error) {
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
      if (error) break;
      entries.push_back(listing->path());
    }
  }
  if (entries.empty()) return done();

  for (const fs::path& entry : entries) {
    if (entry.extension() != ".json") continue;
    // Only plain files: a link in a shared folder could point anywhere on this computer.
    std::error_code statusError;
    if (!fs::is_regular_file(fs::symlink_status(entry, statusError))) continue;
    const fs::path destination = directory_ / entry.filename();
    std::error_code existsError;
    if (fs::exists(fs::symlink_status(destination, existsError))) continue;
    std::string bytes;
    try {
      // The guarded read of the library's own files: a regular file, no link, at most 64 MiB.
      bytes = readLibraryFile(entry);
      // Never over a file that came meanwhile.
      FontSaver::writeFontFile(destination, bytes, std::nullopt);
    } catch (const std::exception&) {
      continue;  // the legacy file stays, the only copy, and is tried again at the next start
    }
    std::error_code ignored;
    fs::remove(entry, ignored);
  }

  // The reload replaces the library with the folder's contents: edits still waiting for their
  // save are written first, and fonts whose last save failed keep their state from memory.
  writes_.flushPendingSaves();
  std::vector<PixelFontDocument> unsaved;
  for (const PixelFontDocument& font : list_.fonts())
    if (writes_.saveFailures().count(font.id) != 0) unsaved.push_back(font);
  loading_.loadLibrary();
  if (!unsaved.empty()) {
    list_.changeTogether([this, &unsaved] {
      for (const PixelFontDocument& font : unsaved) {
        if (const auto index = list_.indexOf(font.id))
          list_.replace(*index, font);
        else
          list_.insert(list_.fonts().size(), font);
      }
      sortFontsByDate();
    });
  }
  done();
}

}  // namespace kadrill
