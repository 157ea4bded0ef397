#pragma once
// The application's one window: "Kadrill Lab", on the studio background, which the library
// window and its screens fill. It shows the command palette sheet while the palette is presented
// and offers "Commands …" (Ctrl+K), which presents it.

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/command_palette_view.h"

class QAction;

namespace kadrill {

class CommandPalette;
class Scheduler;
class SheetHost;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 1440;
  static constexpr int defaultHeight = 900;
  static constexpr int minimumContentWidth = 1240;
  static constexpr int minimumContentHeight = 760;

  // With a palette and a scheduler of its own.
  explicit MainWindow(QWidget* parent = nullptr);
  // With the application's palette and scheduler, which outlive the window.
  MainWindow(CommandPalette& palette, Scheduler& scheduler, QWidget* parent = nullptr);
  ~MainWindow() override;

  CommandPalette& commandPalette() const { return *palette_; }
  // The window's content (the library window), filling it under the sheets; the window takes it.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  SheetHost& sheetHost() const { return *sheets_; }
  // "Commands …", Ctrl+K: presents the palette.
  QAction* commandsAction() const { return commandsAction_; }
  // The palette sheet on show, if any.
  CommandPaletteView* paletteView() const { return paletteView_; }

 protected:
  // The first showing asks for the keyboard: without a window manager nothing else gives a new
  // window the input focus, and every key would go nowhere until a click.
  void showEvent(QShowEvent* event) override;

 private:
  void setUp();
  void showPalette(bool presented);

  std::unique_ptr<CommandPalette> ownPalette_;
  std::unique_ptr<Scheduler> ownScheduler_;
  CommandPalette* palette_;
  Scheduler* scheduler_;
  SheetHost* sheets_ = nullptr;
  QWidget* content_ = nullptr;
  QAction* commandsAction_ = nullptr;
  QPointer<CommandPaletteView> paletteView_;
  bool shownBefore_ = false;
};

}  // namespace kadrill
