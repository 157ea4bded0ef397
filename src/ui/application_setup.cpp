#include "ui/application_setup.h"

#include <QApplication>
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

}  // namespace kadrill
