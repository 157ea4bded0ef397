// The damaged-files sheet's state and sentences over real damaged library files: each file read
// once per presentation, files that must not be read left alone, and recovery and moving aside.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "../library/test_support.h"
#include "library/font_store.h"
#include "library/library_file.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "model/glyph_art.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"
#include "screens/library_trouble_sheet.h"

using namespace kadrill;
namespace fs = std::filesystem;
using Kind = DocumentRecovery::Diagnosis::Kind;

namespace {

// Expected for a file cut short as well as for plain junk: in both cases nothing of a font can be
// read.
const std::string unreadableText =
    "Nothing can be read back from this file: it ends mid-way, or what is in it is not a font at all. If this font also lives on "
    "another device or in the sync folder, that copy is unaffected \u2014 and an earlier state may still be in its version history.";

// A font with `glyphs` drawn letters, as the library writes it, then spoilt by `spoil`.
std::string damagedFont(const std::string& name, int glyphs, const std::function<void(Json::Value&)>& spoil) {
  // Starting from what the real encoder writes means that only the spoilt parts are wrong. Glyphs
  // are keyed from "!" upward, so 42 of them run to "J"; more than 94 would leave the printable
  // ASCII characters.
  PixelFontDocument document(name, 5, 7, 1);
  for (int i = 0; i < glyphs; ++i)
    document.setGlyph(GlyphArt::parse("#.#\n.#.\n", std::nullopt, 5, 7), std::string(1, static_cast<char>('!' + i)));
  Json::Value object = Json::parse(DocumentFile::encoder().encode(document));
  spoil(object);
  return object.dump();
}

// Puts a text in place of the first `count` grids and keeps their keys, so the glyphs still count
// towards the total but cannot be read back. It stops early if there are fewer glyphs than that.
void spoilGlyphs(Json::Value& object, int count) {
  auto& glyphs = object["glyphs"];
  for (auto it = glyphs.begin(); it != glyphs.end() && count > 0; ++it, --count) *it = "not a grid";
}

class LibraryTroubleTest : public ::testing::Test {
 protected:
  // The folder has to exist before put() is called, since opening a file for writing does not
  // create its folder.
  void SetUp() override { fs::create_directories(library()); }
  fs::path library() const { return folder.path() / "KadrillFonts"; }
  // Binary mode keeps the bytes exactly as given. The stream is a temporary and closes at the end
  // of the statement, so the file is complete when put() returns.
  void put(const std::string& name, const std::string& bytes) { std::ofstream(library() / name, std::ios::binary) << bytes; }
  // Tests put their files in place first and open the store afterwards, so that it finds them in
  // the folder.
  FontStore& open() {
    store = std::make_unique<FontStore>(library(), false, scheduler, settings);
    return *store;
  }
  // Needs open() to have been called, because it dereferences the store. The three callbacks
  // record what the model reports or asks for, so a test can check it without a window or a file
  // manager.
  std::unique_ptr<LibraryTroubleModel> makeModel() {
    return std::make_unique<LibraryTroubleModel>(
        *store, [this](const PixelFontDocument& document) { recoveredFonts.push_back(document); },
        [this](const fs::path& path) {
          // Noted before the read itself, so a file that the guarded read turns down is counted as
          // well.
          reads.push_back(path.filename().string());
          return readLibraryFile(path);
        },
        [this](const fs::path& path) { revealed.push_back(path); });
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(library())) names.insert(entry.path().filename().string());
    return names;
  }

  // Members are destroyed in reverse order: the store goes first, and the settings, the scheduler
  // and the folder it was given outlive it.
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  std::vector<std::string> reads;
  std::vector<PixelFontDocument> recoveredFonts;
  std::vector<fs::path> revealed;
};

}  // namespace

TEST_F(LibraryTroubleTest, EachDamagedFileIsDescribedInPlainSentencesAfterOneRead) {
  const std::string whole = DocumentFile::encoder().encode(PixelFontDocument("Whole", 5, 7, 1));
  // Half of the bytes leaves the JSON without its end, so it cannot be parsed.
  put("a-truncated.json", whole.substr(0, whole.size() / 2));
  put("b-newer.json", R"({"formatVersion": 3, "name": "From the future"})");
  // The length is passed because the first byte is zero and would otherwise end the text at once.
  put("c-junk.json", std::string("\x00\xFF\x13\x37 PK\x03\x04", 10));
  // Two of 42 grids are spoilt, which leaves the 40 named in the sentence. The two settings hold
  // values of the wrong type, a text for a number and a number for a text.
  put("d-salvage.json", damagedFont("Grotesk", 42, [](Json::Value& o) {
        spoilGlyphs(o, 2);
        o["cornerRadius"] = "round";
        o["proofText"] = 7;
      }));
  put("e-unlabelled.json", damagedFont("Mono", 3, [](Json::Value& o) { o["designerURL"] = false; }));
  put("f-one-lost.json", damagedFont("Tiny", 2, [](Json::Value& o) { spoilGlyphs(o, 1); }));
  put("g-empty.json", damagedFont("Blank", 0, [](Json::Value& o) { o["silhouetteStyle"] = 1; }));
  put("h-no-glyph-left.json", damagedFont("Lost", 2, [](Json::Value& o) { spoilGlyphs(o, 2); }));
  // Neither of these may be opened or read: a FIFO would block, the large file would freeze.
  ASSERT_EQ(::mkfifo((library() / "i-fifo.json").c_str(), 0600), 0);
  { std::ofstream(library() / "j-huge.json"); }
  // 65 MiB is one above the limit of 64. Resizing sets the length without writing the content out,
  // so the test stays quick.
  fs::resize_file(library() / "j-huge.json", std::uint64_t{65} << 20);
  // Notes another program keeps beside the fonts: no font, nothing of one to recover.
  put("k-notes.json", R"({"todo": ["kern AV", "draw the euro"], "author": "Ada"})");
  open();
  ASSERT_EQ(store->unreadableFiles().size(), 11u);
  auto model = makeModel();

  struct Expected {
    std::string file, title, text;
    bool recover;
  };
  // The rows stand in the order in which the files are diagnosed, as the list of reads is compared
  // with them further down. The title is the font's name once one could be read, otherwise the
  // file's name. Recovery is offered only where at least one glyph survives, so "Blank" and "Lost"
  // have a name and a full sentence but no offer.
  const std::vector<Expected> table = {
      {"a-truncated.json", "a-truncated.json", unreadableText, false},
      {"b-newer.json", "b-newer.json",
       "This file was made with a newer version of Kadrill Lab (format 3; this version reads 1). It is not damaged \u2014 update the "
       "app and it will open.",
       false},
      {"c-junk.json", "c-junk.json", unreadableText, false},
      {"d-salvage.json", "Grotesk",
       "40 of 42 glyphs can be read back; 2 are lost. These settings could not be read and go back to their default: proof text, "
       "corner radius. Recovering adds it to your library as a new font and leaves the damaged file untouched.",
       true},
      {"e-unlabelled.json", "Mono",
       "The drawing survived: all 3 glyphs can be read back. One setting could not be read and goes back to its default: designer u r "
       "l. Recovering adds it to your library as a new font and leaves the damaged file untouched.",
       true},
      {"f-one-lost.json", "Tiny",
       "1 of 2 glyphs can be read back; one is lost. Recovering adds it to your library as a new font and leaves the damaged file "
       "untouched.",
       true},
      {"g-empty.json", "Blank",
       "The drawing survived: all 0 glyphs can be read back. One setting could not be read and goes back to its default: silhouette "
       "style. Recovering adds it to your library as a new font and leaves the damaged file untouched.",
       false},
      {"h-no-glyph-left.json", "Lost",
       "0 of 2 glyphs can be read back; 2 are lost. Recovering adds it to your library as a new font and leaves the damaged file "
       "untouched.",
       false},
      // What the guarded read found, not a guess at the content it never read.
      {"i-fifo.json", "i-fifo.json",
       "This is not a regular file (it is a folder, a link, a device or a pipe), so it was not read. If this font also lives on another "
       "device or in the sync folder, that copy is unaffected \u2014 and an earlier state may still be in its version history.",
       false},
      {"j-huge.json", "j-huge.json",
       "This file is larger than 64 MiB, far more than any font holds, so it was not read. If this font also lives on another device or "
       "in the sync folder, that copy is unaffected \u2014 and an earlier state may still be in its version history.",
       false},
      {"k-notes.json", "k-notes.json",
       "This file is not a Kadrill Lab font: it holds none of a font\u2019s settings or glyphs, so there is nothing to recover from "
       "it. It may belong to another program; it stays as it is unless you move it aside.",
       false},
  };
  for (const Expected& row : table) {
    SCOPED_TRACE(row.file);
    // Until it is diagnosed a file is known by its file name alone, even if a font name can be
    // read from it later.
    EXPECT_EQ(model->state(row.file), LibraryTroubleModel::FileState::waiting);
    EXPECT_EQ(model->sectionTitle(row.file), row.file);
    model->diagnoseTask(row.file);
    model->diagnoseTask(row.file);  // a section shown again
    EXPECT_EQ(model->state(row.file), LibraryTroubleModel::FileState::diagnosed);
    EXPECT_EQ(model->sectionTitle(row.file), row.title);
    EXPECT_EQ(LibraryTroubleModel::diagnosisText(model->diagnoses().at(row.file)), row.text);
    EXPECT_EQ(model->offersRecovery(row.file), row.recover);
  }
  std::vector<std::string> expectedReads;
  for (const Expected& row : table) expectedReads.push_back(row.file);
  // One entry per file although each was diagnosed twice. The FIFO and the large file appear too:
  // the model asks the reader for them, and it is the reader that declines to open them.
  EXPECT_EQ(reads, expectedReads);
  EXPECT_EQ(LibraryTroubleModel::recoverTitle(40), "Recover 40 glyphs");

  // A new presentation starts afresh and reads again.
  reads.clear();
  auto next = makeModel();
  next->diagnoseTask("d-salvage.json");
  EXPECT_EQ(reads, std::vector<std::string>{"d-salvage.json"});
}

TEST_F(LibraryTroubleTest, ResetKeysReadAsTheirLabelsOrAsWordsSplitBeforeCapitals) {
  // Some keys have a label of their own, such as "kerning group pairs". Others are split before
  // every capital, which turns URL into "u r l"; a leading capital adds no space, and letters
  // beyond ASCII are lowered too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cornerRadius", "corner radius"},     {"kerningClassPairs", "kerning group pairs"}, {"proofText", "proof text"},
      {"designerURL", "designer u r l"},     {"silhouetteStyle", "silhouette style"},      {"Name", "name"},
      {"\u00C4rgerNote", "\u00E4rger note"},
  };
  for (const auto& [key, words] : cases) EXPECT_EQ(LibraryTroubleModel::readableName(key), words) << key;

  // The keys in the order they were found.
  DocumentRecovery::Salvage example{PixelFontDocument("X", 5, 7, 1), 40, 42, {"cornerRadius", "proofText"}};
  EXPECT_EQ(LibraryTroubleModel::diagnosisText(DocumentRecovery::Diagnosis::damaged(example)),
            "40 of 42 glyphs can be read back; 2 are lost. These settings could not be read and go back to their default: corner radius, "
            "proof text. Recovering adds it to your library as a new font and leaves the damaged file untouched.");
  // More glyphs read than counted would make the number lost -2, so the part about lost glyphs is
  // left out.
  DocumentRecovery::Salvage odd{PixelFontDocument("X", 5, 7, 1), 5, 3, {}};
  EXPECT_EQ(LibraryTroubleModel::diagnosisText(DocumentRecovery::Diagnosis::damaged(odd)),
            "5 of 3 glyphs can be read back. Recovering adds it to your library as a new font and leaves the damaged file untouched.");
}

TEST_F(LibraryTroubleTest, RecoverAddsTheFontMovesTheFileAsideAndTellsTheWindow) {
  put("grotesk.json", damagedFont("Grotesk", 3, [](Json::Value& o) { spoilGlyphs(o, 1); }));
  put("lost.json", damagedFont("Lost", 1, [](Json::Value& o) { spoilGlyphs(o, 1); }));
  open();
  auto model = makeModel();
  // A copy of the list, since recovering the first file takes it out of the store's own list while
  // files[1] is still needed.
  const auto files = store->unreadableFiles();
  for (const auto& file : files) model->diagnoseTask(file.name);

  // One call does all of the following: the font joins the store, the same font is handed to the
  // callback, and the damaged file gets the ending ".damaged" and leaves the list.
  model->recover(files[0]);
  ASSERT_EQ(recoveredFonts.size(), 1u);
  EXPECT_EQ(recoveredFonts[0].name, "Grotesk");
  EXPECT_EQ(store->fonts().size(), 1u);
  EXPECT_EQ(store->fonts()[0], recoveredFonts[0]);
  EXPECT_EQ(model->state("grotesk.json"), LibraryTroubleModel::FileState::recovered);
  EXPECT_EQ(model->recovered().at("grotesk.json"), "Grotesk");
  EXPECT_EQ(LibraryTroubleModel::recoveredLabel("Grotesk"), "Recovered as \u201CGrotesk\u201D");
  EXPECT_TRUE(fs::exists(library() / "grotesk.json.damaged"));
  EXPECT_FALSE(fs::exists(library() / "grotesk.json"));
  EXPECT_EQ(store->unreadableFiles().size(), 1u);

  // Nothing survives in the other: the recovery changes nothing.
  model->recover(files[1]);
  // With its only glyph lost there is nothing to add: no second callback, and the file stays
  // diagnosed instead of being marked as recovered.
  EXPECT_EQ(recoveredFonts.size(), 1u);
  EXPECT_EQ(model->state("lost.json"), LibraryTroubleModel::FileState::diagnosed);

  model->showInFileManager(files[1]);
  EXPECT_EQ(revealed, std::vector<fs::path>{library() / "lost.json"});
}

TEST_F(LibraryTroubleTest, MoveAsideNeverReplacesAnEarlierSetAsideFile) {
  put("broken.json", "{");
  put("broken.json.damaged", "first");
  // Together with the plain ".damaged" this takes all 99 names that are tried, from the unnumbered
  // one to "-99".
  for (int i = 2; i <= 99; ++i) put("broken.json.damaged-" + std::to_string(i), std::to_string(i));
  put("other.json", "{");
  open();
  auto model = makeModel();
  const auto before = files();
  // Copied before anything is moved, so the entries can still be used after they have left the
  // store's list.
  const auto listed = store->unreadableFiles();

  model->moveAside(listed[0]);  // broken.json: every name is taken
  EXPECT_EQ(files(), before);
  // The set of names alone would not show an overwritten file, so the content is checked as well.
  std::string kept;
  std::getline(std::ifstream(library() / "broken.json.damaged"), kept);
  EXPECT_EQ(kept, "first");
  // Both files are still listed, and the 99 set-aside ones are not, as their names no longer end
  // in ".json".
  EXPECT_EQ(store->unreadableFiles().size(), 2u);

  model->moveAside(listed[1]);  // other.json: moved, and gone from the list
  EXPECT_TRUE(fs::exists(library() / "other.json.damaged"));
  EXPECT_EQ(store->unreadableFiles(), std::vector<UnreadableFile>{listed[0]});

  // A file that is gone from the disk leaves the list, with no failure on its card.
  fs::remove(library() / "broken.json");
  model->moveAside(listed[0]);
  EXPECT_TRUE(store->unreadableFiles().empty());
  EXPECT_FALSE(model->moveFailure("broken.json"));
  // Moving other.json only changed a name, so the count drops by one for the deleted broken.json,
  // from 101 to 100.
  EXPECT_EQ(files().size(), before.size() - 1);  // nothing was made in its place
}
