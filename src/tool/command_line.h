#pragma once
// The front end of `kadrill`: the dispatcher with its exit statuses and the one guarded way in
// which a command or an MCP tool reads what it is given: font documents, BDF files, art and
// style text from a file or standard input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill {

// Exit statuses of the program.
inline constexpr int exitSuccess = 0;
inline constexpr int exitUsage = 64;             // no command word (usage on standard error), or options that do not fit
inline constexpr int exitReported = 65;          // a CLIError: "Error: " and its message
inline constexpr int exitFailure = 70;           // any other failure: "Error: " and its description
inline constexpr int exitTemporaryFailure = 75;  // another program held a document's lock too long: run again later

// Runs the command that the first argument names and returns the exit status.
int runCommand(const std::vector<std::string>& arguments);

// Writes a line that tells about a result, not the result itself, on standard error, after what
// standard output holds so far, as Unicode::visibleText shows it; it changes no exit status.
void printNotice(const std::string& line);

// The most a document or a BDF file may hold: ten times the largest real font known (22 MB).
inline constexpr std::uint64_t maximumFontFileBytes = std::uint64_t{256} << 20;
// The most art or style text may hold; no grid takes anywhere near as much. Every other text an
// MCP call carries inline is held to the same cap.
inline constexpr std::uint64_t maximumArtBytes = std::uint64_t{1} << 20;
// The sentence for art or styles over the cap, on the command line and over MCP alike.
inline constexpr std::string_view artTooLargeSentence = "The art is larger than 1 MiB, more than any grid can take.";

// The first step of reading a font document or a BDF file: the whole file at `path`, taken
// exactly as typed (relative to the working directory; a symbolic link is followed). Throws the
// CLIError "“path” is not a regular file." for a FIFO, device, socket or folder, which is never
// opened, "“path” is larger than 256 MiB, …" for a larger file, and "“path” could not be read: "
// with the system's reason ("No such file or directory.") for any other failure.
std::string readDocumentBytes(const std::string& path);

// Art or style text from the file at `path`. Every failure is a FileError (status 70) whose
// sentence names the file: "“path” is a folder, not a file.", "“path” is not a regular file." for
// a FIFO, device or socket, which is never opened, "“path” is larger than 1 MiB, …", or the
// platform's own.
std::string readArtFile(const std::string& path);
// Art text from standard input, read in chunks up to the same cap; more throws the same CLIError
// and the rest of the input stays unread.
std::string readArtFromStandardInput();

}  // namespace kadrill
