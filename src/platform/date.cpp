#include "platform/date.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

namespace kadrill {
namespace {

// The pinned source of the innermost ScopedClock on this thread; empty means the system clock.
thread_local std::function<Date()> pinnedSource;

// Days between 1970-01-01 and the given proleptic Gregorian date (negative before 1970).
// Pure integer arithmetic on 400-year eras, so no time zone or locale can enter.
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);                       // [0, 399]
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);                                      // [0, 146096]
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // March = 0
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

constexpr std::int64_t secondsPerDay = 86400;
// The four-digit years the text form can hold: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z.
constexpr std::int64_t earliestSecond = daysFromCivil(1, 1, 1) * secondsPerDay;
constexpr std::int64_t latestSecond = daysFromCivil(9999, 12, 31) * secondsPerDay + secondsPerDay - 1;

void appendDigits(std::string& out, std::int64_t value, int width) {
  char buffer[8];
  for (int i = width - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(width));
}

// Reads exactly `width` ASCII digits at `pos`; -1 when any of them is not a digit.
int readDigits(std::string_view text, std::size_t pos, std::size_t width) {
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The second the text form writes for a date: whole seconds, rounding down, so
// 1969-12-31T23:59:59.5 stays in 1969. A time the four-digit form cannot hold is written as the
// nearest end of the range, so whatever is written reads back; a NaN (no time at all) is written
// as the epoch.
std::int64_t keptSecond(Date date) {
  const double whole = std::floor(date.secondsSince1970);
  if (std::isnan(whole)) return 0;
  if (whole <= static_cast<double>(earliestSecond)) return earliestSecond;
  if (whole >= static_cast<double>(latestSecond)) return latestSecond;
  return static_cast<std::int64_t>(whole);
}

}  // namespace

Date Clock::now() {
  if (pinnedSource) return pinnedSource();
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return Date{std::chrono::duration<double>(sinceEpoch).count()};
}

Date Clock::stamp() { return ISO8601::kept(now()); }

ScopedClock::ScopedClock(std::function<Date()> source) : previous_(std::exchange(pinnedSource, std::move(source))) {}

ScopedClock::ScopedClock(Date fixed) : ScopedClock(std::function<Date()>([fixed] { return fixed; })) {}

ScopedClock::~ScopedClock() { pinnedSource = std::move(previous_); }

std::string ISO8601::format(Date date) {
  const std::int64_t seconds = keptSecond(date);

  std::int64_t days = seconds / secondsPerDay;
  std::int64_t secondOfDay = seconds % secondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += secondsPerDay;
    days -= 1;
  }
  const Civil civil = civilFromDays(days);

  std::string out;
  out.reserve(20);
  appendDigits(out, civil.year, 4);
  out.push_back('-');
  appendDigits(out, civil.month, 2);
  out.push_back('-');
  appendDigits(out, civil.day, 2);
  out.push_back('T');
  appendDigits(out, secondOfDay / 3600, 2);
  out.push_back(':');
  appendDigits(out, secondOfDay / 60 % 60, 2);
  out.push_back(':');
  appendDigits(out, secondOfDay % 60, 2);
  out.push_back('Z');
  return out;
}

Date ISO8601::kept(Date date) { return Date{static_cast<double>(keptSecond(date))}; }

std::optional<Date> ISO8601::parse(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS followed by Z, ±HH:MM or ±HHMM, and nothing else.
  if (text.size() != 20 && text.size() != 24 && text.size() != 25) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const int year = readDigits(text, 0, 4);
  const int month = readDigits(text, 5, 2);
  const int day = readDigits(text, 8, 2);
  const int hour = readDigits(text, 11, 2);
  const int minute = readDigits(text, 14, 2);
  const int second = readDigits(text, 17, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;

  std::int64_t offsetSeconds = 0;
  const char zone = text[19];
  if (zone == 'Z') {
    if (text.size() != 20) return std::nullopt;
  } else if (zone == '+' || zone == '-') {
    if (text.size() == 20) return std::nullopt;
    std::size_t minutePos = 22;
    if (text.size() == 25) {
      if (text[22] != ':') return std::nullopt;
      minutePos = 23;
    }
    const int offsetHour = readDigits(text, 20, 2);
    const int offsetMinute = readDigits(text, minutePos, 2);
    if (offsetHour < 0 || offsetHour > 23 || offsetMinute < 0 || offsetMinute > 59) return std::nullopt;
    offsetSeconds = (offsetHour * 3600 + offsetMinute * 60) * (zone == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }

  const std::int64_t local =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * secondsPerDay + hour * 3600 + minute * 60 + second;
  // Local time = UTC + offset, so UTC = local - offset.
  return Date{static_cast<double>(local - offsetSeconds)};
}

}  // namespace kadrill
