// Project files in and out of a real library: the import road with its same-font dialog and its
// "Import failed" alert, and the export through the save dialog with its "Export failed" alert.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/file_contents.h"
#include "../support/library_with_history.h"
#include "../support/pinned_date_locale.h"
#include "app/project_transfer_alerts.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

// The moment libraryFont sets the clock to. A font changed later by an import is recognised by a
// modification date after it.
const Date exportedDate = *ISO8601::parse("2026-06-01T12:00:00Z");

// Compares the whole text, so "Import" would not find "Import as Copy". Returns null when no
// button matches; the tests click the result directly and so need the exact title.
QPushButton* buttonTitled(QMessageBox* box, const QString& title) {
  for (QAbstractButton* button : box->buttons())
    if (button->text() == title) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

// Runs the import and export alerts against the store, history and folder of the base fixture. The
// dialogs do not block: a test triggers one, fetches it from alerts, presses a button and
// processes events before looking at the result.
class ProjectTransferTest : public test_support::LibraryWithHistoryTest {
 protected:
  // Dates read as in the texts below, on every machine.
  test_support::PinnedDateLocale pinnedDates;

  void SetUp() override {
    LibraryWithHistoryTest::SetUp();
    window.resize(800, 600);
    window.show();
    alerts = new ProjectTransferAlerts(*store, &window);
    // Stands in for opening the font in an editor: each document handed over is recorded, so the
    // tests can count and inspect what was opened.
    alerts->transfer().setOpenFont([this](const PixelFontDocument& document) { opened.push_back(document); });
  }
  void TearDown() override {
    LibraryWithHistoryTest::TearDown();
    // Runs before the fixture's members are destroyed, so alerts goes before the window it was
    // given. A test may delete alerts early if it sets the pointer to null, since deleting null
    // does nothing.
    delete alerts;
  }

  // A font of the library, exported through the save dialog into the test folder.
  fs::path exportFont(const PixelFontDocument& font, const std::string& fileName) {
    alerts->exportProject(font);
    QFileDialog* dialog = alerts->saveDialog();
    // EXPECT with an explicit return, because ASSERT can only be used in functions returning void.
    // The caller then gets an empty path.
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return {};
    const fs::path destination = folder.path() / fileName;
    dialog->selectFile(QString::fromStdString(destination.string()));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own handling still runs.
    static_cast<QDialog*>(dialog)->accept();
    QApplication::processEvents();
    return destination;
  }
  // Creates the font with the clock held at exportedDate and writes it to disk. The copy returned
  // is read back from the store, so later equality checks compare with what the store really
  // holds.
  PixelFontDocument libraryFont(const std::string& name) {
    ScopedClock clock(exportedDate);
    PixelFontDocument font = store->createFont(name, 5, 7, 1);
    store->flushPendingSaves();
    return *store->fontWithID(font.id);
  }
  // Empty when no alert is open, so a missing alert shows up as a failed text comparison and not
  // as a crash.
  QString errorText() const { return alerts->errorAlert() ? alerts->errorAlert()->informativeText() : QString(); }
  QString errorTitle() const { return alerts->errorAlert() ? alerts->errorAlert()->text() : QString(); }
  // Does nothing without an alert. Processing events afterwards lets the closing take effect
  // before the next check.
  void dismissError() {
    if (QMessageBox* box = alerts->errorAlert()) buttonTitled(box, QStringLiteral("OK"))->click();
    QApplication::processEvents();
  }

  QWidget window;
  ProjectTransferAlerts* alerts = nullptr;
  // Grows over a whole test and is never cleared, so the expected sizes are running totals.
  std::vector<PixelFontDocument> opened;
};

// Follows one font out and back: a cancelled export, a real one, the file read by the command-line
// tool, and then each answer to the same-font question. The answers that change nothing come
// first, so the library can still be compared with the original font.
TEST_F(ProjectTransferTest, AnExportedFileIsSortedKeyJSONThatTheToolReadsAndComesBackThroughTheSameFontDialog) {
  const PixelFontDocument font = libraryFont("Grotesk");
  alerts->exportProject(font);
  ASSERT_NE(alerts->saveDialog(), nullptr);
  EXPECT_EQ(alerts->saveDialog()->defaultSuffix(), QStringLiteral("kadrill"));
  EXPECT_EQ(alerts->transfer().exportedProjectName(), "Grotesk");
  alerts->saveDialog()->reject();
  QApplication::processEvents();
  EXPECT_FALSE(alerts->transfer().exportedProject().has_value());  // cancelled: nothing pending, nothing said
  EXPECT_EQ(alerts->errorAlert(), nullptr);

  const fs::path file = exportFont(font, "Grotesk.kadrill");
  const std::string bytes = test_support::fileText(file);
  // Byte equality with a fresh encoding shows that exporting neither alters the font nor gives it
  // a new date.
  EXPECT_EQ(bytes, DocumentFile::encoder().encode(font));  // the library's state, date unchanged
  EXPECT_EQ(DocumentFile::decode(bytes, "Grotesk.kadrill").modifiedAt, exportedDate);
  std::vector<std::string> keys;
  for (const auto& [key, value] : Json::Reader(Json::parse(bytes)).members()) keys.push_back(key);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  QProcess info;
  // The tool is taken from the folder of the application binary, so the test does not depend on
  // PATH.
  info.start(QFileInfo(QStringLiteral(KADRILL_LAB_BINARY)).dir().filePath(QStringLiteral("kadrill")),
             {QStringLiteral("info"), QString::fromStdString(file.string())});
  ASSERT_TRUE(info.waitForFinished(30'000));
  EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
  EXPECT_TRUE(info.readAllStandardOutput().contains("Grotesk"));

  // Imported back while the font is there: the question, titled with the library copy's name.
  alerts->openFiles({QString::fromStdString(file.string())});
  QMessageBox* choice = alerts->choiceDialog();
  ASSERT_NE(choice, nullptr);
  // U+2068 and U+2069 are the Unicode marks that isolate the font's name, so a name written right
  // to left cannot reorder the sentence around it.
  EXPECT_EQ(choice->text(), QStringLiteral("\u2068Grotesk\u2069 is already in your library"));
  // Only the end is compared, as other text comes before the dates. Both dates are equal because
  // the export kept the modification date; U+202F is the narrow space before PM.
  EXPECT_TRUE(choice->informativeText().endsWith(
      QString::fromUtf8("File saved Jun 1, 2026, 12:00\u202FPM, library copy Jun 1, 2026, 12:00\u202FPM.")))
      << choice->informativeText().toStdString();
  // While the question is open, nothing has been added yet.
  EXPECT_EQ(store->fonts().size(), 1u);

  // Escape, and Cancel, change nothing.
  QTest::keyClick(choice, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(alerts->transfer().pendingImport().has_value());
  alerts->openFiles({QString::fromStdString(file.string())});
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Cancel"))->click();
  QApplication::processEvents();
  EXPECT_FALSE(alerts->transfer().pendingImport().has_value());
  EXPECT_EQ(store->fonts().size(), 1u);
  // Compares the whole document, so a cancelled import may not even touch the modification date.
  EXPECT_EQ(*store->fontWithID(font.id), font);
  EXPECT_TRUE(opened.empty());

  // Replace: the id and creation stay, the date is now, a version holds the state before.
  alerts->openFiles({QString::fromStdString(file.string())});
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Replace"))->click();
  QApplication::processEvents();
  ASSERT_EQ(opened.size(), 1u);
  // Replacing keeps the identity of the library's font, so anything that refers to it by id still
  // finds it.
  EXPECT_EQ(opened[0].id, font.id);
  EXPECT_EQ(opened[0].createdAt, font.createdAt);
  EXPECT_GT(opened[0].modifiedAt, exportedDate);
  // The index is searched as plain text for the version's note, which proves that the version
  // reached the disk.
  EXPECT_NE(test_support::fileText(history->indexFile()).find("Before replacing from file"), std::string::npos);

  // Import as Copy: a second font, uniquely named, opened.
  alerts->openFiles({QString::fromStdString(file.string())});
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Import as Copy"))->click();
  QApplication::processEvents();
  ASSERT_EQ(opened.size(), 2u);
  // "Grotesk" is still taken by the replaced font, so the copy receives the next free name.
  EXPECT_EQ(opened[1].name, "Grotesk 2");
  EXPECT_NE(opened[1].id, font.id);
  EXPECT_EQ(store->fonts().size(), 2u);
  EXPECT_EQ(alerts->errorAlert(), nullptr);
}

// Goes through the open dialog twice, first cancelled and then accepted. Both ways must reset
// showProjectImporter, and only the second may add a font.
TEST_F(ProjectTransferTest, TheImporterOffersProjectFilesThenJSONAndImportsTheChosenFile) {
  const fs::path file = folder.path() / "Chosen.kadrill";
  std::ofstream(file) << DocumentFile::encoder().encode(PixelFontDocument("Chosen", 5, 7, 1));
  alerts->showImporter();
  QFileDialog* importer = alerts->importer();
  ASSERT_NE(importer, nullptr);
  // By name pattern, so project files are offered whether or not the MIME package is installed.
  const QStringList filters = importer->nameFilters();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], QStringLiteral("Kadrill Lab project (*.kadrill)"));
  EXPECT_TRUE(filters[1].contains(QStringLiteral("*.json"))) << filters[1].toStdString();
  importer->reject();
  QApplication::processEvents();
  EXPECT_FALSE(alerts->transfer().showProjectImporter());
  EXPECT_TRUE(store->fonts().empty());

  alerts->showImporter();
  // Fetched again, because the pointer from the first showing need not be valid any more.
  importer = alerts->importer();
  ASSERT_NE(importer, nullptr);
  importer->selectFile(QString::fromStdString(file.string()));
  static_cast<QDialog*>(importer)->accept();
  QApplication::processEvents();
  EXPECT_FALSE(alerts->transfer().showProjectImporter());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "Chosen");
}

TEST_F(ProjectTransferTest, AReplaceWhoseVersionCannotBeSavedSaysSoInTheImportAlert) {
  const PixelFontDocument font = libraryFont("Grotesk");
  const fs::path file = exportFont(font, "Grotesk.kadrill");
  alerts->openFiles({QString::fromStdString(file.string())});
  ASSERT_NE(alerts->choiceDialog(), nullptr);
  // Armed only now because the failure hits the next write, whichever it is; set before
  // exportFont, it would have been spent on the exported file.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::create);  // the version's snapshot
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Replace"))->click();
  QApplication::processEvents();
  EXPECT_EQ(errorTitle(), QStringLiteral("Import failed"));
  EXPECT_EQ(errorText(), QStringLiteral("The current state could not be saved, so nothing was replaced."));
  EXPECT_FALSE(alerts->transfer().pendingImport().has_value());
  // The replacement depends on the version being saved first, so the failed snapshot leaves the
  // font exactly as it was.
  EXPECT_EQ(*store->fontWithID(font.id), font);
  EXPECT_TRUE(opened.empty());
  dismissError();
  // Closing the alert must clear the stored error too, not just the box on screen.
  EXPECT_FALSE(alerts->transfer().projectError().has_value());
}

// The same-font question depends on the id, not on the name. Both fonts are called "Grotesk" but
// have different ids, so the file is added without asking and takes the name "Grotesk 2".
TEST_F(ProjectTransferTest, AFileFromAnotherLibraryIsAddedWithAFreshIdAndOpened) {
  PixelFontDocument other("Grotesk", 5, 7, 1);
  const PixelFontDocument mine = libraryFont("Grotesk");
  const fs::path file = folder.path() / "Other.kadrill";
  std::ofstream(file) << DocumentFile::encoder().encode(other);
  alerts->openFiles({QString::fromStdString(file.string())});
  EXPECT_EQ(alerts->choiceDialog(), nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].id, other.id);
  EXPECT_EQ(opened[0].name, "Grotesk 2");
  // An imported font joins at the front of the store's list.
  EXPECT_EQ(store->fonts().front(), opened[0]);
}

TEST_F(ProjectTransferTest, FilesThatAreNoFontOfThisVersionAreRefusedAndNothingIsAdded) {
  const fs::path dir = folder.path();
  std::ofstream(dir / "F.kadrill") << R"({"formatVersion": 2, "name": "Future"})";
  std::ofstream(dir / "list.json") << "[1, 2, 3]";
  fs::create_directories(dir / "Folder.kadrill");
  // Opening a pipe that has no writer would normally block the reader, so the refusal has to come
  // before an ordinary read; otherwise the test would hang here.
  ASSERT_EQ(::mkfifo((dir / "Pipe.kadrill").c_str(), 0600), 0);
  { std::ofstream(dir / "Huge.kadrill"); }
  // 65 << 20 is 68,157,440 bytes, one MiB above the limit of 64 MiB. Resizing sets the length
  // without the test having to write that much data.
  fs::resize_file(dir / "Huge.kadrill", std::uint64_t{65} << 20);

  // The second value is the full sentence for F.kadrill, the beginning for list.json, where
  // details of the failure follow, and the ending for the other three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"F.kadrill", "\u201CF.kadrill\u201D was made with a newer version of Kadrill Lab (format 2; this version reads 1)."},
      {"list.json", "\u201Clist.json\u201D is not a Kadrill Lab font: "},
      {"Folder.kadrill", ": it is not a regular file."},
      {"Pipe.kadrill", ": it is not a regular file."},
      {"Huge.kadrill", ": it is larger than 64 MiB."},
  };
  // Each alert is dismissed at the end of its round, so the next text can only come from the next
  // file.
  for (const auto& [name, sentence] : cases) {
    SCOPED_TRACE(name);
    alerts->openFiles({QString::fromStdString((dir / name).string())});
    EXPECT_EQ(errorTitle(), QStringLiteral("Import failed"));
    const std::string text = errorText().toStdString();
    if (name == "F.kadrill")
      EXPECT_EQ(text, sentence);
    else if (name == "list.json")
      EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
    else
      EXPECT_TRUE(text.ends_with(sentence)) << text;
    dismissError();
    EXPECT_EQ(alerts->errorAlert(), nullptr);
  }
  EXPECT_TRUE(store->fonts().empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(alerts->transfer().pendingImport().has_value());
}

// ---- with the reading, decoding and the replacement's version in the background, as the
// application runs them

class ProjectTransferInBackgroundTest : public ProjectTransferTest {
 protected:
  // The base set-up builds alerts without a scheduler, so that object is replaced by one that has
  // it. The open callback belonged to the old object's transfer and must be set again.
  void SetUp() override {
    ProjectTransferTest::SetUp();
    delete alerts;
    alerts = new ProjectTransferAlerts(*store, &window, &scheduler);
    alerts->transfer().setOpenFont([this](const PixelFontDocument& document) { opened.push_back(document); });
  }
  // Alternates one background job with delivery of its result, because a result may queue another
  // job, as when the next file waits for the one before. Ends once no job is left, then lets Qt
  // show or close its dialogs.
  void finishBackgroundWork() {
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
    QApplication::processEvents();
  }
};

// Checks the state both before and after the background jobs run, so that a step done too early on
// the main thread is noticed as well as one that never happens.
TEST_F(ProjectTransferInBackgroundTest, TheQuestionOrTheAlertComesWhenTheFileIsDecodedAndFilesAreTakenInTheirOrder) {
  const PixelFontDocument font = libraryFont("Grotesk");
  const fs::path file = exportFont(font, "Grotesk.kadrill");
  ASSERT_EQ(alerts->errorAlert(), nullptr);
  alerts->openFiles({QString::fromStdString(file.string())});
  EXPECT_EQ(alerts->choiceDialog(), nullptr);
  // The count covers files handed over but not yet decoded; it is back at 0 when the question
  // appears, although the import is still undecided.
  EXPECT_EQ(alerts->transfer().importsUnderWay(), 1u);
  finishBackgroundWork();
  EXPECT_EQ(alerts->transfer().importsUnderWay(), 0u);
  ASSERT_NE(alerts->choiceDialog(), nullptr);
  EXPECT_EQ(alerts->choiceDialog()->text(), QStringLiteral("\u2068Grotesk\u2069 is already in your library"));

  // Replace: the font changes once the version of the state before is on disk.
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Replace"))->click();
  QApplication::processEvents();
  // The answer is consumed at once, yet the font must stay unchanged until its version has been
  // written.
  EXPECT_FALSE(alerts->transfer().pendingImport().has_value());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(*store->fontWithID(font.id), font);
  finishBackgroundWork();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].id, font.id);
  EXPECT_GT(opened[0].modifiedAt, exportedDate);
  ASSERT_FALSE(history->versionsOf(font.id).empty());
  EXPECT_EQ(history->versionsOf(font.id).front().note, "Before replacing from file");
  // The version holds the state before the replacement, not the content that came from the file.
  EXPECT_EQ(history->document(history->versionsOf(font.id).front()), font);

  // A refused file says what it said on the main thread; files handed over together are taken
  // one after the other, in their order.
  const fs::path dir = folder.path();
  std::ofstream(dir / "F.kadrill") << R"({"formatVersion": 2, "name": "Future"})";
  ASSERT_EQ(::mkfifo((dir / "Pipe.kadrill").c_str(), 0600), 0);
  std::ofstream(dir / "One.kadrill") << DocumentFile::encoder().encode(PixelFontDocument("One", 5, 7, 1));
  std::ofstream(dir / "Two.kadrill") << DocumentFile::encoder().encode(PixelFontDocument("Two", 5, 7, 1));
  alerts->openFiles({QString::fromStdString((dir / "F.kadrill").string())});
  // The file has not been read yet, so there is nothing to complain about so far.
  EXPECT_EQ(alerts->errorAlert(), nullptr);
  finishBackgroundWork();
  EXPECT_EQ(errorTitle(), QStringLiteral("Import failed"));
  EXPECT_EQ(errorText().toStdString(),
            "\u201CF.kadrill\u201D was made with a newer version of Kadrill Lab (format 2; this version reads 1).");
  dismissError();
  alerts->openFiles({QString::fromStdString((dir / "Pipe.kadrill").string())});
  finishBackgroundWork();
  EXPECT_TRUE(errorText().endsWith(QStringLiteral(": it is not a regular file."))) << errorText().toStdString();
  dismissError();
  alerts->openFiles({QString::fromStdString((dir / "One.kadrill").string()), QString::fromStdString((dir / "Two.kadrill").string())});
  // Both files count from the moment they are handed over, though they are taken one at a time.
  EXPECT_EQ(alerts->transfer().importsUnderWay(), 2u);
  finishBackgroundWork();
  // The replaced Grotesk from above is the first entry, so One and Two follow at positions 1 and
  // 2.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[1].name, "One");
  EXPECT_EQ(opened[2].name, "Two");
  EXPECT_EQ(alerts->errorAlert(), nullptr);
}

TEST_F(ProjectTransferInBackgroundTest, AReplaceWhoseVersionCannotBeSavedSaysSoAndAnEditMadeMeanwhileIsKeptAsAVersion) {
  const PixelFontDocument font = libraryFont("Grotesk");
  const fs::path file = exportFont(font, "Grotesk.kadrill");
  alerts->openFiles({QString::fromStdString(file.string())});
  finishBackgroundWork();
  ASSERT_NE(alerts->choiceDialog(), nullptr);
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Replace"))->click();
  // Armed after the click, unlike in the test without a scheduler, because here the snapshot is
  // written only when the background job runs.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::create);  // the version's snapshot
  finishBackgroundWork();
  EXPECT_EQ(errorTitle(), QStringLiteral("Import failed"));
  EXPECT_EQ(errorText(), QStringLiteral("The current state could not be saved, so nothing was replaced."));
  EXPECT_EQ(*store->fontWithID(font.id), font);
  EXPECT_TRUE(opened.empty());
  dismissError();

  // The failed attempt left nothing pending, so the same file can be opened and answered again.
  alerts->openFiles({QString::fromStdString(file.string())});
  finishBackgroundWork();
  buttonTitled(alerts->choiceDialog(), QStringLiteral("Replace"))->click();
  // An edit lands while the version of the state before is written: it is kept as a version too.
  PixelFontDocument edited = font;
  // The edit keeps the id, so it changes the very font whose replacement is under way.
  edited.name = "Grotesk edited";
  store->update(edited);
  // Read back from the store, so the version is compared with the edit as the store holds it.
  const PixelFontDocument editedState = *store->fontWithID(font.id);
  finishBackgroundWork();
  ASSERT_EQ(opened.size(), 1u);
  // The file still wins over the edit; what was edited survives only in the history.
  EXPECT_EQ(opened[0].name, "Grotesk");
  const std::vector<FontVersion>& versions = history->versionsOf(font.id);
  ASSERT_FALSE(versions.empty());
  EXPECT_EQ(versions.front().note, "Before replacing from file");
  // The newest version comes first, and it is the edited state. Had only the state at the click
  // been kept, the edit would be lost.
  EXPECT_EQ(history->document(versions.front()), editedState);
}

TEST_F(ProjectTransferInBackgroundTest, AFileDecodedWhileTheLibraryIsStillReadWaitsForItToAskAboutTheFontItHolds) {
  const PixelFontDocument font = libraryFont("Grotesk");
  const fs::path file = exportFont(font, "Grotesk.kadrill");
  // The application's start: the library is read in the background while a file is opened.
  delete alerts;
  // The old alerts object was bound to the store replaced here, so it is deleted beforehand.
  // libraryFont has flushed the font to disk, which is where the new store finds it.
  store = std::make_unique<FontStore>(folder.path() / "KadrillFonts", false, scheduler, settings, DocumentFileCoding::shared(), nullptr,
                                      FontStore::LibraryLoad::inBackground);
  // A new store starts without the fixture's history, so it is attached again before any import.
  store->setHistory(history.get());
  alerts = new ProjectTransferAlerts(*store, &window, &scheduler);
  alerts->transfer().setOpenFont([this](const PixelFontDocument& document) { opened.push_back(document); });
  alerts->openFiles({QString::fromStdString(file.string())});
  // The file is decoded before the library's fonts have joined the list.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  // Two jobs run back to back without advance() between them, so neither result has been delivered
  // yet. The advance that follows delivers both.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  QApplication::processEvents();
  EXPECT_FALSE(store->isLoading());
  // The question proves that the file was matched against the loaded library. Compared with the
  // still empty list, the font would have been added and opened as a new one.
  ASSERT_NE(alerts->choiceDialog(), nullptr);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(store->fonts().size(), 1u);
}

TEST_F(ProjectTransferInBackgroundTest, WhatComesBackAfterTheWindowIsGoneIsDropped) {
  const PixelFontDocument font = libraryFont("Grotesk");
  const fs::path file = folder.path() / "New.kadrill";
  std::ofstream(file) << DocumentFile::encoder().encode(PixelFontDocument("New", 5, 7, 1));
  // Two files, so one is still waiting its turn when alerts is deleted.
  alerts->openFiles({QString::fromStdString(file.string()), QString::fromStdString(file.string())});
  delete alerts;
  // Null, so that TearDown does not delete the object a second time.
  alerts = nullptr;
  // The queued jobs still run after their receiver is gone; they must neither reach it nor add a
  // font to the store.
  finishBackgroundWork();
  EXPECT_EQ(store->fonts().size(), 1u);
  EXPECT_EQ(store->fonts().front(), font);
  EXPECT_TRUE(opened.empty());
}

TEST_F(ProjectTransferTest, AFailedExportWriteIsReportedAndTheProposedNameIsOneFileName) {
  PixelFontDocument font = libraryFont("A/B");
  alerts->exportProject(font);
  // A slash would separate folders in a path, so it becomes a dash in the proposed name; the font
  // itself keeps its name.
  EXPECT_EQ(alerts->transfer().exportedProjectName(), "A-B");
  EXPECT_TRUE(alerts->saveDialog()->selectedFiles().value(0).endsWith(QStringLiteral("/A-B.kadrill")))
      << alerts->saveDialog()->selectedFiles().value(0).toStdString();
  alerts->saveDialog()->reject();
  QApplication::processEvents();

  // Armed after the cancelled export, so the failure is kept for the file that exportFont writes.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);  // the disk fills up
  const fs::path file = exportFont(font, "Out.kadrill");
  EXPECT_EQ(errorTitle(), QStringLiteral("Export failed"));
  // The alert uses the font's real name, "A/B", and not the file name made from it.
  EXPECT_TRUE(errorText().startsWith(QStringLiteral("\u2068A/B\u2069 could not be written: "))) << errorText().toStdString();
  // A failed write must not leave a partial file at the destination.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(alerts->transfer().exportedProject().has_value());

  // A font without a name proposes "Font"; spaces stay.
  font.name = "";
  // Calls the transfer directly, as only the proposed name matters here. Each finishExport without
  // a destination ends that export before the next begins.
  alerts->transfer().exportProject(font);
  EXPECT_EQ(alerts->transfer().exportedProjectName(), "Font");
  alerts->transfer().finishExport(std::nullopt);
  font.name = "  ";
  alerts->transfer().exportProject(font);
  // Only a completely empty name falls back to "Font"; two spaces count as a name and are not
  // trimmed.
  EXPECT_EQ(alerts->transfer().exportedProjectName(), "  ");
  alerts->transfer().finishExport(std::nullopt);
}

}  // namespace
}  // namespace kadrill
