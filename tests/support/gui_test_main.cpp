// The main of every gui test executable: the QApplication on the offscreen platform, set up as
// the application sets itself up, with HOME and the XDG folders in a temporary folder so that no
// test reads or writes the user's settings, and with a font configuration of its own so that no
// test sees which fonts the machine has installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/application_setup.h"

namespace {

// The six faces of Debian's fonts-dejavu-core, which the test set-up installs. A desktop's own
// fonts (Noto Sans Mono answers "monospace" on many machines, and is not marked fixed-pitch) would
// otherwise change what the widgets measure and draw.
constexpr const char* testFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* testFontFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                         "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};

// Writes a fontconfig configuration under root that holds only the test fonts (linked into a
// folder of their own) and the user's font folder (where font activation places its test fonts),
// with the generic families pointing at them and Debian's default rendering (antialiased, slight
// hinting), and makes every fontconfig client of this process read it. False when a test font is missing.
bool useOnlyTheTestFonts(const QString& root) {
  const QString fonts = root + QStringLiteral("/test-fonts");
  if (!QDir().mkpath(fonts)) return false;
  for (const char* file : testFontFiles) {
    const QString source = QString::fromUtf8(testFontFolder) + QString::fromUtf8(file);
    if (!QFile::exists(source) || !QFile::link(source, fonts + QLatin1Char('/') + QString::fromUtf8(file))) {
      std::fprintf(stderr, "The test font %s is missing (Debian package fonts-dejavu-core).\n", qPrintable(source));
      return false;
    }
  }
  const QString configuration = QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%1</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>%2</cachedir>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
  </match>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
</fontconfig>
)")
                                    .arg(fonts.toHtmlEscaped(), (root + QStringLiteral("/.cache/fontconfig")).toHtmlEscaped());
  QFile file(root + QStringLiteral("/fonts.conf"));
  if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) return false;
  file.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toUtf8();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("HOME", root);
  qputenv("XDG_CONFIG_HOME", root + "/.config");
  qputenv("XDG_DATA_HOME", root + "/.local/share");
  qputenv("XDG_CACHE_HOME", root + "/.cache");
  qputenv("XDG_STATE_HOME", root + "/.local/state");
  qputenv("XDG_RUNTIME_DIR", root);  // QTemporaryDir makes it 0700, as the runtime folder must be
  if (!useOnlyTheTestFonts(home.path())) return 1;
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return RUN_ALL_TESTS();
}
