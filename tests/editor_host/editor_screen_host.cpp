// Shows the glyph editor's screen on a font document in a window titled "Kadrill Lab", for
// looking at it (scripts/screenshot.sh with KADRILL_LAB pointing here). The font is copied into a
// fresh library folder; the window shows the proof strip, a small palette and the Stretch grid
// tool, with stand-ins for the canvas and the inspector. With --full it shows the real canvas and
// inspector (the Quarter tool); with --dark it switches the application to a dark palette a moment
// after the window shows, as a live switch of the desktop's appearance does.
//
//   editor_screen_host FONT.json|FONT.bdf [CHARACTER] [--full] [--dark]

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/screen/glyph_editor_view.h"
#include "fontfile/bdf_reader.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/qt_scheduler.h"
#include "ui/application_setup.h"
#include "ui/command_palette.h"
#include "ui/edit_menu.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  QApplication application(argc, argv);
  setUpApplication(application);
  if (argc < 2) {
    std::cerr << "Usage: editor_screen_host FONT.json [CHARACTER]\n";
    return 64;
  }
  QTemporaryDir library;
  if (!library.isValid()) return 70;
  const std::filesystem::path folder = library.path().toStdString();
  const std::filesystem::path input = argv[1];
  if (input.extension() != ".bdf") std::filesystem::copy_file(input, folder / "font.json");

  QtScheduler scheduler;
  Settings settings(std::make_unique<MemorySettingsStorage>());
  settings.setBool(SettingsKey::editorProofStrip, true);
  FontStore store(folder, false, scheduler, settings);
  if (input.extension() == ".bdf") {
    std::ifstream file(input, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    store.addImportedFont(BDFReader::read(text, input.stem().string()).document);
  }
  if (store.fonts().empty()) {
    std::cerr << "The file holds no font document.\n";
    return 65;
  }
  PixelFontDocument document = store.fonts().front();
  document.palette = {PixelColor(0x09, 0x00, 0xFF), PixelColor(0xFF, 0x3B, 0x30, 0x80), PixelColor(0x20, 0xA0, 0x40)};
  document.proofText = "Hamburgefonts";
  store.update(document);

  const QStringList options = application.arguments();
  const bool full = options.contains(QStringLiteral("--full"));
  const bool dark = options.contains(QStringLiteral("--dark"));
  EditorToolSelection tools;
  EditorClipboards clipboards;
  tools.setTool(full ? EditorTool::quarter : EditorTool::raster);
  CommandPalette palette;
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Kadrill Lab"));
  const std::string character = argc > 2 && argv[2][0] != '-' ? argv[2] : "g";
  GlyphEditorView::Factories factories;
  GlyphEditorCanvas* canvas = nullptr;
  GlyphInspectorView* inspector = nullptr;
  if (full) {
    factories.canvas = [&canvas](GlyphEditorSession& session, QWidget* side) { return canvas = new GlyphEditorCanvas(session, side); };
    factories.inspector = [&inspector](GlyphEditorSession& session, QWidget* column) {
      return inspector = new GlyphInspectorView(session, column);
    };
  }
  auto* view =
      new GlyphEditorView({store, tools, clipboards, settings, scheduler, &palette}, store.binding(document.id), character, factories);
  if (canvas) QObject::connect(view, &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
  if (inspector) {
    QObject::connect(view, &GlyphEditorView::refreshed, inspector, &GlyphInspectorView::refresh);
    QObject::connect(inspector, &GlyphInspectorView::sessionChanged, view, &GlyphEditorView::refresh);
  }
  window.setCentralWidget(view);
  new EditMenu(window);  // the Edit menu's keys (undo, copy, …), without a menu bar in the picture
  window.resize(1240, 760);
  window.show();
  if (dark) {
    QTimer::singleShot(500, &application, [] {
      QPalette night(QColor(58, 58, 60), QColor(30, 30, 32));
      for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        night.setColor(role, QColor(235, 235, 240));
      night.setColor(QPalette::Base, QColor(40, 40, 42));
      night.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
      QApplication::setPalette(night);
    });
  }
  return application.exec();
}
