// The update check reads its feed and says what is newer; without a feed it cannot start.

#include "app/software_updates.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace kadrill {
namespace {

TEST(SoftwareUpdatesTest, WithoutAFeedNoCheckCanStart) {
  SoftwareUpdates updates(QString(), QStringLiteral("1.2.0"));
  EXPECT_FALSE(updates.canCheck());
  bool answered = false;
  updates.check([&](const SoftwareUpdates::Outcome&) { answered = true; });
  EXPECT_FALSE(answered);
}

TEST(SoftwareUpdatesTest, FileFeedsGiveTheirTextsAndWriteNothing) {
  struct Case {
    QByteArray feed;
    QString message;
    bool link;
  };
  const std::vector<Case> cases = {
      {R"({"version": "1.10.0", "url": "https://example.org/kadrill"})",
       QStringLiteral("Kadrill Lab 1.10.0 is available \u2014 you have 1.9.3."), true},
      {R"({"version": "1.9.3", "url": "https://example.org/kadrill"})",
       QStringLiteral("You have the newest version of Kadrill Lab (1.9.3)."), false},
      {R"({"version": "1.2", "url": "https://example.org/kadrill"})", QStringLiteral("You have the newest version of Kadrill Lab (1.9.3)."),
       false},
      {"not json", QStringLiteral("The update feed could not be read: it is not a JSON object."), false},
      {R"({"version": "2.0", "url": "file:///bin/sh"})",
       QStringLiteral("The update feed could not be read: its address is not an https address."), false},
      {R"({"version": "two", "url": "https://example.org"})", QStringLiteral("The update feed could not be read: it names no version."),
       false},
      {QByteArray(70'000, ' '), QStringLiteral("The update feed could not be read: it is larger than 64 KiB."), false},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feed.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.feed);
    file.close();
    SoftwareUpdates updates(QUrl::fromLocalFile(path).toString(), QStringLiteral("1.9.3"));
    ASSERT_TRUE(updates.canCheck());
    std::optional<SoftwareUpdates::Outcome> outcome;
    updates.check([&](const SoftwareUpdates::Outcome& answer) { outcome = answer; });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, c.message) << c.feed.left(60).constData();
    EXPECT_EQ(outcome->url.has_value(), c.link);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("feed.json")});
  }
}

}  // namespace
}  // namespace kadrill
