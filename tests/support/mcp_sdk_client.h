#pragma once
// The official MCP TypeScript SDK client of tests/tool/mcp-sdk, installed there with npm on first
// use. `npm ci` empties node_modules before it fills it, so the install runs under a lock on the
// folder: a test that starts meanwhile waits for it instead of seeing half a client.

#include <optional>
#include <string>

#include "../tool/process_runner.h"

namespace kadrill::test_support {

inline const std::string mcpSdkClientFolder = KADRILL_SOURCE_DIR "/tests/tool/mcp-sdk";

// Why the client cannot run on this machine, or nullopt when Node.js and npm are there.
inline std::optional<std::string> mcpSdkClientUnavailable() {
  for (const char* command : {"node", "npm"}) {
    if (kadrill::testing::runProcess({"/bin/sh", "-c", "command -v \"$0\" >/dev/null", command}).status != 0)
      return "npm or node is not installed: the MCP SDK client tests need Node.js and npm (Debian: nodejs, npm)";
  }
  return std::nullopt;
}

// Installs the client unless it is there; status 0 when it is ready.
inline kadrill::testing::ProcessResult installMcpSdkClient() {
  kadrill::testing::ProcessOptions inFolder;
  inFolder.workingDirectory = mcpSdkClientFolder;
  return kadrill::testing::runProcess({"/usr/bin/flock", mcpSdkClientFolder, "/bin/sh", "-c",
                                       "test -f node_modules/@modelcontextprotocol/sdk/package.json || "
                                       "exec npm ci --no-audit --no-fund --loglevel=error"},
                                      inFolder);
}

// Runs one of the client's scripts with Node.js in the client's folder.
inline kadrill::testing::ProcessResult runMcpSdkScript(const std::string& script, const std::string& argument) {
  kadrill::testing::ProcessOptions inFolder;
  inFolder.workingDirectory = mcpSdkClientFolder;
  return kadrill::testing::runProcess({"/bin/sh", "-c", "exec node \"$0\" \"$1\"", script, argument}, inFolder);
}

}  // namespace kadrill::test_support
