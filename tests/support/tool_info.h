#pragma once
// What `kadrill info` prints for a file, standard error included; a run that fails gives its exit
// status before what it printed. The test target defines KADRILL_TOOL_BINARY.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kadrill::test_support {

inline std::string toolInfo(const std::filesystem::path& file) {
  const std::string command = std::string(KADRILL_TOOL_BINARY) + " info '" + file.string() + "' 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::array<char, 4096> buffer{};
  for (std::size_t read; (read = ::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), read);
  const int status = ::pclose(pipe);
  return status == 0 ? output : "exit " + std::to_string(status) + ": " + output;
}

}  // namespace kadrill::test_support
