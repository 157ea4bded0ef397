#pragma once
// Advice to the kernel about memory that is about to be filled. Fresh memory is mapped page by
// page as it is first touched, and on a virtual machine each such fault can cost tens of
// microseconds: filling tens of megabytes in 4 KiB pages then takes longer than the work itself.
// Backed by 2 MiB pages where the kernel offers them on request, the same memory faults a few
// dozen times.

#include <cstddef>

namespace kadrill::MemoryAdvice {

// Asks for large pages over the whole 2 MiB blocks inside the buffer; buffers below a few
// megabytes and systems without large pages are left as they are. Never fails.
void preferLargePages(const void* buffer, std::size_t bytes);

// For a process that runs one command and ends: the allocator's heaps take large pages. The
// main heap is grown by `reserve` bytes at once and advised (address space only: pages are
// still mapped as they are touched), and every thread that calls `preferLargePagesForThisThread`
// afterwards has its own heap advised as well. The allocator must keep freed memory rather than
// hand it back (a trim threshold above `reserve` plus its top pad). Never fails.
void preferLargePagesForHeaps(std::size_t reserve);
void preferLargePagesForThisThread();

// Hands the memory the allocator holds free, in every thread's heap, back to the system. Work
// done on a pool of threads (decoding a library of large fonts) leaves its freed temporaries
// scattered through the threads' heaps, where the allocator keeps them resident for good; a
// process that lives on calls this when such work is done. Takes a few milliseconds per hundred
// megabytes of heap, so it belongs on a background thread. Does nothing in a process whose heaps
// prefer large pages (see above), which keeps its freed memory on purpose. Never fails.
void releaseFreedMemory();
// The same after work that read or wrote `bytes` of text: only when that was several megabytes,
// enough to have left much behind. Smaller work is not worth a trim, which holds each heap's lock
// (the main thread's too) while it walks it.
void releaseFreedMemoryAfter(std::size_t bytes);

}  // namespace kadrill::MemoryAdvice
