#include "app/kadrill_lab_main.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/kadrill_lab_app.h"
#include "app/main_window.h"
#include "app/project_transfer_alerts.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "library/library_location.h"
#include "library/settings.h"
#include "runtime/qt_scheduler.h"
#include "ui/plain_text.h"

namespace kadrill {

void KadrillLabStartup::showStartFailure(const QString& title, const QString& message) {
  // The reason may quote the library's path: shown as plain text, bounded as every alert's.
  QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::Ok);
  setPlainTexts(&box, message);
  box.exec();
}

int runKadrillLab(QApplication& application, const KadrillLabStartup& startup) {
  std::unique_ptr<SingleInstance> instance;
  if (auto library = LibraryLocation::defaultDirectory()) {
    instance = std::make_unique<SingleInstance>(*library, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    switch (instance->start(QApplication::arguments().mid(1))) {
      case SingleInstance::Outcome::running:
        break;
      case SingleInstance::Outcome::handedOver:
        return 0;  // the running instance has the files
      case SingleInstance::Outcome::unanswered:
        // Another process holds the library: opening it here would write beside that one.
        std::fputs((SingleInstance::unansweredMessage().toStdString() + "\n").c_str(), stderr);
        startup.alert(QStringLiteral("Kadrill Lab cannot start"), SingleInstance::unansweredMessage());
        return 1;
    }
  }
  // Never destroyed: quitting does not wait for background work, whose late results are dropped.
  auto* scheduler = new QtScheduler;
  Settings settings(std::make_unique<QSettingsStorage>());
  ApplicationServices services;
  try {
    services = createServices(startup.makers(*scheduler, settings));
  } catch (const std::runtime_error& error) {
    startup.alert(QStringLiteral("Kadrill Lab cannot start"), QString::fromStdString(error.what()));
    return 1;
  }
  KadrillLabApp app(std::move(services), settings, *scheduler);
  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &KadrillLabApp::quit);
  if (instance) {
    QObject::connect(instance.get(), &SingleInstance::activated, &app, [&app](const QStringList& files) {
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
  return application.exec();
}

}  // namespace kadrill
