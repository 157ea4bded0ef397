#pragma once
// Whether this test program runs under AddressSanitizer, which GCC and clang announce differently;
// and child processes started without its search for leaks.

#include <cstdlib>
#include <optional>
#include <string>

namespace kadrill {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
#else
inline constexpr bool underAddressSanitizer = false;
#endif

// While it lives, the processes this test starts skip the sanitizer's search for leaks as they end.
// For a test that starts the same command a hundred times over: the search was half such a test's
// time under the sanitizers, and the command run alone in the other tests is searched.
class ChildrenWithoutLeakSearch {
 public:
  ChildrenWithoutLeakSearch() {
    if (const char* options = std::getenv(name)) before_ = options;
    ::setenv(name, (before_.value_or("") + ":detect_leaks=0").c_str(), 1);
  }
  ~ChildrenWithoutLeakSearch() {
    if (before_) {
      ::setenv(name, before_->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ChildrenWithoutLeakSearch(const ChildrenWithoutLeakSearch&) = delete;
  ChildrenWithoutLeakSearch& operator=(const ChildrenWithoutLeakSearch&) = delete;

 private:
  static constexpr const char* name = "ASAN_OPTIONS";
  std::optional<std::string> before_;
};

}  // namespace kadrill
