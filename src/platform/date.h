#pragma once
// Points in time as seconds since 1970 (UTC), their ISO 8601 text, and the clock that model
// setters stamp with. Tests pin the clock with ScopedClock.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kadrill {

struct Date {
  double secondsSince1970 = 0;

  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

namespace Clock {
// The current time: the pinned time of the innermost ScopedClock on this thread, else the system clock.
Date now();
// The current time as a document's date keeps it: whole seconds, as its file and every other
// device read it back. A date stamped finer would look newer than the same state read from a file.
Date stamp();
}  // namespace Clock

// Pins Clock::now() on this thread for its lifetime.
class ScopedClock {
 public:
  explicit ScopedClock(std::function<Date()> source);
  explicit ScopedClock(Date fixed);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::function<Date()> previous_;
};

namespace ISO8601 {
// Whole seconds in UTC: "2026-12-12T18:19:27Z" (the fraction is dropped, rounding down).
std::string format(Date date);
// The date the text form keeps of `date`: what parse(format(date)) gives.
Date kept(Date date);
// Internet date-time: "YYYY-MM-DDTHH:MM:SSZ" or with a "+HH:MM"/"-HH:MM" offset; no fraction.
std::optional<Date> parse(std::string_view text);
}  // namespace ISO8601

}  // namespace kadrill
