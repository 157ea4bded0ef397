#pragma once
// A small, allocation-free hasher fed field by field, so value types can hash the way their
// equality compares. The result is stable within one process run, which is all the renderers'
// path caches and the document's hash need.

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace kadrill {

class Hasher {
 public:
  template <typename T>
  requires std::integral<T> || std::is_enum_v<T>
  void combine(T value) { feed(static_cast<std::uint64_t>(value)); }

  std::uint64_t finalize() const { return mix(state_ ^ 0x2545F4914F6CDD1DULL); }

  // Finalising mixer of splitmix64: every input bit reaches every output bit.
  static constexpr std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  void feed(std::uint64_t value) { state_ = mix(state_ + 0x9E3779B97F4A7C15ULL + value); }
  std::uint64_t state_ = 0x243F6A8885A308D3ULL;
};

}  // namespace kadrill
