#include "screens/learning/lazy_grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "ui/tab_order.h"

namespace kadrill {

namespace {

// Whether some of the widget shows: it is visible and its rectangle, cut by each of its
// ancestors' rectangles up to the window, is not empty.
bool inView(const QWidget* widget) {
  if (!widget->isVisible()) return false;
  const QWidget* window = widget->window();
  QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* ancestor = widget->parentWidget(); ancestor && !area.isEmpty(); ancestor = ancestor->parentWidget()) {
    area &= ancestor == window ? window->rect() : QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
    if (ancestor == window) break;
  }
  return !area.isEmpty();
}

}  // namespace

LazyGrid::LazyGrid(int columns, int estimatedRowHeight, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), estimatedRowHeight_(estimatedRowHeight), alignment_(alignment) {
  layout_ = new QGridLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(12);
  for (int column = 0; column < columns_; ++column) layout_->setColumnStretch(column, 1);
}

void LazyGrid::setEntries(std::size_t count, Factory factory) {
  for (QWidget* card : cards_) delete card;
  for (QWidget* standIn : standIns_) delete standIn;
  factory_ = std::move(factory);
  cards_.assign(count, nullptr);
  const auto rows = (count + static_cast<std::size_t>(columns_) - 1) / static_cast<std::size_t>(columns_);
  standIns_.assign(rows, nullptr);
  for (int row = 0; row < rowCount(); ++row) {
    auto* standIn = new QWidget(this);
    standIn->setFixedHeight(estimatedRowHeight_);
    layout_->addWidget(standIn, row, 0, 1, columns_);
    if (isVisible()) standIn->show();
    standIns_[static_cast<std::size_t>(row)] = standIn;
  }
  scheduleCheck();
}

QWidget* LazyGrid::card(std::size_t index) {
  if (index >= cards_.size()) return nullptr;
  if (!cards_[index]) buildRow(static_cast<int>(index / static_cast<std::size_t>(columns_)));
  return cards_[index];
}

std::size_t LazyGrid::builtCount() const {
  return static_cast<std::size_t>(std::count_if(cards_.begin(), cards_.end(), [](QWidget* card) { return card != nullptr; }));
}

void LazyGrid::buildRow(int row) {
  QWidget*& standIn = standIns_[static_cast<std::size_t>(row)];
  if (!standIn) return;
  layout_->removeWidget(standIn);
  delete standIn;
  standIn = nullptr;
  const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
  const std::size_t end = std::min(cards_.size(), first + static_cast<std::size_t>(columns_));
  for (std::size_t index = first; index < end; ++index) {
    QWidget* card = factory_(index, this);
    cards_[index] = card;
    layout_->addWidget(card, row, static_cast<int>(index - first), alignment_);
    // Shown now rather than a turn later, so the layout gives the row its room at once and the
    // rows below are not taken to be in view meanwhile.
    if (isVisible()) card->show();
  }
  placeCardsInTabOrder();
}

void LazyGrid::buildAll() {
  for (int row = 0; row < rowCount(); ++row) buildRow(row);
}

void LazyGrid::placeCardsInTabOrder() {
  // A widget made now joins the end of the window's Tab order; the built cards' controls go back
  // after the control before the grid, in the order of the cards.
  std::vector<QWidget*> stops;
  for (QWidget* card : cards_) {
    if (!card) continue;
    if (card->focusPolicy() & Qt::TabFocus) stops.push_back(card);
    for (QWidget* inside : card->findChildren<QWidget*>())
      if (inside->focusPolicy() & Qt::TabFocus) stops.push_back(inside);
  }
  placeInTabOrder(this, stops);
}

bool LazyGrid::onPage(const QWidget* widget) const {
  for (const QPointer<QAbstractScrollArea>& area : watched_)
    if (area && (area == widget || area->isAncestorOf(widget))) return true;
  return watched_.empty() && widget->window() == window();
}

void LazyGrid::buildRowsInView() {
  for (int row = 0; row < rowCount(); ++row) {
    QWidget* standIn = standIns_[static_cast<std::size_t>(row)];
    if (standIn && inView(standIn)) buildRow(row);
  }
}

void LazyGrid::scheduleCheck() {
  // Places settle once the layouts have run: look a turn later, once for any number of causes.
  if (checkQueued_) return;
  checkQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    checkQueued_ = false;
    // A scroll area fits its page to the page's layout only when it handles the layout's
    // request; until then the rows may lie squeezed into the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    buildRowsInView();
  });
}

void LazyGrid::watchScrollAreas() {
  for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
    if (!area || std::find(watched_.begin(), watched_.end(), area) != watched_.end()) continue;
    watched_.emplace_back(area);
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      connect(bar, &QScrollBar::valueChanged, this, &LazyGrid::scheduleCheck);
    area->viewport()->installEventFilter(this);
  }
}

void LazyGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchScrollAreas();
  scheduleCheck();
  // Tab and Shift+Tab are seen before the control with the focus moves it.
  qApp->installEventFilter(this);
}

void LazyGrid::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  qApp->removeEventFilter(this);
}

void LazyGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleCheck();
}

void LazyGrid::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  scheduleCheck();
}

bool LazyGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    QWidget* focus = QApplication::focusWidget();
    if (tab && watched == focus && onPage(focus) && builtCount() < count()) buildAll();
    return false;
  }
  if (event->type() == QEvent::Resize) {
    for (const QPointer<QAbstractScrollArea>& area : watched_)
      if (area && watched == area->viewport()) scheduleCheck();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kadrill

#include "moc_lazy_grid.cpp"
