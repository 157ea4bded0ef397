/*
 * Copies the fills out of a command list.
 */
#include "render/display_list.h"

namespace kadrill {

std::vector<DisplayList::Fill> DisplayList::fills() const {
  std::vector<Fill> result;
  for (const Command& command : commands) {
    // Pushed transforms are skipped too, so paths stay untransformed.
    if (const Fill* fill = std::get_if<Fill>(&command)) result.push_back(*fill);
  }
  return result;
}

}  // namespace kadrill
