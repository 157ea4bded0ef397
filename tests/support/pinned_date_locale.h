#pragma once
// Pins ICU's default locale to en_US and its default time zone to UTC for the object's life, so
// that dates the code formats read the same on every machine; the previous ones come back after.

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace kadrill::test_support {

class PinnedDateLocale {
 public:
  PinnedDateLocale() : previousLocale_(icu::Locale::getDefault()), previousZone_(icu::TimeZone::createDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  }
  ~PinnedDateLocale() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previousLocale_, status);
    icu::TimeZone::adoptDefault(previousZone_.release());
  }
  PinnedDateLocale(const PinnedDateLocale&) = delete;
  PinnedDateLocale& operator=(const PinnedDateLocale&) = delete;

 private:
  icu::Locale previousLocale_;
  std::unique_ptr<icu::TimeZone> previousZone_;
};

}  // namespace kadrill::test_support
