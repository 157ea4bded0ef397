#pragma once
// The glyph list: a popup frame of 326 × 380 under the navigator's position, with a search field
// that takes the focus and a scrolling grid of tiles, one per character of the font's sections.
// Tiles are painted only where they are in view, and a tile's thumbnail is built the first time
// it is painted.

#include <QFrame>
#include <QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/screen/glyph_list_model.h"
#include "model/pixel_font_document.h"
#include "render/display_list.h"
#include "ui/painted_items.h"

class QLineEdit;
class QLabel;

namespace kadrill {

// The scrolling content: section titles and tile grids, laid out for the popover's width. The
// tiles are painted, but each is a button to assistive technology ("Glyph a", "Glyph b, empty",
// the current one selected), and with the focus the arrow keys, Home and End move among them and
// Return or Space picks one.
class GlyphListGrid : public QWidget, public PaintedItems {
  Q_OBJECT

 public:
  static constexpr int columns = 7;
  static constexpr int tile = 38;
  static constexpr int gap = 6;
  static constexpr int inset = 12;

  GlyphListGrid(PixelFontDocument font, std::string current, std::function<void(const std::string&)> pick, QWidget* parent = nullptr);

  // The sections shown, none of them empty.
  void setSections(GlyphListModel::Shown sections);
  const std::vector<PixelFontDocument::Section>& sections() const { return *sections_; }
  // The tile of the character in this widget's coordinates; empty when it is not shown.
  QRect tileRect(const std::string& character) const;
  // How many thumbnails were built so far.
  std::size_t thumbnailsBuilt() const { return thumbnails_.size(); }

  // The tiles in order, as their characters; the one the keys move, empty when none is shown.
  std::size_t tileCount() const { return tileCount_; }
  const std::string& tileCharacter(std::size_t index) const;
  int indexOfTile(const std::string& character) const;
  const std::string& current() const { return current_; }
  const std::string& keyTile() const { return keyTile_; }
  // Whether the character's glyph has a drawing; its accessible label.
  bool isDrawn(const std::string& character) const;
  QString tileLabel(const std::string& character) const;
  // Picks the tile's character, as a click on it does.
  void pick(const std::string& character);

  QSize sizeHint() const override;

  // The tiles to assistive technology, by their index.
  int paintedItemCount() const override { return static_cast<int>(tileCount_); }
  QString paintedItemName(int index) const override;
  QRect paintedItemRect(int index) const override;
  int currentPaintedItem() const override { return indexOfTile(keyTile_); }
  int selectedPaintedItem() const override { return indexOfTile(current_); }
  void pressPaintedItem(int index) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A section as laid out: its title, and its tiles in rows of `columns` from `tilesTop`. The
  // tiles' places are worked out from their index, so that a font's tens of thousands of
  // characters cost nothing until they come into view.
  struct Block {
    const PixelFontDocument::Section* section;
    QString title;
    QRect titleRect;
    int tilesTop = 0;
    std::size_t first = 0;  // the index of its first tile among all tiles
  };
  void layOut();
  const Block& blockOf(std::size_t index) const;
  QRect tileRectAt(std::size_t index) const;
  std::optional<std::size_t> tileAt(const QPoint& point) const;
  // Moves the key tile: to the neighbour across (±1) or in the row above or below (±2).
  void moveKeyTile(int direction);
  void setKeyTile(const std::string& character);
  const DisplayList& thumbnail(const std::string& character);

  PixelFontDocument font_;
  std::string current_;
  std::function<void(const std::string&)> pick_;
  GlyphListModel::Shown sections_;
  std::vector<Block> blocks_;
  std::size_t tileCount_ = 0;
  int height_ = 0;
  std::map<std::string, DisplayList> thumbnails_;
  std::string keyTile_;
};

class GlyphListPopover : public QFrame {
  Q_OBJECT

 public:
  static constexpr int width = 326;
  static constexpr int height = 380;

  // `jump` opens a character (it also closes the popover). The navigation order is the font's
  // characters in section order.
  GlyphListPopover(PixelFontDocument font, std::string current, std::function<void(const std::string&)> jump, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return field_; }
  GlyphListGrid* grid() const { return grid_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QLabel* emptyMessage() const { return empty_; }
  // Opens below the anchor's rectangle (global coordinates), the field focused and the current
  // tile scrolled to the middle.
  void popUp(const QRect& anchor);

 signals:
  void closed();

 protected:
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void queryChanged();
  void submit();

  PixelFontDocument font_;
  std::string current_;
  std::function<void(const std::string&)> jump_;
  QLineEdit* field_;
  QWidget* fieldBox_;
  QScrollArea* scroll_;
  GlyphListGrid* grid_;
  QLabel* empty_;
};

}  // namespace kadrill
