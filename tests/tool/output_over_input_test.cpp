// An output that is the same file as an input of the same command or tool — by the same name,
// through a symbolic link or through ".." — is refused before anything is built or written, as a
// refused write target is (status 70, one sentence naming the file); the input stays as it was
// and nothing appears beside it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using testing::callTool;
using testing::runCaptured;

class OutputOverInput : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document = font("doc.json", {{"A", "#"}, {"B", "##"}});
    bdf = file("tiny.bdf");
    FileIO::writeAtomically(bdf,
                            "STARTFONT 2.1\nFAMILY_NAME \"Tiny\"\nFONT_ASCENT 3\nFONT_DESCENT 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 4 0\n"
                            "BBX 4 3 0 0\nBITMAP\n60\nF0\n90\nENDCHAR\nENDFONT\n");
    art = file("art.txt");
    FileIO::writeAtomically(art, "#\n");
    fs::create_directory(file("sub"));
    fs::create_symlink("doc.json", file("doc-link"));
    fs::create_symlink("tiny.bdf", file("bdf-link"));
  }

  // The ways of naming `name` (a file of the scratch folder): as it is, through its link, through "..".
  std::vector<std::string> namings(const std::string& name, const std::string& link) const {
    return {file(name), file(link), file("sub/../" + name)};
  }

  // Every entry of the scratch folder with its inode, size and modification time.
  std::set<std::tuple<std::string, ino_t, off_t, long>> state() const {
    std::set<std::tuple<std::string, ino_t, off_t, long>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat info {};
      ::lstat(entry.path().c_str(), &info);
      entries.insert({entry.path().string(), info.st_ino, info.st_size, info.st_mtim.tv_nsec});
    }
    return entries;
  }

  std::string document, bdf, art;
};

std::string refusal(const std::string& output, const std::string& input) {
  return "\u201C" + output + "\u201D is the same file as the input \u201C" + input + "\u201D; nothing was written.";
}

TEST_F(OutputOverInput, EveryCommandAndToolRefusesToWriteOverWhatItReads) {
  struct Case {
    std::string name;
    std::string input;  // as the call names it
    std::function<std::vector<std::string>(const std::string&)> command;
    std::function<std::pair<std::string, MCPService::Object>(const std::string&)> tool;
  };
  std::vector<Case> cases;
  for (const char* format : {"ttf", "otf", "woff", "html", "bdf", "atlas", "layers"}) {
    cases.push_back(
        {std::string("export/build_font ") + format, document,
         [&, format](const std::string& out) { return std::vector<std::string>{"export", document, "--format", format, "--out", out}; },
         [&, format](const std::string& out) {
           return std::pair{std::string("build_font"), MCPService::Object{{"path", document}, {"format", format}, {"out", out}}};
         }});
  }
  cases.push_back({"preview/render_preview", document,
                   [&](const std::string& out) { return std::vector<std::string>{"preview", document, "--text", "AB", "--out", out}; },
                   [&](const std::string& out) {
                     return std::pair{std::string("render_preview"), MCPService::Object{{"path", document}, {"out", out}}};
                   }});
  cases.push_back({"import/convert_bdf", bdf,
                   [&](const std::string& out) {
                     return std::vector<std::string>{"import", bdf, "--out", out};
                   },
                   [&](const std::string& out) {
                     return std::pair{std::string("convert_bdf"), MCPService::Object{{"source", bdf}, {"out", out}}};
                   }});

  const auto before = state();
  const std::string documentBytes = bytes(document), bdfBytes = bytes(bdf);
  for (const Case& c : cases) {
    const bool readsBDF = c.input == bdf;
    for (const std::string& out : readsBDF ? namings("tiny.bdf", "bdf-link") : namings("doc.json", "doc-link")) {
      SCOPED_TRACE(c.name + " to " + out);
      const testing::CommandResult command = runCaptured(c.command(out));
      EXPECT_EQ(command.status, 70);
      EXPECT_EQ(command.err, "Error: " + refusal(out, c.input) + "\n");
      EXPECT_EQ(command.out, "");
      const auto [tool, arguments] = c.tool(out);
      const testing::ToolResult result = callTool(tool, arguments);
      EXPECT_TRUE(result.isError);
      EXPECT_EQ(result.text, "Error: " + refusal(out, c.input));
      EXPECT_EQ(bytes(document), documentBytes);
      EXPECT_EQ(bytes(bdf), bdfBytes);
      EXPECT_EQ(state(), before);
    }
  }
}

// The document a change writes is never also the art or styles it reads.
TEST_F(OutputOverInput, SetRefusesArtOrStylesThatAreTheDocument) {
  const auto before = state();
  const std::string documentBytes = bytes(document);
  for (const std::string& text : namings("doc.json", "doc-link")) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"set", document, "A", "--art", text},
                                                      std::vector<std::string>{"set", document, "A", "--art", art, "--styles", text}}) {
      SCOPED_TRACE(arguments[4] + " " + text);
      const testing::CommandResult result = runCaptured(arguments);
      EXPECT_EQ(result.status, 70);
      EXPECT_EQ(result.err, "Error: " + refusal(document, text) + "\n");
      EXPECT_EQ(bytes(document), documentBytes);
      EXPECT_EQ(state(), before);
    }
  }
}

// A file a folder export adds beside its output is checked too, before the first file is written:
// the atlas page, named after the descriptor, beside it; a layer or an atlas file in the folder
// the tool writes into.
TEST_F(OutputOverInput, FilesAFolderExportAddsAreCheckedBeforeAnyIsWritten) {
  const std::string page = file("out_0.png");
  fs::copy_file(document, page);
  const auto before = state();
  const testing::CommandResult atlas = runCaptured({"export", page, "--format", "atlas", "--out", file("out.fnt")});
  EXPECT_EQ(atlas.status, 70);
  EXPECT_EQ(atlas.err, "Error: " + refusal(page, page) + "\n");
  EXPECT_EQ(state(), before);

  fs::create_directory(file("atlas"));
  const std::string descriptor = file("atlas/Test.fnt");
  fs::copy_file(document, descriptor);
  const auto withFolder = state();
  const testing::ToolResult tool = callTool("build_font", {{"path", descriptor}, {"format", "atlas"}, {"out", file("atlas")}});
  EXPECT_TRUE(tool.isError);
  EXPECT_EQ(tool.text, "Error: " + refusal(descriptor, descriptor));
  EXPECT_EQ(state(), withFolder);
}

}  // namespace
}  // namespace kadrill
