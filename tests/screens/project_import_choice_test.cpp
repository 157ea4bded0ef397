// The same-font question: its title and message, and what its three answers do to a real library
// with a real version store.

#include "screens/project_import_choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/file_contents.h"
#include "../support/library_with_history.h"
#include "../support/pinned_date_locale.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// Each answer is called as a static function on a question that pairs a library font with a
// changed copy under the same id. The fixture creates the font in the store and builds the
// question from it; the tests pass both the question's contents and the optional that holds it,
// and expect the optional to be empty afterwards. What an answer did is read from the store's
// fonts, the version history and the documents collected by the open callback. The three dates
// ascend, file before library before now, and the "earlier state" wording and the check of the new
// modification date rest on that order.
const Date fileDate = *ISO8601::parse("2026-03-05T14:07:00Z");
const Date libraryDate = *ISO8601::parse("2026-11-30T09:41:00Z");
const Date now = *ISO8601::parse("2026-12-13T03:30:00Z");

class ProjectImportChoiceTest : public test_support::LibraryWithHistoryTest {
 protected:
  // Dates read as in the texts below, on every machine.
  test_support::PinnedDateLocale pinnedDates;

  // The base class goes first because the font is created in its store.
  void SetUp() override {
    LibraryWithHistoryTest::SetUp();
    {
      // The clock holds only for this block, so the font is dated libraryDate and a test can set a
      // later clock of its own.
      ScopedClock clock(libraryDate);
      existing = store->createFont("Grotesk", 8, 11, 2);
    }
    // The font must be in its file before a test reads that file or arms a write failure; a save
    // still pending could take the failure meant for the version.
    store->flushPendingSaves();
    // The copy keeps the id and creation date. Name, width and modification date differ, so a test
    // can tell which side a stored value came from.
    incoming = existing;
    incoming.name = "Grotesk from the file";
    incoming.gridWidth = 10;
    incoming.modifiedAt = fileDate;
    pending = ProjectImportChoice{Uuid::random(), incoming, existing};
  }

  ProjectImportChoice::OpenFont recordOpen() {
    return [this](const PixelFontDocument& document) { opened.push_back(document); };
  }

  PixelFontDocument existing{"", 8, 11, 2};
  PixelFontDocument incoming{"", 8, 11, 2};
  ProjectImportChoice::Pending pending;
  std::vector<PixelFontDocument> opened;
};

}  // namespace

TEST_F(ProjectImportChoiceTest, TheQuestionNamesTheLibraryCopyAndGivesTheFileDateFirst) {
  // The title uses the library's name, not "Grotesk from the file".
  EXPECT_EQ(ProjectImportChoice::title(*pending), "Grotesk is already in your library");
  EXPECT_EQ(ProjectImportChoice::alertMessage(*pending),
            "This file is an earlier state of that font. Replacing keeps its version history \u2014 the current state is saved as a "
            "version first, so you can go back. Importing as a copy leaves it untouched and adds a second entry.\n\n"
            "File saved Mar 5, 2026, 2:07\u202FPM, library copy Nov 30, 2026, 9:41\u202FAM.");
  // Berlin is one hour ahead of UTC in early March, so 14:07 reads 15:07.
  EXPECT_EQ(formatMediumDateShortTime(fileDate, "de_DE", "Europe/Berlin"), "05.03.2026, 15:07");

  EXPECT_TRUE(ProjectImportChoice::isPresentedGetter(pending));
  // Setting true leaves the question as it is; only false clears it.
  ProjectImportChoice::isPresentedSetter(pending, true);
  EXPECT_TRUE(pending.has_value());
  ProjectImportChoice::isPresentedSetter(pending, false);  // Escape, or any other dismissal
  EXPECT_FALSE(pending.has_value());
  EXPECT_EQ(store->fonts().size(), 1u);
}

TEST_F(ProjectImportChoiceTest, ReplaceKeepsIdAndCreationDatesItNowAndSavesAVersionFirst) {
  ScopedClock clock(now);
  std::string reported;
  ProjectImportChoice::replace(*pending, pending, *store, recordOpen(), [&](const std::string& text) { reported = text; });

  EXPECT_FALSE(pending.has_value());
  EXPECT_TRUE(reported.empty());
  ASSERT_EQ(store->fonts().size(), 1u);
  const PixelFontDocument& stored = store->fonts()[0];
  EXPECT_EQ(stored.id, existing.id);
  EXPECT_EQ(stored.createdAt, existing.createdAt);
  EXPECT_EQ(stored.modifiedAt, now);
  EXPECT_EQ(stored.name, "Grotesk from the file");
  EXPECT_EQ(stored.gridWidth, 10);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], stored);
  // The history is keyed by font id, which the replacement keeps, so the old state is found under
  // the same key.
  const auto& versions = history->versions().at(existing.id);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].note, "Before replacing from file");
  EXPECT_NE(test_support::fileText(history->indexFile()).find("Before replacing from file"), std::string::npos);
  // The snapshot holds the name from before the replacement, which proves the order: version
  // first, then the new contents.
  EXPECT_EQ(history->document(versions[0])->name, "Grotesk");
}

TEST_F(ProjectImportChoiceTest, ReplaceWhoseVersionCannotBeWrittenChangesNothingAndSaysSo) {
  const fs::path fontFile = store->directory() / (existing.id.string() + ".json");
  const std::string before = test_support::fileText(fontFile);
  std::string reported;
  // Armed after the file's text was read and directly before the call, so the failure meets the
  // first write of the replacement.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::create);  // the version's snapshot
  ProjectImportChoice::replace(*pending, pending, *store, recordOpen(), [&](const std::string& text) { reported = text; });

  EXPECT_FALSE(pending.has_value());
  EXPECT_EQ(reported, "The current state could not be saved, so nothing was replaced.");
  ASSERT_EQ(store->fonts().size(), 1u);
  EXPECT_EQ(store->fonts()[0], existing);
  EXPECT_EQ(test_support::fileText(fontFile), before);
  EXPECT_TRUE(opened.empty());
  // Counted by key because a font without versions has no entry here.
  EXPECT_EQ(history->versions().count(existing.id), 0u);
}

TEST_F(ProjectImportChoiceTest, ImportAsCopyAddsAUniquelyNamedFontAndAReplaceOfADeletedCopyImports) {
  // The same name as the library font forces a new one: "Grotesk" is taken, so the copy becomes
  // "Grotesk 2".
  pending->incoming.name = "Grotesk";
  ProjectImportChoice::importAsCopy(*pending, pending, *store, recordOpen());
  EXPECT_FALSE(pending.has_value());
  ASSERT_EQ(store->fonts().size(), 2u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "Grotesk 2");
  EXPECT_NE(opened[0].id, existing.id);
  EXPECT_EQ(*store->fontWithID(existing.id), existing);  // the library's copy is left alone

  // The library's copy is deleted while the question is up: Replace imports.
  pending = ProjectImportChoice{Uuid::random(), incoming, existing};
  // The question still holds its own copy of the deleted font, so the answer has to look in the
  // store to notice the deletion.
  store->deleteFont(existing);
  ProjectImportChoice::replace(*pending, pending, *store, recordOpen(), {});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[1].id, existing.id);
  EXPECT_EQ(opened[1].name, "Grotesk from the file");
  // Two fonts, one deleted and one imported: 2 - 1 + 1 = 2.
  EXPECT_EQ(store->fonts().size(), 2u);

  pending = ProjectImportChoice{Uuid::random(), incoming, existing};
  ProjectImportChoice::cancel(pending);
  EXPECT_FALSE(pending.has_value());
  EXPECT_EQ(store->fonts().size(), 2u);
}
