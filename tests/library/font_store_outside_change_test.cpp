// The library store beside another program that writes the same library files (the tool's `set`,
// the MCP server): no state of either is lost, whichever writes first.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/manual_scheduler.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const Date start = *ISO8601::parse("2025-06-02T08:00:00Z");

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
    return DocumentFileCoding::shared().decode(bytes, name);
  }
  std::string encode(const PixelFontDocument& document) const override {
    std::string bytes = DocumentFileCoding::shared().encode(document);
    if (auto interruption = std::exchange(duringEncode, nullptr)) interruption();
    return bytes;
  }
  std::optional<Salvage> salvage(std::string_view bytes, const std::string& name) const override {
    return DocumentFileCoding::shared().salvage(bytes, name);
  }
  mutable std::function<void()> duringEncode;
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
  void writeFromOutside(const std::string& key) {
    PixelFontDocument font = onDisk();
    font.setGlyph(inked(5), key);
    font.modifiedAt = Date{Clock::stamp().secondsSince1970 + 1};
    FileIO::writeAtomically(file(), DocumentFileCoding::shared().encode(font));
  }
  void editInTheApp(const std::string& key) {
    PixelFontDocument font = *store->fontWithID(id);
    font.setGlyph(inked(2), key);
    store->update(font);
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
  std::vector<FontVersion> keptVersions() const {
    std::vector<FontVersion> kept;
    for (const FontVersion& version : history->versionsOf(id))
      if (version.note == FontStore::beforeOutsideChangeNote) kept.push_back(version);
    return kept;
  }

  // The other program's glyph B is on disk and in the store; the edit here, glyph A, is in the
  // one version kept before it was taken in.
  void expectTheirsTakenAndMineKept() {
    EXPECT_TRUE(drawn(onDisk(), "B"));
    EXPECT_FALSE(drawn(onDisk(), "A"));
    EXPECT_EQ(*store->fontWithID(id), onDisk());
    ASSERT_EQ(keptVersions().size(), 1u);
    EXPECT_TRUE(drawn(*history->document(keptVersions().front()), "A"));
  }

  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  ScopedClock clock{[this] { return Date{start.secondsSince1970 + scheduler.now()}; }};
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
    bool appEditUnsaved;  // when the store learns of the other program's write
  };
  const std::vector<Order> orders = {
      {"the other program writes; the store notices",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("B");
         t.store->checkForOutsideChanges();
       },
       false},
      {"an edit saved here, then the other program writes",
       [](FontStoreOutsideChangeTest& t) {
         t.editInTheApp("A");
         t.settle();
         t.writeFromOutside("B");
         t.store->checkForOutsideChanges();
       },
       false},
      {"an edit here not yet saved, then the other program writes",
       [](FontStoreOutsideChangeTest& t) {
         t.editInTheApp("A");
         t.writeFromOutside("B");
         t.store->checkForOutsideChanges();
       },
       true},
      {"the other program writes, then an edit here before the store noticed: its save looks first",
       [](FontStoreOutsideChangeTest& t) {
         t.writeFromOutside("B");
         t.editInTheApp("A");
       },
       true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    begin();
    toasts = 0;
    const bool appEdits = order.name.find("edit") != std::string::npos;
    order.steps(*this);
    settle();

    // The other program's state is the font's now, and its file was never written over.
    const PixelFontDocument font = *store->fontWithID(id);
    EXPECT_TRUE(drawn(font, "B"));
    EXPECT_TRUE(drawn(onDisk(), "B"));
    EXPECT_EQ(onDisk(), font);
    // An edit here that was not on disk is kept as a version, and the toast says so.
    const std::vector<FontVersion> kept = keptVersions();
    ASSERT_EQ(kept.size(), order.appEditUnsaved ? 1u : 0u);
    EXPECT_EQ(toasts, order.appEditUnsaved ? 1 : 0);
    if (order.appEditUnsaved) {
      const std::optional<PixelFontDocument> mine = history->document(kept.front());
      ASSERT_TRUE(mine);
      EXPECT_TRUE(drawn(*mine, "A"));
      EXPECT_FALSE(drawn(*mine, "B"));
      EXPECT_FALSE(drawn(font, "A"));
    } else {
      EXPECT_EQ(drawn(font, "A"), appEdits);  // saved before the other program read the file
    }

    // From then on the two agree: an edit here is saved over the state taken in.
    editInTheApp("C");
    settle();
    EXPECT_TRUE(drawn(onDisk(), "B"));
    EXPECT_TRUE(drawn(onDisk(), "C"));
    EXPECT_EQ(keptVersions().size(), kept.size());
  }
}

TEST_F(FontStoreOutsideChangeTest, TheStoresOwnSavesAreNotTakenForAnotherProgramsAndTheWatcherSeesTheOthers) {
  editInTheApp("A");
  settle();
  changes.clear();
  // The folder changed by the store's own save: nothing to take in.
  QCoreApplication::processEvents();
  scheduler.advance(0);
  store->checkForOutsideChanges();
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
  editInTheApp("A");
  coding.duringEncode = [this] { writeFromOutside("B"); };
  settle();
  expectTheirsTakenAndMineKept();
  EXPECT_EQ(toasts, 1);
}

TEST_F(FontStoreOutsideChangeTest, WhenTheStateHereCannotBeKeptAsAVersionNeitherStateIsLost) {
  editInTheApp("A");
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);  // its automatic version; the save waits
  writeFromOutside("B");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);  // the version's snapshot
  store->checkForOutsideChanges();
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  EXPECT_TRUE(drawn(*store->fontWithID(id), "A"));
  EXPECT_FALSE(drawn(*store->fontWithID(id), "B"));
  EXPECT_TRUE(store->saveFailures().contains(id));
  EXPECT_EQ(toasts, 0);
  // Its saves find the file changed and never write over it; once the version can be written,
  // the other program's state is taken in.
  settle();
  expectTheirsTakenAndMineKept();
  EXPECT_FALSE(store->saveFailures().contains(id));
  EXPECT_EQ(toasts, 1);
}

TEST_F(FontStoreOutsideChangeTest, AFileThatNoLongerHoldsTheFontIsSetAsideNotWrittenOver) {
  editInTheApp("A");
  const std::string cutOff = "{\"formatVersion\":";
  FileIO::writeAtomically(file(), cutOff);
  settle();  // the save finds the file changed and reads it
  settle();  // the font is written anew
  EXPECT_TRUE(drawn(onDisk(), "A"));
  std::ifstream aside(store->directory() / (id.string() + ".json.damaged"), std::ios::binary);
  std::ostringstream bytes;
  bytes << aside.rdbuf();
  EXPECT_EQ(bytes.str(), cutOff);
}

}  // namespace
