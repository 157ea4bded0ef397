#pragma once
// What the application sets up before its first window: its names, the body font, the tool-tip
// delay and the icon theme. The gui tests set themselves up the same way.

#include <QString>

class QApplication;

namespace kadrill {

void setUpApplication(QApplication& application);

// Turns the interface's animations on unless the desktop asks for less motion (GNOME's
// "enable-animations" off). Qt reports them off on most Linux desktops, which would silently
// drop every transition; the screens read `QApplication::isEffectEnabled(Qt::UI_General)`.
// `gsettings` names the program that reads the desktop's setting; without it, animations run.
void followDesktopMotion(const QString& gsettings = QStringLiteral("gsettings"));

}  // namespace kadrill
