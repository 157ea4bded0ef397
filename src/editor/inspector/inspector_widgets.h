#pragma once
// The small pieces of the inspector: the action tile (a symbol above a short title, in the tile
// button look), the advance bar of the spacing section and the black band of the preview.

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/inspector/glyph_inspector_model.h"

namespace kadrill {

class PressProgress;

// A button drawn as a tile: a rounded rectangle faintly filled and bordered with the text
// colour, the symbol and the title centred in it, red when destructive; a little smaller and
// darker while pressed.
class InspectorTile : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int minimumTileHeight = 58;
  static constexpr double minimumTitleScale = 0.82;

  InspectorTile(std::string_view symbol, const QString& title, bool destructive, QWidget* parent = nullptr);
  ~InspectorTile() override;
  const std::string& symbol() const { return symbol_; }
  // How far the tile is pressed: 0 released, 1 pressed, eased over 0.1 s (at once with reduced
  // motion).
  double pressProgress() const;
  PressProgress& press() { return *press_; }
  // The title's scale at a width: 1 when it fits in two lines, down to 0.82 smoothly, where it
  // is cut short.
  static double titleScale(const QString& title, const QFont& font, double width);
  // Draws ahead, at rest, the symbol as a tile shows it on a screen of the pixel ratio: its
  // drawing is read from the theme's file once for the process.
  static void prepareSymbol(std::string_view symbol, double pixelRatio);
  bool isDestructive() const { return destructive_; }
  // The colour the symbol and title are drawn in.
  QColor labelColor() const;
  // The font of the title.
  static QFont titleFont();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:

  // The title's scale and drawn height at a width in a font.
  struct TitleFit {
    QString title;
    QFont font;
    double width = 0;
    double scale = 1;
    double textHeight = 0;
  };

  std::string symbol_;
  bool destructive_;
  std::unique_ptr<PressProgress> press_;
  std::optional<TitleFit> titleFit_;
};

// The current tool's own icon beside its title: the cell shape it draws in its current
// orientation with the font's corner radius, or the tool's drawing or symbol, in the accent.
class ActiveToolIcon : public QWidget {
  Q_OBJECT

 public:
  explicit ActiveToolIcon(QWidget* parent = nullptr);
  void setTool(EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font);
  EditorTool tool() const { return tool_; }
  std::optional<PixelStyle> style() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EditorTool tool_ = EditorTool::toggle;
  std::optional<PixelStyle> style_;
  PixelFontDocument font_;
};

// The spacing section's bar: positive bearings in the accent colour, the ink in the text colour,
// a 3-pixel red mark for each negative bearing, scaled into the width from the leading edge.
class AdvanceBar : public QWidget {
  Q_OBJECT

 public:
  explicit AdvanceBar(QWidget* parent = nullptr);
  void setReadout(const GlyphInspectorModel::AdvanceReadout& readout);
  const GlyphInspectorModel::AdvanceReadout& readout() const { return readout_; }

  // The blocks as drawn at a width: x positions and widths, left block, ink, right block.
  struct Block {
    double x = 0;
    double width = 0;
    enum class Kind { none, bearing, negative, ink } kind = Kind::none;
  };
  std::array<Block, 3> blocks(double width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphInspectorModel::AdvanceReadout readout_;
};

// A two-way switch drawn as two segments in a faint capsule: the selected one white on the
// accent colour (on a faint fill while disabled), the other plain; the whole dimmed while
// disabled. Pressing a segment selects it; setting the index from outside emits as well, so
// callers that only show a value block its signals.
class InspectorSegmentedControl : public QWidget {
  Q_OBJECT

 public:
  InspectorSegmentedControl(const QString& first, const QString& second, QWidget* parent = nullptr);
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  QAbstractButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }
  // A segment's press: eased in and out over 0.1 s, at once with reduced motion.
  PressProgress& segmentPress(int index) const;

 signals:
  void currentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::array<QAbstractButton*, 2> segments_{};
  int current_ = 0;
};

// Black behind its content, the top corners rounded.
class PreviewBand : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewBand(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kadrill
