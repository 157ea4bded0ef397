// KadrillLab: the desktop application.

#include <QApplication>

#include "app/main_window.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  kadrill::MainWindow window;
  window.show();
  return QApplication::exec();
}
