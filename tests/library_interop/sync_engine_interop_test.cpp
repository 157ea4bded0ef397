// Two devices through a real sync engine: Debian's Syncthing mirrors the sync folders of two
// library stores on this machine, every address 127.0.0.1. A font made on one device arrives on
// the other, an edit comes back, edits made on both while they are apart leave the losing state as
// a version, a font deleted while they are apart stays deleted, a deletion waiting across a restart
// removes no change it never saw, and a document cut in half is made whole again.
//
// Each instance's configuration is written before its first start: no global or local discovery,
// no relays, no NAT traversal, no usage or crash reporting, no web interface, listening and
// dialling on 127.0.0.1 only. The test reads the instances' sockets and fails if either has one on
// another address. Every wait is bounded; both instances are stopped at the end whatever happens
// (and die with the test process).
//
// Needs syncthing (Debian: syncthing).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "../library/test_support.h"
#include "../support/font_store_internals.h"
#include "../tool/process_runner.h"
#include "library/cloud_access.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const std::string syncthingBinary = "/usr/bin/syncthing";
constexpr double syncWaitSeconds = 90;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Polls `ready` until it holds or the time is up; the real processes set the pace.
bool waitFor(const std::function<bool()>& ready, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A run of a short syncthing command, ended if it takes over a minute.
kadrill::testing::ProcessOptions boundedRun() {
  kadrill::testing::ProcessOptions options;
  options.timeLimitSeconds = 60;
  return options;
}

// A TCP port on 127.0.0.1 that nothing listens on now; the sockets stay open until every port is
// chosen, so two calls never give the same one.
std::vector<int> freeLoopbackPorts(int count) {
  std::vector<int> sockets, ports;
  for (int i = 0; i < count; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ports.push_back(0);
    else
      ports.push_back(ntohs(address.sin_port));
    sockets.push_back(fd);
  }
  for (const int fd : sockets)
    if (fd >= 0) ::close(fd);
  return ports;
}

// Whether an address as /proc/net/{tcp,udp}{,6} prints it is a loopback one (IPv4 127/8, ::1 or
// IPv4-mapped 127/8); `orAny` also takes the all-zero address (a listening socket's peer).
bool isLoopbackHex(const std::string& hex, bool orAny) {
  if (orAny && hex.find_first_not_of('0') == std::string::npos) return true;
  if (hex.size() == 8) return hex.substr(6, 2) == "7F";  // the first octet prints last
  if (hex.size() == 32) {
    if (hex == "00000000000000000000000001000000") return true;
    return hex.substr(0, 24) == "0000000000000000FFFF0000" && hex.substr(30, 2) == "7F";
  }
  return false;
}

class SyncthingInstance {
 public:
  SyncthingInstance(std::string name, fs::path home, int port) : name_(std::move(name)), home_(std::move(home)), port_(port) {}
  ~SyncthingInstance() { stop(); }
  SyncthingInstance(const SyncthingInstance&) = delete;
  SyncthingInstance& operator=(const SyncthingInstance&) = delete;

  const std::string& name() const { return name_; }
  int port() const { return port_; }
  const std::string& deviceID() const { return deviceID_; }
  fs::path logFile() const { return home_ / "syncthing.log"; }

  // Makes the instance's key and certificate (no network) and reads its device id.
  bool makeIdentity() {
    fs::create_directories(home_);
    auto generated = kadrill::testing::runProcess(
        command({syncthingBinary, "generate", "--home=" + home_.string(), "--no-default-folder", "--skip-port-probing"}), boundedRun());
    if (generated.status != 0) {
      ADD_FAILURE() << name_ << ": syncthing generate failed\n" << generated.out << generated.err;
      return false;
    }
    auto shown = kadrill::testing::runProcess(command({syncthingBinary, "serve", "--device-id", "--home=" + home_.string()}), boundedRun());
    std::string id = shown.out;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (shown.status != 0 || id.size() != 63) {
      ADD_FAILURE() << name_ << ": no device id\n" << shown.out << shown.err;
      return false;
    }
    deviceID_ = id;
    return true;
  }

  // The whole configuration, written over the generated one before the first start.
  void writeConfiguration(const fs::path& folder, const SyncthingInstance& peer) const {
    std::ofstream config(home_ / "config.xml", std::ios::trunc);
    config
        << R"(<configuration version="36">
    <folder id="kadrill-sync" label="kadrill-sync" path=")"
        << folder.string()
        << R"(" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id=")"
        << deviceID_ << R"(" introducedBy=""></device>
        <device id=")"
        << peer.deviceID_ << R"(" introducedBy=""></device>
        <minDiskFree unit="%">0</minDiskFree>
        <versioning></versioning>
        <markerName>.stfolder</markerName>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id=")"
        << deviceID_ << R"(" name=")" << name_
        << R"(" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>tcp://127.0.0.1:)"
        << port_ << R"(</address>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <device id=")"
        << peer.deviceID_ << R"(" name=")" << peer.name_
        << R"(" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>tcp://127.0.0.1:)"
        << peer.port_ << R"(</address>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <gui enabled="false" tls="false">
        <address>127.0.0.1:0</address>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:)"
        << port_ << R"(</listenAddress>
        <globalAnnounceServer></globalAnnounceServer>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <relaysEnabled>false</relaysEnabled>
        <startBrowser>false</startBrowser>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <urURL></urURL>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <releasesURL></releasesURL>
        <crashReportingURL></crashReportingURL>
        <crashReportingEnabled>false</crashReportingEnabled>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <stunServer></stunServer>
        <announceLANAddresses>false</announceLANAddresses>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
)";
  }

  bool start() {
    if (pid_ > 0) return true;
    const std::vector<std::string> argv =
        command({syncthingBinary, "serve", "--home=" + home_.string(), "--no-browser", "--no-restart", "--no-upgrade"});
    const std::string log = logFile().string();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The instance goes with the test process, however that ends.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      // Without its monitor the instance logs to its standard output.
      const int quiet = ::open("/dev/null", O_RDONLY);
      const int logged = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(quiet, STDIN_FILENO);
      ::dup2(logged, STDOUT_FILENO);
      ::dup2(logged, STDERR_FILENO);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    return true;
  }

  // Asks the instance to end and waits for it (20 s), then ends it by force.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 20);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }

  // Every TCP or UDP socket of the instance with an address that is not a loopback one, as
  // "tcp 0A 00000000:5C7E" (table, state, local address); empty when all are on 127.0.0.1 or ::1.
  // `sockets` counts the instance's TCP and UDP sockets.
  std::vector<std::string> socketsOffLoopback(int* sockets = nullptr) const {
    std::set<std::string> inodes;
    for (const pid_t process : processTree()) {
      std::error_code error;
      for (fs::directory_iterator it(fs::path("/proc") / std::to_string(process) / "fd", error), end; !error && it != end;
           it.increment(error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(it->path(), linkError).string();
        if (!linkError && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
      }
    }
    std::vector<std::string> found;
    int count = 0;
    for (const std::string table : {"tcp", "tcp6", "udp", "udp6"}) {
      std::ifstream in(fs::path("/proc") / std::to_string(pid_) / "net" / table);
      std::string line;
      std::getline(in, line);  // the heading
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (inodes.count(inode) == 0) continue;
        ++count;
        const std::string localAddress = local.substr(0, local.find(':'));
        const std::string remoteAddress = remote.substr(0, remote.find(':'));
        if (!isLoopbackHex(localAddress, false) || !isLoopbackHex(remoteAddress, true))
          found.push_back(table + " " + state + " " + local + " -> " + remote);
      }
    }
    if (sockets) *sockets = count;
    return found;
  }

  // The instance's process and every process it started, should it start any.
  std::vector<pid_t> processTree() const {
    std::vector<pid_t> tree{pid_};
    for (std::size_t next = 0; next < tree.size(); ++next) {
      std::error_code error;
      for (fs::directory_iterator it(fs::path("/proc") / std::to_string(tree[next]) / "task", error), end; !error && it != end;
           it.increment(error)) {
        std::ifstream children(it->path() / "children");
        pid_t child = 0;
        while (children >> child) tree.push_back(child);
      }
    }
    return tree;
  }

  std::string logTail() const {
    const std::string log = fileBytes(logFile());
    return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
  }

 private:
  // The instance's environment: its own HOME, no upgrades, no restarts, no default folder, and
  // (STMONITORED) one process, without the monitor that would start it as a child and send its
  // crash reports.
  std::vector<std::string> command(std::vector<std::string> argv) const {
    std::vector<std::string> full{"/usr/bin/env", "-i", "HOME=" + home_.string(), "PATH=/usr/bin:/bin"};
    for (const char* setting : {"STNOUPGRADE=1", "STNORESTART=1", "STMONITORED=yes", "STNODEFAULTFOLDER=1", "LANG=C.UTF-8"})
      full.push_back(setting);
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
  }

  std::string name_;
  fs::path home_;
  int port_;
  std::string deviceID_;
  pid_t pid_ = -1;
};

// One device's library store on its sync folder, with its version history.
struct SyncedDevice {
  SyncedDevice(ManualScheduler& scheduler, const fs::path& home, const fs::path& syncFolder)
      : syncFolder(syncFolder), home(home), scheduler(scheduler), versions(home / "versions", 300, scheduler) {
    settings.setString(SettingsKey::cloudFolder, QString::fromStdString(syncFolder.string()));
    start();
  }
  // Opens the library, as the application does when it starts; the first pass runs at the next
  // drive of the scheduler.
  void start() {
    store = std::make_unique<FontStore>(home / "library", true, scheduler, settings);
    FontStoreInternals::sync(*store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, "iCloud.lab.kadrill.test"));
    store->setHistory(&versions);
  }
  std::optional<PixelFontDocument> font(const Uuid& id) const { return store->fontWithID(id); }
  fs::path recordFile(const Uuid& id) const { return syncFolder / "DedirAriza" / (id.string() + ".json"); }
  fs::path documentFile(const Uuid& id) const { return syncFolder / "DedirAriza" / (id.string() + ".document.asset"); }
  std::vector<PixelFontDocument> namedVersions(const Uuid& id) const {
    std::vector<PixelFontDocument> kept;
    for (const FontVersion& version : versions.versionsOf(id))
      if (version.isNamed && version.note == "Before sync replaced it")
        if (auto document = versions.document(version)) kept.push_back(*document);
    return kept;
  }

  fs::path syncFolder;
  fs::path home;
  ManualScheduler& scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontVersionStore versions;
  std::unique_ptr<FontStore> store;
};

std::optional<std::string> bytesIfThere(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return fileBytes(path);
}

// Both folders hold the font's record and document alike (a document absent from both counts).
bool sameOnBoth(const SyncedDevice& a, const SyncedDevice& b, const Uuid& id) {
  const auto recordA = bytesIfThere(a.recordFile(id)), recordB = bytesIfThere(b.recordFile(id));
  return recordA && recordA == recordB && bytesIfThere(a.documentFile(id)) == bytesIfThere(b.documentFile(id));
}

// Waits until the file system stamps a fresh file later than `file`, so that what is written next
// is newer than it, as an edit a person makes later is.
bool waitForLaterTimestamp(const fs::path& file, const fs::path& probe) {
  return waitFor(
      [&] {
        std::ofstream(probe, std::ios::trunc) << "probe";
        return fs::last_write_time(probe) > fs::last_write_time(file);
      },
      5);
}

bool anyConflictFile(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().find(".sync-conflict-") != std::string::npos) return true;
  return false;
}

void settleDeviceWork(ManualScheduler& scheduler) {
  for (int round = 0; round < 10000; ++round) {
    scheduler.advance(0);
    if (!scheduler.runNextBackgroundJob()) return;
  }
  FAIL() << "the work never settled";
}

}  // namespace

TEST(SyncEngineInteropTest, TwoLibrariesThroughSyncthingKeepEveryEditAndDeletion) {
  std::error_code missing;
  if (!fs::exists(syncthingBinary, missing)) GTEST_SKIP() << "syncthing is not installed (Debian: syncthing)";

  test_support::TemporaryFolder root;
  const fs::path syncA = root.path() / "sync-a", syncB = root.path() / "sync-b";
  for (const fs::path& folder : {syncA, syncB}) fs::create_directories(folder / ".stfolder");
  const std::vector<int> ports = freeLoopbackPorts(2);
  ASSERT_TRUE(ports[0] > 0 && ports[1] > 0);
  SyncthingInstance engineA("device-a", root.path() / "syncthing-a", ports[0]);
  SyncthingInstance engineB("device-b", root.path() / "syncthing-b", ports[1]);
  ASSERT_TRUE(engineA.makeIdentity());
  ASSERT_TRUE(engineB.makeIdentity());
  engineA.writeConfiguration(syncA, engineB);
  engineB.writeConfiguration(syncB, engineA);
  ASSERT_TRUE(engineA.start());
  ASSERT_TRUE(engineB.start());
  auto explain = [&] { return "\n--- device-a log\n" + engineA.logTail() + "\n--- device-b log\n" + engineB.logTail(); };
  auto checkSockets = [&](const char* when) {
    for (SyncthingInstance* engine : {&engineA, &engineB}) {
      ASSERT_TRUE(engine->running()) << engine->name() << " ended " << when << explain();
      int sockets = 0;
      const auto offLoopback = engine->socketsOffLoopback(&sockets);
      EXPECT_TRUE(offLoopback.empty()) << engine->name() << " " << when << " has sockets off 127.0.0.1:\n"
                                       << ::testing::PrintToString(offLoopback);
      EXPECT_GT(sockets, 0) << engine->name() << " " << when << ": its sockets could not be read";
    }
  };

  ManualScheduler scheduler;
  // Dates to the fraction, as a real clock gives them.
  double now = std::floor(Clock::now().secondsSince1970) + 0.25;
  ScopedClock clock([&] { return Date{now}; });
  SyncedDevice a(scheduler, root.path() / "home-a", syncA), b(scheduler, root.path() / "home-b", syncB);
  settleDeviceWork(scheduler);
  ASSERT_EQ(a.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(b.store->cloudSyncStatus(), CloudSyncStatus::available);
  auto pass = [&](SyncedDevice& device) {
    device.store->refresh();
    settleDeviceWork(scheduler);
  };
  auto rename = [&](SyncedDevice& device, const Uuid& id, const std::string& name) {
    now += 10;
    PixelFontDocument edited = *device.font(id);
    edited.name = name;
    device.store->update(edited);
    scheduler.advance(FontStore::saveDelaySeconds);
    settleDeviceWork(scheduler);
  };

  // Made on A, it arrives on B.
  const Uuid id = a.store->createFont("Travelling", 8, 11, 2).id;
  settleDeviceWork(scheduler);
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id); }, syncWaitSeconds)) << "the new font never reached B" << explain();
  checkSockets("once connected");
  pass(b);
  ASSERT_TRUE(b.font(id));
  EXPECT_EQ(b.font(id)->name, "Travelling");

  // Edited on B, the edit comes back to A.
  rename(b, id, "Edited on B");
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id) && fileBytes(a.documentFile(id)).find("Edited on B") != std::string::npos; },
                      syncWaitSeconds))
      << "B's edit never reached A" << explain();
  pass(a);
  EXPECT_EQ(a.font(id)->name, "Edited on B");

  // Edited on both while apart: the engine keeps one device's files, and the other device keeps
  // its own edit as a version when its pass takes the winner.
  engineB.stop();
  rename(a, id, "Edited on A while apart");
  ASSERT_TRUE(waitForLaterTimestamp(a.recordFile(id), root.path() / "probe"));
  rename(b, id, "Edited on B while apart");
  ASSERT_TRUE(engineB.start());
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id) && (anyConflictFile(syncA) || anyConflictFile(syncB)); }, syncWaitSeconds))
      << "the conflict never settled" << explain();
  pass(a);
  pass(b);
  ASSERT_TRUE(a.font(id) && b.font(id));
  const std::string winner = a.font(id)->name;
  EXPECT_EQ(b.font(id)->name, winner);
  ASSERT_TRUE(winner == "Edited on A while apart" || winner == "Edited on B while apart") << winner;
  SyncedDevice& loser = winner == "Edited on B while apart" ? a : b;
  const std::string lost = winner == "Edited on B while apart" ? "Edited on A while apart" : "Edited on B while apart";
  // (A also kept its first state when B's first edit replaced it: a state sent before may have
  // been set aside by the engine too, and nothing tells the two cases apart.)
  const auto kept = loser.namedVersions(id);
  ASSERT_FALSE(kept.empty()) << "no version of the state the engine set aside";
  EXPECT_EQ(kept.front().name, lost);
  for (SyncedDevice* device : {&a, &b}) {
    EXPECT_EQ(device->store->fonts().size(), 1u);  // the engine's own files are no fonts
    EXPECT_TRUE(device->store->unreadableFiles().empty());
  }

  // Deleted on A while apart; B's passes meanwhile send nothing, so the deletion reaches B and
  // stays.
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id); }, syncWaitSeconds)) << explain();
  engineB.stop();
  now += 10;
  a.store->deleteFont(*a.font(id));
  settleDeviceWork(scheduler);
  EXPECT_TRUE(a.store->pendingDeletions().empty());
  const std::string recordOnB = fileBytes(b.recordFile(id));
  now += 10;
  pass(b);
  pass(b);
  EXPECT_EQ(fileBytes(b.recordFile(id)), recordOnB);
  ASSERT_TRUE(engineB.start());
  ASSERT_TRUE(
      waitFor([&] { return sameOnBoth(a, b, id) && fileBytes(b.recordFile(id)).find("deletedAt") != std::string::npos; }, syncWaitSeconds))
      << "the deletion never reached B" << explain();
  pass(b);
  pass(a);
  EXPECT_FALSE(b.font(id));
  EXPECT_FALSE(a.font(id));
  now += 10;
  pass(a);
  pass(b);
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id); }, syncWaitSeconds)) << explain();
  pass(a);
  pass(b);
  EXPECT_FALSE(a.font(id));
  EXPECT_FALSE(b.font(id));
  EXPECT_NE(fileBytes(a.recordFile(id)).find("deletedAt"), std::string::npos);

  // What the passes told each device, as "kind name".
  std::vector<std::string> heardOnA, heardOnB;
  auto listen = [](SyncedDevice& device, std::vector<std::string>& heard) {
    QObject::connect(device.store.get(), &FontStore::syncNoticesPosted, [&heard](const std::vector<SyncNotice>& notices) {
      for (const auto& notice : notices) heard.push_back(std::to_string(static_cast<int>(notice.kind)) + " " + notice.name);
    });
  };
  listen(a, heardOnA);
  listen(b, heardOnB);
  auto arrived = [&](const Uuid& font, const std::string& text) {
    return waitFor([&] { return sameOnBoth(a, b, font) && fileBytes(a.recordFile(font)).find(text) != std::string::npos; },
                   syncWaitSeconds);
  };

  // Deleted on B, whose clock runs two hours behind A's, after A's last edit: it stays deleted on
  // both (a deletion is dated after the change it deletes).
  const Uuid slow = a.store->createFont("Deleted by a slow clock", 8, 11, 2).id;
  settleDeviceWork(scheduler);
  ASSERT_TRUE(arrived(slow, "modifiedAt")) << explain();
  pass(b);
  rename(a, slow, "Edited on A, then deleted on B");
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, slow) && fileBytes(b.documentFile(slow)).find("then deleted") != std::string::npos; },
                      syncWaitSeconds))
      << explain();
  pass(b);
  ASSERT_EQ(b.font(slow)->name, "Edited on A, then deleted on B");
  {
    ScopedClock behind([&] { return Date{now - 7200}; });
    b.store->deleteFont(*b.font(slow));
    settleDeviceWork(scheduler);
  }
  ASSERT_TRUE(arrived(slow, "deletedAt")) << "the deletion never reached A" << explain();
  for (int round = 0; round < 2; ++round) {
    now += 10;
    pass(a);
    pass(b);
    ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, slow); }, syncWaitSeconds)) << explain();
  }
  EXPECT_FALSE(a.font(slow));
  EXPECT_FALSE(b.font(slow));
  EXPECT_NE(fileBytes(a.recordFile(slow)).find("deletedAt"), std::string::npos);

  // Drawn into on B while apart, deleted on A later: the engine keeps A's deletion and sets B's
  // record aside, but B's change, which A never saw, wins; the font comes back to A, and both
  // devices are told.
  const Uuid unseen = a.store->createFont("Deleted over an unseen change", 8, 11, 2).id;
  settleDeviceWork(scheduler);
  ASSERT_TRUE(arrived(unseen, "modifiedAt")) << explain();
  pass(b);
  ASSERT_TRUE(b.font(unseen));
  heardOnA.clear();
  heardOnB.clear();
  engineB.stop();
  rename(b, unseen, "Drawn on B while apart");
  ASSERT_TRUE(waitForLaterTimestamp(b.recordFile(unseen), root.path() / "probe"));
  now += 10;
  a.store->deleteFont(*a.font(unseen));
  settleDeviceWork(scheduler);
  ASSERT_TRUE(engineB.start());
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, unseen) && fileBytes(b.recordFile(unseen)).find("deletedAt") != std::string::npos; },
                      syncWaitSeconds))
      << "the deletion never reached B" << explain();
  pass(b);
  ASSERT_TRUE(b.font(unseen));
  EXPECT_EQ(b.font(unseen)->name, "Drawn on B while apart");
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, unseen) && fileBytes(a.recordFile(unseen)).find("deletedAt") == std::string::npos; },
                      syncWaitSeconds))
      << "B's change never went back to A" << explain();
  pass(a);
  ASSERT_TRUE(a.font(unseen));
  EXPECT_EQ(a.font(unseen)->name, "Drawn on B while apart");
  EXPECT_EQ(heardOnB, std::vector<std::string>{"2 Drawn on B while apart"});
  EXPECT_EQ(heardOnA, std::vector<std::string>{"1 Drawn on B while apart"});

  // Deleted on A, whose clock runs an hour ahead, just before A quits: the deletion waits. B draws
  // into the font meanwhile. After A's restart the deletion goes out naming the state it deleted,
  // so B's change, which A never saw, stays although the deletion is dated later; it comes back
  // to A, and both devices are told.
  const Uuid waiting = a.store->createFont("Deleted before quitting", 8, 11, 2).id;
  settleDeviceWork(scheduler);
  ASSERT_TRUE(arrived(waiting, "modifiedAt")) << explain();
  pass(b);
  ASSERT_TRUE(b.font(waiting));
  heardOnA.clear();
  heardOnB.clear();
  now += 10;
  {
    ScopedClock ahead([&] { return Date{now + 3600}; });
    a.store->deleteFont(*a.font(waiting));
  }
  a.store.reset();  // quit before the deletion could go
  ASSERT_EQ(fileBytes(a.recordFile(waiting)).find("deletedAt"), std::string::npos);
  rename(b, waiting, "Drawn on B while A was away");
  ASSERT_TRUE(
      waitFor([&] { return sameOnBoth(a, b, waiting) && fileBytes(a.documentFile(waiting)).find("Drawn on B") != std::string::npos; },
              syncWaitSeconds))
      << "B's change never reached A's folder" << explain();
  now += 10;
  a.start();
  listen(a, heardOnA);
  settleDeviceWork(scheduler);
  EXPECT_FALSE(a.font(waiting));
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, waiting) && fileBytes(b.recordFile(waiting)).find("deletedAt") != std::string::npos; },
                      syncWaitSeconds))
      << "the deletion never reached B" << explain();
  EXPECT_NE(fileBytes(b.recordFile(waiting)).find("basedOn"), std::string::npos);
  pass(b);
  ASSERT_TRUE(b.font(waiting));
  EXPECT_EQ(b.font(waiting)->name, "Drawn on B while A was away");
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, waiting) && fileBytes(a.recordFile(waiting)).find("deletedAt") == std::string::npos; },
                      syncWaitSeconds))
      << "B's change never went back to A" << explain();
  pass(a);
  ASSERT_TRUE(a.font(waiting));
  EXPECT_EQ(a.font(waiting)->name, "Drawn on B while A was away");
  EXPECT_EQ(heardOnB, std::vector<std::string>{"2 Drawn on B while A was away"});
  EXPECT_EQ(heardOnA, std::vector<std::string>{"1 Drawn on B while A was away"});

  // A font's document cut in half in A's folder travels to B's; B, which holds it whole, sends it
  // again, and the whole document travels back, without a conflict.
  const Uuid cut = a.store->createFont("Cut in half", 8, 11, 2).id;
  settleDeviceWork(scheduler);
  ASSERT_TRUE(arrived(cut, "modifiedAt")) << explain();
  pass(b);
  ASSERT_TRUE(b.font(cut));
  const std::string whole = fileBytes(a.documentFile(cut));
  {
    std::ofstream half(a.documentFile(cut), std::ios::binary | std::ios::trunc);
    half << whole.substr(0, whole.size() / 2);
  }
  ASSERT_TRUE(waitFor([&] { return bytesIfThere(b.documentFile(cut)) == whole.substr(0, whole.size() / 2); }, syncWaitSeconds))
      << "the cut document never reached B" << explain();
  pass(b);
  ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, cut) && fileBytes(a.documentFile(cut)) == whole; }, syncWaitSeconds))
      << "the whole document never came back to A" << explain();
  pass(a);
  EXPECT_TRUE(sameOnBoth(a, b, cut));
  EXPECT_EQ(fileBytes(a.documentFile(cut)), whole);
  EXPECT_EQ(a.font(cut)->name, "Cut in half");
  for (const fs::path& folder : {syncA, syncB})
    for (const auto& entry : fs::directory_iterator(folder / "DedirAriza"))
      EXPECT_FALSE(entry.path().filename().string().starts_with(cut.string()) &&
                   entry.path().filename().string().find(".sync-conflict-") != std::string::npos)
          << entry.path();

  // Nothing of the store's lock travelled, and no instance ever listened or dialled off 127.0.0.1.
  for (const fs::path& folder : {syncA, syncB}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      EXPECT_EQ(it->path().filename().string().find("kadrill"), std::string::npos) << it->path();
  }
  checkSockets("at the end");
  engineA.stop();
  engineB.stop();
}
