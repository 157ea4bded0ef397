#include "ui/form_wheel_rule.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/form_kit.h"

namespace kadrill {
namespace {

class FormWheelRule final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isWheelFormControl(widget)) return false;
    if (event->type() == QEvent::Polish) {
      // A wheel that passes over a control would otherwise give it the focus and then its value.
      if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (formControlHasFocus(widget)) return false;
    // Not accepted: the application hands the wheel to the control's parents, up to the scroll
    // area that holds the form.
    event->ignore();
    return true;
  }
};

}  // namespace

bool isWheelFormControl(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (qobject_cast<const QAbstractSlider*>(widget)) return !qobject_cast<const QScrollBar*>(widget);
  return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const FormStepper*>(widget) || qobject_cast<const FormStepButtons*>(widget);
}

bool formControlHasFocus(const QWidget* control) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

void installFormWheelRule(QApplication& application) {
  const QString name = QStringLiteral("formWheelRule");
  if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* rule = new FormWheelRule(&application);
  rule->setObjectName(name);
  application.installEventFilter(rule);
}

}  // namespace kadrill
