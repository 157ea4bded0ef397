#pragma once
// The sentence the library window shows when a font could not be saved.

#include <exception>
#include <string>

namespace kadrill {

// Chosen in this order: a value the JSON form cannot hold; a disk or quota that is full; no
// permission to write; a read-only file system; otherwise the error's own description.
std::string saveFailureMessage(const std::exception& error);

}  // namespace kadrill
