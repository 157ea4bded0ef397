/*
 * Lays out a centred column with a symbol, two texts and the buttons for a new font and an
 * example, with a guide row kept near the bottom edge. The view changes nothing itself: each
 * button runs a callback given to the constructor, so the owner decides what happens next. Colours
 * are tied to the palette through the follow helpers, apart from the guide button's fixed
 * transparent style.
 */
#include "screens/learning/empty_library_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/learning/learning_content.h"
#include "screens/learning/learning_widgets.h"
#include "ui/live_shade.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

using namespace learning_ui;

EmptyLibraryView::EmptyLibraryView(std::function<void()> createFont, std::function<void()> chooseExample,
                                   std::function<void(const std::string&)> openGuide, QWidget* parent)
    : QWidget(parent) {
  // A plain child widget does not paint its Window colour by itself; without this the role set
  // below would not show.
  setAutoFillBackground(true);
  followRole(this, QPalette::Window, shadeOf(StudioColor::background));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  // Shares the spare height equally with the stretch after the example button, which centres the
  // main block in the space above the guide row.
  column->addStretch(1);
  column->addWidget(symbol("square.grid.3x3.topleft.filled", QSize(52, 52), 44, shadeOf(StudioForeground::secondary), this), 0,
                    Qt::AlignHCenter);
  column->addSpacing(18);
  QLabel* title = text(QStringLiteral("Make your own pixel font"), 24, QFont::DemiBold, this);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  column->addSpacing(6);
  QLabel* line = text(QStringLiteral("Draw letters on a grid, then use them in any app."), 15, QFont::Normal, this, Shade::secondary);
  line->setAlignment(Qt::AlignHCenter);
  line->setObjectName(QStringLiteral("explanation"));
  column->addWidget(line);
  column->addSpacing(28);
  create_ = new PrimaryActionButton(QStringLiteral("Create a font"), "plus", true, createFont, this);
  // The button takes the width inside the insets up to 300 and stays centred in a wider area.
  auto* createRow = new QHBoxLayout;
  createRow->setSpacing(0);
  createRow->addStretch(1);
  // The large factor gives the button nearly all the width until it reaches its limit; the
  // stretches then split the rest. An area 448 wide has 400 inside the insets, so a button of 300
  // leaves 50 on each side.
  createRow->addWidget(create_, 1000);
  createRow->addStretch(1);
  column->addLayout(createRow);
  column->addSpacing(14);
  // The screen's keyboard is its main action's: Tab and a screen reader meet "Create a font" (the
  // library window gives Return to it too).
  setFocusProxy(create_);
  example_ = new QPushButton(QStringLiteral("or start from an example"), this);
  example_->setFlat(true);
  example_->setFont(studioFont(15));
  // A style sheet holds its colour as fixed text, so it is made by a function of the palette.
  followStyleSheet(example_, [](const QPalette& palette) {
    return QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
        .arg(studioColor(StudioColor::accent, palette).name());
  });
  example_->setCursor(Qt::PointingHandCursor);
  // The callback is captured by value, as the parameter ends with the constructor, and tested
  // because calling an empty std::function throws.
  connect(example_, &QPushButton::clicked, this, [chooseExample] {
    if (chooseExample) chooseExample();
  });
  column->addWidget(example_, 0, Qt::AlignHCenter);
  column->addStretch(1);

  // The whole row (text, gap and chevron) is one button, so a click between them counts.
  guide_ = new QPushButton(this);
  // The button has no text of its own, only child labels, so its name is given here and should
  // match the label's words below.
  guide_->setAccessibleName(QStringLiteral("New here? Your first font in 10 minutes"));
  guide_->setFlat(true);
  guide_->setCursor(Qt::PointingHandCursor);
  guide_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  auto* guideRow = new QHBoxLayout(guide_);
  guideRow->setContentsMargins(0, 0, 0, 0);
  guideRow->setSpacing(6);
  QLabel* guideText = text(QStringLiteral("New here? Your first font in 10 minutes"), 14, QFont::Normal, guide_, Shade::secondary);
  guideText->setWordWrap(false);
  // Lets a press on the label reach the button beneath it; the chevron needs the same.
  guideText->setAttribute(Qt::WA_TransparentForMouseEvents);
  guideRow->addWidget(guideText);
  QLabel* chevron = symbol("chevron.right", QSize(11, 11), 11, shadeOf(StudioForeground::secondary), guide_);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  guideRow->addWidget(chevron);
  // It keeps its natural size but gives way in a very narrow area rather than widen the screen.
  guideText->ensurePolished();
  // Measured only once both children are in the row and the label has its final font; earlier, the
  // width would come out too small.
  const QSize guideSize = guideRow->sizeHint();
  guide_->setMaximumSize(guideSize);
  // A least width of 0 lets the row shrink, while the maximum above stops it growing past its
  // natural size.
  guide_->setMinimumSize(0, guideSize.height());
  guide_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(guide_, &QPushButton::clicked, this, [openGuide] {
    if (openGuide) openGuide("first");
  });
  auto* guideLine = new QHBoxLayout;
  guideLine->setSpacing(0);
  guideLine->addStretch(1);
  guideLine->addWidget(guide_, 1000);
  guideLine->addStretch(1);
  column->addLayout(guideLine);
  // The column has no vertical margins, so this is the gap below the guide row.
  column->addSpacing(28);
}

}  // namespace kadrill

#include "moc_empty_library_view.cpp"
