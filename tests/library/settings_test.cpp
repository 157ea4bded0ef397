/*
 * Tests how Settings reads stored values as Booleans and texts, keeps them in an INI file and
 * announces changes. Each Settings owns the storage handed to its constructor, either in memory or
 * backed by a file. Reading without a default gives nullopt both for an absent key and for a value
 * that is no Boolean. A write is compared with what is stored, and the changed signal is expected
 * only when the two differ in meaning.
 */
#include "library/settings.h"

#include <gtest/gtest.h>

#include <QString>
#include <fstream>
#include <vector>

#include "test_support.h"

using namespace kadrill;

namespace {

// Returned through a pointer because a QObject can be neither copied nor moved; each call starts
// with empty storage.
std::unique_ptr<Settings> inMemory() { return std::make_unique<Settings>(std::make_unique<MemorySettingsStorage>()); }

TEST(SettingsTest, BooleansStoredAsTextOrNumbersReadAsBooleans) {
  struct Case {
    QVariant stored;
    std::optional<bool> expected;
  };
  // Letter case does not matter, but spaces are not trimmed and "on" is no Boolean. Numbers count
  // only as 0 or 1, whether stored as numbers or as text. A list holding just "true" is refused,
  // although QVariant could turn it into a string.
  const std::vector<Case> cases = {
      {QVariant(true), true},
      {QVariant(false), false},
      {QVariant(QStringLiteral("true")), true},
      {QVariant(QStringLiteral("false")), false},
      {QVariant(QStringLiteral("1")), true},
      {QVariant(QStringLiteral("0")), false},
      {QVariant(QStringLiteral("YES")), true},
      {QVariant(QStringLiteral("NO")), false},
      {QVariant(QStringLiteral("yes")), true},
      {QVariant(QStringLiteral("False")), false},
      {QVariant(1), true},
      {QVariant(0), false},
      {QVariant(2), std::nullopt},
      {QVariant(QStringLiteral("2")), std::nullopt},
      {QVariant(QStringLiteral("")), std::nullopt},
      {QVariant(QStringLiteral("on")), std::nullopt},
      {QVariant(QStringLiteral(" true")), std::nullopt},
      {QVariant(QStringList{QStringLiteral("true")}), std::nullopt},
      {QVariant(), std::nullopt},
  };
  auto settings = inMemory();
  for (const auto& c : cases) {
    settings->setValue(SettingsKey::cloudSyncEnabled, c.stored);
    EXPECT_EQ(settings->boolValue(SettingsKey::cloudSyncEnabled), c.expected) << c.stored.toString().toStdString();
  }
  // The sync switch reads anything that is no Boolean as on.
  settings->setString(SettingsKey::cloudSyncEnabled, QStringLiteral("maybe"));
  EXPECT_TRUE(settings->boolValue(SettingsKey::cloudSyncEnabled, true));
}

TEST(SettingsTest, AnIniFileWrittenByHandReadsBooleansAndTextsAndKeepsWhatIsWritten) {
  test_support::TemporaryFolder folder;
  const auto file = folder.path() / "settings.conf";
  // The unnamed stream closes at the end of this statement, so the text is in the file before the
  // storage opens it. QSettings finds keys of the General section under their plain names, without
  // a prefix.
  std::ofstream(file) << "[General]\ncloudSyncEnabled=NO\neditorLineSlopes=1\neditorPathFills=true\nspacingWords=Hamburgefonts minimum\n";
  {
    // The inner scope destroys this object and its storage before the file is opened again, so the
    // values checked at the end have outlived the object that wrote them.
    Settings settings(std::make_unique<QSettingsStorage>(QString::fromStdString(file.string())));
    EXPECT_EQ(settings.boolValue(SettingsKey::cloudSyncEnabled), false);
    EXPECT_EQ(settings.boolValue(SettingsKey::editorLineSlopes), true);
    EXPECT_EQ(settings.boolValue(SettingsKey::editorPathFills), true);
    EXPECT_EQ(settings.boolValue(SettingsKey::editorProofStrip), std::nullopt);
    EXPECT_EQ(settings.stringValue(SettingsKey::spacingWords), QStringLiteral("Hamburgefonts minimum"));
    EXPECT_EQ(settings.stringValue(SettingsKey::spacingControl, QStringLiteral("n")), QStringLiteral("n"));
    settings.setBool(SettingsKey::cloudSyncEnabled, true);
    settings.setString(SettingsKey::libraryLayout, QStringLiteral("list"));
  }
  Settings reopened(std::make_unique<QSettingsStorage>(QString::fromStdString(file.string())));
  EXPECT_EQ(reopened.boolValue(SettingsKey::cloudSyncEnabled), true);
  EXPECT_EQ(reopened.stringValue(SettingsKey::libraryLayout), QStringLiteral("list"));
}

TEST(SettingsTest, ChangeSignalFiresOnceForEachRealChange) {
  test_support::TemporaryFolder folder;
  const auto file = folder.path() / "settings.conf";
  std::ofstream(file) << "[General]\ncloudSyncEnabled=true\neditorProofMode=word\n";
  Settings settings(std::make_unique<QSettingsStorage>(QString::fromStdString(file.string())));
  std::vector<QString> changes;
  // Connected without a receiver object, the lambda runs directly when the signal is emitted, so
  // the list can be checked with no event loop.
  QObject::connect(&settings, &Settings::changed, [&](const QString& key) { changes.push_back(key); });

  settings.setBool(SettingsKey::cloudSyncEnabled, true);  // stored "true": the same value
  settings.setString(SettingsKey::editorProofMode, QStringLiteral("word"));
  EXPECT_TRUE(changes.empty());

  settings.setBool(SettingsKey::cloudSyncEnabled, false);
  settings.setBool(SettingsKey::cloudSyncEnabled, false);
  settings.setString(SettingsKey::editorProofMode, QStringLiteral("spacing"));
  settings.setBool(SettingsKey::editorHideSilhouette, false);  // absent before: a change
  settings.remove(SettingsKey::libraryLayout);                 // absent: nothing
  settings.remove(SettingsKey::editorProofMode);
  // Six calls give four signals: the repeated false and the removal of an absent key add none. The
  // order is compared as well.
  EXPECT_EQ(changes, (std::vector<QString>{SettingsKey::cloudSyncEnabled, SettingsKey::editorProofMode, SettingsKey::editorHideSilhouette,
                                           SettingsKey::editorProofMode}));
  EXPECT_FALSE(settings.contains(SettingsKey::editorProofMode));
}

TEST(SettingsTest, TextAndNumbersFromOneStorageCompareByTheirTextForm) {
  auto settings = inMemory();
  int changes = 0;
  QObject::connect(settings.get(), &Settings::changed, [&](const QString&) { ++changes; });
  settings->setValue(QStringLiteral("number"), QVariant(QStringLiteral("5")));
  // The stored text "5" and the number 5 differ in type but have the same text, so this write is
  // no change.
  settings->setValue(QStringLiteral("number"), QVariant(5));
  settings->setBool(SettingsKey::cloudSyncEnabled, true);
  // "YES" and the stored true differ as text but read as the same Boolean, so nothing is announced
  // here either.
  settings->setString(SettingsKey::cloudSyncEnabled, QStringLiteral("YES"));
  settings->setString(SettingsKey::cloudSyncEnabled, QStringLiteral("maybe"));
  EXPECT_EQ(changes, 3);  // the first write of each key, and "maybe", which no longer reads as true
}

}  // namespace
