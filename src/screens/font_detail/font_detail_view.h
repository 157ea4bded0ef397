#pragma once
// The screen a font opens on: a scrolling column with the glyph overview, a live proof and a
// card for adding characters; a toolbar with a back button, a Preview button and one toggle per
// inspector tab; the inspector panel floating over the column's trailing side; the specimen and
// character-sets sheets; and the glyph editor of one character pushed over the screen. While the
// screen (not a pushed editor) is shown, it registers the "font" scope of palette commands.
//
// The screen holds its own navigation path of glyph keys: opening a glyph pushes an editor page
// made by the glyph editor factory, going back pops it and shows the screen again with its tab,
// preview and add field as they were. The inspector tabs' pages, the character-sets sheet and the
// glyph editor are made by factories, so they plug in as they are built; without one a page
// shows its label. A large font's first opening shows the screen at once and its tiles (with the
// card below them) when its character sections, made in the background, come.
//
// The state and every rule live in FontDetailModel; this widget lays out and paints.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_inspector_dock.h"
#include "screens/font_detail/font_inspector_tab.h"
#include "ui/palette_registration.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace kadrill {

class FontStore;
class CommandPalette;
class FormSlider;
class GlyphTileGrid;
class PixelTextPreviewWidget;
class Settings;
class SheetHost;
class ToolbarSymbolButton;

class FontDetailView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int inspectorWidth = FontInspectorDock::width;
  static constexpr int inspectorMargin = FontInspectorDock::margin;
  static constexpr int inspectorInset = FontInspectorDock::inset;  // 484
  // From this many glyphs on, the tiles of the first opening wait for sections made in the
  // background (fewer take a fraction of a millisecond on the spot).
  static constexpr std::size_t sectionsInBackgroundFrom = 4096;
  static constexpr std::string_view specimenSample = "The quick brown fox jumps over the lazy dog";
  // How long the pointer or the keyboard rests on a tab's button before its page is made ahead of
  // the click: a pointer passing over the toolbar makes none.
  static constexpr int restBeforePreparing = FontInspectorDock::restBeforePreparing;  // ms

  // Makes the glyph editor page for one character on the font's binding; `back` returns to
  // this screen (the page is then deleted).
  using GlyphEditorFactory =
      std::function<QWidget*(FontBinding font, const std::string& character, std::function<void()> back, QWidget* parent)>;

  // What an inspector tab's page is made from, and what it is.
  using InspectorPageContext = FontInspectorDock::PageContext;
  using InspectorPage = FontInspectorDock::Page;
  using InspectorPageFactory = FontInspectorDock::PageFactory;
  // Makes the character-sets sheet on the font's binding; `dismiss` closes it.
  using SheetFactory = std::function<QWidget*(FontBinding font, std::function<void()> dismiss, QWidget* parent)>;

  // The store tells the screen of changes to its font; the palette (may be null) takes the
  // "font" scope; the settings give the spacing panel its start. Without `onBackToLibrary` the
  // toolbar has no back button. The store, palette and settings must outlive the screen.
  FontDetailView(FontStore& store, FontBinding font, CommandPalette* palette, Settings& settings,
                 std::function<void()> onBackToLibrary = {}, QWidget* parent = nullptr);
  ~FontDetailView() override;

  void setGlyphEditorFactory(GlyphEditorFactory factory);
  void setInspectorPageFactory(FontInspectorTab tab, InspectorPageFactory factory);
  void setCharacterSetsSheetFactory(SheetFactory factory);

  FontDetailModel& model();
  // Whether motion is reduced (the shell's preference: the platform's general UI effects off).
  static bool reduceMotion();

  // ---- navigation
  const std::vector<std::string>& path() const;
  // Pushes the glyph editor for the character.
  void openGlyph(const std::string& character);
  // Pops the top editor; nothing when the screen itself is shown.
  void goBack();
  QWidget* currentPage() const;
  QWidget* homePage() const;

  // ---- parts, for the tests and the library window
  QToolBar* toolbar() const;
  QAction* backAction() const;
  QAction* previewAction() const;
  ToolbarSymbolButton* previewButton() const;
  QAction* tabAction(FontInspectorTab tab) const;
  ToolbarSymbolButton* tabButton(FontInspectorTab tab) const;
  QActionGroup* tabGroup() const;
  QWidget* groupSeparator() const;
  QScrollArea* scrollArea() const;
  QWidget* body() const;
  // The panel while a tab is open (also while it slides out).
  QWidget* inspectorPanel() const;
  QWidget* inspectorContent() const;
  // The tab whose page was made ahead while a button was rested on, and that page.
  std::optional<FontInspectorTab> preparedInspectorTab() const;
  QWidget* preparedInspectorPage() const;
  QLabel* nameLabel() const;
  QLabel* countLabel() const;
  PixelTextPreviewWidget* livePreview() const;
  QLineEdit* previewField() const;
  FormSlider* weightSlider() const;
  QLabel* weightLabel() const;
  QLineEdit* characterField() const;
  QPushButton* addButton() const;
  QPushButton* characterSetsButton() const;
  std::vector<GlyphTileGrid*> tileGrids() const;
  SheetHost& sheets() const;
  const PaletteRegistration<std::string>& registration() const;

 signals:
  void pathChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The screen's state, its parts and what builds and refreshes them (font_detail_view.cpp).
  struct Parts;
  std::unique_ptr<Parts> d_;
};

}  // namespace kadrill
