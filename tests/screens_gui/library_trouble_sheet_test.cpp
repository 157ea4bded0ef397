// The damaged-files sheet as the user sees it: its empty state, a file's card before and after its
// examination, the buttons, and "Show in File Manager" as a file manager on the session bus sees
// it (a private bus, watched with dbus-monitor).

#include "screens/library_trouble_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../library/test_support.h"
#include "library/font_store.h"
#include "library/library_file.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "platform/json.h"
#include "runtime/manual_scheduler.h"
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
          return readLibraryFile(path);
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

  // One turn paints the cards, the next examines them, the next shows what they now say.
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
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

namespace {

// A private session bus for one test, with dbus-monitor watching it; skipped without the tools.
struct PrivateBus {
  QProcess bus, monitor;
  QByteArray address, seen;
  bool start() {
    if (QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("command -v dbus-daemon && command -v dbus-monitor >/dev/null")}) != 0)
      return false;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    EXPECT_TRUE(bus.waitForStarted(10000));
    while (!address.contains('\n') && bus.waitForReadyRead(10000)) address += bus.readAllStandardOutput();
    address = address.trimmed();
    EXPECT_FALSE(address.isEmpty());
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), QString::fromUtf8(address)});
    EXPECT_TRUE(monitor.waitForStarted(10000));
    // Its own NameLost comes as it asks to become a monitor, not once it is one: it watches the
    // bus only when it has seen a message sent after it started.
    const QString probeName = QStringLiteral("kadrill-monitor-probe");
    {
      QDBusConnection probe = QDBusConnection::connectToBus(QString::fromUtf8(address), probeName);
      EXPECT_TRUE(probe.isConnected());
      const QDBusMessage ready = QDBusMessage::createSignal(QStringLiteral("/org/kadrill/Probe"), QStringLiteral("org.kadrill.Probe"),
                                                            QStringLiteral("MonitorReady"));
      for (int tries = 0; tries < 100 && !seen.contains("member=MonitorReady"); ++tries) {
        probe.send(ready);
        monitor.waitForReadyRead(100);
        seen += monitor.readAllStandardOutput();
      }
    }
    QDBusConnection::disconnectFromBus(probeName);
    EXPECT_TRUE(seen.contains("member=MonitorReady")) << seen.toStdString();
    return true;
  }
  ~PrivateBus() {
    monitor.kill();
    monitor.waitForFinished();
    bus.kill();
    bus.waitForFinished();
  }
};

// Answers ShowItems as a file manager does.
class FakeFileManager final : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("ShowItems")) return false;
    shown += message.arguments().value(0).toStringList();
    connection.send(message.createReply());
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
  QStringList shown;
};

// Waits (without sleeping) until the call's answer has come back and been handled.
void awaitAnswer(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(10000);
  while (!done() && guard.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

// The sheet reads a file when its card comes into view, not every damaged file as it opens.
TEST_F(LibraryTroubleSheetTest, CardsReadTheirFilesWhenTheyComeIntoView) {
  constexpr int count = 24;
  for (int i = 0; i < count; ++i) put("broken-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".json", "{\"name\": ");
  open();
  ASSERT_EQ(store->unreadableFiles().size(), static_cast<std::size_t>(count));
  auto sheet = makeSheet();
  sheet->resize(LibraryTroubleSheet::sheetMinimumWidth, LibraryTroubleSheet::sheetMinimumHeight);
  sheet->show();
  for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
  EXPECT_GT(reads, 0);
  EXPECT_LT(reads, count / 2);
  const std::string last = store->unreadableFiles().back().name;
  EXPECT_EQ(sheet->model().state(last), LibraryTroubleModel::FileState::waiting);

  auto* list = sheet->findChild<QScrollArea*>(QStringLiteral("troubleList"));
  ASSERT_NE(list, nullptr);
  for (int turn = 0; turn < 8 && sheet->model().state(last) == LibraryTroubleModel::FileState::waiting; ++turn) {
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
  }
  EXPECT_EQ(sheet->model().state(last), LibraryTroubleModel::FileState::diagnosed);
  EXPECT_LT(reads, count);
}

// Another file that holds the id of a font of the library (a copy the user made) is listed as the
// copy it is, not as a damaged file: its card names the font, offers no recovery and is never
// examined, and the sheet's title says what it lists.
TEST_F(LibraryTroubleSheetTest, ACopyOfAFontIsListedAsACopyNotAsDamaged) {
  PixelFontDocument font("Small 12", 8, 11, 2);
  const std::string bytes = DocumentFile::encoder().encode(font);
  put(font.id.string() + ".json", bytes);
  put("x-backup.json", bytes);
  open();
  ASSERT_EQ(store->unreadableFiles().size(), 1u);
  auto sheet = makeSheet();
  sheet->show();
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  const QString copyText = QStringLiteral(
      "\u201Cx-backup.json\u201D is another copy of the font \u201C\u2068Small 12\u2069\u201D, not a damaged file. The library keeps "
      "the font in its own file and leaves this copy as it is; move it aside if you no longer need it.");
  QStringList texts = labelTexts(sheet.get());
  EXPECT_TRUE(texts.contains(copyText)) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Copies of fonts")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Damaged files")));
  EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Copies of fonts"));
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(button(sheet.get(), QStringLiteral("recoverButton")), nullptr);
  EXPECT_NE(button(sheet.get(), QStringLiteral("showButton")), nullptr);

  // Beside a damaged file, both are named.
  put("truncated.json", "{\"name\": ");
  sheet.reset();
  open();
  sheet = makeSheet();
  sheet->show();
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  texts = labelTexts(sheet.get());
  EXPECT_TRUE(texts.contains(QStringLiteral("Damaged files and copies")));
  EXPECT_TRUE(texts.contains(copyText));
  EXPECT_EQ(reads, 1);  // the damaged file alone is examined

  // Moved aside, the copy leaves the list.
  QPushButton* aside =
      sheet->findChild<QWidget*>(QStringLiteral("troubleCard:x-backup.json"))->findChild<QPushButton*>(QStringLiteral("moveAsideButton"));
  ASSERT_NE(aside, nullptr);
  QTest::mouseClick(aside, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(store->unreadableFiles().size(), 1u);
  EXPECT_EQ(store->unreadableFiles().front().name, "truncated.json");
  EXPECT_TRUE(labelTexts(sheet.get()).contains(QStringLiteral("Damaged files")));
}

// A file that cannot be moved aside stays listed, and its card says why.
TEST_F(LibraryTroubleSheetTest, AMoveAsideThatFailsSaysWhyInTheCard) {
  put("stuck.json", "{\"name\": ");
  put("stuck.json.damaged", "earlier");
  for (int counter = 2; counter <= 99; ++counter) put("stuck.json.damaged-" + std::to_string(counter), "earlier");
  open();
  auto sheet = makeSheet();
  sheet->show();
  QApplication::processEvents();
  QApplication::processEvents();
  QPushButton* aside = button(sheet.get(), QStringLiteral("moveAsideButton"));
  ASSERT_NE(aside, nullptr);
  aside->click();
  QApplication::processEvents();
  ASSERT_EQ(store->unreadableFiles().size(), 1u);
  EXPECT_TRUE(fs::exists(library() / "stuck.json"));
  const QStringList texts = labelTexts(sheet.get());
  EXPECT_TRUE(
      texts.contains(QStringLiteral("Could not be moved: every name for a set-aside copy (\u201C.damaged\u201D to "
                                    "\u201C.damaged-99\u201D) is taken.")))
      << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_NE(button(sheet.get(), QStringLiteral("moveAsideButton")), nullptr);  // it can be tried again
}

TEST(ShowInFileManager, AskTheFileManagerOnTheSessionBusToShowTheFile) {
  PrivateBus bus;
  if (!bus.start()) GTEST_SKIP() << "dbus-daemon and dbus-monitor are needed (Debian: dbus, dbus-bin)";
  QByteArray& seen = bus.seen;

  const fs::path file = "/tmp/Kadrill Fonts/a b.json";
  {
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("kadrill-reveal-test"));
    ASSERT_TRUE(connection.isConnected());
    showInFileManager(file, connection, [](const QUrl&) {});
    QApplication::processEvents();
  }
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toUtf8();
  // The event loop may have read the monitor's lines into its buffer already: take those first,
  // then wait for more.
  seen += bus.monitor.readAllStandardOutput();
  while (!(seen.contains("member=ShowItems") && seen.contains(uri)) && bus.monitor.waitForReadyRead(10000))
    seen += bus.monitor.readAllStandardOutput();
  EXPECT_TRUE(seen.contains("destination=org.freedesktop.FileManager1 serial=")) << seen.toStdString();
  EXPECT_TRUE(seen.contains("path=/org/freedesktop/FileManager1; interface=org.freedesktop.FileManager1; member=ShowItems"))
      << seen.toStdString();
  EXPECT_TRUE(seen.contains("string \"" + uri + "\"")) << seen.toStdString();
  QDBusConnection::disconnectFromBus(QStringLiteral("kadrill-reveal-test"));
}

// A queued call is no shown file: without a file manager to answer, or without a bus, the folder
// opens instead; with one, nothing else opens.
TEST(ShowInFileManager, WithoutAFileManagerTheFolderOpensInstead) {
  PrivateBus bus;
  if (!bus.start()) GTEST_SKIP() << "dbus-daemon and dbus-monitor are needed (Debian: dbus, dbus-bin)";
  const fs::path file = "/tmp/Kadrill Fonts/a b.json";
  const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/Kadrill Fonts"));
  QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("kadrill-reveal-none"));
  ASSERT_TRUE(connection.isConnected());

  std::vector<QUrl> opened;
  bool answered = false;
  showInFileManager(file, connection, [&](const QUrl& url) {
    opened.push_back(url);
    answered = true;
  });
  awaitAnswer([&] { return answered; });
  EXPECT_EQ(opened, std::vector<QUrl>{folder});

  // A file manager on the bus shows the file; the folder is not opened as well.
  QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(bus.address), QStringLiteral("kadrill-file-manager"));
  FakeFileManager manager;
  ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  opened.clear();
  showInFileManager(file, connection, [&](const QUrl& url) { opened.push_back(url); });
  awaitAnswer([&] { return !manager.shown.isEmpty(); });
  // The caller's messages arrive in order: once a later round trip has come back, so has the
  // answer to ShowItems, and its handler runs with the next events.
  connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)});
  EXPECT_TRUE(opened.empty());
  service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  QDBusConnection::disconnectFromBus(QStringLiteral("kadrill-file-manager"));
  QDBusConnection::disconnectFromBus(QStringLiteral("kadrill-reveal-none"));

  // No bus at all.
  opened.clear();
  showInFileManager(file, QDBusConnection(QStringLiteral("kadrill-no-bus")), [&](const QUrl& url) { opened.push_back(url); });
  EXPECT_EQ(opened, std::vector<QUrl>{folder});
}
