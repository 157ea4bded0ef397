#pragma once
// Shifts and arithmetic that stay defined for any input: a shift by 64 or more gives 0, and
// coordinates that come from outside saturate instead of overflowing.

#include <cstdint>
#include <limits>

namespace kadrill::Bits {

constexpr std::uint64_t shiftLeft(std::uint64_t value, std::int64_t by) {
  if (by <= -64 || by >= 64) return 0;
  return by >= 0 ? value << by : value >> -by;
}
constexpr std::uint64_t shiftRight(std::uint64_t value, std::int64_t by) {
  if (by <= -64 || by >= 64) return 0;
  return by >= 0 ? value >> by : value << -by;
}
// The mask of the lowest `count` bits: 0 for count <= 0, all ones for count >= 64.
constexpr std::uint64_t lowMask(std::int64_t count) {
  if (count <= 0) return 0;
  if (count >= 64) return ~std::uint64_t{0};
  return (std::uint64_t{1} << count) - 1;
}
constexpr std::uint64_t bit(std::int64_t index) { return shiftLeft(1, index); }

}  // namespace kadrill::Bits

namespace kadrill::Saturating {

constexpr std::int64_t add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}
constexpr std::int64_t sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}
constexpr std::int64_t mul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return out;
}
constexpr std::int64_t neg(std::int64_t a) { return sub(0, a); }
// Clamps a value into [lo, hi].
constexpr std::int64_t clamp(std::int64_t value, std::int64_t lo, std::int64_t hi) { return value < lo ? lo : (value > hi ? hi : value); }
// A double to an integer: NaN gives 0, values beyond the range give its ends.
inline std::int64_t fromDouble(double value) {
  if (value != value) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace kadrill::Saturating
