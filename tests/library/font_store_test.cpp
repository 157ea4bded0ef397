#include "library/font_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../support/font_store_internals.h"
#include "../support/lock_holder.h"
#include "../support/unforeseen_failure.h"
#include "library/font_loader.h"
#include "library/library_file.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace kadrill {
// A listed file reads as its name and reason in a failure's message.
void PrintTo(const UnreadableFile& file, std::ostream* out) { *out << file.name << ": " << file.reason; }
}  // namespace kadrill

namespace {

// A stand-in for the document file format: a few fields as compact JSON. Counts what it
// encodes, so a test sees every write and when it happened.
// A file of these bytes throws what no reader expects.
constexpr std::string_view unforeseenFailureBytes = "throws what no reader expects";

class FakeCoding final : public FontFileCoding {
 public:
  explicit FakeCoding(const ManualScheduler& clock) : clock_(clock) {}

  PixelFontDocument decode(std::string_view bytes, const std::string& displayName) const override {
    if (bytes == unforeseenFailureBytes) throw test_support::UnforeseenFailure{};
    try {
      const Json::Value parsed = Json::parseObject(bytes);
      Json::Reader root(parsed);
      auto id = Uuid::parse(root.stringAt("id"));
      if (!id) throw std::runtime_error("bad id");
      PixelFontDocument document(root.stringAt("name"), 8, 11, 2);
      document.id = *id;
      document.createdAt = *ISO8601::parse(root.stringAt("createdAt"));
      document.modifiedAt = *ISO8601::parse(root.stringAt("modifiedAt"));
      return document;
    } catch (const std::exception& error) {
      throw std::runtime_error("\u201C" + displayName + "\u201D is not a Kadrill Lab font: " + error.what());
    }
  }

  std::string encode(const PixelFontDocument& document) const override {
    Json::OrderedValue value = Json::OrderedValue::object();
    value["id"] = document.id.string();
    value["name"] = document.name;
    value["pixelCoverage"] = document.pixelCoverage;  // not finite: the encoding fails
    value["createdAt"] = ISO8601::format(document.createdAt);
    value["modifiedAt"] = ISO8601::format(document.modifiedAt);
    std::string bytes = Json::write(value);
    writes.push_back({document.name, clock_.now()});
    return bytes;
  }

  std::optional<Salvage> salvage(std::string_view bytes, const std::string&) const override {
    // "damaged:N:name" is a damaged file of which N glyphs survive; the salvage keeps its glyph A
    // at the 6 × 9 it was drawn at, while the reset settings say 8 × 11.
    const std::string text(bytes);
    if (text.rfind("damaged:", 0) != 0) return std::nullopt;
    const auto colon = text.find(':', 8);
    PixelFontDocument document(text.substr(colon + 1), 8, 11, 2);
    PixelGrid drawn(6, 9);
    drawn.setInk(true, 2, 3);
    document.glyphs.insert_or_assign("A", drawn);
    return Salvage{document, std::stoll(text.substr(8, colon - 8))};
  }

  struct Write {
    std::string name;
    double at;
    friend bool operator==(const Write&, const Write&) = default;
  };
  mutable std::vector<Write> writes;

 private:
  const ManualScheduler& clock_;
};

class RecordingHistory final : public VersionHistory {
 public:
  std::optional<FontVersion> recordAutomaticVersion(const PixelFontDocument& before) override {
    calls.push_back("auto " + before.name);
    return std::nullopt;
  }
  std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note) override {
    calls.push_back("named " + document.name + ": " + note);
    if (namedFails) return std::nullopt;
    return FontVersion{Uuid::random(), document.id, Clock::now(), note, "", true};
  }
  void removeVersions(const Uuid& fontId) override { calls.push_back("remove " + fontId.string()); }
  std::vector<std::string> calls;
  bool namedFails = false;  // the snapshot of a named version is not written
};

const Date storeJan31 = *ISO8601::parse("2025-01-31T09:30:00Z");

class FontStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { library = folder.path() / "KadrillFonts"; }
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }

  FontStore& open(bool usesCloud = true) {
    store = std::make_unique<FontStore>(library, usesCloud, scheduler, settings, coding);
    store->setHistory(&history);
    return *store;
  }

  void put(const std::string& name, const std::string& bytes) {
    fs::create_directories(library);
    std::ofstream(library / name, std::ios::binary) << bytes;
  }
  std::string fontFile(const Uuid& id, const std::string& name, const std::string& modifiedAt) const {
    return "{\"id\":\"" + id.string() + "\",\"name\":\"" + name + "\",\"createdAt\":\"2024-01-01T00:00:00Z\",\"modifiedAt\":\"" +
           modifiedAt + "\"}";
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(library)) names.insert(entry.path().filename().string());
    return names;
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& font : store->fonts()) result.push_back(font.name);
    return result;
  }
  static std::string fileName(const Uuid& id) { return id.string() + ".json"; }

  test_support::TemporaryFolder folder;
  fs::path library;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FakeCoding coding{scheduler};
  RecordingHistory history;
  std::unique_ptr<FontStore> store;
};

TEST_F(FontStoreTest, CommitsAt0And03And06SecondsGiveOneWriteAt1SecondOfTheLastState) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  coding.writes.clear();
  int pendingChanges = 0;
  QObject::connect(&fonts, &FontStore::pendingPersistsChanged, [&] { ++pendingChanges; });

  for (const char* name : {"A", "B", "C"}) {
    font.name = name;
    fonts.update(font);
    EXPECT_TRUE(fonts.hasPendingSave(font.id));
    scheduler.advance(0.3);
  }
  EXPECT_TRUE(coding.writes.empty());
  scheduler.advance(0.0999);
  EXPECT_TRUE(fonts.hasPendingSave(font.id));
  scheduler.advance(1);
  EXPECT_EQ(coding.writes, (std::vector<FakeCoding::Write>{{"C", 1.0}}));
  EXPECT_FALSE(fonts.hasPendingSave(font.id));
  EXPECT_EQ(pendingChanges, 4);  // three schedules and the write
  EXPECT_EQ(coding.decode(contents(library / fileName(font.id)), "x").name, "C");
}

TEST_F(FontStoreTest, FontsAreDebouncedIndependentlyAndADeletedFontIsNeverWritten) {
  FontStore& fonts = open();
  PixelFontDocument a = fonts.createFont("A", 8, 11, 2);
  PixelFontDocument b = fonts.createFont("B", 8, 11, 2);
  PixelFontDocument c = fonts.createFont("C", 8, 11, 2);
  coding.writes.clear();
  for (PixelFontDocument* font : {&a, &b, &c}) font->designer = "Ada";
  fonts.update(a);
  scheduler.advance(0.1);
  fonts.update(b);
  fonts.update(c);
  fonts.deleteFont(c);
  scheduler.advance(2);
  EXPECT_EQ(coding.writes, (std::vector<FakeCoding::Write>{{"A", 0.4}, {"B", 0.5}}));
  EXPECT_FALSE(fs::exists(library / fileName(c.id)));
}

TEST_F(FontStoreTest, AFailedSaveShowsItsSentenceUntilTheNextSuccessfulWrite) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Grotesk", 8, 11, 2);
  int failureSignals = 0;
  QObject::connect(&fonts, &FontStore::saveFailuresChanged, [&] { ++failureSignals; });

  // A folder the app may not write to. Injected: the tests run as root, where chmod stops nothing.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::create);
  font.name = "Grotesk Bold";
  fonts.update(font);
  scheduler.advance(0.4);
  ASSERT_EQ(fonts.saveFailures().count(font.id), 1u);
  EXPECT_EQ(fonts.saveFailures().at(font.id).name, "Grotesk Bold");
  EXPECT_EQ(fonts.saveFailures().at(font.id).message,
            "The app is not allowed to write to its font folder. Nothing was lost \u2014 the font is still open here.");
  EXPECT_EQ(coding.decode(contents(library / fileName(font.id)), "x").name, "Grotesk");  // the old file stands

  // A value that JSON cannot hold.
  font.pixelCoverage = std::numeric_limits<double>::quiet_NaN();
  fonts.update(font);
  scheduler.advance(0.4);
  EXPECT_EQ(
      fonts.saveFailures().at(font.id).message,
      "A value in this font cannot be written to a file. Nothing was lost \u2014 undoing the last change should make it saveable again.");

  font.pixelCoverage = 1;
  fonts.update(font);
  scheduler.advance(0.4);
  EXPECT_TRUE(fonts.saveFailures().empty());
  EXPECT_EQ(coding.decode(contents(library / fileName(font.id)), "x").name, "Grotesk Bold");
  EXPECT_EQ(failureSignals, 3);
}

// What shows the failures is redrawn when they change, not after every save: two clean saves say
// nothing, a failure says it once however often the save fails alike, and the clean save after it
// says it again. Each save's end is told apart from that.
TEST_F(FontStoreTest, SaveFailuresAreToldOnlyWhenTheyChange) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Grotesk", 8, 11, 2);
  int failureSignals = 0, saveEnds = 0;
  QObject::connect(&fonts, &FontStore::saveFailuresChanged, [&] { ++failureSignals; });
  QObject::connect(&fonts, &FontStore::saveEnded, [&] { ++saveEnds; });
  const auto save = [&](const char* designer, bool fails) {
    if (fails) FileIO::failNextWriteForTesting(FileIO::FailureStep::create);
    font.designer = designer;
    fonts.update(font);
    scheduler.advance(0.4);
  };

  save("A", false);
  save("B", false);
  EXPECT_EQ(failureSignals, 0);
  save("C", true);
  save("D", true);  // the same failure again
  ASSERT_EQ(fonts.saveFailures().count(font.id), 1u);
  EXPECT_EQ(failureSignals, 1);
  save("E", false);
  EXPECT_TRUE(fonts.saveFailures().empty());
  EXPECT_EQ(failureSignals, 2);
  EXPECT_EQ(saveEnds, 5);
}

// A save that another program's lock stopped (flock(1) here, a process of its own), or that found
// the library folder gone (its disk unmounted: a bind mount here, where the test may mount), is
// written again as soon as the lock goes or the folder is back, not at the next retry of failed
// saves.
TEST_F(FontStoreTest, ASaveStoppedByALockOrAFolderGoneIsWrittenOnceTheCauseGoes) {
  struct Cause {
    std::string name;
    std::function<bool()> begin;  // before the store opens; false: not possible here
    std::function<void(const fs::path& file)> stop;
    std::function<void()> release;
    std::function<fs::path()> fileWhileStopped;  // where the file is while the save cannot be made
    std::string failure;                         // what the save failure says, or a part of it
  };
  const fs::path disk = folder.path() / "disk", mountPoint = folder.path() / "mounted";
  std::unique_ptr<test_support::LockHolder> holder;
  bool mounted = false;
  const auto mount = [&] { return mounted = ::mount(disk.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0; };
  const auto unmount = [&] {
    if (mounted) mounted = ::umount2(mountPoint.c_str(), MNT_DETACH) != 0;
  };
  // Also when the test stops half-way.
  const std::unique_ptr<void, std::function<void(void*)>> unmountAtEnd(&mounted, [&](void*) { unmount(); });
  const std::vector<Cause> causes = {
      {"another program's lock", [&] { return true; },
       [&](const fs::path& file) { holder = std::make_unique<test_support::LockHolder>(file); }, [&] { holder.reset(); },
       [&] { return library; }, lockHeldSaveFailure},
      {"the folder's disk unmounted",
       [&] {
         fs::create_directories(disk);
         fs::create_directories(mountPoint);
         library = mountPoint / "KadrillFonts";
         return mount();
       },
       [&](const fs::path&) { unmount(); }, [&] { mount(); }, [&] { return disk / "KadrillFonts"; }, folderGoneSaveFailure},
  };
  for (const Cause& cause : causes) {
    SCOPED_TRACE(cause.name);
    store.reset();
    if (!cause.begin()) {
      std::cerr << "Not tried: " << cause.name << " (mounting is not permitted here)\n";
      continue;
    }
    FontStore& fonts = open(false);
    PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
    scheduler.advance(1);
    const fs::path file = library / fileName(font.id);
    cause.stop(file);
    // The saves here give up on a lock at once rather than wait for it on the test's thread.
    fonts.stopWaitingForLocks();
    font.name = "Edited";
    fonts.update(font);
    // The saves' and the reads' background work, and what they send back.
    const auto settle = [&](double seconds) {
      scheduler.advance(seconds);
      while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
    };
    settle(FontStore::saveDelaySeconds);
    ASSERT_TRUE(fonts.saveFailures().contains(font.id));
    EXPECT_NE(fonts.saveFailures().at(font.id).message.find(cause.failure), std::string::npos) << fonts.saveFailures().at(font.id).message;
    settle(FontStore::lockLookSeconds);
    EXPECT_TRUE(fonts.saveFailures().contains(font.id));  // still there: nothing written
    EXPECT_NE(contents(cause.fileWhileStopped() / fileName(font.id)).find("\"Font\""), std::string::npos);

    cause.release();
    settle(FontStore::lockLookSeconds);
    // A folder back is compared with what the store knew of it first; the save then waits for its
    // quiet moment, as any save does.
    settle(FontStore::saveDelaySeconds);
    EXPECT_TRUE(fonts.saveFailures().empty());
    EXPECT_NE(contents(file).find("\"Edited\""), std::string::npos);
    store.reset();
    unmount();
  }
  static_assert(FontStore::lockLookSeconds + FontStore::saveDelaySeconds < FontStore::saveRetrySeconds);
}

// A file system that answers stat from a cache (FUSE, bindfs) shows the stamp of the file the app
// last saved or read while another program's write is there: here that program writes in place,
// as many bytes, and puts the modification time back. The app's next save finds the bytes changed,
// whether it wrote the file or only read it (at once or in the background, before any write of its
// own): it takes the other state in and keeps its own as a version, and never writes over the
// other's unseen.
TEST_F(FontStoreTest, ASaveComparesTheBytesItWroteOrReadWhereTheStampIsTheOneItKnows) {
  enum class Known { written, loaded, loadedInBackground };
  for (const Known known : {Known::written, Known::loaded, Known::loadedInBackground}) {
    SCOPED_TRACE(known == Known::written ? "written" : known == Known::loaded ? "loaded" : "loaded in the background");
    fs::remove_all(library);
    store.reset();
    PixelFontDocument font("Mine A", 8, 11, 2);
    if (known == Known::written) {
      font = open(false).createFont("Mine A", 8, 11, 2);
      scheduler.advance(1);
    } else {
      put(fileName(font.id), fontFile(font.id, "Mine A", "2025-01-31T09:30:00Z"));
      store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr,
                                          known == Known::loaded ? FontStore::LibraryLoad::atOnce : FontStore::LibraryLoad::inBackground);
      store->setHistory(&history);
      while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
      scheduler.advance(1);
      ASSERT_EQ(names(), std::vector<std::string>{"Mine A"});
      font = store->fonts().front();
    }
    FontStore& fonts = *store;
    const fs::path file = library / fileName(font.id);
    ASSERT_TRUE(test_support::rewriteUnderItsStamp(file, "Mine A", "Them A"));

    history.calls.clear();
    font.name = "Mine B";
    fonts.update(font);
    scheduler.advance(FontStore::saveDelaySeconds);
    for (int round = 0; round < 100 && (scheduler.runNextBackgroundJob() || scheduler.waitingBackgroundJobs() > 0); ++round)
      scheduler.advance(0);
    scheduler.advance(0);
    EXPECT_NE(std::find_if(history.calls.begin(), history.calls.end(),
                           [](const std::string& call) { return call.starts_with("named Mine B: " + FontStore::beforeOutsideChangeNote); }),
              history.calls.end());
    EXPECT_EQ(names(), std::vector<std::string>{"Them A"});
    EXPECT_NE(contents(file).find("\"Them A\""), std::string::npos);
  }
}

// A font file made read-only (no write bit at all, so root is stopped as well) is reported as a
// folder the app may not write to, and stays as it was.
TEST_F(FontStoreTest, AReadOnlyFontFileIsReportedAsAFolderTheAppMayNotWrite) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Grotesk", 8, 11, 2);
  const fs::path file = library / fileName(font.id);
  const std::string before = contents(file);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  font.name = "Grotesk Bold";
  fonts.update(font);
  scheduler.advance(0.4);
  ASSERT_EQ(fonts.saveFailures().count(font.id), 1u);
  EXPECT_EQ(fonts.saveFailures().at(font.id).message,
            "The app is not allowed to write to its font folder. Nothing was lost \u2014 the font is still open here.");
  EXPECT_EQ(contents(file), before);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FontStoreTest, LoadingOrdersFontsByTheirOwnDateAndListsWhatFailsByName) {
  const Uuid older = Uuid::random(), newer = Uuid::random();
  put(fileName(older), fontFile(older, "Older", "2024-05-01T00:00:00Z"));
  put(fileName(newer), fontFile(newer, "Newer", "2025-05-01T00:00:00Z"));
  put("b-empty.json", "{}");
  put("a-garbage.json", "not json");
  put("C-upper.json", "{}");
  put("upper.JSON", "{}");
  put("notes.txt", "x");
  put("deletions.json", "[]");
  put("old.json.damaged", "x");
  fs::create_directories(library / "folder.json");
  FontStore& fonts = open();

  EXPECT_EQ(names(), (std::vector<std::string>{"Newer", "Older"}));
  std::vector<std::string> unreadable;
  for (const auto& file : fonts.unreadableFiles()) unreadable.push_back(file.name);
  EXPECT_EQ(unreadable, (std::vector<std::string>{"C-upper.json", "a-garbage.json", "b-empty.json", "folder.json"}));
  EXPECT_EQ(fonts.unreadableFiles()[1].reason.rfind("\u201Ca-garbage.json\u201D is not a Kadrill Lab font: ", 0), 0u);
  EXPECT_NE(fonts.unreadableFiles()[3].reason.find("it is not a regular file"), std::string::npos) << fonts.unreadableFiles()[3].reason;
  EXPECT_TRUE(fs::exists(library / "a-garbage.json"));  // nothing is moved
}

// ---- the first load in the background, as the application reads its library

TEST_F(FontStoreTest, ALibraryReadInTheBackgroundEndsAsTheOneReadAtOnceAndFontsComeAsTheyAreDecoded) {
  const Uuid older = Uuid::random(), newer = Uuid::random(), twin = Uuid::random();
  const Uuid sameDayA = Uuid::random(), sameDayB = Uuid::random();
  put(fileName(older), fontFile(older, "Older", "2024-05-01T00:00:00Z"));
  put(fileName(newer), fontFile(newer, "Newer", "2025-05-01T00:00:00Z"));
  put(fileName(sameDayA), fontFile(sameDayA, "Same day A", "2024-09-01T00:00:00Z"));
  put(fileName(sameDayB), fontFile(sameDayB, "Same day B", "2024-09-01T00:00:00Z"));
  put("Twin.json", fontFile(twin, "Twin newest", "2025-03-01T00:00:00Z"));
  put("twin-backup.json", fontFile(twin, "Twin older", "2025-01-01T00:00:00Z"));
  put("a-garbage.json", "not json");
  put("deletions.json", "[]");
  fs::create_directories(library / "folder.json");
  FontStore& atOnce = open(false);
  const std::vector<PixelFontDocument> expectedFonts = atOnce.fonts();
  const std::vector<UnreadableFile> expectedUnreadable = atOnce.unreadableFiles();
  ASSERT_EQ(expectedFonts.size(), 5u);
  store.reset();

  store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
  int fontChanges = 0, loadingChanges = 0;
  QObject::connect(store.get(), &FontStore::fontsChanged, [&] { ++fontChanges; });
  QObject::connect(store.get(), &FontStore::loadingChanged, [&] { ++loadingChanges; });
  int waited = 0;
  store->whenLoaded([&] { ++waited; });
  EXPECT_TRUE(store->isLoading());
  EXPECT_TRUE(store->fonts().empty());
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 8u);  // one per file named *.json but the tombstones

  // Two files come and join the list with one change; the others come later.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_LE(store->fonts().size() + store->unreadableFiles().size(), 2u);
  EXPECT_GE(store->fonts().size() + store->unreadableFiles().size(), 1u);  // two files of one font make one
  EXPECT_LE(fontChanges, 1);
  EXPECT_TRUE(store->isLoading());
  EXPECT_EQ(waited, 0);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);

  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(loadingChanges, 1);
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(store->fonts(), expectedFonts);
  EXPECT_EQ(store->unreadableFiles(), expectedUnreadable);
  int late = 0;
  store->whenLoaded([&] { ++late; });
  EXPECT_EQ(late, 1);

  // The twin's other file goes with the font, as after a load at once.
  store->deleteFont(*store->fontWithID(twin));
  EXPECT_FALSE(fs::exists(library / "Twin.json"));
  EXPECT_FALSE(fs::exists(library / "twin-backup.json"));
}

// Each change of the list lays it out and paints it again: while the load goes on, the files that
// come during the rest after a change join the list together at its end; the last comes at once.
TEST_F(FontStoreTest, WhileTheLibraryLoadsTheFilesThatComeDuringARestJoinTogetherAndTheLastAtOnce) {
  for (int i = 0; i < 4; ++i) {
    const Uuid id = Uuid::random();
    put(fileName(id), fontFile(id, "Font " + std::to_string(i), "2024-05-0" + std::to_string(i + 1) + "T00:00:00Z"));
  }
  store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
  int fontChanges = 0;
  QObject::connect(store.get(), &FontStore::fontsChanged, [&] { ++fontChanges; });
  const auto fontsAfter = [&](int files, double seconds) {
    for (int i = 0; i < files; ++i) EXPECT_TRUE(scheduler.runNextBackgroundJob());
    scheduler.advance(seconds);
    return store->fonts().size();
  };

  EXPECT_EQ(fontsAfter(1, 0), 1u);  // the first joins at once
  EXPECT_EQ(fontsAfter(2, 0), 1u);  // these two wait for the rest to end
  EXPECT_EQ(fontChanges, 1);
  EXPECT_EQ(fontsAfter(0, FontLoader::restBetweenChanges), 3u);
  EXPECT_EQ(fontChanges, 2);
  EXPECT_EQ(fontsAfter(1, 0), 4u);  // the last, within the next rest
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(fontChanges, 3);
  scheduler.advance(FontLoader::restBetweenChanges);
  EXPECT_EQ(fontChanges, 3);
}

TEST_F(FontStoreTest, LargeLibraryFilesAreReadTwoAtATimeNotAllAtOnce) {
  // Three files the size of a large font's; the decoder turns them down at their first byte,
  // which frees their share as a font would.
  const std::string large = "not json" + std::string(FontLoader::bytesDecodedAtOnce * 2 / 5, ' ');
  for (int i = 0; i < 3; ++i) put("large-" + std::to_string(i) + ".json", large);
  store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 2u);
  // One comes, and the third file starts.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_EQ(store->unreadableFiles().size(), 1u);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 2u);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->unreadableFiles().size(), 3u);
}

// A file whose reading throws what no reader expects is listed as unreadable, and the load goes on
// to its end.
TEST_F(FontStoreTest, AFileWhoseReadingThrowsInTheBackgroundIsListedAsUnreadable) {
  const Uuid font = Uuid::random();
  put(fileName(font), fontFile(font, "Kept", "2024-05-01T00:00:00Z"));
  put("strange.json", std::string(unforeseenFailureBytes));
  store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
  int waited = 0;
  store->whenLoaded([&] { ++waited; });
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(store->unreadableFiles(), (std::vector<UnreadableFile>{{"strange.json", "The file could not be read.", {}}}));
}

TEST_F(FontStoreTest, WhileTheLibraryIsReadThePassesWaitAndAFontDeletedMeanwhileDoesNotComeBack) {
  const Uuid twin = Uuid::random(), other = Uuid::random();
  put("Twin.json", fontFile(twin, "Twin newest", "2025-03-01T00:00:00Z"));
  put("twin-backup.json", fontFile(twin, "Twin older", "2025-01-01T00:00:00Z"));
  put(fileName(other), fontFile(other, "Other", "2024-05-01T00:00:00Z"));
  store = std::make_unique<FontStore>(library, true, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
  std::vector<std::string> steps;
  FontStoreInternals::sync(*store).setLegacyAdoption([&](std::function<void()> finished) {
    steps.push_back("adopt");
    finished();
  });
  FontStoreInternals::sync(*store).setSyncPass([&](std::function<void()> finished) {
    steps.push_back("pass");
    finished();
  });
  FontStoreInternals::sync(*store).setTombstoneHandler([](const Uuid&) {});
  int refreshed = 0;
  store->refresh([&] { ++refreshed; });
  scheduler.advance(0);
  EXPECT_TRUE(steps.empty());  // no adoption and no pass before the library is known

  // The twin is deleted as soon as one of its files has come.
  while (!store->fontWithID(twin)) {
    ASSERT_TRUE(scheduler.runNextBackgroundJob());
    scheduler.advance(0);
  }
  store->deleteFont(*store->fontWithID(twin));
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  scheduler.advance(0);

  EXPECT_FALSE(store->isLoading());
  EXPECT_FALSE(store->fontWithID(twin));
  EXPECT_EQ(names(), (std::vector<std::string>{"Other"}));
  EXPECT_EQ(files(), (std::set<std::string>{fileName(other), "deletions.json"}));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"adopt", "pass"}));
}

TEST_F(FontStoreTest, AMissingFolderIsCreatedAndTheSwitchFollowsTheStoredDefault) {
  FontStore& fonts = open();
  EXPECT_TRUE(fs::is_directory(library));
  EXPECT_TRUE(fonts.fonts().empty());
  EXPECT_TRUE(fonts.syncEnabled());
  EXPECT_FALSE(settings.contains(SettingsKey::cloudSyncEnabled));  // nothing written at construction
  EXPECT_FALSE(fs::exists(library / "deletions.json"));

  settings.setString(SettingsKey::cloudSyncEnabled, QStringLiteral("NO"));
  EXPECT_FALSE(open().syncEnabled());
  settings.setString(SettingsKey::cloudSyncEnabled, QStringLiteral("sometimes"));
  EXPECT_TRUE(open().syncEnabled());
}

TEST_F(FontStoreTest, TheSyncSwitch) {
  FontStore& fonts = open();
  scheduler.advance(0);  // the construction task's pass
  int passes = 0;
  FontStoreInternals::sync(fonts).setSyncPass([&](std::function<void()> finished) {
    ++passes;
    finished();
  });
  const Uuid id = Uuid::random();
  FontStoreInternals::sync(fonts).setCloudSyncStatus(CloudSyncStatus::available);
  FontStoreInternals::sync(fonts).setCloudSyncDiagnostic("Synced.");
  FontStoreInternals::sync(fonts).setPushFailure(id, PushFailure{"Font", "Rejected."});

  fonts.setSyncEnabled(false);
  EXPECT_EQ(fonts.cloudSyncStatus(), CloudSyncStatus::off);
  EXPECT_EQ(fonts.cloudSyncDiagnostic(), std::nullopt);
  EXPECT_TRUE(fonts.pushFailures().empty());
  EXPECT_EQ(settings.boolValue(SettingsKey::cloudSyncEnabled), false);

  int switchSignals = 0;
  QObject::connect(&fonts, &FontStore::syncEnabledChanged, [&] { ++switchSignals; });
  fonts.setSyncEnabled(true);
  fonts.setSyncEnabled(true);
  EXPECT_EQ(switchSignals, 1);
  EXPECT_EQ(settings.boolValue(SettingsKey::cloudSyncEnabled), true);
  EXPECT_EQ(fonts.cloudSyncStatus(), CloudSyncStatus::off);  // until the pass begins
  EXPECT_EQ(passes, 0);
  scheduler.advance(0);
  EXPECT_EQ(passes, 1);
}

TEST_F(FontStoreTest, ConstructionAdoptsLegacyFontsThenRefreshesAndRefreshesJoinARunningPass) {
  std::vector<std::string> steps;
  std::function<void()> endPass;
  FontStore& fonts = open();
  FontStoreInternals::sync(fonts).setLegacyAdoption([&](std::function<void()> finished) {
    steps.push_back("adopt");
    finished();
  });
  FontStoreInternals::sync(fonts).setSyncPass([&](std::function<void()> finished) {
    steps.push_back("pass");
    endPass = finished;  // the pass waits for the sync folder
  });
  scheduler.advance(0);
  EXPECT_EQ(steps, (std::vector<std::string>{"adopt", "pass"}));
  EXPECT_TRUE(fonts.isRefreshing());

  int done = 0;
  for (int i = 0; i < 3; ++i) fonts.refresh([&] { ++done; });
  scheduler.advance(0);
  EXPECT_EQ(steps.size(), 2u);  // joined: no second pass
  EXPECT_EQ(done, 0);
  endPass();
  EXPECT_EQ(done, 3);
  EXPECT_FALSE(fonts.isRefreshing());
  endPass();  // a pass that reports its end twice changes nothing
  EXPECT_EQ(done, 3);

  fonts.refresh([&] { ++done; });  // after the end: a new pass
  scheduler.advance(0);
  EXPECT_EQ(steps, (std::vector<std::string>{"adopt", "pass", "pass"}));
  endPass();
  EXPECT_EQ(done, 4);

  // A store without sync use starts no task.
  steps.clear();
  FontStoreInternals::sync(open(false)).setSyncPass([&](std::function<void()>) { steps.push_back("pass"); });
  scheduler.advance(0);
  EXPECT_TRUE(steps.empty());
}

TEST_F(FontStoreTest, ObserversHearOnlyRealChanges) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  int fontSignals = 0, statusSignals = 0;
  QObject::connect(&fonts, &FontStore::fontsChanged, [&] { ++fontSignals; });
  QObject::connect(&fonts, &FontStore::cloudSyncStatusChanged, [&] { ++statusSignals; });

  fonts.update(font);  // unchanged: no signal, and no save either
  EXPECT_EQ(fontSignals, 0);
  EXPECT_FALSE(fonts.hasPendingSave(font.id));
  font.name = "Changed";
  fonts.update(font);
  EXPECT_EQ(fontSignals, 1);

  FontStoreInternals::sync(fonts).setCloudSyncStatus(CloudSyncStatus::checking);
  EXPECT_EQ(statusSignals, 0);

  // A commit for a font the library does not hold is dropped.
  PixelFontDocument stranger("Stranger", 8, 11, 2);
  fonts.update(stranger);
  EXPECT_FALSE(fonts.hasPendingSave(stranger.id));
  EXPECT_EQ(fontSignals, 1);
}

TEST_F(FontStoreTest, ChangesSayWhichFontAndWhichGlyphsChanged) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  std::vector<FontChange> heard;
  QObject::connect(&fonts, &FontStore::fontsChanged, [&](const FontChange& change) { heard.push_back(change); });
  PixelGrid ink(8, 11);
  ink.setInk(true, 1, 1);

  struct Case {
    const char* what;
    std::function<void(PixelFontDocument&)> edit;
    std::vector<std::string> glyphKeys;
    bool settings;
  };
  const std::vector<Case> cases = {
      {"a drawn glyph", [&](PixelFontDocument& f) { f.setGlyph(ink, "A"); }, {"A"}, false},
      {"two more, one italic",
       [&](PixelFontDocument& f) {
         f.setGlyph(ink, "b");
         f.setItalicGlyph(ink, "A");
       },
       {"A", "b"},
       false},
      {"a glyph removed", [&](PixelFontDocument& f) { f.setGlyph(PixelGrid(8, 11), "b"); }, {"b"}, false},
      {"a setting", [](PixelFontDocument& f) { f.cornerRadius = 0.4; }, {}, true},
      {"a name and a glyph",
       [&](PixelFontDocument& f) {
         f.name = "Renamed";
         f.setGlyph(ink, "C");
       },
       {"C"},
       true},
  };
  for (const Case& c : cases) {
    heard.clear();
    PixelFontDocument edited = *fonts.fontWithID(font.id);
    c.edit(edited);
    fonts.update(edited);
    ASSERT_EQ(heard.size(), 1u) << c.what;
    EXPECT_EQ(heard[0], (FontChange{font.id, c.glyphKeys, c.settings})) << c.what;
  }

  // Changes of the list itself name no font: everything may have changed.
  heard.clear();
  fonts.createFont("Another", 8, 11, 2);
  fonts.deleteFont(font);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], FontChange::everything());
  EXPECT_EQ(heard[1], FontChange::everything());
}

TEST_F(FontStoreTest, AChangeUnderTheOldDateIsDatedNowAndACommitThatChangesNothingIsDropped) {
  Date now = storeJan31;
  ScopedClock clock([&] { return now; });
  FontStore& fonts = open();
  std::vector<std::string> uploads;
  FontStoreInternals::sync(fonts).setUploadHandler([&](const PixelFontDocument& document) { uploads.push_back(document.name); });
  const Uuid id = fonts.createFont("Font", 8, 11, 2).id;
  scheduler.advance(1);
  coding.writes.clear();
  uploads.clear();
  history.calls.clear();

  // A change that leaves the date alone, as the settings and the stroke width do.
  now.secondsSince1970 += 60;
  PixelFontDocument edited = *fonts.fontWithID(id);
  edited.strokeWidth = 0.5;
  fonts.update(edited);
  EXPECT_EQ(fonts.fontWithID(id)->modifiedAt, now);
  EXPECT_EQ(fonts.fontWithID(id)->strokeWidth, 0.5);
  scheduler.advance(1);
  EXPECT_EQ(coding.writes.size(), 1u);
  EXPECT_EQ(uploads, std::vector<std::string>{"Font"});
  EXPECT_EQ(history.calls, std::vector<std::string>{"auto Font"});

  // A change that brings a later date of its own keeps it.
  edited = *fonts.fontWithID(id);
  edited.name = "Dated";
  edited.modifiedAt = Date{now.secondsSince1970 + 3600};
  now.secondsSince1970 += 60;
  fonts.update(edited);
  EXPECT_EQ(fonts.fontWithID(id)->modifiedAt, edited.modifiedAt);
  scheduler.advance(1);
  coding.writes.clear();
  uploads.clear();
  history.calls.clear();

  // Nothing changed, whatever the date says: no version, no save, no upload, the date stays.
  const PixelFontDocument stored = *fonts.fontWithID(id);
  for (double date : {stored.modifiedAt.secondsSince1970, stored.modifiedAt.secondsSince1970 + 86400, storeJan31.secondsSince1970}) {
    PixelFontDocument same = stored;
    same.modifiedAt = Date{date};
    fonts.update(same);
    EXPECT_FALSE(fonts.hasPendingSave(id));
    EXPECT_EQ(*fonts.fontWithID(id), stored);
  }
  scheduler.advance(1);
  EXPECT_TRUE(coding.writes.empty());
  EXPECT_TRUE(uploads.empty());
  EXPECT_TRUE(history.calls.empty());
}

// A busy designer's edits, many a second, are dated by the clock and never after it: the font's
// date does not run ahead however many edits a second brings.
TEST_F(FontStoreTest, ManyEditsASecondAreNeverDatedAfterTheClock) {
  Date now = storeJan31;
  ScopedClock clock([&] { return now; });
  FontStore& fonts = open();
  const Uuid id = fonts.createFont("Font", 8, 11, 2).id;
  for (int edit = 0; edit < 900; ++edit) {
    now.secondsSince1970 += 0.01;  // a hundred edits a second
    PixelFontDocument edited = *fonts.fontWithID(id);
    PixelGrid grid(8, 11);
    grid.setInk(true, edit % 8, (edit / 8) % 11);
    edited.setGlyph(grid, "A");
    fonts.update(edited);
    ASSERT_LE(fonts.fontWithID(id)->modifiedAt, now) << edit;
  }
  EXPECT_EQ(fonts.fontWithID(id)->modifiedAt, ISO8601::kept(now));
}

TEST_F(FontStoreTest, NewFontsGoToTheFrontWithUniqueNames) {
  FontStore& fonts = open();
  fonts.createFont("Font", 8, 11, 2);
  fonts.createFont("Font 2", 8, 11, 2);
  PixelFontDocument incoming("Font", 8, 11, 2);
  incoming.createdAt = storeJan31;
  const PixelFontDocument imported = fonts.addImportedFont(incoming);
  EXPECT_EQ(imported.name, "Font 3");
  EXPECT_NE(imported.id, incoming.id);
  EXPECT_GT(imported.createdAt, storeJan31);
  incoming.name = "";
  EXPECT_EQ(fonts.addImportedFont(incoming).name, "Import");
  EXPECT_EQ(fonts.addImportedFont(incoming).name, "Import 2");
  // Canonically equal names are one name: a decomposed "é" is taken by the composed one.
  fonts.createFont("Caf\u00E9", 8, 11, 2);
  EXPECT_EQ(fonts.uniqueName("Cafe\u0301"), "Cafe\u0301 2");
  EXPECT_EQ(fonts.uniqueName("font"), "font");

  fonts.duplicateFont(imported);
  fonts.duplicateFont(imported);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Font 3 Kopie", "Font 3 Kopie", "Caf\u00E9", "Import 2", "Import", "Font 3", "Font 2", "Font"}));
  EXPECT_NE(fonts.fonts()[0].id, fonts.fonts()[1].id);

  const PixelFontDocument created = fonts.createFont("Font", 100, 2, 9);  // the name as given, even when taken
  EXPECT_EQ(created.name, "Font");
  EXPECT_EQ(created.gridWidth, 48);
  EXPECT_EQ(created.gridHeight, 4);
  EXPECT_EQ(created.descenderRows, 2);
  EXPECT_EQ(files().size(), 9u);  // every new font written at once
}

TEST_F(FontStoreTest, TheBindingReadsAPlaceholderForAGoneFontAndWritesThroughTheCommit) {
  FontStore& fonts = open();
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  FontBinding binding = fonts.binding(font.id);
  PixelFontDocument read = binding.get();
  read.name = "Edited";
  binding.set(read);
  EXPECT_EQ(fonts.fontWithID(font.id)->name, "Edited");

  fonts.deleteFont(font);
  const PixelFontDocument placeholder = binding.get();
  EXPECT_EQ(placeholder.name, "?");
  EXPECT_EQ(placeholder.gridWidth, 8);
  EXPECT_EQ(placeholder.gridHeight, 11);
  EXPECT_EQ(placeholder.descenderRows, 2);
  EXPECT_NE(placeholder.id, binding.get().id);  // a fresh one at every reading
  binding.set(placeholder);
  EXPECT_TRUE(fonts.fonts().empty());

  store.reset();
  EXPECT_EQ(binding.get().name, "?");
  binding.set(read);  // the store is gone: nothing happens
}

TEST_F(FontStoreTest, ReplacingFromAProjectFileKeepsIdCreationAndPlaceAndSavesAVersionFirst) {
  FontStore& fonts = open();
  PixelFontDocument existing = fonts.createFont("Mine", 8, 11, 2);
  existing.createdAt = storeJan31;
  fonts.update(existing);
  fonts.createFont("Other", 8, 11, 2);
  history.calls.clear();
  coding.writes.clear();

  PixelFontDocument incoming("From File", 10, 12, 3);
  const PixelFontDocument stored = fonts.replaceFromProjectFile(incoming, existing);
  EXPECT_EQ(stored.id, existing.id);
  EXPECT_EQ(stored.createdAt, storeJan31);
  EXPECT_EQ(stored.name, "From File");
  EXPECT_EQ(stored.gridWidth, 10);
  EXPECT_EQ(names(), (std::vector<std::string>{"Other", "From File"}));
  EXPECT_EQ(history.calls, (std::vector<std::string>{"named Mine: Before replacing from file"}));
  EXPECT_FALSE(fonts.hasPendingSave(existing.id));  // the pending save is dropped…
  EXPECT_EQ(coding.writes.size(), 1u);              // …and the file written at once
  scheduler.advance(1);
  EXPECT_EQ(coding.writes.size(), 1u);

  fonts.deleteFont(stored);
  EXPECT_EQ(fonts.replaceFromProjectFile(incoming, existing).name, "From File");  // gone meanwhile: imported
  EXPECT_NE(fonts.fonts()[0].id, existing.id);
}

// A project file replaces the font as a change of the state it replaces, whatever the file
// counted (an older export counts fewer changes, a file of another program none): counted past
// the state here and dated after it, so that no sync pass orders the state here, which the other
// devices hold, after it and puts it back.
TEST_F(FontStoreTest, AReplacementFromAProjectFileCountsPastTheStateItReplacesWhateverTheFileCounted) {
  struct Case {
    const char* what;
    std::int64_t fileCount;
    double fileDate;
    bool inBackground;
  };
  const std::vector<Case> cases = {
      {"an older export", 2, 1700000000, false},
      {"an older export, replaced in the background", 2, 1700000000, true},
      {"a file without a count", 0, 1800000000, false},
      {"a file counting far more", 40, 1800000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontStore& fonts = open();
    PixelFontDocument existing = fonts.createFont("Mine", 8, 11, 2);
    for (int edit = 1; edit <= 6; ++edit) {
      existing.name = "Mine " + std::to_string(edit);
      fonts.update(existing);
      existing = *fonts.fontWithID(existing.id);
    }
    ASSERT_GE(existing.revision, 6);
    PixelFontDocument incoming("From File", 10, 12, 3);
    incoming.revision = c.fileCount;
    incoming.modifiedAt = Date{c.fileDate};
    std::optional<PixelFontDocument> stored;
    if (c.inBackground) {
      fonts.replaceFromProjectFileInBackground(
          incoming, existing, [&](std::optional<PixelFontDocument> replaced, std::string) { stored = std::move(replaced); });
    } else {
      stored = fonts.replaceFromProjectFile(incoming, existing);
    }
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "From File");
    EXPECT_EQ(stored->revision, existing.revision + 1);
    EXPECT_GE(stored->modifiedAt, existing.modifiedAt);
    EXPECT_EQ(*fonts.fontWithID(existing.id), *stored);
    fonts.deleteFont(*stored);
  }
}

TEST_F(FontStoreTest, AReplacementWhoseVersionIsNotWrittenChangesNothing) {
  FontStore& fonts = open();
  const PixelFontDocument existing = fonts.createFont("Mine", 8, 11, 2);
  const std::string before = contents(library / fileName(existing.id));
  coding.writes.clear();
  history.namedFails = true;

  EXPECT_THROW(fonts.replaceFromProjectFile(PixelFontDocument("From File", 10, 12, 3), existing), FontStore::SafetyVersionError);
  ASSERT_EQ(fonts.fonts().size(), 1u);
  EXPECT_EQ(fonts.fonts()[0], existing);
  EXPECT_TRUE(coding.writes.empty());
  EXPECT_EQ(contents(library / fileName(existing.id)), before);

  // Without a version store nothing is asked first.
  fonts.setHistory(nullptr);
  EXPECT_EQ(fonts.replaceFromProjectFile(PixelFontDocument("From File", 10, 12, 3), existing).id, existing.id);
}

TEST_F(FontStoreTest, LibraryFilesThatAreNoPlainSmallFilesAreListedWithoutBeingRead) {
  const Uuid id = Uuid::random();
  put(fileName(id), fontFile(id, "Real", "2025-01-01T00:00:00Z"));
  // A FIFO would block an open for reading until a writer comes; a 65 MiB file (sparse, so the
  // disk stays empty) is over the cap; a link would read a file elsewhere.
  ASSERT_EQ(::mkfifo((library / "pipe.json").c_str(), 0600), 0);
  { std::ofstream(library / "huge.json"); }
  fs::resize_file(library / "huge.json", (std::uint64_t{65} << 20));
  fs::create_symlink(library / fileName(id), library / "link.json");
  FontStore& fonts = open();

  EXPECT_EQ(names(), (std::vector<std::string>{"Real"}));
  std::map<std::string, std::string> reasons;
  for (const auto& file : fonts.unreadableFiles()) reasons[file.name] = file.reason;
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_NE(reasons["pipe.json"].find("it is not a regular file"), std::string::npos) << reasons["pipe.json"];
  EXPECT_NE(reasons["link.json"].find("it is not a regular file"), std::string::npos) << reasons["link.json"];
  EXPECT_NE(reasons["huge.json"].find("it is larger than 64 MiB"), std::string::npos) << reasons["huge.json"];
  // Recovering one of them reads nothing either, and adds nothing.
  for (const auto& file : std::vector<UnreadableFile>(fonts.unreadableFiles())) {
    EXPECT_EQ(fonts.recoverUnreadableFile(file), std::nullopt) << file.name;
  }
  EXPECT_EQ(fonts.fonts().size(), 1u);
}

TEST_F(FontStoreTest, DeletingRemovesFileVersionsFailuresAndWritesATombstone) {
  FontStore& fonts = open();
  std::optional<ScopedClock> madeEarlier(std::in_place, Date{storeJan31.secondsSince1970 - 3600});
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  std::vector<Uuid> tombstonesPushed;
  FontStoreInternals::sync(fonts).setTombstoneHandler([&](const Uuid& id) { tombstonesPushed.push_back(id); });
  FontStoreInternals::sync(fonts).setPushFailure(font.id, PushFailure{"Font", "Rejected."});
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  font.designer = "Ada";
  fonts.update(font);
  scheduler.advance(0.4);
  ASSERT_EQ(fonts.saveFailures().size(), 1u);
  font.designer = "Ada Lovelace";
  fonts.update(font);
  history.calls.clear();
  madeEarlier.reset();

  {
    ScopedClock pinned(Date{storeJan31.secondsSince1970 + 0.75});
    fonts.deleteFont(font);
  }
  EXPECT_TRUE(fonts.fonts().empty());
  EXPECT_TRUE(fonts.saveFailures().empty());
  EXPECT_TRUE(fonts.pushFailures().empty());
  EXPECT_FALSE(fonts.hasPendingSave(font.id));
  EXPECT_EQ(history.calls, (std::vector<std::string>{"remove " + font.id.string()}));
  EXPECT_EQ(files(), (std::set<std::string>{"deletions.json"}));
  // The tombstone, then the deletion's date, the state it deletes, the font's name, and its count
  // and fingerprint (which the list's own readers pass over: the element has no "id").
  const std::string written = contents(library / "deletions.json");
  const std::string start = "[{\"id\":\"" + font.id.string() + "\",\"at\":\"2025-01-31T09:30:00Z\"},{\"font\":\"" + font.id.string() +
                            "\",\"deleted\":\"2025-01-31T09:30:00Z\",\"deletedState\":\"2025-01-31T08:30:00Z\",\"name\":\"Font\","
                            "\"deletedRevision\":\"2\",\"deletedFingerprint\":\"";
  EXPECT_EQ(written.substr(0, start.size()), start);
  EXPECT_EQ(written.size(), start.size() + 16 + 3);
  scheduler.advance(1);
  EXPECT_EQ(tombstonesPushed, (std::vector<Uuid>{font.id}));

  // The tombstone survives a restart.
  EXPECT_EQ(open().pendingDeletions(), (Tombstones{{font.id, storeJan31}}));

  // Without sync use no tombstone is kept.
  PixelFontDocument local = open(false).createFont("Local", 8, 11, 2);
  store->deleteFont(local);
  EXPECT_EQ(store->pendingDeletions().count(local.id), 0u);
}

TEST_F(FontStoreTest, AFontFromAFileOfAnotherNameMovesToItsOwnFileAndLeavesNoCopyBehind) {
  const Uuid id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  put("My Font.json", fontFile(id, "Newest", "2025-03-01T00:00:00Z"));
  put("backup.json", fontFile(id, "Older copy", "2025-01-01T00:00:00Z"));
  FontStore& fonts = open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Newest"}));  // one id, one font: the newest

  PixelFontDocument font = fonts.fonts()[0];
  font.designer = "Ada";
  fonts.update(font);
  scheduler.advance(0.4);
  // Written under the upper-case id; the file it came from is gone, the older copy not yet.
  EXPECT_EQ(files(), (std::set<std::string>{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "backup.json"}));
  EXPECT_EQ(open().fonts().size(), 1u);

  store->deleteFont(store->fonts()[0]);
  EXPECT_EQ(files(), (std::set<std::string>{"deletions.json"}));
  EXPECT_TRUE(open().fonts().empty());  // nothing comes back
}

// The background load reads the files in the order the folder lists them, a batch at a time: a
// newer copy of a font read after the font's own file, or before it, never stands for the font.
TEST_F(FontStoreTest, ABackgroundLoadTakesAFontFromItsOwnFileWhicheverOfItsFilesItReadsFirst) {
  Uuid id = Uuid::random();
  // A copy's name and the order of making the two files that the folder lists as asked. Some file
  // systems list by a hash of the names, and a font's own name that hashes last has no copy after
  // it: each attempt takes another id too.
  const auto makeFiles = [&](bool copyListedFirst) -> std::string {
    for (int attempt = 0; attempt < 64; ++attempt) {
      id = Uuid::random();
      for (int candidate = 0; candidate < 16; ++candidate) {
        const std::string copy = "copy-" + std::to_string(candidate) + ".json";
        for (const bool ownMadeFirst : {true, false}) {
          fs::remove_all(library);
          if (ownMadeFirst) put(fileName(id), fontFile(id, "Small 12", "2025-01-01T00:00:00Z"));
          put(copy, fontFile(id, "Small 12 copy", "2025-06-01T00:00:00Z"));
          if (!ownMadeFirst) put(fileName(id), fontFile(id, "Small 12", "2025-01-01T00:00:00Z"));
          std::vector<std::string> listed;
          for (const fs::directory_entry& entry : fs::directory_iterator(library)) listed.push_back(entry.path().filename().string());
          if ((listed.front() == copy) == copyListedFirst) return copy;
        }
      }
    }
    return {};
  };
  for (const bool copyListedFirst : {true, false}) {
    SCOPED_TRACE(copyListedFirst ? "the copy listed first" : "the copy listed after the font's own file");
    store.reset();
    const std::string copy = makeFiles(copyListedFirst);
    ASSERT_FALSE(copy.empty());
    store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, FontStore::LibraryLoad::inBackground);
    // One file at a time, each joining the list on its own.
    while (scheduler.runNextBackgroundJob()) scheduler.advance(FontLoader::restBetweenChanges);
    scheduler.advance(FontLoader::restBetweenChanges);
    ASSERT_FALSE(store->isLoading());
    EXPECT_EQ(names(), std::vector<std::string>{"Small 12"});
    EXPECT_EQ(store->unreadableFiles(), (std::vector<UnreadableFile>{{copy, copyOfFontText("Small 12", fileName(id)), "Small 12"}}));
  }
}

// A font lives in its own file. Another file that holds its id, however much newer (a backup
// the user made, a copy an editor left), is listed as a copy and never takes the font's place:
// not at a start, not in the background, not when it is dropped in while the app runs.
TEST_F(FontStoreTest, AnotherFileHoldingAFontsIdIsListedAsACopyAndNeverTakesTheFontsPlace) {
  const Uuid id = Uuid::random();
  const auto load = [&](FontStore::LibraryLoad how) -> FontStore& {
    store = std::make_unique<FontStore>(library, false, scheduler, settings, coding, nullptr, how);
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
    scheduler.advance(0);
    return *store;
  };
  const UnreadableFile backup{"small12-backup.json", copyOfFontText("Small 12", fileName(id)), "Small 12"};
  for (const FontStore::LibraryLoad how : {FontStore::LibraryLoad::atOnce, FontStore::LibraryLoad::inBackground}) {
    SCOPED_TRACE(how == FontStore::LibraryLoad::atOnce ? "at once" : "in the background");
    store.reset();
    fs::remove_all(library);
    put(fileName(id), fontFile(id, "Small 12", "2025-01-01T00:00:00Z"));
    put("small12-backup.json", fontFile(id, "Small 12 backup", "2025-06-01T00:00:00Z"));
    const std::string copyBytes = contents(library / "small12-backup.json");

    FontStore& fonts = load(how);
    EXPECT_EQ(names(), std::vector<std::string>{"Small 12"});
    EXPECT_EQ(fonts.unreadableFiles(), std::vector<UnreadableFile>{backup});
    // An edit is saved to the font's own file, and the copy stays as it was, listed, after a restart.
    PixelFontDocument font = fonts.fonts()[0];
    font.designer = "Ada";
    fonts.update(font);
    const Date saved = fonts.fonts()[0].modifiedAt;
    scheduler.advance(0.4);
    FontStore& again = load(how);
    ASSERT_EQ(names(), std::vector<std::string>{"Small 12"});
    EXPECT_EQ(again.fonts()[0].modifiedAt, saved);
    EXPECT_EQ(again.unreadableFiles(), std::vector<UnreadableFile>{backup});
    EXPECT_EQ(contents(library / "small12-backup.json"), copyBytes);
  }

  // Dropped in while the app runs: listed too, and the font stays.
  put("dropped.json", fontFile(id, "Small 12 dropped", "2026-01-01T00:00:00Z"));
  FontStoreInternals::saver(*store).checkForOutsideChanges();
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  scheduler.advance(0);
  EXPECT_EQ(names(), std::vector<std::string>{"Small 12"});
  EXPECT_EQ(store->unreadableFiles(),
            (std::vector<UnreadableFile>{{"dropped.json", copyOfFontText("Small 12", fileName(id)), "Small 12"}, backup}));

  // Moved aside, a copy is named as the copy it is, not as a damaged file.
  const UnreadableFile dropped = store->unreadableFiles()[0];
  EXPECT_EQ(store->moveDamagedFileAside(dropped), std::nullopt);
  EXPECT_EQ(store->unreadableFiles(), std::vector<UnreadableFile>{backup});
  EXPECT_TRUE(fs::exists(library / "dropped.json.copy"));
  EXPECT_FALSE(fs::exists(library / "dropped.json.damaged"));
  fs::remove(library / "dropped.json.copy");

  // Deleting the font removes its copies with it, from the folder and from the list: none of them
  // comes back as the font at the next start.
  store->deleteFont(store->fonts()[0]);
  EXPECT_TRUE(store->unreadableFiles().empty());
  EXPECT_EQ(files(), std::set<std::string>{});
  EXPECT_TRUE(open(false).fonts().empty());
}

// Without a file of its own (saved under another name by an older build, or dropped in), a font
// loads from its newest other file, and its other copies are listed.
TEST_F(FontStoreTest, AFontWithoutAFileOfItsOwnLoadsFromItsNewestOtherFile) {
  const Uuid id = Uuid::random();
  put("Small 12.json", fontFile(id, "Newest", "2025-03-01T00:00:00Z"));
  put("older.json", fontFile(id, "Older", "2025-01-01T00:00:00Z"));
  FontStore& fonts = open(false);
  EXPECT_EQ(names(), std::vector<std::string>{"Newest"});
  EXPECT_EQ(fonts.unreadableFiles(), (std::vector<UnreadableFile>{{"older.json", copyOfFontText("Newest", "Small 12.json"), "Newest"}}));
}

TEST_F(FontStoreTest, AFailedWriteKeepsTheSourceFile) {
  const Uuid id = Uuid::random();
  put("Imported.json", fontFile(id, "Font", "2025-03-01T00:00:00Z"));
  FontStore& fonts = open();
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  FontStoreInternals::saver(fonts).persist(fonts.fonts()[0]);
  EXPECT_EQ(files(), (std::set<std::string>{"Imported.json"}));
  FontStoreInternals::saver(fonts).persist(fonts.fonts()[0]);
  EXPECT_EQ(files(), (std::set<std::string>{fileName(id)}));
}

TEST_F(FontStoreTest, AnUnreadableEntryNamedLikeTheFontsFileLeavesWhenTheFontIsWritten) {
  const Uuid id = Uuid::random();
  put(fileName(id), "broken");
  put("other.json", "broken");
  FontStore& fonts = open();
  ASSERT_EQ(fonts.unreadableFiles().size(), 2u);
  PixelFontDocument font("Font", 8, 11, 2);
  font.id = id;
  FontStoreInternals::saver(fonts).persist(font);
  ASSERT_EQ(fonts.unreadableFiles().size(), 1u);
  EXPECT_EQ(fonts.unreadableFiles()[0].name, "other.json");
}

TEST_F(FontStoreTest, SettingAsideNeverReplacesAnEarlierFileAndClearsTheEntryOnlyWhenMoved) {
  put("A.json", "broken");
  put("A.json.damaged", "first");
  put("A.json.damaged-2", "second");
  put("B.json", "broken");
  for (int i = 2; i <= 99; ++i) put(i == 2 ? "B.json.damaged" : "B.json.damaged-" + std::to_string(i), "taken");
  put("B.json.damaged-2", "taken");
  FontStore& fonts = open();
  ASSERT_EQ(fonts.unreadableFiles().size(), 2u);
  const UnreadableFile a = fonts.unreadableFiles()[0], b = fonts.unreadableFiles()[1];

  fonts.moveDamagedFileAside(a);
  EXPECT_EQ(contents(library / "A.json.damaged-3"), "broken");
  EXPECT_EQ(contents(library / "A.json.damaged"), "first");
  EXPECT_EQ(contents(library / "A.json.damaged-2"), "second");
  EXPECT_FALSE(fs::exists(library / "A.json"));

  fonts.moveDamagedFileAside(b);  // every name taken: the file and its entry stay
  EXPECT_EQ(contents(library / "B.json"), "broken");
  EXPECT_EQ(contents(library / "B.json.damaged-99"), "taken");
  EXPECT_EQ(fonts.unreadableFiles(), (std::vector<UnreadableFile>{b}));
}

TEST_F(FontStoreTest, SalvagingAddsTheFontAndSetsTheDamagedFileAside) {
  put("lost.json", "damaged:3:Rescued");
  put("hopeless.json", "damaged:0:Nothing");
  FontStore& fonts = open();
  ASSERT_EQ(fonts.unreadableFiles().size(), 2u);
  const auto hopeless = fonts.unreadableFiles()[0], lost = fonts.unreadableFiles()[1];

  EXPECT_EQ(fonts.recoverUnreadableFile(hopeless), std::nullopt);
  EXPECT_TRUE(fs::exists(library / "hopeless.json"));

  FileIO::failNextWriteForTesting(FileIO::FailureStep::sync);
  auto unsaved = fonts.recoverUnreadableFile(lost);
  ASSERT_TRUE(unsaved);
  EXPECT_TRUE(fs::exists(library / "lost.json"));  // its new file was not written: the old one stays
  EXPECT_EQ(fonts.unreadableFiles().size(), 2u);

  auto rescued = fonts.recoverUnreadableFile(lost);
  ASSERT_TRUE(rescued);
  EXPECT_EQ(rescued->name, "Rescued 2");
  // It enters the library fitted to one grid size, as its file will read back.
  EXPECT_EQ(rescued->gridWidth, 6);
  EXPECT_EQ(rescued->gridHeight, 9);
  EXPECT_TRUE(rescued->glyphs.at("A").isInk(2, 3));
  EXPECT_TRUE(fs::exists(library / "lost.json.damaged"));
  EXPECT_EQ(fonts.unreadableFiles(), (std::vector<UnreadableFile>{hopeless}));
}

TEST_F(FontStoreTest, FlushingWritesEveryPendingSaveAtOnce) {
  FontStore& fonts = open();
  std::vector<PixelFontDocument> created;
  for (const char* name : {"A", "B", "C"}) created.push_back(fonts.createFont(name, 8, 11, 2));
  coding.writes.clear();
  for (PixelFontDocument font : created) {
    font.designer = "Ada";
    fonts.update(font);
  }
  fonts.flushPendingSaves();
  EXPECT_EQ(coding.writes.size(), 3u);
  EXPECT_TRUE(fonts.pendingPersists().empty());
  scheduler.advance(1);
  EXPECT_EQ(coding.writes.size(), 3u);
}

TEST_F(FontStoreTest, SavesNeverCreateAFileEndingInJsonButTheirTarget) {
  FontStore& fonts = open();
  int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, library.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  PixelFontDocument font = fonts.createFont("Font", 8, 11, 2);
  fonts.deleteFont(font);

  alignas(inotify_event) char buffer[65536];
  ssize_t length = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  ASSERT_GT(length, 0);
  std::set<std::string> created, movedIn;
  for (ssize_t offset = 0; offset < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    ((event->mask & IN_CREATE) ? created : movedIn).insert(event->name);
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(created.size(), 2u);
  for (const auto& name : created) EXPECT_FALSE(name.ends_with(".json")) << name;
  EXPECT_EQ(movedIn, (std::set<std::string>{fileName(font.id), "deletions.json"}));
}

}  // namespace
