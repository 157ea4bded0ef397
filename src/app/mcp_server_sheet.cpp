/*
 * Builds a fixed-size sheet that tells the user how to connect an assistant to the helper program
 * at a given path. The constructor does nearly all the work: it checks the helper, derives the two
 * snippets from its path, then fills one scrolling column from top to bottom under a floating
 * close button. After that the state that changes is the snippet copied last: a click on a copy
 * button stores it, and both buttons are redrawn from it. The order of the column's items matters,
 * because one heading is found again by its position.
 */
#include "app/mcp_server_sheet.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "app/mcp_snippets.h"
#include "app/rounded_control_box.h"
#include "screens/file_manager.h"
#include "tool/mcp_service.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* result = plainLabel(text, parent);
  result->setFont(font);
  result->setWordWrap(true);
  return result;
}

// A tracking of 0 leaves the font's own spacing alone; other values are extra pixels between
// letters. The style hint steers Qt to a fixed-width font when neither named family is installed.
QFont mcpSheetMonospaced(double pixelSize, QFont::Weight weight, double tracking = 0) {
  QFont font = studioFont(pixelSize, weight);
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::Monospace);
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  return font;
}

// The warning's orange, the same in light and dark.
const QColor mcpWarningOrange = QColor(0xe0, 0x8a, 0x00);

}  // namespace

McpServerSheet::McpServerSheet(QString helperPath, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), helperPath_(std::move(helperPath)) {
  // Reads the member, not the parameter, which the initialiser list has already moved from. The
  // file is checked once, here: a helper built while the sheet is open shows up only in a new
  // sheet. Folders usually carry the execute permission too, hence the isFile test beside it.
  const QFileInfo helper(helperPath_);
  helperPresent_ = helper.isFile() && helper.isExecutable();
  commandLine_ = mcpCommandLine(helperPath_);
  jsonBlock_ = mcpJsonConfiguration(helperPath_);
  setWindowTitle(QStringLiteral("MCP server"));
  // Set before the close button is placed, since its position is computed from width().
  setFixedSize(520, 560);
  setAutoFillBackground(true);
  followRole(this, QPalette::Window, shadeOf(StudioColor::surface));
  setAccessibleName(QStringLiteral("MCP server"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("MCP server"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  // The content gets its layout before it is handed to the scroll area; a layout added afterwards
  // would leave the content without a proper size.
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(26, 26, 26, 26);
  column->setSpacing(0);
  scroll->setWidget(content);

  // Placed by hand over the scrolling column, so it takes its own size: a moved widget keeps the
  // empty size it was made with.
  auto* close = new SheetCloseButton(std::move(dismiss), this);
  close->adjustSize();
  // Keeps 12 pixels to the top and right edges: a button 28 wide would land at x = 520 - 28 - 12 =
  // 480. The size is fixed, so the place never has to be worked out again.
  close->move(width() - close->width() - 12, 12);
  // The scroll area covers the whole sheet, so the button has to stay above it to be seen and
  // clicked.
  close->raise();

  kicker_ = wrappedLabel(QStringLiteral("FOR ASSISTANTS"), mcpSheetMonospaced(10, QFont::Bold, 1.5), content);
  followShade(kicker_, shadeOf(StudioColor::accent));
  column->addWidget(kicker_);
  column->addSpacing(5);
  QFont titleFont = studioFont(24, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
  column->addWidget(wrappedLabel(QStringLiteral("MCP server"), titleFont, content));
  column->addSpacing(14);
  explanation_ = wrappedLabel(QStringLiteral("Kadrill Lab ships a headless twin. Point an assistant at it and it can create fonts, draw "
                                             "glyphs, transform them, set kerning, import and export BDF, build a TTF \u2014 and look at "
                                             "the result as an image.\n\nThere is nothing to start. The client launches the program "
                                             "when it needs it and talks to it over standard input and output. All it needs is the path."),
                              studioFont(TextStyle::callout), content);
  followShade(explanation_, StudioForeground::secondary);
  column->addWidget(explanation_);
  // The warning: the symbol, then the sentence, both in orange.
  auto* warningRow = new QWidget(content);
  auto* warningLine = new QHBoxLayout(warningRow);
  warningLine->setContentsMargins(0, 0, 0, 0);
  warningLine->setSpacing(6);
  const QFont calloutFont = studioFont(TextStyle::callout);
  // The symbol is as tall as the text rises above its baseline, so it lines up with the first line
  // of a sentence that may wrap.
  const int symbolSide = QFontMetrics(calloutFont).ascent();
  warningSymbol_ = new QLabel(warningRow);
  followSymbol(warningSymbol_, "exclamationmark.triangle", QSize(symbolSide, symbolSide), fixedShade(mcpWarningOrange));
  warningLine->addWidget(warningSymbol_, 0, Qt::AlignTop);
  warning_ = wrappedLabel(QStringLiteral("The helper is missing from this build \u2014 build the \u201ckadrill\u201d target once."),
                          calloutFont, warningRow);
  followShade(warning_, fixedShade(mcpWarningOrange));
  warningLine->addWidget(warning_, 1);
  warningRow->setVisible(!helperPresent_);
  warning_->setVisible(!helperPresent_);
  // A hidden row takes no room in the column, but a spacing item cannot be hidden with it, so the
  // gap is added only when the warning shows.
  if (!helperPresent_) column->addSpacing(14);
  column->addWidget(warningRow);

  // Appends a titled block to the column: gap, heading, optional caption with a gap before it,
  // gap, body. The lookup of toolsTitle_ below counts on this order, so change both together.
  auto section = [&](const QString& title, const QString& caption, QWidget* body) {
    column->addSpacing(22);
    QLabel* heading = wrappedLabel(title.toUpper(), mcpSheetMonospaced(10, QFont::Bold, 1.2), content);
    followShade(heading, StudioForeground::secondary);
    column->addWidget(heading);
    if (!caption.isEmpty()) {
      column->addSpacing(7);
      QLabel* captionLabel = wrappedLabel(caption, studioFont(TextStyle::caption), content);
      followShade(captionLabel, StudioForeground::secondary);
      column->addWidget(captionLabel);
    }
    column->addSpacing(7);
    column->addWidget(body);
  };
  // Makes the card for one snippet and stores its copy button under the index. The index must
  // match the snippet's place in the array in refreshCopyButtons(): 0 for the command line, 1 for
  // the JSON block.
  auto codeBox = [&](const QString& snippet, int index) {
    auto* box = new RoundedControlBox(9, content);  // the card a snippet sits on
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    QLabel* text = wrappedLabel(snippet, mcpSheetMonospaced(11, QFont::Normal), box);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1, Qt::AlignTop);
    copy_[index] = new QToolButton(box);
    copy_[index]->setFixedSize(22, 22);
    copy_[index]->setAutoRaise(true);
    copy_[index]->setToolTip(QStringLiteral("Copy"));
    copy_[index]->setAccessibleName(QStringLiteral("Copy"));
    // The snippet is captured by value, so the click does not depend on anything local to the
    // constructor.
    connect(copy_[index], &QToolButton::clicked, this, [this, snippet] { copy(snippet); });
    row->addWidget(copy_[index], 0, Qt::AlignTop);
    return box;
  };
  section(QStringLiteral("Claude Code"), QStringLiteral("Run once in a terminal."), codeBox(commandLine_, 0));
  section(QStringLiteral("Other clients"), QStringLiteral("For a claude_desktop_config.json or .mcp.json."), codeBox(jsonBlock_, 1));

  QStringList names;
  // The list and the number in the heading both come from the service's own table, so a tool added
  // there appears here without a change.
  for (const MCPService::Tool& tool : MCPService::tools()) names << QString::fromStdString(tool.name);
  toolNames_ = wrappedLabel(names.join(QStringLiteral(" \u00b7 ")), mcpSheetMonospaced(12, QFont::Normal), content);
  followShade(toolNames_, StudioForeground::secondary);
  section(QStringLiteral("%1 tools").arg(names.size()), QString(), toolNames_);
  // section() does not return its heading, so it is fetched by position. Without a caption the
  // last four items are gap, heading, gap, body, which puts the heading at count - 3; with a
  // caption it would be at count - 5.
  toolsTitle_ = qobject_cast<QLabel*>(column->itemAt(column->count() - 3)->widget());

  column->addSpacing(22);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  show_ = new QPushButton(QStringLiteral("Show in File Manager"), content);
  followIcon(show_, "folder", shadeOf(QPalette::ButtonText));
  show_->setEnabled(helperPresent_);
  connect(show_, &QPushButton::clicked, this, &McpServerSheet::showInFileManager);
  buttons->addWidget(show_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
  // Gives the buttons their first icons. Both must exist by now, because the method uses copy_[0]
  // and copy_[1] unchecked.
  refreshCopyButtons();
}

// Remembers the snippet before the redraw, which reads copied_ to decide which button gets the
// checkmark. The mark stays until the other snippet is copied.
void McpServerSheet::copy(const QString& snippet) {
  QGuiApplication::clipboard()->setText(snippet);
  copied_ = snippet;
  refreshCopyButtons();
}

void McpServerSheet::refreshCopyButtons() {
  const QString snippets[2] = {commandLine_, jsonBlock_};
  for (int index = 0; index < 2; ++index) {
    // Compares texts instead of keeping an index. Before the first copy copied_ is empty and
    // matches neither snippet, so both buttons show the copy symbol.
    const bool done = copied_ == snippets[index];
    const QColor colour = done ? studioColor(StudioColor::accent, palette()) : studioForeground(StudioForeground::secondary, palette());
    // If the symbol yields no icon, the button keeps the one it has.
    if (auto icon = symbolIcon(done ? "checkmark" : "doc.on.doc", colour)) copy_[index]->setIcon(*icon);
    copy_[index]->setProperty("copied", done);
  }
}

// The call inside needs its kadrill:: prefix: within the class the bare name means this method,
// not the free function.
void McpServerSheet::showInFileManager() {
  // Without a file manager on the bus, the folder opens instead.
  kadrill::showInFileManager(helperPath_.toStdString());
}

}  // namespace kadrill

#include "moc_mcp_server_sheet.cpp"
