#pragma once
// Font bytes written to a file of their own in the temporary folder for a consumer to read, and
// removed with the object.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/codec.h"

namespace kadrill::test_support {

class TempFont {
 public:
  explicit TempFont(const Bytes& bytes, const std::string& extension = ".ttf") {
    path_ = std::filesystem::temp_directory_path() /
            ("kadrill-font-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + extension);
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFont() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TempFont(const TempFont&) = delete;
  TempFont& operator=(const TempFont&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace kadrill::test_support
