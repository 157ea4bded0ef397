// The official MCP TypeScript SDK client against `kadrill mcp`: installs the client into
// tests/tool/mcp-sdk with npm when it is not there yet, then runs client.mjs with Node.js.

#include <gtest/gtest.h>

#include <filesystem>

#include "process_runner.h"

namespace kadrill {
namespace {

using testing::ProcessOptions;
using testing::runProcess;

const std::string clientFolder = KADRILL_SOURCE_DIR "/tests/tool/mcp-sdk";

bool hasCommand(const std::string& name) { return runProcess({"/bin/sh", "-c", "command -v \"$0\" >/dev/null", name}).status == 0; }

TEST(MCPSDKClient, ConnectsListsTheToolsAndGetsErrorResults) {
  if (!hasCommand("npm") || !hasCommand("node")) {
    GTEST_SKIP() << "npm or node is not installed: the MCP SDK client test needs Node.js and npm (Debian: nodejs, npm)";
  }
  ProcessOptions inFolder;
  inFolder.workingDirectory = clientFolder;
  if (!std::filesystem::exists(clientFolder + "/node_modules/@modelcontextprotocol/sdk/package.json")) {
    auto install = runProcess({"/bin/sh", "-c", "exec npm ci --no-audit --no-fund --loglevel=error"}, inFolder);
    ASSERT_EQ(install.status, 0) << "npm ci failed:\n" << install.out << install.err;
  }
  auto run = runProcess({"/bin/sh", "-c", "exec node client.mjs \"$0\"", testing::kadrillBinary}, inFolder);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("13 tools"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace kadrill
