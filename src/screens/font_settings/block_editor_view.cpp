/*
 * Shows the custom block as a square canvas of cells with a row of preset buttons below, and turns
 * pointer input into edits. The editor keeps no pixels of its own: the canvas fetches the block
 * through get_ whenever it paints, and both strokes and presets hand a whole block to set_ and
 * then ask the canvas to repaint. Strokes go through model_, which carries one drag's value from
 * press to release, while presets bypass it. A wrapper widget keeps the panel around the canvas
 * square and centred.
 */
#include "screens/font_settings/block_editor_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/live_shade.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

// The square drawing surface; sits on an ink panel and takes the pointer.
class BlockCanvas : public QWidget {
 public:
  // Cells without ink are not painted at all, so the background has to stay translucent for the
  // panel beneath to show through.
  explicit BlockCanvas(BlockEditorView* editor) : QWidget(editor), editor_(editor) { setAttribute(Qt::WA_TranslucentBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double c = font_settings::BlockEditorModel::cellSize(width(), height());
    // A canvas without area gives a cell size of 0 and has nothing to draw; the negated test turns
    // away NaN as well.
    if (!(c > 0)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PixelGrid block = editor_->get_();
    for (std::int64_t y = 0; y < block.height; ++y) {
      for (std::int64_t x = 0; x < block.width; ++x) {
        // Each square is inset by half a pixel on every side, so neighbouring ink leaves a
        // one-pixel seam for the grid line: at 280 pixels a cell is 35 wide and its square 34.
        if (block.isInk(x, y)) painter.fillRect(QRectF(x * c + 0.5, y * c + 0.5, c - 1, c - 1), Qt::white);
      }
    }
    QPainterPath lines;
    // One line more than there are cells, to close the far edge. The line ends below spell out the
    // 8 that this bound takes from cellsPerSide, so the two have to change together.
    for (int i = 0; i <= font_settings::BlockEditorModel::cellsPerSide; ++i) {
      lines.moveTo(i * c, 0);
      lines.lineTo(i * c, 8 * c);
      lines.moveTo(0, i * c);
      lines.lineTo(8 * c, i * c);
    }
    painter.strokePath(lines, QPen(QColor(255, 255, 255, 51), 0.5));
  }
  void mousePressEvent(QMouseEvent* event) override { paint(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) paint(event);
  }
  void mouseReleaseEvent(QMouseEvent*) override { editor_->model_.endDrag(); }

 private:
  void paint(QMouseEvent* event) {
    const QPointF p = event->position();
    // The cell size is computed exactly as in paintEvent, and both count from the top left corner,
    // so the cell that changes is the one drawn under the pointer.
    editor_->model_.paintCell(editor_->get_, editor_->set_, p.x(), p.y(), font_settings::BlockEditorModel::cellSize(width(), height()));
    update();
  }
  BlockEditorView* editor_;
};

// Holds the canvas's panel as a square as wide as the row offers, up to the editor's 280, and
// centred in the row.
class BlockSquare : public QWidget {
 public:
  // Takes the panel over from its earlier parent. No layout manages it here; resizeEvent places it
  // by hand.
  BlockSquare(QWidget* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    panel_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  // Equal to the width up to the limit: 200 asks for 200, 400 asks for 280.
  int heightForWidth(int width) const override { return std::clamp(width, 0, BlockEditorView::maximumSide); }
  QSize sizeHint() const override { return {BlockEditorView::maximumSide, BlockEditorView::maximumSide}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The height counts too, since a layout may grant less than was asked for. At 300 × 280 the
    // side is 280 and the panel starts at x = 10.
    const int side = std::min({width(), height(), BlockEditorView::maximumSide});
    panel_->setGeometry((width() - side) / 2, 0, side, side);
  }

 private:
  QWidget* panel_;
};

// The two callbacks are called for as long as the editor lives, so whatever they capture has to
// last as long.
BlockEditorView::BlockEditorView(std::function<PixelGrid()> get, std::function<void(const PixelGrid&)> set, QWidget* parent)
    : QWidget(parent), get_(std::move(get)), set_(std::move(set)) {
  setMaximumWidth(maximumSide);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(12);
  auto* panel = new InkPanel(8, this);
  canvas_ = new BlockCanvas(this);
  panel->setContent(canvas_);
  panel_ = panel;
  column->addWidget(new BlockSquare(panel_, this));
  auto* row = new QHBoxLayout;
  const char* titles[3] = {"Fill", "Diamond", "Clear"};
  const std::function<PixelGrid()> blocks[3] = {font_settings::BlockEditorModel::fillPreset, font_settings::BlockEditorModel::diamondPreset,
                                                font_settings::BlockEditorModel::clearPreset};
  for (int i = 0; i < 3; ++i) {
    // Stretch goes between the buttons and not around them, so the outer two sit at the row's
    // edges.
    if (i > 0) row->addStretch(1);
    presets_[i] = new QPushButton(QString::fromUtf8(titles[i]), this);
    presets_[i]->setFont(studioFont(TextStyle::callout));
    if (i == 2) followShade(presets_[i], fixedShade(QColor(Qt::red)));  // "Clear" throws the block away
    row->addWidget(presets_[i]);
    // The preset function is captured by value because the array it comes from ends with the
    // constructor. The canvas is updated after set_, so that its next paint reads the new block.
    connect(presets_[i], &QPushButton::clicked, this, [this, make = blocks[i]] {
      set_(make());
      canvas_->update();
    });
  }
  column->addLayout(row);
}

}  // namespace kadrill

#include "moc_block_editor_view.cpp"
