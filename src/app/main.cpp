// KadrillLab: the desktop application.

#include <QApplication>

#include "app/kadrill_lab_main.h"
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <stdexcept>

#include "app/application_services.h"
#include "app/kadrill_lab_app.h"
#include "app/main_window.h"
#include "app/project_transfer_alerts.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "library/library_location.h"
#include "library/qt_scheduler.h"
#include "library/settings.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return kadrill::runKadrillLab(application);
  std::unique_ptr<kadrill::SingleInstance> instance;
  if (auto library = kadrill::LibraryLocation::defaultDirectory()) {
    instance = std::make_unique<kadrill::SingleInstance>(*library, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!instance->start(QApplication::arguments().mid(1))) return 0;  // the running instance has the files
  }
  // Never destroyed: quitting does not wait for background work, whose late results are dropped.
  auto* scheduler = new kadrill::QtScheduler;
  kadrill::Settings settings(std::make_unique<kadrill::QSettingsStorage>());
  kadrill::ApplicationServices services;
  try {
    services = kadrill::createServices(kadrill::ServiceMakers::standard(*scheduler, settings));
  } catch (const std::runtime_error& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Kadrill Lab cannot start"), QString::fromStdString(error.what()));
    return 1;
  }
  kadrill::KadrillLabApp app(std::move(services), settings, *scheduler);
  kadrill::QuitSignals quitSignals;
  QObject::connect(&quitSignals, &kadrill::QuitSignals::quitRequested, &app, &kadrill::KadrillLabApp::quit);
  if (instance) {
    QObject::connect(instance.get(), &kadrill::SingleInstance::activated, &app, [&app](const QStringList& files) {
      app.window().show();
      app.window().raise();
      app.window().activateWindow();
      app.projectTransfer().openFiles(files);
    });
  }
  app.window().show();
  // Files given at start take the importer's road once the window is up.
  const QStringList files = QApplication::arguments().mid(1);
  if (!files.isEmpty()) QTimer::singleShot(0, &app, [&app, files] { app.projectTransfer().openFiles(files); });
  return QApplication::exec();
}
