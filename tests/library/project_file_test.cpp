/*
 * Tests how exported fonts and project files reach the disk and are read back, which content types
 * they have and which file name a font's name proposes. A folder test builds an ExportedPayload,
 * writes it to a target with or without confirmation, then compares the names and bytes found on
 * disk. Refused and failed writes are expected to throw FileError and to leave the disk as it was.
 * The checks therefore often list the target's parent too, where a half-made folder or a temporary
 * file would show.
 */
#include "library/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "library/exported_payload.h"
#include "platform/file_io.h"
#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// Binary mode compares the bytes as they are. A file that cannot be opened gives the same empty
// string as an empty one, so only a non-empty expectation proves that the file is there.
std::string projectFileContents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lists one level, hidden names included, so forgotten temporary files show up. A file, a folder
// and a link look alike here; tests that care about the kind ask separately.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// GoogleTest builds a new fixture for each test, so the folder starts empty and whatever is listed
// in it comes from the test itself.
class ProjectPayloadTest : public ::testing::Test {
 protected:
  // Disarms an injected failure that no write used up; it would otherwise strike a write of a
  // later test in the same process.
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }
  test_support::TemporaryFolder folder;
};

}  // namespace

TEST_F(ProjectPayloadTest, AFolderPayloadGoesIntoAnEarlierFolderOnlyWhenConfirmedAndKeepsItsOtherFiles) {
  const fs::path target = folder.path() / "Atlas";
  fs::create_directories(target / "sub");
  std::ofstream(target / "old.fnt") << "old";
  std::ofstream(target / "Atlas.png") << "old page";
  // The length 6 is needed because the page bytes contain a NUL: built from the bare literal, the
  // string would end after four bytes.
  const ExportedPayload payload =
      ExportedPayload::folder({{"Atlas.fnt", "info face=\"A\"\n"}, {"Atlas.png", std::string("\x89PNG\0\1", 6)}});

  // Not confirmed: refused, and the earlier folder stays exactly as it was.
  try {
    payload.write(target, false);
    FAIL() << "an existing folder was replaced without confirmation";
  } catch (const FileError& refused) {
    EXPECT_EQ(refused.code, EEXIST);
  }
  EXPECT_EQ(listing(target), (std::set<std::string>{"old.fnt", "Atlas.png", "sub"}));
  EXPECT_EQ(projectFileContents(target / "Atlas.png"), "old page");

  // Confirmed: the payload's files replace their namesakes; the user's own file and folder stay,
  // and nothing is left beside the folder.
  payload.write(target, true);
  EXPECT_EQ(listing(target), (std::set<std::string>{"old.fnt", "Atlas.fnt", "Atlas.png", "sub"}));
  EXPECT_EQ(projectFileContents(target / "Atlas.png"), std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(projectFileContents(target / "Atlas.fnt"), "info face=\"A\"\n");
  EXPECT_EQ(projectFileContents(target / "old.fnt"), "old");
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"Atlas"}));
  // A file of the user's that only looks like an entry's place is not followed: a link named as
  // an entry is replaced by the file, and what it pointed at stays.
  std::ofstream(folder.path() / "elsewhere.png") << "kept";
  fs::remove(target / "Atlas.png");
  fs::create_symlink(folder.path() / "elsewhere.png", target / "Atlas.png");
  payload.write(target, true);
  EXPECT_FALSE(fs::is_symlink(target / "Atlas.png"));
  EXPECT_EQ(projectFileContents(folder.path() / "elsewhere.png"), "kept");
  fs::remove(folder.path() / "elsewhere.png");

  // A payload with no entries is an empty folder.
  const fs::path empty = folder.path() / "Empty";
  ExportedPayload::folder({}).write(empty, false);
  EXPECT_TRUE(fs::is_directory(empty));
  EXPECT_TRUE(listing(empty).empty());

  // A folder export takes the mode the umask gives new folders, as the tool's do.
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    // The umask belongs to the whole process, so it is put back right after the write, before an
    // ASSERT can leave the test early.
    const mode_t before = ::umask(mask);
    // The name carries the mask in decimal: 022 gives "Masked18".
    const fs::path made = folder.path() / ("Masked" + std::to_string(mask));
    payload.write(made, false);
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison, so they must
    // be clear as well. Mask 022 expects 0755, 077 expects 0700 and 002 expects 0775.
    EXPECT_EQ(info.st_mode & 07777, 0777 & ~mask) << std::oct << mask;
    fs::remove_all(made);
  }

  // A file payload may take the place of a folder, once confirmed.
  ExportedPayload::file("font bytes").write(target, true);
  EXPECT_EQ(projectFileContents(target), "font bytes");
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"Atlas", "Empty"}));
}

TEST_F(ProjectPayloadTest, EntryNamesThatAreNoPlainFileNamesAreRefusedBeforeAnythingIsWritten) {
  // The explicit length keeps the NUL inside the last name; as a C string it would end early and
  // pass for the plain name "a".
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("/abs"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    const fs::path target = folder.path() / "Out";
    try {
      // The valid entry comes first, so code that checked each name only when its turn came would
      // leave ok.png or the target folder behind, and the listing below would not be empty.
      ExportedPayload::folder({{"ok.png", "x"}, {name, "y"}}).write(target, true);
      FAIL() << "written";
    } catch (const FileError& refused) {
      EXPECT_EQ(refused.code, EINVAL);
    }
    EXPECT_TRUE(listing(folder.path()).empty());
  }
}

TEST_F(ProjectPayloadTest, AFailedWriteLeavesNeitherTheFolderNorAnythingBesideIt) {
  const fs::path target = folder.path() / "Layers";
  FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
  EXPECT_THROW(ExportedPayload::folder({{"a.ttf", "1"}, {"b.ttf", "2"}}).write(target, false), FileError);
  EXPECT_TRUE(listing(folder.path()).empty());
}

// An export into the folder of an earlier one writes all its files or none: whichever of them
// cannot be written (a folder holds its name), the earlier files stay as they were.
TEST_F(ProjectPayloadTest, AFailedWriteIntoAnEarlierFolderLeavesItsFilesAsTheyWere) {
  const ExportedPayload payload = ExportedPayload::folder({{"Atlas.fnt", "new table"}, {"Atlas.png", "new page"}});
  // Both places in the entry order are tried. With Atlas.png blocked, the entry before it could
  // already have been written when the failure comes, so finding "old table" afterwards shows that
  // it was not left replaced.
  for (const std::string blocked : {"Atlas.fnt", "Atlas.png"}) {
    SCOPED_TRACE(blocked);
    const fs::path target = folder.path() / "Atlas";
    fs::remove_all(target);
    fs::create_directories(target);
    std::ofstream(target / "Atlas.fnt") << "old table";
    std::ofstream(target / "Atlas.png") << "old page";
    // A folder takes the place of the file, because a file cannot be renamed over a folder. This
    // makes a real failure, with no injected one.
    fs::remove(target / blocked);
    fs::create_directories(target / blocked);
    EXPECT_THROW(payload.write(target, true), FileError);
    // The exact set also rules out temporary files left inside the target.
    EXPECT_EQ(listing(target), (std::set<std::string>{"Atlas.fnt", "Atlas.png"}));
    const std::string other = blocked == "Atlas.fnt" ? "Atlas.png" : "Atlas.fnt";
    EXPECT_EQ(projectFileContents(target / other), other == "Atlas.fnt" ? "old table" : "old page");
    EXPECT_TRUE(fs::is_directory(target / blocked));
  }
}

TEST(ProjectPayloadTypes, ContentTypesFollowTheFormatAndTheSystemsTypesOfExtensions) {
  const std::vector<std::pair<FontFormat, std::string>> expected = {
      {FontFormat::ttf, "font/ttf"},
      {FontFormat::otf, "font/otf"},
      {FontFormat::woff, "font/woff"},
      {FontFormat::htmlPreview, "text/html"},
      {FontFormat::bdf, "application/x-font-bdf"},
      {FontFormat::atlas, "inode/directory"},
      {FontFormat::layers, "inode/directory"},
  };
  for (const auto& [format, type] : expected) EXPECT_EQ(ExportedPayload::contentType(format), type) << fontFormatRawValue(format);
  // Vectors compare in order, so moving a type fails the test too. The list has
  // application/octet-stream and not the bdf type that contentType gives.
  EXPECT_EQ(ExportedPayload::readableContentTypes(),
            (std::vector<std::string>{"font/ttf", "font/otf", "font/woff", "text/html", "application/octet-stream", "inode/directory"}));
  EXPECT_EQ(KadrillLabProjectFile::readableContentTypes(), (std::vector<std::string>{"application/x-kadrill-project", "application/json"}));
  EXPECT_EQ(KadrillLabProjectFile::writableContentTypes(), (std::vector<std::string>{"application/x-kadrill-project"}));
}

TEST_F(ProjectPayloadTest, ReadingSomethingWithoutRegularContentsGivesEmptyBytes) {
  // A folder that bears a project file's extension: reading it must give empty bytes and not
  // throw, just as the missing path below must.
  fs::create_directories(folder.path() / "F.kadrill");
  EXPECT_EQ(KadrillLabProjectFile::read(folder.path() / "F.kadrill").data, "");
  EXPECT_EQ(ExportedPayload::read(folder.path() / "F.kadrill"), ExportedPayload::file(""));
  EXPECT_EQ(KadrillLabProjectFile::read(folder.path() / "missing").data, "");
  // A round trip with real contents, so that a read that returned nothing for every path could not
  // pass.
  KadrillLabProjectFile{"{}"}.write(folder.path() / "G.kadrill");
  EXPECT_EQ(KadrillLabProjectFile::read(folder.path() / "G.kadrill").data, "{}");
}

TEST(ProposedFileName, IsOneFileNameWhateverTheFontIsCalled) {
  // Empty, "." and ".." become "Font", as they cannot name a file, while three spaces or three
  // dots stay. A slash or control character becomes one dash per character, not per byte: C2 85 is
  // the single control character U+0085 and gives one dash, while the two bytes of the letter in
  // "Gr\xC3\xBCn" stay.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Pixel Grotesk", "Pixel Grotesk"},
      {"", "Font"},
      {"   ", "   "},
      {".", "Font"},
      {"..", "Font"},
      {"...", "..."},
      {"A/B", "A-B"},
      {"Tab\there", "Tab-here"},
      {std::string("Nul\0x", 5), "Nul-x"},
      {"Del\x7F", "Del-"},
      {"C1\xC2\x85.", "C1-."},
      {"Gr\xC3\xBCn", "Gr\xC3\xBCn"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(proposedFileName(name), expected) << name;
}
