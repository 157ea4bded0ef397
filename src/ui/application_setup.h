#pragma once
// What the application sets up before its first window: its names, the body font, the tool-tip
// delay and the icon theme. The gui tests set themselves up the same way.

class QApplication;

namespace kadrill {

void setUpApplication(QApplication& application);

}  // namespace kadrill
