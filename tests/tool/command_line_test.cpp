// The program's front end, run as a process: usage, exit statuses and the unknown-command report.

#include "tool/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "model/cli_error.h"
#include "process_runner.h"
#include "tool/usage_text.h"

namespace kadrill {
namespace {

using testing::runKadrill;

// Reads in binary so the comparison is byte for byte. A fixture that cannot be opened yields an
// empty string rather than an error, which is why the usage test asserts that it is not empty
// before comparing.
std::string expectedUsage() {
  std::ifstream file(KADRILL_FIXTURES "/tool/usage.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(UsageText, IsTheFixedTextOf115LinesWithoutAFinalLineFeed) {
  std::string usage = expectedUsage();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(std::string(usageText), usage);
  // Line feeds only separate the lines here: 115 lines with none after the last make 114.
  EXPECT_EQ(std::count(usageText.begin(), usageText.end(), '\n'), 114);
  EXPECT_NE(usageText.back(), '\n');
  EXPECT_EQ(usageText.substr(0, usageText.find('\n')), "kadrill \u2014 pixel typefaces without a window");
  // The example's printf line carries backslash-n pairs and ends in one backslash.
  EXPECT_NE(usageText.find("  printf '.###.\\n#...#\\n#...#\\n#####\\n#...#\\n#...#\\n#...#\\n' \\\n    | kadrill set hall.json A\n"),
            std::string_view::npos);
}

TEST(CommandLine, WithoutArgumentsPrintsTheUsageOnStandardErrorWithStatus64) {
  auto result = runKadrill({});
  EXPECT_EQ(result.status, 64);
  EXPECT_EQ(result.err, expectedUsage());  // no line feed after it
  EXPECT_EQ(result.out, "");
}

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
  // The first element spells out its type because the list's element type cannot be deduced from
  // nested braces alone. The last case shows that words after `help` are ignored, even a command
  // and an unknown option.
  for (std::vector<std::string> arguments : {std::vector<std::string>{"help"}, {"--help"}, {"-h"}, {"help", "new", "--x"}}) {
    auto result = runKadrill(arguments);
    EXPECT_EQ(result.status, 0) << arguments[0];
    EXPECT_EQ(result.out, expectedUsage() + "\n") << arguments[0];
    EXPECT_EQ(result.err, "") << arguments[0];
  }
}

TEST(CommandLine, AnUnknownWordIsReportedWithTheUsageAndStatus65) {
  // Near misses: a word must match whole and in its exact case, without trimming. The empty string
  // counts as an unknown word, unlike an empty argument list, which gives status 64.
  for (std::string word : {"New", "HELP", "-help", "mcp2", "", " new", "news"}) {
    auto result = runKadrill({word, "font.json"});
    EXPECT_EQ(result.status, 65) << word;
    EXPECT_EQ(result.err, "Error: Unknown command \u201C" + word + "\u201D.\n\n" + expectedUsage() + "\n") << word;
    EXPECT_EQ(result.out, "") << word;
  }
}

TEST(CommandLine, EveryCommandWordReachesAHandlerThatReportsItsOwnError) {
  // Without a file every handler refuses with a sentence of its own: status 65, never the
  // unknown-command report.
  for (const char* word :
       {"new", "import", "info", "get", "set", "transform", "kern", "group", "cut", "region", "path", "check", "export", "preview"}) {
    auto result = runKadrill({word});
    EXPECT_EQ(result.status, 65) << word;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << word << ": " << result.err;
    EXPECT_EQ(result.err.find("Unknown command"), std::string::npos) << word;
    EXPECT_EQ(result.err.back(), '\n') << word;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << word;
  }
}

TEST(CommandLine, McpIgnoresWhatFollowsAndEndsWithTheServersStatus) {
  auto result = runKadrill({"mcp", "--name", "x", "extra"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // The greeting goes to standard error because standard output carries the protocol's messages.
  // The count is part of the text, so adding or removing a tool changes this line.
  EXPECT_EQ(result.err, "[kadrill-mcp] ready \u2014 13 tools\n");
}

TEST(ReadDocumentBytes, ReadsTheWholeFileOrSaysWhyNot) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("kadrill-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string path = (folder / "font.json").string();
  // The explicit length keeps what follows the zero byte: 12 characters of JSON, the zero and 4 of
  // "tail" make 17. Without it the string would end after 12.
  std::string bytes("{\"name\":\"x\"}\0tail", 17);
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // read below.
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(readDocumentBytes(path), bytes);

  // The system's reason goes with the sentence: the next step differs for each.
  const std::string loop = (folder / "loop.json").string();
  // The relative target resolves in the link's own folder, so the link points to itself and can
  // never be followed to a file.
  std::filesystem::create_symlink("loop.json", loop);
  const std::pair<std::string, std::string> unreadable[] = {
      {(folder / "missing.json").string(), "No such file or directory"},
      {std::string(), "No such file or directory"},
      {"no/such/../file.json", "No such file or directory"},
      {path + "/inside.json", "Not a directory"},
      {loop, "Too many levels of symbolic links"},
  };
  for (const auto& [name, reason] : unreadable) {
    try {
      readDocumentBytes(name);
      ADD_FAILURE() << "read " << name;
    } catch (const CLIError& error) {
      EXPECT_EQ(error.message, "\u201C" + name + "\u201D could not be read: " + reason + ".");
    }
  }
  // A folder exists, so the refusal names its kind instead of a system reason.
  try {
    readDocumentBytes(folder.string());
    ADD_FAILURE() << "read a folder";
  } catch (const CLIError& error) {
    EXPECT_EQ(error.message, "\u201C" + folder.string() + "\u201D is not a regular file.");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kadrill
