// The damaged-files sheet as the user sees it: its empty state, a file's card before and after its
// examination, the buttons, and "Show in File Manager" as a file manager on the session bus sees
// it (a private bus, watched with dbus-monitor).

#include "screens/library_trouble_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../library/test_support.h"
#include "library/manual_scheduler.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "platform/json.h"
#include "ui/form_kit.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

class LibraryTroubleSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(library()); }
  fs::path library() const { return folder.path() / "KadrillFonts"; }
  void put(const std::string& name, const std::string& bytes) { std::ofstream(library() / name, std::ios::binary) << bytes; }
  void open() { store = std::make_unique<FontStore>(library(), false, scheduler, settings); }
  std::unique_ptr<LibraryTroubleSheet> makeSheet() {
    auto model = std::make_unique<LibraryTroubleModel>(
        *store, [this](const PixelFontDocument& document) { recovered.push_back(document.name); },
        [this](const fs::path& path) {
          ++reads;
          return FontStore::readLibraryFile(path);
        },
        [](const fs::path&) {});
    return std::make_unique<LibraryTroubleSheet>(std::move(model), [this] { ++done; });
  }
  static QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
      if (label->isVisibleTo(root)) texts << label->text();
    return texts;
  }
  static QPushButton* button(QWidget* root, const QString& name) {
    for (QPushButton* candidate : root->findChildren<QPushButton*>(name))
      if (!candidate->parent() || candidate->isVisibleTo(root)) return candidate;
    return nullptr;
  }

  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  int reads = 0;
  int done = 0;
  std::vector<std::string> recovered;
};

}  // namespace

TEST_F(LibraryTroubleSheetTest, AnEmptyListShowsOnlyTheEmptyState) {
  open();
  auto sheet = makeSheet();
  sheet->show();
  const QStringList texts = labelTexts(sheet.get());
  EXPECT_TRUE(texts.contains(QStringLiteral("Damaged files")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Nothing damaged")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Every file in your library reads fine.")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Nothing was deleted. These files are still on this device, exactly as they were.")));
  EXPECT_GE(sheet->minimumWidth(), 520);
  EXPECT_GE(sheet->minimumHeight(), 420);
  button(sheet.get(), QStringLiteral("doneButton"))->click();
  EXPECT_EQ(done, 1);
}

TEST_F(LibraryTroubleSheetTest, ACardLooksFirstThenSaysWhatIsLeftAndOffersItsButtons) {
  PixelFontDocument font("Grotesk", 5, 7, 1);
  Json::Value object = Json::parse(DocumentFile::encoder().encode(font));
  object["cornerRadius"] = "round";
  put("grotesk.json", object.dump());
  put("truncated.json", "{\"name\": ");
  open();
  auto sheet = makeSheet();
  sheet->show();

  QStringList texts = labelTexts(sheet.get());
  EXPECT_TRUE(texts.contains(QStringLiteral("Nothing was deleted. These files are still on this device, exactly as they were.")));
  EXPECT_EQ(texts.count(QStringLiteral("Looking at what is left \u2026")), 2);
  EXPECT_TRUE(texts.contains(QStringLiteral("grotesk.json")));
  EXPECT_EQ(button(sheet.get(), QStringLiteral("moveAsideButton")), nullptr);
  EXPECT_EQ(reads, 0);

  QApplication::processEvents();
  QApplication::processEvents();
  texts = labelTexts(sheet.get());
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(texts.count(QStringLiteral("Looking at what is left \u2026")), 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("Grotesk")));  // the salvaged font names its section
  EXPECT_TRUE(
      texts.contains(QStringLiteral("The drawing survived: all 0 glyphs can be read back. One setting could not be read and goes "
                                    "back to its default: corner radius. Recovering adds it to your library as a new font and "
                                    "leaves the damaged file untouched.")));
  EXPECT_EQ(sheet->findChildren<QPushButton*>(QStringLiteral("recoverButton")).size(), 0);  // nothing to recover
  EXPECT_EQ(sheet->findChildren<QPushButton*>(QStringLiteral("showButton")).size(), 2);
  EXPECT_EQ(sheet->findChildren<QPushButton*>(QStringLiteral("showButton"))[0]->text(), QStringLiteral("Show in File Manager"));

  // The technical detail is closed at first and can be selected.
  auto* detail = sheet->findChild<QLabel*>(QStringLiteral("technicalDetail"));
  ASSERT_NE(detail, nullptr);
  EXPECT_FALSE(detail->isVisibleTo(sheet.get()));
  EXPECT_TRUE(detail->textInteractionFlags() & Qt::TextSelectableByMouse);

  // Moving both aside leaves the empty state; nothing is read again.
  sheet->findChildren<QPushButton*>(QStringLiteral("moveAsideButton"))[0]->click();
  QApplication::processEvents();
  ASSERT_EQ(store->unreadableFiles().size(), 1u);
  button(sheet.get(), QStringLiteral("moveAsideButton"))->click();
  QApplication::processEvents();
  EXPECT_TRUE(labelTexts(sheet.get()).contains(QStringLiteral("Nothing damaged")));
  EXPECT_EQ(reads, 2);
}

TEST(ShowInFileManager, AskTheFileManagerOnTheSessionBusToShowTheFile) {
  if (QProcess::execute(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("command -v dbus-daemon && command -v dbus-monitor >/dev/null")}) != 0) {
    GTEST_SKIP() << "dbus-daemon and dbus-monitor are needed (Debian: dbus, dbus-bin)";
  }
  QProcess bus;
  bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  ASSERT_TRUE(bus.waitForStarted(10000));
  QByteArray address;
  while (!address.contains('\n') && bus.waitForReadyRead(10000)) address += bus.readAllStandardOutput();
  address = address.trimmed();
  ASSERT_FALSE(address.isEmpty());

  QProcess monitor;
  monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), QString::fromUtf8(address)});
  ASSERT_TRUE(monitor.waitForStarted(10000));
  QByteArray seen;
  // It reports its own name once it is listening.
  while (!seen.contains("NameLost") && monitor.waitForReadyRead(10000)) seen += monitor.readAllStandardOutput();
  ASSERT_TRUE(seen.contains("NameLost")) << seen.toStdString();

  const fs::path file = "/tmp/Kadrill Fonts/a b.json";
  {
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("kadrill-reveal-test"));
    ASSERT_TRUE(connection.isConnected());
    showInFileManager(file, connection);
    QApplication::processEvents();
  }
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toUtf8();
  while (!(seen.contains("member=ShowItems") && seen.contains(uri)) && monitor.waitForReadyRead(10000))
    seen += monitor.readAllStandardOutput();
  EXPECT_TRUE(seen.contains("destination=org.freedesktop.FileManager1 serial=")) << seen.toStdString();
  EXPECT_TRUE(seen.contains("path=/org/freedesktop/FileManager1; interface=org.freedesktop.FileManager1; member=ShowItems"))
      << seen.toStdString();
  EXPECT_TRUE(seen.contains("string \"" + uri + "\"")) << seen.toStdString();
  QDBusConnection::disconnectFromBus(QStringLiteral("kadrill-reveal-test"));
  monitor.kill();
  monitor.waitForFinished();
  bus.kill();
  bus.waitForFinished();
}
