/*
 * Turns the helper's path into two texts to paste, a shell command and a JSON block, each escaping
 * the path by its target's rules.
 */
#include "app/mcp_snippets.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace kadrill {

QString mcpCommandLine(const QString& helperPath) {
  static const QString special = QStringLiteral("\"\\$`!");
  bool plain = true;
  // A lone ' does not count as special, since it is literal inside double quotes.
  for (QChar c : helperPath) plain = plain && !special.contains(c);
  if (plain) return QStringLiteral("claude mcp add kadrill \"%1\" mcp").arg(helperPath);
  // The path /opt/it's$x/kadrill becomes '/opt/it'\''s$x/kadrill'.
  QString quoted = helperPath;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QStringLiteral("claude mcp add kadrill '%1' mcp").arg(quoted);
}

QString mcpJsonConfiguration(const QString& helperPath) {
  // The JSON writer's own escaping of one string: the array's only element, brackets removed.
  const QByteArray array = QJsonDocument(QJsonArray{helperPath}).toJson(QJsonDocument::Compact);
  // For /opt/kadrill the array has 16 bytes; the middle 14 are the path with its quotes, so %1
  // below has none.
  const QString command = QString::fromUtf8(array.mid(1, array.size() - 2));
  return QStringLiteral(
             "{\n"
             "  \"mcpServers\": {\n"
             "    \"kadrill\": {\n"
             "      \"command\": %1,\n"
             "      \"args\": [\"mcp\"]\n"
             "    }\n"
             "  }\n"
             "}")
      .arg(command);
}

QString mcpHelperPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kadrill")); }

}  // namespace kadrill
