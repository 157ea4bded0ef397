#pragma once
// The system's form of registering a test font on Linux. A file placed in the user's fonts folder
// is found by every fontconfig client that starts afterwards, and by running ones when they look
// again, so registering only has to make sure fontconfig can read a face from the file, and
// unregistering is the deletion of the file that follows. The desktop app adds its own font
// database on top of this (a registrar of its own that calls this one first).

#include "platform/font_registrar.h"

namespace kadrill {

class FontconfigRegistrar final : public FontRegistrar {
 public:
  // Fails without a description when fontconfig finds no face in the file.
  RegistrationResult registerFont(const std::filesystem::path& file) override;
  void unregisterFont(const std::filesystem::path& file) override;
};

}  // namespace kadrill
