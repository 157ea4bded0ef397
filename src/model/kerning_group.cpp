#include "model/kerning_group.h"

namespace kadrill {

std::string_view kerningSideName(KerningSide side) {
  switch (side) {
    case KerningSide::left:
      return "left";
    case KerningSide::right:
      return "right";
    case KerningSide::both:
      return "both";
  }
  return "both";
}

std::optional<KerningSide> kerningSideNamed(std::string_view name) {
  for (KerningSide side : allKerningSides)
    if (kerningSideName(side) == name) return side;
  return std::nullopt;
}

void KerningGroup::hash(Hasher& hasher) const {
  for (std::uint8_t byte : id.bytes) hasher.combine(byte);
  hashText(hasher, name);
  hashText(hasher, members);
  hashText(hasher, kerningSideName(side));
}

}  // namespace kadrill
