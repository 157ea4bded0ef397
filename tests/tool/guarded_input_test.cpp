// Paths and input that no font can be — a FIFO, a device, a socket, a folder, a file or a
// stream larger than any font or grid — through the command line and the MCP handler: each is
// turned down at once with its sentence, nothing is written, memory stays small, and the MCP
// server answers the next call.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../support/address_sanitizer.h"
#include "process_runner.h"
#include "tool/tool_document.h"
#include "tool_test_support.h"

namespace kadrill::testing {
namespace {

namespace fs = std::filesystem;

const std::string artTooLarge = "The art is larger than 1 MiB, more than any grid can take.";
std::string notRegular(const std::string& path) { return "\u201C" + path + "\u201D is not a regular file."; }
// An art or styles file the user named that is not read ends as a failed read does: status 70.
std::string artFileTooLarge(const std::string& path) {
  return "\u201C" + path + "\u201D is larger than 1 MiB, more than any grid can take.";
}
std::string fontTooLarge(const std::string& path) {
  return "\u201C" + path + "\u201D is larger than 256 MiB, more than any font this program can hold.";
}

// Peak resident memory that a process turning any of these down may reach: 64 MiB. A sanitizer
// build carries some 50 MiB of shadow memory and runtime of its own, so there the 64 MiB are
// counted on top of a process that reads a small document.
long memoryCapKiB(const std::string& document) {
  constexpr long cap = 64 * 1024;
  if (!underAddressSanitizer) return cap;
  return runKadrill({"info", document}).peakResidentKiB + cap;
}

// 2 MiB of plain art rows, twice the art cap.
std::string twoMebibytesOfArt() {
  std::string art;
  while (art.size() < (std::size_t{2} << 20)) art += "#..#..#.\n";
  art.resize(std::size_t{2} << 20);
  return art;
}

class GuardedInputTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document = font("font.json", {{"A", "#"}});
    fifo = file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    socketPath = file("socket");
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socketFd);
    directory = file("folder");
    fs::create_directory(directory);
    // 257 MiB that take no room on disk.
    sparse = file("sparse.bdf");
    std::fclose(std::fopen(sparse.c_str(), "w"));
    fs::resize_file(sparse, std::uintmax_t{257} << 20);
    bigArt = file("art.txt");
    FileIO::writeAtomically(bigArt, twoMebibytesOfArt());
    smallArt = file("small.txt");
    FileIO::writeAtomically(smallArt, "#\n");
    before = snapshot();
    documentBefore = bytes(document);
  }

  // Every entry of the scratch folder, its subfolder included, by name: size, modification time,
  // inode. Whatever writes, creates or replaces a file changes it.
  std::map<std::string, std::tuple<off_t, long, long, ino_t>> snapshot() const {
    std::map<std::string, std::tuple<off_t, long, long, ino_t>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat info {};
      ::lstat(entry.path().c_str(), &info);
      entries[entry.path().string()] = {info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ino};
    }
    return entries;
  }

  void expectNothingChanged() const {
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(bytes(document), documentBefore);
  }

  struct CommandCase {
    std::vector<std::string> arguments;
    std::string input;  // standard input
    std::string sentence;
    int status = exitReported;
  };
  std::vector<CommandCase> commandCases() const {
    const std::string out = file("z.json");
    const std::string bigInput = twoMebibytesOfArt();
    return {
        {{"info", fifo}, "", notRegular(fifo)},
        {{"info", "/dev/zero"}, "", notRegular("/dev/zero")},
        {{"import", "/dev/zero", "--out", out}, "", notRegular("/dev/zero")},
        {{"import", fifo, "--out", out}, "", notRegular(fifo)},
        {{"info", directory}, "", notRegular(directory)},
        {{"get", socketPath, "A"}, "", notRegular(socketPath)},
        {{"info", sparse}, "", fontTooLarge(sparse)},
        {{"import", sparse, "--out", out}, "", fontTooLarge(sparse)},
        {{"set", fifo, "A", "--art", smallArt}, "", notRegular(fifo)},
        {{"set", document, "A", "--art", bigArt}, "", artFileTooLarge(bigArt), exitFailure},
        {{"set", document, "A", "--art", fifo}, "", notRegular(fifo), exitFailure},
        {{"set", document, "A", "--art", "/dev/zero"}, "", notRegular("/dev/zero"), exitFailure},
        {{"set", document, "A", "--art", directory}, "", "\u201C" + directory + "\u201D is a folder, not a file.", exitFailure},
        {{"set", document, "A", "--art", smallArt, "--styles", directory},
         "",
         "\u201C" + directory + "\u201D is a folder, not a file.",
         exitFailure},
        {{"set", document, "A", "--art", smallArt, "--styles", bigArt}, "", artFileTooLarge(bigArt), exitFailure},
        {{"set", document, "A"}, bigInput, artTooLarge},
        {{"set", document, "A", "--art", "-"}, bigInput, artTooLarge},
    };
  }

  struct ToolCase {
    std::string tool;
    MCPService::Object arguments;
    std::string sentence;
  };
  std::vector<ToolCase> toolCases() const {
    const std::string out = file("z.json");
    return {
        {"describe_font", {{"path", fifo}}, notRegular(fifo)},
        {"describe_font", {{"path", "/dev/zero"}}, notRegular("/dev/zero")},
        {"read_glyph", {{"path", socketPath}, {"character", "A"}}, notRegular(socketPath)},
        {"review_font", {{"path", directory}}, notRegular(directory)},
        {"set_glyph", {{"path", fifo}, {"character", "A"}, {"ink", "#"}}, notRegular(fifo)},
        {"convert_bdf", {{"source", "/dev/zero"}, {"out", out}}, notRegular("/dev/zero")},
        {"convert_bdf", {{"source", fifo}, {"out", out}}, notRegular(fifo)},
        {"convert_bdf", {{"source", sparse}, {"out", out}}, fontTooLarge(sparse)},
        {"describe_font", {{"path", sparse}}, fontTooLarge(sparse)},
    };
  }

  std::string document, fifo, socketPath, directory, sparse, bigArt, smallArt;
  std::map<std::string, std::tuple<off_t, long, long, ino_t>> before;
  std::string documentBefore;
};

TEST_F(GuardedInputTest, CommandsTurnDownWhatNoFontOrGridCanBeAndWriteNothing) {
  for (const CommandCase& c : commandCases()) {
    SCOPED_TRACE(joinLines(c.arguments, " "));
    CommandResult result = runCaptured(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: " + c.sentence + "\n");
    expectNothingChanged();
  }
  // A symbolic link the user names is followed to its document.
  fs::create_symlink(document, file("link.json"));
  EXPECT_EQ(runCaptured({"info", file("link.json")}).status, exitSuccess);
}

TEST_F(GuardedInputTest, ToolsAnswerWithAnErrorResultAndTheNextCallIsAnswered) {
  const std::string describeNormally = callTool("describe_font", {{"path", document}}).text;
  ASSERT_EQ(describeNormally.rfind("Error", 0), std::string::npos) << describeNormally;
  for (const ToolCase& c : toolCases()) {
    SCOPED_TRACE(c.tool + " " + c.arguments.dump());
    ToolResult result = callTool(c.tool, c.arguments);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, "Error: " + c.sentence);
    expectNothingChanged();
    ToolResult next = callTool("describe_font", {{"path", document}});
    EXPECT_FALSE(next.isError);
    EXPECT_EQ(next.text, describeNormally);
  }
}

// The same cases in processes of their own, whose peak memory is theirs alone. A read that waited
// on the FIFO would be ended by the time limit rather than hold the suite.
TEST_F(GuardedInputTest, EachCaseEndsInAProcessOfLittleMemory) {
  const long capKiB = memoryCapKiB(document);
  ProcessOptions options;
  options.timeLimitSeconds = 60;
  for (const CommandCase& c : commandCases()) {
    SCOPED_TRACE(joinLines(c.arguments, " "));
    options.input = c.input;
    ProcessResult result = runKadrill(c.arguments, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "Error: " + c.sentence + "\n");
    EXPECT_LT(result.peakResidentKiB, capKiB);
  }
  // A stream far beyond the cap is not read to its end: 16 MiB on standard input, from a sparse
  // file so that the test itself holds none of it.
  const std::string stream = file("stream");
  std::fclose(std::fopen(stream.c_str(), "w"));
  fs::resize_file(stream, std::uintmax_t{16} << 20);
  before = snapshot();
  ProcessOptions streamOptions;
  streamOptions.inputPath = stream;
  streamOptions.timeLimitSeconds = 60;
  ProcessResult streamed = runKadrill({"set", document, "A"}, streamOptions);
  EXPECT_EQ(streamed.err, "Error: " + artTooLarge + "\n");
  EXPECT_LT(streamed.peakResidentKiB, capKiB);
  expectNothingChanged();

  // One server takes every case and still answers the call after them.
  std::string lines;
  int id = 0;
  for (const ToolCase& c : toolCases()) {
    MCPService::Object request{
        {"jsonrpc", "2.0"}, {"id", ++id}, {"method", "tools/call"}, {"params", {{"name", c.tool}, {"arguments", c.arguments}}}};
    lines += request.dump() + "\n";
  }
  MCPService::Object last{{"jsonrpc", "2.0"},
                          {"id", ++id},
                          {"method", "tools/call"},
                          {"params", {{"name", "describe_font"}, {"arguments", {{"path", document}}}}}};
  lines += last.dump() + "\n";
  options.input = lines;
  ProcessResult server = runKadrill({"mcp"}, options);
  EXPECT_EQ(server.signal, 0);
  EXPECT_EQ(server.status, exitSuccess);
  EXPECT_LT(server.peakResidentKiB, capKiB);

  std::vector<MCPService::Object> replies;
  std::size_t start = 0;
  for (std::size_t end; (end = server.out.find('\n', start)) != std::string::npos; start = end + 1) {
    replies.push_back(MCPService::Object::parse(server.out.substr(start, end - start)));
  }
  const std::vector<ToolCase> cases = toolCases();
  ASSERT_EQ(replies.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].tool + " " + cases[i].arguments.dump());
    EXPECT_EQ(replies[i]["result"]["content"][0]["text"], "Error: " + cases[i].sentence);
    EXPECT_EQ(replies[i]["result"]["isError"], true);
  }
  EXPECT_FALSE(replies.back()["result"].contains("isError"));
  EXPECT_EQ(replies.back()["id"], id);
  expectNothingChanged();
}

}  // namespace
}  // namespace kadrill::testing
