#include "platform/memory_advice.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace kadrill::MemoryAdvice {

namespace {

std::atomic<bool> heapsPreferLargePages{false};

// A sanitizer brings its own allocator, which keeps freed blocks in quarantine: the heaps there
// are none of glibc's, and a block reserved and freed would only be poisoned at length.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool glibcHeaps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool glibcHeaps = false;
#else
constexpr bool glibcHeaps = true;
#endif
#else
constexpr bool glibcHeaps = true;
#endif

// glibc gives each further thread's arena a heap of its own, mapped at a multiple of the
// largest size such a heap can reach (64 MiB on 64-bit systems), and grows the heap inside
// that mapping.
constexpr std::uintptr_t threadHeapSize = std::uintptr_t{64} << 20;
constexpr std::size_t threadReserve = std::size_t{32} << 20;

// The advice over the whole 2 MiB blocks of start…start + bytes; by address, so that no
// compiler takes the buffer's (not yet written) contents for read.
void adviseWholeBlocks(std::uintptr_t start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t block = std::uintptr_t{2} << 20;
  if (bytes < 2 * block) return;
  const std::uintptr_t first = (start + block - 1) & ~(block - 1);
  const std::uintptr_t end = (start + bytes) & ~(block - 1);
  if (end <= first) return;
  // Advice only: a kernel without transparent large pages refuses it, and nothing changes.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace

void preferLargePages(const void* buffer, std::size_t bytes) { adviseWholeBlocks(reinterpret_cast<std::uintptr_t>(buffer), bytes); }

void preferLargePagesForHeaps(std::size_t reserve) {
  if (!glibcHeaps) return;
  // The block is freed at once; the heap keeps its pages (and their advice) for what follows.
  void* block = std::malloc(reserve);
  if (!block) return;
  adviseWholeBlocks(reinterpret_cast<std::uintptr_t>(block), reserve);
  std::free(block);
  heapsPreferLargePages.store(true, std::memory_order_relaxed);
}

void preferLargePagesForThisThread() {
  if (!heapsPreferLargePages.load(std::memory_order_relaxed)) return;
  // A thread's heap grows page by page as it is used, and a large page needs a whole 2 MiB
  // block inside the grown part: the heap is grown at once, then advised.
  void* block = std::malloc(threadReserve);
  if (!block) return;
  const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(block) & ~(threadHeapSize - 1);
  std::free(block);
  // Should the thread share the main heap after all, the advice falls on memory that is
  // already advised or not mapped, and changes nothing.
  adviseWholeBlocks(heap, threadHeapSize);
}

void releaseFreedMemory() {
  // A process whose heaps took large pages keeps what it freed for what follows.
  if (glibcHeaps && !heapsPreferLargePages.load(std::memory_order_relaxed)) malloc_trim(0);
}

void releaseFreedMemoryAfter(std::size_t bytes) {
  constexpr std::size_t worthATrim = std::size_t{4} << 20;
  if (bytes >= worthATrim) releaseFreedMemory();
}

}  // namespace kadrill::MemoryAdvice
