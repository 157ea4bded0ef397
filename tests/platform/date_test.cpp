#include "platform/date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace kadrill;

namespace {

struct Moment {
  const char* text;
  double seconds;
};

// Leap days, the century rules, both sides of 1970 and both ends of the four-digit range.
const Moment moments[] = {
    {"1970-01-01T00:00:00Z", 0},
    {"2026-12-12T18:19:27Z", 1797099567},
    {"2000-02-29T00:00:00Z", 951782400},
    {"1900-03-01T00:00:00Z", -2203891200},
    {"1969-07-20T20:17:40Z", -14182940},
    {"1969-12-31T23:59:59Z", -1},
    {"1600-02-29T12:00:00Z", -11670955200},
    {"2100-02-28T23:59:59Z", 4107542399},
    {"0001-01-01T00:00:00Z", -62135596800},
    {"9999-12-31T23:59:59Z", 253402300799},
};

}  // namespace

TEST(ISO8601, FormatsAndParsesKnownMoments) {
  for (const auto& m : moments) {
    EXPECT_EQ(ISO8601::format(Date{m.seconds}), m.text);
    auto parsed = ISO8601::parse(m.text);
    ASSERT_TRUE(parsed) << m.text;
    EXPECT_EQ(parsed->secondsSince1970, m.seconds) << m.text;
  }
}

TEST(ISO8601, FormatDropsTheFractionRoundingDown) {
  EXPECT_EQ(ISO8601::format(Date{1797099567.999}), "2026-12-12T18:19:27Z");
  EXPECT_EQ(ISO8601::format(Date{0.5}), "1970-01-01T00:00:00Z");
  EXPECT_EQ(ISO8601::format(Date{-0.5}), "1969-12-31T23:59:59Z");
  EXPECT_EQ(ISO8601::format(Date{-86400.25}), "1969-12-30T23:59:59Z");
}

TEST(ISO8601, FormatKeepsTimesOutsideFourDigitYearsReadable) {
  EXPECT_EQ(ISO8601::format(Date{-1e13}), "0001-01-01T00:00:00Z");
  EXPECT_EQ(ISO8601::format(Date{1e13}), "9999-12-31T23:59:59Z");
  EXPECT_EQ(ISO8601::format(Date{std::numeric_limits<double>::infinity()}), "9999-12-31T23:59:59Z");
  EXPECT_EQ(ISO8601::format(Date{-std::numeric_limits<double>::infinity()}), "0001-01-01T00:00:00Z");
  EXPECT_EQ(ISO8601::format(Date{std::nan("")}), "1970-01-01T00:00:00Z");
}

TEST(ISO8601, EveryWrittenTextReadsBackToTheWholeSecond) {
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> anyTime(-62135596800.0, 253402300799.0);
  for (int i = 0; i < 20000; ++i) {
    const double t = anyTime(generator);
    auto back = ISO8601::parse(ISO8601::format(Date{t}));
    ASSERT_TRUE(back) << ISO8601::format(Date{t});
    EXPECT_EQ(back->secondsSince1970, std::floor(t));
    EXPECT_EQ(ISO8601::kept(Date{t}), *back);
  }
  // Past the four-digit years, and no time at all, as format writes them.
  for (const double t : {-1e12, 1e12, std::nan("")}) EXPECT_EQ(ISO8601::kept(Date{t}), ISO8601::parse(ISO8601::format(Date{t})));
}

// A document's stamp is what its file will say: a date stamped finer would look newer than the
// same state read back.
TEST(Clock, StampsKeepTheWholeSecondTheFilesKeep) {
  ScopedClock pinned(Date{1797099567.999});
  EXPECT_EQ(Clock::now(), Date{1797099567.999});
  EXPECT_EQ(Clock::stamp(), Date{1797099567});
}

TEST(ISO8601, ParseAppliesOffsets) {
  const struct {
    const char* text;
    const char* utc;
  } cases[] = {
      {"2025-03-01T10:30:00+01:00", "2025-03-01T09:30:00Z"}, {"2025-03-01T10:30:00+0100", "2025-03-01T09:30:00Z"},
      {"2025-03-01T00:30:00+01:00", "2025-02-28T23:30:00Z"}, {"2024-02-29T20:00:00-05:30", "2024-03-01T01:30:00Z"},
      {"2024-12-31T23:59:59-0001", "2025-01-01T00:00:59Z"},  {"2025-03-01T09:30:00+00:00", "2025-03-01T09:30:00Z"},
      {"2025-03-01T09:30:00-00:00", "2025-03-01T09:30:00Z"}, {"2025-03-01T09:30:00+23:59", "2025-02-28T09:31:00Z"},
  };
  for (const auto& c : cases) {
    auto parsed = ISO8601::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(ISO8601::format(*parsed), c.utc) << c.text;
  }
}

TEST(ISO8601, ParseRefusesEverythingElse) {
  for (const char* text : {
           "",
           "2025-03-01",
           "2025-03-01T09:30:00",       // no zone
           "2025-03-01T09:30Z",         // no seconds
           "2025-03-01T09:30:00.5Z",    // fraction
           "2025-03-01T09:30:00.000Z",  // fraction
           "2025-03-01T09:30:00Zx",     // trailing text
           "2025-03-01T09:30:00Z ",     // trailing space
           " 2025-03-01T09:30:00Z",     // leading space
           "2025-03-01t09:30:00Z",      // lower-case designators
           "2025-03-01T09:30:00z",
           "2025-03-01 09:30:00Z",        // space for T
           "20250301T093000Z",            // basic format
           "2025-13-01T09:30:00Z",        // month 13
           "2025-00-01T09:30:00Z",        // month 0
           "2025-01-32T09:30:00Z",        // day 32
           "2025-01-00T09:30:00Z",        // day 0
           "2025-02-30T09:30:00Z",        // Feb 30
           "2025-02-29T09:30:00Z",        // not a leap year
           "1900-02-29T09:30:00Z",        // century without a leap day
           "2025-04-31T09:30:00Z",        // April has 30 days
           "2025-03-01T24:00:00Z",        // hour 24
           "2025-03-01T09:60:00Z",        // minute 60
           "2025-03-01T09:30:60Z",        // leap second
           "0000-01-01T00:00:00Z",        // year 0
           "+2025-03-01T09:30:00Z",       // expanded year
           "2025-3-01T09:30:00Z",         // one-digit month
           "2025-03-01T09:30:00+01",      // offset without minutes
           "2025-03-01T09:30:00+1:00",    // one-digit offset hour
           "2025-03-01T09:30:00+24:00",   // offset hour 24
           "2025-03-01T09:30:00+01:60",   // offset minute 60
           "2025-03-01T09:30:00+01-00",   // wrong separator in the offset
           "2025-03-01T09:30:00Z+01:00",  // two zones
           "2025-03-01T09:30:00 +01:00",  // space before the offset
           "2025/03/01T09:30:00Z",        // slashes
           "2025-03-01T09.30.00Z",        // dots
           "2O25-03-01T09:30:00Z",        // letter O for zero
           "2025-03-01T09:30:\xd9\xa1Z",  // an Arabic-Indic digit one in the seconds
           "025-03-01T09:30Z",            // full-width digit two
       }) {
    EXPECT_FALSE(ISO8601::parse(text).has_value()) << text;
  }
}

TEST(Clock, ScopedClocksNestAndUnwindOnTheirOwnThread) {
  const Date outerTime{1797099567};
  const Date innerTime{951782400};
  {
    ScopedClock outer(outerTime);
    EXPECT_EQ(Clock::now(), outerTime);
    {
      double ticks = 0;
      ScopedClock inner([&ticks] { return Date{100 + ticks++}; });
      EXPECT_EQ(Clock::now(), Date{100});
      EXPECT_EQ(Clock::now(), Date{101});
      {
        ScopedClock innermost(innerTime);
        EXPECT_EQ(Clock::now(), innerTime);
      }
      EXPECT_EQ(Clock::now(), Date{102});
    }
    EXPECT_EQ(Clock::now(), outerTime);

    // Another thread is not pinned by this thread's clocks.
    Date seenElsewhere;
    std::thread([&seenElsewhere] { seenElsewhere = Clock::now(); }).join();
    EXPECT_NE(seenElsewhere, outerTime);
  }
  // Unpinned again: the system clock, with its fraction of a second.
  const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double now = Clock::now().secondsSince1970;
  const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}
