#include "tool/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>

#include "model/cli_error.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/mcp_server.h"
#include "tool/tool_document.h"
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

const std::string leftQuote = "\u201C";
const std::string rightQuote = "\u201D";
const std::string artTooLarge(artTooLargeSentence);

// The sentence the user reads for what a guarded read turned down.
CLIError refusal(const ReadRefusedError& refused, const std::string& path, const std::string& tooLarge) {
  if (refused.refusal == ReadRefusal::notRegularFile) return CLIError(leftQuote + path + rightQuote + " is not a regular file.");
  return CLIError(tooLarge);
}

// What the command running now read from standard input, kept for a run that starts again.
std::optional<std::string>* standardInputRead = nullptr;
class StandardInputOfCommand {
 public:
  explicit StandardInputOfCommand(std::optional<std::string>& input) : outer_(standardInputRead) { standardInputRead = &input; }
  ~StandardInputOfCommand() { standardInputRead = outer_; }
  StandardInputOfCommand(const StandardInputOfCommand&) = delete;
  StandardInputOfCommand& operator=(const StandardInputOfCommand&) = delete;

 private:
  std::optional<std::string>* outer_;
};

int reportError(std::string_view description, int status) {
  std::string line = "Error: ";
  line += Unicode::visibleText(description);  // it quotes paths and names from outside
  line += '\n';
  std::fflush(stdout);  // what the handler printed before it failed comes first
  writeAll(stderr, line);
  return status;
}

}  // namespace

int runCommand(const std::vector<std::string>& arguments) {
  std::optional<std::string> input;
  const StandardInputOfCommand inputOfThisCommand(input);
  if (arguments.empty()) {
    writeAll(stderr, usageText);
    return exitUsage;
  }
  const std::string& word = arguments.front();
  CommandArguments rest(arguments.begin() + 1, arguments.end());
  try {
    for (const CommandEntry& entry : dispatchTable) {
      if (entry.word == word) return runChangingDocuments(printNotice, [&] { return entry.run(rest); });
    }
    throw CLIError("Unknown command \u201C" + word + "\u201D.\n\n" + std::string(usageText));
  } catch (const UsageError& error) {
    return reportError(error.what(), exitUsage);
  } catch (const CLIError& error) {
    return reportError(error.message, exitReported);
  } catch (const DocumentLockTimeout& error) {
    return reportError(error.what(), exitTemporaryFailure);
  } catch (const WriteRefusedError& error) {
    // A sentence of ours, but a write that failed: it ends as every other failed write does.
    return reportError(error.what(), exitFailure);
  } catch (const std::exception& error) {
    return reportError(error.what(), exitFailure);
  } catch (...) {
    return reportError("An unknown error occurred.", exitFailure);
  }
}

void printNotice(const std::string& line) {
  std::fflush(stdout);
  writeAll(stderr, Unicode::visibleText(line) + "\n");
}

std::string readDocumentBytes(const std::string& path) {
  try {
    return FileIO::readRegularFile(path, maximumFontFileBytes);
  } catch (const ReadRefusedError& refused) {
    throw refusal(refused, path, leftQuote + path + rightQuote + " is larger than 256 MiB, more than any font this program can hold.");
  } catch (const FileError& error) {
    // Why it failed (no such file, no permission, an input/output error) is the user's next step.
    throw CLIError(leftQuote + path + rightQuote + " could not be read: " + FileIO::systemErrorText(error.code) + ".");
  }
}

std::string readArtFile(const std::string& path) {
  try {
    return FileIO::readRegularFile(path, maximumArtBytes);
  } catch (const ReadRefusedError& refused) {
    // A file the user named that is not read fails as every failed read of one does.
    const std::string name = leftQuote + path + rightQuote;
    if (refused.refusal == ReadRefusal::tooLarge)
      throw FileError(name + " is larger than 1 MiB, more than any grid can take.", refused.code);
    throw FileError(name + (refused.code == EISDIR ? " is a folder, not a file." : " is not a regular file."), refused.code);
  }
}

std::string readArtFromStandardInput() {
  // Read once per command: one that runs again on a document another program changed meanwhile
  // draws the same art.
  if (standardInputRead && *standardInputRead) return **standardInputRead;
  std::string art;
  try {
    art = FileIO::readStream(STDIN_FILENO, maximumArtBytes);
  } catch (const ReadRefusedError&) {
    throw CLIError(artTooLarge);  // a stream is refused only for its size
  }
  if (standardInputRead) *standardInputRead = art;
  return art;
}

}  // namespace kadrill
