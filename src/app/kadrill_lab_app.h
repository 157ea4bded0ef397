#pragma once
// The application object: it holds the long-lived services for the life of the process, the main
// window with its menus, and the delegate that finishes the work at quit. The main window shown
// connects the library store to the version store and lets the delegate know both services;
// hidden, it writes every pending save. Closing it quits: nothing could bring a windowless
// process back. The settings window reaches the library store only.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "app/app_delegate.h"
#include "app/application_services.h"
#include "platform/date.h"
#include "platform/uuid.h"
#include "runtime/lifetime_token.h"

class QWidget;

namespace kadrill {

class AppMenus;
class MainWindow;
class ProjectTransferAlerts;
class SheetHost;
class Scheduler;
class Settings;

class KadrillLabApp : public QObject {
  Q_OBJECT

 public:
  // The settings and the scheduler outlive the application object.
  KadrillLabApp(ApplicationServices services, Settings& settings, Scheduler& scheduler, QObject* parent = nullptr);
  ~KadrillLabApp() override;

  const ApplicationServices& services() const { return services_; }
  MainWindow& window() const { return *window_; }
  AppMenus& menus() const { return *menus_; }
  // Project files in and out of the library, with their dialogs over the main window; files
  // handed to the application go to its import.
  ProjectTransferAlerts& projectTransfer() const { return *projectTransfer_; }
  const AppDelegate& delegate() const { return delegate_; }

  // Runs as the main window is shown, and again each time.
  void connectStores();
  // Runs as the main window goes away.
  void flushOnDisappear();
  // The Quit command: finishes the work and ends the event loop. A font whose state could not be
  // written (its save failed, also when tried again now) exists only in memory: the user is asked
  // first, and "Cancel" keeps the application running.
  void quit();
  // Whether quitting may go ahead: writes what waits, then asks when a font is not on disk. While
  // another program holds a font's file, its save waits for it off the main thread, and an alert
  // says what it waits for: it closes by itself once the font is saved, and offers "Quit Anyway"
  // and "Cancel".
  bool confirmQuit();
  // The application is asked to terminate, or terminates (the session ending too).
  void terminate() { delegate_.terminate(); }

  void showSettings();
  void showMCPServer();
  void checkForUpdates();
  void showAbout();

  // The settings window while it exists.
  QWidget* settingsWindow() const { return settingsWindow_; }
  // The MCP sheet while it is shown.
  QWidget* mcpSheet() const { return mcpSheet_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The root view's hook: tells the activation when the (id, modifiedAt) pairs change, or a font's
  // content within one second.
  void followFonts(const FontChange& change);

  ApplicationServices services_;
  Settings& settings_;
  AppDelegate delegate_;
  std::unique_ptr<MainWindow> window_;
  AppMenus* menus_ = nullptr;  // owned by the window
  // Owned by the window.
  ProjectTransferAlerts* projectTransfer_ = nullptr;
  QPointer<QWidget> settingsWindow_;
  QPointer<QWidget> mcpSheet_;
  std::vector<std::pair<Uuid, Date>> fontDates_;
  bool quitConfirmed_ = false;
  enum class LockWait { saved, quitAnyway, cancelled };
  LockWait waitForOtherPrograms();
  // The owner of the app's own background work.
  LifetimeToken<KadrillLabApp> lifetime_{*this};
};

}  // namespace kadrill
