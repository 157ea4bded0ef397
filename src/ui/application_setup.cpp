#include "ui/application_setup.h"

#include <QApplication>
#include <QProcess>
#include <QProxyStyle>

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
