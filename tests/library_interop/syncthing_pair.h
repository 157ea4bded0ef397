#pragma once
// Two devices through a real sync engine: Debian's Syncthing, two instances on this machine, each
// mirroring one device's sync folder with the other's, every address 127.0.0.1; and a device's
// library store on its sync folder, with its version history.
//
// Each instance's configuration is written before its first start: no global or local discovery,
// no relays, no NAT traversal, no usage or crash reporting, no web interface, listening and
// dialling on 127.0.0.1 only. Every wait is bounded; an instance is stopped when it goes, and dies
// with the test process.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/font_store_internals.h"
#include "../support/scratch_folder.h"
#include "../support/settled_work.h"
#include "../tool/process_runner.h"
#include "library/cloud_access.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"

namespace kadrill::test_support {

namespace fs = std::filesystem;

inline const std::string syncthingBinary = "/usr/bin/syncthing";
inline constexpr double syncWaitSeconds = 90;

inline std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Polls `ready` until it holds or the time is up; the real processes set the pace.
inline bool waitFor(const std::function<bool()>& ready, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A run of a short syncthing command, ended if it takes over a minute.
inline kadrill::testing::ProcessOptions boundedRun() {
  kadrill::testing::ProcessOptions options;
  options.timeLimitSeconds = 60;
  return options;
}

// A TCP port on 127.0.0.1 that nothing listens on now; the sockets stay open until every port is
// chosen, so two calls never give the same one.
inline std::vector<int> freeLoopbackPorts(int count) {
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
inline bool isLoopbackHex(const std::string& hex, bool orAny) {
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
  // The app quits (its saves written, nothing else waited for) and starts again on its files.
  void restart() {
    store->flushPendingSaves();
    store.reset();
    start();
  }
  std::optional<PixelFontDocument> font(const Uuid& id) const { return store->fontWithID(id); }
  fs::path libraryFile(const Uuid& id) const { return home / "library" / (id.string() + ".json"); }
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

inline std::optional<std::string> bytesIfThere(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return fileBytes(path);
}

// Both folders hold the font's record and document alike (a document absent from both counts).
inline bool sameOnBoth(const SyncedDevice& a, const SyncedDevice& b, const Uuid& id) {
  const auto recordA = bytesIfThere(a.recordFile(id)), recordB = bytesIfThere(b.recordFile(id));
  return recordA && recordA == recordB && bytesIfThere(a.documentFile(id)) == bytesIfThere(b.documentFile(id));
}

// Two instances, device-a and device-b, mirroring the folders sync-a and sync-b under `root`.
class SyncthingPair {
 public:
  explicit SyncthingPair(const fs::path& root) : SyncthingPair(root, freeLoopbackPorts(2)) {}

  // Makes both folders and both identities, writes the configurations and starts both instances.
  bool start() {
    for (const fs::path& folder : {syncA, syncB}) fs::create_directories(folder / ".stfolder");
    if (engineA.port() <= 0 || engineB.port() <= 0) {
      ADD_FAILURE() << "no free port on 127.0.0.1";
      return false;
    }
    if (!engineA.makeIdentity() || !engineB.makeIdentity()) return false;
    engineA.writeConfiguration(syncA, engineB);
    engineB.writeConfiguration(syncB, engineA);
    return engineA.start() && engineB.start();
  }

  // The end of both instances' logs, for a failure's message.
  std::string explain() const { return "\n--- device-a log\n" + engineA.logTail() + "\n--- device-b log\n" + engineB.logTail(); }

  // Both instances still run, and neither has a socket off 127.0.0.1.
  void checkSockets(const char* when) {
    for (SyncthingInstance* engine : {&engineA, &engineB}) {
      ASSERT_TRUE(engine->running()) << engine->name() << " ended " << when << explain();
      int sockets = 0;
      const auto offLoopback = engine->socketsOffLoopback(&sockets);
      EXPECT_TRUE(offLoopback.empty()) << engine->name() << " " << when << " has sockets off 127.0.0.1:\n"
                                       << ::testing::PrintToString(offLoopback);
      EXPECT_GT(sockets, 0) << engine->name() << " " << when << ": its sockets could not be read";
    }
  }

  const fs::path syncA, syncB;
  SyncthingInstance engineA, engineB;

 private:
  SyncthingPair(const fs::path& root, const std::vector<int>& ports)
      : syncA(root / "sync-a"),
        syncB(root / "sync-b"),
        engineA("device-a", root / "syncthing-a", ports[0]),
        engineB("device-b", root / "syncthing-b", ports[1]) {}
};

// A test on two Syncthing instances, started before it and skipped where Syncthing is not
// installed; its files live under `root`.
class SyncEngineInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code missing;
    if (!fs::exists(syncthingBinary, missing)) GTEST_SKIP() << "syncthing is not installed (Debian: syncthing)";
    ASSERT_TRUE(pair.start());
  }

  ScratchFolder root;
  SyncthingPair pair{root.path()};
};

}  // namespace kadrill::test_support
