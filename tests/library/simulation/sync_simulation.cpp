// A seeded simulation of the library store as users meet it: two or three devices, each with its
// own store (loader, saver, sync engine) on its own manual clock and its own copy of the sync
// folder, a carrier between those copies (late, out of order, twice, a file in two parts), the
// command-line tool, the MCP server, an older build that keeps no count, hand edits and a slow
// writer in place on each device's font file, another program that rewrites it in place and puts
// its modification time back, the user deleting the font, clocks set wrong and jumping, restarts
// and kills between two file operations, and the library's disk going away, swapped, read-only,
// nearly full, or one whose stat answers lag behind writes in place (a FUSE or network folder).
// The code is the real one: only the clocks, the carrier and the order of things are the
// simulation's.
//
// After every schedule one invariant: every edit a writer reported done is in the font all
// devices converged on, or in a version of some device with a note that says what changed,
// unless a deletion took it (its device held it, or it was written there before); the last
// deletion, when no device made an edit its device did not have, holds everywhere; the devices
// converge, each font file holding its font and no file a font not listed; an edit the app had
// saved is in its file at that moment; no hidden or set-aside file is left; and every state a sync
// pass displaced was told in true words (each such version was told; a "replaced by a newer copy"
// notice names a state that is not older than the one it replaced, while one that says the order
// is not known claims none; no copy that replaced a state was the font here before; a font kept
// over a deletion or brought back after one is not the state deleted).
//
//   sync_simulation [--first N] [--count N] [--seconds S] [--steps N] [--unshortened] [--without-disk-faults]
// runs the seeds from `first`, `count` of them or until `seconds` have passed, and for a seed that
// fails prints its schedule cut down to the fewest steps that still fail (`--unshortened`: only
// the seed and what broke). Exit status 1 then. SYNC_SIMULATION_TRACE=1 prints, for the shortest
// schedule, what each device holds after every step (with SYNC_SIMULATION_STRIDES=1 also after
// every second that passes).

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/font_store_internals.h"
#include "../../support/scratch_folder.h"
#include "library/cloud_access.h"
#include "library/document_file_coding.h"
#include "library/font_saver.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "library/sync_engine.h"
#include "library/version_history.h"
#include "model/document_difference.h"
#include "platform/date.h"
#include "platform/file_io.h"
#include "platform/folder_cloud_database.h"
#include "platform/json.h"
#include "platform/unicode.h"
#include "runtime/manual_scheduler.h"
#include "tool/mcp_service.h"
#include "tool/tool_document.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

constexpr double startSeconds = 1.7e9;
const std::string syncReplacedNote = "Before sync replaced it";

// ---- randomness that is the same on every machine

struct Random {
  std::uint64_t state;
  // Seeds next to each other start far apart, not one draw apart.
  explicit Random(std::uint64_t seed) : state(mixed(seed ^ 0x632BE59BD9B4E019ull)) {}
  static std::uint64_t mixed(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t next() { return mixed(state += 0x9E3779B97F4A7C15ull); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double between(double low, double high) { return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0; }
  bool chance(int percent) { return below(100) < percent; }
};

// ---- the schedule

enum class Kind {
  appEdit,     // the user draws a new glyph in the app
  toolEdit,    // `kadrill set` on the device's font file
  mcpEdit,     // the MCP server's set_glyph on it
  olderBuild,  // a build that keeps no count writes the file
  handEdit,    // the file edited by hand, carrying a low count and its old date
  slowWrite,   // another program writes the file in place in two halves
  look,        // the folder watcher fires
  pass,        // a sync pass
  restart,     // the app quits and starts again (or starts, when it is down)
  kill,        // the app is killed after a few more file operations
  clockJump,   // the device's clock jumps
  wait,        // time passes
  unmount,     // the library's disk goes away (the folder under its mount point shows), or comes back
  otherDisk,   // another disk with the same files is mounted in the library's place
  readOnly,    // the library's disk turns read-only, or writable again
  exportPair,  // an export writes its two files together, and may be killed between their renames
  deleteFont,  // the user deletes the font in the app
  fullDisk,    // the library's disk turns into one with little room left (writes stop midway), or room is freed
  statLag,     // the library's folder turns into one whose stat answers lag behind writes in place, or answers true again
  quietWrite,  // another program rewrites the file in place and puts its modification time back
  copyIn,      // another device's font file copied over this one's (by hand, or a backup put back)
};
const char* kindName(Kind kind) {
  static const char* names[] = {"app edit",
                                "tool edit",
                                "mcp edit",
                                "older build",
                                "hand edit",
                                "slow write",
                                "watcher",
                                "sync pass",
                                "restart",
                                "kill",
                                "clock jump",
                                "wait",
                                "unmount or mount",
                                "another disk",
                                "read-only or writable",
                                "export",
                                "delete",
                                "full disk or room freed",
                                "stat lag on or off",
                                "quiet rewrite",
                                "copy from another device"};
  return names[static_cast<int>(kind)];
}

struct Step {
  Kind kind;
  int device;
  int edit;            // the edit's number (its glyph), for the writers
  double seconds;      // time that passes before the step
  long operations;     // for a kill: the file operations it still makes
  double jump;         // for a clock jump
  std::uint64_t salt;  // the carrier's draws during this step
  int burst = 1;       // for an app edit: the edits made one after another, as strokes come
};

// The number of the burst's later edits: apart from every step's own.
int burstEdit(const Step& step, int stroke) { return step.edit + 1000 * stroke; }

// How long a lagging folder answers a file's older stat after another program wrote it in place.
double statLagSeconds(const Step& step) {
  static const double lags[] = {1, 5, 20, 60};
  return lags[step.operations];
}

// Half the copies the app draws over come from a device that took the folder's state just after
// this one sent its own, drew on and saved (its save sends the state on): the copy is then counted
// well past the state here, and the folder brings the same state a little later.
bool drawsAhead(const Step& step) { return step.kind == Kind::copyIn && ((step.salt >> 17) & 3) == 3; }

std::string describe(const Step& step) {
  std::ostringstream out;
  out << "+" << step.seconds << "s device " << static_cast<char>('A' + step.device) << ": " << kindName(step.kind);
  switch (step.kind) {
    case Kind::appEdit:
    case Kind::toolEdit:
    case Kind::mcpEdit:
    case Kind::olderBuild:
    case Kind::handEdit:
    case Kind::slowWrite:
    case Kind::quietWrite:
      out << " #" << step.edit;
      for (int stroke = 1; stroke < step.burst; ++stroke) out << (stroke + 1 == step.burst ? " and #" : ", #") << burstEdit(step, stroke);
      break;
    case Kind::copyIn:
      out << " (from the next device but " << step.operations << ")";
      if (drawsAhead(step))
        out << ", both devices meeting the folder and the other drawing #" << burstEdit(step, 1) << ", #" << burstEdit(step, 2) << " and #"
            << burstEdit(step, 3) << " first";
      if (((step.salt >> 17) & 1) != 0) out << ", the app drawing #" << step.edit << " as it lands";
      break;
    case Kind::statLag:
      out << " (for " << statLagSeconds(step) << "s after a write)";
      break;
    case Kind::kill:
      out << " after " << step.operations << " file operations";
      break;
    case Kind::exportPair:
      if (step.operations < 3) out << ", killed before rename " << step.operations;
      break;
    case Kind::fullDisk:
      out << " (" << step.operations << " pages to spare)";
      break;
    case Kind::clockJump:
      out << " by " << step.jump << "s";
      break;
    default:
      break;
  }
  return out.str();
}

struct Schedule {
  std::uint64_t seed = 0;
  int devices = 2;
  std::vector<double> skews;  // each device's clock against true time, at the start
  std::vector<Step> steps;
};

// Whether schedules take the library's disk away, put another in its place or make it read-only.
bool diskFaults = true;

Schedule drawSchedule(std::uint64_t seed, int stepCount) {
  Random random(seed);
  Schedule schedule;
  schedule.seed = seed;
  schedule.devices = random.chance(35) ? 3 : 2;
  for (int device = 0; device < schedule.devices; ++device) {
    const int how = random.below(4);
    schedule.skews.push_back(how == 0 ? 0 : how == 1 ? random.between(-1, 1) : how == 2 ? random.between(-7200, 7200) : -3600);
  }
  struct Weighted {
    Kind kind;
    int weight;
  };
  static const Weighted weights[] = {
      {Kind::appEdit, 20}, {Kind::toolEdit, 9},   {Kind::mcpEdit, 6},  {Kind::olderBuild, 5}, {Kind::handEdit, 4},   {Kind::slowWrite, 4},
      {Kind::look, 10},    {Kind::pass, 14},      {Kind::restart, 4},  {Kind::kill, 4},       {Kind::clockJump, 3},  {Kind::wait, 6},
      {Kind::unmount, 3},  {Kind::otherDisk, 2},  {Kind::readOnly, 2}, {Kind::exportPair, 4}, {Kind::deleteFont, 2}, {Kind::fullDisk, 3},
      {Kind::statLag, 3},  {Kind::quietWrite, 4}, {Kind::copyIn, 4}};
  // A folder whose stat lags and the program that puts a file's time back come in a share of the
  // schedules, told by a draw of their own: the others are drawn as they were before these came.
  const bool staleStats = Random(seed ^ 0x57A1E57A75ull).chance(40);
  // So do copies of another device's file, which came after both.
  const bool copies = Random(seed ^ 0xC0B1E5C0B1E5ull).chance(30);
  // And bursts of app edits, which put one device several counts ahead of another between passes.
  const bool bursts = Random(seed ^ 0xB0B5B0B5B0B5ull).chance(30);
  const auto weightOf = [staleStats, copies](const Weighted& w) {
    const bool disk = w.kind == Kind::unmount || w.kind == Kind::otherDisk || w.kind == Kind::readOnly || w.kind == Kind::fullDisk;
    const bool stale = w.kind == Kind::statLag || w.kind == Kind::quietWrite;
    return (disk && !diskFaults) || (stale && !staleStats) || (w.kind == Kind::copyIn && !copies) ? 0 : w.weight;
  };
  int total = 0;
  for (const Weighted& w : weights) total += weightOf(w);
  for (int index = 0; index < stepCount; ++index) {
    int pick = random.below(total);
    Kind kind = Kind::wait;
    for (const Weighted& w : weights) {
      if (pick < weightOf(w)) {
        kind = w.kind;
        break;
      }
      pick -= weightOf(w);
    }
    Step step{kind, random.below(schedule.devices), index, 0, 0, 0, random.next()};
    const int pace = random.below(10);
    step.seconds = pace < 4 ? random.between(0, 0.5) : pace < 8 ? random.between(0.5, 3) : random.between(3, 40);
    step.operations = random.below(4);
    step.jump = random.chance(50) ? random.between(-3600, 3600) : random.between(-2, 2);
    if (bursts && kind == Kind::appEdit) step.burst = 1 + static_cast<int>(step.operations);
    schedule.steps.push_back(step);
  }
  return schedule;
}

// ---- what the devices keep and tell

// Versions as the store asks for them, kept in memory across restarts of the device; those the
// store removes with their font stay listed, marked removed (by a deletion here or by another
// device's), so that what was told can be checked.
class RecordingHistory final : public VersionHistory {
 public:
  enum class Removed { no, here, elsewhere };
  struct Kept {
    PixelFontDocument document;
    std::string note;
    Removed removed = Removed::no;
  };
  std::optional<FontVersion> recordAutomaticVersion(const PixelFontDocument&) override { return std::nullopt; }
  std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note) override {
    kept.push_back({document, note, Removed::no});
    return FontVersion{Uuid::random(), document.id, Clock::now(), note, "", true};
  }
  void removeVersions(const Uuid& id) override {
    for (Kept& version : kept)
      if (version.removed == Removed::no && version.document.id == id) version.removed = deletingHere ? Removed::here : Removed::elsewhere;
  }
  bool deletingHere = false;
  std::vector<Kept> kept;
};

// A notice a pass posted, with the state the font was in when it was told.
struct Told {
  SyncNotice::Kind kind;
  std::optional<PixelFontDocument> stateThen;
  bool heldBefore = false;  // that very state (content, count and date) was the font's here before
  bool readBefore = false;  // the app had read it in its own file (edits, count and date)
  std::size_t step = 0;     // the step during which it was told
};

// The glyph of an edit: its own character, and ink no other edit draws.
std::string keyOf(int edit) { return Unicode::fromScalar(static_cast<char32_t>(0xE000 + edit)); }
PixelGrid gridOf(int edit) {
  PixelGrid grid(8, 11);
  grid.setInk(true, edit % 8, (edit / 8) % 11);
  grid.setInk(true, (edit / 88) % 8, 10);
  grid.setInk(true, 7 - edit % 8, 0);
  return grid;
}
std::optional<PixelGrid> glyphIn(const PixelFontDocument& document, const std::string& key) {
  const auto found = document.glyphs.find(key);
  if (found == document.glyphs.end()) return std::nullopt;
  return found->second;
}
std::set<int> editsIn(const PixelFontDocument& document) {
  std::set<int> edits;
  for (const auto& [key, grid] : document.glyphs) {
    const int edit = static_cast<int>(Unicode::scalars(key).front()) - 0xE000;
    if (grid == gridOf(edit)) edits.insert(edit);
  }
  return edits;
}
std::tuple<std::set<int>, std::int64_t, double> readingOf(const PixelFontDocument& document) {
  return {editsIn(document), document.revision, document.modifiedAt.secondsSince1970};
}
struct Device {
  int index = 0;
  fs::path library, sync;
  double skew = 0;
  std::unique_ptr<Settings> settings;
  RecordingHistory history;
  std::unique_ptr<ManualScheduler> scheduler;
  std::unique_ptr<FontStore> store;
  std::vector<Told> told;
  int outsideChangesTold = 0;
  std::vector<int> unconfirmed;   // app edits not yet on disk
  std::vector<std::size_t> held;  // every state the font had here in this run, in turn (hashes)
  // Every state the app read in its font's file or wrote there in this run, by its edits, count
  // and date: a state made after one of them is known to come after it.
  std::set<std::tuple<std::set<int>, std::int64_t, double>> read;
  // The states copied in here from another device's library: a change made here, like an edit,
  // though its edits were made elsewhere.
  std::vector<PixelFontDocument> copiedIn;
  // The library folder is the mount point of a disk of its own (a folder bound there), where the
  // system allows mounts: which disk, and whether it is there and writable.
  fs::path disk;
  int disks = 0;
  bool mounted = false;
  bool readOnly = false;
  bool cramped = false;  // the disk is a small one of its own, nearly full
  double statLag = 0;    // how long its folder answers a file's older stat after a write in place (0: it answers true)
};

// A font the user deleted on a device, and what that device held of it then.
struct Deletion {
  int device;
  std::size_t step;
  PixelFontDocument state;
  std::set<int> seen;  // the edits in that state or in a version of it there
  // A device held a state of its own making then (one with an edit made there) that is not the
  // one deleted: another device, or this one on a disk it could not write. The deletion names
  // only the state it removed, so that device cannot tell whether the deleting one ever had its
  // state, and keeps it.
  bool othersOwnState = false;
};

// Mounts in a namespace of the process's own, so that none outlives it; without the right to make
// one, the library folders are plain folders and the mount steps do nothing.
bool mountsAllowed = false;
void allowMounts() { mountsAllowed = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0; }
// A disk of `bytes` (rounded up to whole pages) at `at`, in memory.
bool mountSmallDisk(const fs::path& at, std::uintmax_t bytes) {
  const std::string size = "size=" + std::to_string((bytes + 4095) / 4096 * 4096);
  return ::mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) == 0;
}
bool bind(const fs::path& disk, const fs::path& at, bool readOnly) {
  if (::mount(disk.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  if (readOnly) ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
  return true;
}

// ---- a folder whose stat answers lag

// A file another program wrote in place in a lagging folder: what its stat still answers (the
// stamp before that write), while the file is as that write left it, until the simulation's
// clock passes `until`.
struct StaleStamp {
  FileStamp answered, written;
  double until;
};
std::map<std::pair<std::uint64_t, std::uint64_t>, StaleStamp> staleStamps;  // by device and inode
const double* simulationClock = nullptr;
FileStamp trueStamp(const struct stat& info) {
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                   static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}
FileStamp laggingStamp(const FileStamp& truth) {
  const auto stale = staleStamps.find({truth.device, truth.inode});
  if (stale == staleStamps.end() || !simulationClock || *simulationClock >= stale->second.until || stale->second.written != truth)
    return truth;
  return stale->second.answered;
}

// ---- the carrier between the devices' copies of the sync folder

// As a sync tool carries files: each change of a copy goes to every other copy, late, now and
// then twice or in two parts; of two changes of one file made before either reached the other
// side, every copy ends on the same one (the later, else the first device's), as a sync tool
// resolves a conflict, so that the copies agree once it is idle.
class Carrier {
 public:
  explicit Carrier(std::vector<Device>& devices) : devices_(devices) {}

  // Sends on what changed in each copy since the last look.
  void look(double now, Random& random) {
    for (Device& device : devices_) {
      std::map<std::string, std::string> present;
      if (fs::exists(device.sync)) {
        for (const auto& entry : fs::recursive_directory_iterator(device.sync)) {
          if (!entry.is_regular_file()) continue;
          if (entry.path().filename().string().starts_with(".")) continue;
          std::ifstream in(entry.path(), std::ios::binary);
          std::ostringstream bytes;
          bytes << in.rdbuf();
          present[entry.path().string().substr(device.sync.string().size() + 1)] = bytes.str();
        }
      }
      auto& held = held_[device.index];
      for (const auto& [relative, bytes] : present) {
        auto seen = held.find(relative);
        if (seen != held.end() && seen->second.bytes == bytes) continue;
        changed(device.index, relative, bytes, now, random);
      }
      std::vector<std::string> gone;
      for (const auto& [relative, copy] : held)
        if (copy.bytes && present.count(relative) == 0) gone.push_back(relative);
      for (const std::string& relative : gone) changed(device.index, relative, std::nullopt, now, random);
    }
  }

  // Lands what is due by `now`; `whole`: everything, each file whole.
  void deliver(double now, bool whole) {
    for (;;) {
      auto next = std::min_element(shipments_.begin(), shipments_.end(),
                                   [](const Shipment& a, const Shipment& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
      if (next == shipments_.end() || (!whole && next->due > now)) return;
      Shipment shipment = *next;
      shipments_.erase(next);
      Copy& copy = held_[shipment.to][shipment.relative];
      // Only a later change lands, or the same one again (a duplicate); the second part of one
      // only over its first.
      const bool again = !(copy.tag != shipment.tag) && copy.bytes == shipment.bytes;
      if (shipment.secondPart ? copy.tag != shipment.tag : !(copy.tag < shipment.tag || again)) continue;
      copy.tag = shipment.tag;
      const fs::path path = devices_[shipment.to].sync / shipment.relative;
      if (!shipment.bytes) {
        std::error_code ignored;
        fs::remove(path, ignored);
        copy.bytes = std::nullopt;
        continue;
      }
      fs::create_directories(path.parent_path());
      std::string landed = *shipment.bytes;
      if (shipment.inParts && !shipment.secondPart && !whole) {
        landed = shipment.bytes->substr(0, shipment.bytes->size() / 2);
        shipment.secondPart = true;
        shipment.due = now + 0.5;
        shipments_.push_back(shipment);
      }
      // In place, as a sync tool that writes into the file does.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << landed;
      copy.bytes = landed;
    }
  }
  bool idle() const { return shipments_.empty(); }

 private:
  // Orders the changes of one file: a change made where the file's newest change is known comes
  // after it; of changes made side by side, the one of the higher count, then of the lower device.
  struct Tag {
    std::uint64_t count = 0;
    int device = 0;
    bool operator<(const Tag& other) const { return count != other.count ? count < other.count : device > other.device; }
    bool operator!=(const Tag& other) const { return count != other.count || device != other.device; }
  };
  struct Copy {
    std::optional<std::string> bytes;  // none: not there
    Tag tag;
  };
  struct Shipment {
    int to;
    std::string relative;
    std::optional<std::string> bytes;  // none: removed
    double due;
    Tag tag;
    std::uint64_t order;
    bool inParts;
    bool secondPart = false;
  };
  void changed(int from, const std::string& relative, const std::optional<std::string>& bytes, double now, Random& random) {
    std::uint64_t newest = 0;
    for (auto& [device, copies] : held_)
      if (auto copy = copies.find(relative); copy != copies.end()) newest = std::max(newest, copy->second.tag.count);
    const Tag tag{newest + 1, from};
    held_[from][relative] = Copy{bytes, tag};
    for (const Device& device : devices_) {
      if (device.index == from) continue;
      const int copies = random.chance(15) ? 2 : 1;
      for (int copy = 0; copy < copies; ++copy) {
        const double delay = random.chance(30) ? random.between(0, 1) : random.between(1, 30);
        shipments_.push_back(Shipment{device.index, relative, bytes, now + delay, tag, ++order_, bytes && random.chance(20)});
      }
    }
  }
  std::vector<Device>& devices_;
  std::map<int, std::map<std::string, Copy>> held_;
  std::vector<Shipment> shipments_;
  std::uint64_t order_ = 0;
};

// ---- one run of a schedule

void noWarning(const std::string&) {}

// In the child process that writes an export: the rename before which it is killed.
long killBeforeRename = -1;
void killAtRename(std::size_t named) {
  if (static_cast<long>(named) == killBeforeRename) ::_exit(0);
}

// Writes the export's two files together in a process of its own, killed (as `kill -9` would:
// nothing of it runs on) before its rename number `killAt` (0, 1, or 2: once both have their
// names), or not at all.
void writeExport(const fs::path& folder, int edit, long killAt) {
  const std::string atlas = "export " + std::to_string(edit) + "\n", image = "image of export " + std::to_string(edit) + "\n";
  const pid_t child = ::fork();
  if (child == 0) {
    killBeforeRename = killAt;
    FileIO::setGroupStepCallForTesting(&killAtRename);
    try {
      FileIO::writeTogether({{folder / "Simulated.fnt", atlas}, {folder / "Simulated_0.png", image}});
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
}

// Set while the shortest failing schedule runs once more under SYNC_SIMULATION_TRACE=1: what each
// device holds is printed after every step.
bool tracingRun = false;

class World {
 public:
  World(const Schedule& schedule) : schedule_(schedule), carrier_(devices_) {
    staleStamps.clear();
    simulationClock = &now_;
    fontId_ = *Uuid::parse("5E1F0000-0000-4000-8000-" + hex12(schedule.seed));
    devices_.resize(static_cast<std::size_t>(schedule.devices));
    for (int index = 0; index < schedule.devices; ++index) {
      Device& device = devices_[index];
      device.index = index;
      device.library = folder_ / ("library-" + std::string(1, static_cast<char>('a' + index)));
      device.sync = folder_ / ("sync-" + std::string(1, static_cast<char>('a' + index)));
      device.skew = schedule.skews[index];
      fs::create_directories(device.sync);
      fs::create_directories(exportFolder(device));
      device.settings = std::make_unique<Settings>(std::make_unique<MemorySettingsStorage>());
      device.settings->setString(SettingsKey::cloudFolder, QString::fromStdString(device.sync.string()));
    }
    // The font, made on A before the simulation starts.
    PixelFontDocument font("Simulated", 8, 11, 2);
    font.id = fontId_;
    font.createdAt = Date{startSeconds - 100};
    font.modifiedAt = Date{startSeconds - 100};
    font.revision = 1;
    for (Device& device : devices_) {
      fs::create_directories(device.library);
      if (!mountsAllowed) continue;
      // Under A's mount point, an older copy of the font, hidden while the disk is there.
      if (device.index == 0) FileIO::writeAtomically(fontFile(device), DocumentFileCoding::shared().encode(font));
      device.disk = folder_ / ("disk-" + std::string(1, static_cast<char>('a' + device.index)) + "-0");
      fs::create_directories(device.disk);
      device.mounted = bind(device.disk, device.library, false);
    }
    font.setGlyph(gridOf(9999), keyOf(9999));  // the disk's state is newer than the one under it
    font.revision = 2;
    font.modifiedAt = Date{startSeconds - 50};
    FileIO::writeAtomically(fontFile(devices_[0]), DocumentFileCoding::shared().encode(font));
    for (Device& device : devices_) start(device);
    attempted_.push_back({9999, "", 0, 0});  // the font was made on A
  }
  ~World() {
    for (Device& device : devices_) {
      if (device.store) on(device, [&] { device.store.reset(); });
      std::error_code ignored;
      for (const fs::path& sync : {device.sync}) fs::remove(FolderCloudDatabase::lockFileFor(sync / "DedirAriza"), ignored);
      if (device.mounted) ::umount2(device.library.c_str(), MNT_DETACH);
    }
    for (const fs::path& disk : smallDisks_) ::umount2(disk.c_str(), MNT_DETACH);
    staleStamps.clear();
    simulationClock = nullptr;
  }

  // Runs the schedule and settles; the first broken rule, or nothing.
  std::optional<std::string> run() {
    for (const Step& step : schedule_.steps) {
      ++step_;
      Random random(step.salt);
      passTime(step.seconds, random);
      confirmSavedEdits();  // before a copy put over the file takes what it held
      perform(step);
      confirmSavedEdits();
      carrier_.look(now_, random);
      if (tracing()) trace(describe(step));
      if (unsettled_) return "the work of a device never settled";
    }
    return settleAndCheck();
  }

  static bool tracing() { return tracingRun; }
  static std::string summary(const std::optional<PixelFontDocument>& font) {
    if (!font) return "none";
    std::ostringstream out;
    out << "r" << font->revision << " @" << (font->modifiedAt.secondsSince1970 - startSeconds) << " {";
    for (const auto& [key, grid] : font->glyphs) {
      const char32_t scalar = Unicode::scalars(key).front();
      out << " " << static_cast<int>(scalar - 0xE000);
    }
    out << " }";
    return out.str();
  }
  void trace(const std::string& what) {
    std::cout << "after " << what << " (t=" << now_ - startSeconds << ")\n";
    for (Device& device : devices_) {
      std::optional<PixelFontDocument> file;
      try {
        file = DocumentFileCoding::shared().decode(FileIO::readFile(fontFile(device)), "file");
      } catch (const std::exception&) {
      }
      std::optional<PixelFontDocument> record;
      try {
        const fs::path asset = device.sync / "DedirAriza" / (fontId_.string() + ".document.asset");
        record = DocumentFileCoding::shared().decode(FileIO::readFile(asset), "asset");
      } catch (const std::exception&) {
      }
      std::cout << "  " << static_cast<char>('A' + device.index) << (device.store ? "" : " (down)") << " memory "
                << summary(device.store ? device.store->fontWithID(fontId_) : std::nullopt) << " | file " << summary(file) << " | folder "
                << summary(record) << " | versions " << device.history.kept.size()
                << (device.history.kept.empty()
                        ? std::string()
                        : " last: " + device.history.kept.back().note + " " + summary(device.history.kept.back().document))
                << "\n";
    }
  }

 private:
  static std::string hex12(std::uint64_t value) {
    char text[13];
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
    return text;
  }
  fs::path fontFile(const Device& device) const { return device.library / (fontId_.string() + ".json"); }
  // The font's file on the device's disk, mounted or not.
  fs::path diskFile(const Device& device) const { return (mountsAllowed ? device.disk : device.library) / (fontId_.string() + ".json"); }
  fs::path exportFolder(const Device& device) const {
    return folder_ / ("export-" + std::string(1, static_cast<char>('a' + device.index)));
  }

  template <class Action>
  void on(Device& device, Action action) {
    ScopedClock clock([this, &device] { return Date{now_ + device.skew}; });
    action();
  }
  void drive(Device& device) {
    if (!device.scheduler) return;
    on(device, [&] {
      for (int round = 0; round < 10000; ++round) {
        device.scheduler->advance(0);
        if (!device.scheduler->runNextBackgroundJob()) return;
      }
      unsettled_ = true;
    });
  }
  void advance(Device& device, double seconds) {
    if (!device.store) return;
    on(device, [&] {
      device.scheduler->advance(seconds);
      for (int round = 0; round < 10000; ++round) {
        if (!device.scheduler->runNextBackgroundJob()) break;
        device.scheduler->advance(0);
      }
    });
  }
  void passTime(double seconds, Random& random) {
    // In small strides, so that the carrier lands its files between the devices' work.
    while (seconds > 0) {
      const double stride = std::min(seconds, 1.0);
      seconds -= stride;
      now_ += stride;
      for (Device& device : devices_) advance(device, stride);
      carrier_.look(now_, random);
      carrier_.deliver(now_, false);
      if (tracing() && std::getenv("SYNC_SIMULATION_STRIDES")) trace("a stride");
    }
  }

  // The app is not started while its library's disk is away: it would take the folder under the
  // mount point for the library, which nothing can tell from it.
  void start(Device& device) {
    if (mountsAllowed && !device.mounted) return;
    device.scheduler = std::make_unique<ManualScheduler>();
    device.held.clear();
    device.read.clear();
    on(device, [&] {
      device.store = std::make_unique<FontStore>(device.library, true, *device.scheduler, *device.settings);
      FontStoreInternals::sync(*device.store)
          .setCloudAccess(std::make_shared<FolderCloudAccess>(*device.settings, "iCloud.lab.kadrill.test"));
      device.store->setHistory(&device.history);
      QObject::connect(device.store.get(), &FontStore::syncNoticesPosted, [&device, &step = step_](const std::vector<SyncNotice>& notices) {
        for (const SyncNotice& notice : notices) {
          const auto state = device.store->fontWithID(notice.id);
          bool before = false;
          if (state) {
            const std::size_t now = std::hash<PixelFontDocument>()(*state);
            const std::size_t end = !device.held.empty() && device.held.back() == now ? device.held.size() - 1 : device.held.size();
            before = std::find(device.held.begin(), device.held.begin() + static_cast<std::ptrdiff_t>(end), now) !=
                     device.held.begin() + static_cast<std::ptrdiff_t>(end);
          }
          const bool read = state && device.read.count(readingOf(*state)) != 0;
          device.told.push_back({notice.kind, state, before, read, step});
        }
      });
      QObject::connect(device.store.get(), &FontStore::fontsChanged, [this, &device](const FontChange&) {
        // Changed after the saver read or wrote the file: whatever it merged from there.
        if (const auto inFile = FontStoreInternals::saver(*device.store).knownContentOf(fontId_)) device.read.insert(readingOf(*inFile));
        if (const auto state = device.store->fontWithID(fontId_)) {
          const std::size_t now = std::hash<PixelFontDocument>()(*state);
          if (device.held.empty() || device.held.back() != now) device.held.push_back(now);
        }
      });
      QObject::connect(device.store.get(), &FontStore::outsideChangeTaken,
                       [&device](const Uuid&, const std::string&) { ++device.outsideChangesTold; });
    });
    drive(device);
  }
  void quit(Device& device) {
    if (!device.store) return;
    on(device, [&] {
      device.store->flushPendingSaves();
      // A font whose last state did not reach the disk (its disk away, read-only) is one the app
      // names when it quits: those edits were never reported done.
      const auto unsaved = device.store->unsavedFonts();
      if (std::find(unsaved.begin(), unsaved.end(), fontId_) != unsaved.end()) device.unconfirmed.clear();
      device.store.reset();
    });
    device.scheduler.reset();
  }
  void kill(Device& device, long operations) {
    if (!device.store) return;
    FileIO::stopOperationsAfterForTesting(operations);
    advance(device, 1);
    FileIO::stopOperationsAfterForTesting(0);
    on(device, [&] { device.store.reset(); });
    device.scheduler.reset();
    FileIO::stopOperationsAfterForTesting(-1);
    device.unconfirmed.clear();  // never reported done
  }

  // An edit a writer reported done: its glyph must survive (unless a deletion took it).
  // An edit drawn in the app, reported done once its save is on disk.
  void drawInTheApp(Device& device, int edit) {
    on(device, [&] {
      PixelFontDocument edited = *device.store->fontWithID(fontId_);
      edited.setGlyph(gridOf(edit), keyOf(edit));
      device.store->update(edited);
    });
    device.unconfirmed.push_back(edit);
    attempted(edit, device.index);
  }
  void reported(int edit, const std::string& by, int device) { done_.push_back({edit, by, device, step_}); }
  // An edit a writer set out to make, reported done or not.
  void attempted(int edit, int device) { attempted_.push_back({edit, "", device, step_}); }

  // Another program writes the library folder only while its disk is there: what it wrote into
  // the folder under the mount point would be hidden from everyone once the disk is back.
  bool writableByOthers(const Device& device) const { return !mountsAllowed || device.mounted; }

  void perform(const Step& step) {
    Device& device = devices_[step.device];
    const fs::path file = fontFile(device);
    const bool outsideWriter = step.kind == Kind::toolEdit || step.kind == Kind::mcpEdit || step.kind == Kind::olderBuild ||
                               step.kind == Kind::handEdit || step.kind == Kind::slowWrite || step.kind == Kind::quietWrite ||
                               step.kind == Kind::copyIn;
    const bool inPlace = step.kind == Kind::slowWrite || step.kind == Kind::quietWrite;
    if (outsideWriter && !writableByOthers(device)) return;
    if (inPlace && device.readOnly) return;
    switch (step.kind) {
      case Kind::appEdit: {
        if (!device.store) return;
        const auto font = device.store->fontWithID(fontId_);
        if (!font) return;
        for (int stroke = 0; stroke < step.burst; ++stroke) drawInTheApp(device, burstEdit(step, stroke));
        return;
      }
      case Kind::toolEdit: {
        if (!fs::exists(file)) return;
        attempted(step.edit, step.device);
        on(device, [&] {
          try {
            runChangingDocuments(&noWarning, [&] {
              PixelFontDocument document = loadDocumentForChange(file.string());
              document.setGlyph(gridOf(step.edit), keyOf(step.edit));
              writeDocument(document, file.string());
            });
            reported(step.edit, "the tool", step.device);
          } catch (const std::exception&) {
          }
        });
        return;
      }
      case Kind::mcpEdit: {
        if (!fs::exists(file)) return;
        attempted(step.edit, step.device);
        on(device, [&] {
          std::string ink;
          const PixelGrid grid = gridOf(step.edit);
          for (std::int64_t y = 0; y < 11; ++y) {
            for (std::int64_t x = 0; x < 8; ++x) ink += grid.isInk(x, y) ? '#' : '.';
            if (y < 10) ink += '\n';
          }
          Json::Value call = {
              {"jsonrpc", "2.0"},
              {"id", step.edit},
              {"method", "tools/call"},
              {"params", {{"name", "set_glyph"}, {"arguments", {{"path", file.string()}, {"character", keyOf(step.edit)}, {"ink", ink}}}}}};
          const auto answer = MCPService::handleMessage(call);
          if (answer && answer->contains("result") && !(*answer)["result"].contains("isError"))
            reported(step.edit, "the MCP server", step.device);
        });
        return;
      }
      case Kind::olderBuild:
      case Kind::handEdit:
      case Kind::slowWrite:
      case Kind::quietWrite: {
        std::optional<PixelFontDocument> document;
        try {
          document = DocumentFileCoding::shared().decode(FileIO::readFile(file), "file");
        } catch (const std::exception&) {
          return;
        }
        attempted(step.edit, step.device);
        on(device, [&] {
          const Date before = document->modifiedAt;
          const std::int64_t count = document->revision;
          document->setGlyph(gridOf(step.edit), keyOf(step.edit));
          if (step.kind == Kind::olderBuild) {
            document->revision = 0;
            document->modifiedAt = Clock::stamp();
          } else if (step.kind == Kind::handEdit) {
            document->revision = std::max<std::int64_t>(1, count - 1 - step.edit % 3);
            document->modifiedAt = before;
          } else if (step.kind == Kind::quietWrite && step.edit % 2 == 0) {
            // A program that puts back the count and date it found, as it puts back the file's time.
            document->revision = count;
            document->modifiedAt = before;
          } else {
            document->stampAsChangeOf(count, before, Clock::now());
          }
        });
        const std::string bytes = DocumentFileCoding::shared().encode(*document);
        if (step.kind == Kind::quietWrite) {
          struct stat was {};
          if (::stat(file.c_str(), &was) != 0) return;
          const std::optional<FileStamp> answered = FileStamp::of(file);
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          out << bytes;
          out.close();
          if (!out) return;  // a full disk: the program says it failed
          const timespec times[2] = {was.st_atim, was.st_mtim};
          ::utimensat(AT_FDCWD, file.c_str(), times, 0);
          wroteInPlace(device, file, answered);
          reported(step.edit, "a quiet rewrite", step.device);
          return;
        }
        if (step.kind != Kind::slowWrite) {
          try {
            FileIO::writeAtomically(file, bytes);
          } catch (const FileError&) {
            return;  // a read-only disk
          }
          reported(step.edit, step.kind == Kind::olderBuild ? "an older build" : "a hand edit", step.device);
          return;
        }
        // In place, in two halves with the app looking in between.
        {
          const std::optional<FileStamp> answered = FileStamp::of(file);
          {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes.substr(0, bytes.size() / 2);
          }
          wroteInPlace(device, file, answered);
        }
        now_ += 0.3;
        advance(device, 0.3);
        if (device.store) on(device, [&] { FontStoreInternals::saver(*device.store).checkForOutsideChanges(); });
        drive(device);
        now_ += 0.3;
        advance(device, 0.3);
        {
          const std::optional<FileStamp> answered = FileStamp::of(file);
          {
            std::ofstream out(file, std::ios::binary | std::ios::app);
            out << bytes.substr(bytes.size() / 2);
          }
          wroteInPlace(device, file, answered);
        }
        reported(step.edit, "a slow writer", step.device);
        return;
      }
      case Kind::look:
        if (!device.store) return;
        on(device, [&] { FontStoreInternals::saver(*device.store).checkForOutsideChanges(); });
        drive(device);
        return;
      case Kind::pass:
        if (!device.store) return;
        on(device, [&] { device.store->refresh(); });
        drive(device);
        return;
      case Kind::restart:
        quit(device);
        confirmSavedEdits();
        start(device);
        return;
      case Kind::kill:
        kill(device, step.operations);
        return;
      case Kind::clockJump:
        device.skew += step.jump;
        return;
      case Kind::wait:
        return;
      case Kind::unmount:
        if (!mountsAllowed) return;
        if (device.mounted)
          device.mounted = ::umount2(device.library.c_str(), MNT_DETACH) != 0;
        else
          device.mounted = bind(device.disk, device.library, device.readOnly);
        return;
      case Kind::otherDisk: {
        if (!mountsAllowed || !device.mounted) return;
        const fs::path other =
            folder_ / ("disk-" + std::string(1, static_cast<char>('a' + device.index)) + "-" + std::to_string(++device.disks));
        fs::copy(device.disk, other, fs::copy_options::recursive);
        ::umount2(device.library.c_str(), MNT_DETACH);
        device.disk = other;
        device.mounted = bind(device.disk, device.library, device.readOnly);
        return;
      }
      case Kind::exportPair:
        writeExport(exportFolder(device), step.edit, step.operations);
        return;
      case Kind::readOnly:
        if (!mountsAllowed || !device.mounted) return;
        device.readOnly = !device.readOnly;
        ::mount(nullptr, device.library.c_str(), nullptr, MS_REMOUNT | MS_BIND | (device.readOnly ? MS_RDONLY : 0), nullptr);
        return;
      case Kind::deleteFont: {
        if (!device.store) return;
        const auto font = device.store->fontWithID(fontId_);
        if (!font) return;
        Deletion deletion{step.device, step_, *font, editsIn(*font), false};
        // A device that cannot write its disk keeps the deletion only in memory; after a kill its
        // file there is the state it holds, as another device's is.
        const bool lasting = !mountsAllowed || (device.mounted && !device.readOnly && !device.cramped);
        for (Device& other : devices_) {
          if (other.index == device.index && lasting) continue;
          std::optional<PixelFontDocument> state =
              other.store && other.index != device.index ? other.store->fontWithID(fontId_) : std::nullopt;
          if (!state) {
            try {
              state = DocumentFileCoding::shared().decode(FileIO::readFile(diskFile(other)), "file");
            } catch (const std::exception&) {
            }
          }
          if (!state || DocumentDifference::between(*state, *font).empty()) continue;
          for (const int edit : editsIn(*state))
            for (const Edit& made : attempted_)
              deletion.othersOwnState = deletion.othersOwnState || (made.edit == edit && made.device == other.index);
          // A state copied in there is that device's change, as its own edit would be: the deletion
          // names only the state it removed, not those it came from, so that device cannot tell an
          // older state of the deleting one from a change of its own, and keeps it (saying so).
          for (const PixelFontDocument& copied : other.copiedIn)
            deletion.othersOwnState = deletion.othersOwnState || DocumentDifference::between(*state, copied).empty();
        }
        for (const auto& version : device.history.kept) {
          if (version.removed != RecordingHistory::Removed::no) continue;
          const std::set<int> edits = editsIn(version.document);
          deletion.seen.insert(edits.begin(), edits.end());
        }
        device.history.deletingHere = true;
        on(device, [&] { device.store->deleteFont(*font); });
        device.history.deletingHere = false;
        device.unconfirmed.clear();  // deleted before they were saved: never reported done
        deletions_.push_back(std::move(deletion));
        return;
      }
      case Kind::statLag:
        device.statLag = device.statLag > 0 ? 0 : statLagSeconds(step);
        return;
      case Kind::copyIn: {
        // What the other device's library holds of the font in place of this device's file, when
        // it holds every edit that file held: a later state of the font, which the app may not
        // have yet. It is no edit: the other device's edits in it are its own. (A copy that takes
        // edits away is the user undoing them, which no program can tell from an edit.)
        Device& other = devices_[(step.device + 1 + step.operations % (devices_.size() - 1)) % devices_.size()];
        if (!writableByOthers(other) || !fs::exists(file)) return;
        if (drawsAhead(step) && other.store) {
          Random random(step.salt);
          // Two rounds, so that the two agree wherever their states met in a conflict.
          for (int round = 0; round < 2; ++round) {
            for (Device* meeting : {&device, &other}) {
              if (!meeting->store) continue;
              on(*meeting, [&] {
                FontStoreInternals::saver(*meeting->store).checkForOutsideChanges();
                meeting->store->refresh();
              });
              drive(*meeting);
              carrier_.look(now_, random);
              carrier_.deliver(now_, true);
            }
          }
          if (other.store->fontWithID(fontId_)) {
            for (int stroke = 1; stroke <= 3; ++stroke) drawInTheApp(other, burstEdit(step, stroke));
            passTime(FontStore::saveDelaySeconds + 0.5, random);
            confirmSavedEdits();
          }
        }
        try {
          const std::string bytes = FileIO::readFile(fontFile(other));
          const std::set<int> overwritten = editsIn(DocumentFileCoding::shared().decode(FileIO::readFile(file), "file"));
          const std::set<int> copied = editsIn(DocumentFileCoding::shared().decode(bytes, "copy"));
          if (!std::includes(copied.begin(), copied.end(), overwritten.begin(), overwritten.end())) return;
          // Half the time the user draws just as the copy lands: the edit still waits for its
          // save when the app hears of the copy, and the two are merged.
          if (((step.salt >> 17) & 1) != 0 && device.store && device.store->fontWithID(fontId_)) drawInTheApp(device, step.edit);
          FileIO::writeAtomically(file, bytes);
          device.copiedIn.push_back(DocumentFileCoding::shared().decode(bytes, "copy"));
        } catch (const std::exception&) {
          return;
        }
        // The folder's watcher tells the app at once; a kill before it looks would take what
        // only the file held, which no program could keep.
        if (device.store) on(device, [&] { FontStoreInternals::saver(*device.store).checkForOutsideChanges(); });
        drive(device);
        return;
      }
      case Kind::fullDisk:
        if (!mountsAllowed || !device.mounted) return;
        if (device.cramped) {
          device.cramped = !freeRoom(device);
          return;
        }
        crampDisk(device, static_cast<std::uintmax_t>(step.operations) * 4096);
        return;
    }
  }

  // Another program wrote the file in place: a lagging folder answers its stat as before the write
  // (`answered`) for a while.
  void wroteInPlace(const Device& device, const fs::path& file, const std::optional<FileStamp>& answered) {
    struct stat info {};
    if (device.statLag <= 0 || !answered || ::stat(file.c_str(), &info) != 0) return;
    const FileStamp written = trueStamp(info);
    staleStamps[{written.device, written.inode}] = StaleStamp{*answered, written, now_ + device.statLag};
  }
  bool statsLag() const {
    return std::any_of(staleStamps.begin(), staleStamps.end(), [this](const auto& stale) { return stale.second.until > now_; });
  }

  // Puts the library's files on a disk of their own with `spare` bytes left beyond them.
  void crampDisk(Device& device, std::uintmax_t spare) {
    std::uintmax_t used = 0;
    for (const auto& entry : fs::recursive_directory_iterator(device.disk))
      if (entry.is_regular_file()) used += (entry.file_size() + 4095) / 4096 * 4096;
    const fs::path small =
        folder_ / ("disk-" + std::string(1, static_cast<char>('a' + device.index)) + "-" + std::to_string(++device.disks));
    fs::create_directories(small);
    if (!mountSmallDisk(small, used + spare)) return;
    smallDisks_.push_back(small);
    std::error_code full;
    fs::copy(device.disk, small, fs::copy_options::recursive, full);
    ::umount2(device.library.c_str(), MNT_DETACH);
    device.disk = small;
    device.mounted = bind(device.disk, device.library, device.readOnly);
    device.cramped = true;
  }
  static bool freeRoom(const Device& device) { return ::mount(nullptr, device.disk.c_str(), nullptr, MS_REMOUNT, "size=64m") == 0; }

  // App edits count as done once the font's last state is on disk: the file there holds them
  // then, unless a pass replaced them and kept them as a version.
  void confirmSavedEdits() {
    for (Device& device : devices_) {
      if (device.unconfirmed.empty()) continue;
      if (device.store) {
        const auto unsaved = device.store->unsavedFonts();
        if (std::find(unsaved.begin(), unsaved.end(), fontId_) != unsaved.end()) continue;
      }
      // (A font another device's deletion removed meanwhile has no file to hold them.)
      const bool listed = !device.store || device.store->fontWithID(fontId_);
      if (listed && (!mountsAllowed || device.mounted)) {
        std::optional<PixelFontDocument> file;
        try {
          file = DocumentFileCoding::shared().decode(FileIO::readFile(fontFile(device)), "file");
        } catch (const std::exception&) {
        }
        for (int edit : device.unconfirmed) {
          bool there = file && glyphIn(*file, keyOf(edit)) == gridOf(edit);
          for (const auto& version : device.history.kept)
            there = there || (version.removed == RecordingHistory::Removed::no && glyphIn(version.document, keyOf(edit)) == gridOf(edit));
          if (!there)
            falseClaims_ << "device " << static_cast<char>('A' + device.index) << " had edit #" << edit
                         << " saved while its file lacks it; ";
        }
      }
      for (int edit : device.unconfirmed) reported(edit, "the app", device.index);
      device.unconfirmed.clear();
    }
  }

  std::optional<std::string> settleAndCheck() {
    Random random(schedule_.seed ^ 0xC0FFEE);
    ++step_;
    for (Device& device : devices_) {
      if (device.cramped) device.cramped = !freeRoom(device);
      if (mountsAllowed && !device.mounted) device.mounted = bind(device.disk, device.library, false);
      if (mountsAllowed && device.readOnly) ::mount(nullptr, device.library.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr);
      device.readOnly = false;
      if (!device.store) start(device);
    }
    std::vector<std::optional<PixelFontDocument>> before;
    bool settled = false;
    for (int round = 0; round < 12 && !settled; ++round) {
      // Not settled before every device has looked once more after the last lagging stat answered
      // true: until then nothing could see the writes it hid.
      const bool lagged = statsLag();
      for (Device& device : devices_) {
        now_ += 3;
        for (Device& other : devices_) advance(other, 3);
        on(device, [&] { FontStoreInternals::saver(*device.store).checkForOutsideChanges(); });
        drive(device);
        advance(device, 3);
        on(device, [&] { device.store->refresh(); });
        drive(device);
        confirmSavedEdits();
        if (tracing()) trace(std::string("settling: a pass on ") + static_cast<char>('A' + device.index));
        carrier_.look(now_, random);
        carrier_.deliver(now_, true);
        if (tracing()) trace("settling: the carrier");
      }
      std::vector<std::optional<PixelFontDocument>> states;
      for (Device& device : devices_) states.push_back(device.store->fontWithID(fontId_));
      settled = states == before && carrier_.idle() && !lagged;
      before = states;
    }
    confirmSavedEdits();
    if (tracing()) trace("settling");

    std::ostringstream broken;
    broken << falseClaims_.str();
    if (!settled) broken << "the devices never settled; ";
    const std::optional<PixelFontDocument> converged = devices_[0].store->fontWithID(fontId_);
    for (Device& device : devices_) {
      const char name = static_cast<char>('A' + device.index);
      const auto font = device.store->fontWithID(fontId_);
      if (font != converged) broken << "device " << name << " holds another state than A; ";
      if (font) {
        try {
          if (DocumentFileCoding::shared().decode(FileIO::readFile(fontFile(device)), "file") != *font)
            broken << "device " << name << "'s file is not its font; ";
        } catch (const std::exception& failure) {
          broken << "device " << name << "'s file does not read: " << failure.what() << "; ";
        }
      } else if (fs::exists(fontFile(device))) {
        broken << "device " << name << " keeps a file of the font it does not list; ";
      }
      if (!device.store->unreadableFiles().empty()) broken << "device " << name << " lists an unreadable file; ";
      // The next export into the folder finishes or undoes one that was killed between its renames.
      writeExport(exportFolder(device), 100000, 3);
      for (const fs::path& folder : {device.library, device.sync, exportFolder(device)}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
          const std::string leaf = entry.path().filename().string();
          if (leaf.starts_with(".") || leaf.find(".damaged") != std::string::npos || leaf.find(".tmp") != std::string::npos)
            broken << "left on device " << name << ": " << leaf << "; ";
        }
      }
      // Every version a pass kept was told, and truly: a copy said to be newer is not one the
      // version's state already held.
      std::vector<const RecordingHistory::Kept*> replaced;
      for (const auto& kept : device.history.kept) {
        if (kept.note == syncReplacedNote) {
          replaced.push_back(&kept);
        } else if (!kept.note.starts_with(FontStore::beforeOutsideChangeNote)) {
          broken << "device " << name << " kept a version noted \"" << kept.note << "\"; ";
        }
      }
      std::vector<const Told*> replacedTold;
      for (const Told& told : device.told)
        if (told.kind == SyncNotice::Kind::replacedChange || told.kind == SyncNotice::Kind::replacedUnordered)
          replacedTold.push_back(&told);
      if (replacedTold.size() != replaced.size()) {
        broken << "device " << name << " kept " << replaced.size() << " versions before sync replaced them and told " << replacedTold.size()
               << "; ";
      } else {
        for (std::size_t index = 0; index < replaced.size(); ++index) {
          const Told& told = *replacedTold[index];
          if (!told.stateThen) continue;
          if (DocumentDifference::between(*told.stateThen, replaced[index]->document).empty())
            broken << "device " << name << " kept and told of a state the copy that replaced it holds unchanged; ";
          if (told.heldBefore)
            broken << "device " << name << " said another copy replaced a state, but that copy was the font here before; ";
          else if (told.readBefore)
            broken << "device " << name << " said another copy replaced a state, but the app had read that copy in its file before; ";
          // Only a copy said to be newer claims an order; one of no known order claims none.
          if (told.kind != SyncNotice::Kind::replacedChange) continue;
          // Edits only add glyphs: a copy that lacks an edit of the state it replaced and adds none
          // is that state's past, not a newer copy. (A deletion takes edits away: a state kept
          // over it may be an older one.)
          const bool deletedBefore =
              std::any_of(deletions_.begin(), deletions_.end(), [&](const Deletion& deletion) { return deletion.step <= told.step; });
          const std::set<int> after = editsIn(*told.stateThen), was = editsIn(replaced[index]->document);
          if (!deletedBefore && after != was && std::includes(was.begin(), was.end(), after.begin(), after.end()))
            broken << "device " << name << " said a newer copy replaced a state, but the copy holds only edits of that state; ";
        }
      }
      // A font kept over a deletion holds what the deleting device never had; one brought back
      // after its deletion here comes back changed.
      for (const Told& told : device.told) {
        if (!told.stateThen) continue;
        const auto sameAs = [&](const Deletion& deletion) { return *told.stateThen == deletion.state; };
        if (told.kind == SyncNotice::Kind::keptOverDeletion) {
          bool anyOther = false, allSame = true;
          for (const Deletion& deletion : deletions_) {
            if (deletion.device == device.index || deletion.step > told.step) continue;
            anyOther = true;
            allSame = allSame && sameAs(deletion);
          }
          if (anyOther && allSame) broken << "device " << name << " said it kept the font over a deletion, but held the state deleted; ";
        }
        // (Unless a device kept a state of its own over the deletion: a third that had the state
        // deleted then takes that one for older and sends it again.)
        if (told.kind == SyncNotice::Kind::broughtBack) {
          const Deletion* last = nullptr;
          for (const Deletion& deletion : deletions_)
            if (deletion.device == device.index && deletion.step <= told.step) last = &deletion;
          if (last && !last->othersOwnState && sameAs(*last))
            broken << "device " << name << " said the font came back changed, but it came back as deleted; ";
        }
      }
      int outsideVersions = 0;
      for (const auto& kept : device.history.kept) outsideVersions += kept.note.starts_with(FontStore::beforeOutsideChangeNote);
      if (outsideVersions != device.outsideChangesTold)
        broken << "device " << name << " kept " << outsideVersions << " versions before another program changed it and told "
               << device.outsideChangesTold << "; ";
    }
    // A deletion takes what its device held (in the font or its versions) and what was written
    // there before it, and another device's deletion the versions of states a pass or another
    // program replaced there (the user was told they live on only as versions of the font); any
    // other edit reported done lives on.
    for (const Edit& done : done_) {
      const std::string key = keyOf(done.edit);
      const PixelGrid grid = gridOf(done.edit);
      bool kept = converged && glyphIn(*converged, key) == grid;
      for (const Device& device : devices_) {
        for (const auto& version : device.history.kept) {
          kept = kept || (version.removed != RecordingHistory::Removed::here && glyphIn(version.document, key) == grid);
        }
      }
      for (const Deletion& deletion : deletions_)
        kept = kept || deletion.seen.count(done.edit) != 0 || (deletion.device == done.device && done.step < deletion.step);
      if (!kept) broken << "edit #" << done.edit << " by " << done.by << " is lost; ";
    }
    // The last deletion, when no edit was made that its device did not have and no other device
    // held a state of its own: the font is gone everywhere.
    if (!deletions_.empty() && converged) {
      const Deletion& last = deletions_.back();
      const std::set<int> deleted = editsIn(last.state);
      const bool contested = last.othersOwnState || std::any_of(attempted_.begin(), attempted_.end(), [&](const Edit& edit) {
                               return deleted.count(edit.edit) == 0 && !(edit.device == last.device && edit.step < last.step);
                             });
      if (!contested)
        broken << "the font deleted on device " << static_cast<char>('A' + last.device) << ", changed nowhere else, is back; ";
    }
    const std::string text = broken.str();
    if (text.empty()) return std::nullopt;
    return text;
  }

  test_support::ScratchFolder folder_{"kadrill-simulation"};
  const Schedule& schedule_;
  std::vector<Device> devices_;
  Carrier carrier_;
  Uuid fontId_;
  double now_ = startSeconds;
  struct Edit {
    int edit;
    std::string by;
    int device;
    std::size_t step;
  };
  std::vector<Edit> done_, attempted_;
  std::vector<Deletion> deletions_;
  std::ostringstream falseClaims_;
  std::vector<fs::path> smallDisks_;  // mounted, until the world goes
  std::size_t step_ = 0;              // the step under way (past the last: settling)
  bool unsettled_ = false;
};

// A schedule whose work runs on for ever (a task that posts itself again at once) never returns:
// after this long the process says which seed it was and ends.
constexpr unsigned scheduleSecondsAtMost = 60;
char hangNote[96];
void hung(int) {
  ::write(STDOUT_FILENO, hangNote, std::strlen(hangNote));
  ::_exit(3);
}

std::optional<std::string> runSchedule(const Schedule& schedule) {
  std::snprintf(hangNote, sizeof hangNote, "seed %llu fails: the work of a device never settled (no end in %u s)\n",
                static_cast<unsigned long long>(schedule.seed), scheduleSecondsAtMost);
  ::signal(SIGALRM, hung);
  ::alarm(scheduleSecondsAtMost);
  World world(schedule);
  auto failure = world.run();
  ::alarm(0);
  return failure;
}

// The fewest steps that still fail (delta debugging over the step list).
Schedule shorten(Schedule failing) {
  std::size_t parts = 2;
  while (failing.steps.size() >= 2) {
    const std::size_t size = failing.steps.size();
    const std::size_t chunk = (size + parts - 1) / parts;
    bool reduced = false;
    for (std::size_t start = 0; start < size; start += chunk) {
      Schedule candidate = failing;
      candidate.steps.erase(candidate.steps.begin() + static_cast<std::ptrdiff_t>(start),
                            candidate.steps.begin() + static_cast<std::ptrdiff_t>(std::min(size, start + chunk)));
      if (runSchedule(candidate)) {
        failing = std::move(candidate);
        parts = std::max<std::size_t>(parts - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      if (parts >= size) break;
      parts = std::min(size, parts * 2);
    }
  }
  if (failing.steps.size() == 1) {
    Schedule none = failing;
    none.steps.clear();
    if (runSchedule(none)) return none;
  }
  return failing;
}

void print(const Schedule& schedule, const std::string& failure) {
  std::cout << "seed " << schedule.seed << " fails: " << failure << "\n  clocks:";
  for (std::size_t device = 0; device < schedule.skews.size(); ++device)
    std::cout << " " << static_cast<char>('A' + device) << " " << schedule.skews[device] << "s";
  std::cout << "\n";
  for (const Step& step : schedule.steps) std::cout << "  " << describe(step) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  allowMounts();  // before any thread starts
  // The schedules make and remove thousands of small files: in memory, where the system offers it.
  if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
  QCoreApplication application(argc, argv);
  std::uint64_t first = 1;
  std::uint64_t count = 100;
  double seconds = 0;
  int stepCount = 40;
  bool shortened = true;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    auto value = [&] { return index + 1 < argc ? std::string(argv[++index]) : std::string("0"); };
    if (argument == "--first")
      first = std::stoull(value());
    else if (argument == "--count")
      count = std::stoull(value());
    else if (argument == "--seconds")
      seconds = std::stod(value());
    else if (argument == "--steps")
      stepCount = std::stoi(value());
    else if (argument == "--unshortened")
      shortened = false;
    else if (argument == "--without-disk-faults")
      diskFaults = false;
    else {
      std::cerr << "usage: sync_simulation [--first N] [--count N] [--seconds S] [--steps N] [--unshortened] [--without-disk-faults]\n";
      return 2;
    }
  }
  // Flushes to disk change nothing the simulation looks at, and cost most of its time.
  FileIO::setSyncCallForTesting([](int) { return 0; });
  FileIO::setStampCallForTesting(&laggingStamp);
  const auto began = std::chrono::steady_clock::now();
  std::uint64_t ran = 0, failed = 0;
  for (std::uint64_t seed = first; seconds > 0 || seed < first + count; ++seed) {
    if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >= seconds) break;
    const Schedule schedule = drawSchedule(seed, stepCount);
    ++ran;
    if (const auto failure = runSchedule(schedule)) {
      ++failed;
      if (!shortened) {
        std::cout << "seed " << seed << " fails: " << *failure << std::endl;
        continue;
      }
      const Schedule shortest = shorten(schedule);
      print(shortest, runSchedule(shortest).value_or(*failure));
      if (std::getenv("SYNC_SIMULATION_TRACE")) {
        tracingRun = true;
        runSchedule(shortest);
        tracingRun = false;
      }
      std::cout.flush();
    }
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << ran << " schedules from seed " << first << ", " << failed << " failed, in " << took << " s"
            << (mountsAllowed ? "" : " (no mounts allowed: the disk steps did nothing)") << "\n";
  return failed == 0 ? 0 : 1;
}
