#pragma once
// Narrowing of computed values into the fixed-width fields of the sfnt tables. A value that does
// not fit ends the build with FontBuildError::exceedsFileLimits; nothing is ever wrapped.

#include <cstdint>

#include "fontfile/true_type_builder.h"

namespace kadrill::FieldLimits {

// A signed 16-bit field (FWORD, int16).
inline std::int16_t int16(std::int64_t value, FontBuildError::Limit limit) {
  if (value < INT16_MIN || value > INT16_MAX) throw FontBuildError::exceedsFileLimits(std::nullopt, limit, value);
  return static_cast<std::int16_t>(value);
}

// An unsigned 16-bit field (UFWORD, uint16).
inline std::uint16_t uint16(std::int64_t value, FontBuildError::Limit limit) {
  if (value < 0 || value > UINT16_MAX) throw FontBuildError::exceedsFileLimits(std::nullopt, limit, value);
  return static_cast<std::uint16_t>(value);
}

// An unsigned 32-bit field (Offset32, uint32).
inline std::uint32_t uint32(std::int64_t value, FontBuildError::Limit limit) {
  if (value < 0 || value > static_cast<std::int64_t>(UINT32_MAX)) throw FontBuildError::exceedsFileLimits(std::nullopt, limit, value);
  return static_cast<std::uint32_t>(value);
}

}  // namespace kadrill::FieldLimits
