/*
 * Gives a self-painting widget an accessible list with a button for each item. paintedItemsCreated
 * stores the PaintedItems pointer as a property of the widget; the factory finds it there and
 * makes the list interface, which makes item interfaces as they are asked for. Those hold only an
 * index and read name, place and state from the widget at each question. The notifying functions
 * send events for an item by its index, and paintedItemsChanged must follow a change of the items
 * so that interfaces of the old ones are dropped.
 */
#include "ui/painted_items.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <map>
#include <vector>

#include "ui/focus_heard.h"

namespace kadrill {

namespace {

constexpr const char* itemsProperty = "kadrillPaintedItems";

// The pointer went through void*, so it must be read back as exactly the type it was stored as,
// PaintedItems*. Null for a widget that never called paintedItemsCreated.
PaintedItems* itemsOf(const QWidget* widget) {
  return widget ? static_cast<PaintedItems*>(widget->property(itemsProperty).value<void*>()) : nullptr;
}

// One item: a button of the list.
class PaintedItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PaintedItemAccessible(QWidget* widget, int index) : widget_(widget), index_(index) {}

  // Assistive technology may hold an item after its widget is gone or the list has shrunk: with 4
  // items left, index 7 is no longer valid. The methods that use the index check this first.
  bool isValid() const override { return items() && index_ < items()->paintedItemCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name && isValid() ? items()->paintedItemName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = items()->paintedItemRect(index_);
    return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    state.selectable = true;
    // Selected: a screen reader that hears the list take the focus reads its selected item.
    state.selected = items()->selectedPaintedItem() == index_;
    state.focused = items()->currentPaintedItem() == index_ && widget_->hasFocus();
    // An item scrolled or clipped out of the widget's visible region counts as invisible even
    // though the widget itself shows.
    state.invisible = !widget_->isVisible() || widget_->visibleRegion().intersected(items()->paintedItemRect(index_)).isEmpty();
    state.offscreen = state.invisible;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) items()->pressPaintedItem(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  PaintedItems* items() const { return itemsOf(widget_); }

  QPointer<QWidget> widget_;
  int index_;
};

// The widget as the list of its items; the items' interfaces are made as they are asked for and
// kept as long as the list.
class PaintedListAccessible final : public QAccessibleWidget {
 public:
  explicit PaintedListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}
  // The items have no QObject whose end would make Qt drop their interfaces, so the list has to
  // delete them itself.
  ~PaintedListAccessible() override { forget(); }

  int childCount() const override { return items() ? items()->paintedItemCount() : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // The same index must keep giving the same interface, so one already made is looked up by its
    // id. Registering hands a new one to Qt, which owns it until forget deletes it.
    if (const auto found = children_.find(index); found != children_.end()) return QAccessible::accessibleInterface(found->second);
    auto* item = new PaintedItemAccessible(widget(), index);
    children_.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [index, id] : children_)
      if (QAccessible::accessibleInterface(id) == child) return index;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!items()) return nullptr;
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    // The point arrives in screen coordinates. Where rectangles overlap the lowest index wins, and
    // only the item hit gets an interface.
    for (int i = 0; i < childCount(); ++i)
      if (items()->paintedItemRect(i).contains(local)) return child(i);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!items() || !widget()->hasFocus()) return nullptr;
    // A current item of -1 gives null through the range check in child.
    return child(items()->currentPaintedItem());
  }
  // The items assistive technology has asked about, in order.
  std::vector<int> made() const {
    std::vector<int> indexes;
    indexes.reserve(children_.size());
    for (const auto& [index, id] : children_) indexes.push_back(index);
    return indexes;
  }
  bool hasMade(int index) const { return children_.contains(index); }
  // Other items: the interfaces of the old ones go.
  void forget() {
    for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
    children_.clear();
  }

 private:
  PaintedItems* items() const { return itemsOf(widget()); }
  // Mutable because Qt asks for children through const methods. The map's order is what lets made
  // return the indexes ascending.
  mutable std::map<int, QAccessible::Id> children_;
};

PaintedListAccessible* listOf(QWidget* widget) {
  // The isActive check comes before the query, which would otherwise create the list's interface
  // while nobody listens.
  return itemsOf(widget) && QAccessible::isActive() ? dynamic_cast<PaintedListAccessible*>(QAccessible::queryAccessibleInterface(widget))
                                                    : nullptr;
}

QAccessibleInterface* paintedItemsFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && itemsOf(widget)) return new PaintedListAccessible(widget);
  // Null leaves other objects to Qt's remaining factories and its built-in interfaces.
  return nullptr;
}

}  // namespace

void paintedItemsCreated(QWidget* widget, PaintedItems* items) {
  // The factory serves the whole process, so it is installed by the first call only; the property
  // is set for each widget.
  static const bool installed = [] {
    QAccessible::installFactory(paintedItemsFactory);
    return true;
  }();
  (void)installed;
  // The conversion must start from PaintedItems*, since a widget with several bases may hold that
  // part at another address than its QWidget.
  widget->setProperty(itemsProperty, QVariant::fromValue(static_cast<void*>(items)));
}

void focusEnteredItems(QWidget* widget) {
  // Taken on the way while nothing of the focus is heard: where the keyboard settles is told then.
  if (focusUnheard()) return;
  // After the list's own focus event, which Qt sends once the widget has the focus.
  QMetaObject::invokeMethod(
      widget,
      [guarded = QPointer<QWidget>(widget)] {
        // The focus may have moved on before this queued call runs; currentItemMoved checks it
        // again and then says nothing.
        if (guarded) currentItemMoved(guarded);
      },
      Qt::QueuedConnection);
}

void currentItemMoved(QWidget* widget) {
  PaintedItems* items = itemsOf(widget);
  if (!items || !widget->hasFocus() || !QAccessible::isActive()) return;
  const int current = items->currentPaintedItem();
  // The current index can be -1 for none, or past the end if the count fell first; neither may be
  // announced as a child.
  if (current < 0 || current >= items->paintedItemCount()) return;
  QAccessibleEvent focus(widget, QAccessible::Focus);
  focus.setChild(current);
  QAccessible::updateAccessibility(&focus);
}

// Applies the same focus and range checks as currentItemMoved, but answers whether or not
// assistive technology is listening.
int currentPaintedChild(const QWidget* widget) {
  PaintedItems* items = itemsOf(widget);
  if (!items || !widget->hasFocus()) return -1;
  const int current = items->currentPaintedItem();
  return current >= 0 && current < items->paintedItemCount() ? current : -1;
}

std::vector<int> paintedItemsRead(QWidget* widget) {
  const PaintedListAccessible* list = listOf(widget);
  return list ? list->made() : std::vector<int>();
}

void paintedItemRenamed(QWidget* widget, int index) {
  PaintedItems* items = itemsOf(widget);
  if (!items || index < 0 || index >= items->paintedItemCount()) return;
  // An item never asked about left no name behind to correct; telling of it would make its
  // interface, and a font's first showing renames thousands of tiles.
  const PaintedListAccessible* list = listOf(widget);
  if (!list || !list->hasMade(index)) return;
  QAccessibleEvent renamed(widget, QAccessible::NameChanged);
  renamed.setChild(index);
  QAccessible::updateAccessibility(&renamed);
}

void paintedItemsChanged(QWidget* widget) {
  PaintedListAccessible* list = listOf(widget);
  if (!list) return;
  // Dropped before the event goes out, so a screen reader that asks again in answer to it gets new
  // interfaces, not ones made for the old items.
  list->forget();
  QAccessibleEvent changed(widget, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace kadrill
