#pragma once
// In-process runs of the command line with standard input, output and error captured through
// temporary files, MCP tool calls through the message handler, and a scratch folder per test.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "model/document_file.h"
#include "model/glyph_art.h"
#include "platform/file_io.h"
#include "tool/command_line.h"
#include "tool/mcp_service.h"

namespace kadrill::testing {

// Text art of a 5 × 7 capital A, as `kadrill set` reads it.
inline const std::string letterA = ".###.\n#...#\n#...#\n#####\n#...#\n#...#\n#...#\n";

struct CommandResult {
  int status = -1;
  std::string out, err;
};

// Runs runCommand with fds 0, 1 and 2 pointed at temporary files.
inline CommandResult runCaptured(const std::vector<std::string>& arguments, const std::string& input = "") {
  auto temporary = [](const std::string& content) {
    char name[] = "/tmp/kadrill-capture-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    if (!content.empty() && ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) ::abort();
    ::lseek(fd, 0, SEEK_SET);
    return fd;
  };
  auto readAll = [](int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return text;
  };
  std::fflush(stdout);
  std::fflush(stderr);
  int in = temporary(input), out = temporary(""), err = temporary("");
  int saved[3] = {::dup(0), ::dup(1), ::dup(2)};
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  CommandResult result;
  result.status = runCommand(arguments);
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(saved[fd], fd);
    ::close(saved[fd]);
  }
  ::close(in);
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

struct ToolResult {
  std::string text;
  bool isError = false;
};

// One tools/call through the message handler, as a client sends it.
inline ToolResult callTool(const std::string& name, const MCPService::Object& arguments) {
  MCPService::Object request{
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}, {"arguments", arguments}}}};
  auto response = MCPService::handleMessage(request);
  if (!response) return {"(no response)", true};
  const MCPService::Object& result = (*response)["result"];
  return {result["content"][0]["text"].get<std::string>(), result.contains("isError") && result["isError"].get<bool>()};
}

inline MCPService::Object json(const char* text) { return MCPService::Object::parse(text); }

class ToolTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return (std::filesystem::path(folder) / name).string(); }
  std::string bytes(const std::string& path) const { return FileIO::readFile(path); }
  PixelFontDocument read(const std::string& path) const { return DocumentFile::decode(bytes(path), path); }
  // A new 8 × 11 font at `name` with the given glyphs drawn from art (LF rows).
  std::string font(const std::string& name, const std::vector<std::pair<std::string, std::string>>& glyphs = {}) {
    PixelFontDocument document("Test", 8, 11, 2);
    for (const auto& [key, art] : glyphs) document.setGlyph(GlyphArt::parse(art, std::nullopt, 8, 11), key);
    std::string path = file(name);
    DocumentFile::write(document, path);
    return path;
  }

  kadrill::test_support::ScratchFolder scratch{"kadrill-tool"};
  std::string folder = scratch.path().string();
};

}  // namespace kadrill::testing
