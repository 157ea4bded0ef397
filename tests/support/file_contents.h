#pragma once
// A whole file read as bytes or as text; empty when it cannot be opened.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codec.h"

namespace kadrill::test_support {

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Bytes fileBytes(const std::filesystem::path& path) {
  const std::string text = fileText(path);
  return Bytes(text.begin(), text.end());
}

}  // namespace kadrill::test_support
