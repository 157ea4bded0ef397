#pragma once
// Assistive technology's view of a widget that paints a row or grid of items itself (the tiles of
// a character section) and moves a current item with the arrow keys: a list named as the widget,
// with one button per item, named, placed where the item shows and pressed by its default action;
// the current item reads as focused while the widget has the focus, and the selected one (the
// current one, unless the widget tells another) as selected. When the keys move the
// current item, the widget calls currentItemMoved, and a screen reader says the item's name, as
// it does for the rows of a list.

#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace kadrill {

// What a painting widget tells about its items. The widget derives from it and calls
// paintedItemsCreated from its constructor.
class PaintedItems {
 public:
  virtual ~PaintedItems() = default;
  virtual int paintedItemCount() const = 0;
  virtual QString paintedItemName(int index) const = 0;
  // In the widget's coordinates.
  virtual QRect paintedItemRect(int index) const = 0;
  // The item the keys move; -1 for none.
  virtual int currentPaintedItem() const = 0;
  // The item that stands chosen, where that is not always the one the keys move (a list of
  // glyphs whose keys look beyond the glyph being edited); -1 for none.
  virtual int selectedPaintedItem() const { return currentPaintedItem(); }
  virtual void pressPaintedItem(int index) = 0;
};

// Makes assistive technology read `widget` (which is `items`) as its list of items.
void paintedItemsCreated(QWidget* widget, PaintedItems* items);
// Tells assistive technology that the current item moved (or that the widget took the focus):
// the current item takes the focus while the widget has it.
void currentItemMoved(QWidget* widget);
// Tells it that the widget took the focus: its current item takes it after the widget.
void focusEnteredItems(QWidget* widget);
// Tells it that the items changed (other items, another count).
void paintedItemsChanged(QWidget* widget);
// Tells it that the item's name changed (a tile now shows a drawn glyph): a screen reader keeps
// the names it has read until it hears so. Only an item it has asked about is told of.
void paintedItemRenamed(QWidget* widget, int index);
// The current item of a widget with painted items while it has the focus; -1 otherwise.
int currentPaintedChild(const QWidget* widget);
// The items assistive technology has asked about, and so may have read the names of, in order;
// none while it is not listening.
std::vector<int> paintedItemsRead(QWidget* widget);

}  // namespace kadrill
