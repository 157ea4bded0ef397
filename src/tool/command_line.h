#pragma once
// The front end of `kadrill`: the dispatcher with its exit statuses and the one way in which a
// command or an MCP tool reads a font document file.

#include <string>
#include <vector>

namespace kadrill {

// Exit statuses of the program.
inline constexpr int exitSuccess = 0;
inline constexpr int exitUsage = 64;     // no command word: usage on standard error
inline constexpr int exitReported = 65;  // a CLIError: "Error: " and its message
inline constexpr int exitFailure = 70;   // any other failure: "Error: " and its description

// Runs the command that the first argument names and returns the exit status.
int runCommand(const std::vector<std::string>& arguments);

// The first step of reading a font document: the whole file at `path`, taken exactly as typed
// (relative to the working directory). Any failure throws the CLIError
// "“path” could not be read"; the platform's reason is not shown.
std::string readDocumentBytes(const std::string& path);

}  // namespace kadrill
