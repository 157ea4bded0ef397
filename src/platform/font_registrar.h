#pragma once
// Making a font file usable by the user's other programs, and taking it back. The test fonts of
// the desktop app go through this seam: the system's form checks the file and relies on its place
// in the user's fonts folder; the app adds its own font database on top; tests give a fake.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace kadrill {

struct RegistrationResult {
  bool registered = false;
  // Why a registration failed, when the registrar can say.
  std::optional<std::string> errorDescription;

  static RegistrationResult success() { return {true, std::nullopt}; }
  static RegistrationResult failure(std::optional<std::string> description = std::nullopt) { return {false, std::move(description)}; }
};

class FontRegistrar {
 public:
  virtual ~FontRegistrar() = default;
  // Called with a complete file already in its final place.
  virtual RegistrationResult registerFont(const std::filesystem::path& file) = 0;
  // Called before the file is deleted; failures are not reported.
  virtual void unregisterFont(const std::filesystem::path& file) = 0;
};

}  // namespace kadrill
