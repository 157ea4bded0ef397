#pragma once
// The glyph list: a popup frame of 326 × 380 under the navigator's position, with a search field
// that takes the focus and a scrolling grid of tiles, one per character of the font's sections.
// Tiles are painted only where they are in view, and a tile's thumbnail is built the first time
// it is painted.

#include <QFrame>
#include <QScrollArea>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "render/display_list.h"

class QAccessibleInterface;
class QLineEdit;
class QLabel;

namespace kadrill {

// The scrolling content: section titles and tile grids, laid out for the popover's width. The
// tiles are painted, but each is a button to assistive technology ("Glyph a", "Glyph b, empty",
// the current one selected), and with the focus the arrow keys, Home and End move among them and
// Return or Space picks one.
class GlyphListGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int columns = 7;
  static constexpr int tile = 38;
  static constexpr int gap = 6;
  static constexpr int inset = 12;

  GlyphListGrid(PixelFontDocument font, std::string current, std::function<void(const std::string&)> pick, QWidget* parent = nullptr);

  void setSections(std::vector<PixelFontDocument::Section> sections);
  const std::vector<PixelFontDocument::Section>& sections() const { return sections_; }
  // The tile of the character in this widget's coordinates; empty when it is not shown.
  QRect tileRect(const std::string& character) const;
  // How many thumbnails were built so far.
  std::size_t thumbnailsBuilt() const { return thumbnails_.size(); }

  // The tiles in order, as their characters; the one the keys move, empty when none is shown.
  std::size_t tileCount() const { return tiles_.size(); }
  const std::string& tileCharacter(std::size_t index) const { return *tiles_.at(index).character; }
  int indexOfTile(const std::string& character) const;
  const std::string& current() const { return current_; }
  const std::string& keyTile() const { return keyTile_; }
  // Whether the character's glyph has a drawing; its accessible label.
  bool isDrawn(const std::string& character) const;
  QString tileLabel(const std::string& character) const;
  // Picks the tile's character, as a click on it does.
  void pick(const std::string& character);
  // The accessible tile of the character, made on first use and kept while the grid lives.
  QAccessibleInterface* tileAccessible(const std::string& character) const;

  QSize sizeHint() const override;
  ~GlyphListGrid() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Tile {
    const std::string* character;  // in sections_, which holds it while the tile is laid out
    QRect rect;
  };
  struct Title {
    QString text;
    QRect rect;
  };
  void layOut();
  const Tile* tileAt(const QPoint& point) const;
  // Moves the key tile: to the neighbour across (±1) or in the row above or below (±2).
  void moveKeyTile(int direction);
  void setKeyTile(const std::string& character);
  const DisplayList& thumbnail(const std::string& character);

  PixelFontDocument font_;
  std::string current_;
  std::function<void(const std::string&)> pick_;
  std::vector<PixelFontDocument::Section> sections_;
  std::vector<Tile> tiles_;
  std::vector<Title> titles_;
  int height_ = 0;
  std::map<std::string, DisplayList> thumbnails_;
  std::string keyTile_;
  mutable std::map<std::string, unsigned> accessibleTiles_;
};

class GlyphListPopover : public QFrame {
  Q_OBJECT

 public:
  static constexpr int width = 326;
  static constexpr int height = 380;

  // `order` is the navigation order; `jump` opens a character (it also closes the popover).
  GlyphListPopover(PixelFontDocument font, std::string current, std::vector<std::string> order,
                   std::function<void(const std::string&)> jump, QWidget* parent = nullptr);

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
  std::vector<std::string> order_;
  std::function<void(const std::string&)> jump_;
  QLineEdit* field_;
  QWidget* fieldBox_;
  QScrollArea* scroll_;
  GlyphListGrid* grid_;
  QLabel* empty_;
};

}  // namespace kadrill
