#include "platform/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace kadrill::MemoryAdvice {

void preferLargePages(const void* buffer, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t block = std::uintptr_t{2} << 20;
  if (bytes < 2 * block) return;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t first = (start + block - 1) & ~(block - 1);
  const std::uintptr_t end = (start + bytes) & ~(block - 1);
  if (end <= first) return;
  // Advice only: a kernel without transparent large pages refuses it, and nothing changes.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)bytes;
#endif
}

}  // namespace kadrill::MemoryAdvice
