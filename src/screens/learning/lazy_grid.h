#pragma once
// A grid of cards in columns of equal width that builds a row of cards only when the row comes
// into view: when the grid shows, when a scroll area around it scrolls or resizes, when the
// grid moves or changes size. Until then a row is an empty stand-in of an estimated height, so
// the page scrolls over the whole grid from the start.
//
// The keyboard reaches every card: the first Tab or Shift+Tab on the page around the grid builds
// the rows not yet built before the focus moves, and the cards' controls follow the control before
// the grid in the Tab order, row by row, however late a row was built.

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

class QAbstractScrollArea;
class QGridLayout;

namespace kadrill {

class LazyGrid : public QWidget {
  Q_OBJECT

 public:
  // Makes the card of one entry, as a child of `parent`.
  using Factory = std::function<QWidget*(std::size_t index, QWidget* parent)>;
  // `alignment` places each card in its cell (for example at the top of a taller row).
  LazyGrid(int columns, int estimatedRowHeight, Qt::Alignment alignment = {}, QWidget* parent = nullptr);

  // Replaces the entries with `count` cards that `factory` makes; none is built yet.
  void setEntries(std::size_t count, Factory factory);
  std::size_t count() const { return cards_.size(); }
  // The card of the entry, built now (with the rest of its row) if it was not yet; null past
  // the end.
  QWidget* card(std::size_t index);
  // The card of the entry if it has been built, else null.
  QWidget* builtCard(std::size_t index) const { return index < cards_.size() ? cards_[index] : nullptr; }
  std::size_t builtCount() const;
  // Builds every row not built yet.
  void buildAll();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int rowCount() const { return static_cast<int>(standIns_.size()); }
  void watchScrollAreas();
  void scheduleCheck();
  void buildRowsInView();
  void buildRow(int row);
  void placeCardsInTabOrder();
  // Whether the widget lies on the page the grid scrolls with (or in the grid's window, when no
  // scroll area holds it).
  bool onPage(const QWidget* widget) const;

  int columns_;
  int estimatedRowHeight_;
  Qt::Alignment alignment_;
  QGridLayout* layout_ = nullptr;
  Factory factory_;
  std::vector<QWidget*> cards_;
  // Per row: its stand-in while the row is not built, else null.
  std::vector<QWidget*> standIns_;
  std::vector<QPointer<QAbstractScrollArea>> watched_;
  bool checkQueued_ = false;
};

}  // namespace kadrill
