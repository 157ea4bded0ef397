/*
 * Turns numbers into text and back independently of the process locale. shortest() and parseInt()
 * use to_chars and from_chars, which know no locale; format() switches the calling thread's locale
 * for the call, and parseDouble() hands the C locale to strtod_l.
 */
#include "platform/numbers.h"

#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace kadrill::Numbers {
namespace {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// Runs f with the C locale as this thread's locale.
template <typename F>
auto withCLocale(F&& f) {
  locale_t previous = uselocale(cLocale());
  // The destructor puts the previous locale back even when f throws, as a failed string allocation
  // would.
  struct Restore {
    locale_t previous;
    ~Restore() { uselocale(previous); }
  } restore{previous};
  return f();
}

}  // namespace

std::string shortest(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(copy, args);
  std::string out = withCLocale([&] {
    char small[256];
    int needed = std::vsnprintf(small, sizeof small, pattern, args);
    if (needed < 0) return std::string();
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
    // needed leaves out the terminator: 300 characters take a buffer of 301, cut back to 300
    // afterwards.
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), pattern, copy);
    big.resize(static_cast<size_t>(needed));
    return big;
  });
  va_end(copy);
  va_end(args);
  return out;
}

std::optional<double> parseDouble(std::string_view text) {
  std::string copy(text);  // strtod needs a terminated string
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  double value = strtod_l(copy.c_str(), &end, cLocale());
  // "1,5" stops at the comma and is refused.
  if (end == copy.c_str() || end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseInt(std::string_view text) {
  // from_chars takes a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace kadrill::Numbers
