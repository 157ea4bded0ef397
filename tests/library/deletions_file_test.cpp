#include "library/deletions_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "platform/file_io.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const Uuid idA = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid idB = *Uuid::parse("0F1E2D3C-4B5A-4697-8877-665544332211");
const Date jan31 = *ISO8601::parse("2025-01-31T09:30:00Z");
const Date feb01 = *ISO8601::parse("2025-02-01T00:00:07Z");

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(DeletionsFileTest, WritesACompactArrayOfIdAndWholeSecondDate) {
  EXPECT_EQ(DeletionsFile::encode({}), "[]");
  // A fraction of a second is cut, not rounded.
  const Tombstones two = {{idA, Date{jan31.secondsSince1970 + 0.999}}, {idB, feb01}};
  EXPECT_EQ(DeletionsFile::encode(two),
            "[{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"at\":\"2025-02-01T00:00:07Z\"},"
            "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"at\":\"2025-01-31T09:30:00Z\"}]");
}

TEST(DeletionsFileTest, SaveAndLoadRoundTripAtWholeSeconds) {
  test_support::TemporaryFolder folder;
  Tombstones written = {{idA, Date{jan31.secondsSince1970 + 0.25}}, {idB, feb01}};
  ASSERT_TRUE(DeletionsFile::save(folder.path(), written));

  Tombstones read;
  int changes = 0;
  DeletionsFile::load(folder.path(), read, [&] { ++changes; });
  EXPECT_EQ(read, (Tombstones{{idA, jan31}, {idB, feb01}}));
  EXPECT_EQ(changes, 2);

  // Removing both writes "[]"; the file stays.
  ASSERT_TRUE(DeletionsFile::save(folder.path(), {}));
  EXPECT_EQ(contents(folder.path() / "deletions.json"), "[]");
  Tombstones none;
  DeletionsFile::load(folder.path(), none);
  EXPECT_TRUE(none.empty());
}

TEST(DeletionsFileTest, ElementsAreTakenOneByOneAndTheLaterOfTwoWins) {
  const std::string text =
      "[{\"at\":\"2025-01-31T09:30:00Z\",\"id\":\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\",\"extra\":\"x\"},"  // lower case: fine
      "{},"                                                                                                  // no members
      "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5\",\"at\":\"2025-01-31T09:30:00Z\"},"                    // short id
      "{\"id\":\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\",\"at\":\"2025-01-31T09:30:00Z\"},"                 // braces
      "{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"at\":\"2025-02-01T00:00:07.5Z\"},"                 // fraction
      "{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"at\":\"2025-02-01\"},"                             // date only
      "{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\"},"                                                   // no date
      "{\"at\":\"2025-02-01T00:00:07Z\"},"                                                                   // no id
      "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"at\":\"2025-02-01T01:00:07+01:00\"}]";             // later, with offset
  auto elements = DeletionsFile::decode(text);
  ASSERT_TRUE(elements);
  ASSERT_EQ(elements->size(), 2u);
  EXPECT_EQ((*elements)[0], (std::pair<Uuid, Date>{idA, jan31}));
  EXPECT_EQ((*elements)[1], (std::pair<Uuid, Date>{idA, feb01}));

  test_support::TemporaryFolder folder;
  std::ofstream(folder.path() / "deletions.json", std::ios::binary) << text;
  Tombstones tombstones = {{idB, jan31}};  // an entry already held stays
  DeletionsFile::load(folder.path(), tombstones);
  EXPECT_EQ(tombstones, (Tombstones{{idA, feb01}, {idB, jan31}}));
}

TEST(DeletionsFileTest, AFileOfAnyOtherShapeCountsAsEmptyAndIsLeftAlone) {
  const std::string good = "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"at\":\"2025-01-31T09:30:00Z\"}";
  for (const std::string& text : {
           std::string(""),
           std::string("not json"),
           std::string("[") + good,
           good,                                                                           // an object, not an array
           "[" + good + ",\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"]",                      // an element that is no object
           "[" + good + ",{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"at\":5}]",    // a number member
           "[" + good + ",{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"n\":null}]",  // a null member
           "[" + good + ",[]]",
       }) {
    EXPECT_FALSE(DeletionsFile::decode(text)) << text;
    test_support::TemporaryFolder folder;
    const fs::path file = folder.path() / "deletions.json";
    std::ofstream(file, std::ios::binary) << text;
    Tombstones tombstones;
    DeletionsFile::load(folder.path(), tombstones);
    EXPECT_TRUE(tombstones.empty()) << text;
    EXPECT_EQ(contents(file), text);
  }
  auto empty = DeletionsFile::decode("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(DeletionsFileTest, NoFileLoadsNothingAndCreatesNothing) {
  test_support::TemporaryFolder folder;
  Tombstones tombstones;
  DeletionsFile::load(folder.path(), tombstones);
  EXPECT_TRUE(tombstones.empty());
  EXPECT_FALSE(fs::exists(folder.path() / "deletions.json"));
}

// Only a regular file within the document cap is read; anything else counts as an empty list. A
// FIFO would otherwise hold the library's start for ever: the load runs on a thread of its own,
// and should it open the FIFO after all, a writer that comes and goes ends its read, so the test
// fails rather than hangs.
TEST(DeletionsFileTest, AnythingButARegularFileWithinTheCapCountsAsEmpty) {
  const std::string list = DeletionsFile::encode({{idA, jan31}});
  const struct {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& file)> make;
  } cases[] = {
      {"a FIFO", [](const fs::path&, const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a link to a list",
       [&list](const fs::path& folder, const fs::path& file) {
         std::ofstream(folder / "elsewhere", std::ios::binary) << list;
         fs::create_symlink("elsewhere", file);
       }},
      // Leading white space keeps the list valid JSON however long the file is.
      {"a list beyond the cap",
       [&list](const fs::path&, const fs::path& file) {
         std::ofstream(file, std::ios::binary) << std::string(FileIO::maximumDocumentBytes, ' ') << list;
       }},
  };
  for (const auto& c : cases) {
    test_support::TemporaryFolder folder;
    const fs::path file = folder.path() / "deletions.json";
    c.make(folder.path(), file);
    Tombstones tombstones;
    auto loading = std::async(std::launch::async, [&] { DeletionsFile::load(folder.path(), tombstones); });
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
      loading.wait();
      ADD_FAILURE() << c.what << " held the load";
    }
    EXPECT_TRUE(tombstones.empty()) << c.what;
  }
  // The same list in a plain file is read.
  test_support::TemporaryFolder folder;
  std::ofstream(folder.path() / "deletions.json", std::ios::binary) << std::string(1000, ' ') << list;
  Tombstones tombstones;
  DeletionsFile::load(folder.path(), tombstones);
  EXPECT_EQ(tombstones, (Tombstones{{idA, jan31}}));
}

// What the device knows of the sync folder is kept in the same file, in elements that the list's
// own readers pass over; it reads back whole, and a member that does not read is left out alone.
TEST(DeletionsFileTest, TheSyncMemoryTravelsBesideTheTombstonesAndTheirReadersPassItOver) {
  SyncMemory memory;
  memory.bases = {{idA, jan31}, {idB, feb01}};
  memory.taken = {{idA, 0x00ff00ff00ff00ffull}};
  memory.exchanged = {{idA, SyncMemory::Exchanged{feb01, 12, 0x0123456789abcdefull, true}}};
  memory.deleted = {{idB, SyncMemory::Deleted{jan31, "Grotesk \u00e9"}}};
  const Tombstones tombstones = {{idB, feb01}};
  const std::string text = DeletionsFile::encode(tombstones, memory);
  EXPECT_EQ(text,
            "[{\"id\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"at\":\"2025-02-01T00:00:07Z\"},"
            "{\"font\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"base\":\"2025-02-01T00:00:07Z\",\"deleted\":\"2025-01-31T09:30:00Z\","
            "\"name\":\"Grotesk \u00e9\"},"
            "{\"font\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"base\":\"2025-01-31T09:30:00Z\",\"taken\":\"00ff00ff00ff00ff\","
            "\"exchanged\":\"0123456789abcdef\",\"exchangedDate\":\"2025-02-01T00:00:07Z\",\"exchangedRevision\":\"12\","
            "\"exchangedBy\":\"taking\"}]");
  EXPECT_EQ(DeletionsFile::decode(text), (std::vector<std::pair<Uuid, Date>>{{idB, feb01}}));  // what every reader takes
  EXPECT_EQ(DeletionsFile::decodeMemory(text), memory);

  test_support::TemporaryFolder folder;
  ASSERT_TRUE(DeletionsFile::save(folder.path(), tombstones, memory, false));
  Tombstones read;
  SyncMemory remembered;
  DeletionsFile::load(folder.path(), read, remembered, [] {});
  EXPECT_EQ(read, tombstones);
  EXPECT_EQ(remembered, memory);

  // Element by element, member by member; the later element of a font replaces the earlier one.
  const SyncMemory partly = DeletionsFile::decodeMemory(
      "[{\"font\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"base\":\"2025-01-31T09:30:00Z\"},"
      "{\"font\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"base\":\"yesterday\",\"taken\":\"00FF00FF00FF00FF\"},"
      "{\"font\":\"0F1E2D3C-4B5A-4697-8877-665544332211\",\"taken\":\"00ff00ff00ff00f\",\"deleted\":\"2025-01-31T09:30:00Z\"},"
      "{\"font\":\"not an id\",\"base\":\"2025-01-31T09:30:00Z\"},"
      "{\"base\":\"2025-01-31T09:30:00Z\"}]");
  EXPECT_EQ(partly.bases, (std::map<Uuid, Date>{}));
  EXPECT_EQ(partly.taken, (std::map<Uuid, std::uint64_t>{{idA, 0x00ff00ff00ff00ffull}}));
  EXPECT_EQ(partly.deleted, (std::map<Uuid, SyncMemory::Deleted>{{idB, SyncMemory::Deleted{jan31, ""}}}));
  // The state a font's base and deletion name, by count and fingerprint, written as text so that
  // every reader of the list still takes the file.
  SyncMemory counted;
  counted.bases = {{idA, jan31}};
  counted.baseRevisions = {{idA, 12}};
  counted.baseFingerprints = {{idA, 0x0123456789abcdefull}};
  counted.deleted = {{idB, SyncMemory::Deleted{jan31, "Gone", 3, 0xfedcba9876543210ull}}};
  const std::string countedText = DeletionsFile::encode(tombstones, counted);
  EXPECT_NE(countedText.find("\"baseRevision\":\"12\",\"baseFingerprint\":\"0123456789abcdef\""), std::string::npos) << countedText;
  EXPECT_NE(countedText.find("\"deletedRevision\":\"3\",\"deletedFingerprint\":\"fedcba9876543210\""), std::string::npos) << countedText;
  EXPECT_EQ(DeletionsFile::decode(countedText), (std::vector<std::pair<Uuid, Date>>{{idB, feb01}}));
  EXPECT_EQ(DeletionsFile::decodeMemory(countedText), counted);
  EXPECT_TRUE(
      DeletionsFile::decodeMemory("[{\"font\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"baseRevision\":\"-1\"}]").baseRevisions.empty());
  // A deletion whose moment is known is dated by it, beside the date of the state it removed; a
  // list written before the moment was kept holds that state's date under "deleted".
  SyncMemory dated;
  dated.deleted = {{idB, SyncMemory::Deleted{jan31, "Gone", 3, std::nullopt, feb01}}};
  const std::string datedText = DeletionsFile::encode({}, dated);
  EXPECT_NE(datedText.find("\"deleted\":\"2025-02-01T00:00:07Z\",\"deletedState\":\"2025-01-31T09:30:00Z\""), std::string::npos)
      << datedText;
  EXPECT_EQ(DeletionsFile::decodeMemory(datedText), dated);
  // A file of another shape holds no memory either.
  EXPECT_TRUE(DeletionsFile::decodeMemory("[{\"font\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"base\":5}]").empty());
}

TEST(DeletionsFileTest, AFailedWriteKeepsTheEarlierFileWhole) {
  test_support::TemporaryFolder folder;
  ASSERT_TRUE(DeletionsFile::save(folder.path(), {{idA, jan31}}));
  const std::string before = contents(folder.path() / "deletions.json");
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  EXPECT_FALSE(DeletionsFile::save(folder.path(), {{idA, jan31}, {idB, feb01}}));
  EXPECT_EQ(contents(folder.path() / "deletions.json"), before);
  EXPECT_TRUE(DeletionsFile::save(folder.path(), {{idA, jan31}, {idB, feb01}}));  // the next write tries again
  EXPECT_NE(contents(folder.path() / "deletions.json"), before);
}

}  // namespace
