#pragma once
// Sets a German process locale ("1,5") for a test's scope, to prove that no number text follows
// the process locale. active() is false when the machine has no such locale.

#include <clocale>
#include <string>

namespace kadrill::test_support {

class GermanLocale {
 public:
  GermanLocale() {
    previous_ = std::setlocale(LC_ALL, nullptr);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace kadrill::test_support
