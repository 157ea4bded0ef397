#pragma once
// What every test program with a QApplication sets up before making it: HOME and the XDG folders
// in a temporary folder, so that no test reads or writes the user's settings, and a font
// configuration of its own, so that no test sees which fonts the machine has installed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

namespace kadrill::TestEnvironment {

namespace detail {

// The six faces of Debian's fonts-dejavu-core, which the test set-up installs. A desktop's own
// fonts (Noto Sans Mono answers "monospace" on many machines, and is not marked fixed-pitch) would
// otherwise change what the widgets measure and draw.
inline constexpr const char* testFontFolder = "/usr/share/fonts/truetype/dejavu/";
inline constexpr const char* testFontFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                                "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};

// Writes a fontconfig configuration under root from tests/support/fonts.conf: only the test fonts
// (linked into a folder of their own) and the user's font folder, where font activation places its
// test fonts; and makes every fontconfig client of this process read it. False when a test font or
// the template is missing.
inline bool useOnlyTheTestFonts(const QString& root) {
  const QString fonts = root + QStringLiteral("/test-fonts");
  if (!QDir().mkpath(fonts)) return false;
  for (const char* file : testFontFiles) {
    const QString source = QString::fromUtf8(testFontFolder) + QString::fromUtf8(file);
    if (!QFile::exists(source) || !QFile::link(source, fonts + QLatin1Char('/') + QString::fromUtf8(file))) {
      std::fprintf(stderr, "The test font %s is missing (Debian package fonts-dejavu-core).\n", qPrintable(source));
      return false;
    }
  }
  QFile templateFile(QStringLiteral(KADRILL_SOURCE_DIR "/tests/support/fonts.conf"));
  if (!templateFile.open(QIODevice::ReadOnly)) return false;
  const QString configuration = QString::fromUtf8(templateFile.readAll())
                                    .replace(QStringLiteral("@FONTS@"), fonts.toHtmlEscaped())
                                    .replace(QStringLiteral("@USER_FONTS@"), (root + QStringLiteral("/.local/share/fonts")).toHtmlEscaped())
                                    .replace(QStringLiteral("@CACHE@"), (root + QStringLiteral("/.cache/fontconfig")).toHtmlEscaped());
  QFile file(root + QStringLiteral("/fonts.conf"));
  if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) return false;
  file.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
  return true;
}

}  // namespace detail

// Points HOME and the XDG folders into root (a fresh folder of the process's own) and gives the
// process the test fonts alone. False when a test font is missing.
inline bool useTemporaryHome(const QString& root) {
  const QByteArray path = root.toUtf8();
  qputenv("HOME", path);
  qputenv("XDG_CONFIG_HOME", path + "/.config");
  qputenv("XDG_DATA_HOME", path + "/.local/share");
  qputenv("XDG_CACHE_HOME", path + "/.cache");
  qputenv("XDG_STATE_HOME", path + "/.local/state");
  qputenv("XDG_RUNTIME_DIR", path);  // a QTemporaryDir is 0700, as the runtime folder must be
  return detail::useOnlyTheTestFonts(root);
}

}  // namespace kadrill::TestEnvironment
