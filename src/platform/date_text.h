#pragma once
// Dates as the screens show them to the user: the locale's medium date style with its short time
// style ("Dec 13, 2026, 3:15 PM" in American English, "13.12.2026, 15:15" in German), or the time
// of day alone with its seconds.

#include <string>

#include "platform/date.h"

namespace kadrill::DateText {

// The date in the locale (an ICU or POSIX locale name such as "de_DE") and the time zone (an
// Olson name such as "Europe/Berlin"). An empty locale or zone stands for the process's own: the
// user's locale from the environment and the system's time zone.
std::string mediumDateShortTime(Date date, const std::string& locale = {}, const std::string& zone = {});
// The time of day alone in the locale's medium time style, seconds included ("3:15:42 PM",
// "15:15:42"); the locale and zone as above.
std::string mediumTime(Date date, const std::string& locale = {}, const std::string& zone = {});

}  // namespace kadrill::DateText
