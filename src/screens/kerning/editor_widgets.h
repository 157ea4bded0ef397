#pragma once
// Pieces both editors are built from: a canvas that draws one line of the font where a
// placement puts it, and a lazy horizontal strip of character chips (a list view whose delegate
// paints each chip only when it is in view, over a model that holds only the characters),
// optionally with a caption under each chip.

#include <QListView>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "screens/kerning/kerning_editor_model.h"

class QVariantAnimation;

namespace kadrill {

class ChipListModel;
class PressProgress;

class ProofCanvas : public QWidget {
  Q_OBJECT

 public:
  // Gives the text and its placement for the canvas size.
  using Layout = std::function<std::pair<std::string, ProofPlacement>(double w, double h)>;
  ProofCanvas(int height, Layout layout, QWidget* parent = nullptr);
  void setFont(const PixelFontDocument& font);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Layout layout_;
  PixelFontDocument font_{"", 3, 4, 0};
};

// The chip of the current character stands in the centre: placed at once a turn after the strip
// shows, then moved there with an ease-out of 0.22 s whenever the current character changes (at
// once while the system asks for reduced motion). A pressed chip shrinks to 96 % under a faint
// highlight, as chip buttons do.
//
// The keys choose as the pointer does: the arrows (Home, End and the page keys too) move a focus
// ring from chip to chip, Space or Return presses the chip under it. Assistive technology hears
// the chip under the ring as the focused item, and reads the chosen chips as selected.
class ChipStrip : public QListView {
  Q_OBJECT

 public:
  static constexpr int chipSide = 34;
  static constexpr int scrollMilliseconds = 220;
  ChipStrip(int height, bool captions, QWidget* parent = nullptr);
  ~ChipStrip() override;
  // A wrapping grid of chips instead of one row; several chips may be highlighted.
  void makeGrid();
  struct Chip {
    std::string character;
    std::string caption;
    std::string accessibleLabel;
    bool highlighted = false;
  };
  // Highlights the chip of the current character (and those marked highlighted).
  void setChips(const std::vector<Chip>& chips, const std::string& current);
  // A strip of many characters: a chip's caption and accessible label are made only when the chip
  // is drawn or read. Handing in the list of the previous call again (the same pointer) keeps
  // every chip; only the chips of the old and the new current character are drawn again.
  struct ChipTexts {
    std::function<std::string(const std::string& character)> caption;
    std::function<std::string(const std::string& character)> accessibleLabel;
  };
  void setCharacters(std::shared_ptr<const std::vector<std::string>> characters, const std::string& current, ChipTexts texts = {});
  // The captions or labels of setCharacters changed: the chips in view are drawn again.
  void textsChanged();
  // Every chip of a strip with captions is as wide as the widest of these captions needs.
  void fitCaptions(const std::set<std::string>& captions);
  int chipWidth() const { return chipWidth_; }
  // The size of every chip.
  QSize chipSize() const { return captions_ ? QSize(chipWidth_, 56) : QSize(40, 40); }
  std::string current() const { return current_; }
  int chipCount() const;
  // Presses the chip of the character, as a click does.
  void press(const std::string& character);
  // The chip's place in the strip, in the viewport's coordinates; empty when there is none.
  QRect chipRect(const std::string& character) const;
  // How far the chip in the row is pressed: 0 released, 1 pressed.
  double pressProgress(int row) const;
  bool isScrolling() const;

  // A strip of one row places its chips by arithmetic instead of Qt's list layout, which works out
  // and keeps every chip's place in turn: for the 56,585 chips of a large font, milliseconds at
  // every opening. The wrapping grid is laid out by the list view.
  QRect visualRect(const QModelIndex& index) const override;
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void doItemsLayout() override;

 signals:
  void chipPressed(const QString& character);

 protected:
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

 private:
  bool placesByArithmetic() const { return !isWrapping(); }
  // From one chip's left edge to the next one's: the list view keeps its spacing on either side.
  int stride() const { return chipSize().width() + 2 * spacing(); }
  int rowCount() const;
  void present(std::shared_ptr<const std::vector<std::string>> characters, std::vector<Chip> chips, ChipTexts texts,
               const std::string& current);
  int rowOf(const std::string& character) const;
  void centreCurrent(bool animated);
  // The ring goes to the current character's chip, and the chosen chips are the selected ones.
  void followCurrent();
  // Tells assistive technology which chip has the ring.
  void announceRing(int row);
  ChipListModel* items_ = nullptr;
  std::string current_;
  bool captions_ = false;
  int chipWidth_ = 40;
  // Until the first placement after a show, the strip jumps instead of gliding.
  bool placed_ = false;
  QVariantAnimation* scroll_ = nullptr;
  std::unique_ptr<PressProgress> press_;
  int pressedRow_ = -1;
  bool following_ = false;  // the ring follows the chosen chip, not the keys
  // The ring moves while the strip stays where it is: to the chip under a press or a drag of the
  // pointer, or to its start as the strip takes the focus.
  bool keepPlace_ = false;
};

}  // namespace kadrill
