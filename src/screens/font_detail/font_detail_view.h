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

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store.h"
#include "model/character_sections_memo.h"
#include "runtime/lifetime_token.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_inspector_tab.h"
#include "ui/palette_registration.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QToolBar;
class QVBoxLayout;

namespace kadrill {

class CommandPalette;
class ExpandingToolbarTitle;
class FormSlider;
class GlyphTileGrid;
class InspectorColumn;
class PixelTextPreviewWidget;
class Settings;
class SheetHost;
class ToolbarSymbolButton;

class FontDetailView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int inspectorWidth = 468;
  static constexpr int inspectorMargin = 8;
  static constexpr int inspectorInset = inspectorWidth + 2 * inspectorMargin;  // 484
  // From this many glyphs on, the tiles of the first opening wait for sections made in the
  // background (fewer take a fraction of a millisecond on the spot).
  static constexpr std::size_t sectionsInBackgroundFrom = 4096;
  static constexpr std::string_view specimenSample = "The quick brown fox jumps over the lazy dog";
  // How long the pointer or the keyboard rests on a tab's button before its page is made ahead of
  // the click: a pointer passing over the toolbar makes none.
  static constexpr int restBeforePreparing = 60;  // ms

  // Makes the glyph editor page for one character on the font's binding; `back` returns to
  // this screen (the page is then deleted).
  using GlyphEditorFactory =
      std::function<QWidget*(FontStore::Binding font, const std::string& character, std::function<void()> back, QWidget* parent)>;

  // What an inspector tab's page is made from.
  struct InspectorPageContext {
    FontInspectorTab tab = FontInspectorTab::settings;
    FontStore::Binding font;            // the tools that edit the font
    PixelFontDocument document;         // the export tab's value of the font when the page was made
    SpacingPanelStart spacing;          // the spacing tab's start
    std::function<void()> openKerning;  // the spacing tab's request to kern: switches to the kerning tab
  };
  struct InspectorPage {
    QWidget* widget = nullptr;
    // Called with each new value of the font while the page is shown (the export tab's value).
    std::function<void(const PixelFontDocument&)> documentChanged;
  };
  using InspectorPageFactory = std::function<InspectorPage(const InspectorPageContext& context, QWidget* parent)>;
  // Makes the character-sets sheet on the font's binding; `dismiss` closes it.
  using SheetFactory = std::function<QWidget*(FontStore::Binding font, std::function<void()> dismiss, QWidget* parent)>;

  // The store tells the screen of changes to its font; the palette (may be null) takes the
  // "font" scope; the settings give the spacing panel its start. Without `onBackToLibrary` the
  // toolbar has no back button. The store, palette and settings must outlive the screen.
  FontDetailView(FontStore& store, FontStore::Binding font, CommandPalette* palette, Settings& settings,
                 std::function<void()> onBackToLibrary = {}, QWidget* parent = nullptr);
  ~FontDetailView() override;

  void setGlyphEditorFactory(GlyphEditorFactory factory);
  void setInspectorPageFactory(FontInspectorTab tab, InspectorPageFactory factory);
  void setCharacterSetsSheetFactory(SheetFactory factory);

  FontDetailModel& model() { return *model_; }
  // Whether motion is reduced (the shell's preference: the platform's general UI effects off).
  static bool reduceMotion();

  // ---- navigation
  const std::vector<std::string>& path() const { return path_; }
  // Pushes the glyph editor for the character.
  void openGlyph(const std::string& character);
  // Pops the top editor; nothing when the screen itself is shown.
  void goBack();
  QWidget* currentPage() const;
  QWidget* homePage() const { return home_; }

  // ---- parts, for the tests and the library window
  QToolBar* toolbar() const { return toolbar_; }
  QAction* backAction() const { return backAction_; }
  QAction* previewAction() const { return previewAction_; }
  ToolbarSymbolButton* previewButton() const { return previewButton_; }
  QAction* tabAction(FontInspectorTab tab) const { return tabActions_.at(static_cast<std::size_t>(tab)); }
  ToolbarSymbolButton* tabButton(FontInspectorTab tab) const { return tabButtons_.at(static_cast<std::size_t>(tab)); }
  QActionGroup* tabGroup() const { return tabGroup_; }
  QWidget* groupSeparator() const { return groupSeparator_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* body() const { return body_; }
  // The panel while a tab is open (also while it slides out).
  QWidget* inspectorPanel() const;
  QWidget* inspectorContent() const;
  // The tab whose page was made ahead while a button was rested on, and that page.
  std::optional<FontInspectorTab> preparedInspectorTab() const { return preparedTab_; }
  QWidget* preparedInspectorPage() const { return preparedPage_.data(); }
  QLabel* nameLabel() const { return nameLabel_; }
  QLabel* countLabel() const { return countLabel_; }
  PixelTextPreviewWidget* livePreview() const { return livePreview_; }
  QLineEdit* previewField() const { return previewField_; }
  FormSlider* weightSlider() const { return weightSlider_; }
  QLabel* weightLabel() const { return weightLabel_; }
  QLineEdit* characterField() const { return characterField_; }
  QPushButton* addButton() const { return addButton_; }
  QPushButton* characterSetsButton() const { return characterSetsButton_; }
  std::vector<GlyphTileGrid*> tileGrids() const { return grids_; }
  SheetHost& sheets() const { return *sheets_; }
  const PaletteRegistration<std::string>& registration() const { return *registration_; }

 signals:
  void pathChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildToolbar();
  QWidget* buildColumn();
  QWidget* buildLiveProof();
  QWidget* buildPreviewControls();
  QWidget* buildAddCard();
  // Brings the tiles to the font's sections: the grid of a section shown already is kept and
  // brought up to date by `update`, a new or changed section gets a new grid. False when the grids
  // are those shown before.
  bool followSections(const PixelFontDocument& font, const std::function<void(GlyphTileGrid&)>& update);
  // Has the sections of the font made in the background; the tiles follow when they come.
  void makeSectionsInBackground(const PixelFontDocument& font);
  // "Add": the typed character joins the font, and its tile is brought into view.
  void addCharacter();
  // Scrolls the page just far enough to show the character's tile.
  void showTile(const std::string& key);
  // A grid over one of the sections `owner` holds.
  GlyphTileGrid* makeSectionGrid(const PixelFontDocument::Section& section, const std::shared_ptr<const CharacterSections>& owner,
                                 const PixelFontDocument& font);
  void documentChanged(const FontChange& change);
  // Brings the home page up to the font as it is, after the change (or the changes gathered
  // while it was hidden).
  void catchUp(const FontChange& change);
  void refreshFromDocument(const PixelFontDocument& font);
  // The part of refreshFromDocument that an edit of these glyphs alone can change.
  void refreshGlyphs(const PixelFontDocument& font, const std::vector<std::string>& keys);
  void inspectorChanged(InspectorAnimation animation);
  void sheetsChanged();
  void fieldsChanged();
  void layoutBody();
  void showInspectorPage(FontInspectorTab tab);
  InspectorPage makeInspectorPage(FontInspectorTab tab);
  // Makes the tab's page ahead of its opening and draws it once off screen: its widgets and their
  // first drawing (the style's and the text's caches, the symbols) cost more than the slide that
  // shows it, and the click then only shows it.
  void prepareInspectorPage(FontInspectorTab tab);
  void dropPreparedPage();
  void refreshToggles(bool animate);
  // The commands with run actions that do nothing once the screen is gone.
  std::vector<PaletteCommand> guarded(std::vector<PaletteCommand> commands);
  // Gives the keyboard to the open panel's first control.
  void focusInspector();
  // Shows the home page or an editor.
  void showPage(QWidget* page);
  PaletteCommandList guardedCommands();

  FontStore::Binding font_;
  Settings& settings_;
  Scheduler& background_;
  std::function<void()> onBackToLibrary_;
  std::unique_ptr<FontDetailModel> model_;
  PixelFontDocument shown_;  // the value of the font the screen shows
  // What changed while the home page was not on show (all the changes since, merged).
  std::optional<FontChange> stale_;
  CharacterSectionsMemo sectionsMemo_;
  bool sectionsComing_ = false;  // sections are being made in the background
  LifetimeToken<FontDetailView> lifetime_{*this};
  std::vector<std::string> sectionTitles_;  // the section of each of grids_

  GlyphEditorFactory glyphEditorFactory_;
  std::array<InspectorPageFactory, 6> pageFactories_;
  SheetFactory characterSetsFactory_;

  QStackedLayout* stack_ = nullptr;
  QWidget* home_ = nullptr;
  std::vector<std::string> path_;
  std::vector<QPointer<QWidget>> editors_;
  // The home page's control that had the keyboard when an editor opened over it.
  QPointer<QWidget> homeFocus_;

  QToolBar* toolbar_ = nullptr;
  QAction* backAction_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QAction* previewAction_ = nullptr;
  ToolbarSymbolButton* previewButton_ = nullptr;
  std::array<QAction*, 6> tabActions_{};
  std::array<ToolbarSymbolButton*, 6> tabButtons_{};
  QActionGroup* tabGroup_ = nullptr;
  QWidget* groupSeparator_ = nullptr;
  bool syncingToggles_ = false;

  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* sectionsLayout_ = nullptr;
  std::vector<GlyphTileGrid*> grids_;
  QLabel* nameLabel_ = nullptr;
  QLabel* countLabel_ = nullptr;
  PixelTextPreviewWidget* livePreview_ = nullptr;
  QLineEdit* previewField_ = nullptr;
  FormSlider* weightSlider_ = nullptr;
  QLabel* weightLabel_ = nullptr;
  QLineEdit* characterField_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* characterSetsButton_ = nullptr;
  QWidget* addCard_ = nullptr;

  QPointer<InspectorColumn> inspector_;
  std::optional<FontInspectorTab> pageTab_;
  std::function<void(const PixelFontDocument&)> pageDocumentChanged_;
  QPointer<QVariantAnimation> inspectorAnimation_;
  // The page made ahead, in a hidden holder that assistive technology passes over until its tab
  // opens. It shows the value of the font it was made with, and goes when the font changes.
  QWidget* preparedHolder_ = nullptr;
  std::optional<FontInspectorTab> preparedTab_;
  QPointer<QWidget> preparedPage_;
  std::function<void(const PixelFontDocument&)> preparedDocumentChanged_;
  std::optional<FontInspectorTab> restingOn_;
  QTimer* prepareTimer_ = nullptr;

  std::unique_ptr<SheetHost> sheets_;
  QPointer<QWidget> specimenSheet_;
  QPointer<QWidget> characterSetsSheet_;

  std::unique_ptr<PaletteRegistration<std::string>> registration_;
};

}  // namespace kadrill
