// `kadrill` as real processes under hostile input and faults: outputs that are FIFOs, device
// nodes, folders or symbolic links, a file system that fills up, a kill in the middle of a
// write, eight writers at once, names that would steer a terminal, and MCP messages that are
// too long or not UTF-8. Nothing may hang, grow without bound, destroy a file or report a lost
// edit as done.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/address_sanitizer.h"
#include "model/document_file.h"
#include "model/font_automation.h"
#include "platform/json.h"
#include "process_runner.h"
#include "server_replies.h"
#include "tool/command_line.h"
#include "tool_test_support.h"

namespace kadrill::testing {
namespace {

namespace fs = std::filesystem;

constexpr unsigned timeLimit = 60;  // a process that blocks is ended by then and fails the case

ProcessResult run(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
  options.timeLimitSeconds = timeLimit;
  return runKadrill(arguments, options);
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

std::string callLine(int id, const std::string& tool, const Json::Value& arguments) {
  return Json::write(Json::Value{
             {"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}}) +
         "\n";
}

class HostileFaults : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document = file("doc.json");
    ASSERT_EQ(run({"new", document, "--name", "Doc", "--starter"}).status, 0);
    bdf = file("tiny.bdf");
    put(bdf,
        "STARTFONT 2.1\nFAMILY_NAME \"Tiny\"\nFONT_ASCENT 3\nFONT_DESCENT 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 4 0\n"
        "BBX 4 3 0 0\nBITMAP\n60\nF0\n90\nENDCHAR\nENDFONT\n");
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // Every writer of the tool, each aimed at `out`.
  struct Writer {
    std::string name;
    std::vector<std::string> arguments;
  };
  std::vector<Writer> writers(const std::string& out) const {
    std::vector<Writer> list;
    for (const char* format : {"ttf", "otf", "woff", "html", "bdf"}) {
      list.push_back({std::string("export ") + format, {"export", document, "--format", format, "--out", out}});
    }
    list.push_back({"preview", {"preview", document, "--text", "AB", "--out", out}});
    // Asked to replace what is there: otherwise an existing document is left alone.
    list.push_back({"import", {"import", bdf, "--out", out, "--replace"}});
    list.push_back({"new", {"new", out, "--name", "N", "--replace"}});
    return list;
  }

  std::string document, bdf;
};

// Row 3 and 4: a FIFO or a character device is written into directly and never replaced; a FIFO
// nobody reads from is refused at once; a folder or a socket is refused. A refused target ends
// as a failed write does, with status 70.
TEST_F(HostileFaults, SpecialTargetsAreWrittenIntoOrRefusedButNeverReplaced) {
  const std::string fifo = file("fifo"), device = file("null"), folderTarget = file("folder"), socketPath = file("socket");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0644, ::makedev(1, 3)), 0) << "the null device's numbers, under our own folder";
  fs::create_directory(folderTarget);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const auto kindOf = [](const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & S_IFMT;
  };
  struct Target {
    std::string path;
    mode_t kind;
    int status;            // of every writer
    std::string sentence;  // the start of its error, when refused
  };
  const std::vector<Target> targets = {
      {fifo, S_IFIFO, exitFailure, "Error: \u201C" + fifo + "\u201D is a FIFO, and nobody is reading from it"},
      {device, S_IFCHR, exitSuccess, ""},
      {folderTarget, S_IFDIR, exitFailure, "Error: \u201C" + folderTarget + "\u201D is a folder, not a file"},
      {socketPath, S_IFSOCK, exitFailure, "Error: \u201C" + socketPath + "\u201D is not a regular file"},
  };
  for (const Target& target : targets) {
    for (const Writer& writer : writers(target.path)) {
      SCOPED_TRACE(writer.name + " to " + target.path);
      const ProcessResult result = run(writer.arguments);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, target.status) << result.err;
      EXPECT_TRUE(result.err.starts_with(target.sentence)) << result.err;
      EXPECT_EQ(kindOf(target.path), target.kind);
    }
  }

  // With a reader, the FIFO gets the whole file.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProcessResult piped = run({"export", document, "--format", "bdf", "--out", fifo});
  EXPECT_EQ(piped.status, 0) << piped.err;
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_TRUE(received.starts_with("STARTFONT")) << received.substr(0, 40);
  EXPECT_TRUE(received.ends_with("ENDFONT\n"));

  // Over MCP a FIFO with no reader fails the one call, and the next is answered.
  ProcessOptions options;
  options.input = callLine(1, "build_font", {{"path", document}, {"format", "ttf"}, {"out", fifo}}) +
                  callLine(2, "new_font", {{"path", device}, {"name", "N"}}) + callLine(3, "describe_font", {{"path", document}});
  const ProcessResult server = run({"mcp"}, options);
  const std::vector<Json::Value> answers = replies(server.out);
  ASSERT_EQ(answers.size(), 3u) << server.err;
  EXPECT_TRUE(answers[0]["result"]["isError"].get<bool>());
  EXPECT_FALSE(answers[1]["result"].contains("isError")) << answers[1].dump();
  EXPECT_EQ(kindOf(device), S_IFCHR);
  EXPECT_FALSE(answers[2]["result"].contains("isError"));
  ::close(listener);
}

// Row 6: a symbolic link is followed by every writer; the link stays and its target changes.
TEST_F(HostileFaults, EveryWriterWritesThroughASymbolicLink) {
  fs::create_directory(file("real"));
  for (const Writer& writer : writers(file("link"))) {
    SCOPED_TRACE(writer.name);
    fs::remove(file("link"));
    fs::remove(file("real/target"));
    put(file("real/target"), "old");
    fs::create_symlink("real/target", file("link"));  // relative, read from the link's folder
    const ProcessResult result = run(writer.arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(file("link")));
    EXPECT_NE(contents(file("real/target")), "old");
    EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "tiny.bdf", "real", "link"}));
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(file("real")), fs::directory_iterator()), std::set<fs::path>{file("real/target")});
  }
  // A document behind a link gets the edit, and a link to a file still to be made makes it.
  fs::remove(file("real/target"));
  ASSERT_EQ(run({"new", file("link"), "--name", "Linked"}).status, 0);
  ProcessOptions art;
  art.input = "##\n";
  const ProcessResult set = run({"set", file("link"), "A"}, art);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_TRUE(fs::is_symlink(file("link")));
  EXPECT_EQ(read(file("real/target")).glyphs.size(), 1u);
}

// Row 5: a write that fails on a full disk says so and keeps the previous file whole.
TEST_F(HostileFaults, AWriteThatFailsLeavesThePreviousFileAsItWas) {
  const std::string out = file("out");
  ProcessOptions full;
  full.fileSizeLimitBytes = 300;  // every output here is larger
  for (const Writer& writer : writers(out)) {
    SCOPED_TRACE(writer.name);
    const std::string previous(200, 'p');
    put(out, previous);
    const ProcessResult result = run(writer.arguments, full);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, exitFailure);                                     // as every failed write, the preview's image too
    EXPECT_NE(result.err.find("too large"), std::string::npos) << result.err;  // the reason, EFBIG
    EXPECT_EQ(contents(out), previous);
    EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "tiny.bdf", "out"}));
  }
  // A change to a document too.
  const std::string before = bytes(document);
  ProcessOptions art = full;
  art.input = "#\n";
  EXPECT_NE(run({"set", document, "Z"}, art).status, 0);
  EXPECT_EQ(bytes(document), before);
}

// Row 5 and 10: a process killed at any moment of a write leaves the old file or the new one,
// never a mix; the only thing it may leave beside it is the write's hidden sibling (killed
// between naming it and renaming it), which a later write of the path removes once it is old
// enough that no write can still be setting it up.
TEST_F(HostileFaults, AKilledWriteLeavesTheOldOrTheNewFileAndNoStrayOne) {
  // Large enough that writing takes a moment: the starter letters on the largest grid.
  const std::string big = file("big.json");
  ASSERT_EQ(run({"new", big, "--name", "Big", "--width", "48", "--height", "48", "--starter"}).status, 0);
  const std::string ttf = file("big.ttf");
  ASSERT_EQ(run({"export", big, "--format", "ttf", "--out", ttf}).status, 0);
  const std::string oldFont = contents(ttf), oldDocument = contents(big);
  ASSERT_EQ(run({"transform", big, "flipHorizontal"}).status, 0);
  const PixelFontDocument newDocument = read(big);
  ASSERT_EQ(run({"export", big, "--format", "ttf", "--out", ttf}).status, 0);
  const std::string newFont = contents(ttf);
  ASSERT_NE(newFont, oldFont);

  struct Case {
    std::string name;
    std::string target;
    std::vector<std::string> arguments;
    std::function<bool(const std::string&)> isOld, isNew;
  };
  const auto sameDocument = [](const PixelFontDocument& a, PixelFontDocument b) {
    b.modifiedAt = a.modifiedAt;
    return a == b;
  };
  const std::vector<Case> cases = {
      {"export",
       ttf,
       {"export", big, "--format", "ttf", "--out", ttf},
       [&](const std::string& left) { return left == oldFont; },
       [&](const std::string& left) { return left == newFont; }},
      {"transform",
       big,
       {"transform", big, "flipHorizontal"},
       [&](const std::string& left) { return left == oldDocument; },
       [&](const std::string& left) { return sameDocument(newDocument, DocumentFile::decode(left, big)); }},
  };
  const std::set<std::string> expected = {"doc.json", "tiny.bdf", "big.json", "big.ttf"};
  // Where the kill lands: when the writer opens the folder (the write has begun), when it names
  // something in it, and when something is moved in.
  const std::vector<std::uint32_t> moments = {IN_OPEN, IN_CREATE, IN_MOVED_TO};
  int rounds = 0;
  for (const Case& c : cases) {
    for (std::uint32_t moment : moments) {
      for (int round = 0; round < 5; ++round, ++rounds) {
        SCOPED_TRACE(c.name + " round " + std::to_string(round) + " moment " + std::to_string(moment));
        // The export's source stays the transformed document; the transform starts from the old one.
        if (c.name == "export") {
          put(ttf, oldFont);
        } else {
          put(big, oldDocument);
        }
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), moment), 0);
        std::vector<std::string> argv{kadrillBinary};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const pid_t pid = startQuietly(argv);
        // Woken by the first such event; a process that ended first has made its events already.
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, timeLimit * 1000), 1);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(watch);

        const std::string left = contents(c.target);
        EXPECT_TRUE(c.isOld(left) || c.isNew(left)) << left.size() << " bytes";
        std::set<std::string> names = entries();
        std::erase_if(names, [](const std::string& name) {
          return (name.starts_with(".big.json.") || name.starts_with(".big.ttf.")) && name.ends_with(".tmp-kadrill");
        });
        EXPECT_EQ(names, expected);
      }
    }
  }
  EXPECT_EQ(rounds, 30);
  // A minute later, the next writes leave nothing beside the files.
  for (const std::string& name : entries()) {
    if (!name.ends_with(".tmp-kadrill")) continue;
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file(name).c_str(), anHourAgo, AT_SYMLINK_NOFOLLOW), 0);
  }
  ASSERT_EQ(run({"export", big, "--format", "ttf", "--out", ttf}).status, 0);
  ASSERT_EQ(run({"transform", big, "flipHorizontal"}).status, 0);
  EXPECT_EQ(entries(), expected);
}

// Row 8: eight processes changing one document at once, 20 rounds: every edit arrives.
TEST_F(HostileFaults, ConcurrentEditsAreAllKept) {
  const std::string shared = file("shared.json");
  ASSERT_EQ(run({"new", shared, "--name", "Shared"}).status, 0);
  const std::string art = file("art.txt");
  put(art, "#\n");
  constexpr int writersAtOnce = 8, rounds = 20;
  const ChildrenWithoutLeakSearch quicker;
  std::set<std::string> expectedKeys;
  for (int round = 0; round < rounds; ++round) {
    std::vector<pid_t> children;
    for (int k = 0; k < writersAtOnce; ++k) {
      // Han characters from U+4E00 on: one key per edit.
      const char32_t scalar = 0x4E00 + static_cast<char32_t>(round * writersAtOnce + k);
      const std::string key = {static_cast<char>(0xE0 | (scalar >> 12)), static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (scalar & 0x3F))};
      expectedKeys.insert(key);
      const pid_t pid = ::fork();
      if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::alarm(timeLimit);
        ::execl(kadrillBinary.c_str(), kadrillBinary.c_str(), "set", shared.c_str(), key.c_str(), "--art", art.c_str(), nullptr);
        ::_exit(127);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
  std::set<std::string> keys;
  for (const auto& [key, grid] : read(shared).glyphs) keys.insert(key);
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "tiny.bdf", "shared.json", "art.txt"}));
}

// Row 7: names that would steer a terminal reach it as code points.
TEST_F(HostileFaults, ControlAndBidiCharactersReachTheTerminalAsCodePoints) {
  const std::string hostile =
      "A\x1B]0;owned\x07\x1B[2J\xC2\x9B"
      "31m\u202Ez";
  PixelFontDocument doc = read(document);
  doc.name = hostile;
  doc.designer = hostile;
  doc.license = hostile;
  KerningGroup group;
  group.name = hostile;
  group.members = "AV";
  doc.kerningGroups.push_back(group);
  DocumentFile::write(doc, document);
  std::string bdfText = contents(bdf);
  bdfText.replace(bdfText.find("Tiny"), 4, "T\x1B[2Jiny\xE2\x80\xAE");
  put(bdf, bdfText);

  const std::string shown = "AU+001B]0;ownedU+0007U+001B[2JU+009B31mU+202Ez";
  struct Case {
    std::vector<std::string> arguments;
    std::string mustShow;
  };
  const std::vector<Case> cases = {
      {{"info", document}, "Name:       " + shown},
      {{"kern", document}, ""},
      {{"group", document}, shown},
      {{"import", bdf, "--out", file("imported.json")}, "U+001B[2JinyU+202E"},
      {{"info", document + "\x1B[2J"}, ""},  // the path in the error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProcessResult result = run(c.arguments);
    for (const std::string& text : {result.out, result.err}) {
      EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
      EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
      EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
      EXPECT_EQ(text.find("\u202E"), std::string::npos) << text;
    }
    EXPECT_NE((result.out + result.err).find(c.mustShow), std::string::npos) << result.out << result.err;
  }
  // The server's log of a line it cannot read, and JSON replies unchanged.
  ProcessOptions options;
  options.input = "\x1B]0;owned\x07 not json\n" + callLine(1, "describe_font", {{"path", document}});
  const ProcessResult server = run({"mcp"}, options);
  EXPECT_NE(server.err.find("not a JSON message: U+001B]0;ownedU+0007 not json"), std::string::npos) << server.err;
  EXPECT_EQ(server.err.find('\x1B'), std::string::npos);
  const std::vector<Json::Value> answers = replies(server.out);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["error"]["code"], -32700);
  EXPECT_NE(answers[1]["result"]["content"][0]["text"].get<std::string>().find(hostile), std::string::npos);
}

// Row 9: a message that is not UTF-8 is refused with a parse error and never acted on.
TEST_F(HostileFaults, InvalidUTF8OverMCPIsRefusedAndNothingIsDone) {
  const std::string badPath = file("a\xFF.json");
  const std::vector<std::string> lines = {
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"new_font\",\"arguments\":{\"path\":\"" + badPath +
          "\",\"name\":\"x\"}}}",
      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"set_glyph\",\"arguments\":{\"path\":\"" + document +
          "\",\"character\":\"\xC0\xAF\",\"ink\":\"#\"}}}",
      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"set_glyph\",\"arguments\":{\"path\":\"" + document +
          "\",\"character\":\"\xED\xA0\x80\",\"ink\":\"#\"}}}",                         // a surrogate
      "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"ping\",\"x\":\"\xF4\x90\x80\x80\"}",  // past U+10FFFF
  };
  const std::string before = bytes(document);
  ProcessOptions options;
  for (const std::string& line : lines) options.input += line + "\n";
  options.input += callLine(5, "describe_font", {{"path", document}});
  const ProcessResult server = run({"mcp"}, options);
  const std::vector<Json::Value> answers = replies(server.out);
  ASSERT_EQ(answers.size(), lines.size() + 1) << server.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(answers[i]["id"].is_null()) << i;
    EXPECT_EQ(answers[i]["error"]["code"], -32700) << i;
  }
  EXPECT_EQ(answers.back()["id"], 5);
  EXPECT_EQ(bytes(document), before);
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "tiny.bdf"}));
}

// Rows 1 and 2: a line far beyond any message, and inline texts beyond the caps, are answered at
// once in little memory, and the next call is answered.
TEST_F(HostileFaults, OverlongLinesAndArgumentsAreRefusedInLittleMemory) {
  // Written piece by piece into a file, so that the test itself holds none of it.
  const std::string input = file("input");
  {
    std::ofstream out(input, std::ios::binary);
    const std::string mebibyte(std::size_t{1} << 20, 'a');
    for (int i = 0; i < 65; ++i) out << mebibyte;  // a 65 MiB line
    out << "\n";
    out << "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"set_glyph\",\"arguments\":{\"path\":\""
        << document << "\",\"character\":\"A\",\"ink\":\"";
    const std::string inkMegabyte(1000000, '#');
    for (int i = 0; i < 50; ++i) out << inkMegabyte;  // 50 MB of ink, over the line cap
    out << "\"}}}\n";
    out << callLine(2, "set_glyph", {{"path", document}, {"character", "A"}, {"ink", std::string(std::size_t{2} << 20, '#')}});
    out << callLine(3, "set_glyph",
                    {{"path", document}, {"character", "A"}, {"ink", "#"}, {"styles", std::string(std::size_t{2} << 20, '1')}});
    out << callLine(4, "render_preview", {{"path", document}, {"text", std::string(std::size_t{2} << 20, 'A')}});
    out << callLine(5, "describe_font", {{"path", document}});
    // Lists are held to the cap of texts: 300,000 points are 2 MiB written down.
    out << "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"tools/call\",\"params\":{\"name\":\"set_path\",\"arguments\":{\"path\":\""
        << document << "\",\"character\":\"A\",\"points\":[";
    for (int i = 0; i < 300000; ++i) out << (i ? ",[1,2]" : "[1,2]");
    out << "]}}}\n";
  }
  const std::string before = bytes(document);
  ProcessOptions options;
  options.inputPath = input;
  const ProcessResult server = run({"mcp"}, options);
  EXPECT_EQ(server.signal, 0);
  EXPECT_EQ(server.status, 0);
  // The line buffer holds at most one message of 16 MiB, which grows by doubling. Under
  // AddressSanitizer freed memory stays in its quarantine, so the bound says nothing there.
  if (!underAddressSanitizer) {
    EXPECT_LT(server.peakResidentKiB, 80 * 1024);
  }
  const std::vector<Json::Value> answers = replies(server.out);
  ASSERT_EQ(answers.size(), 7u) << server.out.substr(0, 2000);
  for (int i : {0, 1}) {
    EXPECT_TRUE(answers[i]["id"].is_null());
    EXPECT_EQ(answers[i]["error"]["code"], -32700);
  }
  EXPECT_EQ(answers[2]["result"]["content"][0]["text"], "Error: " + std::string(artTooLargeSentence));
  EXPECT_EQ(answers[3]["result"]["content"][0]["text"], "Error: " + std::string(artTooLargeSentence));
  EXPECT_EQ(answers[4]["result"]["content"][0]["text"],
            "Error: \u201Ctext\u201D is larger than 1 MiB, more than any call of these tools needs.");
  EXPECT_EQ(answers[5]["id"], 5);
  EXPECT_FALSE(answers[5]["result"].contains("isError"));
  EXPECT_EQ(answers[6]["result"]["content"][0]["text"],
            "Error: \u201Cpoints\u201D is larger than 1 MiB, more than any call of these tools needs.");
  EXPECT_EQ(bytes(document), before);
  // The log shows the head of the dropped line, never the whole of it.
  EXPECT_LT(server.err.size(), 4096u);
}

}  // namespace
}  // namespace kadrill::testing
