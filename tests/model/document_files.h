#pragma once
// Helpers for the document-file tests: a scratch folder and the jq command-line JSON processor,
// which reads written files as an outside consumer would.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "../support/scratch_folder.h"

namespace kadrill::testing {

using test_support::ScratchFolder;

inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline bool haveJq() { return std::system("command -v jq >/dev/null 2>&1") == 0; }

// Runs `jq <options> <filter> <file>` and gives its standard output, or nothing when jq fails.
inline std::optional<std::string> jq(const std::string& options, const std::string& filter, const std::filesystem::path& file) {
  const std::string command = "jq " + options + " " + shellQuoted(filter) + " " + shellQuoted(file.string()) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

}  // namespace kadrill::testing

// jq is a test dependency (Debian package jq); without it the tests that need it are skipped.
#define KADRILL_REQUIRE_JQ() \
  if (!::kadrill::testing::haveJq()) GTEST_SKIP() << "jq is not installed"
