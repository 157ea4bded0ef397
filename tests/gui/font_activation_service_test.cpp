// The application's test fonts: an activated font's family becomes usable in the app's own font
// database and leaves it again when every font is taken back; a file either side refuses is
// registered nowhere.

#include "app/font_activation_service.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application_services.h"
#include "library/settings.h"
#include "model/glyph_art.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

const QString family = QStringLiteral("Kadrill Probe Sans");

PixelFontDocument probeFont() {
  PixelFontDocument font(family.toStdString(), 6, 8, 1);
  font.setGlyph(GlyphArt::parse("##..##\n##..##\n######\n##..##\n##..##", std::nullopt, 6, 8), "H");
  font.setGlyph(GlyphArt::parse("......\n######\n....##\n######\n######", std::nullopt, 6, 8), "a");
  return font;
}

void settle(ManualScheduler& scheduler) {
  scheduler.advance(0);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
}

TEST(FontActivationServiceTest, ActivatedFamilyIsUsableInTheAppUntilEveryFontIsTakenBack) {
  QTemporaryDir data;
  ManualScheduler scheduler;
  FontActivationService service(scheduler, TestFontFolders::under(data.path().toStdString()));
  ASSERT_NE(service.fontActivation(), nullptr);
  FontActivation& activation = *service.fontActivation();
  ASSERT_FALSE(QFontDatabase::families().contains(family));

  const PixelFontDocument font = probeFont();
  activation.toggle(font, {family.toStdString(), false, true, false});
  settle(scheduler);
  ASSERT_EQ(activation.lastError(), std::nullopt);
  ASSERT_TRUE(activation.active().contains(font.id));
  EXPECT_TRUE(QFontDatabase::families().contains(family));
  EXPECT_EQ(QFontInfo(QFont(family)).family(), family);

  service.deactivateAll();
  EXPECT_FALSE(QFontDatabase::families().contains(family));
  EXPECT_NE(QFontInfo(QFont(family)).family(), family);
}

// Stands in for the system's registrar: takes every file, and notes what is given back.
class AcceptingRegistrar final : public FontRegistrar {
 public:
  RegistrationResult registerFont(const fs::path&) override {
    return accepts ? RegistrationResult::success() : RegistrationResult::failure("refused");
  }
  void unregisterFont(const fs::path& file) override { unregistered.push_back(file); }
  bool accepts = true;
  std::vector<fs::path> unregistered;
};

TEST(FontActivationServiceTest, AFileEitherSideRefusesIsRegisteredNowhere) {
  QTemporaryDir data;
  const fs::path notAFont = fs::path(data.path().toStdString()) / "not-a-font.ttf";
  std::ofstream(notAFont) << "plain text, no font tables";
  const int familiesBefore = static_cast<int>(QFontDatabase::families().size());

  AcceptingRegistrar system;
  AppFontRegistrar registrar(system);
  // The app's database refuses what the system took: the system's registration is undone.
  const RegistrationResult refusedHere = registrar.registerFont(notAFont);
  EXPECT_FALSE(refusedHere.registered);
  EXPECT_EQ(system.unregistered, std::vector<fs::path>{notAFont});

  // The system refuses: its reason stands, and the app's database is not asked.
  system.accepts = false;
  system.unregistered.clear();
  const RegistrationResult refusedThere = registrar.registerFont(notAFont);
  EXPECT_FALSE(refusedThere.registered);
  EXPECT_EQ(refusedThere.errorDescription, std::optional<std::string>("refused"));
  EXPECT_TRUE(system.unregistered.empty());
  EXPECT_EQ(static_cast<int>(QFontDatabase::families().size()), familiesBefore);
}

TEST(FontActivationServiceTest, TheApplicationMakesTheRealActivation) {
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  const auto activation = ServiceMakers::standard(scheduler, settings).activation();
  EXPECT_NE(activation->fontActivation(), nullptr);
}

}  // namespace
}  // namespace kadrill
