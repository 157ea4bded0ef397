#include "platform/date_text.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace kadrill::DateText {

std::string mediumDateShortTime(Date date, const std::string& locale, const std::string& zone) {
  const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(locale.c_str());
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, where));
  if (!format) return {};
  if (!zone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  icu::UnicodeString text;
  // ICU counts milliseconds since 1970.
  format->format(date.secondsSince1970 * 1000.0, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace kadrill::DateText
