// The loader alone, on stand-ins for the store's list and the saver's known files: which file
// stands for a font, what is listed as unreadable, and what the saver is told, read at once or in
// the background alike.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "../support/fake_font_list.h"
#include "../support/scratch_folder.h"
#include "../support/settled_work.h"
#include "library/document_file_coding.h"
#include "library/font_loader.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;

namespace {

// What the loader tells the saver of the files it read.
class LoaderKnownFiles final : public KnownFiles {
 public:
  std::map<Uuid, std::string> fileOf;
  std::map<Uuid, std::set<std::string>> copies;
  std::set<std::string> seen;

  void knowFile(const Uuid& id, std::string name, std::optional<FileStamp>, std::optional<PixelFontDocument>,
                std::optional<std::uint64_t>) override {
    fileOf[id] = std::move(name);
  }
  void resetKnownFiles(std::map<Uuid, std::set<std::string>> otherFilesHolding,
                       std::map<std::string, std::optional<FileStamp>> seenFiles) override {
    fileOf.clear();
    copies = std::move(otherFilesHolding);
    seen.clear();
    for (const auto& [name, stamp] : seenFiles) seen.insert(name);
  }
  void noteSeenFile(const std::string& name, std::optional<FileStamp>) override { seen.insert(name); }
  void noteCopyOf(const Uuid& id, const std::string& name) override { copies[id].insert(name); }
  std::optional<std::pair<std::string, std::optional<FileStamp>>> knownFileOf(const Uuid& id) const override {
    const auto known = fileOf.find(id);
    if (known == fileOf.end()) return std::nullopt;
    return std::make_pair(known->second, std::optional<FileStamp>());
  }
};

PixelFontDocument loaderFont(const std::string& name, double date, Uuid id = Uuid::random()) {
  PixelFontDocument document(name, 8, 11, 2);
  document.id = id;
  document.modifiedAt = Date{date};
  return document;
}

void writeLoaderFile(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The document in the folder, in its own file <id>.json unless named otherwise.
void writeLoaderFile(const test_support::ScratchFolder& folder, const PixelFontDocument& document, std::string name = {}) {
  if (name.empty()) name = document.id.string() + ".json";
  writeLoaderFile(folder / name, DocumentFileCoding::shared().encode(document));
}

// The first load in the background, every file come.
void loadInTheBackground(FontLoader& loader, ManualScheduler& scheduler) {
  loader.loadInBackground();
  for (int rest = 0; rest < 100 && loader.isLoading(); ++rest) {
    test_support::driveUntilSettled(scheduler);
    scheduler.advance(FontLoader::restBetweenChanges);
  }
  ASSERT_FALSE(loader.isLoading());
}

enum class LoaderRead { atOnce, inBackground };

// A library folder, the loader on it and the stand-ins it tells.
class FontLoaderTest : public testing::Test {
 protected:
  test_support::ScratchFolder folder{"kadrill-loader"};
  ManualScheduler scheduler;
  test_support::FakeFontList list;
  LoaderKnownFiles known;
  FontLoader loader{list, known, scheduler, DocumentFileCoding::shared(), folder.path()};
  const PixelFontDocument a = loaderFont("A", 1.7e9);
};

class FontLoaderReadTest : public FontLoaderTest, public testing::WithParamInterface<LoaderRead> {};

// A font's own file <id>.json stands for it over a newer copy of another name; a font without a
// file of its own loads from the other; the list is in date order, later first.
TEST_P(FontLoaderReadTest, TheOwnFileStandsForTheFontAndCopiesAreListed) {
  const PixelFontDocument b = loaderFont("B", 1.7e9 + 200);
  writeLoaderFile(folder, a);
  writeLoaderFile(folder, loaderFont("A backup", 1.7e9 + 300, a.id), "backup.json");
  writeLoaderFile(folder, b, "old-name.json");
  writeLoaderFile(folder / "broken.json", "{ not a font");

  if (GetParam() == LoaderRead::atOnce) {
    loader.loadLibrary();
  } else {
    loadInTheBackground(loader, scheduler);
  }

  EXPECT_EQ(list.names(), (std::vector<std::string>{"B", "A"}));
  std::vector<std::pair<std::string, std::string>> unreadable;  // the file, and the font it copies
  for (const UnreadableFile& file : list.unreadable) unreadable.emplace_back(file.name, file.copyOfFont);
  EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, std::string>>{{"backup.json", "A"}, {"broken.json", ""}}));
  EXPECT_EQ(known.fileOf, (std::map<Uuid, std::string>{{a.id, a.id.string() + ".json"}, {b.id, "old-name.json"}}));
  EXPECT_EQ(known.copies, (std::map<Uuid, std::set<std::string>>{{a.id, {"backup.json"}}, {b.id, {"old-name.json"}}}));
  EXPECT_TRUE(known.seen.contains("backup.json"));
  EXPECT_TRUE(known.seen.contains("broken.json"));
}

// Read in the background, the own file that comes after a copy of the font came takes the copy's
// place, in the list and among the unreadable files, and goes where its date puts it.
TEST_F(FontLoaderTest, InTheBackgroundTheOwnFileTakesThePlaceOfACopyThatCameFirst) {
  writeLoaderFile(folder, a);
  writeLoaderFile(folder, loaderFont("B", 1.7e9 + 100));
  list.list = {loaderFont("A backup", 1.7e9 + 300, a.id)};
  known.fileOf[a.id] = "backup.json";

  loadInTheBackground(loader, scheduler);

  EXPECT_EQ(list.names(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(list.replaced, std::vector<Uuid>{a.id});
  ASSERT_EQ(list.unreadable.size(), 1U);
  EXPECT_EQ(list.unreadable[0].name, "backup.json");
  EXPECT_EQ(list.unreadable[0].copyOfFont, "A");
  EXPECT_EQ(known.fileOf.at(a.id), a.id.string() + ".json");
}

INSTANTIATE_TEST_SUITE_P(Reads, FontLoaderReadTest, testing::Values(LoaderRead::atOnce, LoaderRead::inBackground),
                         [](const testing::TestParamInfo<LoaderRead>& info) { return info.param == LoaderRead::atOnce ? "AtOnce" : "InBackground"; });

}  // namespace
