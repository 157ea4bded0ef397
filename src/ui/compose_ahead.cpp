#include "ui/compose_ahead.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include <cstring>

namespace kadrill {
namespace {

// The keysym of the left Shift key: a modifier, which the compose context reads no sequence from.
constexpr quint32 shiftKeysym = 0xffe1;

QPlatformInputContext* composeContext() {
  QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
  QPlatformInputContext* context = platform ? platform->inputContext() : nullptr;
  // Other input methods (IBus, Fcitx) keep their own tables, in their own processes.
  return context && std::strcmp(context->metaObject()->className(), "QComposeInputContext") == 0 ? context : nullptr;
}

}  // namespace

void installComposeAhead(QApplication& application) {
  if (!composeContext()) return;
  auto* ahead = new QObject(&application);
  // The context reads its table on the first key press it is given while a text field has the
  // focus; a Shift press, which it lets through untouched, is that first key.
  QObject::connect(&application, &QGuiApplication::focusObjectChanged, ahead, [ahead] {
    QTimer::singleShot(0, ahead, [ahead] {
      QPlatformInputContext* context = composeContext();
      if (!context || !context->inputMethodAccepted()) return;
      const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 0, shiftKeysym, 0);
      context->filterEvent(&shift);
      ahead->deleteLater();
    });
  });
}

}  // namespace kadrill
