#pragma once
// The sheet in which the designer picks another drawn letter of the same font: to start the
// current glyph from a copy of it, or to show it faintly behind the glyph. The picker changes
// nothing itself; it hands the chosen letter to its caller.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/character_sections_memo.h"
#include "model/pixel_font_document.h"
#include "ui/sheet_host.h"

class QPushButton;
class QScrollArea;

namespace kadrill {

class GlyphEditorSession;

struct GlyphSourcePicker {
  // The places of drawn letters among the characters of the font's shared sections, in runs of
  // the characters' indices, each run a list of its own: a font state after an edit shares every
  // run but those the edit touched with the state before it.
  struct DrawnPlaces;

  // The letters offered, as their places among the characters of the font's shared sections: a
  // font's tens of thousands are not copied one by one. The places of every drawn letter are the
  // font's shared list; the target's own are passed over by their indices in it.
  class Offered {
   public:
    Offered() = default;
    Offered(std::shared_ptr<const CharacterSections> sections, std::shared_ptr<const DrawnPlaces> places, std::vector<std::size_t> skipped);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t index) const;
    std::vector<std::string> strings() const;

   private:
    std::shared_ptr<const CharacterSections> sections_;
    std::shared_ptr<const DrawnPlaces> places_;
    std::vector<std::size_t> skipped_;  // indices into places_, ascending
  };

  PixelFontDocument font{"", 8, 10, 2};
  std::string target;
  std::string title;
  std::optional<std::string> intro;
  std::function<void(const std::string&)> onPick;

  static constexpr int sheetWidth = 520;
  static constexpr int sheetHeight = 480;

  // A stored upright glyph counts as drawn when it has a path or an ink bit inside its width.
  static bool isDrawn(const PixelGrid& grid);
  // The drawn upright letters of the font's character sections, in section order, but the target.
  // The list of drawn letters is kept for the latest font asked about and carried to the next one
  // by the glyphs that differ, so an opening after an edit does not look at every glyph again.
  Offered offered() const;
  // Makes the list of drawn letters offered() will need for the font, when it is not at hand:
  // called off the main thread as the editor opens, it leaves the first opening of a picker
  // nothing to count. Safe from any thread.
  static void prepare(const PixelFontDocument& font);
  std::vector<std::string> candidates() const { return offered().strings(); }
  // Whether any upright glyph other than `character` is drawn, whatever the sections list.
  static bool hasOtherDrawnGlyph(const PixelFontDocument& font, const std::string& character);
  // `intro`, or the default paragraph that names the target.
  std::string introText() const;
};

// The sheet's content: the intro and a grid of letter tiles. Choosing a tile dismisses the sheet
// through `dismiss` and then calls `onPick` once. A font may offer tens of thousands of letters,
// so only the rows of tiles in view exist as widgets; scrolling
// makes the rows coming into view and drops those gone out of it.
class GlyphSourcePickerView : public QWidget {
  Q_OBJECT

 public:
  GlyphSourcePickerView(GlyphSourcePicker picker, std::function<void()> dismiss, QWidget* parent = nullptr);
  const GlyphSourcePicker& picker() const { return picker_; }
  // Every letter offered, in tile order.
  const GlyphSourcePicker::Offered& candidates() const { return candidates_; }
  // The tiles that exist, in candidate order: those of the rows in view.
  const std::vector<QPushButton*>& tiles() const { return tiles_; }
  // The candidate the tile at that position of tiles() shows.
  std::size_t candidateOfTile(std::size_t tile) const;
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* makeTile(std::size_t candidate);
  // Makes the tiles of the rows in view, drops the others and places every one.
  void placeTiles();

  GlyphSourcePicker picker_;
  std::function<void()> dismiss_;
  GlyphSourcePicker::Offered candidates_;
  QScrollArea* scroll_ = nullptr;
  QWidget* grid_ = nullptr;
  int tileHeight_ = 0;
  std::size_t firstTile_ = 0;  // the candidate of tiles_.front()
  std::vector<QPushButton*> tiles_;
};

// Presents the picker as a 520 × 480 sheet with "Cancel"; an outside click does not close it.
// `onClosed` runs once when the sheet goes, however it went.
SheetHost::Dismiss presentGlyphSourcePicker(SheetHost& host, GlyphSourcePicker picker, std::function<void()> onClosed = {});

// The editor's two uses: the underlay picker (picking sets the underlay) and "Start from another
// letter" (picking starts the glyph from the letter). Each clears its flag in the session when
// the sheet goes.
SheetHost::Dismiss presentUnderlayPicker(SheetHost& host, GlyphEditorSession& session);
SheetHost::Dismiss presentSourcePicker(SheetHost& host, GlyphEditorSession& session);

}  // namespace kadrill
