// The MCP sheet's snippets keep any helper path one argument and one JSON string: pasted into a
// shell (dash, and interactive bash with history expansion), the path arrives exactly.

#include "app/mcp_snippets.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace kadrill {
namespace {

// Beyond the plain space of the first, each path holds a character that is special inside double
// quotes, in interactive bash or in a JSON string, or an apostrophe, which would end a
// single-quoted string. The last path mixes them all.
const QStringList awkwardPaths = {
    QStringLiteral("/opt/Kadrill Lab/bin/kadrill"),
    QStringLiteral("/opt/a \"b\" $c/kadrill"),
    QStringLiteral("/opt/back\\slash/kadrill"),
    QStringLiteral("/opt/$(touch x)/kadrill"),
    QStringLiteral("/opt/`touch y`/kadrill"),
    QStringLiteral("/opt/bang!!/kadrill"),
    QStringLiteral("/opt/it's/kadrill"),
    QStringLiteral("/opt/all \" \\ $(x) ` ! ' of them/kadrill"),
};

// What the shell's `claude` receives as the fourth argument when the line is pasted.
QString pastedPath(const QString& shell, const QStringList& arguments, const QString& line) {
  QProcess process;
  // A substitution that did run, such as touch x, would leave its file here, not where the tests
  // were started.
  process.setWorkingDirectory(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
  process.start(shell, arguments);
  // A function comes before a program of the same name on the PATH, so no real claude runs. The
  // words are mcp, add, kadrill, the path, mcp, so the path is $4; split at its space, the first
  // one would arrive as /opt/Kadrill. printf %s adds no newline, which keeps the comparison exact.
  process.write("claude() { printf %s \"$4\"; }\n");
  process.write(line.toUtf8() + "\nexit\n");
  // The shell reads its commands from standard input. The end of file stops it even when an
  // unbalanced quote has swallowed the exit line.
  process.closeWriteChannel();
  process.waitForFinished(30'000);
  // Interactive bash writes its prompts to standard error, so they stay out of the result. A shell
  // that cannot start gives an empty string, which equals none of the paths, so the test fails.
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(McpSnippetsTest, APlainPathKeepsItsDoubleQuotes) {
  EXPECT_EQ(mcpCommandLine(QStringLiteral("/opt/Kadrill Lab/kadrill")), "claude mcp add kadrill \"/opt/Kadrill Lab/kadrill\" mcp");
}

TEST(McpSnippetsTest, EveryPathArrivesExactlyInDashAndInteractiveBash) {
  for (const QString& path : awkwardPaths) {
    const QString line = mcpCommandLine(path);
    EXPECT_EQ(pastedPath(QStringLiteral("dash"), {}, line), path) << line.toStdString();
    // With -i bash expands !! even within double quotes, which dash does not do; --norc keeps the
    // user's own aliases and settings out.
    EXPECT_EQ(pastedPath(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-i")}, line), path) << line.toStdString();
  }
}

TEST(McpSnippetsTest, TheJsonBlockReadsBackTheExactPathInEightLines) {
  for (const QString& path : awkwardPaths) {
    const QString block = mcpJsonConfiguration(path);
    // Seven line breaks make eight lines because the block ends without one.
    EXPECT_EQ(block.count(QLatin1Char('\n')), 7);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(block.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << block.toStdString();
    // A missing key gives an empty object here, so a wrong structure shows up as a failed
    // comparison below.
    const QJsonObject server = document.object()[QStringLiteral("mcpServers")].toObject()[QStringLiteral("kadrill")].toObject();
    EXPECT_EQ(server[QStringLiteral("command")].toString(), path);
    EXPECT_EQ(server[QStringLiteral("args")].toArray().at(0).toString(), "mcp");
  }
  EXPECT_EQ(mcpJsonConfiguration(QStringLiteral("/p")),
            "{\n  \"mcpServers\": {\n    \"kadrill\": {\n      \"command\": \"/p\",\n      \"args\": [\"mcp\"]\n    }\n  }\n}");
}

}  // namespace
}  // namespace kadrill

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "../support/mcp_sdk_client.h"
#include "app/mcp_server_sheet.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

TEST(McpServerSheetTest, ListsThirteenToolsAndMarksTheSnippetCopiedLast) {
  QTemporaryDir folder;
  const QString helper = folder.filePath(QStringLiteral("kadrill"));
  // The copy keeps the execute permission, which the sheet needs to count the helper as present.
  QFile::copy(QFileInfo(QStringLiteral(KADRILL_LAB_BINARY)).dir().filePath(QStringLiteral("kadrill")), helper);
  McpServerSheet sheet(helper, {});
  EXPECT_TRUE(sheet.helperPresent());
  // The sheet is never shown, so isVisible would be false for every child; isHidden tells whether
  // the warning itself was hidden.
  EXPECT_TRUE(sheet.warning()->isHidden());
  EXPECT_TRUE(sheet.showButton()->isEnabled());
  EXPECT_EQ(sheet.toolsTitle()->text(), "13 TOOLS");
  // Twelve separators stand between thirteen names.
  EXPECT_EQ(sheet.toolNames()->text().count(QStringLiteral(" \u00b7 ")), 12);
  EXPECT_EQ(sheet.size(), QSize(520, 560));
  // The kicker in the accent; the explanation and the tool list in the secondary style.
  const QPalette natural = sheet.explanation()->parentWidget()->palette();
  // The expected shades come from the parent's palette, since a label's own text colour has
  // already been replaced by its shade.
  EXPECT_EQ(sheet.kicker()->palette().color(QPalette::WindowText), studioColor(StudioColor::accent, natural));
  for (const QLabel* secondary : {sheet.explanation(), sheet.toolNames(), sheet.toolsTitle()})
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, natural))
        << secondary->text().toStdString();
  // QFontInfo describes the font really found on the system, not the one asked for.
  EXPECT_TRUE(QFontInfo(sheet.toolNames()->font()).fixedPitch());

  sheet.copyButton(0)->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet.commandLine());
  sheet.copyButton(1)->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet.jsonBlock());
  // Only the latest copy stays marked: the second click clears the first button's mark.
  EXPECT_FALSE(sheet.copyButton(0)->property("copied").toBool());
  EXPECT_TRUE(sheet.copyButton(1)->property("copied").toBool());
}

TEST(McpServerSheetTest, AHelperThatIsNotExecutableShowsTheWarningAndDisablesTheButton) {
  QTemporaryDir folder;
  const QString helper = folder.filePath(QStringLiteral("kadrill"));
  QFile file(helper);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The file exists but lacks the execute permission, so existence alone does not make a helper
  // present.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  McpServerSheet sheet(helper, {});
  EXPECT_FALSE(sheet.helperPresent());
  EXPECT_FALSE(sheet.warning()->isHidden());
  // The warning is a symbol beside the sentence, not a character in it.
  EXPECT_TRUE(sheet.warning()->text().startsWith(QStringLiteral("The helper is missing")));
  EXPECT_FALSE(sheet.warningSymbol()->pixmap().isNull());
  EXPECT_FALSE(sheet.showButton()->isEnabled());
  EXPECT_TRUE(sheet.commandLine().contains(helper));
}

// A real client started from the sheet's JSON block finds the helper in a folder whose name
// quotes and dollars would break, and lists the very tools the sheet names, in order.
TEST(McpServerSheetTest, TheSdkClientStartsTheHelperFromTheJsonBlockInAnAwkwardFolder) {
  if (auto missing = test_support::mcpSdkClientUnavailable()) GTEST_SKIP() << *missing;
  auto install = test_support::installMcpSdkClient();
  ASSERT_EQ(install.status, 0) << "npm ci failed:\n" << install.out << install.err;
  QTemporaryDir root;
  const QString folder = QStringLiteral("a \"b\" $c");
  ASSERT_TRUE(QDir(root.path()).mkdir(folder));
  const QString helper = QDir(root.filePath(folder)).filePath(QStringLiteral("kadrill"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(testing::kadrillBinary), helper));

  McpServerSheet sheet(helper, {});
  ASSERT_TRUE(sheet.helperPresent());
  EXPECT_EQ(sheet.toolsTitle()->text(), "13 TOOLS");
  // The configuration lies outside the awkward folder, so only the command within the JSON carries
  // the difficult name.
  const QString configuration = root.filePath(QStringLiteral("mcp.json"));
  QFile file(configuration);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(sheet.jsonBlock().toUtf8());
  // Closing writes out the buffered text before another process reads the file.
  file.close();

  const auto run = test_support::runMcpSdkScript("config_client.mjs", configuration.toStdString());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The script prints one name a line; without the trim, the final line break would add an empty
  // fourteenth entry.
  const QStringList listed = QString::fromStdString(run.out).trimmed().split(QLatin1Char('\n'));
  EXPECT_EQ(listed.size(), 13);
  // Joining with the sheet's own separator compares names and order at once.
  EXPECT_EQ(listed.join(QStringLiteral(" \u00b7 ")), sheet.toolNames()->text());
}

}  // namespace
}  // namespace kadrill
