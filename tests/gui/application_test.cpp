// The application object: its services, the main window's show and hide, and every way of
// quitting, which must leave the last edit on disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <memory>

#include "../support/lock_holder.h"
#include "app/app_menus.h"
#include "app/app_settings_window.h"
#include "app/application_services.h"
#include "app/kadrill_lab_app.h"
#include "app/kadrill_lab_main.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "library/font_store.h"
#include "library/save_worker.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

// Records what the application asks of the activation, and whether the library's files held the
// edit when it was told to take the test fonts out.
class FakeActivation final : public ActivationService {
 public:
  explicit FakeActivation(std::vector<std::string>& log) : log_(log) {}
  void purgeLeftovers() override { log_.push_back("purge"); }
  void deactivateAll() override {
    log_.push_back("deactivate");
    if (onDeactivate) onDeactivate();
  }
  void fontsChanged(const std::vector<PixelFontDocument>& fonts) override {
    log_.push_back("fontsChanged " + std::to_string(fonts.size()));
  }
  std::function<void()> onDeactivate;

 private:
  std::vector<std::string>& log_;
};

// Whether some font file of the folder holds the text.
bool folderHolds(const QString& folder, const QString& text) {
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files)) {
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text)) return true;
  }
  return false;
}

ServiceMakers makersFor(const QString& root, Scheduler& scheduler, Settings& settings, std::vector<std::string>& log) {
  ServiceMakers makers;
  const fs::path base = root.toStdString();
  makers.store = [&, base] {
    log.push_back("store");
    return std::make_unique<FontStore>(base / "KadrillFonts", false, scheduler, settings);
  };
  makers.history = [&, base] {
    log.push_back("history");
    return std::make_unique<FontVersionStore>(base / "KadrillVersionen", 300, scheduler);
  };
  makers.activation = [&] {
    log.push_back("activation");
    return std::make_unique<FakeActivation>(log);
  };
  makers.tools = [&] {
    log.push_back("tools");
    return std::make_unique<EditorToolSelection>();
  };
  makers.palette = [&] {
    log.push_back("palette");
    return std::make_unique<CommandPalette>();
  };
  makers.updates = [&] {
    log.push_back("updates");
    return std::make_unique<SoftwareUpdates>(QString(), QStringLiteral("1.0"));
  };
  return makers;
}

QAction* fileItem(const AppMenus& menus, const QString& title) {
  for (QAction* action : menus.fileMenu()->actions())
    if (action->text() == title) return action;
  return nullptr;
}

TEST(ApplicationServicesTest, EachServiceIsMadeOnceInOrderAndLeftoversGoBeforeTheRest) {
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::vector<std::string> log;
  const ApplicationServices services = createServices(makersFor(root.path(), scheduler, settings, log));
  EXPECT_EQ(log, (std::vector<std::string>{"store", "history", "activation", "purge", "tools", "palette", "updates"}));
  EXPECT_EQ(services.tools->tool(), EditorTool::toggle);
  EXPECT_TRUE(services.tools->rotations().empty());
  EXPECT_FALSE(services.palette->isPresented());
  EXPECT_TRUE(services.palette->scopes().empty());
}

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    app = std::make_unique<KadrillLabApp>(createServices(makersFor(root.path(), scheduler, settings, log)), settings, scheduler);
    activation = static_cast<FakeActivation*>(app->services().activation.get());
    log.clear();
  }
  FontStore& store() { return *app->services().store; }
  QString library() const { return root.filePath(QStringLiteral("KadrillFonts")); }

  // A font saved on disk, then renamed 0.2 s before the test quits: its save still waits.
  void editShortlyBeforeQuitting() {
    PixelFontDocument font = store().createFont("Grotesk", 8, 11, 2);
    scheduler.advance(1);
    ASSERT_TRUE(folderHolds(library(), QStringLiteral("Grotesk")));
    font.name = "Grotesk Edited";
    store().update(font);
    scheduler.advance(0.2);
    ASSERT_TRUE(store().hasPendingSave(font.id));
    ASSERT_FALSE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
    activation->onDeactivate = [this] { editOnDiskAtDeactivation = folderHolds(library(), QStringLiteral("Grotesk Edited")); };
  }
  // With the window shown and saves on a thread of their own: a font saved on disk, then renamed
  // "Grotesk Edited" and not saved yet. Gives its file.
  fs::path editAfterASaveOnItsThread() {
    store().setSaveWorker(std::make_unique<ThreadSaveWorker>());
    app->window().show();
    PixelFontDocument font = store().createFont("Grotesk", 8, 11, 2);
    store().flushPendingSaves();
    font.name = "Grotesk Edited";
    store().update(font);
    return fs::path(library().toStdString()) / (font.id.string() + ".json");
  }

  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::vector<std::string> log;
  std::unique_ptr<KadrillLabApp> app;
  FakeActivation* activation = nullptr;
  bool editOnDiskAtDeactivation = false;
};

TEST_F(ApplicationTest, ShowingTheWindowConnectsTheStoresAndTheDelegate) {
  EXPECT_EQ(store().history(), nullptr);
  EXPECT_EQ(app->delegate().store(), nullptr);
  app->window().show();
  EXPECT_EQ(store().history(), app->services().history.get());
  EXPECT_EQ(app->delegate().store(), &store());
  EXPECT_EQ(app->delegate().activation(), activation);
  app->window().hide();
  app->window().show();  // shown again: the same services
  EXPECT_EQ(app->delegate().store(), &store());
  EXPECT_EQ(app->delegate().activation(), activation);
}

TEST_F(ApplicationTest, QuitWritesThePendingSaveBeforeTheTestFontsGo) {
  app->window().show();
  editShortlyBeforeQuitting();
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  EXPECT_TRUE(editOnDiskAtDeactivation);
  EXPECT_TRUE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
  // The session ending asks again; both steps are safe to repeat.
  app->terminate();
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 2);
}

TEST_F(ApplicationTest, ClosingTheWindowWritesThePendingSaveAndQuits) {
  app->window().show();
  editShortlyBeforeQuitting();
  app->window().close();
  EXPECT_TRUE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
  QCoreApplication::processEvents();
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 1);
  EXPECT_TRUE(editOnDiskAtDeactivation);
}

// A font whose file cannot be written (a folder where its file was) exists only in memory: Quit and
// closing the window ask first, and "Cancel" keeps the app running; once the folder is gone, a
// quit writes the font and asks nothing.
TEST_F(ApplicationTest, QuittingAsksWhileAFontExistsOnlyInMemory) {
  app->window().show();
  PixelFontDocument font = store().createFont("Grotesk", 8, 11, 2);
  scheduler.advance(1);
  const fs::path file = fs::path(library().toStdString()) / (font.id.string() + ".json");
  ASSERT_TRUE(fs::exists(file));
  fs::remove(file);
  fs::create_directory(file);
  font.name = "Grotesk Edited";
  store().update(font);
  scheduler.advance(1);
  ASSERT_TRUE(store().saveFailures().contains(font.id));

  // Answers the question, when one comes, with the button of this text; notes what it asked.
  std::string asked;
  auto answerWith = [&](const QString& button) {
    asked.clear();
    // The question's own loop runs this: it shows by then.
    QTimer::singleShot(0, [&asked, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked = box->text().toStdString();
      for (QAbstractButton* choice : box->buttons())
        if (choice->text() == button) QTest::mouseClick(choice, Qt::LeftButton);
    });
  };
  for (const char* way : {"Quit", "closing the window"}) {
    SCOPED_TRACE(way);
    answerWith(QStringLiteral("Cancel"));
    if (std::string(way) == "Quit") {
      fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
    } else {
      app->window().close();
      QCoreApplication::processEvents();
    }
    EXPECT_NE(asked.find("Grotesk Edited"), std::string::npos) << asked;
    EXPECT_NE(asked.find("is not saved"), std::string::npos) << asked;
    EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 0);
    EXPECT_TRUE(app->window().isVisible());
  }

  // The folder goes: the quit writes the font and asks nothing.
  fs::remove(file);
  answerWith(QStringLiteral("Quit Anyway"));
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 1);
  EXPECT_TRUE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
  // The answer nobody asked for runs now, while what it writes to lives.
  QCoreApplication::processEvents();
}

// Another program (flock(1), a process of its own) holds a font's file while the user quits: the
// save waits for it on the save thread, and the window says what it waits for, with "Cancel" (the
// app goes on) and "Quit Anyway". Once the program lets go, the font is saved and the quit goes
// on by itself.
TEST_F(ApplicationTest, QuittingWhileAnotherProgramHoldsAFontsFileSaysWhatItWaitsFor) {
  test_support::LockHolder holder(editAfterASaveOnItsThread());

  std::string asked;
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked = box->text().toStdString();
    for (QAbstractButton* choice : box->buttons())
      if (choice->text() == QStringLiteral("Cancel")) QTest::mouseClick(choice, Qt::LeftButton);
  });
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  EXPECT_EQ(asked, "Waiting for another program to let go of \u201C\u2068Grotesk Edited\u2069\u201D.");
  EXPECT_TRUE(app->window().isVisible());
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 0);

  // The other program lets go while the alert shows: it goes by itself, and the quit goes on.
  asked.clear();
  std::vector<std::string> buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked = box->text().toStdString();
    for (QAbstractButton* choice : box->buttons()) buttons.push_back(choice->text().toStdString());
    holder.release();
  });
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  EXPECT_EQ(asked, "Waiting for another program to let go of \u201C\u2068Grotesk Edited\u2069\u201D.");
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "Quit Anyway"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 1);
  EXPECT_TRUE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
}

// Another program takes a font's lock after the quit looked at the locks and before its save
// locks the file (here as the save flushes its temporary file to disk): the save gives up on the
// lock at once instead of holding the window, and the quit waits for that program as above, saying
// so, and goes on by itself once it lets go.
namespace lateLock {
std::filesystem::path file;
std::atomic<bool> armed{false};
std::unique_ptr<test_support::LockHolder> holder;
int takeTheLockAndFlush(int fd) {
  if (armed.exchange(false)) holder = std::make_unique<test_support::LockHolder>(file);
  return ::fsync(fd);
}
}  // namespace lateLock

TEST_F(ApplicationTest, AnotherProgramThatLocksAFontAsTheQuitSavesItDoesNotHoldTheWindow) {
  lateLock::file = editAfterASaveOnItsThread();

  std::string asked;
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked = box->text().toStdString();
    lateLock::holder.reset();                                                // lets go
    if (box->objectName() != QStringLiteral("lockWaitAlert")) box->done(0);  // another question: the quit stops
  });
  lateLock::armed = true;
  FileIO::setSyncCallForTesting(lateLock::takeTheLockAndFlush);
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  FileIO::setSyncCallForTesting(nullptr);
  EXPECT_FALSE(lateLock::armed);  // the lock was taken as the save wrote
  EXPECT_EQ(asked, "Waiting for another program to let go of \u201C\u2068Grotesk Edited\u2069\u201D.");
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 1);
  EXPECT_TRUE(folderHolds(library(), QStringLiteral("Grotesk Edited")));
}

TEST_F(ApplicationTest, AQuitBeforeTheWindowShowedWritesNothingAndDeactivatesNothing) {
  PixelFontDocument font = store().createFont("Grotesk", 8, 11, 2);
  font.name = "Grotesk Edited";
  store().update(font);
  fileItem(app->menus(), QStringLiteral("Quit"))->trigger();
  app->terminate();
  EXPECT_TRUE(store().hasPendingSave(font.id));
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 0);
}

TEST_F(ApplicationTest, TheActivationHearsOfEveryChangeOfIdsAndDatesAndOfNothingElse) {
  PixelFontDocument font = store().createFont("Grotesk", 8, 11, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"fontsChanged 1"}));
  store().createFont("Antiqua", 8, 11, 2);
  EXPECT_EQ(log.back(), "fontsChanged 2");
  log.clear();
  app->services().clipboards->setGlyphClipboard(PixelGrid(8, 11));  // no font changed
  scheduler.advance(1);
  EXPECT_TRUE(log.empty());
  store().update(font);  // nothing changed: the write is dropped, nothing for the activation
  EXPECT_TRUE(log.empty());
  font.name = "Grotesk Bold";
  store().update(font);  // a change under the old date is stamped anew, so the activation hears
  EXPECT_EQ(log, (std::vector<std::string>{"fontsChanged 2"}));
}

TEST_F(ApplicationTest, TheMCPSheetSharesTheWindowsOneSheetHostWithThePalette) {
  app->window().show();
  QAction* item = fileItem(app->menus(), QStringLiteral("MCP Server \u2026"));
  ASSERT_NE(item, nullptr);
  SheetHost& sheets = app->window().sheetHost();
  item->trigger();
  ASSERT_NE(app->mcpSheet(), nullptr);
  EXPECT_EQ(sheets.topSheet(), app->mcpSheet());
  item->trigger();  // already shown: not a second time
  EXPECT_EQ(sheets.sheetCount(), 1);
  // The palette opens over it in the same host, and goes first.
  app->services().palette->setPresented(true);
  EXPECT_EQ(sheets.sheetCount(), 2);
  EXPECT_EQ(sheets.topSheet(), app->window().paletteView());
  app->services().palette->setPresented(false);
  EXPECT_EQ(sheets.topSheet(), app->mcpSheet());
  EXPECT_EQ(app->window().findChildren<SheetHost*>().size(), 1);

  sheets.dismiss(app->mcpSheet());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app->mcpSheet(), nullptr);
  item->trigger();  // dismissed: the item opens it again
  EXPECT_EQ(sheets.topSheet(), app->mcpSheet());
  EXPECT_NE(app->mcpSheet(), nullptr);
}

QAction* helpItem(const AppMenus& menus, const QString& title) {
  for (QAction* action : menus.helpMenu()->actions())
    if (action->text() == title) return action;
  return nullptr;
}

// Presses Escape in the modal window (a dialog's own loop runs) once it shows.
void escapeTheModalWindowWhenItShows() {
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() && QApplication::activeModalWidget()->isVisible(); }));
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
}

// Whether the window has the keyboard once the platform has had its word; then the window's own
// shortcut (Ctrl+K in the main window) is pressed there.
bool takesTheKeyboard(QWidget* window) {
  return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 1000);
}

// A separate window that closes gives the keyboard back to the window it came from: Ctrl+K works
// in the main window at once after Settings, About, an alert or a file chooser; after Settings'
// own folder chooser, Escape and Ctrl+W still close Settings. Settings opens over the middle of
// the main window.
TEST_F(ApplicationTest, AClosingWindowGivesTheKeyboardBackToTheWindowItCameFrom) {
  MainWindow& main = app->window();
  main.show();
  QApplication::setActiveWindow(&main);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  CommandPalette& palette = *app->services().palette;
  const auto openSettings = [&] {
    fileItem(app->menus(), QStringLiteral("Settings \u2026"))->trigger();
    return app->settingsWindow();
  };
  struct Case {
    const char* what;
    std::function<void()> openAndClose;
  };
  const std::vector<Case> cases = {
      {"Settings, closed with Escape",
       [&] {
         QWidget* settingsWindow = openSettings();
         ASSERT_TRUE(takesTheKeyboard(settingsWindow));
         QTest::keyClick(settingsWindow, Qt::Key_Escape);
         EXPECT_FALSE(settingsWindow->isVisible());
       }},
      {"Settings after its folder chooser, closed with Escape and with Ctrl+W",
       [&] {
         for (const QKeySequence& closing : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
           auto* settingsWindow = qobject_cast<AppSettingsWindow*>(openSettings());
           ASSERT_TRUE(settingsWindow);
           ASSERT_TRUE(takesTheKeyboard(settingsWindow));
           escapeTheModalWindowWhenItShows();
           QTest::mouseClick(settingsWindow->chooseButton(), Qt::LeftButton);
           ASSERT_TRUE(takesTheKeyboard(settingsWindow)) << "the chooser gives the keyboard back to Settings";
           QTest::keySequence(settingsWindow, closing);
           EXPECT_FALSE(settingsWindow->isVisible()) << closing.toString().toStdString();
         }
       }},
      {"About",
       [&] {
         escapeTheModalWindowWhenItShows();
         helpItem(app->menus(), QStringLiteral("About Kadrill Lab"))->trigger();
       }},
      {"an alert",
       [&] {
         QMessageBox alert(QMessageBox::Warning, QStringLiteral("Export failed"), QStringLiteral("The disk is full."), QMessageBox::Ok,
                           &main);
         escapeTheModalWindowWhenItShows();
         alert.exec();
       }},
      {"a file chooser",
       [&] {
         QFileDialog chooser(&main, QStringLiteral("Import"));
         escapeTheModalWindowWhenItShows();
         chooser.exec();
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    each.openAndClose();
    ASSERT_TRUE(takesTheKeyboard(&main));
    QTest::keyClick(&main, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(palette.isPresented());
    palette.setPresented(false);
  }

  // Settings comes up over the middle of the main window.
  QWidget* settingsWindow = openSettings();
  const QPoint offset = settingsWindow->geometry().center() - main.geometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << settingsWindow->x() << "," << settingsWindow->y();
  settingsWindow->close();
}

// Run as a child process by the test below: an application on a real scheduler that makes an
// edit, says so and idles until a signal ends it.
TEST(QuitDriver, EditsThenIdles) {
  const QByteArray root = qgetenv("KADRILL_QUIT_DRIVER_ROOT");
  if (root.isEmpty()) GTEST_SKIP() << "runs only as the child of the SIGTERM test";
  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::vector<std::string> log;
  KadrillLabApp app(createServices(makersFor(QString::fromUtf8(root), scheduler, settings, log)), settings, scheduler);
  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &KadrillLabApp::quit);
  app.window().show();
  PixelFontDocument font = app.services().store->createFont("Grotesk", 8, 11, 2);
  font.name = "Grotesk Edited";
  app.services().store->update(font);
  QTextStream(stdout) << "ready" << Qt::endl;
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST(ApplicationProcessTest, SigtermWritesThePendingSave) {
  QTemporaryDir root;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KADRILL_QUIT_DRIVER_ROOT"), root.path());
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitDriver.*")});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  while (!output.contains("ready") && child.waitForReadyRead(30'000)) output += child.readAllStandardOutput();
  ASSERT_TRUE(output.contains("ready")) << output.constData();
  ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
  ASSERT_TRUE(child.waitForFinished(30'000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
  EXPECT_TRUE(folderHolds(root.filePath(QStringLiteral("KadrillFonts")), QStringLiteral("Grotesk Edited")));
}

TEST(ApplicationStartTest, ServicesThatCannotBeMadeGiveOneAlertAndStatusOne) {
  // The library store cannot be made, as when the user has no Documents folder.
  const std::string why = "There is no Documents folder for this user.";
  std::vector<std::string> made;
  KadrillLabStartup startup;
  startup.makers = [&](Scheduler& scheduler, Settings& settings) {
    ServiceMakers makers = ServiceMakers::standard(scheduler, settings);
    makers.store = [why]() -> std::unique_ptr<FontStore> { throw std::runtime_error(why); };
    makers.history = [&made] {
      made.push_back("history");
      return nullptr;
    };
    return makers;
  };
  std::vector<std::pair<QString, QString>> alerts;
  startup.alert = [&](const QString& title, const QString& message) { alerts.emplace_back(title, message); };

  EXPECT_EQ(runKadrillLab(*qApp, startup), 1);
  EXPECT_EQ(alerts, (std::vector<std::pair<QString, QString>>{{QStringLiteral("Kadrill Lab cannot start"), QString::fromStdString(why)}}));
  EXPECT_TRUE(made.empty());
  for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
}

}  // namespace
}  // namespace kadrill
