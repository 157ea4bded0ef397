/*
 * Answers assistive technology's questions about a combo box in place of Qt's own interface for
 * it. A factory, installed once, hands Qt one of these objects for a combo box. Texts, children
 * and actions are read from the live widget at each call, so nothing is cached; changes of the
 * chosen entry are pushed out as events.
 */
#include "ui/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace kadrill {
namespace {

class ComboBoxAccessible final : public QAccessibleWidget {
 public:
  // The connection captures the box, not this interface, so it stays valid if the interface is
  // deleted first.
  explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    // The description follows the chosen entry: a screen reader keeps what it read until told.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
      if (!QAccessible::isActive()) return;
      QAccessibleEvent changed(box, QAccessible::DescriptionChanged);
      QAccessible::updateAccessibility(&changed);
    });
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return box()->currentText();
    const QString own = QAccessibleWidget::text(kind);
    // With no name of its own and "Square" chosen, the name reads "Square" too.
    if (own.isEmpty() && (kind == QAccessible::Name || kind == QAccessible::Description)) return box()->currentText();
    return own;
  }

  // The list it opens, and the field of one that takes typing, as Qt's own combo box has them.
  int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
  // The indexes must agree with `indexOfChild`: 0 is the list, 1 the field.
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && childCount() == 2) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (childCount() == 2 && child->object() == box()->lineEdit()) return 1;
    return -1;
  }

  QStringList actionNames() const override { return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& name) override {
    // Both names toggle the list; others, such as setting the focus, go to the base class.
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (box()->view()->isVisible()) {
      box()->hidePopup();
    } else {
      box()->showPopup();
    }
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

// Subclasses of QComboBox match too; null leaves other objects to Qt's remaining factories.
QAccessibleInterface* comboBoxFactory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboBoxAccessible(box);
  return nullptr;
}

}  // namespace

void installComboBoxAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(comboBoxFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kadrill
