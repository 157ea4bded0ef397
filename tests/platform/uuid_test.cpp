/*
 * Checks Uuid's text and byte forms against each other: random values must survive a trip through
 * string() and parse(), parse() must accept either letter case, and near-miss spellings must yield
 * an empty optional.
 */
#include "platform/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

using namespace kadrill;

TEST(Uuid, RandomIsVersion4WithTheRfcVariantAndRoundTripsAsUpperCaseText) {
  std::set<Uuid> seen;
  for (int i = 0; i < 200; ++i) {
    const Uuid uuid = Uuid::random();
    EXPECT_EQ(uuid.bytes[6] >> 4, 4);
    // The top two bits must be 10, so the byte lies between 0x80 and 0xBF.
    EXPECT_EQ(uuid.bytes[8] >> 6, 2);
    const std::string text = uuid.string();
    // Stops the test on a wrong length, so that reading index 14 below stays in bounds.
    ASSERT_EQ(text.size(), 36u);
    // Eight digits, a hyphen, four digits and a hyphen fill indexes 0 to 13, so index 14 shows the
    // high half of bytes[6].
    EXPECT_EQ(text[14], '4');
    for (char c : text) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << text;
    EXPECT_EQ(Uuid::parse(text), uuid);
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ParseIgnoresLetterCaseAndWritesCanonicalText) {
  const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const auto mixed = Uuid::parse("e621E1f8-C36c-495a-93Fc-0C247a3e6E5f");
  // Must be fatal, since the lines below dereference all three optionals.
  ASSERT_TRUE(upper && lower && mixed);
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(*upper, *mixed);
  EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(upper->bytes[0], 0xE6);
  EXPECT_EQ(upper->bytes[15], 0x5F);
  EXPECT_EQ(UuidHash{}(*upper), UuidHash{}(*lower));
  EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000")->string(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, ParseRefusesEveryOtherForm) {
  // The moved-hyphen case keeps 36 characters and 32 hex digits, so only a check of hyphen
  // positions rejects it.
  for (const char* text : {
           "",
           "E621E1F8C36C495A93FC0C247A3E6E5F",        // no hyphens
           "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",  // braces
           "urn:uuid:E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5",    // one digit short
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",  // one digit long
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",   // not hex
           "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",   // hyphen moved
           "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",   // wrong separator
           " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",  // leading space
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5F ",  // trailing space
           "+621E1F8-C36C-495A-93FC-0C247A3E6E5F",   // sign
       }) {
    EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
  }
}
