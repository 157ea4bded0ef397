#pragma once
// What the screenshot hosts stand on: a library in a temporary folder, with its settings in
// memory and a scheduler that runs nothing by itself, and the one way they all start and end.

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "library/font_store.h"
#include "library/settings.h"
#include "model/starter_alphabet.h"
#include "runtime/manual_scheduler.h"
#include "ui/application_setup.h"

namespace kadrill {

struct HostLibrary {
  QTemporaryDir folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store{folder.path().toStdString(), false, scheduler, settings};

  bool valid() const { return folder.isValid(); }
  // A 12 × 16 font with the starter alphabet drawn, not stored yet.
  PixelFontDocument starterFont() {
    PixelFontDocument font = store.createFont("Pixel Grotesk", 12, 16, 3);
    StarterAlphabet::applyDrawn(font);
    return font;
  }
};

// The application, set up as the app's is.
struct HostApplication {
  HostApplication(int& argc, char* argv[]) : application(argc, argv) { setUpApplication(application); }
  QApplication application;
};

// A host's run: the application and the library beside it. `argc` is main's own, which the
// application keeps for its lifetime.
struct ScreenHost {
  ScreenHost(int& argc, char* argv[]) : app(argc, argv) {}

  // False when the library's folder could not be made: the host then has nothing to show.
  bool valid() const { return library.valid(); }
  // Titles the window as the app's and shows it.
  static void show(QWidget& window) {
    window.setWindowTitle(QStringLiteral("Kadrill Lab"));
    window.show();
  }
  // Runs until the application quits; what main returns.
  int run() { return app.application.exec(); }

  HostApplication app;  // before the library, which is made in the application set up
  HostLibrary library;
};

}  // namespace kadrill
