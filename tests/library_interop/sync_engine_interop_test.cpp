// Two devices through a real sync engine: Debian's Syncthing mirrors the sync folders of two
// library stores on this machine, every address 127.0.0.1. A font made on one device arrives on
// the other, an edit comes back, edits made on both while they are apart leave the losing state as
// a version, a font deleted while they are apart stays deleted, a deletion waiting across a restart
// removes no change it never saw, and a document cut in half is made whole again.
//
// The test reads the instances' sockets and fails if either has one off 127.0.0.1.
//
// Needs syncthing (Debian: syncthing).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../support/font_writers.h"
#include "library/document_file_coding.h"
#include "platform/file_io.h"
#include "syncthing_pair.h"

using namespace kadrill;
using namespace kadrill::test_support;
namespace fs = std::filesystem;

namespace {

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

// Renames the font on the device and lets its save run.
void renameAndSave(SyncedDevice& device, const Uuid& id, const std::string& name) {
  PixelFontDocument edited = *device.font(id);
  edited.name = name;
  device.store->update(edited);
  device.scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(device.scheduler);
}

bool anyConflictFile(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().find(".sync-conflict-") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(SyncEngineInteropTest, TwoLibrariesThroughSyncthingKeepEveryEditAndDeletion) {
  const fs::path &syncA = pair.syncA, &syncB = pair.syncB;
  SyncthingInstance &engineA = pair.engineA, &engineB = pair.engineB;
  auto explain = [&] { return pair.explain(); };
  auto checkSockets = [&](const char* when) { pair.checkSockets(when); };

  ManualScheduler scheduler;
  // Dates to the fraction, as a real clock gives them.
  double now = std::floor(Clock::now().secondsSince1970) + 0.25;
  ScopedClock clock([&] { return Date{now}; });
  SyncedDevice a(scheduler, root.path() / "home-a", syncA), b(scheduler, root.path() / "home-b", syncB);
  driveUntilSettled(scheduler);
  ASSERT_EQ(a.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(b.store->cloudSyncStatus(), CloudSyncStatus::available);
  auto pass = [&](SyncedDevice& device) {
    device.store->refresh();
    driveUntilSettled(scheduler);
  };
  auto rename = [&](SyncedDevice& device, const Uuid& id, const std::string& name) {
    now += 10;
    renameAndSave(device, id, name);
  };

  // Made on A, it arrives on B.
  const Uuid id = a.store->createFont("Travelling", 8, 11, 2).id;
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
    driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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
  driveUntilSettled(scheduler);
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

// A font's library file written without a count (by an older build, or another program) and then
// changed by `kadrill set` while the app is closed: once the app starts again, the change reaches
// the other device, and neither device keeps the state it had as replaced by a newer copy, or
// hears of one.
TEST_F(SyncEngineInteropTest, AToolChangeOfAFileWithoutACountWhileTheAppIsClosedReachesTheOtherDevice) {
  ManualScheduler scheduler;
  double now = std::floor(Clock::now().secondsSince1970) + 0.25;
  ScopedClock clock([&] { return Date{now}; });
  SyncedDevice a(scheduler, root.path() / "home-a", pair.syncA), b(scheduler, root.path() / "home-b", pair.syncB);
  driveUntilSettled(scheduler);
  ASSERT_EQ(a.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(b.store->cloudSyncStatus(), CloudSyncStatus::available);
  std::vector<SyncNotice> heard;
  auto listen = [&heard](SyncedDevice& device) {
    QObject::connect(device.store.get(), &FontStore::syncNoticesPosted,
                     [&heard](const std::vector<SyncNotice>& notices) { heard.insert(heard.end(), notices.begin(), notices.end()); });
  };
  listen(a);
  listen(b);
  auto pass = [&](SyncedDevice& device) {
    device.store->refresh();
    driveUntilSettled(scheduler);
  };
  auto folderHolds = [&](const Uuid& id, const std::function<bool(const PixelFontDocument&)>& what) {
    return waitFor(
        [&] {
          if (!sameOnBoth(a, b, id)) return false;
          try {
            return what(DocumentFileCoding::shared().decode(fileBytes(b.documentFile(id)), "f"));
          } catch (const std::exception&) {
            return false;
          }
        },
        syncWaitSeconds);
  };

  // Made on A, renamed on each device in turn: every device has counted several changes.
  const Uuid id = a.store->createFont("Counted", 8, 11, 2).id;
  driveUntilSettled(scheduler);
  ASSERT_TRUE(folderHolds(id, [](const PixelFontDocument&) { return true; })) << "the new font never reached B" << pair.explain();
  pass(b);
  for (int edit = 1; edit <= 4; ++edit) {
    SyncedDevice& editor = edit % 2 ? b : a;
    SyncedDevice& other = edit % 2 ? a : b;
    const std::string name = "Counted " + std::to_string(edit);
    now += 10;
    renameAndSave(editor, id, name);
    ASSERT_TRUE(folderHolds(id, [&](const PixelFontDocument& held) { return held.name == name; })) << pair.explain();
    pass(other);
    ASSERT_EQ(other.font(id)->name, name);
  }
  ASSERT_GE(a.font(id)->revision, 4);

  // A quits; its file is written again without a count, then `kadrill set` draws into it.
  a.store.reset();
  PixelFontDocument uncounted = DocumentFileCoding::shared().decode(fileBytes(a.libraryFile(id)), "f");
  uncounted.revision = 0;
  FileIO::writeAtomically(a.libraryFile(id), DocumentFileCoding::shared().encode(uncounted));
  drawOutsideTheApp(FontWriter::tool, a.libraryFile(id), root.path());
  ASSERT_FALSE(HasFatalFailure());
  now += 10;
  a.start();
  listen(a);
  driveUntilSettled(scheduler);
  ASSERT_TRUE(folderHolds(id, [](const PixelFontDocument& held) { return holdsTheDrawing(held); }))
      << "the drawing never reached B's folder" << pair.explain();
  pass(b);
  for (int round = 0; round < 2; ++round) {
    now += 10;
    pass(a);
    pass(b);
    ASSERT_TRUE(waitFor([&] { return sameOnBoth(a, b, id); }, syncWaitSeconds)) << pair.explain();
  }
  for (SyncedDevice* device : {&a, &b}) {
    ASSERT_TRUE(device->font(id));
    EXPECT_TRUE(holdsTheDrawing(*device->font(id)));
    EXPECT_EQ(device->font(id)->name, "Counted 4");
    EXPECT_TRUE(device->namedVersions(id).empty());
  }
  EXPECT_TRUE(heard.empty());
  pair.checkSockets("at the end");
}
