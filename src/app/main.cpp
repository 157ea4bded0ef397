// KadrillLab: the desktop application.

#include <QApplication>

#include "app/kadrill_lab_main.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  // Qt needs the application object before any widget, and it lives until the run returns.
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  kadrill::followDesktopMotion();
  return kadrill::runKadrillLab(application);
}
