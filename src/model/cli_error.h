#pragma once
// The error that carries the whole sentence the user reads. The document reader throws it, and so
// do the tool's commands and MCP tools and the atlas and layered-font builders. Its description
// (what()) is the message itself; it has no code and no cause.

#include <stdexcept>
#include <string>

namespace kadrill {

struct CLIError : std::runtime_error {
  explicit CLIError(const std::string& message) : std::runtime_error(message) {}

  std::string message() const { return what(); }
};

}  // namespace kadrill
