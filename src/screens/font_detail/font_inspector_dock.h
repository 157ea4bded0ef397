#pragma once
// The font screen's inspector: one toggle per tab in the toolbar, the panel of the open tab
// floating over the trailing side of the screen's body and sliding in and out, and the page of a
// tab made ahead while its toggle is rested on. The open tab is the model's; the dock follows it
// (changed) and turns the toggles into the model's requests.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

#include "library/font_store_values.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_inspector_tab.h"
#include "ui/at_rest.h"

class QAction;
class QRegion;
class QActionGroup;
class QScrollArea;
class QTimer;
class QToolBar;
class QVariantAnimation;
class QWidget;

namespace kadrill {

class InspectorColumn;
class Settings;
class ToolbarSymbolButton;

class FontInspectorDock : public QObject {
  Q_OBJECT

 public:
  static constexpr int width = 468;
  static constexpr int margin = 8;
  static constexpr int inset = width + 2 * margin;  // 484
  // How long the pointer or the keyboard rests on a tab's button before its page is made ahead of
  // the click: a pointer passing over the toolbar makes none.
  static constexpr int restBeforePreparing = 60;  // ms

  // What an inspector tab's page is made from.
  struct PageContext {
    FontInspectorTab tab = FontInspectorTab::settings;
    FontBinding font;                   // the tools that edit the font
    PixelFontDocument document;         // the export tab's value of the font when the page was made
    SpacingPanelStart spacing;          // the spacing tab's start
    std::function<void()> openKerning;  // the spacing tab's request to kern: switches to the kerning tab
  };
  struct Page {
    QWidget* widget = nullptr;
    // Called with each new value of the font while the page is shown (the export tab's value).
    std::function<void(const PixelFontDocument&)> documentChanged;
  };
  using PageFactory = std::function<Page(const PageContext& context, QWidget* parent)>;

  // `shown` is the value of the font the screen shows; it and the model and settings must
  // outlive the dock.
  FontInspectorDock(FontDetailModel& model, FontBinding font, Settings& settings, const PixelFontDocument& shown, QObject* parent);
  ~FontInspectorDock() override;

  // Adds the separator and the tab toggles to the toolbar.
  void addToggles(QToolBar& toolbar);
  // The panel floats over `body`, beside `column` (the scroll area it narrows); both must outlive
  // the dock's use of them. Set before a tab opens.
  void setBody(QWidget& body, QScrollArea& column);
  void setPageFactory(FontInspectorTab tab, PageFactory factory);

  // The model's open tab changed: the toggles follow, the panel opens, switches or closes.
  void changed(InspectorAnimation animation);
  // The column takes the body's width less the open panel's; the panel keeps to the trailing edge.
  void layout();
  // The shown font changed: the open page hears of it, a page made ahead goes.
  void documentChanged(const PixelFontDocument& font);
  void dropPreparedPage();
  // The tab's page made and drawn once off screen while the user rests, in short steps, as a rest
  // on its button makes it: the click then only shows it. A page made ahead goes when the font
  // changes, and then the click makes the page of the font as it is.
  StepsAhead preparePageAhead(FontInspectorTab tab);
  // Gives the keyboard to the open panel's first control.
  void focusFirstControl();

  QAction* tabAction(FontInspectorTab tab) const { return tabActions_.at(static_cast<std::size_t>(tab)); }
  ToolbarSymbolButton* tabButton(FontInspectorTab tab) const { return tabButtons_.at(static_cast<std::size_t>(tab)); }
  QActionGroup* tabGroup() const { return tabGroup_; }
  QWidget* groupSeparator() const { return groupSeparator_; }
  // The panel while a tab is open (also while it slides out).
  QWidget* panel() const;
  QWidget* content() const;
  // The tab whose page was made ahead while a button was rested on, and that page.
  std::optional<FontInspectorTab> preparedTab() const { return preparedTab_; }
  QWidget* preparedPage() const { return preparedPage_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshToggles(bool animate);
  void showPage(FontInspectorTab tab);
  Page makePage(FontInspectorTab tab);
  // Makes the tab's page ahead of its opening and draws it once off screen: its widgets and their
  // first drawing (the style's and the text's caches, the symbols) cost more than the slide that
  // shows it, and the click then only shows it.
  void preparePage(FontInspectorTab tab);
  // The two halves of that: the page made, at the size it opens at, and a part of it drawn (an
  // empty region: all of it).
  bool makePreparedPage(FontInspectorTab tab);
  void drawPreparedPage(FontInspectorTab tab, const QRegion& part);

  FontDetailModel& model_;
  FontBinding font_;
  Settings& settings_;
  QWidget* body_ = nullptr;
  QScrollArea* column_ = nullptr;
  const PixelFontDocument& shown_;
  std::array<PageFactory, 6> pageFactories_;

  std::array<QAction*, 6> tabActions_{};
  std::array<ToolbarSymbolButton*, 6> tabButtons_{};
  QActionGroup* tabGroup_ = nullptr;
  QWidget* groupSeparator_ = nullptr;
  bool syncingToggles_ = false;

  QPointer<InspectorColumn> inspector_;
  std::optional<FontInspectorTab> pageTab_;
  std::function<void(const PixelFontDocument&)> pageDocumentChanged_;
  QPointer<QVariantAnimation> animation_;
  // The page made ahead, in a hidden holder that assistive technology passes over until its tab
  // opens. It shows the value of the font it was made with, and goes when the font changes.
  QWidget* preparedHolder_ = nullptr;
  std::optional<FontInspectorTab> preparedTab_;
  QPointer<QWidget> preparedPage_;
  std::function<void(const PixelFontDocument&)> preparedDocumentChanged_;
  std::optional<FontInspectorTab> restingOn_;
  QTimer* prepareTimer_ = nullptr;
};

}  // namespace kadrill
