#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tool/mcp_server.h"

namespace kadrill {
namespace {

// A failure the server catches is logged with what it was: a standard exception's message, or
// the type of anything else that was thrown.
struct NotAStandardException {};
TEST(MCPServer, ACaughtExceptionIsDescribedByItsMessageOrItsType) {
  const auto described = [](const std::function<void()>& fail) {
    try {
      fail();
    } catch (...) {
      return caughtExceptionText();
    }
    return std::string();
  };
  EXPECT_EQ(described([] { throw std::runtime_error("disk full"); }), "disk full");
  EXPECT_EQ(described([] { throw 42; }), "an exception of type int");
  EXPECT_EQ(described([] { throw NotAStandardException(); }), "an exception of type kadrill::(anonymous namespace)::NotAStandardException");
}

}  // namespace
}  // namespace kadrill
