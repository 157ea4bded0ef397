#include "editor/glyph_underlay.h"

#include <gtest/gtest.h>

#include "library/settings.h"

namespace kadrill {
namespace {

TEST(GlyphUnderlay, LettersAndHiddenMarksLiveInOneJSONTextEach) {
  Settings settings(std::make_unique<MemorySettingsStorage>());
  const Uuid font = *Uuid::parse("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(GlyphUnderlay::key("a", font), "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|a");

  GlyphUnderlay::setHidden(settings, true, "a", font);
  GlyphUnderlay::setLetter(settings, "o", "a", font);
  GlyphUnderlay::setLetter(settings, "H", "/", font);
  EXPECT_EQ(GlyphUnderlay::letter(settings, "a", font), "o");
  EXPECT_EQ(GlyphUnderlay::letter(settings, "/", font), "H");
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));  // setting a letter clears the mark
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlays),
            QString("{\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|/\":\"H\",\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|a\":\"o\"}"));

  // Hidden keys are listed once, in ascending order.
  GlyphUnderlay::setHidden(settings, true, "b", font);
  GlyphUnderlay::setHidden(settings, true, "b", font);
  GlyphUnderlay::setHidden(settings, true, "A", font);
  GlyphUnderlay::setHidden(settings, false, "z", font);
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlaysHidden),
            QString("[\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|A\",\"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9|b\"]"));
  EXPECT_TRUE(GlyphUnderlay::isHidden(settings, "b", font));

  // Removing the letter removes its key and its mark.
  GlyphUnderlay::setLetter(settings, std::nullopt, "b", font);
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "b", font));
  EXPECT_EQ(GlyphUnderlay::letter(settings, "b", font), std::nullopt);
}

TEST(GlyphUnderlay, StoredValuesAreReadStrictly) {
  Settings settings(std::make_unique<MemorySettingsStorage>());
  const Uuid font = Uuid::random();
  const QString key = QString::fromStdString(GlyphUnderlay::key("a", font));
  settings.setString(SettingsKey::glyphUnderlays, "{\"" + key + "\":\"o\",\"x\":1}");
  EXPECT_EQ(GlyphUnderlay::letter(settings, "a", font), std::nullopt);  // one number spoils the map
  GlyphUnderlay::setLetter(settings, "e", "c", font);
  EXPECT_EQ(settings.stringValue(SettingsKey::glyphUnderlays), "{\"" + QString::fromStdString(GlyphUnderlay::key("c", font)) + "\":\"e\"}");

  for (const QString& stored : {QString("not json"), QString("[\"a\"]"), QString("{\"k\":null}")}) {
    settings.setString(SettingsKey::glyphUnderlays, stored);
    EXPECT_EQ(GlyphUnderlay::letter(settings, "c", font), std::nullopt) << stored.toStdString();
  }
  settings.setString(SettingsKey::glyphUnderlaysHidden, "[\"" + key + "\", 3]");
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));
  settings.setValue(SettingsKey::glyphUnderlaysHidden, QVariant(QStringList{key}));  // not a JSON text
  EXPECT_FALSE(GlyphUnderlay::isHidden(settings, "a", font));
}

}  // namespace
}  // namespace kadrill
