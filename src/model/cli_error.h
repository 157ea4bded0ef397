#pragma once
// The error that carries the whole sentence the user reads: the document reader, the tool's
// commands and MCP tools, the atlas and layered-font builders throw it. Its description is the
// message itself; it has no code and no cause.

#include <stdexcept>
#include <string>

namespace kadrill {

class CLIError : public std::runtime_error {
 public:
  explicit CLIError(const std::string& message) : std::runtime_error(message), message(message) {}
  std::string message;
};

}  // namespace kadrill
