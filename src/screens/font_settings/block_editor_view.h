#pragma once
// The custom pixel block: a square canvas of 8 × 8 cells painted by clicking and dragging, and
// the presets "Fill", "Diamond" and "Clear". Every change writes the whole block back.

#include <QWidget>
#include <functional>

#include "model/pixel_grid.h"
#include "screens/font_settings/font_settings_rules.h"

class QPushButton;

namespace kadrill {

class BlockEditorView : public QWidget {
  Q_OBJECT

 public:
  BlockEditorView(std::function<PixelGrid()> get, std::function<void(const PixelGrid&)> set, QWidget* parent = nullptr);
  // The canvas is a square as wide as the editor, up to this side.
  static constexpr int maximumSide = 280;
  QWidget* canvas() const { return canvas_; }
  QWidget* panel() const { return panel_; }
  QPushButton* presetButton(int index) const { return presets_[index]; }

 private:
  friend class BlockCanvas;
  std::function<PixelGrid()> get_;
  std::function<void(const PixelGrid&)> set_;
  font_settings::BlockEditorModel model_;
  QWidget* canvas_ = nullptr;
  QWidget* panel_ = nullptr;
  QPushButton* presets_[3] = {};
};

}  // namespace kadrill
