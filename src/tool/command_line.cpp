#include "tool/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>

#include "model/cli_error.h"
#include "tool/commands.h"
#include "tool/mcp_server.h"
#include "tool/usage_text.h"

namespace kadrill {
namespace {

void writeAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int printHelp(const CommandArguments&) {
  std::string text(usageText);
  text += '\n';
  writeAll(stdout, text);
  return exitSuccess;
}

// `mcp` ignores whatever follows it and ends the process with the server's own status.
int startMCPServer(const CommandArguments&) { return serveMCP(); }

struct CommandEntry {
  std::string_view word;
  int (*run)(const CommandArguments&);
};

// Compared in this order, whole words, case counts.
constexpr CommandEntry dispatchTable[] = {
    {"new", commandNew},       {"import", commandImport},   {"info", commandInfo},
    {"get", commandGet},       {"set", commandSet},         {"transform", commandTransform},
    {"kern", commandKern},     {"group", commandGroup},     {"cut", commandCut},
    {"region", commandRegion}, {"path", commandPath},       {"check", commandCheck},
    {"export", commandExport}, {"preview", commandPreview}, {"mcp", startMCPServer},
    {"help", printHelp},       {"--help", printHelp},       {"-h", printHelp},
};

int reportError(std::string_view description, int status) {
  std::string line = "Error: ";
  line += description;
  line += '\n';
  std::fflush(stdout);  // what the handler printed before it failed comes first
  writeAll(stderr, line);
  return status;
}

}  // namespace

int runCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    writeAll(stderr, usageText);
    return exitUsage;
  }
  const std::string& word = arguments.front();
  CommandArguments rest(arguments.begin() + 1, arguments.end());
  try {
    for (const CommandEntry& entry : dispatchTable) {
      if (entry.word == word) return entry.run(rest);
    }
    throw CLIError("Unknown command \u201C" + word + "\u201D.\n\n" + std::string(usageText));
  } catch (const CLIError& error) {
    return reportError(error.message, exitReported);
  } catch (const std::exception& error) {
    return reportError(error.what(), exitFailure);
  } catch (...) {
    return reportError("An unknown error occurred.", exitFailure);
  }
}

std::string readDocumentBytes(const std::string& path) {
  auto unreadable = [&] { return CLIError("\u201C" + path + "\u201D could not be read"); };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw unreadable();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      throw unreadable();
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return bytes;
}

}  // namespace kadrill
