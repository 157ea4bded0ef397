#include "library/document_file_coding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/font_store_internals.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "model/document_json.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

PixelFontDocument sample() {
  PixelFontDocument document("Quadrat", 8, 11, 2);
  document.id = *Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  document.designer = "Ada \u00C9";
  document.createdAt = Date{1738315800.75};    // 2025-01-31T09:30:00.75Z
  document.modifiedAt = Date{1738319400.999};  // 2025-01-31T10:30:00.999Z
  return document;
}

}  // namespace

TEST(DocumentFileCodingTest, TheLibraryFileIsCompactWithTheDocumentsKeysInTheirOwnOrderAndWholeSecondDates) {
  const std::string bytes = DocumentFileCoding::shared().encode(sample());

  // It begins with the first keys in declaration order, with no space anywhere between tokens.
  EXPECT_EQ(
      bytes.rfind("{\"formatVersion\":1,\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\",\"name\":\"Quadrat\",\"designer\":\"Ada \u00C9\",",
                  0),
      0u)
      << bytes;
  EXPECT_NE(bytes.find(",\"createdAt\":\"2025-01-31T09:30:00Z\",\"modifiedAt\":\"2025-01-31T10:30:00Z\"}"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.back(), '}');  // no final newline

  // Every key of the document, each once, in the order the document declares them (the count of
  // its states once it counts).
  const Json::OrderedValue tree = Json::OrderedValue::parse(bytes);
  std::vector<std::string> keys;
  for (const auto& [key, value] : tree.items()) keys.push_back(key);
  std::vector<std::string> declared;
  for (auto key : DocumentKeys::all()) declared.emplace_back(DocumentKeys::stringValue(key));
  EXPECT_EQ(declared.back(), "revision");
  declared.pop_back();
  EXPECT_EQ(keys, declared);
  PixelFontDocument counted = sample();
  counted.revision = 3;
  EXPECT_NE(DocumentFileCoding::shared().encode(counted).find(",\"modifiedAt\":\"2025-01-31T10:30:00Z\",\"revision\":3}"),
            std::string::npos);

  // Compact: the same tree written without any option gives the very same bytes, while the
  // document file writer's form of the same document is indented and sorted, and differs.
  EXPECT_EQ(tree.dump(), bytes);
  EXPECT_NE(DocumentFile::encoder().encode(sample()), bytes);
}

TEST(DocumentFileCodingTest, DecodesItsOwnFormAndTheDocumentFileFormAlike) {
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  PixelFontDocument expected = sample();
  expected.createdAt = Date{1738315800};
  expected.modifiedAt = Date{1738319400};

  EXPECT_EQ(coding.decode(coding.encode(sample()), "x.json"), expected);
  EXPECT_EQ(coding.decode(DocumentFile::encoder().encode(sample()), "x.json"), expected);
}

TEST(DocumentFileCodingTest, RefusesNewerFormatsAndNonFontsWithTheReadersSentence) {
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  struct Case {
    std::string bytes;
    bool newer;
    std::string sentenceStart;
  };
  const std::vector<Case> cases = {
      {R"({"formatVersion":2,"name":3})", true, "\u201Cf.json\u201D was made with a newer version of Kadrill Lab"},
      {"{}", false, "\u201Cf.json\u201D is not a Kadrill Lab font"},
      {"not json", false, "\u201Cf.json\u201D is not a Kadrill Lab font"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coding.isNewerFormat(c.bytes), c.newer) << c.bytes;
    try {
      coding.decode(c.bytes, "f.json");
      ADD_FAILURE() << c.bytes;
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.sentenceStart, 0), 0u) << error.what();
    }
  }
  EXPECT_FALSE(coding.isNewerFormat(coding.encode(sample())));
}

TEST(DocumentFileCodingTest, SalvagesOnlyADamagedFont) {
  const DocumentFileCoding& coding = DocumentFileCoding::shared();
  // A damaged setting is put back to its default; the name survives.
  std::string damaged = coding.encode(sample());
  const std::string good = "\"gridWidth\":8";
  ASSERT_NE(damaged.find(good), std::string::npos);
  damaged.replace(damaged.find(good), good.size(), "\"gridWidth\":\"wide\"");
  auto salvage = coding.salvage(damaged, "Quadrat.json");
  ASSERT_TRUE(salvage);
  EXPECT_EQ(salvage->document.name, "Quadrat");

  EXPECT_FALSE(coding.salvage(R"({"formatVersion":7})", "n.json"));  // newer, not damaged
  EXPECT_FALSE(coding.salvage("\x01\x02", "b.json"));
}

// The store uses the document file format unless told otherwise: what it writes is the compact
// form, and "deletions.json" holds exactly the deletions and what this device knows of them.
TEST(DocumentFileCodingTest, TheStoreWritesTheLibraryFormatAndTheTombstoneListByteForByte) {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  const fs::path library = folder.path() / "KadrillFonts";
  FontStore store(library, true, scheduler, settings);

  const PixelFontDocument font = sample();
  FontStoreInternals::saver(store).persist(font);
  EXPECT_EQ(readAll(library / "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.json"), DocumentFileCoding::shared().encode(font));

  {
    ScopedClock clock(Date{1738319400.5});
    PixelFontDocument loaded = DocumentFileCoding::shared().decode(readAll(library / (font.id.string() + ".json")), "f");
    store.deleteFont(loaded);
  }
  // Deleted in the second of its last change: dated one second later, so every device sees the
  // deletion as later than the change.
  // The state deleted is named by its date and fingerprint too, after what the list held before.
  const std::string written = readAll(library / "deletions.json");
  const std::string start =
      "[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\",\"at\":\"2025-01-31T10:30:01Z\"},"
      "{\"font\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\",\"deleted\":\"2025-01-31T10:30:01Z\",\"deletedState\":\"2025-01-31T10:30:00Z\","
      "\"name\":\"Quadrat\",\"deletedFingerprint\":"
      "\"";
  EXPECT_EQ(written.substr(0, start.size()), start);
  EXPECT_EQ(written.size(), start.size() + 16 + 3);
}
