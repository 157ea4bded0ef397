// KadrillLab: the desktop application.

#include <QApplication>
#include <QMessageBox>
#include <stdexcept>

#include "app/application_services.h"
#include "app/kadrill_lab_app.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "library/qt_scheduler.h"
#include "library/settings.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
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
  kadrill::KadrillLabApp app(std::move(services), settings);
  kadrill::QuitSignals quitSignals;
  QObject::connect(&quitSignals, &kadrill::QuitSignals::quitRequested, &app, &kadrill::KadrillLabApp::quit);
  app.window().show();
  return QApplication::exec();
}
