#include "screens/kerning/editor_widgets.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <optional>
#include <utility>

#include "render/display_list_qt.h"
#include "render/pixel_text_renderer.h"
#include "ui/focus_ring.h"
#include "ui/key_text.h"
#include "ui/plain_text.h"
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

  // Every chip is alike in size, so the strip places them without asking each one.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return strip_->chipSize(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    PressableChipStyle::paintChip(*painter, QRectF(option.rect), option.palette, strip_->pressProgress(index.row()),
                                  [&](QPainter& chip) { paintLabel(chip, option, index); });
    // The chip the keys have reached, while the strip has them: a ring just outside its box.
    if (strip_->hasFocus() && strip_->currentIndex() == index) paintFocusRing(*painter, QRectF(boxOf(option.rect)), 8, option.palette);
    painter->restore();
  }

  static QRect boxOf(const QRect& chip) {
    return {chip.center().x() - ChipStrip::chipSide / 2, chip.top() + 3, ChipStrip::chipSide, ChipStrip::chipSide};
  }

 private:
  void paintLabel(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool current = index.data(currentRole).toBool();
    const QPalette& palette = option.palette;
    const QColor accent = studioColor(StudioColor::accent, palette);
    const QRect box = boxOf(option.rect);
    painter.setPen(Qt::NoPen);
    painter.setBrush(current ? accent : studioPrimary(palette, 0.1));
    painter.drawRoundedRect(box, 8, 8);
    const FittedKey key = fittedKey(index);
    painter.setFont(key.font);
    painter.setPen(current ? QColor(Qt::white) : studioForeground(StudioForeground::primary, palette));
    painter.drawText(box, Qt::AlignCenter, key.text);
    if (captions_) {
      const QString caption = index.data(captionRole).toString();
      painter.setFont(studioFont(10, QFont::Medium));
      const bool dot = caption == QStringLiteral("\u00B7");
      painter.setPen(current && !dot ? accent : studioForeground(dot ? StudioForeground::tertiary : StudioForeground::secondary, palette));
      painter.drawText(QRect(option.rect.left(), box.bottom() + 3, option.rect.width(), 14), Qt::AlignCenter, caption);
    }
  }

  // A key too long for its chip even in the smallest type is cut there; the tooltip shows it whole.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip && index.isValid() && fittedKey(index).cut) {
      QToolTip::showText(event->globalPos(), plainToolTip(index.data(Qt::DisplayRole).toString()), view->viewport(), option.rect);
      return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }

  static FittedKey fittedKey(const QModelIndex& index) {
    QFont glyphFont = studioFont(17, QFont::Medium);
    glyphFont.setStyleHint(QFont::Monospace);
    glyphFont.setFamily(QStringLiteral("monospace"));
    return fitKey(glyphFont, index.data(Qt::DisplayRole).toString(), ChipStrip::chipSide - 4);
  }

  bool captions_;
  ChipStrip* strip_;
};

}  // namespace

// The strip's chips: only the characters are held; each chip's texts are made when asked for.
class ChipListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(characters_->size()); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const std::string& character = (*characters_)[row];
    switch (role) {
      case Qt::DisplayRole:
        return keyText(character);
      case characterRole:
        return QString::fromStdString(character);
      case currentRole:
        return character == current_ || (row < chips_.size() && chips_[row].highlighted);
      case captionRole:
        if (row < chips_.size()) return QString::fromStdString(chips_[row].caption);
        return texts_.caption ? QString::fromStdString(texts_.caption(character)) : QString();
      case Qt::AccessibleTextRole: {
        std::string label = row < chips_.size()      ? chips_[row].accessibleLabel
                            : texts_.accessibleLabel ? texts_.accessibleLabel(character)
                                                     : "";
        return label.empty() ? keyText(character) : QString::fromStdString(label);
      }
      default:
        return {};
    }
  }

  const std::vector<std::string>& characters() const { return *characters_; }
  const std::vector<ChipStrip::Chip>& explicitChips() const { return chips_; }
  const std::shared_ptr<const std::vector<std::string>>& sharedCharacters() const { return characters_; }

  // A new list of characters: every chip anew.
  void reset(std::shared_ptr<const std::vector<std::string>> characters, std::vector<ChipStrip::Chip> chips, ChipStrip::ChipTexts texts,
             std::string current) {
    beginResetModel();
    characters_ = std::move(characters);
    chips_ = std::move(chips);
    texts_ = std::move(texts);
    current_ = std::move(current);
    endResetModel();
  }

  // The same characters: the chips whose highlight changes are drawn again, and every chip when
  // explicit texts are handed in.
  void update(std::vector<ChipStrip::Chip> chips, ChipStrip::ChipTexts texts, std::string current) {
    const std::string previous = std::exchange(current_, std::move(current));
    texts_ = std::move(texts);
    if (!chips.empty() || !chips_.empty()) {
      chips_ = std::move(chips);
      allChanged({currentRole, captionRole, Qt::AccessibleTextRole});
      return;
    }
    if (previous == current_) return;
    for (const std::string* character : {&previous, static_cast<const std::string*>(&current_)}) {
      const auto found = std::find(characters_->begin(), characters_->end(), *character);
      if (found == characters_->end()) continue;
      const QModelIndex changed = index(static_cast<int>(found - characters_->begin()));
      emit dataChanged(changed, changed, {currentRole});
    }
  }

  // The chips as they are, placed again (a new size).
  void relayout() {
    beginResetModel();
    endResetModel();
  }

  void allChanged(const QList<int>& roles) {
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), roles);
  }

 private:
  std::shared_ptr<const std::vector<std::string>> characters_ = std::make_shared<const std::vector<std::string>>();
  std::vector<ChipStrip::Chip> chips_;  // with setChips: each chip's own texts and highlight
  ChipStrip::ChipTexts texts_;
  std::string current_;
};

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
  items_ = new ChipListModel(this);
  setModel(items_);
  setItemDelegate(new ChipDelegate(captions, this));
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  setSpacing(3);
  setUniformItemSizes(true);
  // Places are cheap to work out for every chip of one size, and the scroll to the current one
  // needs its place; only the chips in view are painted.
  setLayoutMode(QListView::SinglePass);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  // The ring goes round the chip the keys have reached, not round the strip.
  setDrawsOwnFocus(this);
  // The strip glides to the chosen chip itself; the ring scrolls into view as the keys move it.
  setAutoScroll(false);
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
  auto characters = std::make_shared<std::vector<std::string>>();
  characters->reserve(chips.size());
  for (const Chip& chip : chips) characters->push_back(chip.character);
  if (*characters == items_->characters()) characters.reset();
  present(characters ? std::shared_ptr<const std::vector<std::string>>(std::move(characters)) : items_->sharedCharacters(), chips, {},
          current);
}

void ChipStrip::setCharacters(std::shared_ptr<const std::vector<std::string>> characters, const std::string& current, ChipTexts texts) {
  present(std::move(characters), {}, std::move(texts), current);
}

void ChipStrip::present(std::shared_ptr<const std::vector<std::string>> characters, std::vector<Chip> chips, ChipTexts texts,
                        const std::string& current) {
  const bool moved = current != current_;
  current_ = current;
  const bool same = characters == items_->sharedCharacters();
  if (!same) {
    if (pressedRow_ >= 0) press_->moveTo(0);
    pressedRow_ = -1;
    items_->reset(std::move(characters), std::move(chips), std::move(texts), current);
  } else {
    items_->update(std::move(chips), std::move(texts), current);
  }
  // A new set of chips is a new strip: it jumps. A new current character glides there.
  if (!same) {
    centreCurrent(false);
  } else if (moved) {
    centreCurrent(true);
  }
  if (!same || moved) followCurrent();
}

void ChipStrip::followCurrent() {
  QItemSelection chosen;
  const auto choose = [&](int row) {
    if (row >= 0) chosen.select(items_->index(row, 0), items_->index(row, 0));
  };
  if (const std::vector<Chip>& chips = items_->explicitChips(); !chips.empty()) {
    for (std::size_t row = 0; row < chips.size(); ++row)
      if (chips[row].highlighted || chips[row].character == current_) choose(static_cast<int>(row));
  } else {
    choose(rowOf(current_));
  }
  if (selectionModel()->selection() != chosen) selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
  const int row = rowOf(current_);
  if (row < 0) return;
  // The strip glides there by itself; the ring is announced, as a move of the keys is.
  following_ = true;
  selectionModel()->setCurrentIndex(items_->index(row, 0), QItemSelectionModel::NoUpdate);
  following_ = false;
  if (hasFocus()) announceRing(row);
}

void ChipStrip::announceRing(int row) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(row);
  QAccessible::updateAccessibility(&focus);
}

void ChipStrip::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Not the list view's own announcement: it counts places from a layout this strip leaves out.
  QAbstractItemView::currentChanged(current, previous);
  if (!current.isValid() || !hasFocus() || following_) return;
  if (!keepPlace_) scrollTo(current);
  announceRing(current.row());
}

void ChipStrip::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  if (!QAccessible::isActive()) return;
  for (const auto& [indexes, type] :
       {std::pair{selected.indexes(), QAccessible::SelectionAdd}, std::pair{deselected.indexes(), QAccessible::SelectionRemove}}) {
    for (const QModelIndex& index : indexes) {
      QAccessibleEvent event(this, type);
      event.setChild(index.row());
      QAccessible::updateAccessibility(&event);
    }
  }
}

void ChipStrip::focusInEvent(QFocusEvent* event) {
  // Only the keyboard's arrival brings the ring's chip into view. A click gives the focus before
  // its press is placed: had the strip moved here, the press would pick the chip that slid under
  // the pointer, not the one the screen showed there.
  const Qt::FocusReason reason = event->reason();
  const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  // The ring starts on the chosen chip, else on the first.
  if (!currentIndex().isValid() && chipCount() > 0) {
    const int row = rowOf(current_);
    keepPlace_ = true;
    selectionModel()->setCurrentIndex(items_->index(std::max(0, row), 0), QItemSelectionModel::NoUpdate);
    keepPlace_ = false;
  }
  QListView::focusInEvent(event);
  if (byKeys && currentIndex().isValid()) scrollTo(currentIndex());
  // After the strip's own focus, which the window announces once this event is through: the chip
  // under the ring is what has the focus then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (hasFocus() && currentIndex().isValid()) announceRing(currentIndex().row());
      },
      Qt::QueuedConnection);
}

bool ChipStrip::event(QEvent* event) {
  // The keys that move the ring and press its chip are the strip's, not a shortcut's elsewhere.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    static constexpr int keys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Home,  Qt::Key_End,  Qt::Key_PageUp,
                                   Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        std::find(std::begin(keys), std::end(keys), key->key()) != std::end(keys)) {
      event->accept();
      return true;
    }
  }
  return QListView::event(event);
}

void ChipStrip::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QListView::keyPressEvent(event);
    return;
  }
  std::optional<CursorAction> action;
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      if (currentIndex().isValid()) emit chipPressed(currentIndex().data(characterRole).toString());
      return;
    case Qt::Key_Left:
      action = MoveLeft;
      break;
    case Qt::Key_Right:
      action = MoveRight;
      break;
    case Qt::Key_Up:
      action = MoveUp;
      break;
    case Qt::Key_Down:
      action = MoveDown;
      break;
    case Qt::Key_Home:
      action = MoveHome;
      break;
    case Qt::Key_End:
      action = MoveEnd;
      break;
    case Qt::Key_PageUp:
      action = MovePageUp;
      break;
    case Qt::Key_PageDown:
      action = MovePageDown;
      break;
    default:
      QListView::keyPressEvent(event);
      return;
  }
  const QModelIndex to = moveCursor(*action, Qt::NoModifier);
  const bool moves = to.isValid() && to != currentIndex();
  if (moves) {
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
    scrollTo(to);
  }
  // Up and down along a single row are the form's, which scrolls with them.
  if (moves || (*action != MoveUp && *action != MoveDown) || !placesByArithmetic()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ChipStrip::textsChanged() { items_->allChanged({captionRole, Qt::AccessibleTextRole}); }

void ChipStrip::fitCaptions(const std::set<std::string>& captions) {
  if (!captions_) return;
  const QFontMetrics metrics(studioFont(10, QFont::Medium));
  int width = 40;
  for (const std::string& caption : captions) width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(caption)) + 6);
  if (width == chipWidth_) return;
  chipWidth_ = width;
  // The strip places its chips again at the new size.
  items_->relayout();
  centreCurrent(false);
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
  const std::vector<std::string>& characters = items_->characters();
  const auto found = std::find(characters.begin(), characters.end(), character);
  return found == characters.end() ? -1 : static_cast<int>(found - characters.begin());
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
  // The scroll range follows a new set of chips or size at once, not a turn later.
  if (placesByArithmetic()) updateGeometries();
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
  keepPlace_ = true;
  QListView::mousePressEvent(event);
  keepPlace_ = false;
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedRow_ = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
  if (pressedRow_ >= 0) press_->moveTo(1);
}

void ChipStrip::mouseMoveEvent(QMouseEvent* event) {
  keepPlace_ = true;
  QListView::mouseMoveEvent(event);
  keepPlace_ = false;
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

int ChipStrip::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QRect ChipStrip::visualRect(const QModelIndex& index) const {
  if (!placesByArithmetic()) return QListView::visualRect(index);
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()) return {};
  return {spacing() + index.row() * stride() - horizontalOffset(), spacing() - verticalOffset(), chipSize().width(), chipSize().height()};
}

QModelIndex ChipStrip::indexAt(const QPoint& point) const {
  if (!placesByArithmetic()) return QListView::indexAt(point);
  const int x = point.x() + horizontalOffset() - spacing();
  const int y = point.y() + verticalOffset() - spacing();
  if (x < 0 || y < 0 || y >= chipSize().height() || x % stride() >= chipSize().width()) return {};
  const int row = x / stride();
  return row < rowCount() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

void ChipStrip::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!placesByArithmetic()) return QListView::scrollTo(index, hint);
  const QRect chip = visualRect(index);
  if (!chip.isValid()) return;
  QScrollBar* bar = horizontalScrollBar();
  const int width = viewport()->width();
  int value = bar->value();
  if (hint == PositionAtCenter) {
    value += chip.center().x() - width / 2;
  } else if (hint == PositionAtTop || (hint == EnsureVisible && chip.left() < 0)) {
    value += chip.left() - spacing();
  } else if (hint == PositionAtBottom || (hint == EnsureVisible && chip.right() >= width)) {
    value += chip.right() + spacing() + 1 - width;
  }
  bar->setValue(value);
}

void ChipStrip::doItemsLayout() {
  if (!placesByArithmetic()) return QListView::doItemsLayout();
  QAbstractItemView::doItemsLayout();
}

void ChipStrip::updateGeometries() {
  if (!placesByArithmetic()) return QListView::updateGeometries();
  QScrollBar* bar = horizontalScrollBar();
  bar->setSingleStep(chipSize().width() + spacing());
  bar->setPageStep(viewport()->width());
  bar->setRange(0, std::max(0, rowCount() * stride() - viewport()->width()));
  verticalScrollBar()->setRange(0, 0);
  QAbstractItemView::updateGeometries();
}

void ChipStrip::scrollContentsBy(int dx, int dy) {
  if (!placesByArithmetic()) return QListView::scrollContentsBy(dx, dy);
  // The list view moves what it shows only along the places of its own layout, which this strip
  // leaves out: without a repaint here the screen would keep the chips from before the scroll
  // while a click picks the chip now under it.
  viewport()->update();
}

void ChipStrip::paintEvent(QPaintEvent* event) {
  if (!placesByArithmetic()) return QListView::paintEvent(event);
  const QRect area = event->rect();
  const int offset = horizontalOffset() - spacing();
  const int first = std::max(0, (area.left() + offset - chipSize().width()) / stride());
  const int last = std::min(rowCount() - 1, (area.right() + offset) / stride());
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    option.rect = visualRect(index);
    if (option.rect.intersects(area)) itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

QModelIndex ChipStrip::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (!placesByArithmetic()) return QListView::moveCursor(action, modifiers);
  const int rows = rowCount();
  if (rows == 0) return {};
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  const int page = std::max(1, viewport()->width() / stride());
  int next = row;
  switch (action) {
    case MoveLeft:
    case MovePrevious:
      next = row - 1;
      break;
    case MoveRight:
    case MoveNext:
      next = row + 1;
      break;
    case MovePageUp:
      next = row - page;
      break;
    case MovePageDown:
      next = row + page;
      break;
    case MoveHome:
      next = 0;
      break;
    case MoveEnd:
      next = rows - 1;
      break;
    case MoveUp:
    case MoveDown:
      break;
  }
  return model()->index(std::clamp(next, 0, rows - 1), modelColumn(), rootIndex());
}

void ChipStrip::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  // The pointer presses chips; the strip selects the chosen ones itself.
  if (!placesByArithmetic()) QListView::setSelection(rect, command);
}

}  // namespace kadrill

#include "moc_editor_widgets.cpp"
