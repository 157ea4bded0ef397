// A document other programs write too (the app's library, another `kadrill`, an editor): a command
// that finds it changed between reading and writing reads it again and applies its change to the
// new state, and the commands that make a new document never replace one that is there unless
// asked to.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "process_runner.h"
#include "tool/tool_document.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;
using testing::callTool;
using testing::runKadrill;

const std::string tinyBDF =
    "STARTFONT 2.1\nFAMILY_NAME \"Tiny\"\nFONT_ASCENT 3\nFONT_DESCENT 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 4 0\n"
    "BBX 4 3 0 0\nBITMAP\n60\nF0\n90\nENDCHAR\nENDFONT\n";

class SharedDocument : public testing::ToolTest {};

TEST_F(SharedDocument, MakingANewDocumentLeavesAnExistingOneAloneUnlessAskedToReplaceIt) {
  const std::string bdf = file("tiny.bdf");
  FileIO::writeAtomically(bdf, tinyBDF);
  struct Surface {
    const char* name;
    // Runs the surface on the path; gives the status (0, or 70 for a refusal; MCP: 1 for an
    // error result) and the message of a refusal.
    std::function<std::pair<int, std::string>(const std::string& path, bool replace)> run;
    std::string howToReplace;
  };
  auto command = [](std::vector<std::string> arguments, bool replace) {
    if (replace) arguments.push_back("--replace");
    const auto result = runKadrill(arguments);
    return std::pair{result.status, result.err};
  };
  auto tool = [](const char* name, MCPService::Object arguments, bool replace) {
    if (replace) arguments["replace"] = true;
    const auto result = callTool(name, arguments);
    return std::pair{result.isError ? 1 : 0, result.isError ? result.text + "\n" : std::string()};
  };
  const std::vector<Surface> surfaces = {
      {"new",
       [&](const std::string& path, bool replace) {
         return command({"new", path, "--name", "Fresh"}, replace);
       },
       "add --replace"},
      {"import",
       [&](const std::string& path, bool replace) {
         return command({"import", bdf, "--out", path}, replace);
       },
       "add --replace"},
      {"new_font",
       [&](const std::string& path, bool replace) {
         return tool("new_font", {{"path", path}, {"name", "Fresh"}}, replace);
       },
       "pass \"replace\": true"},
      {"convert_bdf",
       [&](const std::string& path, bool replace) {
         return tool("convert_bdf", {{"source", bdf}, {"out", path}}, replace);
       },
       "pass \"replace\": true"},
  };
  for (const Surface& surface : surfaces) {
    SCOPED_TRACE(surface.name);
    const std::string path = font("existing.json", {{"A", "#"}});
    const std::string before = bytes(path);
    const auto [status, message] = surface.run(path, false);
    EXPECT_EQ(status, std::string(surface.name).find('_') == std::string::npos ? 70 : 1);
    EXPECT_EQ(message,
              "Error: \u201C" + path + "\u201D already exists and was left as it is; " + surface.howToReplace + " to replace it.\n");
    EXPECT_EQ(bytes(path), before);

    const auto [replacedStatus, replacedMessage] = surface.run(path, true);
    EXPECT_EQ(replacedStatus, 0) << replacedMessage;
    EXPECT_NE(read(path).name, "Test");
    fs::remove(path);
    // Where nothing is, a new document needs no asking.
    EXPECT_EQ(surface.run(path, false).first, 0);
    fs::remove(path);
  }
}

// A `kadrill` process with its standard input a pipe the test writes, and its output captured.
class RunningTool {
 public:
  explicit RunningTool(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      std::vector<std::string> argv{testing::kadrillBinary};
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~RunningTool() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Waits until the process blocks reading its standard input: it has read the document by then.
  bool waitUntilReadingInput() const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // only against a hang
    const std::string syscallFile = "/proc/" + std::to_string(pid_) + "/syscall";
    while (std::chrono::steady_clock::now() < giveUp) {
      std::ifstream file(syscallFile);
      long number = -1;
      std::string fd;
      if (file >> number >> fd && number == SYS_read && fd == "0x0") return true;
      ::sched_yield();
    }
    return false;
  }
  // Reads what the process writes until it has written `text`; false when it ends first.
  bool readUntil(const std::string& text) {
    char buffer[4096];
    while (read_.find(text) == std::string::npos) {
      const ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) return false;
      read_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  // Writes the input, closes it and collects the output and the status.
  std::pair<int, std::string> finish(const std::string& input) {
    [[maybe_unused]] ssize_t wrote = ::write(in_, input.data(), input.size());
    ::close(in_);
    in_ = -1;
    std::string output = std::move(read_);
    char buffer[4096];
    for (ssize_t got; (got = ::read(out_, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string read_;
};

// Another program that takes no lock (an editor, a sync engine) writes the file while `kadrill set`
// waits for its input, having read the document: renamed into place, or written in place with as
// many bytes and its modification time put back, as a file system that answers stat from a cache
// shows it. Either way the run reads the new state again and keeps both changes.
TEST_F(SharedDocument, AChangeThatLandsBetweenReadingAndWritingIsReadAgainAndKept) {
  struct Write {
    const char* name;
    std::function<void(const std::string& path, const std::string& theirs)> write;
  };
  const std::vector<Write> writes = {
      {"renamed into place", [](const std::string& path, const std::string& theirs) { FileIO::writeAtomically(path, theirs); }},
      {"in place, its stamp as it was",
       [](const std::string& path, const std::string& theirs) {
         const std::optional<FileStamp> before = FileStamp::of(path);
         std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << theirs;
         const timespec times[2] = {{0, UTIME_OMIT}, {before->modifiedSeconds, before->modifiedNanoseconds}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         ASSERT_EQ(FileStamp::of(path), before);
       }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.name);
    const std::string path = font("doc.json", {{"A", "#"}});
    RunningTool set({"set", path, "C"});
    ASSERT_TRUE(set.waitUntilReadingInput());
    // Their change: the font's name, as many bytes as before.
    std::string theirs = bytes(path);
    theirs.replace(theirs.find("\"Test\""), 6, "\"Them\"");
    write.write(path, theirs);

    const auto [status, output] = set.finish("###\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "C: 3 pixels set\n");  // one report, of the run that stored its change
    const PixelFontDocument stored = read(path);
    EXPECT_EQ(stored.name, "Them");
    for (const char* key : {"A", "C"}) EXPECT_FALSE(stored.glyph(key).isEmpty()) << key;
  }
}

// A change is ordered after the state it changed whatever this computer's clock says: `kadrill set`
// and an MCP call count one past the state read, and date their change no earlier than it (here
// another device's clock ran two hours ahead), so that every device keeps the change.
TEST_F(SharedDocument, AChangeCountsPastTheStateItReadAndIsDatedNoEarlier) {
  const Date now = Clock::stamp();
  for (const bool overMCP : {false, true}) {
    SCOPED_TRACE(overMCP ? "MCP" : "kadrill set");
    for (const double ahead : {7200.0, -7200.0}) {
      const std::string path = font(overMCP ? "mcp.json" : "set.json", {{"A", "#"}});
      PixelFontDocument before = read(path);
      before.revision = 4;
      before.modifiedAt = Date{now.secondsSince1970 + ahead};
      DocumentFile::write(before, path, FileIO::toolWriteOptions(true), before.modifiedAt);
      if (overMCP) {
        const auto result = callTool("set_glyph", {{"path", path}, {"character", "B"}, {"ink", "##"}});
        ASSERT_FALSE(result.isError) << result.text;
      } else {
        testing::ProcessOptions options;
        options.input = "##\n";
        ASSERT_EQ(runKadrill({"set", path, "B"}, options).status, 0);
      }
      const PixelFontDocument stored = read(path);
      EXPECT_FALSE(stored.glyph("B").isEmpty());
      EXPECT_EQ(stored.revision, 5);
      EXPECT_GE(stored.modifiedAt, before.modifiedAt);
      EXPECT_GE(stored.modifiedAt, now);
      if (ahead < 0) EXPECT_LE(stored.modifiedAt.secondsSince1970, Clock::now().secondsSince1970);  // the clock's own date
    }
  }
}

// While another program holds a document's lock (here this test holds it, as the app does while it
// saves), a run waits for it without a word for a second, then says on standard error that it
// waits, and takes its turn once the lock goes. A lock held for the whole patience (30 seconds;
// shortened here through the environment, which can only shorten it) ends the run with status 75
// and the document untouched, and an MCP call with an error result.
TEST_F(SharedDocument, ARunWaitsForAnotherProgramsLockSaysSoAndGivesUpAfterItsPatience) {
  EXPECT_EQ(documentLockPatienceSeconds, 30);
  EXPECT_EQ(documentLockNoticeSeconds, 1);
  struct Patience {
    const char* given;
    double patience;
  };
  for (const Patience& c : std::vector<Patience>{{nullptr, 30}, {"2", 2}, {"0.5", 0.5}, {"45", 30}, {"0", 30}, {"-1", 30}, {"soon", 30}}) {
    if (c.given)
      ::setenv("KADRILL_LOCK_PATIENCE_SECONDS", c.given, 1);
    else
      ::unsetenv("KADRILL_LOCK_PATIENCE_SECONDS");
    EXPECT_EQ(documentLockPatience(), c.patience) << (c.given ? c.given : "none");
  }
  ::unsetenv("KADRILL_LOCK_PATIENCE_SECONDS");

  const std::string path = font("held.json", {{"A", "#"}});
  const std::string waiting = "Waiting for another program that is changing \u201C" + path + "\u201D \u2026\n";
  {
    FileIO::FileLock held = FileIO::FileLock::lockExisting(path);
    RunningTool set({"set", path, "B"});
    ASSERT_TRUE(set.readUntil(waiting));
    held = FileIO::FileLock();  // the other program is done
    const auto [status, output] = set.finish("##\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, waiting + "B: 2 pixels set\n");
    EXPECT_FALSE(read(path).glyph("B").isEmpty());
  }

  ::setenv("KADRILL_LOCK_PATIENCE_SECONDS", "2", 1);
  const std::string before = bytes(path);
  const FileIO::FileLock held = FileIO::FileLock::lockExisting(path);
  const std::string gaveUp = "Another program held \u201C" + path +
                             "\u201D for 2 seconds without letting go, so nothing was changed. Run this again once that program is done "
                             "with it.";
  testing::ProcessOptions options;
  options.input = "##\n";
  const auto command = runKadrill({"set", path, "C"}, options);
  EXPECT_EQ(command.status, 75);
  EXPECT_EQ(command.err, waiting + "Error: " + gaveUp + "\n");
  EXPECT_EQ(command.out, "");

  MCPService::Object call{{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", "set_glyph"}, {"arguments", {{"path", path}, {"character", "C"}, {"ink", "##"}}}}}};
  options.input = call.dump() + "\n";
  const auto server = runKadrill({"mcp"}, options);
  ::unsetenv("KADRILL_LOCK_PATIENCE_SECONDS");
  EXPECT_EQ(server.status, exitSuccess);
  const MCPService::Object reply = MCPService::Object::parse(server.out.substr(0, server.out.find('\n')));
  EXPECT_EQ(reply["result"]["isError"], true);
  EXPECT_EQ(reply["result"]["content"][0]["text"], "Error: " + gaveUp);
  EXPECT_NE(server.err.find(waiting), std::string::npos) << server.err;
  EXPECT_EQ(bytes(path), before);
}

// A document whose lock cannot be taken: the command says so on standard error, naming the file and
// the reason, before whatever then stops it (here the same reason keeps it from being read) or
// lets it go on.
TEST_F(SharedDocument, ALockThatCannotBeTakenIsSaidWithTheFileAndTheReason) {
  fs::create_symlink("loop.json", file("loop.json"));
  testing::ProcessOptions options;
  options.input = "#\n";
  options.workingDirectory = folder;
  const auto result = runKadrill({"set", "loop.json", "A"}, options);
  EXPECT_EQ(result.status, 65);
  const std::string reason = "Too many levels of symbolic links";
  EXPECT_EQ(result.err, "Warning: \u201Cloop.json\u201D could not be locked: " + reason +
                            ". It is replaced only if it is still the file that was read.\n"
                            "Error: \u201Cloop.json\u201D could not be read: " +
                            reason + ".\n");
}

}  // namespace
}  // namespace kadrill
