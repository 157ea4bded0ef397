#include "platform/fontconfig_registrar.h"

#include <fontconfig/fontconfig.h>

namespace kadrill {

RegistrationResult FontconfigRegistrar::registerFont(const std::filesystem::path& file) {
  // Every face and named instance of the file; only the count matters, so no set is filled.
  const unsigned int allFaces = static_cast<unsigned int>(-1);
  const unsigned int faces = FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), allFaces, nullptr, nullptr, nullptr);
  return faces > 0 ? RegistrationResult::success() : RegistrationResult::failure();
}

void FontconfigRegistrar::unregisterFont(const std::filesystem::path&) {
  // Nothing to undo in fontconfig: deleting the file takes it out of the next scan.
}

}  // namespace kadrill
