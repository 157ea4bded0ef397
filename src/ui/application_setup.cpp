#include "ui/application_setup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProxyStyle>

#include "ui/form_wheel_rule.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

// Tool tips appear after 250 ms.
class ApplicationStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 250;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// X11 key bindings give a text field Emacs keys, Ctrl+E and Ctrl+K among them, which the field
// then claims before any shortcut is looked for: with the focus in the library's search field,
// Ctrl+E (Export) and Ctrl+K (Commands) did nothing. A Ctrl+letter line binding goes to the
// application's shortcut when one has it, and to the field otherwise.
class MenuShortcutsOverLineKeys final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || !qobject_cast<QLineEdit*>(watched)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::ControlModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
    static constexpr QKeySequence::StandardKey lineKeys[] = {
        QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine, QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
    };
    for (const QKeySequence::StandardKey line : lineKeys) {
      // Not accepted: the shortcut map looks for a shortcut, and without one the field gets the key.
      if (key->matches(line)) return true;
    }
    return false;
  }
};

}  // namespace

void setUpApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("KadrillLab"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kadrill Lab"));
  QApplication::setOrganizationName(QStringLiteral("KadrillLab"));
  QApplication::setApplicationVersion(QStringLiteral(KADRILL_VERSION));
  QFont body = QApplication::font();
  body.setPixelSize(static_cast<int>(bodyPixelSize));
  QApplication::setFont(body);
  application.setStyle(new ApplicationStyle);  // the application owns it
  installSymbolTheme();
  application.installEventFilter(new MenuShortcutsOverLineKeys(&application));
  installFormWheelRule(application);
}

void followDesktopMotion(const QString& gsettings) {
  bool animate = true;
  QProcess process;
  process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
  // A missing program or schema, or a slow answer, leaves animations on.
  if (process.waitForFinished(1000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    animate = QString::fromUtf8(process.readAllStandardOutput()).trimmed() != QLatin1String("false");
  } else if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
  }
  QApplication::setEffectEnabled(Qt::UI_General, animate);
}

}  // namespace kadrill
