#pragma once
// The side of the glyph editor that holds the canvas: the stretch grid's hint and the canvas,
// with room below for the bottom stack (the offer to start from another letter, the proof line
// and the docks), which floats over the canvas's lower edge. It lays its children out by hand.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "editor/screen/editor_dock_row.h"
#include "editor/screen/proof_strip.h"

class QPushButton;

namespace kadrill {

class FloatingPanel;

class EditorCanvasSide : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    std::function<QWidget*(QWidget* parent)> makeCanvas;
    std::function<void()> startFromLetter;
    ProofStrip::Actions proof;
    EditorDockRow::Actions docks;
  };
  // What the side shows besides the docks.
  struct Shown {
    bool offer = false;                // "Start from another letter …"
    bool hint = false;                 // the stretch grid's hint
    std::optional<QString> proofMode;  // the proof line in this mode; none: hidden
  };

  // The docks draw the tool icons from `tools` and `document`, which must outlive the side.
  EditorCanvasSide(const EditorToolSelection& tools, const PixelFontDocument& document, Setup setup, QWidget* parent);

  // Shows the parts for the glyph; the docks are refreshed apart (dockRow()).
  void refresh(const Shown& shown, const PixelFontDocument& document, const std::string& character);
  void layOut();

  QWidget* canvas() const { return canvas_; }
  QWidget* stretchGridHint() const { return hint_; }
  QPushButton* startOffer() const { return offer_; }
  FloatingPanel* proofPanel() const { return proofPanel_; }
  // None until the proof strip is first shown: most editors never show it, and its controls cost
  // the editor's first showing a few milliseconds.
  ProofStrip* proofStrip() const { return proofStrip_; }
  EditorDockRow* dockRow() const { return dockRow_; }
  // The measured width of the dock row and height of the bottom stack; 0 before the first layout.
  double dockWidth() const { return dockWidth_; }
  double dockStackHeight() const { return dockStackHeight_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildHint();

  ProofStrip::Actions proofActions_;
  QWidget* hint_ = nullptr;
  QWidget* canvas_ = nullptr;
  QWidget* bottomStack_ = nullptr;
  QPushButton* offer_ = nullptr;
  FloatingPanel* proofPanel_ = nullptr;
  ProofStrip* proofStrip_ = nullptr;
  EditorDockRow* dockRow_ = nullptr;
  double dockWidth_ = 0;
  double dockStackHeight_ = 0;
};

}  // namespace kadrill
