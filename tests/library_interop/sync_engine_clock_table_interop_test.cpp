// A change is later than the state it changed, whatever the devices' clocks say and whether the
// app restarted before the change went up: two library stores, device A and device B, their sync
// folders mirrored by two Syncthing instances on 127.0.0.1. B renames a font, A takes that state,
// then A's app, `kadrill set` or the MCP server (real processes on A's library file) draws into
// it; B's clock is A's, two hours ahead or two hours behind, and A quits before its upload went out
// or not. On both devices the font ends with both changes, and no state of it was set aside as
// replaced by a newer copy from another device when the copy that replaced it was not newer (a
// state set aside is told, and told only so). The test prints the table it went through.
//
// Needs syncthing (Debian: syncthing).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../support/font_writers.h"
#include "syncthing_pair.h"

using namespace kadrill;
using namespace kadrill::test_support;
namespace fs = std::filesystem;

namespace {

double systemSeconds() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// What one device ended with for one cell of the table: "kept", or what went wrong.
std::string outcomeOn(const SyncedDevice& device, const std::vector<SyncNotice>& heard, const Uuid& id) {
  const auto font = device.font(id);
  if (!font) return "font gone";
  std::string outcome;
  auto add = [&](const std::string& fault) { outcome += (outcome.empty() ? "" : ", ") + fault; };
  if (!holdsTheDrawing(*font)) add("drawing lost");
  if (font->name != "Renamed on B") add("renaming lost");
  int replacedVersions = 0;
  for (const FontVersion& version : device.versions.versionsOf(id)) {
    if (!version.isNamed || version.note != "Before sync replaced it") continue;
    ++replacedVersions;
    // The drawing is the newest state there is: a copy that replaced it was older.
    if (const auto kept = device.versions.document(version); kept && holdsTheDrawing(*kept)) add("drawing set aside as replaced");
  }
  const auto told = std::count_if(heard.begin(), heard.end(), [&](const SyncNotice& notice) {
    return notice.id == id && (notice.kind == SyncNotice::Kind::replacedChange || notice.kind == SyncNotice::Kind::replacedUnordered);
  });
  if (told != replacedVersions)
    add(std::to_string(told) + " notices of a replaced change for " + std::to_string(replacedVersions) + " such versions");
  return outcome.empty() ? "kept" : outcome;
}

}  // namespace

TEST_F(SyncEngineInteropTest, AChangeIsLaterThanTheStateItChangedThroughSyncthingWhateverTheClocksAndRestarts) {
  // Each device does its work on its own scheduler, so that B's work alone runs on B's clock. A's
  // clock is the computer's, to the fraction, but in the stores it stands still while Syncthing
  // carries the files: every step of the app's falls in one second, as quick edits do. The tool and
  // the MCP server read the computer's clock, some seconds on by then.
  ManualScheduler schedulerA, schedulerB;
  double now = systemSeconds();
  double clockOfB = 0;  // how far the clock runs ahead of A's, while B works
  ScopedClock clock([&] { return Date{now + clockOfB}; });
  auto step = [&] { now += 0.1; };
  SyncedDevice a(schedulerA, root.path() / "home-a", pair.syncA), b(schedulerB, root.path() / "home-b", pair.syncB);
  driveUntilSettled(schedulerA);
  driveUntilSettled(schedulerB);
  ASSERT_EQ(a.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(b.store->cloudSyncStatus(), CloudSyncStatus::available);
  std::vector<SyncNotice> heardOnA, heardOnB;
  auto listen = [](SyncedDevice& device, std::vector<SyncNotice>& heard) {
    QObject::connect(device.store.get(), &FontStore::syncNoticesPosted,
                     [&heard](const std::vector<SyncNotice>& notices) { heard.insert(heard.end(), notices.begin(), notices.end()); });
  };
  listen(a, heardOnA);
  listen(b, heardOnB);
  auto pass = [](SyncedDevice& device) {
    device.store->refresh();
    driveUntilSettled(device.scheduler);
  };
  auto save = [](SyncedDevice& device) {
    device.scheduler.advance(FontStore::saveDelaySeconds);
    driveUntilSettled(device.scheduler);
  };

  // The cells of one clock and restart go side by side, a font each.
  struct Cell {
    ClockRestartWriter row;
    Uuid id;
    std::string onA, onB;
  };
  std::vector<Cell> cells;
  for (const ClockRestartWriter& row : clockRestartWriterTable()) cells.push_back({row, Uuid{}, "", ""});
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t first = 0; first < cells.size();) {
    std::vector<Cell*> group;
    for (std::size_t i = first;
         i < cells.size() && cells[i].row.clockOfB == cells[first].row.clockOfB && cells[i].row.restart == cells[first].row.restart; ++i)
      group.push_back(&cells[i]);
    first += group.size();
    const double skew = group.front()->row.clockOfB;
    SCOPED_TRACE("B's clock " + group.front()->row.clockText() + (group.front()->row.restart ? ", A restarts" : ""));
    auto onB = [&](const std::function<void()>& work) {
      clockOfB = skew;
      work();
      clockOfB = 0;
    };
    auto allAlike = [&](const std::function<bool(const Cell&)>& also) {
      return waitFor(
          [&] {
            return std::all_of(group.begin(), group.end(), [&](const Cell* cell) { return sameOnBoth(a, b, cell->id) && also(*cell); });
          },
          syncWaitSeconds);
    };

    // Made on A, taken by B.
    now = std::floor(systemSeconds()) + 0.05;
    for (Cell* cell : group) cell->id = a.store->createFont("Shared", 8, 11, 2).id;
    driveUntilSettled(schedulerA);
    ASSERT_TRUE(allAlike([&](const Cell& cell) { return fs::exists(b.recordFile(cell.id)); })) << "B never got the fonts" << pair.explain();
    onB([&] { pass(b); });
    for (const Cell* cell : group) ASSERT_TRUE(b.font(cell->id));

    // Renamed on B, on B's clock; A takes that state.
    step();
    onB([&] {
      for (const Cell* cell : group) {
        PixelFontDocument renamed = *b.font(cell->id);
        renamed.name = "Renamed on B";
        b.store->update(renamed);
      }
      save(b);
    });
    ASSERT_TRUE(allAlike([&](const Cell& cell) { return fileBytes(a.documentFile(cell.id)).find("Renamed on B") != std::string::npos; }))
        << "B's renaming never reached A" << pair.explain();
    pass(a);
    for (const Cell* cell : group) ASSERT_EQ(a.font(cell->id)->name, "Renamed on B");

    // Drawn on A by each writer; A quits before its upload went out, or not.
    step();
    for (const Cell* cell : group) {
      SCOPED_TRACE(cell->row.name());
      drawWith(cell->row.writer, *a.store, cell->id, a.libraryFile(cell->id), root.path());
      if (::testing::Test::HasFatalFailure()) return;
    }
    if (group.front()->row.restart) {
      a.restart();
      listen(a, heardOnA);
    }
    driveUntilSettled(schedulerA);
    save(a);

    // Each device takes what the other sent, until neither has more to send.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(allAlike([](const Cell&) { return true; })) << pair.explain();
      step();
      pass(a);
      ASSERT_TRUE(allAlike([](const Cell&) { return true; })) << pair.explain();
      step();
      onB([&] { pass(b); });
    }
    ASSERT_TRUE(allAlike([](const Cell&) { return true; })) << pair.explain();
    for (Cell* cell : group) {
      cell->onA = outcomeOn(a, heardOnA, cell->id);
      cell->onB = outcomeOn(b, heardOnB, cell->id);
      EXPECT_EQ(cell->onA, "kept") << cell->row.name() << ", on A";
      EXPECT_EQ(cell->onB, "kept") << cell->row.name() << ", on B";
    }
  }
  pair.checkSockets("at the end");

  // The table, for the record.
  std::cout << "B's clock   A restarts  writer          on A / on B  ("
            << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count() << " s)\n";
  for (const Cell& cell : cells)
    std::cout << std::left << std::setw(12) << cell.row.clockText() << std::setw(12) << (cell.row.restart ? "yes" : "no") << std::setw(16)
              << fontWriterName(cell.row.writer) << cell.onA << " / " << cell.onB << "\n";
}
