#pragma once
// Debian's programs that the interop tests run on what we write or read.

#include <string>

namespace kadrill::test_support {

// Turns an X11 PCF font (xfonts-base, xfonts-100dpi, xfonts-unifont) into BDF.
inline const std::string pcf2bdf = "/usr/bin/pcf2bdf";

}  // namespace kadrill::test_support
