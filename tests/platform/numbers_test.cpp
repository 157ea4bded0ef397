/*
 * Checks number text, integer parsing and bit arithmetic at their limits. expectCLocaleNumbers
 * holds the text expectations and runs twice within one test, first in the starting locale and
 * then with a German one active, so a routine that follows the C library's decimal comma fails
 * only the second time. The integer and bit tests do not touch the locale.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <nlohmann/json.hpp>

#include "../support/german_locale.h"
#include "platform/bits.h"
#include "platform/json.h"

using namespace kadrill;

namespace {

using kadrill::test_support::GermanLocale;

void expectCLocaleNumbers() {
  EXPECT_EQ(Numbers::shortest(1.5), "1.5");
  EXPECT_EQ(Numbers::shortest(0.1), "0.1");
  EXPECT_EQ(Numbers::shortest(2.0), "2");
  EXPECT_EQ(Numbers::format("%g|%.2f|%02X", 1.5, 2.25, 10), "1.5|2.25|0A");
  EXPECT_EQ(Numbers::parseDouble("1.5"), 1.5);
  EXPECT_EQ(Numbers::parseDouble(" -2.5e1"), -25.0);
  EXPECT_EQ(Numbers::parseDouble("0x10"), 16.0);
  EXPECT_FALSE(Numbers::parseDouble("1,5").has_value());
  EXPECT_FALSE(Numbers::parseDouble("").has_value());
  EXPECT_FALSE(Numbers::parseDouble("1.5x").has_value());
  EXPECT_EQ(Json::write(Json::Value(1.5)), "1.5");
  EXPECT_EQ(Json::Reader(Json::parse("[2.5]")).elements()[0].asDouble(), 2.5);
}

}  // namespace

TEST(Numbers, CLocaleTextInAnyProcessLocale) {
  expectCLocaleNumbers();
  GermanLocale german;
  ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is not installed";
  char buffer[16];
  // Without this proof that the switch reached the C library, the second pass could succeed merely
  // because nothing had changed.
  std::snprintf(buffer, sizeof buffer, "%g", 1.5);
  EXPECT_STREQ(buffer, "1,5") << "the German locale should change plain printf";
  expectCLocaleNumbers();
}

TEST(Numbers, ParseIntRangesAndSigns) {
  EXPECT_EQ(Numbers::parseInt("42"), 42);
  EXPECT_EQ(Numbers::parseInt("+7"), 7);
  // The magnitude here is one above INT64_MAX, so reading the digits as a positive int64 and
  // negating afterwards would overflow.
  EXPECT_EQ(Numbers::parseInt("-9223372036854775808"), INT64_MIN);
  EXPECT_FALSE(Numbers::parseInt("9223372036854775808").has_value());
  EXPECT_FALSE(Numbers::parseInt("4 ").has_value());
  EXPECT_FALSE(Numbers::parseInt("").has_value());
  EXPECT_FALSE(Numbers::parseInt("+").has_value());
}

TEST(Bits, ShiftsAndSaturation) {
  EXPECT_EQ(Bits::shiftLeft(1, 63), 1ull << 63);
  // C++ leaves shifting a 64-bit value by 64 or more undefined, so these counts need a defined
  // result of their own.
  EXPECT_EQ(Bits::shiftLeft(1, 64), 0u);
  EXPECT_EQ(Bits::shiftLeft(1, 200), 0u);
  EXPECT_EQ(Bits::shiftRight(~0ull, 64), 0u);
  EXPECT_EQ(Bits::shiftLeft(8, -3), 1u);
  EXPECT_EQ(Bits::lowMask(0), 0u);
  EXPECT_EQ(Bits::lowMask(4), 15u);
  EXPECT_EQ(Bits::lowMask(64), ~0ull);
  EXPECT_EQ(Saturating::add(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(Saturating::add(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(Saturating::sub(INT64_MIN, 1), INT64_MIN);
  EXPECT_EQ(Saturating::neg(INT64_MIN), INT64_MAX);
  EXPECT_EQ(Saturating::mul(INT64_MAX, -2), INT64_MIN);
  EXPECT_EQ(Saturating::fromDouble(std::nan("")), 0);
  EXPECT_EQ(Saturating::fromDouble(1e300), INT64_MAX);
}
