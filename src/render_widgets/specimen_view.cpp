#include "render_widgets/specimen_view.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>

#include "render/display_list_qt.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/accessible_role.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

QFont textFont(double size, QFont::Weight weight, double tracking = 0, bool monospaced = false) {
  QFont font = studioFont(size, weight);
  if (monospaced) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(static_cast<int>(size));
    fixed.setWeight(weight);
    font = fixed;
  }
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  return font;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
  auto* result = plainLabel(text, parent);
  result->setFont(font);
  QPalette palette = result->palette();
  palette.setColor(QPalette::WindowText, color);
  result->setPalette(palette);
  return result;
}

QWidget* divider(const QPalette& palette, const char* name) {
  auto* line = new QFrame;
  line->setObjectName(name);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette own = line->palette();
  own.setColor(QPalette::Window, studioPrimary(palette, 0.12));
  line->setPalette(own);
  return line;
}

// A card whose look is a style sheet's, set on a frame behind its content that holds nothing: a
// style sheet reaches every widget inside the widget it is set on, each of which Qt would
// otherwise polish through it, rule by rule.
class StyledCard final : public QWidget {
 public:
  StyledCard(const char* name, const QString& styleSheet) : backdrop_(new QFrame(this)) {
    backdrop_->setObjectName(name);
    backdrop_->setStyleSheet(styleSheet);
    // The content keeps inside the style sheet's border, as it would inside the frame itself.
    backdrop_->ensurePolished();
    const int border = backdrop_->frameWidth();
    setContentsMargins(border, border, border, border);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    backdrop_->setGeometry(rect());
  }

 private:
  QFrame* backdrop_;
};

// The line inside vertical padding.
QWidget* padded(QWidget* content, int vertical) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, vertical, 0, vertical);
  layout->addWidget(content);
  return box;
}

}  // namespace

SpecimenView::SpecimenView(PixelFontDocument font, std::function<void()> dismiss, Scheduler& background, QWidget* parent)
    : QWidget(parent), sheet_(std::move(font)), dismiss_(std::move(dismiss)), background_(background) {
  setWindowTitle(QStringLiteral("Type specimen"));
  setFixedWidth(sheetWidth);
  setMinimumHeight(minimumSheetHeight);
  setAutoFillBackground(true);
  followRole(this, QPalette::Window, shadeOf(StudioColor::background));

  scroll_ = new QScrollArea(this);
  // A page to read, which the keys scroll (its role set before assistive technology asks for it).
  setAccessibleRole(scroll_, QAccessible::Document);
  scroll_->setAccessibleName(QStringLiteral("Type specimen"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);

  closeButton_ = new SheetCloseButton(
      [this] {
        if (dismiss_) dismiss_();
      },
      this);
  rebuild();
  // The page's labels and lines hold the colours they were built with: a switch between light
  // and dark builds the page again.
  followPalette(this, "page", [this](const QPalette& natural) {
    const std::pair colours{natural.color(QPalette::Window).rgba(), natural.color(QPalette::WindowText).rgba()};
    if (builtFor_ && *builtFor_ != colours) setFont(sheet_.font);
    builtFor_ = colours;
  });
}

SpecimenView* SpecimenView::present(SheetHost& host, PixelFontDocument font, Scheduler& background) {
  return present(host, new SpecimenView(std::move(font), {}, background));
}

SpecimenView* SpecimenView::present(SheetHost& host, SpecimenView* view) {
  auto dismissAction = std::make_shared<SheetHost::Dismiss>();
  SheetOptions options;
  options.onOutsideClick = [dismissAction] {
    if (*dismissAction) (*dismissAction)();
  };
  *dismissAction = host.present(view, options);
  view->dismiss_ = *dismissAction;
  return view;
}

void SpecimenView::setFont(PixelFontDocument font) {
  sheet_.font = std::move(font);
  // The page is built anew; the reader keeps the place and, typing, the sample field.
  const int scrolled = scroll_->verticalScrollBar()->value();
  const bool typing = sampleField_ && sampleField_->hasFocus();
  const int cursor = sampleField_ ? sampleField_->cursorPosition() : 0;
  rebuild();
  scroll_->verticalScrollBar()->setValue(scrolled);
  if (typing) {
    sampleField_->setFocus();
    sampleField_->setCursorPosition(cursor);
  }
}

void SpecimenView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  mapSampleOnce();
}

StepsAhead SpecimenView::prepareAhead(std::function<SpecimenView*()> sheet) {
  const auto unshown = [sheet]() -> SpecimenView* {
    SpecimenView* view = sheet();
    return view && !view->isVisible() ? view : nullptr;
  };
  return {[unshown] {
            if (SpecimenView* view = unshown()) view->mapSampleOnce();
          },
          [unshown] {
            SpecimenView* view = unshown();
            if (!view) return;
            view->resize(sheetWidth, minimumSheetHeight);
            view->scroll_->setGeometry(view->rect());
            // The scroll area places its bars and page now, while nothing of the sheet is visible:
            // placed while it is drawn below, its bar would give the sheet a window of its own.
            QResizeEvent placed(view->scroll_->size(), QSize());
            QCoreApplication::sendEvent(view->scroll_, &placed);
          },
          [unshown] {
            SpecimenView* view = unshown();
            if (!view) return;
            // Drawn nowhere to be seen: the page is laid out and the lines in view keep their
            // pictures.
            QImage drawn(view->scroll_->size() * view->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(view->devicePixelRatio());
            view->scroll_->render(&drawn);
          }};
}

void SpecimenView::mapSampleOnce() {
  if (sampleMapped_) return;
  sampleMapped_ = true;
  // Characters the font has not drawn give way to drawn ones before anything is shown.
  sheet_.prepareSample();
  sampleField_->setText(QString::fromStdString(sheet_.sample));
  sampleEdited(sampleField_->text());  // setText reports no edit: the lines follow here
}

void SpecimenView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scroll_->setGeometry(rect());
  closeButton_->adjustSize();
  closeButton_->move(width() - closeButton_->width(), 0);
  closeButton_->raise();
}

void SpecimenView::sampleEdited(const QString& text) {
  sheet_.sample = text.toStdString();
  for (SpecimenLineWidget* line : sampleLines_) {
    SpecimenLine value = line->line();
    value.text = sheet_.sample;
    line->setLine(value);
  }
}

void SpecimenView::rebuild() {
  const QPalette palette = this->palette();
  const QColor accent = studioColor(StudioColor::accent, palette);
  const QColor secondary = studioForeground(StudioForeground::secondary, palette);
  const QColor primary = palette.color(QPalette::WindowText);
  sampleLines_.clear();

  page_ = new QWidget;
  // Laid out from the top: a section below that takes its measured height lengthens the page
  // without moving what is above it, which is not drawn again for it.
  page_->setAttribute(Qt::WA_StaticContents);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(30, 28, 30, 22);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(5);
  titles->addWidget(label(tr("TYPE PREVIEW"), textFont(10, QFont::Bold, 1.5), accent));
  nameLabel_ = label(QString::fromStdString(sheet_.font.name), textFont(30, QFont::DemiBold, -0.7), primary);
  titles->addWidget(nameLabel_);
  header->addLayout(titles);
  header->addStretch();
  countsLabel_ = label(QString::fromStdString(sheet_.countsText(tr("%lld GLYPHS   /   %lld×%lld GRID").toStdString())),
                       textFont(10, QFont::Medium, 0, true), secondary);
  header->addWidget(countsLabel_, 0, Qt::AlignBottom);
  column->addLayout(header);

  // Live proof card on a fixed dark fill.
  auto* cardMargin = new QHBoxLayout;
  cardMargin->setContentsMargins(30, 0, 30, 0);
  auto* card = new StyledCard("proofCard", "#proofCard { background: rgb(14, 15, 17); border-radius: 18px; }");
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(24, 24, 24, 24);
  cardLayout->setSpacing(18);
  auto* top = new QHBoxLayout;
  top->addWidget(label(tr("LIVE PROOF"), textFont(10, QFont::Bold, 1.4), QColor::fromRgbF(1, 1, 1, 0.75f)));
  top->addStretch();
  top->addWidget(label(tr("EDIT BELOW"), textFont(9, QFont::DemiBold, 1.2), QColor::fromRgbF(1, 1, 1, 0.5f)));
  cardLayout->addLayout(top);
  auto* proofFrame = new QWidget;
  proofFrame->setFixedHeight(112);
  auto* proofLayout = new QVBoxLayout(proofFrame);
  proofLayout->setContentsMargins(0, 0, 0, 0);
  liveProof_ = new SpecimenLineWidget(sheet_.liveProof(RenderColor{1, 1, 1, 1}), &background_);
  proofLayout->addWidget(liveProof_, 0, Qt::AlignVCenter);
  sampleLines_.push_back(liveProof_);
  cardLayout->addWidget(proofFrame);
  auto* sampleRow = new QHBoxLayout;
  sampleRow->setSpacing(12);
  sampleRow->addWidget(label(tr("TEXT"), textFont(9, QFont::Bold, 1.2), QColor::fromRgbF(1, 1, 1, 0.55f)));
  sampleField_ = new QLineEdit(QString::fromStdString(sheet_.sample));
  sampleField_->setPlaceholderText(tr("Sample text"));
  sampleField_->setAccessibleName(tr("Sample text"));
  sampleField_->setFont(textFont(14, QFont::Medium));
  sampleField_->setFixedHeight(34);
  sampleField_->setStyleSheet(QString("QLineEdit { color: white; background: rgba(255, 255, 255, 26); border: 0.5px solid rgba(255, 255, "
                                      "255, 31); border-radius: 8px; padding: 0 12px; selection-background-color: %1; }")
                                  .arg(accent.name()));
  sampleRow->addWidget(sampleField_);
  cardLayout->addLayout(sampleRow);
  cardMargin->addWidget(card);
  column->addLayout(cardMargin);

  column->addWidget(buildSections());
  column->addStretch();
  QObject::connect(sampleField_, &QLineEdit::textEdited, this, [this](const QString& text) { sampleEdited(text); });
  scroll_->setWidget(page_);
  closeButton_->raise();
}

QWidget* SpecimenView::buildSections() {
  const QPalette palette = this->palette();
  const QColor accent = studioColor(StudioColor::accent, palette);
  const QColor secondary = studioForeground(StudioForeground::secondary, palette);
  const QColor primaryColor = palette.color(QPalette::WindowText);
  const RenderColor primary = fromQColor(primaryColor);

  sections_ = new QWidget;
  sectionsLayout_ = new QVBoxLayout(sections_);
  sectionsLayout_->setContentsMargins(30, 30, 30, 30);
  sectionsLayout_->setSpacing(34);

  const auto section = [&](const SpecimenSheet::Section& names, QWidget* content) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(label(QString::fromStdString(names.number), textFont(10, QFont::Bold, 0, true), accent), 0, Qt::AlignBaseline);
    heading->addWidget(label(QString::fromStdString(names.title), textFont(20, QFont::DemiBold, -0.25), primaryColor), 0,
                       Qt::AlignBaseline);
    heading->addStretch();
    heading->addWidget(label(QString::fromStdString(names.subtitle), textFont(12, QFont::Normal), secondary), 0, Qt::AlignBaseline);
    layout->addLayout(heading);
    layout->addWidget(content);
    return box;
  };
  const auto lineWidget = [&](const SpecimenLine& line, bool followsSample) {
    auto* widget = new SpecimenLineWidget(line, &background_);
    if (followsSample) sampleLines_.push_back(widget);
    return widget;
  };

  // A column of labelled rows, a divider below each row that asks for one: the scale rows with
  // their sizes, following the sample, and the inventory rows with their section titles, whose
  // long sections run on over several lines with the title beside the first.
  enum class Rows : std::uint8_t { scale, inventory };
  const auto rowColumn = [&](const std::vector<SpecimenSheet::Row>& rows, Rows kind, int spacing, const QFont& labelFont, int labelWidth,
                             int padding) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const SpecimenSheet::Row& row : rows) {
      auto* line = new QHBoxLayout;
      line->setSpacing(spacing);
      // The scale's sizes are fixed labels looked up for translation; inventory titles are shown as they are.
      QLabel* name = label(kind == Rows::scale ? tr(row.label.c_str()) : QString::fromStdString(row.label), labelFont, secondary);
      name->setFixedWidth(labelWidth);
      SpecimenLineWidget* shown = lineWidget(row.line, kind == Rows::scale);
      if (kind == Rows::inventory) {
        shown->setWraps(true);
        // Centred on the first line, as it is on a row of one line.
        name->setFixedHeight(static_cast<int>(std::ceil(row.line.sizePt)) + 2 * padding);
        line->addWidget(name, 0, Qt::AlignTop);
      } else {
        line->addWidget(name);
      }
      line->addWidget(padded(shown, padding), 1);
      layout->addLayout(line);
      if (row.dividerBelow) layout->addWidget(divider(palette, "rowDivider"));
    }
    return box;
  };
  QWidget* scale = rowColumn(sheet_.scaleRows(primary), Rows::scale, 16, textFont(11, QFont::Medium, 0, true), 34, 11);
  QWidget* inventory = rowColumn(sheet_.inventoryRows(primary), Rows::inventory, 18, textFont(12, QFont::DemiBold), 92, 15);

  // Variable behaviour: two cards sharing the width.
  auto* variable = new QWidget;
  auto* cards = new QHBoxLayout(variable);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(14);
  const auto card = [&](const QString& title, const QString& tag, const std::vector<SpecimenSheet::Row>& rows) {
    const QColor panel = studioColor(StudioColor::panel, palette);
    auto* frame =
        new StyledCard("variableCard", QString("#variableCard { background: %1; border: 0.5px solid rgba(%2, %3, %4, 15); border-radius: 14px; }")
                                           .arg(panel.name())
                                           .arg(primaryColor.red())
                                           .arg(primaryColor.green())
                                           .arg(primaryColor.blue()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->addWidget(label(title, textFont(14, QFont::DemiBold), primaryColor));
    heading->addStretch();
    heading->addWidget(label(tag, textFont(9, QFont::Medium, 0, true), secondary));
    layout->addLayout(heading);
    layout->addWidget(divider(palette, "cardDivider"));
    for (const SpecimenSheet::Row& row : rows) {
      auto* box = new QWidget;
      auto* rowLayout = new QVBoxLayout(box);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      rowLayout->setSpacing(7);
      rowLayout->addWidget(label(QString::fromStdString(row.label), textFont(11, QFont::Medium), secondary));
      rowLayout->addWidget(padded(lineWidget(row.line, true), 7));
      layout->addWidget(box);
    }
    layout->addStretch();
    cards->addWidget(frame, 1, Qt::AlignTop);
  };
  card("Weight", "WGT 100\u2014900", sheet_.weightRows(primary));
  card("Width + slant", "WDTH / SLNT", sheet_.widthAndSlantRows(primary));

  const auto& names = SpecimenSheet::sections();
  sectionsLayout_->addWidget(section(names[0], scale));
  sectionsLayout_->addWidget(divider(palette, "sectionDivider"));
  sectionsLayout_->addWidget(section(names[1], inventory));
  sectionsLayout_->addWidget(divider(palette, "sectionDivider"));
  sectionsLayout_->addWidget(section(names[2], variable));
  return sections_;
}

std::vector<SpecimenLineWidget*> SpecimenView::lines() const {
  std::vector<SpecimenLineWidget*> result;
  for (SpecimenLineWidget* line : page_->findChildren<SpecimenLineWidget*>()) result.push_back(line);
  return result;
}

std::vector<QWidget*> SpecimenView::rowDividers() const {
  std::vector<QWidget*> result;
  for (QWidget* line : page_->findChildren<QWidget*>("rowDivider")) result.push_back(line);
  return result;
}

}  // namespace kadrill

#include "moc_specimen_view.cpp"
