#include "platform/date_text.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

namespace kadrill::DateText {
namespace {

// The date in the locale's date style (none: the time alone) and time style.
std::string formatted(Date date, const std::string& locale, const std::string& zone, icu::DateFormat::EStyle dateStyle,
                      icu::DateFormat::EStyle timeStyle) {
  const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(locale.c_str());
  icu::UnicodeString zoneId;
  if (zone.empty()) {
    const std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
    current->getID(zoneId);
  } else {
    zoneId = icu::UnicodeString::fromUTF8(zone);
  }
  // Making a formatter reads the locale's patterns and symbols, which costs as much as formatting
  // a hundred dates: a list of dates makes one per locale, zone and style. Per thread, as one
  // formatter is not to be used by two threads at once; an empty zone is keyed by the process's
  // zone of the moment, which the formatter takes when it is made.
  std::string key = std::to_string(dateStyle) + ' ' + std::to_string(timeStyle) + ' ' + where.getName() + '\n';
  zoneId.toUTF8String(key);
  thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formats;
  std::unique_ptr<icu::DateFormat>& format = formats[key];
  if (!format) {
    format.reset(dateStyle == icu::DateFormat::kNone ? icu::DateFormat::createTimeInstance(timeStyle, where)
                                                     : icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, where));
    if (!format) {
      formats.erase(key);
      return {};
    }
    if (!zone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(zoneId));
  }
  icu::UnicodeString text;
  // ICU counts milliseconds since 1970.
  format->format(date.secondsSince1970 * 1000.0, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace

std::string mediumDateShortTime(Date date, const std::string& locale, const std::string& zone) {
  return formatted(date, locale, zone, icu::DateFormat::kMedium, icu::DateFormat::kShort);
}

std::string mediumTime(Date date, const std::string& locale, const std::string& zone) {
  return formatted(date, locale, zone, icu::DateFormat::kNone, icu::DateFormat::kMedium);
}

}  // namespace kadrill::DateText
