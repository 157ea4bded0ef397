#pragma once
// How the tests start Debian's Chromium: headless, without a sandbox or GPU, without network
// chatter, extensions or first-run pages, on a profile of the test's own. Callers add their
// own switches and the page to open.

#include <filesystem>
#include <string>
#include <vector>

namespace kadrill::test_support {

inline const std::string chromiumPath = "/usr/bin/chromium";

inline std::vector<std::string> headlessChromium(const std::filesystem::path& profile) {
  return {chromiumPath,
          "--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--disable-default-apps",
          "--disable-extensions",
          "--no-first-run",
          "--no-default-browser-check",
          "--user-data-dir=" + profile.string()};
}

}  // namespace kadrill::test_support
