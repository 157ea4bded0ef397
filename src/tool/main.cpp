// kadrill: pixel typefaces without a window. The command line and, as `kadrill mcp`, the MCP
// server.

#include <malloc.h>

#include <string>
#include <vector>

#include "platform/memory_advice.h"
#include "tool/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A command runs once and ends: the memory a large export frees between glyphs is kept for
  // the next ones instead of going back to the system and being faulted in again page by page,
  // and the heaps take large pages, so that a large font faults its memory in 2 MiB at a time.
  // The server lives on, so it keeps the allocator's usual habits.
  if (arguments.empty() || arguments.front() != "mcp") {
    constexpr int keptBytes = 512 << 20;
    mallopt(M_TRIM_THRESHOLD, keptBytes);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    kadrill::MemoryAdvice::preferLargePagesForHeaps(std::size_t{240} << 20);
  }
  return kadrill::runCommand(arguments);
}
