#pragma once
// What the sync engine's sources share (the engine's work is split by concern: the pass in
// sync_engine.cpp, the order of states, the merge, the deletions and the transport to the folder
// in sync_engine_<concern>.cpp).

#include <cstdint>
#include <exception>
#include <string>

#include "model/pixel_font_document.h"

namespace kadrill {

// The sentence the screens show for a failure of the sync folder.
std::string messageFor(const std::exception_ptr& error);
// The sync area was removed from the folder (emptied, or put back from an old copy).
bool isZoneGone(const std::exception_ptr& error);
// What the sync memory keeps of a state taken from the folder: a fingerprint of every field, its
// date included. It is the same in every run of one build of the program; another build may give
// another, and then a state taken before is only kept as a version once more than needed.
std::uint64_t fingerprintOf(const PixelFontDocument& document);

}  // namespace kadrill
