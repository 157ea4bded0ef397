// A window "Kadrill Lab" that shows only the export tab on the drawn starter alphabet, for
// screenshots: under a virtual display with scripts/screenshot.sh (KADRILL_LAB set to this
// program), or offscreen with an image path as the first argument, where it writes the window's
// picture there and quits. A second argument names the format to show: its position 0…6; a third,
// "colour", gives the A a coloured cell so that the colour font note shows.

#include <QApplication>
#include <QTimer>
#include <string>

#include "model/starter_alphabet.h"
#include "runtime/manual_scheduler.h"
#include "screens/export/export_sheet.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  QApplication application(argc, argv);
  setUpApplication(application);
  ManualScheduler scheduler;
  PixelFontDocument font("Pixel Grotesk", 12, 16, 3);
  StarterAlphabet::applyDrawn(font);
  if (argc > 3 && std::string(argv[3]) == "colour") {
    font.palette.push_back(PixelColor(200, 40, 40));
    // The new colour (slot 1) on the A's first inked cell: colour only ever sits on ink.
    PixelGrid a = font.glyph("A");
    bool coloured = false;
    for (std::int64_t y = 0; y < font.gridHeight && !coloured; ++y) {
      for (std::int64_t x = 0; x < font.gridWidth && !coloured; ++x) {
        if (a.isInk(x, y)) {
          a.setColor(1, x, y);
          coloured = true;
        }
      }
    }
    font.setGlyph(a, "A");
  }
  ExportSheet sheet(font, scheduler, nullptr);
  if (argc > 2) sheet.model().setFormat(ExportSheetModel::formats().at(static_cast<std::size_t>(std::stoi(argv[2]))));
  sheet.setWindowTitle(QStringLiteral("Kadrill Lab"));
  sheet.resize(468, argc > 1 ? 1500 : 900);
  sheet.show();
  if (argc > 1) {
    QTimer::singleShot(0, &application, [&] {
      sheet.grab().save(QString::fromLocal8Bit(argv[1]));
      application.quit();
    });
  }
  return application.exec();
}
