// The official MCP TypeScript SDK client against `kadrill mcp`: installs the client into
// tests/tool/mcp-sdk with npm when it is not there yet, then runs client.mjs with Node.js, which
// connects offering each protocol revision the SDK supports, from its oldest to its newest.

#include <gtest/gtest.h>

#include "../support/mcp_sdk_client.h"

namespace kadrill {
namespace {

TEST(MCPSDKClient, ConnectsListsTheToolsAndGetsErrorResults) {
  if (auto missing = test_support::mcpSdkClientUnavailable()) GTEST_SKIP() << *missing;
  auto install = test_support::installMcpSdkClient();
  ASSERT_EQ(install.status, 0) << "npm ci failed:\n" << install.out << install.err;
  auto run = test_support::runMcpSdkScript("client.mjs", testing::kadrillBinary);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("13 tools"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("connected offering "), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace kadrill
