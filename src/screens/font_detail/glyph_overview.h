#pragma once
// The font screen's glyph overview: one tile grid per character section of the font, under the
// section's title, and below them the card for adding characters. Before a large font's first
// showing, its sections are made in the background; the tiles (and the card) come with them.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/character_sections_memo.h"
#include "model/pixel_font_document.h"
#include "runtime/lifetime_token.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kadrill {

class FontDetailModel;
class GlyphTileGrid;
class Scheduler;

class GlyphOverview : public QObject {
  Q_OBJECT

 public:
  // `shown` is the value of the font the screen shows; `scroll` the page the tiles scroll in. The
  // model, the scheduler, `shown` and `scroll` must outlive the overview. The sections' widget is
  // made in `column`; the card is given to the caller to place.
  GlyphOverview(FontDetailModel& model, Scheduler& background, const PixelFontDocument& shown, QScrollArea& scroll, QWidget* column);
  ~GlyphOverview() override;

  QWidget* sections() const { return sections_; }
  QWidget* addCard() const { return addCard_; }
  const std::vector<GlyphTileGrid*>& grids() const { return grids_; }
  QLineEdit* characterField() const { return characterField_; }
  QPushButton* addButton() const { return addButton_; }
  QPushButton* characterSetsButton() const { return characterSetsButton_; }

  // Brings the tiles to the font's sections: the grid of a section shown already is kept and
  // brought up to date by `update`, a new or changed section gets a new grid. False when the grids
  // are those shown before.
  bool followSections(const PixelFontDocument& font, const std::function<void(GlyphTileGrid&)>& update);
  // The Add button is enabled while the model can add the typed character.
  void refreshAddButton();

 private:
  QWidget* buildAddCard();
  // Has the sections of the font made in the background; the tiles follow when they come.
  void makeSectionsInBackground(const PixelFontDocument& font);
  // A grid over one of the sections `owner` holds.
  GlyphTileGrid* makeSectionGrid(const PixelFontDocument::Section& section, const std::shared_ptr<const CharacterSections>& owner,
                                 const PixelFontDocument& font);
  // "Add": the typed character joins the font, and its tile is brought into view.
  void addCharacter();
  // Scrolls the page just far enough to show the character's tile.
  void showTile(const std::string& key);

  FontDetailModel& model_;
  Scheduler& background_;
  const PixelFontDocument& shown_;
  QScrollArea& scroll_;
  CharacterSectionsMemo sectionsMemo_;
  bool sectionsComing_ = false;  // sections are being made in the background
  LifetimeToken<GlyphOverview> lifetime_{*this};

  QWidget* sections_ = nullptr;
  QVBoxLayout* sectionsLayout_ = nullptr;
  std::vector<GlyphTileGrid*> grids_;
  std::vector<std::string> sectionTitles_;  // the section of each of grids_
  QWidget* addCard_ = nullptr;
  QLineEdit* characterField_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* characterSetsButton_ = nullptr;
};

}  // namespace kadrill
