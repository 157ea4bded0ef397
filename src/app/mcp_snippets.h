#pragma once
// What the MCP sheet hands the user: the command line that adds the helper to Claude Code and
// the JSON block for other clients. The helper's path is outside input (any folder name), so it
// is quoted for the shell and escaped for JSON: a pasted line must run the helper and nothing else.

#include <QString>

namespace kadrill {

// `claude mcp add kadrill "PATH" mcp` for a path free of " \ $ ` !; otherwise the path in single
// quotes (a ' written as '\''), which no shell expands, history expansion included.
QString mcpCommandLine(const QString& helperPath);
// The eight-line client configuration with the path as a JSON string.
QString mcpJsonConfiguration(const QString& helperPath);
// The helper program beside the application's executable.
QString mcpHelperPath();

}  // namespace kadrill
