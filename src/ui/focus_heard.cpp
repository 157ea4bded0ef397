#include "ui/focus_heard.h"

// The platform's own listener, which the events go on to: handing them back through
// QAccessible::updateAccessibility would apply a table's model change to it a second time and
// leave its rows named after other rows.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include "ui/painted_items.h"

namespace kadrill {
namespace {

QAccessible::UpdateHandler beneath = nullptr;  // whoever listened before (a test's recorder)
int unheardDepth = 0;
// What was last heard to have the focus: its interface (a list's rows made anew are other
// interfaces) and its name then (a tile renamed since is heard again). Forgotten when another
// window takes the keyboard, so that coming back to this one is heard.
QAccessible::Id lastHeard = 0;
QString lastName;

void passOn(QAccessibleEvent* event) {
  if (beneath) {
    beneath(event);
  } else if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility()) {
    platform->notifyAccessibilityUpdate(event);
  }
}

// The child of the widget's accessible interface that the keyboard is on inside it: the current
// item of a list or of painted items; -1 for none.
int currentChildOf(QWidget* widget) {
  const int painted = currentPaintedChild(widget);
  if (painted >= 0) return painted;
  auto* view = qobject_cast<QAbstractItemView*>(widget);
  if (!view || !view->currentIndex().isValid()) return -1;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
  QAccessibleInterface* cell = table ? table->cellAt(view->currentIndex().row(), view->currentIndex().column()) : nullptr;
  return cell ? list->indexOfChild(cell) : -1;
}

void sayFocus(QObject* object, int child) {
  QAccessibleEvent focus(object, QAccessible::Focus);
  focus.setChild(child);
  QAccessibleInterface* said = focus.accessibleInterface();
  if (!said) return;
  const QAccessible::Id id = QAccessible::uniqueId(said);
  const QString name = said->text(QAccessible::Name);
  if (id == lastHeard && name == lastName) return;
  lastHeard = id;
  lastName = name;
  passOn(&focus);
}

void heard(QAccessibleEvent* event) {
  if (event->type() == QAccessible::StateChanged) {
    // A control not on show changes unseen and unheard (a segment made checked as its picker is
    // built anew beneath a sheet); it is read as it is when it shows.
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (widget && event->child() < 0 && !widget->isVisible()) return;
  }
  if (event->type() != QAccessible::Focus) {
    passOn(event);
    return;
  }
  if (unheardDepth > 0) return;
  QObject* object = event->object();
  int child = event->child();
  if (auto* widget = qobject_cast<QWidget*>(object); widget && child < 0) child = currentChildOf(widget);
  if (!object) {
    passOn(event);
    return;
  }
  sayFocus(object, child);
}

}  // namespace

void hearOneFocusPerMove() {
  static const bool installed = [] {
    beneath = QAccessible::installUpdateHandler(&heard);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { lastHeard = 0; });
    return true;
  }();
  (void)installed;
}

UnheardFocus::UnheardFocus() { ++unheardDepth; }
bool focusUnheard() { return unheardDepth > 0; }
UnheardFocus::~UnheardFocus() { --unheardDepth; }

void sayWhereTheFocusIs() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !QAccessible::isActive() || unheardDepth > 0) return;
  QAccessibleEvent event(focus, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kadrill
