#pragma once
// Pieces both editors are built from: a canvas that draws one line of the font where a
// placement puts it, and a lazy horizontal strip of character chips (a list view whose delegate
// paints each chip only when it is in view), optionally with a caption under each chip.

#include <QListView>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "screens/kerning/kerning_editor_model.h"

class QStandardItemModel;

namespace kadrill {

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

class ChipStrip : public QListView {
  Q_OBJECT

 public:
  static constexpr int chipSide = 34;
  ChipStrip(int height, bool captions, QWidget* parent = nullptr);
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
  std::string current() const { return current_; }
  int chipCount() const;
  // Presses the chip of the character, as a click does.
  void press(const std::string& character);

 signals:
  void chipPressed(const QString& character);

 private:
  void centreCurrent();
  QStandardItemModel* items_ = nullptr;
  std::string current_;
  bool captions_ = false;
};

}  // namespace kadrill
