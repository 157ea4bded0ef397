#pragma once
// The glyph editor's docks under the canvas: the tools with the font's colours after them, the
// zoom (out, the percentage that resets it, in) and the proof line's toggle. Side by side while
// they fit the canvas side, else the zoom and proof docks go on a second row.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "editor/editor_tool.h"
#include "model/pixel_font_document.h"
#include "ui/at_rest.h"

namespace kadrill {

class DockCapsule;
class EditorChromeButton;

class EditorDockRow : public QWidget {
  Q_OBJECT

 public:
  // What the docks' buttons run; the screen re-reads the session after each.
  struct Actions {
    std::function<void(EditorTool)> pickTool;
    std::function<void(std::int64_t slot)> pickColour;  // 0: erase, else the palette's colour slot
    std::function<void()> zoomOut;
    std::function<void()> resetZoom;
    std::function<void()> zoomIn;
    std::function<void()> toggleProof;
  };
  // What the docks show.
  struct Shown {
    EditorTool tool = EditorTool::raster;
    std::int64_t activeColor = 0;
    double magnification = 1;
    bool proofVisible = false;
  };

  // The tool icons are drawn in the shape of `document`'s pixels, with the styles of `tools`;
  // both must outlive the docks.
  EditorDockRow(const EditorToolSelection& tools, const PixelFontDocument& document, Actions actions, QWidget* parent);
  // Makes ahead, at rest, what the docks' first showing draws alike for every font: their shadows'
  // blurred pictures and the symbols of their buttons, for a screen of the pixel ratio.
  static StepsAhead prepareAhead(double pixelRatio);

  void refresh(const Shown& shown);
  void refreshZoom(double magnification);
  // The tool icons show the tools' rotations.
  void repaintToolIcons();
  // Settles the docks' layouts and puts them on one row or two for a canvas side this wide.
  void layOut(int sideWidth);

  // The buttons in the order Tab reaches them.
  std::vector<QWidget*> tabStops() const;

  DockCapsule* toolDock() const { return toolDock_; }
  DockCapsule* proofDock() const { return proofDock_; }
  EditorChromeButton* toolButton(EditorTool tool) const;
  const std::vector<EditorChromeButton*>& swatchButtons() const { return swatches_; }
  EditorChromeButton* zoomOutButton() const { return zoomOut_; }
  EditorChromeButton* zoomPercentButton() const { return zoomPercent_; }
  EditorChromeButton* zoomInButton() const { return zoomIn_; }
  EditorChromeButton* proofToggle() const { return proofToggle_; }

 private:
  void buildToolDock();
  void buildZoomDock();
  void rebuildSwatches(const std::vector<PixelColor>& palette);
  // The tool dock alone on the first row and the zoom and proof docks below it, or all three in one.
  void placeDocks(bool twoRows);

  const EditorToolSelection& tools_;
  const PixelFontDocument& document_;
  Actions actions_;
  DockCapsule* toolDock_ = nullptr;
  DockCapsule* zoomDock_ = nullptr;
  DockCapsule* proofDock_ = nullptr;
  std::vector<std::pair<EditorTool, EditorChromeButton*>> toolButtons_;
  QWidget* colourSection_ = nullptr;
  std::vector<EditorChromeButton*> swatches_;
  std::optional<std::vector<PixelColor>> swatchPalette_;
  EditorChromeButton* zoomOut_ = nullptr;
  EditorChromeButton* zoomPercent_ = nullptr;
  EditorChromeButton* zoomIn_ = nullptr;
  EditorChromeButton* proofToggle_ = nullptr;
  std::optional<std::int64_t> toolIconSignature_;  // the font shape the tool icons were drawn in
  bool docksInTwoRows_ = false;
};

}  // namespace kadrill
