#pragma once
// Runs independent pieces of work on the machine's cores. Used where a build makes thousands of
// glyphs that do not depend on one another; small batches stay on the calling thread, where
// starting threads would cost more than it saves.

#include <cstddef>
#include <functional>

namespace kadrill::Parallel {

// Calls work(i) for every i below count, spread over up to one thread per core. Returns when all
// calls have returned. When calls throw, the exception of the lowest index is rethrown, so the
// outcome is the same as running the indices in order (though later ones may have run).
void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace kadrill::Parallel
