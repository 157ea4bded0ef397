#pragma once
// Advice to the kernel about large buffers that are about to be filled once from start to end
// (a parsed document's tape, a written document's text). Fresh memory is mapped page by page as
// it is first touched, and on a virtual machine each such fault can cost tens of microseconds:
// filling tens of megabytes in 4 KiB pages then takes longer than the work itself. Backed by
// 2 MiB pages where the kernel offers them on request, the same buffer faults a few dozen times.

#include <cstddef>

namespace kadrill::MemoryAdvice {

// Asks for large pages over the whole 2 MiB blocks inside the buffer; buffers below a few
// megabytes and systems without large pages are left as they are. Never fails.
void preferLargePages(const void* buffer, std::size_t bytes);

}  // namespace kadrill::MemoryAdvice
