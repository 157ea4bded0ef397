#include "screens/kerning/editor_widgets.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "render/display_list_qt.h"
#include "render/pixel_text_renderer.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

constexpr int currentRole = Qt::UserRole + 1;
constexpr int captionRole = Qt::UserRole + 2;

class ChipDelegate : public QStyledItemDelegate {
 public:
  ChipDelegate(bool captions, QObject* parent) : QStyledItemDelegate(parent), captions_(captions) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (!captions_) return {40, 40};
    const QFontMetrics metrics(studioFont(10, QFont::Medium));
    return {std::max(40, metrics.horizontalAdvance(index.data(captionRole).toString()) + 6), 56};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool current = index.data(currentRole).toBool();
    const QPalette& palette = option.palette;
    const QColor accent = studioColor(StudioColor::accent, palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box(option.rect.center().x() - ChipStrip::chipSide / 2, option.rect.top() + (captions_ ? 3 : 3), ChipStrip::chipSide,
                    ChipStrip::chipSide);
    QColor fill = current ? accent : studioPrimary(palette, 0.1);
    if (option.state & QStyle::State_Sunken) fill = fill.darker(110);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 8, 8);
    QFont glyphFont = studioFont(17, QFont::Medium);
    glyphFont.setStyleHint(QFont::Monospace);
    glyphFont.setFamily(QStringLiteral("monospace"));
    painter->setFont(glyphFont);
    painter->setPen(current ? QColor(Qt::white) : studioForeground(StudioForeground::primary, palette));
    painter->drawText(box, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    if (captions_) {
      const QString caption = index.data(captionRole).toString();
      painter->setFont(studioFont(10, QFont::Medium));
      const bool dot = caption == QStringLiteral("\u00B7");
      painter->setPen(current && !dot ? accent : studioForeground(dot ? StudioForeground::tertiary : StudioForeground::secondary, palette));
      painter->drawText(QRect(option.rect.left(), box.bottom() + 3, option.rect.width(), 14), Qt::AlignCenter, caption);
    }
    painter->restore();
  }

 private:
  bool captions_;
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
  setLayoutMode(QListView::Batched);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(height);
  viewport()->setAutoFillBackground(false);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit chipPressed(index.data(Qt::DisplayRole).toString()); });
}

void ChipStrip::setChips(const std::vector<Chip>& chips, const std::string& current) {
  const bool moved = current != current_;
  current_ = current;
  bool same = items_->rowCount() == static_cast<int>(chips.size());
  for (int row = 0; same && row < items_->rowCount(); ++row)
    same = items_->item(row)->text().toStdString() == chips[static_cast<std::size_t>(row)].character;
  if (!same) {
    items_->clear();
    for (std::size_t row = 0; row < chips.size(); ++row) items_->appendRow(new QStandardItem);
  }
  for (std::size_t row = 0; row < chips.size(); ++row) {
    QStandardItem* item = items_->item(static_cast<int>(row));
    const Chip& chip = chips[row];
    item->setText(QString::fromStdString(chip.character));
    item->setData(chip.highlighted || chip.character == current, currentRole);
    item->setData(QString::fromStdString(chip.caption), captionRole);
    item->setData(QString::fromStdString(chip.accessibleLabel.empty() ? chip.character : chip.accessibleLabel), Qt::AccessibleTextRole);
  }
  if (moved || !same) centreCurrent();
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

void ChipStrip::centreCurrent() {
  for (int row = 0; row < items_->rowCount(); ++row)
    if (items_->item(row)->text().toStdString() == current_) {
      scrollTo(items_->index(row, 0), QAbstractItemView::PositionAtCenter);
      return;
    }
}

}  // namespace kadrill
