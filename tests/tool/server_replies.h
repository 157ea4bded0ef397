#pragma once
// A server's standard output read as JSON-RPC messages, one a line.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"

namespace kadrill::testing {

inline std::vector<Json::Value> replies(const std::string& out) {
  std::vector<Json::Value> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(Json::Value::parse(line));
  return lines;
}

}  // namespace kadrill::testing
