// The version history's operations on a real library and version store in a temporary folder:
// what a save, a restore and a delete leave in the font, the list and the files, and what the
// preview reads from a version.

#include "screens/version_history/version_history_model.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/tool_info.h"
#include "model/document_file.h"
#include "platform/file_io.h"
#include "version_history_fixture.h"

using namespace kadrill;
using test_support::toolInfo;
namespace fs = std::filesystem;

namespace {

struct VersionHistoryModelTest : ::testing::Test {
  test_support::VersionHistoryWorld world;
  VersionHistoryModel model{world.binding(), *world.history, *world.store};

  const FontVersion& newest() const { return model.versions().front(); }
};

TEST_F(VersionHistoryModelTest, ASavedNoteIsTrimmedAndEmptiesTheFieldABlankNoteLeavesTheSummaryAsTitle) {
  struct Case {
    std::string typed;
    std::string stored;
    std::string title;
  };
  // The first version of a font is "First version"; the same state again is "No change".
  for (const Case& c : {Case{"  Before the bold experiment\n", "Before the bold experiment", "Before the bold experiment"},
                        Case{"   \n  ", "", "No change"}, Case{"", "", "No change"}}) {
    SCOPED_TRACE(c.typed);
    const std::size_t before = model.versions().size();
    model.setNote(c.typed);
    model.saveVersion();
    ASSERT_EQ(model.versions().size(), before + 1);
    EXPECT_EQ(newest().note, c.stored);
    EXPECT_TRUE(newest().isNamed);
    EXPECT_EQ(VersionHistoryModel::versionTitle(newest()), c.title);
    // The summary stands under the title only when a note took its place.
    EXPECT_EQ(VersionHistoryModel::summaryLine(newest()).has_value(), !c.stored.empty());
    EXPECT_EQ(model.note(), "");
  }
  EXPECT_EQ(model.versions().back().summary, "First version");
}

TEST_F(VersionHistoryModelTest, ARestoreRecordsTheCurrentStateFirstAndGivesTheFontTheSnapshotUnderItsOwnIdentity) {
  world.draw("A", 1, 1);
  // A snapshot carries the dates it had (here those of a copy made elsewhere); the font keeps its own.
  PixelFontDocument elsewhere = world.font();
  elsewhere.createdAt = Date{world.start - 86400};
  elsewhere.modifiedAt = Date{world.start - 3600};
  const FontVersion justA = *world.history->saveNamedVersion(elsewhere, "Just A");
  world.draw("B", 2, 2);
  world.draw("B", 3, 3);
  const PixelFontDocument beforeRestore = world.font();
  ASSERT_FALSE(beforeRestore.glyph("B").isEmpty());
  const std::size_t count = model.versions().size();

  world.now += 3600;
  model.setPendingRestore(justA);
  model.confirmRestore();
  world.finishBackgroundWrites();

  EXPECT_FALSE(model.pendingRestore());
  EXPECT_FALSE(model.failureMessage());
  // One version more: the named one of the state before; the restore itself records none.
  ASSERT_EQ(model.versions().size(), count + 1);
  EXPECT_EQ(newest().note, "Before restoring");
  EXPECT_TRUE(newest().isNamed);
  EXPECT_EQ(world.history->document(newest()), beforeRestore);

  const PixelFontDocument restored = world.font();
  const PixelFontDocument snapshot = *world.history->document(justA);
  EXPECT_EQ(restored.glyphs, snapshot.glyphs);
  EXPECT_TRUE(restored.glyph("B").isEmpty());
  EXPECT_EQ(restored.id, beforeRestore.id);
  EXPECT_EQ(restored.createdAt, beforeRestore.createdAt);
  EXPECT_EQ(restored.modifiedAt, Date{world.now});

  // The library file holds the same, for this program and for the command-line tool.
  world.store->flushPendingSaves();
  const fs::path file = world.store->directory() / (world.fontID.string() + ".json");
  EXPECT_EQ(DocumentFile::decode(FileIO::readFile(file), "font"), restored);
  const std::string info = toolInfo(file);
  EXPECT_EQ(info, toolInfo(world.history->snapshotFile(justA)));
  EXPECT_NE(info.find("Probe"), std::string::npos) << info;

  // The restore can itself be undone.
  world.now += 3600;
  ASSERT_EQ(model.restoreVersion(newest()), VersionHistoryModel::RestoreOutcome::restored);
  EXPECT_EQ(world.font().glyphs, beforeRestore.glyphs);
}

TEST_F(VersionHistoryModelTest, AVersionWhoseSnapshotIsGoneRestoresNothingRecordsNothingAndSaysWhy) {
  world.draw("A", 1, 1);
  model.saveVersion();
  const FontVersion older = newest();
  world.draw("B", 2, 2);
  model.saveVersion();  // the newest version's document is the one the store keeps in memory
  fs::remove(world.history->snapshotFile(older));
  const PixelFontDocument before = world.font();
  const std::size_t count = model.versions().size();

  model.setPendingRestore(older);
  model.confirmRestore();

  EXPECT_EQ(world.font(), before);
  EXPECT_EQ(model.versions().size(), count);
  ASSERT_TRUE(model.failureMessage());
  EXPECT_EQ(*model.failureMessage(), "This version could not be read, so nothing was restored.");
  EXPECT_NE(model.failureReason().find("No such file"), std::string::npos) << model.failureReason();
  EXPECT_FALSE(model.pendingRestore());
}

TEST_F(VersionHistoryModelTest, WhenTheStateBeforeCannotBeSavedNothingIsRestoredAndTheAlertSaysSo) {
  world.draw("A", 1, 1);
  model.saveVersion();
  const FontVersion justA = newest();
  world.draw("B", 2, 2);
  const PixelFontDocument before = world.font();
  const std::size_t count = model.versions().size();

  for (FileIO::FailureStep step : {FileIO::FailureStep::write, FileIO::FailureStep::rename}) {
    world.now += 3600;
    FileIO::failNextWriteForTesting(step);
    model.setPendingRestore(justA);
    model.confirmRestore();

    EXPECT_EQ(world.font(), before);
    EXPECT_EQ(model.versions().size(), count);
    EXPECT_FALSE(model.pendingRestore());
    ASSERT_TRUE(model.failureMessage());
    EXPECT_EQ(*model.failureMessage(), "The current state could not be saved, so nothing was restored.");
    model.dismissFailure();
    EXPECT_FALSE(model.failureMessage());
  }
  world.store->flushPendingSaves();
  const fs::path file = world.store->directory() / (world.fontID.string() + ".json");
  EXPECT_FALSE(DocumentFile::decode(FileIO::readFile(file), "font").glyph("B").isEmpty());
}

// A file system that takes no more bytes, as a full disk: writes past the limit fail with EFBIG
// (the signal that would end the process is ignored while the limit holds).
class FullFileSystem {
 public:
  FullFileSystem() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved_;
    tight.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FullFileSystem() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int) = nullptr;
};

TEST_F(VersionHistoryModelTest, OnAFullFileSystemSaveAndRestoreSayWhyAndTheNoteStays) {
  world.draw("A", 1, 1);
  model.saveVersion();
  const FontVersion justA = newest();
  world.draw("B", 2, 2);
  const PixelFontDocument before = world.font();
  const std::size_t count = model.versions().size();

  {
    FullFileSystem full;
    model.setNote("Bolder stems");
    model.saveVersion();
  }
  EXPECT_EQ(model.versions().size(), count);
  EXPECT_EQ(model.note(), "Bolder stems");  // typed again by nobody
  ASSERT_TRUE(model.failureMessage());
  EXPECT_EQ(model.failureTitle(), "Save version");
  EXPECT_EQ(*model.failureMessage(), "The version could not be saved.");
  EXPECT_NE(model.failureReason().find("too large"), std::string::npos) << model.failureReason();
  model.dismissFailure();

  world.now += 3600;
  {
    FullFileSystem full;
    model.setPendingRestore(justA);
    model.confirmRestore();
  }
  EXPECT_EQ(world.font(), before);
  EXPECT_EQ(model.versions().size(), count);
  ASSERT_TRUE(model.failureMessage());
  EXPECT_EQ(*model.failureMessage(), "The current state could not be saved, so nothing was restored.");
  EXPECT_NE(model.failureReason().find("too large"), std::string::npos) << model.failureReason();
  model.dismissFailure();

  // Room again: the note is saved as it stood.
  model.saveVersion();
  EXPECT_EQ(newest().note, "Bolder stems");
  EXPECT_EQ(model.note(), "");
}

// ---- in the background, as the application runs them

TEST_F(VersionHistoryModelTest, InTheBackgroundASaveIsRecordedWhenItsSnapshotIsWrittenAndEmptiesTheNoteUnlessRetyped) {
  model.setBackgroundWork(true);
  world.draw("A", 1, 1);
  struct Case {
    std::string typedMeanwhile;  // empty: nothing typed while the version was written
    std::string noteAfter;
  };
  for (const Case& c : {Case{"", ""}, Case{"Second thoughts", "Second thoughts"}}) {
    SCOPED_TRACE(c.typedMeanwhile);
    const std::size_t before = model.versions().size();
    model.setNote("Bolder stems");
    model.saveVersion();
    // Nothing is listed or written until the background work is done.
    EXPECT_EQ(model.versions().size(), before);
    EXPECT_EQ(model.note(), "Bolder stems");
    if (!c.typedMeanwhile.empty()) model.setNote(c.typedMeanwhile);
    world.finishBackgroundWrites();
    ASSERT_EQ(model.versions().size(), before + 1);
    EXPECT_EQ(newest().note, "Bolder stems");
    EXPECT_TRUE(newest().isNamed);
    EXPECT_EQ(world.history->document(newest()), world.font());
    EXPECT_TRUE(fs::is_regular_file(world.history->snapshotFile(newest())));
    EXPECT_EQ(model.note(), c.noteAfter);
    EXPECT_FALSE(model.failureMessage());
  }
  // The summary compares with the version before, as a save on the main thread does.
  EXPECT_EQ(newest().summary, "No change");
  EXPECT_NE(model.versions().back().summary, "No change");
}

TEST_F(VersionHistoryModelTest, InTheBackgroundAFailedSaveOrRestoreSaysWhyAndChangesNothing) {
  model.setBackgroundWork(true);
  world.draw("A", 1, 1);
  model.saveVersion();
  world.finishBackgroundWrites();
  const FontVersion justA = newest();
  world.draw("B", 2, 2);
  model.saveVersion();  // the newest version's document is the one the store keeps in memory
  world.finishBackgroundWrites();
  const FontVersion older = model.versions().back();
  const PixelFontDocument before = world.font();
  const std::size_t count = model.versions().size();

  struct Case {
    std::string what;
    std::function<void()> act;
    bool fullDisk;
    std::string title;
    std::string message;
    std::string reason;
  };
  const Case cases[] = {
      {"save on a full disk",
       [&] {
         model.setNote("Bolder stems");
         model.saveVersion();
       },
       true, "Save version", "The version could not be saved.", "too large"},
      {"restore on a full disk",
       [&] {
         model.setPendingRestore(justA);
         model.confirmRestore();
       },
       true, "Restore this version?", "The current state could not be saved, so nothing was restored.", "too large"},
      {"restore of a snapshot that is gone",
       [&] {
         fs::remove(world.history->snapshotFile(older));
         model.setPendingRestore(older);
         model.confirmRestore();
       },
       false, "Restore this version?", "This version could not be read, so nothing was restored.", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.now += 3600;
    c.act();
    EXPECT_FALSE(model.failureMessage());  // nothing is known before the work is done
    {
      std::optional<FullFileSystem> full;
      if (c.fullDisk) full.emplace();
      world.finishBackgroundWrites();
    }
    EXPECT_EQ(world.font(), before);
    EXPECT_EQ(model.versions().size(), count);
    EXPECT_FALSE(model.pendingRestore());
    ASSERT_TRUE(model.failureMessage());
    EXPECT_EQ(model.failureTitle(), c.title);
    EXPECT_EQ(*model.failureMessage(), c.message);
    EXPECT_NE(model.failureReason().find(c.reason), std::string::npos) << model.failureReason();
    model.dismissFailure();
  }
  EXPECT_EQ(model.note(), "Bolder stems");  // the note of the failed save stays in its field
}

TEST_F(VersionHistoryModelTest, InTheBackgroundARestoreReplacesTheFontOnceTheStateBeforeIsOnDiskKeepingAnEditMadeMeanwhile) {
  model.setBackgroundWork(true);
  world.draw("A", 1, 1);
  model.saveVersion();
  world.finishBackgroundWrites();
  const FontVersion justA = newest();
  const PixelFontDocument snapshot = world.font();
  world.draw("B", 2, 2);
  const std::size_t count = model.versions().size();

  world.now += 3600;
  model.setPendingRestore(justA);
  model.confirmRestore();
  EXPECT_FALSE(model.pendingRestore());
  EXPECT_FALSE(world.font().glyph("B").isEmpty());  // not yet
  // An edit lands while the state before is being written.
  world.now += 60;
  PixelFontDocument edited = world.font();
  PixelGrid c = edited.glyph("C");
  c.setInk(true, 3, 3);
  edited.setGlyph(c, "C");
  world.store->update(edited);
  const PixelFontDocument beforeRestore = world.font();
  world.finishBackgroundWrites();

  EXPECT_FALSE(model.failureMessage());
  EXPECT_EQ(world.font().glyphs, snapshot.glyphs);
  EXPECT_EQ(world.font().id, world.fontID);
  // The state the restore replaced is the newest version, edit included.
  ASSERT_GE(model.versions().size(), count + 2);
  EXPECT_EQ(newest().note, "Before restoring");
  EXPECT_EQ(world.history->document(newest())->glyphs, beforeRestore.glyphs);
}

TEST_F(VersionHistoryModelTest, InTheBackgroundWhatComesBackAfterTheModelIsGoneIsDropped) {
  world.draw("A", 1, 1);  // its first, automatic version is on disk only
  world.history->saveNamedVersion(world.font(), "Just A");
  const FontVersion first = world.history->versionsOf(world.fontID).back();
  ASSERT_FALSE(world.history->cachedDocuments().contains(first.id));
  world.draw("B", 2, 2);
  const PixelFontDocument before = world.font();
  const std::size_t count = world.history->versionsOf(world.fontID).size();
  {
    VersionHistoryModel gone(world.binding(), *world.history, *world.store);
    gone.setBackgroundWork(true);
    gone.setNote("Left behind");
    gone.saveVersion();
    gone.restoreInBackground(first);
  }
  world.finishBackgroundWrites();
  // The store records the version whose snapshot was written; the restore, whose snapshot came
  // back after the model was gone, goes no further.
  const std::vector<FontVersion>& versions = world.history->versionsOf(world.fontID);
  ASSERT_EQ(versions.size(), count + 1);
  EXPECT_EQ(versions.front().note, "Left behind");
  EXPECT_EQ(world.font(), before);
}

TEST(VersionStoreInBackground, ANamedVersionOfAFontWhoseVersionsAreRemovedMeanwhileLeavesNoFile) {
  test_support::VersionHistoryWorld world;
  std::vector<std::optional<FontVersion>> reported;
  world.history->saveNamedVersionInBackground(
      world.font(), "Late", [&](std::optional<FontVersion> version, std::string) { reported.push_back(std::move(version)); });
  world.history->removeVersions(world.fontID);
  world.finishBackgroundWrites();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_FALSE(reported[0]);
  EXPECT_TRUE(world.history->versionsOf(world.fontID).empty());
  EXPECT_FALSE(fs::exists(world.history->fontFolder(world.fontID)));

  // A store that is gone reports nothing.
  world.history->saveNamedVersionInBackground(
      world.font(), "Later", [&](std::optional<FontVersion> version, std::string) { reported.push_back(std::move(version)); });
  world.history.reset();
  world.store->setHistory(nullptr);
  world.finishBackgroundWrites();
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(VersionHistoryModelTest, DeletingActsAtOnceUntilNoVersionIsLeft) {
  model.saveVersion();
  world.draw("A", 1, 1);
  model.saveVersion();
  ASSERT_EQ(model.versions().size(), 2u);
  const FontVersion first = model.versions().back();
  model.setPreview(first);
  model.deleteVersion(first);
  EXPECT_EQ(model.versions().size(), 1u);
  EXPECT_FALSE(fs::exists(world.history->snapshotFile(first)));
  EXPECT_FALSE(model.preview());  // a preview of a version that is gone closes
  model.deleteVersion(model.versions().front());
  EXPECT_TRUE(model.versions().empty());
}

TEST_F(VersionHistoryModelTest, TheStateCallsBackOnlyOnChanges) {
  int changes = 0;
  model.setOnChange([&] { ++changes; });
  model.setNote("x");
  model.setNote("x");
  model.saveVersion();  // empties the note
  model.setPreview(newest());
  model.setPreview(newest());
  model.setPendingRestore(newest());
  model.cancelRestore();
  EXPECT_EQ(changes, 5);
}

TEST(VersionDates, MediumDateAndShortTimeInThePinnedLocaleAndZone) {
  const Date date{test_support::VersionHistoryWorld::start};  // 2026-12-13T02:15:00Z
  struct Case {
    DateLocale where;
    std::string text;
  };
  // Each twice, and one locale in two zones: the formatters made once are kept per locale and zone.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c :
         {Case{{"en_US", "America/New_York"}, "Dec 12, 2026, 9:15\u202FPM"}, Case{{"en_US", "UTC"}, "Dec 13, 2026, 2:15\u202FAM"},
          Case{{"de_DE", "Europe/Berlin"}, "13.12.2026, 03:15"}, Case{{"en_GB", "UTC"}, "13 Dec 2026, 02:15"}}) {
      EXPECT_EQ(c.where.format(date), c.text) << c.where.locale << " " << c.where.zone;
    }
  }
}

// ---- the preview

PixelGrid inked(std::int64_t x, std::int64_t y) {
  PixelGrid grid(8, 11);
  grid.setInk(true, x, y);
  return grid;
}

TEST(VersionPreviewCount, CountsUprightGlyphsOfOneScalarThatAreDrawn) {
  PixelFontDocument document("Count", 8, 11, 2);
  PixelGrid pathsOnly(8, 11);
  pathsOnly.paths.push_back(*GlyphPath::normalized(8, 11, {{0, 0}, {4, 4}}, false, false));
  PixelGrid otherSize(5, 5);
  otherSize.setInk(true, 0, 0);
  PixelGrid inkOutsideWidth(4, 11);
  inkOutsideWidth.rows[3] = std::uint64_t{1} << 6;  // beyond the grid's 4 columns: not drawn

  struct Case {
    std::string key;
    PixelGrid grid;
    bool counted;
  };
  const Case cases[] = {
      {"A", inked(1, 1), true},        {"e\u0301", inked(2, 2), true},                          // decomposed, one scalar once composed
      {"g\u0308", inked(3, 3), false},                                                          // no composed form: two scalars
      {"ab", inked(3, 3), false},      {"P", pathsOnly, true},         {"Q", otherSize, true},  // another size still counts
      {"E", PixelGrid(8, 11), false},  {"W", inkOutsideWidth, false},
  };
  std::size_t expected = 0;
  for (const Case& c : cases) {
    document.glyphs[c.key] = c.grid;
    if (c.counted) ++expected;
    EXPECT_EQ(document.drawnGlyphCount(), expected) << c.key;
  }
  document.italicGlyphs["I"] = inked(1, 1);
  EXPECT_EQ(document.drawnGlyphCount(), expected);
  EXPECT_EQ(VersionPreviewContent::gridSizeText(document), "8\u00D711");
}

TEST_F(VersionHistoryModelTest, ThePreviewShowsTheSnapshotOrSaysItIsUnreadable) {
  world.draw("H", 1, 1);
  world.draw("a", 1, 1);
  model.saveVersion();
  const FontVersion older = newest();
  world.draw("m", 1, 1);
  model.setNote("Three letters");
  model.saveVersion();
  const DateLocale berlin{"de_DE", "Europe/Berlin"};

  // Without a note, the summary is the title and the text.
  const VersionPreviewContent content = VersionPreviewContent::make(older, *world.history, berlin);
  ASSERT_TRUE(content.snapshot);
  EXPECT_EQ(content.title, older.summary);
  EXPECT_EQ(content.summary, older.summary);
  EXPECT_EQ(content.glyphsText, "2");
  EXPECT_EQ(content.gridText, "8\u00D711");
  EXPECT_EQ(content.savedText, berlin.format(older.date));
  EXPECT_EQ(content.proofText, content.snapshot->drawableText("Hamburgefonts 123"));
  EXPECT_EQ(VersionPreviewContent::make(newest(), *world.history, berlin).title, "Three letters");

  // The older version's document was never read, so it is not in memory.
  fs::remove(world.history->snapshotFile(older));
  const VersionPreviewContent unreadable = VersionPreviewContent::make(older, *world.history, berlin);
  EXPECT_FALSE(unreadable.snapshot);
  EXPECT_EQ(unreadable.title, older.summary);
}

}  // namespace
