// A window "Kadrill Lab" that shows the field guide over an empty library, for screenshots under
// a virtual display (scripts/screenshot.sh with KADRILL_LAB set to this program). The guide named
// by the first argument ("grid", "spacing", …) opens first; "picker" shows the example picker and
// "empty" the empty library screen instead.

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

#include "library/font_store.h"
#include "library/manual_scheduler.h"
#include "library/settings.h"
#include "screens/learning/empty_library_view.h"
#include "screens/learning/example_picker_sheet.h"
#include "screens/learning/tips_view.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  QApplication application(argc, argv);
  setUpApplication(application);
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  ManualScheduler scheduler;
  Settings settings(std::make_unique<MemorySettingsStorage>());
  FontStore store(folder.path().toStdString(), false, scheduler, settings);
  const QByteArray start = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Kadrill Lab"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  if (start == "empty") {
    layout->addWidget(new EmptyLibraryView([] {}, [] {}, [](const std::string&) {}, &window));
    window.resize(1100, 760);
  } else if (start == "picker") {
    layout->addWidget(new ExamplePickerSheet(
        store, [](const PixelFontDocument&) {}, [] {}, &window));
  } else {
    std::optional<std::string> key;
    if (!start.isEmpty()) key = start.toStdString();
    layout->addWidget(new TipsView(
        store, key, [] {}, &window));
  }
  window.show();
  return application.exec();
}
