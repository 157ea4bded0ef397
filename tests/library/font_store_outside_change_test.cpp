// The library store beside another program that writes the same library files (the tool's `set`,
// the MCP server): no state of either is lost, whichever writes first. Changes to different glyphs
// are merged; where both changed one glyph, the other program's state wins and this one's is kept
// as a version.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "../support/font_store_internals.h"
#include "../support/pinned_date_locale.h"
#include "../support/unforeseen_failure.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/save_failure_message.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const Date clockStart = *ISO8601::parse("2025-06-02T08:00:00Z");

PixelGrid inked(std::int64_t x) {
  PixelGrid grid(8, 11);
  grid.setInk(true, x, 3);
  return grid;
}

// The library's own coding, through which a test lets another program write while a save of the
// store is being encoded.
class InterruptedCoding final : public FontFileCoding {
 public:
  PixelFontDocument decode(std::string_view bytes, const std::string& name) const override {
    PixelFontDocument document = DocumentFileCoding::shared().decode(bytes, name);
    if (auto interruption = take(duringDecode)) interruption();
    return document;
  }
  std::string encode(const PixelFontDocument& document) const override {
    std::string bytes = DocumentFileCoding::shared().encode(document);
    if (auto interruption = take(duringEncode)) interruption();
    return bytes;
  }

  std::optional<Salvage> salvage(std::string_view bytes, const std::string& name) const override {
    return DocumentFileCoding::shared().salvage(bytes, name);
  }
  // Set by the test before the work that runs them starts; taken once, by whichever thread
  // encodes or decodes first.
  mutable std::function<void()> duringEncode;
  mutable std::function<void()> duringDecode;

 private:
  std::function<void()> take(std::function<void()>& hook) const {
    const std::lock_guard lock(mutex_);
    return std::exchange(hook, nullptr);
  }
  mutable std::mutex mutex_;
};

class FontStoreOutsideChangeTest : public ::testing::Test {
 public:
  void SetUp() override {
    test_support::application();
    begin();
  }
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }
  // A library with one font, saved, and no version younger than the quiet period.
  void begin() {
    store.reset();
    history.reset();
    store = std::make_unique<FontStore>(folder.path() / "KadrillFonts", false, scheduler, settings, coding);
    history = std::make_unique<FontVersionStore>(folder.path() / "KadrillVersionen", 300, scheduler);
    store->setHistory(history.get());
    QObject::connect(store.get(), &FontStore::fontsChanged, store.get(), [this](const FontChange& change) { changes.push_back(change); });
    QObject::connect(store.get(), &FontStore::outsideChangeTaken, store.get(), [this](const Uuid&, const std::string&) { ++toasts; });
    id = store->createFont("Klasse 2b", 8, 11, 2).id;
    settle();
    scheduler.advance(600);  // the first automatic version is well past
  }

  fs::path file() const { return store->directory() / (id.string() + ".json"); }
  PixelFontDocument onDisk() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DocumentFileCoding::shared().decode(bytes.str(), "font.json");
  }
  // What `kadrill set` does: read the file, change a glyph, write it back atomically.
  void writeFromOutside(const std::string& key, std::int64_t x = 5) {
    PixelFontDocument font = onDisk();
    font.setGlyph(inked(x), key);
    font.modifiedAt = Date{Clock::stamp().secondsSince1970 + 1};
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(font));
  }
  void editInTheApp(const std::string& key, std::int64_t x = 2) {
    PixelFontDocument font = *store->fontWithID(id);
    font.setGlyph(inked(x), key);
    store->update(font);
  }
  // Every background job with what it sends back, without the saves' quiet moment.
  void runBackgroundWork() {
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
    scheduler.advance(0);
  }
  // The saves' quiet moment and every background job with what it sends back.
  void settle() {
    scheduler.advance(FontStore::saveDelaySeconds);
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  }
  bool drawn(const PixelFontDocument& font, const std::string& key) const {
    const auto found = font.glyphs.find(key);
    return found != font.glyphs.end() && !found->second.isEmpty();
  }
  // The glyph as this side (x = 2) or the other program (x = 5) draws it.
  bool drawnAt(const PixelFontDocument& font, const std::string& key, std::int64_t x) const {
    const auto found = font.glyphs.find(key);
    return found != font.glyphs.end() && found->second == inked(x);
  }
  std::vector<FontVersion> keptVersions() const {
    std::vector<FontVersion> kept;
    for (const FontVersion& version : history->versionsOf(id))
      if (version.note.starts_with(FontStore::beforeOutsideChangeNote)) kept.push_back(version);
    return kept;
  }

  // This side's glyph A and the other program's glyph B are both on disk and in the store, and no
  // version was needed.
  void expectBothKept() {
    EXPECT_TRUE(drawnAt(onDisk(), "A", 2));
    EXPECT_TRUE(drawnAt(onDisk(), "B", 5));
    EXPECT_EQ(*store->fontWithID(id), onDisk());
    EXPECT_TRUE(keptVersions().empty());
  }
  // Both changed the glyph: the other program's is on disk and in the store; this side's is in
  // the one version kept before it was taken in.
  void expectTheirsTakenAndMineKept(const std::string& key = "B") {
    EXPECT_TRUE(drawnAt(onDisk(), key, 5));
    EXPECT_EQ(*store->fontWithID(id), onDisk());
    ASSERT_EQ(keptVersions().size(), 1u);
    EXPECT_TRUE(drawnAt(*history->document(keptVersions().front()), key, 2));
  }

  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  ScopedClock clock{[this] { return Date{clockStart.secondsSince1970 + scheduler.now()}; }};
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  InterruptedCoding coding;
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  Uuid id;
  std::vector<FontChange> changes;
  int toasts = 0;
};

TEST_F(FontStoreOutsideChangeTest, NoEditIsLostWhicheverProgramWritesFirst) {
  struct Order {
    std::string name;
    std::function<void(FontStoreOutsideChangeTest&)> steps;
    std::string keyHere;  // the glyph this side changes ("" for none); the other program changes B
    bool conflict;        // both changed B while this side's change was not on disk
  };
  const std::vector<Order> orders = {
      {"the other program writes; the store notices",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("B");
         FontStoreInternals::saver(*t.store).checkForOutsideChanges();
       },
       "", false},
      {"an edit saved here, then the other program writes",
       [](FontStoreOutsideChangeTest& t) {
         t.editInTheApp("A");
         t.settle();
         t.writeFromOutside("B");
         FontStoreInternals::saver(*t.store).checkForOutsideChanges();
       },
       "A", false},
      {"an edit here not yet saved, then the other program writes another glyph",
       [](FontStoreOutsideChangeTest& t) {
         t.editInTheApp("A");
         t.writeFromOutside("B");
         FontStoreInternals::saver(*t.store).checkForOutsideChanges();
       },
       "A", false},
      {"the other program writes, then an edit here of another glyph before the store noticed: its save looks first",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("B");
         t.editInTheApp("A");
       },
       "A", false},
      {"an edit here not yet saved, then the other program writes the same glyph",
       [](FontStoreOutsideChangeTest& t) {
         t.editInTheApp("B");
         t.writeFromOutside("B");
         FontStoreInternals::saver(*t.store).checkForOutsideChanges();
       },
       "B", true},
      {"the other program writes, then an edit here of the same glyph before the store noticed",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("B");
         t.editInTheApp("B");
       },
       "B", true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    begin();
    toasts = 0;
    order.steps(*this);
    settle();
    settle();  // what is left of this side's state after the merge is saved

    // The other program's glyph is the font's, on disk as in the store, and its file was never
    // written over; a glyph changed only here stays beside it.
    const PixelFontDocument font = *store->fontWithID(id);
    EXPECT_TRUE(drawnAt(font, "B", 5));
    EXPECT_EQ(onDisk(), font);
    if (!order.keyHere.empty() && order.keyHere != "B") {
      EXPECT_TRUE(drawnAt(font, order.keyHere, 2));
    }
    // A glyph changed on both sides keeps this side's state as a version, and the toast says so.
    const std::vector<FontVersion> kept = keptVersions();
    ASSERT_EQ(kept.size(), order.conflict ? 1u : 0u);
    EXPECT_EQ(toasts, order.conflict ? 1 : 0);
    if (order.conflict) {
      const std::optional<PixelFontDocument> mine = history->document(kept.front());
      ASSERT_TRUE(mine);
      EXPECT_TRUE(drawnAt(*mine, "B", 2));
    }

    // From then on the two agree: an edit here is saved over the state taken in.
    editInTheApp("C");
    settle();
    EXPECT_TRUE(drawnAt(onDisk(), "B", 5));
    EXPECT_TRUE(drawn(onDisk(), "C"));
    EXPECT_EQ(keptVersions().size(), kept.size());
  }
}

// The version kept before another program's change is taken in says which change that was: what
// the program changed and the time it dated its change. Three changes of glyph B, each while B
// was changed here too, keep three versions that read apart.
TEST_F(FontStoreOutsideChangeTest, EachVersionKeptBeforeAnotherProgramsChangeSaysWhichChangeItWas) {
  const test_support::PinnedDateLocale english;  // en_US, UTC
  struct Change {
    std::string name;
    std::function<void(PixelFontDocument&)> theirs;  // besides glyph B, drawn anew each time
    std::string at;                                  // their change's date
    std::string note;
  };
  const std::vector<Change> changes = {
      {"glyph B", [](PixelFontDocument&) {}, "2025-06-02T09:41:07Z", "Before another program changed it at 9:41:07\u202FAM: 1 glyph (B)"},
      {"glyphs B and C", [](PixelFontDocument& font) { font.setGlyph(inked(1), "C"); }, "2025-06-02T09:41:52Z",
       "Before another program changed it at 9:41:52\u202FAM: 2 glyphs (B, C)"},
      {"glyph B and the name", [](PixelFontDocument& font) { font.name = "Klasse 2c"; }, "2025-06-02T13:05:00Z",
       "Before another program changed it at 1:05:00\u202FPM: 1 glyph (B) \u00B7 Name: Klasse 2c"},
  };
  std::vector<std::string> notes;
  std::int64_t x = 4;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    editInTheApp("B");
    PixelFontDocument theirs = onDisk();
    theirs.setGlyph(inked(++x), "B");
    change.theirs(theirs);
    theirs.modifiedAt = *ISO8601::parse(change.at);
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(theirs));
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    settle();
    settle();
    const std::vector<FontVersion> kept = keptVersions();
    ASSERT_EQ(kept.size(), notes.size() + 1);
    // The newest version comes first.
    EXPECT_EQ(kept.front().note, change.note);
    EXPECT_TRUE(drawnAt(*history->document(kept.front()), "B", 2));
    notes.push_back(kept.front().note);
  }
  EXPECT_EQ(std::set<std::string>(notes.begin(), notes.end()).size(), changes.size());
}

// An older state of the font's file that comes back (a disk mounted again with the file as it was,
// a backup put in its place) was not written over the state the store last saved there: it is not
// taken for a change that undoes this side's edits saved since. Where the two differ, the file's
// state is taken and this side's is kept as a version, and the user is told.
TEST_F(FontStoreOutsideChangeTest, AnOlderStateThatComesBackDoesNotUndoTheEditsSavedSinceUnseen) {
  std::ifstream in(file(), std::ios::binary);
  const std::string older{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  editInTheApp("A");
  settle();
  ASSERT_TRUE(drawnAt(onDisk(), "A", 2));
  FileIO::writeAtomically(file(), older);
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  settle();
  settle();
  EXPECT_EQ(toasts, 1);
  EXPECT_FALSE(drawn(onDisk(), "A"));
  EXPECT_EQ(*store->fontWithID(id), onDisk());
  ASSERT_EQ(keptVersions().size(), 1u);
  EXPECT_TRUE(drawnAt(*history->document(keptVersions().front()), "A", 2));
}

// A folder that takes the library's place (moved there, or the library's disk mounted after the
// app started on the folder under its mount point) holds files that were not written over the
// states the store knew in the folder before it, whatever they count: what differs counts as
// changed on both sides, so an edit saved in the folder before is kept as a version and told,
// never undone unseen.
TEST_F(FontStoreOutsideChangeTest, AFolderInTheLibrarysPlaceHoldsNoChangeOverTheStatesOfTheOneBefore) {
  struct Case {
    const char* what;
    std::int64_t pastTheEdit;  // how many changes the file there counts past the edit's state
  };
  const std::vector<Case> cases = {{"its file counts as many changes as the edit's state", 0}, {"its file counts one change more", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin();
    toasts = 0;
    const PixelFontDocument before = onDisk();
    editInTheApp("A");
    settle();
    ASSERT_TRUE(drawnAt(onDisk(), "A", 2));
    PixelFontDocument other = before;
    other.setGlyph(inked(5), "B");
    other.stampAsChangeOf(onDisk().revision - 1 + c.pastTheEdit, before.modifiedAt, Clock::now());
    const fs::path library = store->directory(), away = folder.path() / "KadrillFonts away";
    fs::rename(library, away);
    fs::create_directories(library);
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(other));
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    settle();
    settle();
    EXPECT_TRUE(drawnAt(onDisk(), "B", 5));
    EXPECT_EQ(*store->fontWithID(id), onDisk());
    ASSERT_EQ(keptVersions().size(), 1u);
    EXPECT_TRUE(drawnAt(*history->document(keptVersions().front()), "A", 2));
    EXPECT_EQ(toasts, 1);
    store.reset();
    fs::remove_all(away);
  }
}

// Another program's change that the store takes in is later than every state the store had of
// the font, whatever that program counted (nothing, as an older program; a count from a file put
// back by hand; or several changes past the state here): counted past both the state here and
// the file's, on disk as in the store. Counted lower, a sync pass would order it before the state
// the other devices hold and put that back over it.
TEST_F(FontStoreOutsideChangeTest, AChangeTakenInCountsPastTheStateHereAndTheFilesWhateverTheOtherProgramCounted) {
  struct Case {
    const char* what;
    std::function<std::int64_t(std::int64_t here)> theirCount;  // from the count of the state here
    // This side changes glyph A, not yet saved, while the program writes.
    bool editHere;
  };
  const std::vector<Case> cases = {
      {"written without a count", [](std::int64_t) { return std::int64_t{0}; }, false},
      {"a count below the state here", [](std::int64_t here) { return here - 2; }, false},
      {"the count of the state here", [](std::int64_t here) { return here; }, false},
      {"three changes counted past the state here, beside an edit here", [](std::int64_t here) { return here + 3; }, true},
      // A program that keeps no count, dated after the state it changed, changed that state.
      {"written without a count, beside an edit here", [](std::int64_t) { return std::int64_t{0}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin();
    for (std::int64_t x = 0; x < 3; ++x) {
      editInTheApp("C", x);
      settle();
    }
    const std::int64_t here = store->fontWithID(id)->revision;
    ASSERT_GE(here, 3);
    if (c.editHere) editInTheApp("A");
    PixelFontDocument theirs = onDisk();
    theirs.setGlyph(inked(5), "B");
    theirs.revision = c.theirCount(here);
    theirs.modifiedAt = Date{Clock::stamp().secondsSince1970 + 1};
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(theirs));
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    settle();
    settle();

    const PixelFontDocument font = *store->fontWithID(id);
    EXPECT_TRUE(drawnAt(font, "B", 5));
    if (c.editHere) EXPECT_TRUE(drawnAt(font, "A", 2));
    EXPECT_GT(font.revision, std::max(here + (c.editHere ? 1 : 0), theirs.revision));
    EXPECT_EQ(onDisk(), font);
    if (c.editHere) EXPECT_TRUE(keptVersions().empty());
  }
}

TEST_F(FontStoreOutsideChangeTest, TheStoresOwnSavesAreNotTakenForAnotherProgramsAndTheWatcherSeesTheOthers) {
  editInTheApp("A");
  settle();
  changes.clear();
  // The folder changed by the store's own save: nothing to take in.
  QCoreApplication::processEvents();
  scheduler.advance(0);
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  settle();
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(keptVersions().empty());

  // Another program's write: the folder's watcher brings it in without being asked.
  writeFromOutside("B");
  for (QDeadlineTimer patience(10000); !drawn(*store->fontWithID(id), "B") && !patience.hasExpired();) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
    scheduler.advance(0);
  }
  EXPECT_TRUE(drawn(*store->fontWithID(id), "B"));
  EXPECT_TRUE(drawn(*store->fontWithID(id), "A"));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().glyphKeys, std::vector<std::string>{"B"});
}

TEST_F(FontStoreOutsideChangeTest, AWriteThatLandsWhileTheStoresSaveIsUnderWayIsNotWrittenOver) {
  // Another glyph: both stay.
  editInTheApp("A");
  coding.duringEncode = [this] { writeFromOutside("B"); };
  settle();
  settle();
  expectBothKept();
  // The same glyph: the other program's wins, this side's is a version.
  editInTheApp("D");
  coding.duringEncode = [this] { writeFromOutside("D"); };
  settle();
  settle();
  expectTheirsTakenAndMineKept("D");
  EXPECT_TRUE(drawnAt(onDisk(), "A", 2));
  EXPECT_EQ(toasts, 1);
}

TEST_F(FontStoreOutsideChangeTest, WhenTheStateHereCannotBeKeptAsAVersionNeitherStateIsLost) {
  editInTheApp("B");
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);  // its automatic version; the save waits
  writeFromOutside("B");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);  // the version's snapshot
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  EXPECT_TRUE(drawnAt(*store->fontWithID(id), "B", 2));
  EXPECT_TRUE(drawnAt(onDisk(), "B", 5));
  EXPECT_TRUE(store->saveFailures().contains(id));
  EXPECT_EQ(toasts, 0);
  // Its saves find the file changed and never write over it; once the version can be written,
  // the other program's state is taken in.
  settle();
  expectTheirsTakenAndMineKept();
  EXPECT_FALSE(store->saveFailures().contains(id));
  EXPECT_EQ(toasts, 1);
}

TEST_F(FontStoreOutsideChangeTest, WhatIsPutInTheFilesPlaceThatIsNotTheFontIsSetAsideAndTold) {
  std::vector<std::string> told;
  QObject::connect(store.get(), &FontStore::outsideFileSetAside, store.get(),
                   [&](const Uuid& font, const std::string& name, const std::string& aside) {
                     EXPECT_EQ(font, id);
                     told.push_back(name + " \u2192 " + aside);
                   });
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> put;
  };
  const std::vector<Case> cases = {
      {"a file cut off", [](const fs::path& path) { FileIO::writeAtomically(path, "{\"formatVersion\":"); }},
      {"another font",
       [](const fs::path& path) {
         FileIO::writeAtomically(path, DocumentFileCoding::shared().encode(PixelFontDocument("Other", 8, 11, 2)));
       }},
      {"a FIFO",
       [](const fs::path& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    editInTheApp("A", 2 + round);  // an edit here waiting for its save
    c.put(file());
    settle();  // the save finds the file changed and reads it
    // A file that does not read as a font is judged once it has been quiet.
    scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
    settle();  // the font is written anew
    EXPECT_TRUE(drawnAt(onDisk(), "A", 2 + round));
    const std::string aside = id.string() + ".json" + (round == 0 ? std::string(".damaged") : ".damaged-" + std::to_string(round + 1));
    EXPECT_TRUE(fs::exists(fs::symlink_status(store->directory() / aside)));
    EXPECT_EQ(told, std::vector<std::string>{"Klasse 2b \u2192 " + aside});
    ++round;
  }
}

// A second change that lands while the store reads the first is read too, however it comes.
TEST_F(FontStoreOutsideChangeTest, AChangeThatLandsWhileThePreviousOneIsReadIsTakenToo) {
  struct Case {
    const char* what;
    std::function<void(FontStoreOutsideChangeTest&)> second;
  };
  const std::vector<Case> cases = {
      {"told by the folder while the read waits",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("C");
         FontStoreInternals::saver(*t.store).checkForOutsideChanges();
       }},
      {"written during the read, with no news at all",
       [](FontStoreOutsideChangeTest& t) { t.coding.duringDecode = [&t] { t.writeFromOutside("C"); }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin();
    writeFromOutside("B");
    FontStoreInternals::saver(*store).checkForOutsideChanges();  // the read of B is under way
    c.second(*this);
    runBackgroundWork();
    const PixelFontDocument font = *store->fontWithID(id);
    EXPECT_TRUE(drawnAt(font, "B", 5));
    EXPECT_TRUE(drawnAt(font, "C", 5));
    EXPECT_EQ(font, onDisk());
  }
}

// A program that saves by deleting its file and writing a new one: the store's save in between,
// or after, takes the new file in and never writes the older state over it.
TEST_F(FontStoreOutsideChangeTest, AFileDeletedAndWrittenAnewIsTakenNotOverwritten) {
  for (bool noticedBetween : {false, true}) {
    SCOPED_TRACE(noticedBetween ? "the store noticed the deletion" : "the store noticed nothing");
    begin();
    editInTheApp("A");  // waiting for its save
    PixelFontDocument theirs = onDisk();
    theirs.setGlyph(inked(5), "B");
    fs::remove(file());
    if (noticedBetween) {
      FontStoreInternals::saver(*store).checkForOutsideChanges();
      runBackgroundWork();
    }
    // Written anew 50 ms later.
    scheduler.advance(0.05);
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(theirs));
    settle();
    settle();
    expectBothKept();
  }
}

// The file deleted and a folder made in its place: the save fails and says so; once the folder
// is gone the font is written again, whether the folder's news or the later try finds it.
TEST_F(FontStoreOutsideChangeTest, AFontWhoseFileCannotBeWrittenIsWrittenAgainOnceItCanBe) {
  for (bool folderNews : {true, false}) {
    SCOPED_TRACE(folderNews ? "the folder tells" : "the later try");
    begin();
    editInTheApp("A");
    fs::remove(file());
    fs::create_directory(file());
    settle();
    settle();
    ASSERT_TRUE(store->saveFailures().contains(id));
    EXPECT_TRUE(fs::is_directory(file()));
    fs::remove(file());
    if (folderNews) {
      FontStoreInternals::saver(*store).checkForOutsideChanges();
      settle();
    } else {
      scheduler.advance(FontStore::saveRetrySeconds);
      runBackgroundWork();
    }
    EXPECT_FALSE(store->saveFailures().contains(id));
    EXPECT_TRUE(drawnAt(onDisk(), "A", 2));
    EXPECT_EQ(*store->fontWithID(id), onDisk());
  }
  // Written at the last moment too: quitting writes a font whose save failed.
  begin();
  editInTheApp("A");
  fs::remove(file());
  fs::create_directory(file());
  settle();
  ASSERT_TRUE(store->saveFailures().contains(id));
  fs::remove(file());
  store->flushPendingSaves();
  EXPECT_FALSE(store->saveFailures().contains(id));
  EXPECT_TRUE(drawnAt(onDisk(), "A", 2));
}

// Many writes of one glyph by the other program while the version of this side's state is being
// written: one version stands for them all, and the store ends on the last one.
TEST_F(FontStoreOutsideChangeTest, ABurstOfOutsideChangesKeepsOneVersion) {
  editInTheApp("B");
  runBackgroundWork();  // its automatic version
  for (std::int64_t x = 3; x < 8; ++x) {
    writeFromOutside("B", x);
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    // Each read comes back while the version is still being written.
    if (x == 3) {
      ASSERT_TRUE(scheduler.runNextBackgroundJob());  // the read
      scheduler.advance(0);
    }
  }
  settle();
  settle();
  EXPECT_EQ(keptVersions().size(), 1u);
  EXPECT_TRUE(drawnAt(*history->document(keptVersions().front()), "B", 2));
  EXPECT_TRUE(drawnAt(*store->fontWithID(id), "B", 7));
  EXPECT_EQ(*store->fontWithID(id), onDisk());
  EXPECT_EQ(toasts, 1);
}

// Files the store did not read at its start: a new font's file joins the library; a font living
// in a file of another name that another program changes is read again, and its first save under
// its own name never removes that file while it holds an edit the store has not taken in.
TEST_F(FontStoreOutsideChangeTest, NewFilesJoinAndAFileOfAnotherNameKeepsItsEdits) {
  PixelFontDocument dropped("Dropped", 8, 11, 2);
  FileIO::writeAtomically(store->directory() / (dropped.id.string() + ".json"), DocumentFileCoding::shared().encode(dropped));
  FileIO::writeAtomically(store->directory() / "broken.json", "{");
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();
  ASSERT_TRUE(store->fontWithID(dropped.id));
  // A file that does not read is listed once it has been quiet: it may be half a font.
  EXPECT_TRUE(store->unreadableFiles().empty());
  scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  runBackgroundWork();
  EXPECT_EQ(store->unreadableFiles().size(), 1u);

  // A font in "legacy name.json", as an older program named its files.
  PixelFontDocument legacy("Legacy", 8, 11, 2);
  const fs::path legacyFile = store->directory() / "legacy name.json";
  FileIO::writeAtomically(legacyFile, DocumentFileCoding::shared().encode(legacy));
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();
  ASSERT_TRUE(store->fontWithID(legacy.id));
  // Another program draws into that file; an edit here waits for its save meanwhile.
  PixelFontDocument font = *store->fontWithID(legacy.id);
  font.setGlyph(inked(2), "A");
  store->update(font);
  PixelFontDocument theirs = legacy;
  theirs.setGlyph(inked(5), "B");
  FileIO::writeAtomically(legacyFile, DocumentFileCoding::shared().encode(theirs));
  settle();
  settle();
  const PixelFontDocument stored = *store->fontWithID(legacy.id);
  EXPECT_TRUE(drawnAt(stored, "A", 2));
  EXPECT_TRUE(drawnAt(stored, "B", 5));
  const fs::path own = store->directory() / (legacy.id.string() + ".json");
  ASSERT_TRUE(fs::exists(own));
  EXPECT_EQ(DocumentFileCoding::shared().decode(FileIO::readFile(own), "own"), stored);
  EXPECT_FALSE(fs::exists(legacyFile));  // gone once its state is in the font's own file
}

// A new font's file that another program writes in two halves (a font deleted here and written
// again, a font dropped in by a slow copy). Half a file is not listed as damaged until it has been
// quiet; and one listed as damaged that is written again since is read again, not set aside for
// what it held then, when the sync asks for its place (a folder's copy of the font coming in).
TEST_F(FontStoreOutsideChangeTest, ANewFileIsJudgedDamagedOnlyWhileItStaysAsItWasJudged) {
  struct Case {
    const char* what;
    bool quietBeforeTheRest;  // the half stays long enough to be listed as damaged
    bool writerFinishes;
  };
  for (const Case& c : {Case{"the rest comes during the quiet wait", false, true},
                        Case{"the rest comes after the half is listed", true, true}, Case{"the writer stops half-way", true, false}}) {
    SCOPED_TRACE(c.what);
    PixelFontDocument theirs("Slow", 8, 11, 2);
    theirs.setGlyph(inked(5), "B");
    const std::string name = theirs.id.string() + ".json";
    const fs::path path = store->directory() / name;
    const std::string bytes = DocumentFileCoding::shared().encode(theirs);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    runBackgroundWork();  // the half is read
    EXPECT_TRUE(store->unreadableFiles().empty());
    if (c.quietBeforeTheRest) {
      scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
      runBackgroundWork();
      ASSERT_EQ(store->unreadableFiles().size(), 1u);
    }
    if (c.writerFinishes) std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(bytes.size() / 2);
    // Its place is free only once nothing listed as damaged stands in it.
    EXPECT_EQ(store->setAsideUnreadableFileNamed(name), !(c.quietBeforeTheRest && c.writerFinishes));
    EXPECT_EQ(fs::exists(path.string() + ".damaged"), !c.writerFinishes);
    scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
    runBackgroundWork();
    if (c.writerFinishes) {
      ASSERT_TRUE(store->fontWithID(theirs.id));
      EXPECT_TRUE(drawnAt(*store->fontWithID(theirs.id), "B", 5));
      EXPECT_TRUE(store->unreadableFiles().empty());
      store->deleteFont(*store->fontWithID(theirs.id));
      settle();
    } else {
      EXPECT_FALSE(fs::exists(path));
      fs::remove(path.string() + ".damaged");
    }
  }
}

TEST_F(FontStoreOutsideChangeTest, AFileThatNoLongerHoldsTheFontIsSetAsideNotWrittenOver) {
  editInTheApp("A");
  const std::string cutOff = "{\"formatVersion\":";
  FileIO::writeAtomically(file(), cutOff);
  settle();  // the save finds the file changed and reads it
  // It is read again once it has been quiet.
  scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  settle();  // the font is written anew
  EXPECT_TRUE(drawn(onDisk(), "A"));
  std::ifstream aside(store->directory() / (id.string() + ".json.damaged"), std::ios::binary);
  std::ostringstream bytes;
  bytes << aside.rdbuf();
  EXPECT_EQ(bytes.str(), cutOff);
}

// The library folder is a disk of its own (a bind mount here, where the test may mount). While
// the disk is away, the folder left at its place is not the library: edits are not saved there,
// hidden under the mount point once the disk is back, and the user is told that the folder is
// not there. Once the disk is back the edits are written to it, whatever comes next (a quit, an
// edit, nothing), over the state the store last saved there: nothing taken back, no version, no
// word of another program.
TEST_F(FontStoreOutsideChangeTest, EditsMadeWhileTheLibrarysDiskIsAwayReachItWhenItIsBack) {
  const fs::path disk = folder.path() / "disk", mountPoint = folder.path() / "KadrillFonts";
  bool mounted = false;
  const auto mount = [&] { return mounted = ::mount(disk.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0; };
  const auto unmount = [&] {
    if (mounted) mounted = ::umount2(mountPoint.c_str(), MNT_DETACH) != 0;
  };
  const std::unique_ptr<void, std::function<void(void*)>> unmountAtEnd(&mounted, [&](void*) { unmount(); });
  struct Case {
    std::string name;
    std::function<void(FontStoreOutsideChangeTest&)> whileAway;  // besides the edits
    std::function<void(FontStoreOutsideChangeTest&)> onceBack;
    bool edited;  // once back: glyph C drawn
  };
  const std::vector<Case> cases = {
      {"back, then the app quits", [](auto&) {}, [](auto& test) { test.store->flushPendingSaves(); }, false},
      {"back, then another edit", [](auto&) {},
       [](auto& test) {
         test.editInTheApp("C");
         test.settle();
       },
       true},
      {"back, and nothing else", [](auto&) {},
       [](auto& test) {
         test.scheduler.advance(FontStore::lockLookSeconds);
         test.settle();
       },
       false},
      {"the app quits while it is away, and starts again once it is back",
       [](auto& test) {
         test.store->flushPendingSaves();
         EXPECT_EQ(test.store->unsavedFonts(), std::vector<Uuid>{test.id});
       },
       [](auto& test) { test.store->flushPendingSaves(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.reset();
    unmount();
    fs::remove_all(mountPoint);
    fs::remove_all(disk);
    fs::create_directories(mountPoint);
    fs::create_directories(disk);
    if (!mount()) GTEST_SKIP() << "mounting is not permitted here";
    toasts = 0;
    begin();
    const PixelFontDocument before = onDisk();

    unmount();
    editInTheApp("A");
    settle();
    editInTheApp("B", 3);
    settle();
    c.whileAway(*this);
    ASSERT_TRUE(store->saveFailures().contains(id));
    EXPECT_EQ(store->saveFailures().at(id).message, folderGoneSaveFailure);
    EXPECT_TRUE(fs::is_empty(mountPoint));  // nothing hidden under the mount point

    ASSERT_TRUE(mount());
    EXPECT_EQ(onDisk(), before);
    c.onceBack(*this);
    const PixelFontDocument stored = onDisk();
    EXPECT_TRUE(drawnAt(stored, "A", 2));
    EXPECT_TRUE(drawnAt(stored, "B", 3));
    EXPECT_EQ(drawnAt(stored, "C", 2), c.edited);
    EXPECT_EQ(*store->fontWithID(id), stored);
    EXPECT_TRUE(store->saveFailures().empty());
    EXPECT_TRUE(keptVersions().empty());
    EXPECT_EQ(toasts, 0);
  }
  store.reset();
}

// Another disk mounted in the library's place while an edit waits for its save: one that holds
// the library's files as they were (the folder copied there) changes nothing, and the edit is
// saved there with no version and no word; one whose file holds another state of the font is
// not taken for a change over the state known, and the edit is kept as a version before it.
TEST_F(FontStoreOutsideChangeTest, AnotherDiskInTheLibrarysPlaceIsAChangeOnlyWhereItsFilesDiffer) {
  const fs::path mountPoint = folder.path() / "KadrillFonts";
  std::vector<fs::path> mounted;
  const auto mount = [&](const fs::path& disk) {
    if (::mount(disk.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounted.push_back(mountPoint);
    return true;
  };
  const auto unmountAll = [&] {
    for (; !mounted.empty(); mounted.pop_back()) ::umount2(mounted.back().c_str(), MNT_DETACH);
  };
  const std::unique_ptr<void, std::function<void(void*)>> unmountAtEnd(&mounted, [&](void*) { unmountAll(); });
  for (const bool sameFiles : {true, false}) {
    SCOPED_TRACE(sameFiles ? "the same files" : "another state of the font");
    store.reset();
    unmountAll();
    const fs::path first = folder.path() / (sameFiles ? "first-a" : "first-b"),
                   second = folder.path() / (sameFiles ? "second-a" : "second-b");
    fs::remove_all(mountPoint);
    fs::create_directories(mountPoint);
    fs::create_directories(first);
    if (!mount(first)) GTEST_SKIP() << "mounting is not permitted here";
    toasts = 0;
    begin();
    editInTheApp("A");  // waiting for its save
    fs::copy(first, second, fs::copy_options::recursive);
    if (!sameFiles) {
      PixelFontDocument other = onDisk();
      other.setGlyph(inked(6), "C");
      FileIO::writeAtomically(second / file().filename(), DocumentFileCoding::shared().encode(other));
    }
    unmountAll();
    ASSERT_TRUE(mount(second));
    settle();
    const PixelFontDocument stored = onDisk();
    EXPECT_EQ(*store->fontWithID(id), stored);
    EXPECT_EQ(drawnAt(stored, "C", 6), !sameFiles);
    if (sameFiles) {
      EXPECT_TRUE(drawn(stored, "A"));
      EXPECT_TRUE(keptVersions().empty());
      EXPECT_EQ(toasts, 0);
    } else {
      ASSERT_EQ(keptVersions().size(), 1u);
      EXPECT_TRUE(drawn(*history->document(keptVersions()[0]), "A"));
      EXPECT_EQ(toasts, 1);
    }
  }
  store.reset();
}

// Another program writes the font's file in place in two halves, a moment apart (a thread here,
// stopped between them until the store has read the first half). Half a file is not judged: it
// is read again once it has been quiet, and then it is the other program's font, taken in, with
// nothing set aside. A file left half written stays as it is for that long, and is then set
// aside and the font written anew.
TEST_F(FontStoreOutsideChangeTest, AFileStillBeingWrittenIsJudgedOnlyOnceItHasBeenQuiet) {
  std::vector<std::string> setAside;
  QObject::connect(store.get(), &FontStore::outsideFileSetAside, store.get(),
                   [&](const Uuid&, const std::string&, const std::string& aside) { setAside.push_back(aside); });
  struct Case {
    const char* what;
    bool writerFinishes;
    bool quitMeanwhile;  // the app tries to quit while the writer pauses
  };
  int round = 0;
  for (const Case& c : {Case{"the writer finishes", true, false}, Case{"the writer stops half-way", false, false},
                        Case{"the app tries to quit meanwhile", true, true}}) {
    SCOPED_TRACE(c.what);
    setAside.clear();
    const fs::path damaged = store->directory() / (id.string() + ".json.damaged");
    fs::remove(damaged);  // set aside in a round before
    PixelFontDocument theirs = onDisk();
    theirs.setGlyph(inked(5 - round), "B");
    theirs.modifiedAt = Date{Clock::stamp().secondsSince1970 + 1};
    const std::string bytes = DocumentFileCoding::shared().encode(theirs);
    const std::string firstHalf = bytes.substr(0, bytes.size() / 2);
    std::promise<void> halfWritten, goOn;
    std::thread writer([&] {
      std::ofstream out(file(), std::ios::binary | std::ios::trunc);  // in place: the same file
      out << firstHalf << std::flush;
      halfWritten.set_value();
      goOn.get_future().wait();
      if (c.writerFinishes) out << bytes.substr(firstHalf.size()) << std::flush;
    });
    halfWritten.get_future().wait();
    FontStoreInternals::saver(*store).checkForOutsideChanges();
    runBackgroundWork();  // the half is read
    if (c.quitMeanwhile) {
      // Nothing is written over the half file, and the quit hears why the font is not saved.
      store->flushPendingSaves();
      ASSERT_TRUE(store->saveFailures().contains(id));
      EXPECT_EQ(store->saveFailures().at(id).message, unfinishedWriteSaveFailure);
      EXPECT_EQ(FileIO::readFile(file()), firstHalf);
    }
    goOn.set_value();
    writer.join();
    EXPECT_TRUE(setAside.empty());
    scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
    runBackgroundWork();
    settle();
    if (c.writerFinishes) {
      EXPECT_TRUE(setAside.empty());
      EXPECT_FALSE(fs::exists(damaged));
      EXPECT_TRUE(drawnAt(*store->fontWithID(id), "B", 5 - round));
      EXPECT_EQ(*store->fontWithID(id), onDisk());
    } else {
      EXPECT_EQ(setAside, std::vector<std::string>{id.string() + ".json.damaged"});
      EXPECT_EQ(FileIO::readFile(damaged), firstHalf);
      EXPECT_EQ(*store->fontWithID(id), onDisk());
    }
    EXPECT_TRUE(store->saveFailures().empty());
    ++round;
  }
}

// Another program's write in place, begun before another folder came in the library's place and
// read whole from the new folder before the store noticed the new folder: the state read there is
// what the store knows of the file. Counted as a file of the folder before, it was never read
// again (its stamp was the one known), and the font's uploads waited for good for a save that
// nothing needed.
TEST_F(FontStoreOutsideChangeTest, AStateReadFromAFolderPutInTheLibrarysPlaceIsWhatItsFileHolds) {
  // Counted past the state here, as the tool counts: taken in as it is, with nothing to save.
  PixelFontDocument theirs = onDisk();
  theirs.setGlyph(inked(5), "B");
  theirs.stampAsChangeOf(onDisk(), Date{Clock::stamp().secondsSince1970 + 1});
  const std::string bytes = DocumentFileCoding::shared().encode(theirs);
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();  // the half is read, to be read again once it has been quiet
  const fs::path library = store->directory(), moved = folder.path() / "moved";
  fs::rename(library, moved);
  fs::copy(moved, library, fs::copy_options::recursive);
  FileIO::writeAtomically(file(), bytes);
  scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  runBackgroundWork();  // read whole from the new folder, and taken in
  ASSERT_TRUE(drawnAt(*store->fontWithID(id), "B", 5));
  FontStoreInternals::saver(*store).checkForOutsideChanges();  // the new folder is noticed
  runBackgroundWork();
  settle();
  EXPECT_TRUE(FontStoreInternals::saver(*store).fileHoldsListState(id));
  EXPECT_EQ(*store->fontWithID(id), onDisk());
  EXPECT_TRUE(keptVersions().empty());
}

// A folder whose stat answers from a cache (a FUSE or network folder) gives the stamp of before a
// write in place for a while. A writer that begins again while the store waits for the first half
// to be quiet changes no stamp the store sees: the bytes tell that the file was not quiet.
FileStamp cachedStamp;
FileStamp answerFromCache(const FileStamp& truth) { return truth.inode == cachedStamp.inode ? cachedStamp : truth; }

TEST_F(FontStoreOutsideChangeTest, UnderAStatCacheAFileWrittenAgainDuringTheQuietWaitIsNotJudged) {
  std::vector<std::string> setAside;
  QObject::connect(store.get(), &FontStore::outsideFileSetAside, store.get(),
                   [&](const Uuid&, const std::string&, const std::string& aside) { setAside.push_back(aside); });
  const auto inPlace = [&](const std::string& bytes, std::ios::openmode mode) { std::ofstream(file(), std::ios::binary | mode) << bytes; };
  PixelFontDocument first = onDisk(), second = onDisk();
  first.setGlyph(inked(4), "B");
  second.setGlyph(inked(6), "B");
  first.modifiedAt = second.modifiedAt = Date{Clock::stamp().secondsSince1970 + 1};
  const std::string firstBytes = DocumentFileCoding::shared().encode(first), secondBytes = DocumentFileCoding::shared().encode(second);
  inPlace(firstBytes.substr(0, firstBytes.size() / 2), std::ios::trunc);
  cachedStamp = *FileStamp::of(file());
  FileIO::setStampCallForTesting(&answerFromCache);
  const std::unique_ptr<void, void (*)(void*)> answerTrueAtEnd(&cachedStamp, [](void*) { FileIO::setStampCallForTesting(nullptr); });
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();  // the half is read
  // The first write is given up; another begins and pauses a third of the way while the store waits.
  const std::size_t third = secondBytes.size() / 3;
  inPlace(secondBytes.substr(0, third), std::ios::trunc);
  scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  runBackgroundWork();
  settle();
  EXPECT_TRUE(setAside.empty());
  inPlace(secondBytes.substr(third), std::ios::app);
  scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  runBackgroundWork();
  settle();
  EXPECT_TRUE(setAside.empty());
  EXPECT_TRUE(drawnAt(*store->fontWithID(id), "B", 6));
  EXPECT_EQ(*store->fontWithID(id), onDisk());
}

// The same on the application's threads: saves on their own thread, reads and versions in the
// pool, the folder's news through the event loop. Another program writes while the store's save
// is being made, once another glyph and once the same one.
TEST(FontStoreOutsideChangeThreadsTest, UnderTheEventLoopAWriteDuringASaveIsMergedAndKept) {
  test_support::application();
  test_support::TemporaryFolder folder;
  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  InterruptedCoding coding;
  FontVersionStore history(folder.path() / "KadrillVersionen", 300, scheduler);
  FontStore store(folder.path() / "KadrillFonts", false, scheduler, settings, coding);
  store.setSaveWorker(std::make_unique<ThreadSaveWorker>());
  store.setHistory(&history);
  const Uuid id = store.createFont("Threads", 8, 11, 2).id;
  store.flushPendingSaves();
  const fs::path file = store.directory() / (id.string() + ".json");
  auto onDisk = [&] { return DocumentFileCoding::shared().decode(FileIO::readFile(file), "font.json"); };
  auto glyphAt = [](std::int64_t x) {
    PixelGrid grid(8, 11);
    grid.setInk(true, x, 3);
    return grid;
  };
  auto settles = [&](const std::function<bool()>& done) {
    for (QDeadlineTimer patience(30000); !patience.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!store.hasPendingSave(id) && done()) return true;
    }
    return false;
  };
  for (const char* theirKey : {"B", "A"}) {
    SCOPED_TRACE(theirKey);
    // On the save thread, while it encodes: the other program reads the file and writes it. Set
    // before the save is asked for, and touched by the save thread alone from then on.
    std::atomic<bool> written{false};
    coding.duringEncode = [&, theirKey] {
      PixelFontDocument theirs = onDisk();
      theirs.setGlyph(glyphAt(5), theirKey);
      FileIO::writeAtomically(file, DocumentFileCoding::shared().encode(theirs));
      written = true;
    };
    PixelFontDocument mine = *store.fontWithID(id);
    mine.setGlyph(glyphAt(2 + (theirKey[0] == 'A')), "A");
    store.update(mine);
    ASSERT_TRUE(settles([&] { return written && *store.fontWithID(id) == onDisk(); }));
    const PixelFontDocument stored = onDisk();
    EXPECT_EQ(stored.glyph(theirKey), glyphAt(5));
    if (std::string(theirKey) == "B") {
      EXPECT_EQ(stored.glyph("A"), glyphAt(2));
    }
  }
  // The same glyph: this side's A is in the one version kept.
  std::vector<FontVersion> kept;
  for (const FontVersion& version : history.versionsOf(id))
    if (version.note.starts_with(FontStore::beforeOutsideChangeNote)) kept.push_back(version);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(history.document(kept.front())->glyph("A"), glyphAt(3));
}

// The folder's watcher under the application's event loop, with the real loader and saver on real
// files. A broken file written in place over a font's file (a shell's `>`: the file emptied and
// written again, no entry of the folder changed) is set aside as one renamed in is. A library
// folder moved away and replaced by another is watched in its turn: its fonts join, a font
// dropped in later joins, and a broken file there is listed.
TEST(FontStoreWatchTest, UnderTheEventLoopAWriteInPlaceAndAFolderReplacedAsAWholeAreSeen) {
  test_support::application();
  test_support::TemporaryFolder folder;
  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  const fs::path library = folder.path() / "KadrillFonts";
  const auto putFont = [](const fs::path& in, const std::string& name) {
    PixelFontDocument font(name, 8, 11, 2);
    fs::create_directories(in);
    FileIO::writeAtomically(in / (font.id.string() + ".json"), DocumentFileCoding::shared().encode(font));
    return font.id;
  };
  // The font was there before the store: nothing the store wrote brings news of its own.
  const Uuid kept = putFont(library, "Kept");
  FontStore store(library, false, scheduler, settings);
  std::vector<std::string> setAside;
  QObject::connect(&store, &FontStore::outsideFileSetAside, &store,
                   [&](const Uuid&, const std::string&, const std::string& aside) { setAside.push_back(aside); });
  // Runs the event loop until `done` holds (the bound only keeps a fault from hanging the run).
  auto settles = [&](const std::function<bool()>& done) {
    for (QDeadlineTimer patience(30000); !patience.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (done()) return true;
    }
    return false;
  };
  // What is waiting to be delivered (news already in the queue, work posted) is done.
  const auto drain = [] {
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  };
  ASSERT_TRUE(store.fontWithID(kept));
  const fs::path file = library / (kept.string() + ".json");
  const auto inode = [](const fs::path& path) { return FileStamp::of(path)->inode; };
  const std::uint64_t before = inode(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"id\": \"";
  ASSERT_EQ(inode(file), before);  // written in place
  ASSERT_TRUE(settles([&] { return !setAside.empty(); }));
  EXPECT_EQ(setAside, std::vector<std::string>{kept.string() + ".json.damaged"});
  EXPECT_TRUE(store.fontWithID(kept));

  // The folder goes away whole, and a moment later another takes its place.
  const fs::path staging = folder.path() / "staging";
  const Uuid moved = putFont(staging, "In the new folder");
  drain();
  fs::rename(library, folder.path() / "KadrillFonts-old");
  drain();
  fs::rename(staging, library);
  ASSERT_TRUE(settles([&] { return store.fontWithID(moved).has_value(); }));
  const Uuid dropped = putFont(library, "Dropped in later");
  ASSERT_TRUE(settles([&] { return store.fontWithID(dropped).has_value(); }));
  std::ofstream(library / "broken.json", std::ios::binary) << "{";
  ASSERT_TRUE(settles([&] {
    return std::any_of(store.unreadableFiles().begin(), store.unreadableFiles().end(),
                       [](const UnreadableFile& entry) { return entry.name == "broken.json"; });
  }));
}

}  // namespace

// A read of the other program's file that throws what no reader expects ends nothing: the store
// writes nothing over that file and says the font is not saved, and the later try takes the
// change in. A new file whose read throws so is listed as one that does not load, and is read
// again when it changes.

TEST_F(FontStoreOutsideChangeTest, AReadThatThrowsIsAFailedSaveOrAnUnreadableFileAndTheStoreGoesOn) {
  writeFromOutside("B");
  coding.duringDecode = [] { throw test_support::UnforeseenFailure{}; };
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();
  ASSERT_TRUE(store->saveFailures().contains(id));
  EXPECT_EQ(store->saveFailures().at(id).message,
            "Another program changed the font's file, and it could not be read: The file could not be read.");
  EXPECT_TRUE(drawnAt(onDisk(), "B", 5));
  EXPECT_FALSE(drawn(*store->fontWithID(id), "B"));

  editInTheApp("A");
  scheduler.advance(FontStore::saveRetrySeconds);
  runBackgroundWork();
  settle();
  EXPECT_FALSE(store->saveFailures().contains(id));
  expectBothKept();

  PixelFontDocument dropped("Dropped", 8, 11, 2);
  const fs::path droppedFile = store->directory() / (dropped.id.string() + ".json");
  FileIO::writeAtomically(droppedFile, DocumentFileCoding::shared().encode(dropped));
  coding.duringDecode = [] { throw test_support::UnforeseenFailure{}; };
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();
  EXPECT_FALSE(store->fontWithID(dropped.id));
  ASSERT_EQ(store->unreadableFiles().size(), 1u);
  EXPECT_EQ(store->unreadableFiles().front().reason, "The file could not be read.");

  dropped.name = "Dropped again";
  FileIO::writeAtomically(droppedFile, DocumentFileCoding::shared().encode(dropped));
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  runBackgroundWork();
  EXPECT_TRUE(store->fontWithID(dropped.id));
  EXPECT_TRUE(store->unreadableFiles().empty());
}
