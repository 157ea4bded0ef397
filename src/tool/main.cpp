// kadrill: the command-line tool and MCP server. Its commands are not built yet.
#include <cstdio>

int main() {
  std::fputs("kadrill: no commands are built yet.\n", stderr);
  return 64;
}
