#include "screens/kerning/editor_widgets.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

#include "render/display_list_qt.h"
#include "render/pixel_text_renderer.h"
#include "ui/key_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

constexpr int currentRole = Qt::UserRole + 1;
constexpr int captionRole = Qt::UserRole + 2;
constexpr int characterRole = Qt::UserRole + 3;  // the key; the display text is its visible form

class ChipDelegate : public QStyledItemDelegate {
 public:
  ChipDelegate(bool captions, ChipStrip* strip) : QStyledItemDelegate(strip), captions_(captions), strip_(strip) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (!captions_) return {40, 40};
    const QFontMetrics metrics(studioFont(10, QFont::Medium));
    return {std::max(40, metrics.horizontalAdvance(index.data(captionRole).toString()) + 6), 56};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    PressableChipStyle::paintChip(*painter, QRectF(option.rect), option.palette, strip_->pressProgress(index.row()),
                                  [&](QPainter& chip) { paintLabel(chip, option, index); });
    painter->restore();
  }

 private:
  void paintLabel(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool current = index.data(currentRole).toBool();
    const QPalette& palette = option.palette;
    const QColor accent = studioColor(StudioColor::accent, palette);
    const QRect box(option.rect.center().x() - ChipStrip::chipSide / 2, option.rect.top() + 3, ChipStrip::chipSide, ChipStrip::chipSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(current ? accent : studioPrimary(palette, 0.1));
    painter.drawRoundedRect(box, 8, 8);
    QFont glyphFont = studioFont(17, QFont::Medium);
    glyphFont.setStyleHint(QFont::Monospace);
    glyphFont.setFamily(QStringLiteral("monospace"));
    const QString text = index.data(Qt::DisplayRole).toString();
    painter.setFont(fontFittingKey(glyphFont, text, box.width() - 4));
    painter.setPen(current ? QColor(Qt::white) : studioForeground(StudioForeground::primary, palette));
    painter.drawText(box, Qt::AlignCenter, text);
    if (captions_) {
      const QString caption = index.data(captionRole).toString();
      painter.setFont(studioFont(10, QFont::Medium));
      const bool dot = caption == QStringLiteral("\u00B7");
      painter.setPen(current && !dot ? accent : studioForeground(dot ? StudioForeground::tertiary : StudioForeground::secondary, palette));
      painter.drawText(QRect(option.rect.left(), box.bottom() + 3, option.rect.width(), 14), Qt::AlignCenter, caption);
    }
  }

  bool captions_;
  ChipStrip* strip_;
};

}  // namespace

ProofCanvas::ProofCanvas(int height, Layout layout, QWidget* parent) : QWidget(parent), layout_(std::move(layout)) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProofCanvas::setFont(const PixelFontDocument& font) {
  font_ = font;
  update();
}

void ProofCanvas::paintEvent(QPaintEvent*) {
  const auto [text, placement] = layout_(width(), height());
  if (text.empty() || placement.scale <= 0) return;
  DisplayList list;
  PixelTextRenderer::drawLine(text, font_, list, fromQColor(studioForeground(StudioForeground::primary, palette())), placement.x,
                              placement.y, placement.scale, font_.pixelCoverage);
  QPainter painter(this);
  replay(list, painter);
}

ChipStrip::ChipStrip(int height, bool captions, QWidget* parent) : QListView(parent), captions_(captions) {
  items_ = new QStandardItemModel(this);
  setModel(items_);
  setItemDelegate(new ChipDelegate(captions, this));
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  setSpacing(3);
  setUniformItemSizes(!captions);
  // Places are cheap to work out for every chip, and the scroll to the current one needs its
  // place; only the chips in view are painted.
  setLayoutMode(QListView::SinglePass);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(height);
  viewport()->setAutoFillBackground(false);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit chipPressed(index.data(characterRole).toString()); });
  scroll_ = new QVariantAnimation(this);
  scroll_->setDuration(scrollMilliseconds);
  scroll_->setEasingCurve(QEasingCurve::OutQuad);
  connect(scroll_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { horizontalScrollBar()->setValue(value.toInt()); });
  press_ = std::make_unique<PressProgress>(PressableChipStyle::pressMilliseconds, [this] { viewport()->update(); });
}

ChipStrip::~ChipStrip() = default;

void ChipStrip::setChips(const std::vector<Chip>& chips, const std::string& current) {
  const bool moved = current != current_;
  current_ = current;
  bool same = items_->rowCount() == static_cast<int>(chips.size());
  for (int row = 0; same && row < items_->rowCount(); ++row)
    same = items_->item(row)->data(characterRole).toString().toStdString() == chips[static_cast<std::size_t>(row)].character;
  if (!same) {
    if (pressedRow_ >= 0) press_->moveTo(0);
    pressedRow_ = -1;
    items_->clear();
    for (std::size_t row = 0; row < chips.size(); ++row) items_->appendRow(new QStandardItem);
  }
  for (std::size_t row = 0; row < chips.size(); ++row) {
    QStandardItem* item = items_->item(static_cast<int>(row));
    const Chip& chip = chips[row];
    item->setText(keyText(chip.character));
    item->setData(QString::fromStdString(chip.character), characterRole);
    item->setData(chip.highlighted || chip.character == current, currentRole);
    item->setData(QString::fromStdString(chip.caption), captionRole);
    item->setData(chip.accessibleLabel.empty() ? keyText(chip.character) : QString::fromStdString(chip.accessibleLabel),
                  Qt::AccessibleTextRole);
  }
  // A new set of chips is a new strip: it jumps. A new current character glides there.
  if (!same) {
    centreCurrent(false);
  } else if (moved) {
    centreCurrent(true);
  }
}

void ChipStrip::makeGrid() {
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  setMinimumHeight(180);
}

int ChipStrip::chipCount() const { return items_->rowCount(); }

void ChipStrip::press(const std::string& character) { emit chipPressed(QString::fromStdString(character)); }

int ChipStrip::rowOf(const std::string& character) const {
  for (int row = 0; row < items_->rowCount(); ++row)
    if (items_->item(row)->data(characterRole).toString().toStdString() == character) return row;
  return -1;
}

QRect ChipStrip::chipRect(const std::string& character) const {
  const int row = rowOf(character);
  return row < 0 ? QRect() : visualRect(items_->index(row, 0));
}

double ChipStrip::pressProgress(int row) const { return row >= 0 && row == pressedRow_ ? press_->progress() : 0.0; }

bool ChipStrip::isScrolling() const { return scroll_->state() == QAbstractAnimation::Running; }

void ChipStrip::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  if (event->spontaneous()) return;
  // The chips have their places once the strip has been laid out at its size: a turn later.
  placed_ = false;
  QTimer::singleShot(0, this, [this] {
    placed_ = true;
    centreCurrent(false);
  });
}

void ChipStrip::centreCurrent(bool animated) {
  const int row = rowOf(current_);
  if (row < 0) return;
  const QRect chip = visualRect(items_->index(row, 0));
  if (!chip.isValid()) return;
  QScrollBar* bar = horizontalScrollBar();
  scroll_->stop();
  // The value at which the chip's centre meets the viewport's, from where the strip stands now.
  const int target = std::clamp(bar->value() + chip.center().x() - viewport()->width() / 2, bar->minimum(), bar->maximum());
  if (!animated || !placed_ || !isVisible() || !QApplication::isEffectEnabled(Qt::UI_General) || target == bar->value()) {
    bar->setValue(target);
    return;
  }
  scroll_->setStartValue(bar->value());
  scroll_->setEndValue(target);
  scroll_->start();
}

void ChipStrip::mousePressEvent(QMouseEvent* event) {
  scroll_->stop();
  QListView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedRow_ = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
  if (pressedRow_ >= 0) press_->moveTo(1);
}

void ChipStrip::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  // Like a button: the chip lets go while the pointer is off it and presses again on return.
  const bool over = indexAt(event->position().toPoint()).row() == pressedRow_;
  press_->moveTo(over ? 1 : 0);
}

void ChipStrip::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (pressedRow_ >= 0 && event->button() == Qt::LeftButton) press_->moveTo(0);
}

void ChipStrip::wheelEvent(QWheelEvent* event) {
  scroll_->stop();
  QListView::wheelEvent(event);
}

}  // namespace kadrill
