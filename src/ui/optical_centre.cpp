/*
 * Works out how far to lift a symbol when drawing it, from a small table of extra lifts looked up
 * by name.
 */
#include "ui/optical_centre.h"

namespace kadrill::OpticalCentre {
namespace {

struct Nudge {
  std::string_view systemName;
  double extra;
};

constexpr Nudge nudgeTable[] = {
    {"square.and.arrow.down", 1.12},
    {"square.and.arrow.up", 0.62},
    {"square.and.pencil", 0.62},
};

}  // namespace

double nudge(std::string_view systemName) {
  for (const Nudge& entry : nudgeTable) {
    if (entry.systemName == systemName) return entry.extra;
  }
  return 0;
}

// Negative y is up: an extra of 0.62 with a unit of 2 gives -3.24.
QPointF offset(std::string_view systemName, double unit) { return {0, -(nudge(systemName) + 1) * unit}; }

}  // namespace kadrill::OpticalCentre
