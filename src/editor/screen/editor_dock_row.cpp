/*
 * Builds three docks of buttons whose clicks run the caller's actions; a click changes no state
 * here, and the docks follow only when refresh() is called with the new values. Tool icons are
 * painted from the live tool selection and document, so a repaint is enough to update them, while
 * the colour swatches hold copies and are rebuilt when the palette differs. layOut() then settles
 * the sizes and chooses one row or two, so it should follow a refresh that changes the palette or
 * the percentage's width.
 */
#include "editor/screen/editor_dock_row.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "editor/chrome/editor_chrome.h"
#include "editor/chrome/editor_tool_icon.h"
#include "editor/screen/editor_screen_texts.h"
#include "ui/qt_text.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace Text = EditorScreenText;
using Look = EditorChromeButton::Look;

namespace {
constexpr QSize toolButtonSize(36, 36);
constexpr QSize zoomStepSize(28, 32);
constexpr QSize zoomPercentSize(46, 32);
constexpr double symbolSide = 15;
}  // namespace

EditorDockRow::EditorDockRow(const EditorToolSelection& tools, const PixelFontDocument& document, Actions actions, QWidget* parent)
    : QWidget(parent), tools_(tools), document_(document), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("dockRow"));
  auto* row = new QGridLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->setSizeConstraint(QLayout::SetFixedSize);
  buildToolDock();
  row->addWidget(toolDock_, 0, 0);
  buildZoomDock();
  row->addWidget(zoomDock_, 0, 1);

  proofDock_ = new DockCapsule(this);
  proofDock_->setObjectName(QStringLiteral("proofDock"));
  proofToggle_ = new EditorChromeButton(Look::floatingTool, toolButtonSize, symbolLabel("textformat", symbolSide), proofDock_);
  proofToggle_->setAccessibleName(QStringLiteral("Proof line"));
  connect(proofToggle_, &QAbstractButton::clicked, this, [this] { actions_.toggleProof(); });
  proofDock_->row()->addWidget(proofToggle_);
  row->addWidget(proofDock_, 0, 2);
}

// The steps own what they need by value and touch no dock row, so they can run one at a time after
// this returns and before any row exists.
StepsAhead EditorDockRow::prepareAhead(double pixelRatio) {
  StepsAhead steps;
  // The docks' shadows: a dock wider than its shadow picture's corners and middle draws from the
  // same picture whatever its width, the tool dock (with or without the font's colours) and the
  // zoom dock among them.
  const int zoomWidth = 2 * zoomStepSize.width() + zoomPercentSize.width();
  // The contents are 102 by 32 for the zoom dock (28 + 46 + 28), 102 by 36 for a wide dock of tool
  // buttons, and 36 by 36 for the proof dock's single button.
  for (const QSize content : {QSize(zoomWidth, zoomStepSize.height()), QSize(zoomWidth, toolButtonSize.height()), toolButtonSize})
    steps.push_back([content, pixelRatio] { DockCapsule::prepareShadow(content, pixelRatio); });
  // The buttons' symbols, drawn as the buttons draw them (at twice their size, whatever the screen).
  const auto drawn = [](const std::function<void(QPainter&, const QRectF&)>& draw) {
    // The scratch image is dropped with its pixels unread; a step counts only for what the drawing
    // code keeps from it.
    QImage scratch(toolButtonSize * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(toolButtonSize)));
  };
  steps.push_back([drawn] {
    drawn([](QPainter& painter, const QRectF& rect) {
      for (const char* symbol : {"textformat", "minus.magnifyingglass", "plus.magnifyingglass"})
        symbolLabel(symbol, symbolSide)(painter, rect, Qt::black);
    });
  });
  // One step for each tool group keeps the single steps short.
  for (std::size_t g = 0; g < editorToolGroups().size(); ++g) {
    steps.push_back([drawn, g] {
      drawn([g](QPainter& painter, const QRectF& rect) {
        // A blank document and no tool style are passed, because this static method has no font or
        // tool selection to draw from.
        const PixelFontDocument none("", 1, 1, 0);
        for (const EditorTool tool : editorToolGroups()[g]) EditorToolIcon::paint(painter, rect, tool, std::nullopt, none, Qt::black);
      });
    });
  }
  return steps;
}

void EditorDockRow::buildToolDock() {
  toolDock_ = new DockCapsule(this);
  toolDock_->setObjectName(QStringLiteral("toolDock"));
  const auto& groups = editorToolGroups();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const EditorTool tool : groups[g]) {
      auto* button = new EditorChromeButton(Look::floatingTool, toolButtonSize, {}, toolDock_);
      // The style and the document are read at each paint, not captured, so update() alone shows a
      // new rotation or pixel shape.
      button->setLabel([this, tool](QPainter& painter, const QRectF& rect, const QColor& color) {
        EditorToolIcon::paint(painter, rect, tool, tools_.styleForTool(tool), document_, color);
      });
      button->setObjectName(QStringLiteral("tool.") + QString::fromUtf8(editorToolName(tool).data()));
      button->setToolTip(toQString(Text::toolHelp(tool)));
      button->setAccessibleName(QString::fromUtf8(editorToolTitle(tool).data(), static_cast<qsizetype>(editorToolTitle(tool).size())));
      connect(button, &QAbstractButton::clicked, this, [this, tool] { actions_.pickTool(tool); });
      toolDock_->row()->addWidget(button);
      // The list keeps the order of the docks' buttons, which tabStops() passes on.
      toolButtons_.emplace_back(tool, button);
    }
    // Dividers stand between groups only: three groups get two.
    if (g + 1 < groups.size()) toolDock_->row()->addWidget(makeDockDivider(toolDock_));
  }
}

void EditorDockRow::buildZoomDock() {
  zoomDock_ = new DockCapsule(this);
  zoomDock_->setObjectName(QStringLiteral("zoomDock"));
  zoomDock_->row()->setSpacing(0);
  zoomOut_ = new EditorChromeButton(Look::zoomToolbar, zoomStepSize, symbolLabel("minus.magnifyingglass", symbolSide), zoomDock_);
  zoomOut_->setToolTip(QStringLiteral("Zoom out"));
  zoomOut_->setAccessibleName(QStringLiteral("Zoom out"));
  zoomPercent_ = new EditorChromeButton(Look::zoomToolbar, zoomPercentSize, {}, zoomDock_);
  zoomPercent_->setToolTip(QStringLiteral("Reset zoom to 100 percent"));
  zoomPercent_->setAccessibleName(QStringLiteral("Reset zoom to 100 percent"));
  // The label draws the button's own text, so refreshZoom() changes the figure through setText().
  zoomPercent_->setLabel([this](QPainter& painter, const QRectF& rect, const QColor& color) {
    QFont digits = studioFont(12);
    painter.setFont(digits);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, zoomPercent_->text());
  });
  zoomIn_ = new EditorChromeButton(Look::zoomToolbar, zoomStepSize, symbolLabel("plus.magnifyingglass", symbolSide), zoomDock_);
  zoomIn_->setToolTip(QStringLiteral("Zoom in"));
  zoomIn_->setAccessibleName(QStringLiteral("Zoom in"));
  zoomDock_->row()->addWidget(zoomOut_);
  zoomDock_->row()->addWidget(zoomPercent_);
  zoomDock_->row()->addWidget(zoomIn_);
  connect(zoomOut_, &QAbstractButton::clicked, this, [this] { actions_.zoomOut(); });
  connect(zoomPercent_, &QAbstractButton::clicked, this, [this] { actions_.resetZoom(); });
  connect(zoomIn_, &QAbstractButton::clicked, this, [this] { actions_.zoomIn(); });
}

void EditorDockRow::placeDocks(bool twoRows) {
  // The flag starts false, matching the single row the constructor builds, so the grid is touched
  // only when the arrangement changes.
  if (twoRows == docksInTwoRows_) return;
  docksInTwoRows_ = twoRows;
  auto* grid = static_cast<QGridLayout*>(layout());
  for (QWidget* dock : {static_cast<QWidget*>(toolDock_), static_cast<QWidget*>(zoomDock_), static_cast<QWidget*>(proofDock_)})
    grid->removeWidget(dock);
  if (twoRows) {
    // The tool dock spans both columns; below it the zoom dock is pushed right and the proof dock
    // left, so the two meet at the line between the columns.
    grid->addWidget(toolDock_, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(zoomDock_, 1, 0, Qt::AlignRight);
    grid->addWidget(proofDock_, 1, 1, Qt::AlignLeft);
  } else {
    grid->addWidget(toolDock_, 0, 0);
    grid->addWidget(zoomDock_, 0, 1);
    grid->addWidget(proofDock_, 0, 2);
  }
}

void EditorDockRow::layOut(int sideWidth) {
  // The layouts settle from the inside out now, not at their next turn, so the measures are those
  // of what is shown.
  if (colourSection_) colourSection_->layout()->activate();
  for (QWidget* dock : {static_cast<QWidget*>(toolDock_), static_cast<QWidget*>(zoomDock_), static_cast<QWidget*>(proofDock_)})
    dock->layout()->activate();
  // A canvas side narrower than the docks side by side takes the zoom and proof docks on a
  // second row, so that no tool is cut off at the window's edges.
  const int spacing = layout()->spacing();
  // The docks' own widths are summed, not the row's current width, so the choice does not depend
  // on the present arrangement. With docks of 500, 120 and 52 and two gaps of 10 the sum is 692: a
  // side 724 wide leaves 692 and keeps one row, one of 723 leaves 691 and takes two.
  placeDocks(toolDock_->sizeHint().width() + zoomDock_->sizeHint().width() + proofDock_->sizeHint().width() + 2 * spacing > sideWidth - 32);
  // Run again after the docks may have moved, so that adjustSize() and the canvas side, which
  // reads sizeHint() next, get the new arrangement's size.
  layout()->activate();
  adjustSize();
}

void EditorDockRow::rebuildSwatches(const std::vector<PixelColor>& palette) {
  // The buttons are children of the colour section and die with it below, so the pointers to them
  // go first.
  swatches_.clear();
  if (colourSection_) {
    toolDock_->row()->removeWidget(colourSection_);
    delete colourSection_;
    colourSection_ = nullptr;
  }
  // Recorded before the early return, so that an empty palette also counts as built and is not
  // taken up again at each refresh.
  swatchPalette_ = palette;
  if (palette.empty()) return;
  colourSection_ = new QWidget(toolDock_);
  colourSection_->setObjectName(QStringLiteral("colourSection"));
  auto* row = new QHBoxLayout(colourSection_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(makeDockDivider(colourSection_));
  // Slot 0 erases and slot n is palette entry n - 1, so the loop runs through the palette's size:
  // three colours give four buttons, and slot 2 shows palette[1].
  for (std::int64_t slot = 0; slot <= static_cast<std::int64_t>(palette.size()); ++slot) {
    auto* button = new EditorChromeButton(Look::floatingTool, QSize(36, 36), {}, colourSection_);
    std::optional<QColor> colour;
    if (slot >= 1) {
      const PixelColor& c = palette[static_cast<std::size_t>(slot - 1)];
      colour = QColor(c.red, c.green, c.blue, c.alpha);
    }
    // The colour is captured by value; a changed palette therefore needs new buttons, not just a
    // repaint.
    button->setLabel([colour](QPainter& painter, const QRectF& rect, const QColor& ink) {
      const QRectF swatch(rect.center().x() - 9, rect.center().y() - 9, 18, 18);
      QPainterPath shape;
      if (colour) {
        shape.addRoundedRect(swatch, 5, 5);
        painter.fillPath(shape, *colour);
      } else {
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 2 wide pen inside the swatch: in a 36 by 36 button the swatch
        // runs from 9 to 27, and the line centred on 10 and 26 fills out to the same edges.
        painter.drawRoundedRect(swatch.adjusted(1, 1, -1, -1), 4, 4);
      }
    });
    button->setToolTip(toQString(Text::colourHelp(slot, palette)));
    button->setAccessibleName(toQString(Text::colourAccessibilityLabel(slot)));
    connect(button, &QAbstractButton::clicked, this, [this, slot] { actions_.pickColour(slot); });
    row->addWidget(button);
    // A button's index here is its slot, which refresh() relies on to mark the active colour.
    swatches_.push_back(button);
  }
  toolDock_->row()->addWidget(colourSection_);
  colourSection_->setVisible(true);  // a layout shows a late child only at its next turn
}

void EditorDockRow::refresh(const Shown& shown) {
  // The tool icons draw cells in the font's pixel shape.
  const bool iconsChanged = toolIconSignature_ != document_.shapeSignature();
  toolIconSignature_ = document_.shapeSignature();
  for (const auto& [buttonTool, button] : toolButtons_) {
    button->setSelected(buttonTool == shown.tool);
    if (iconsChanged) button->update();
  }
  // Must come before the selection below, since rebuilt swatches are new buttons that have not
  // been told whether they are selected.
  if (!swatchPalette_ || *swatchPalette_ != document_.palette) rebuildSwatches(document_.palette);
  for (std::size_t slot = 0; slot < swatches_.size(); ++slot)
    swatches_[slot]->setSelected(shown.activeColor == static_cast<std::int64_t>(slot));
  refreshZoom(shown.magnification);
  proofToggle_->setSelected(shown.proofVisible);
  proofToggle_->setToolTip(toQString(Text::proofToggleHelp(shown.proofVisible)));
  proofToggle_->setAccessibleValue(toQString(Text::proofToggleValue(shown.proofVisible)));
}

void EditorDockRow::refreshZoom(double magnification) {
  // The two step buttons are set before the early return, because the magnification can reach a
  // limit while the rounded text stays the same.
  zoomOut_->setEnabled(Text::Zoom::canZoomOut(magnification));
  zoomIn_->setEnabled(Text::Zoom::canZoomIn(magnification));
  const QString percent = toQString(Text::Zoom::percentText(magnification));
  if (zoomPercent_->text() == percent) return;
  zoomPercent_->setText(percent);
  // Measured in the font the label draws with, plus 10 of room, and never under 46: a text 30 wide
  // keeps 46, one 40 wide gets 50.
  zoomPercent_->setFixedWidth(std::max(46, QFontMetrics(studioFont(12)).horizontalAdvance(percent) + 10));
  zoomPercent_->update();
}

// For changes of tool style, which leave the document's shape signature alone, so that refresh()
// would not request this repaint.
void EditorDockRow::repaintToolIcons() {
  for (const auto& entry : toolButtons_) entry.second->update();
}

// The swatch pointers are good only until the palette changes and the swatches are rebuilt; the
// list has to be asked for again after that.
std::vector<QWidget*> EditorDockRow::tabStops() const {
  std::vector<QWidget*> stops;
  for (const auto& entry : toolButtons_) stops.push_back(entry.second);
  for (EditorChromeButton* swatch : swatches_) stops.push_back(swatch);
  for (QWidget* button : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomPercent_), static_cast<QWidget*>(zoomIn_),
                          static_cast<QWidget*>(proofToggle_)})
    stops.push_back(button);
  return stops;
}

EditorChromeButton* EditorDockRow::toolButton(EditorTool tool) const {
  for (const auto& [buttonTool, button] : toolButtons_)
    if (buttonTool == tool) return button;
  // Reached for a tool that is in none of the groups.
  return nullptr;
}

}  // namespace kadrill

#include "moc_editor_dock_row.cpp"
