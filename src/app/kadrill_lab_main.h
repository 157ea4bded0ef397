#pragma once
// What the program does once its QApplication exists: become the one instance of the user's
// library (or hand the files over to the one running and end), make the services, show the main
// window and run until Quit. A start that cannot make its services tells the user so and ends
// with status 1.

#include <QString>
#include <functional>

#include "app/application_services.h"

class QApplication;

namespace kadrill {

struct KadrillLabStartup {
  // How the services are made; the application's own by default.
  std::function<ServiceMakers(Scheduler&, Settings&)> makers = &ServiceMakers::standard;
  // Tells the user why the program cannot start; by default an alert that waits for the user.
  std::function<void(const QString& title, const QString& message)> alert = showStartFailure;

  static void showStartFailure(const QString& title, const QString& message);
};

// The program's exit status.
int runKadrillLab(QApplication& application, const KadrillLabStartup& startup = {});

}  // namespace kadrill
