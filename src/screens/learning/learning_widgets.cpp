/*
 * Supplies the labels, symbol icons, rounded panels and live figures of the learning screens, and
 * puts them together into the page of one guide. Label and symbol colours are handed over as
 * functions of the palette, while panels and figures paint themselves each time they are asked to.
 * TutorialDetailView builds its whole page in the constructor: a scroll area holds one column, and
 * header, goal panel and steps are added to it from top to bottom. Nothing on that page is rebuilt
 * later, so showing another guide takes a new view.
 */
#include "screens/learning/learning_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "render/display_list_qt.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/accessible_role.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_fill.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill::learning_ui {

QColor nearBlack() { return QColor::fromRgbF(0.055f, 0.058f, 0.068f); }

QLabel* text(const QString& content, double size, QFont::Weight weight, QWidget* parent, Shade shade, double opacity, double tracking) {
  auto* label = plainLabel(content, parent);
  QFont font = studioFont(size, weight);
  // The tracking is a fixed distance in pixels, not a percentage; zero leaves the font's own
  // spacing untouched.
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  label->setFont(font);
  label->setWordWrap(true);
  // Plain format shows a "<" or "&" in the content as typed instead of letting the label take it
  // for markup.
  label->setTextFormat(Qt::PlainText);
  // A style sheet, so that no widget style it ends up under (chip buttons) recolours it.
  followStyleSheet(label, [shade, opacity](const QPalette& palette) {
    QColor color;
    switch (shade) {
      case Shade::primary:
        color = studioForeground(StudioForeground::primary, palette);
        break;
      case Shade::secondary:
        color = studioForeground(StudioForeground::secondary, palette);
        break;
      case Shade::accent:
        color = studioColor(StudioColor::accent, palette);
        break;
      case Shade::white:
        color = Qt::white;
        break;
    }
    // The opacity scales the alpha the colour already has rather than replacing it. White at 0.58
    // keeps its channels at 255 and gets alpha 148, so the sheet reads rgba(255, 255, 255, 148).
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
  });
  return label;
}

// The frame sets the space taken in the layout and `pointSize` only the drawing inside it: a
// symbol of 17 in a 38 × 38 frame is placed by the alignment, and its neighbours do not move when
// the drawing size changes.
QLabel* symbol(const std::string& name, QSize frame, int pointSize, const ShadeOf& color, QWidget* parent, Qt::Alignment alignment) {
  auto* label = plainLabel(parent);
  label->setFixedSize(frame);
  label->setAlignment(alignment);
  followSymbol(label, name, QSize(pointSize, pointSize), color);
  return label;
}

RoundedPanel::RoundedPanel(std::optional<StudioColor> studio, QColor fill, double radius, bool hairline, QWidget* parent)
    : QWidget(parent), studio_(studio), fill_(fill), radius_(radius), hairline_(hairline) {}

// The radius is read only while painting, so the change has to ask for a repaint to be seen.
void RoundedPanel::setParentCornerRadius(double radius) {
  parentCornerRadius_ = radius;
  update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (parentCornerRadius_ > 0 && parentWidget()) {
    QPainterPath card;
    // The clip is the parent's whole rounded outline, moved into this panel's coordinates by
    // subtracting its position. A strip at the top of a card therefore loses only its two upper
    // corners, because the lower ones of the outline lie further down. This works for a direct
    // child of the card only.
    card.addRoundedRect(QRectF(parentWidget()->rect()).translated(-QPointF(pos())), parentCornerRadius_, parentCornerRadius_);
    painter.setClipPath(card);
  }
  // The hairline is 0.5 wide and centred on the outline, so 0.25 of it falls outside. Insetting by
  // that amount keeps the stroke within the widget instead of cutting it at the edge.
  const QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath shape;
  shape.addRoundedRect(area, radius_, radius_);
  // A studio colour is looked up in the palette at each paint and so follows a palette change;
  // `fill_` stays as given.
  painter.fillPath(shape, studio_ ? studioColor(*studio_, palette()) : fill_);
  if (hairline_) {
    painter.setPen(QPen(studioPrimary(palette(), 0.06), 0.5));
    painter.drawPath(shape);
  }
}

}  // namespace kadrill::learning_ui

namespace kadrill {

using namespace learning_ui;

// The weight figure is made of child widgets, while the other two only reserve their canvas here
// and are drawn in paintEvent. With the margins of 10 the weight figure comes to 3 × 30 + 2 × 8 +
// 20 = 126 high and a canvas figure to 96 + 20 = 116.
LearnFigureView::LearnFigureView(LearnFigure figure, QWidget* parent) : QWidget(parent), figure_(figure) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  if (figure == LearnFigure::weightAxis) {
    layout->setSpacing(8);
    for (double weight : Learning::figureWeights) {
      auto* row = new PixelTextPreviewWidget(PixelTextPreview{.font = Learning::figureFont(),
                                                              .text = "Hamburg",
                                                              .weight = weight,
                                                              .color = RenderColor{.red = 1, .green = 1, .blue = 1, .alpha = 1},
                                                              .alignment = HorizontalAlignment::leading},
                                             this);
      row->setFixedHeight(30);
      row->setObjectName(QStringLiteral("weight%1").arg(weight));
      layout->addWidget(row);
    }
  } else {
    layout->addSpacing(96);
  }
}

void LearnFigureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 10, 10);
  painter.fillPath(shape, Qt::black);
  // The weight rows are children and paint themselves on top of the black, so the background is
  // all they need from here.
  if (figure_ == LearnFigure::weightAxis) return;
  DisplayList list;
  // The width inside the two margins of 10: a view 620 wide gives a canvas of 600.
  const double w = width() - 20.0;
  if (figure_ == LearnFigure::advanceInGrid) {
    Learning::drawAdvanceInGrid(list, w, 96);
  } else {
    Learning::drawSpacingGaps(list, w, 96);
  }
  // The list counts from the canvas's own corner, so the painter is moved in by the margins before
  // the replay.
  painter.translate(10, 10);
  replay(list, painter);
}

// The guide is copied into `tutorial_` and its texts into the labels, so the page does not need
// the caller's object once it is built.
TutorialDetailView::TutorialDetailView(const Tutorial& tutorial, QWidget* parent) : QWidget(parent), tutorial_(tutorial) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  // A page to read, which the keys scroll (its role set before assistive technology asks for it).
  setAccessibleRole(scroll, QAccessible::Document);
  scroll->setAccessibleName(QStringLiteral("Guide"));
  // The page takes the viewport's width, which lets its labels wrap to it and leaves only the
  // height to scroll.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(scroll);
  auto* page = new StudioFill(StudioColor::background, scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QVBoxLayout;
  header->setContentsMargins(30, 28, 30, 22);
  header->setSpacing(8);
  header->addWidget(text(QStringLiteral("STUDIO GUIDE"), 10, QFont::Bold, page, Shade::accent, 1, 1.5));
  header->addWidget(text(QString::fromStdString(tutorial.title), 30, QFont::DemiBold, page, Shade::primary, 1, -0.7));
  header->addWidget(text(QString::fromStdString(tutorial.summary), 14, QFont::Normal, page, Shade::secondary));
  column->addLayout(header);

  // The column has no margins of its own, so the panel needs a row around it to get the side
  // margins of 30 that the header and the steps have.
  auto* goalRow = new QHBoxLayout;
  goalRow->setContentsMargins(30, 0, 30, 0);
  // The panel is near-black under any palette, which is why its symbol and text use fixed white
  // rather than a palette colour.
  auto* goal = new RoundedPanel(std::nullopt, nearBlack(), 18, false, page);
  auto* goalColumn = new QVBoxLayout(goal);
  goalColumn->setContentsMargins(24, 24, 24, 24);
  goalColumn->setSpacing(14);
  goalColumn->addWidget(symbol(tutorial.symbol, QSize(40, 40), 34, fixedShade(Qt::white), goal, Qt::AlignLeft | Qt::AlignVCenter));
  QLabel* goalText = text(QString::fromStdString(tutorial.goal), 21, QFont::Medium, goal, Shade::white, 1, -0.25);
  goalText->setObjectName(QStringLiteral("goal"));
  goalColumn->addWidget(goalText);
  goalRow->addWidget(goal);
  column->addLayout(goalRow);

  auto* process = new QVBoxLayout;
  process->setContentsMargins(30, 30, 30, 30);
  process->setSpacing(0);
  auto* processHeader = new QHBoxLayout;
  processHeader->addWidget(text(QStringLiteral("Process"), 20, QFont::DemiBold, page));
  processHeader->addStretch(1);
  QLabel* count = text(QString::fromStdString(Learning::stepCountText(tutorial.steps.size())), 9, QFont::Medium, page, Shade::secondary);
  // Starting from the label's own font keeps the size and weight set by text(). The style hint
  // asks for a fixed-pitch face where no family has the name "monospace".
  QFont mono = count->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  count->setFont(mono);
  count->setWordWrap(false);
  count->setObjectName(QStringLiteral("stepCount"));
  processHeader->addWidget(count, 0, Qt::AlignBottom);
  process->addLayout(processHeader);
  process->addSpacing(16);
  for (std::size_t i = 0; i < tutorial.steps.size(); ++i) {
    const TutorialStep& step = tutorial.steps[i];
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 16);
    row->setSpacing(18);
    QLabel* number = text(QString::fromStdString(Learning::stepLabel(i)), 10, QFont::Bold, page, Shade::accent);
    QFont numberFont = number->font();
    numberFont.setFamily(QStringLiteral("monospace"));
    numberFont.setStyleHint(QFont::Monospace);
    number->setFont(numberFont);
    number->setWordWrap(false);
    // The fixed width lines up the step texts whatever the number: each body starts 30 + 18 = 48
    // from the row's left edge.
    number->setFixedWidth(30);
    number->setObjectName(QStringLiteral("stepNumber"));
    row->addWidget(number, 0, Qt::AlignTop);
    auto* body = new QVBoxLayout;
    body->setSpacing(12);
    QLabel* stepText = text(QString::fromStdString(step.text), 14, QFont::Normal, page);
    stepText->setObjectName(QStringLiteral("stepText"));
    body->addWidget(stepText);
    if (step.figure) body->addWidget(new LearnFigureView(*step.figure, page));
    row->addLayout(body, 1);
    process->addLayout(row);
    if (Learning::dividerAfter(i, tutorial.steps.size())) {
      auto* divider = new QFrame(page);
      divider->setObjectName(QStringLiteral("stepDivider"));
      divider->setFrameShape(QFrame::HLine);
      divider->setFixedHeight(1);
      divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,60); border: none;"));
      process->addWidget(divider);
    }
  }
  column->addLayout(process);
  // Takes up the spare height of a short guide, so its rows stay together at the top instead of
  // spreading out.
  column->addStretch(1);
}

}  // namespace kadrill

#include "moc_learning_widgets.cpp"
