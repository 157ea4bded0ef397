#pragma once
// Number text that no process locale can change: the desktop app sets the user's locale, and
// "1,5" must never reach a file or a message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kadrill::Numbers {

// Shortest text that reads back to the same double ("0.1", "2", "1e+300"); "nan", "inf", "-inf".
std::string shortest(double value);
// printf-style formatting in the C locale, e.g. format("%02X", 10) or format("%g", 1.5).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Reads a whole text by strtod rules in the C locale (leading white space, sign, decimal or hex
// digits, exponent, "inf", "nan"); nullopt when anything is left over or nothing was read.
std::optional<double> parseDouble(std::string_view text);
// Reads a whole text as a decimal integer with an optional sign; nullopt when it does not fit.
std::optional<std::int64_t> parseInt(std::string_view text);

}  // namespace kadrill::Numbers
