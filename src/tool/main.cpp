// kadrill: pixel typefaces without a window. The command line and, as `kadrill mcp`, the MCP
// server.

#include <string>
#include <vector>

#include "tool/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kadrill::runCommand(arguments);
}
