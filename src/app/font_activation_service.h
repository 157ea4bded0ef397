#pragma once
// The application's test-font activation: the screens' activation service on a registrar that
// makes each test font usable in other programs (fontconfig) and in this one too. The app's font
// database is read once at start and never looks at the fonts folder again, so a test font is
// added to it by hand, and taken out again before its file goes.

#include <QObject>
#include <filesystem>
#include <map>
#include <optional>

#include "app/activation_service.h"
#include "platform/fontconfig_registrar.h"
#include "platform/test_font_folders.h"
#include "screens/font_activation.h"

namespace kadrill {

class Scheduler;

// Registers through another registrar first (the system's), then in the app's font database.
class AppFontRegistrar final : public FontRegistrar {
 public:
  explicit AppFontRegistrar(FontRegistrar& system) : system_(system) {}
  ~AppFontRegistrar() override;
  AppFontRegistrar(const AppFontRegistrar&) = delete;
  AppFontRegistrar& operator=(const AppFontRegistrar&) = delete;

  // Fails, and leaves the system's registration undone, when the app's database refuses the file.
  RegistrationResult registerFont(const std::filesystem::path& file) override;
  void unregisterFont(const std::filesystem::path& file) override;

 private:
  FontRegistrar& system_;
  std::map<std::filesystem::path, int> applicationFontIds_;
};

class FontActivationService final : public ActivationService {
 public:
  // The scheduler outlives the service; nullopt folders: the user has no home folder.
  FontActivationService(Scheduler& scheduler, std::optional<TestFontFolders> folders);

  void purgeLeftovers() override { activation_.purgeLeftovers(); }
  void deactivateAll() override { activation_.deactivateAll(); }
  void fontsChanged(const std::vector<PixelFontDocument>& fonts) override { activation_.fontsChanged(fonts); }
  FontActivation* fontActivation() override { return &activation_; }

 private:
  FontconfigRegistrar system_;
  AppFontRegistrar registrar_{system_};
  FontActivation activation_;
};

}  // namespace kadrill
