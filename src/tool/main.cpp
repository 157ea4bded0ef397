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
    // The heap's large-page block lies below the size from which blocks are mapped on their
    // own, so that it comes from the heap; with the top pad it stays below the size from which
    // a freed top is handed back, so that it stays.
    constexpr int keptBytes = 512 << 20, ownMappingBytes = 256 << 20, topPadBytes = 64 << 20;
    constexpr std::size_t largePageHeapBytes = std::size_t{240} << 20;
    static_assert(largePageHeapBytes < ownMappingBytes && largePageHeapBytes + topPadBytes < keptBytes);
    mallopt(M_TRIM_THRESHOLD, keptBytes);
    mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
    mallopt(M_TOP_PAD, topPadBytes);
    kadrill::MemoryAdvice::preferLargePagesForHeaps(largePageHeapBytes);
  }
  return kadrill::runCommand(arguments);
}
