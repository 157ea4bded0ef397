/*
 * Builds the canvas area once and then serves it in two separate passes. refresh() chooses what is
 * visible and hands the glyph to the proof strip, but places nothing. layOut() measures the bottom
 * stack first and gives the hint and canvas the room that is left; a resize runs it too. After a
 * refresh that shows or hides the hint or the proof panel, layOut() has to run again for the
 * canvas to take its new place.
 */
#include "editor/screen/editor_canvas_side.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/chrome/editor_chrome.h"
#include "editor/screen/editor_screen_texts.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/text_styles.h"

namespace kadrill {

// The setup is taken apart: the proof actions are kept until the strip is made, the offer's
// callback moves into its connection and the dock actions into the dock row, while makeCanvas is
// called once and not kept.
EditorCanvasSide::EditorCanvasSide(const EditorToolSelection& tools, const PixelFontDocument& document, Setup setup, QWidget* parent)
    : QWidget(parent), proofActions_(std::move(setup.proof)) {
  buildHint();

  if (setup.makeCanvas) {
    canvas_ = setup.makeCanvas(this);
  } else {
    canvas_ = new QWidget(this);
    canvas_->setObjectName(QStringLiteral("canvasPlaceholder"));
  }

  bottomStack_ = new QWidget(this);
  bottomStack_->setObjectName(QStringLiteral("bottomStack"));
  auto* stack = new QVBoxLayout(bottomStack_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->setSizeConstraint(QLayout::SetFixedSize);

  offer_ = new QPushButton(QStringLiteral("Start from another letter \u2026"), bottomStack_);
  followIcon(offer_, "square.on.square", StudioForeground::primary);
  offer_->setFont(studioFont(13));
  offer_->setMinimumHeight(34);
  // Its room stays while it is hidden: the first stroke hides it, and the canvas above must not
  // grow then and move its cells under the pointer.
  QSizePolicy keepRoom = offer_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  offer_->setSizePolicy(keepRoom);
  offer_->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 17px; padding: 0 16px; "
                     "background: palette(button); }"));
  connect(offer_, &QPushButton::clicked, this, std::move(setup.startFromLetter));
  stack->addWidget(offer_, 0, Qt::AlignHCenter);

  // The proof strip itself is made when it is first shown (refresh).
  proofPanel_ = new FloatingPanel(bottomStack_);
  auto* panelLayout = new QVBoxLayout(proofPanel_);
  panelLayout->setContentsMargins(8, 8, 8, 8);
  proofPanel_->hide();
  stack->addWidget(proofPanel_, 0, Qt::AlignHCenter);

  dockRow_ = new EditorDockRow(tools, document, std::move(setup.docks), bottomStack_);
  stack->addWidget(dockRow_, 0, Qt::AlignHCenter);
}

void EditorCanvasSide::buildHint() {
  hint_ = new QWidget(this);
  hint_->setObjectName(QStringLiteral("stretchGridHint"));
  // Presses on the hint and its labels go to the widget beneath instead.
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_->setAccessibleName(QStringLiteral("Drag across for column width, down for row height, click to step"));
  auto* items = new QHBoxLayout(hint_);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(20);
  // With the stretch at the other end this centres the items, since layOut() gives the hint the
  // canvas's full width.
  items->addStretch(1);
  for (const auto& [symbol, text] : {std::pair{"arrow.left.and.right", "Column width"}, std::pair{"arrow.up.and.down", "Row height"},
                                     std::pair{"cursorarrow.click", "Click steps"}}) {
    auto* item = new QHBoxLayout;
    item->setSpacing(5);
    auto* icon = plainLabel(hint_);
    followSymbol(icon, symbol, QSize(12, 12), shadeOf(StudioForeground::secondary));
    auto* label = plainLabel(QString::fromUtf8(text), hint_);
    label->setFont(studioFont(11, QFont::Medium));
    followShade(label, StudioForeground::secondary);
    item->addWidget(icon);
    item->addWidget(label);
    items->addLayout(item);
  }
  items->addStretch(1);
}

void EditorCanvasSide::refresh(const Shown& shown, const PixelFontDocument& document, const std::string& character) {
  offer_->setVisible(shown.offer);
  if (shown.proofMode && !proofStrip_) {
    proofStrip_ = new ProofStrip(proofActions_, proofPanel_);
    proofPanel_->layout()->addWidget(proofStrip_);
  }
  proofPanel_->setVisible(shown.proofMode.has_value());
  // The strip exists by now, made above on the first mode shown. While hidden it is not refreshed
  // and keeps its last content.
  if (shown.proofMode) proofStrip_->refresh(document, character, *shown.proofMode);
  hint_->setVisible(shown.hint);
}

void EditorCanvasSide::layOut() {
  const int sideWidth = width();
  const int sideHeight = height();

  // The docks first: the proof strip takes the dock row's width.
  dockRow_->layOut(sideWidth);
  dockWidth_ = dockRow_->sizeHint().width();
  if (dockWidth_ > 0) proofPanel_->setFixedWidth(static_cast<int>(dockWidth_));
  // The panel's new width can change the stack's height, so the layout is settled before it is
  // measured.
  bottomStack_->layout()->activate();
  bottomStack_->adjustSize();
  const QSize stack = bottomStack_->sizeHint();
  dockStackHeight_ = stack.height();
  bottomStack_->setGeometry((sideWidth - stack.width()) / 2, sideHeight - 16 - stack.height(), stack.width(), stack.height());
  bottomStack_->raise();

  // The canvas's room depends on the stack height just measured, so the stack must be placed
  // before it.
  const int bottom = static_cast<int>(EditorScreenText::canvasBottomPadding(dockStackHeight_));
  QRect base(20, 16, std::max(0, sideWidth - 40), std::max(0, sideHeight - 16 - bottom));
  // Asks whether the hint is shown within this widget, which also holds before the side itself is
  // on screen; isVisible() would be false then.
  if (hint_->isVisibleTo(this)) {
    const int hintHeight = hint_->sizeHint().height();
    hint_->setGeometry(base.x(), base.y(), base.width(), hintHeight);
    // Moving the top keeps the bottom edge, so the canvas shrinks: a hint 14 high moves the top
    // from 16 to 46 and takes 30 off the height.
    base.setTop(base.top() + hintHeight + 16);
  }
  canvas_->setGeometry(base);
}

void EditorCanvasSide::resizeEvent(QResizeEvent*) { layOut(); }

}  // namespace kadrill

#include "moc_editor_canvas_side.cpp"
