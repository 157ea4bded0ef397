#include "library/font_version_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "library/font_store.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const Date start = *ISO8601::parse("2025-03-01T10:00:00Z");

PixelGrid inkedVersionGrid(std::int64_t x, std::int64_t y) {
  PixelGrid grid(8, 11);
  grid.setInk(true, x, y);
  return grid;
}

std::string versionFileContents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string record(const std::string& id, const std::string& fontID, const std::string& date, bool named = false,
                   const std::string& summary = "First version") {
  return "{\"id\":\"" + id + "\",\"fontID\":\"" + fontID + "\",\"date\":\"" + date + "\",\"note\":\"\",\"summary\":\"" + summary +
         "\",\"isNamed\":" + (named ? "true" : "false") + "}";
}

class FontVersionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { directory = folder.path() / "Documents" / "KadrillVersionen"; }
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }

  FontVersionStore& open() {
    store = std::make_unique<FontVersionStore>(directory, 300, scheduler);
    return *store;
  }
  // Runs every background write with its finishing step, one after the other.
  void finishWrites() {
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  }
  // The records the index file holds, in file order.
  std::vector<FontVersion> indexed() const {
    std::vector<FontVersion> records;
    const Json::Value parsed = Json::parse(versionFileContents(directory / "index.json"));
    for (const Json::Reader& element : Json::Reader(parsed).elements()) records.push_back(FontVersion::fromJson(element));
    return records;
  }
  std::set<Uuid> indexedIDs() const {
    std::set<Uuid> ids;
    for (const FontVersion& version : indexed()) ids.insert(version.id);
    return ids;
  }
  std::vector<std::string> summaries(const Uuid& fontID) const {
    std::vector<std::string> result;
    for (const FontVersion& version : store->versionsOf(fontID)) result.push_back(version.summary);
    return result;
  }
  // A new state of the font: one more glyph, so that every call differs from the one before.
  PixelFontDocument edited(PixelFontDocument font) {
    ++edits;
    font.setGlyph(inkedVersionGrid(edits % 8, edits / 8 % 11), std::string(1, static_cast<char>('A' + edits % 26)));
    font.trackingQuarters = edits;
    return font;
  }

  test_support::TemporaryFolder folder;
  fs::path directory;
  ManualScheduler scheduler;
  ScopedClock clock{[this] { return Date{start.secondsSince1970 + scheduler.now()}; }};
  std::unique_ptr<FontVersionStore> store;
  PixelFontDocument font{"Quill", 8, 11, 2};
  int edits = 0;
};

// ---- automatic versions

TEST_F(FontVersionStoreTest, AutomaticVersionsWaitForTheQuietPeriod) {
  open();
  EXPECT_FALSE(fs::exists(directory / "index.json"));  // nothing is written before a version
  auto first = store->recordAutomaticVersion(font);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->summary, "First version");
  EXPECT_FALSE(first->isNamed);
  EXPECT_EQ(first->note, "");
  EXPECT_EQ(first->date, start);

  PixelFontDocument next = font;
  next.setGlyph(inkedVersionGrid(1, 1), "A");
  scheduler.advance(299);
  EXPECT_FALSE(store->recordAutomaticVersion(next));
  scheduler.advance(0.999);
  EXPECT_FALSE(store->recordAutomaticVersion(next));
  scheduler.advance(0.001);
  auto second = store->recordAutomaticVersion(next);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->summary, "1 glyph (A)");
  EXPECT_EQ(store->versionsOf(font.id), (std::vector<FontVersion>{*second, *first}));

  // The same state again after another quiet period: nothing changed, nothing is recorded; a
  // change only to fields that are not compared is no change either.
  scheduler.advance(600);
  EXPECT_FALSE(store->recordAutomaticVersion(next));
  next.designer = "Someone";
  next.palette.push_back(PixelColor{});
  EXPECT_FALSE(store->recordAutomaticVersion(next));
  EXPECT_EQ(store->versionsOf(font.id).size(), 2u);
}

TEST_F(FontVersionStoreTest, ANamedVersionRestartsTheQuietPeriodAndAFutureDateStopsRecording) {
  open();
  ASSERT_TRUE(store->saveNamedVersion(font, "start"));
  scheduler.advance(200);
  PixelFontDocument next = edited(font);
  EXPECT_FALSE(store->recordAutomaticVersion(next));
  scheduler.advance(100);
  ASSERT_TRUE(store->recordAutomaticVersion(next));
  finishWrites();

  // The clock set back an hour: the newest version lies in the future until 300 s after its date.
  PixelFontDocument later = edited(next);
  {
    ScopedClock setBack(Date{start.secondsSince1970 + scheduler.now() - 3600});
    EXPECT_FALSE(store->recordAutomaticVersion(later));
  }
  scheduler.advance(300);
  EXPECT_TRUE(store->recordAutomaticVersion(later));
}

TEST_F(FontVersionStoreTest, SnapshotsAreWrittenOneAtATimeInRecordOrderAndIndexedWhenOnDisk) {
  open();
  PixelFontDocument other("Brush", 8, 11, 2);
  auto a = store->recordAutomaticVersion(font);
  auto b = store->recordAutomaticVersion(other);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(store->pendingWrites(), (std::set<Uuid>{a->id, b->id}));
  // Pending versions are listed and served from memory before their files exist.
  EXPECT_EQ(store->document(*a), font);
  EXPECT_EQ(store->versionsOf(other.id).front(), *b);

  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);  // the second waits for the first
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  EXPECT_TRUE(fs::exists(store->snapshotFile(*a)));
  EXPECT_FALSE(fs::exists(store->snapshotFile(*b)));
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 0u);  // not before the first one's finishing step
  scheduler.advance(0);
  EXPECT_EQ(store->pendingWrites(), std::set<Uuid>{b->id});
  EXPECT_EQ(indexedIDs(), std::set<Uuid>{a->id});
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);
  finishWrites();
  EXPECT_TRUE(store->pendingWrites().empty());
  EXPECT_EQ(indexedIDs(), (std::set<Uuid>{a->id, b->id}));

  // Index and snapshots are what they claim: records that read back, and documents.
  std::vector<FontVersion> records = indexed();
  EXPECT_TRUE(std::find(records.begin(), records.end(), *a) != records.end());
  const std::string snapshot = versionFileContents(store->snapshotFile(*b));
  EXPECT_EQ(snapshot.find('\n'), std::string::npos);  // compact
  EXPECT_EQ(DocumentFile::decode(snapshot, "snapshot.json"), other);
  EXPECT_EQ(store->snapshotFile(*b), directory / other.id.string() / (b->id.string() + ".json"));
}

TEST_F(FontVersionStoreTest, AFailedSnapshotWriteDropsTheVersion) {
  open();
  auto named = store->saveNamedVersion(font, "kept");
  ASSERT_TRUE(named);
  scheduler.advance(300);
  auto lost = store->recordAutomaticVersion(edited(font));
  ASSERT_TRUE(lost);
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  finishWrites();
  EXPECT_EQ(store->versionsOf(font.id), std::vector<FontVersion>{*named});
  EXPECT_FALSE(store->cachedDocuments().contains(lost->id));
  EXPECT_TRUE(store->pendingWrites().empty());
  EXPECT_EQ(indexed(), std::vector<FontVersion>{*named});
  EXPECT_FALSE(fs::exists(store->snapshotFile(*lost)));

  // The next automatic version compares against the named one again.
  PixelFontDocument next = font;
  next.name = "Quill Two";
  EXPECT_FALSE(store->recordAutomaticVersion(next));  // the named one is read back in the background
  finishWrites();
  ASSERT_EQ(store->versionsOf(font.id).size(), 2u);
  EXPECT_EQ(store->versionsOf(font.id).front().summary, "Name: Quill Two");
}

TEST_F(FontVersionStoreTest, AVersionDeletedWhileItsWriteRunsLosesItsFile) {
  open();
  auto version = store->recordAutomaticVersion(font);
  ASSERT_TRUE(version);
  store->deleteVersion(*version);
  EXPECT_TRUE(store->versionsOf(font.id).empty());
  EXPECT_TRUE(store->versions().contains(font.id));  // the list stays, empty
  finishWrites();
  EXPECT_FALSE(fs::exists(store->snapshotFile(*version)));
  EXPECT_TRUE(indexed().empty());
  EXPECT_TRUE(store->cachedDocuments().empty());
  EXPECT_TRUE(store->pendingWrites().empty());
}

TEST_F(FontVersionStoreTest, AStoreThatWentAwaySkipsTheFinishingStep) {
  open();
  ASSERT_TRUE(store->recordAutomaticVersion(font));
  store.reset();
  finishWrites();
  open();
  EXPECT_TRUE(store->versions().empty());  // written, but never indexed
}

TEST_F(FontVersionStoreTest, PruningKeepsFiftyAutomaticVersionsAndEveryNamedOne) {
  open();
  std::vector<FontVersion> automatic;
  std::vector<FontVersion> named;
  PixelFontDocument state = font;
  for (int i = 0; i < 50; ++i) {
    state = edited(state);
    auto version = store->recordAutomaticVersion(state);
    ASSERT_TRUE(version);
    automatic.push_back(*version);
    if (i % 10 == 0) named.push_back(*store->saveNamedVersion(state, "mark"));
    scheduler.advance(300);
  }
  finishWrites();
  EXPECT_EQ(store->versionsOf(font.id).size(), 55u);
  ASSERT_TRUE(fs::exists(store->snapshotFile(automatic[0])));

  state = edited(state);
  auto newest = store->recordAutomaticVersion(state);
  ASSERT_TRUE(newest);
  const std::vector<FontVersion>& list = store->versionsOf(font.id);
  EXPECT_EQ(list.size(), 55u);
  EXPECT_TRUE(std::find(list.begin(), list.end(), automatic[0]) == list.end());
  EXPECT_FALSE(fs::exists(store->snapshotFile(automatic[0])));
  for (const FontVersion& mark : named) EXPECT_TRUE(std::find(list.begin(), list.end(), mark) != list.end());
  // Only the newest version's document and the pending one stay in memory.
  EXPECT_EQ(store->cachedDocuments().size(), 1u);
  EXPECT_TRUE(store->cachedDocuments().contains(newest->id));
  finishWrites();
  EXPECT_EQ(indexed().size(), 55u);
}

TEST_F(FontVersionStoreTest, AnIndexWithTooManyAutomaticVersionsIsCutWhenLoaded) {
  std::string index = "[";
  std::vector<Uuid> ids;
  for (int i = 0; i < 55; ++i) {
    ids.push_back(Uuid::random());
    if (i > 0) index += ",";
    index += record(ids.back().string(), font.id.string(), "2025-01-01T00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00Z");
  }
  put(directory / "index.json", index + "]");
  open();
  // Cut when loaded: no screen ever lists more than the limit.
  ASSERT_EQ(store->versionsOf(font.id).size(), 50u);
  EXPECT_EQ(indexed().size(), 50u);
  EXPECT_EQ(store->versionsOf(font.id).front().id, ids.back());  // newest first
  EXPECT_EQ(store->versionsOf(font.id).back().id, ids[5]);
  ASSERT_TRUE(store->saveNamedVersion(font, "now"));
  EXPECT_EQ(store->versionsOf(font.id).size(), 51u);
  EXPECT_EQ(indexed().size(), 51u);
  EXPECT_EQ(store->versionsOf(font.id).back().id, ids[5]);
}

// ---- named versions, reading and deleting

TEST_F(FontVersionStoreTest, NamedVersionsAreStoredWhateverChanged) {
  open();
  auto first = store->saveNamedVersion(font, "  \t Before the weekend\n");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->note, "Before the weekend");
  EXPECT_EQ(first->summary, "First version");
  EXPECT_TRUE(first->isNamed);
  auto second = store->saveNamedVersion(font, "   ");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->note, "");
  EXPECT_EQ(second->summary, "No change");
  EXPECT_EQ(indexed(), (std::vector<FontVersion>{*second, *first}));
  EXPECT_EQ(DocumentFile::decode(versionFileContents(store->snapshotFile(*first)), "x.json"), font);

  // A snapshot that cannot be written records nothing.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  EXPECT_FALSE(store->saveNamedVersion(edited(font), "lost"));
  EXPECT_EQ(store->versionsOf(font.id), (std::vector<FontVersion>{*second, *first}));
  EXPECT_EQ(indexed(), (std::vector<FontVersion>{*second, *first}));
}

// The index keeps each record's text from the save before and encodes only the records that
// changed: after every step it is, byte for byte, every listed version encoded afresh (those
// still being written left out), font by font.
TEST_F(FontVersionStoreTest, TheIndexIsEveryListedVersionEncodedAfreshAfterEachChange) {
  PixelFontDocument other{"Reed", 8, 11, 2};
  const auto expectIndexAfresh = [&](const char* step) {
    std::vector<Uuid> fonts{font.id, other.id};
    std::sort(fonts.begin(), fonts.end());
    Json::OrderedValue records = Json::OrderedValue::array();
    for (const Uuid& id : fonts)
      for (const FontVersion& version : store->versionsOf(id))
        if (!store->pendingWrites().contains(version.id)) records.push_back(version.toJson());
    EXPECT_EQ(versionFileContents(directory / "index.json"), Json::write(records)) << step;
  };
  open();
  ASSERT_TRUE(store->saveNamedVersion(font, "First"));
  expectIndexAfresh("a named version");
  ASSERT_TRUE(store->saveNamedVersion(other, "Caf\u00E9"));
  expectIndexAfresh("another font's");
  scheduler.advance(600);
  ASSERT_TRUE(store->recordAutomaticVersion(edited(font)));
  expectIndexAfresh("an automatic one being written");
  finishWrites();
  expectIndexAfresh("written");
  const std::optional<FontVersion> named = store->saveNamedVersion(edited(font), "Cafe\u0301");
  ASSERT_TRUE(named);
  expectIndexAfresh("a note spelled otherwise");
  store->deleteVersion(*named);
  expectIndexAfresh("deleted");
  open();
  ASSERT_TRUE(store->saveNamedVersion(edited(other), "Reopened"));
  expectIndexAfresh("a store opened again");

  // A long history read back: its records are encoded in the background, and a save before or
  // after they come back writes the index as a fresh encoding would.
  for (int n = 0; n < 120; ++n) ASSERT_TRUE(store->saveNamedVersion(edited(font), "Mark " + std::to_string(n)));
  open();
  ASSERT_EQ(scheduler.waitingBackgroundJobs(), 1u);
  ASSERT_TRUE(store->saveNamedVersion(edited(font), "Before the records came back"));
  expectIndexAfresh("saved before the records came back");
  finishWrites();
  store->deleteVersion(store->versionsOf(font.id).at(3));
  expectIndexAfresh("deleted after they came back");
  open();
  finishWrites();
  ASSERT_TRUE(store->saveNamedVersion(edited(other), "After the records came back"));
  expectIndexAfresh("saved after the records came back");
}

TEST_F(FontVersionStoreTest, DocumentsComeFromTheCacheOrTheirFiles) {
  open();
  auto first = store->saveNamedVersion(font, "one");
  PixelFontDocument next = edited(font);
  auto second = store->saveNamedVersion(next, "two");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->summary, "1 glyph (B) \u00B7 Metrics changed");
  EXPECT_EQ(store->cachedDocuments().size(), 1u);  // only the newest
  EXPECT_EQ(store->document(*first), font);        // from its file, not cached
  EXPECT_EQ(store->cachedDocuments().size(), 1u);

  // Deleting the newest makes the older one the comparison base, read from disk.
  store->deleteVersion(*second);
  EXPECT_FALSE(fs::exists(store->snapshotFile(*second)));
  EXPECT_EQ(store->latestDocument(font.id), font);
  EXPECT_EQ(store->saveNamedVersion(font, "")->summary, "No change");

  // A snapshot removed by hand or damaged: the record stays, its document cannot be had, and the
  // next named version starts again at "First version".
  fs::remove(store->snapshotFile(*first));
  store = nullptr;
  open();
  EXPECT_EQ(store->versionsOf(font.id).size(), 2u);
  EXPECT_FALSE(store->document(*first));
  put(store->snapshotFile(store->versionsOf(font.id).front()), "{\"formatVersion\":1}");
  EXPECT_FALSE(store->latestDocument(font.id));
  EXPECT_EQ(store->saveNamedVersion(next, "")->summary, "First version");
}

TEST_F(FontVersionStoreTest, RemovingAFontsVersionsRemovesItsFolderAndRecords) {
  open();
  PixelFontDocument other("Brush", 8, 11, 2);
  auto kept = store->saveNamedVersion(other, "");
  ASSERT_TRUE(store->saveNamedVersion(font, ""));
  ASSERT_TRUE(store->recordAutomaticVersion(edited(font)) == std::nullopt);  // within the quiet period
  store->removeVersions(font.id);
  EXPECT_FALSE(fs::exists(store->fontFolder(font.id)));
  EXPECT_FALSE(store->versions().contains(font.id));
  EXPECT_EQ(store->cachedDocuments().size(), 1u);
  EXPECT_EQ(indexed(), std::vector<FontVersion>{*kept});

  // A font without versions: the index is still rewritten and no folder appears.
  fs::remove(directory / "index.json");
  const Uuid none = Uuid::random();
  store->removeVersions(none);
  EXPECT_FALSE(fs::exists(store->fontFolder(none)));
  EXPECT_EQ(indexed(), std::vector<FontVersion>{*kept});
}

// ---- loading the index

TEST_F(FontVersionStoreTest, LoadingGroupsByFontNewestFirstKeepingFileOrderForEqualDates) {
  const Uuid f = Uuid::random(), g = Uuid::random();
  const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
  put(directory / "index.json", "[" + record(a.string(), f.string(), "2025-01-01T00:00:00Z") + "," +
                                    record(b.string(), g.string(), "2025-01-02T00:00:00Z") + "," +
                                    record(c.string(), f.string(), "2025-01-03T00:00:00Z") + "," +
                                    record(d.string(), f.string(), "2025-01-03T00:00:00Z", true) + "]");
  open();
  std::vector<Uuid> order;
  for (const FontVersion& version : store->versionsOf(f)) order.push_back(version.id);
  EXPECT_EQ(order, (std::vector<Uuid>{c, d, a}));
  EXPECT_EQ(store->versionsOf(g).size(), 1u);
  EXPECT_TRUE(store->versionsOf(f)[1].isNamed);
}

TEST_F(FontVersionStoreTest, ADamagedIndexIsSetAsideBeforeANewOneIsStarted) {
  const std::string good = record(Uuid::random().string(), font.id.string(), "2025-01-01T00:00:00Z");
  const std::string lacking = "{\"id\":\"" + Uuid::random().string() + "\",\"fontID\":\"" + font.id.string() +
                              "\",\"date\":\"2025-01-01T00:00:00Z\",\"note\":\"\",\"summary\":\"\"}";
  // The index and how many of its records decode.
  const std::vector<std::pair<std::string, std::size_t>> damaged = {
      {"[" + good + "," + lacking + "]", 1}, {"{\"not\":\"an array\"}", 0}, {"[" + good, 1}, {"", 0}};
  for (std::size_t index = 0; index < damaged.size(); ++index) {
    const auto& [bytes, kept] = damaged[index];
    fs::remove(directory / "index.json");
    put(directory / "index.json", bytes);
    open();
    EXPECT_EQ(store->versionsOf(font.id).size(), kept) << index;
    const fs::path aside = directory / (index == 0 ? std::string("index.json.damaged") : "index.json.damaged-" + std::to_string(index + 1));
    EXPECT_EQ(versionFileContents(aside), bytes) << index;
    // The records that decoded are the new index at once.
    EXPECT_EQ(fs::exists(directory / "index.json"), kept > 0) << index;
    ASSERT_TRUE(store->saveNamedVersion(font, ""));
    EXPECT_EQ(indexed().size(), kept + 1) << index;
    EXPECT_EQ(versionFileContents(aside), bytes) << index;
    store = nullptr;
  }
}

TEST_F(FontVersionStoreTest, OnlyUuidsNameFoldersAndFiles) {
  // Texts that are not UUIDs make the record, and so the index, unreadable.
  const std::string valid = Uuid::random().string();
  const std::vector<std::string> notUuids = {"../x", "..", "", "x", valid + "/..", "{" + valid + "}", valid + " ", valid.substr(1)};
  for (const std::string& text : notUuids) {
    for (const bool asFontID : {true, false}) {
      const Json::Value value =
          Json::parse(asFontID ? record(valid, text, "2025-01-01T00:00:00Z") : record(text, valid, "2025-01-01T00:00:00Z"));
      EXPECT_THROW(FontVersion::fromJson(Json::Reader(value)), Json::DecodeError) << text;
    }
  }

  // A crafted index naming "../x": nothing outside the version folder is touched, whatever the
  // store deletes afterwards.
  const fs::path outside = directory.parent_path() / "x";
  put(outside / "keep.json", "precious");
  put(directory.parent_path() / "keep.json", "precious");
  const Uuid realFont = Uuid::random();
  put(directory / "index.json", "[" + record(valid, "../x", "2025-01-01T00:00:00Z") + "," +
                                    record(Uuid::random().string(), realFont.string(), "2025-01-01T00:00:00Z") + "," +
                                    record("../keep", realFont.string(), "2025-01-01T00:00:00Z") + "]");
  open();
  EXPECT_EQ(store->versions().size(), 1u);  // the one good record
  EXPECT_EQ(store->versionsOf(realFont).size(), 1u);
  ASSERT_TRUE(store->saveNamedVersion(font, ""));
  for (const auto& [fontID, list] : std::map(store->versions())) {
    for (const FontVersion& version : list) store->deleteVersion(version);
    store->removeVersions(fontID);
  }
  store->removeVersions(realFont);
  EXPECT_EQ(versionFileContents(outside / "keep.json"), "precious");
  EXPECT_EQ(versionFileContents(directory.parent_path() / "keep.json"), "precious");

  // Lower-case UUIDs are UUIDs; their paths use the canonical upper-case text.
  const Json::Value lower =
      Json::parse(record("0a0b0c0d-0e0f-4a1b-8c2d-3e4f5a6b7c8d", "0a0b0c0d-0e0f-4a1b-8c2d-3e4f5a6b7c8e", "2025-01-01T00:00:00Z"));
  const FontVersion parsed = FontVersion::fromJson(Json::Reader(lower));
  EXPECT_EQ(store->snapshotFile(parsed), directory / "0A0B0C0D-0E0F-4A1B-8C2D-3E4F5A6B7C8E" / "0A0B0C0D-0E0F-4A1B-8C2D-3E4F5A6B7C8D.json");
}

// ---- with the library store

class CodingForTests final : public FontFileCoding {
 public:
  PixelFontDocument decode(std::string_view bytes, const std::string& name) const override { return DocumentFile::decode(bytes, name); }
  std::string encode(const PixelFontDocument& document) const override { return DocumentFile::encoder().encode(document); }
  std::optional<Salvage> salvage(std::string_view, const std::string&) const override { return std::nullopt; }
};

TEST_F(FontVersionStoreTest, TheLibraryStoreRecordsThroughTheSeam) {
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  CodingForTests coding;
  FontStore library(folder.path() / "Documents" / "KadrillFonts", false, scheduler, settings, coding);
  open();
  library.setHistory(store.get());
  const Uuid id = library.addImportedFont(font).id;
  const PixelFontDocument before = *library.fontWithID(id);
  library.update(edited(before));
  ASSERT_EQ(store->versionsOf(id).size(), 1u);
  EXPECT_EQ(store->document(store->versionsOf(id).front()), before);
  library.update(edited(*library.fontWithID(id)));  // within the quiet period
  EXPECT_EQ(store->versionsOf(id).size(), 1u);
  library.deleteFont(*library.fontWithID(id));
  EXPECT_TRUE(store->versionsOf(id).empty());
  finishWrites();
  EXPECT_FALSE(fs::exists(store->fontFolder(id)));
}

TEST(FontVersionStoreLocation, TheDefaultStoreLivesInTheDocumentsFolder) {
  test_support::TemporaryFolder home;
  fs::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  const char* oldHome = std::getenv("HOME");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  const std::optional<std::string> savedConfig = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  ManualScheduler scheduler;
  auto store = FontVersionStore::makeDefault(scheduler);
  savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
  savedConfig ? ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(store->directory(), home.path() / "Dokumente" / "KadrillVersionen");
  EXPECT_TRUE(fs::is_directory(store->directory()));
  EXPECT_EQ(store->quietPeriod(), 300);
}

TEST(FontVersionStoreStatics, SummaryAndNumberFormatAreTheSummaryModule) {
  PixelFontDocument previous("A", 8, 11, 2);
  PixelFontDocument current = previous;
  current.pixelCoverage = 0.9;
  EXPECT_EQ(FontVersionStore::changeSummary(previous, current), std::vector<std::string>{"Coverage 1 \u2192 0.9"});
  EXPECT_EQ(FontVersionStore::formatNumber(0.125), "0.12");
}

}  // namespace

// ---- hostile versions folders

namespace {

// One versions folder as a hostile or unlucky user leaves it, and what the store makes of it.
struct HostileFolder {
  std::string name;
  // Fills the folder for the font; returns the records the index should list after loading, newest
  // first, by position in `written` (the snapshots written, oldest first).
  std::function<void(const fs::path& directory, const PixelFontDocument& font, std::vector<FontVersion>& written)> make;
  std::size_t versionsAfterLoad;
  bool rebuilt;
  bool newestReadable;
  bool automaticVersionRecorded;
};

std::string indexOf(const std::vector<FontVersion>& versions) {
  std::string index = "[";
  for (const FontVersion& version : versions) {
    if (index.size() > 1) index += ",";
    index += Json::write(version.toJson());
  }
  return index + "]";
}

// Writes `count` snapshots of the font, a minute apart, and returns their records oldest first.
std::vector<FontVersion> snapshots(const fs::path& directory, PixelFontDocument font, int count) {
  std::vector<FontVersion> versions;
  for (int i = 0; i < count; ++i) {
    font.setGlyph(inkedVersionGrid(i % 8, i / 8 % 11), std::string(1, static_cast<char>('A' + i % 26)));
    font.modifiedAt = Date{start.secondsSince1970 - 3600 + 60.0 * i};
    FontVersion version;
    version.id = Uuid::random();
    version.fontID = font.id;
    version.date = font.modifiedAt;
    version.summary = "First version";
    version.isNamed = i % 2 == 0;
    put(directory / font.id.string() / (version.id.string() + ".json"), DocumentFile::encoder().encode(font));
    versions.push_back(version);
  }
  return versions;
}

void replaceWithFifo(const fs::path& file) {
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

// Runs in a child process with an alarm: a hang ends the child with SIGALRM and fails the test;
// a wrong answer ends it with status 1 and says what was wrong. The alarm leaves room for the
// sanitizer build on a busy two-core machine, where the ten thousand versions take over a minute.
// The child's own temporary folder (`scratch`) goes before it exits, which runs no destructor.
void probeFolder(const fs::path& directory, const HostileFolder& hostile, const PixelFontDocument& font, const fs::path& scratch) {
  ::alarm(180);
  ManualScheduler scheduler;
  ScopedClock clock{[&scheduler] { return Date{start.secondsSince1970 + scheduler.now()}; }};
  FontVersionStore store(directory, 300, scheduler);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  std::string wrong;
  const std::vector<FontVersion>& versions = store.versionsOf(font.id);
  if (versions.size() != hostile.versionsAfterLoad) wrong += "versions " + std::to_string(versions.size()) + "; ";
  if (store.rebuiltFromSnapshots() != hostile.rebuilt) wrong += "rebuilt flag; ";
  if (!versions.empty() && store.document(versions.front()).has_value() != hostile.newestReadable) wrong += "newest document; ";
  for (const FontVersion& version : versions) store.document(version);  // every preview
  PixelFontDocument edited = font;
  edited.setGlyph(inkedVersionGrid(7, 7), "Z");
  scheduler.advance(3600);
  const std::optional<Uuid> newestBefore = versions.empty() ? std::nullopt : std::optional<Uuid>(versions.front().id);
  store.recordAutomaticVersion(edited);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  const std::vector<FontVersion>& after = store.versionsOf(font.id);
  const bool recorded = !after.empty() && std::optional<Uuid>(after.front().id) != newestBefore && store.document(after.front()) == edited;
  if (recorded != hostile.automaticVersionRecorded) wrong += "automatic version; ";
  std::fputs(wrong.c_str(), stderr);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  std::_Exit(wrong.empty() ? 0 : 1);
}

}  // namespace

TEST_F(FontVersionStoreTest, HostileVersionsFoldersNeitherBlockNorLoseTheHistory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path zeroLink = folder.path() / "zero";
  fs::create_symlink("/dev/zero", zeroLink);
  const std::vector<HostileFolder> table = {
      {"a FIFO as the index, snapshots beside it",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 3);
         ASSERT_EQ(::mkfifo((d / "index.json").c_str(), 0600), 0);
       },
       3, true, true, true},
      {"a FIFO as the newest snapshot",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 3);
         put(d / "index.json", indexOf(w));
         replaceWithFifo(d / f.id.string() / (w.back().id.string() + ".json"));
       },
       3, false, false, true},
      {"a FIFO as an older snapshot",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 3);
         put(d / "index.json", indexOf(w));
         replaceWithFifo(d / f.id.string() / (w.front().id.string() + ".json"));
       },
       3, false, true, true},
      {"the newest snapshot a link to a link to /dev/zero",
       [zeroLink](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 2);
         put(d / "index.json", indexOf(w));
         const fs::path newest = d / f.id.string() / (w.back().id.string() + ".json");
         fs::remove(newest);
         fs::create_symlink(zeroLink, newest);
       },
       2, false, false, true},
      {"a sparse 1 GB newest snapshot",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 2);
         put(d / "index.json", indexOf(w));
         fs::resize_file(d / f.id.string() / (w.back().id.string() + ".json"), std::uint64_t{1} << 30);
       },
       2, false, false, true},
      {"a truncated index with snapshots present",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 6);
         const std::string index = indexOf(w);
         put(d / "index.json", index.substr(0, index.size() / 2));
       },
       6, true, true, true},
      {"an index over the size cap",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 2);
         put(d / "index.json", indexOf(w));
         fs::resize_file(d / "index.json", std::uint64_t{95} << 20);
       },
       2, true, true, true},
      {"10,000 automatic versions",
       [](const fs::path& d, const PixelFontDocument& f, std::vector<FontVersion>& w) {
         w = snapshots(d, f, 1);
         w.front().isNamed = false;
         // Older and older, the oldest first as the index lists them.
         const FontVersion newest = w.front();
         for (int i = 1; i < 10'000; ++i) {
           FontVersion version = newest;
           version.id = Uuid::random();
           version.date = Date{newest.date.secondsSince1970 - i};
           w.push_back(version);
         }
         std::reverse(w.begin(), w.end());
         put(d / "index.json", indexOf(w));
       },
       FontVersionStore::automaticVersionLimit, false, true, true},
  };
  for (const HostileFolder& hostile : table) {
    SCOPED_TRACE(hostile.name);
    const fs::path here = folder.path() / Uuid::random().string();
    fs::create_directories(here);
    std::vector<FontVersion> written;
    hostile.make(here, font, written);
    EXPECT_EXIT(probeFolder(here, hostile, font, folder.path()), ::testing::ExitedWithCode(0), "") << hostile.name;
    fs::remove_all(here);
  }
}

TEST_F(FontVersionStoreTest, ARebuiltListDatesEachSnapshotByItsDocumentAndKeepsEveryOne) {
  const std::vector<FontVersion> written = snapshots(directory, font, 4);
  put(directory / "index.json", "[{\"id\":");
  open();
  EXPECT_TRUE(store->rebuiltFromSnapshots());
  EXPECT_TRUE(store->versionsOf(font.id).empty());  // the rebuild runs in the background
  EXPECT_EQ(versionFileContents(directory / "index.json.damaged"), "[{\"id\":");
  finishWrites();
  const std::vector<FontVersion>& versions = store->versionsOf(font.id);
  ASSERT_EQ(versions.size(), 4u);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const FontVersion& expected = written[written.size() - 1 - i];
    EXPECT_EQ(versions[i].id, expected.id) << i;
    EXPECT_EQ(versions[i].date, expected.date) << i;
    EXPECT_FALSE(versions[i].isNamed) << i;  // most likely automatic versions the index never learnt of
    EXPECT_EQ(versions[i].note, "") << i;
    EXPECT_EQ(store->document(versions[i])->modifiedAt, expected.date) << i;
  }
  EXPECT_EQ(versions.back().summary, "First version");
  EXPECT_EQ(versions.front().summary, "1 glyph (D)");
  // The rebuilt list is the new index.
  EXPECT_EQ(indexed(), versions);
  store = nullptr;
  open();
  EXPECT_FALSE(store->rebuiltFromSnapshots());
  EXPECT_EQ(store->versionsOf(font.id).size(), 4u);
}

TEST_F(FontVersionStoreTest, ANamedVersionThatCannotBeWrittenSaysWhy) {
  open();
  std::string why;
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  EXPECT_FALSE(store->saveNamedVersion(font, "kept", why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(store->versionsOf(font.id).empty());
}

TEST_F(FontVersionStoreTest, OneBadRecordCostsOnlyItselfAndItsSnapshotIsListedAgainAsAutomatic) {
  std::vector<FontVersion> written = snapshots(directory, font, 4);  // named, automatic, named, automatic
  for (std::size_t i = 0; i < written.size(); ++i) written[i].note = "note " + std::to_string(i);
  std::vector<std::string> records;
  for (const FontVersion& version : written) records.push_back(Json::write(version.toJson()));
  std::string lacking = records[3];
  lacking.replace(lacking.find("\"isNamed\""), 8, "\"wasNamed\"");
  const std::string path = record("../../../../etc/passwd", font.id.string(), "2025-01-01T00:00:00Z", true);
  const std::string first3 = "[" + records[0] + "," + records[1] + "," + records[2];
  // Every case loses the record of the fourth snapshot only.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"a path as an id", first3 + "," + path + "]"},
      {"a record lacking a key", first3 + "," + lacking + "]"},
      {"cut off in the last record", first3 + "," + records[3].substr(0, records[3].size() / 2)},
      {"cut off after a comma", first3 + ",\n"},
  };
  for (const auto& [name, index] : table) {
    SCOPED_TRACE(name);
    for (const auto& entry : fs::directory_iterator(directory))
      if (entry.path().filename().string().starts_with("index.json")) fs::remove(entry.path());
    put(directory / "index.json", index);
    open();
    finishWrites();
    EXPECT_TRUE(store->rebuiltFromSnapshots());
    const std::vector<FontVersion>& versions = store->versionsOf(font.id);
    ASSERT_EQ(versions.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(versions[3 - i], written[i]) << i;  // notes and named flags kept
    FontVersion rebuilt = written[3];
    rebuilt.note = "";
    EXPECT_EQ(versions[0], rebuilt);  // automatic, so pruned in its turn
    EXPECT_EQ(indexed(), versions);
    EXPECT_EQ(versionFileContents(directory / "index.json.damaged"), index);
    store = nullptr;
  }
}

TEST_F(FontVersionStoreTest, ANewestVersionNotInMemoryIsComparedInTheBackground) {
  open();
  ASSERT_TRUE(store->saveNamedVersion(font, "start"));
  store = nullptr;
  open();  // the newest version's document is not in memory any more
  scheduler.advance(300);
  const PixelFontDocument before = edited(font);
  EXPECT_FALSE(store->recordAutomaticVersion(before));  // nothing is read on the main thread
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);
  EXPECT_FALSE(store->recordAutomaticVersion(edited(before)));  // a later state starts no second comparison
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);
  finishWrites();
  ASSERT_EQ(store->versionsOf(font.id).size(), 2u);
  const FontVersion automatic = store->versionsOf(font.id).front();
  EXPECT_FALSE(automatic.isNamed);
  EXPECT_EQ(automatic.summary, "1 glyph (B) \u00B7 Metrics changed");
  EXPECT_EQ(store->document(automatic), before);
  EXPECT_EQ(indexed().size(), 2u);

  // An unchanged state: nothing is recorded, and the document read back stays as the base, so the
  // next edit compares at once.
  store = nullptr;
  open();
  scheduler.advance(300);
  EXPECT_FALSE(store->recordAutomaticVersion(before));
  finishWrites();
  EXPECT_EQ(store->versionsOf(font.id).size(), 2u);
  EXPECT_TRUE(store->cachedDocuments().contains(automatic.id));
  PixelFontDocument renamed = before;
  renamed.name = "Quill Two";
  const auto next = store->recordAutomaticVersion(renamed);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->summary, "Name: Quill Two");
  finishWrites();

  // The font's versions removed while a comparison runs: its answer is dropped.
  store = nullptr;
  open();
  scheduler.advance(300);
  EXPECT_FALSE(store->recordAutomaticVersion(edited(renamed)));
  store->removeVersions(font.id);
  finishWrites();
  EXPECT_TRUE(store->versionsOf(font.id).empty());
  EXPECT_FALSE(fs::exists(store->fontFolder(font.id)));
}

TEST_F(FontVersionStoreTest, AnUnreadableNewestSnapshotDoesNotStopAutomaticVersions) {
  open();
  ASSERT_TRUE(store->saveNamedVersion(font, "one"));
  const PixelFontDocument second = edited(font);
  const auto damaged = store->saveNamedVersion(second, "two");
  ASSERT_TRUE(damaged);
  put(store->snapshotFile(*damaged), "{\"formatVersion\":1}");
  store = nullptr;
  open();
  scheduler.advance(300);
  // Equal to the older, readable version: still kept, since what the newest one held is unknown;
  // the summary tells the changes since the newest version that can be read.
  store->recordAutomaticVersion(font);
  finishWrites();
  ASSERT_EQ(store->versionsOf(font.id).size(), 3u);
  const FontVersion automatic = store->versionsOf(font.id).front();
  EXPECT_FALSE(automatic.isNamed);
  EXPECT_EQ(automatic.summary, "No change");
  EXPECT_EQ(store->document(automatic), font);

  // From then on the font's versions go on as usual.
  scheduler.advance(300);
  const auto later = store->recordAutomaticVersion(second);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->summary, "1 glyph (B) \u00B7 Metrics changed");
}
