/*
 * Builds the sheet that previews one saved version: a title bar with a closing button over a
 * scrolling page. The constructor lays out the bar at once, leaves the body empty and asks the
 * history for the snapshot. The answer reaches showContent, which fills the body with either the
 * proof and its details or an unreadable notice. The closing button and Esc both end in
 * closeSheet, which leaves the removal of the sheet to the callback its opener supplied.
 */
#include "screens/version_history/version_preview.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "render_widgets/text_view_widgets.h"
#include "screens/version_history/unavailable_notice.h"
#include "ui/command_table.h"
#include "ui/elided_label.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

constexpr double proofHeight = 90;
constexpr double proofPadding = 12;
constexpr double proofCornerRadius = 12;

// A labelled row: the label on the left, the value on the right in the secondary shade.
QWidget* labelledRow(const QString& label, const QString& value, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* name = plainLabel(label, row);
  name->setFont(studioFont(TextStyle::body));
  line->addWidget(name, 0);
  line->addStretch(1);
  auto* shown = new ElidedLabel(value, row);
  // The label doubles as the object name by which valueLabel finds this widget, so each label must
  // be unique within the sheet.
  shown->setObjectName(label);
  shown->setFont(studioFont(TextStyle::body));
  shown->setShade(StudioForeground::secondary);
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  shown->setAccessibleName(label);
  line->addWidget(shown, 0);
  return row;
}

}  // namespace

VersionPreview::VersionPreview(const FontVersion& version, const FontVersionStore& history, const DateLocale& dates,
                               std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), dismiss_(std::move(dismiss)) {
  // Title and summary come from the version itself, so the bar has its title before the snapshot
  // is read; showContent later replaces the whole of content_.
  content_.title = VersionHistoryModel::versionTitle(version);
  content_.summary = version.summary;
  setFixedSize(sheetWidth, sheetHeight);
  setAccessibleName(userText(content_.title));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The title in the middle of the bar, "Done" at its confirming end.
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(0);
  done_ = new SheetCloseButton([this] { closeSheet(); }, bar);
  // An empty twin of the closing button's width keeps the title centred on the sheet. Without it,
  // a button 60 wide would push the title's centre 30 to the left.
  auto* balance = new QWidget(bar);
  balance->setFixedWidth(done_->sizeHint().width());
  barRow->addWidget(balance, 0);
  title_ = new ElidedLabel(userText(content_.title), bar);
  QFont titleFont = studioFont(TextStyle::headline);
  title_->setFont(titleFont);
  title_->setAlignment(Qt::AlignCenter);
  // The title's own width is ignored, so a long one gets only the room between the two sides and
  // cannot press on the button.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  barRow->addWidget(title_, 1);
  barRow->addWidget(done_, 0);
  column->addWidget(bar, 0);

  // Made before the read starts, because showContent adds to its layout.
  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);

  // The sheet may be gone when the snapshot arrives; so may the store, and then nothing comes.
  history.readDocument(version,
                       [self = QPointer<VersionPreview>(this), version, dates](std::optional<PixelFontDocument> snapshot, std::string) {
                         // The version and dates are captured as copies, since the constructor's
                         // references may have ended by the time the answer comes.
                         if (self) self->showContent(VersionPreviewContent::make(version, std::move(snapshot), dates));
                       });

  commandShortcut({"versions.preview.close", "Close", {}, {"Esc"}, KeyScope::sheet, {}, false, true, [this] { closeSheet(); }}, *this,
                  Qt::WidgetWithChildrenShortcut);
}

// Null until the details are built, and also when the version proved unreadable.
QLabel* VersionPreview::valueLabel(const QString& label) const { return findChild<QLabel*>(label); }

// Meant to run once per sheet: nothing here removes an earlier body, so a second call would stack
// another below it.
void VersionPreview::showContent(VersionPreviewContent content) {
  content_ = std::move(content);
  loaded_ = true;
  if (content_.snapshot) {
    body_->layout()->addWidget(buildDetails());
  } else {
    unreadable_ = new UnavailableNotice(QStringLiteral("Version unreadable"), QStringLiteral("exclamationmark.triangle"), {}, body_);
    body_->layout()->addWidget(unreadable_);
  }
}

void VersionPreview::closeSheet() {
  // Dismissing may destroy the sheet, so nothing touches a member after this call.
  if (dismiss_) dismiss_();
}

// Needs content_.snapshot to be set, as the proof dereferences it. The scroll area moves from the
// sheet to body_ when showContent adds it to that layout.
QWidget* VersionPreview::buildDetails() {
  auto* scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Version preview"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* page = new QWidget(scroll);
  auto* details = new QVBoxLayout(page);
  details->setContentsMargins(20, 20, 20, 20);
  details->setSpacing(16);

  auto* panel = new InkPanel(proofCornerRadius, page);
  auto* padded = new QWidget(panel);
  auto* paddedLayout = new QVBoxLayout(padded);
  const int padding = static_cast<int>(proofPadding);
  paddedLayout->setContentsMargins(padding, padding, padding, padding);
  proof_ = new PixelTextPreviewWidget(
      PixelTextPreview{*content_.snapshot, content_.proofText, 400, RenderColor{1, 1, 1, 1}, HorizontalAlignment::leading}, padded);
  proof_->setFixedHeight(static_cast<int>(proofHeight));
  proof_->setAccessibleName(userText(content_.proofText));
  paddedLayout->addWidget(proof_);
  panel->setContent(padded);
  // Padding counts above and below: 90 + 2 * 12 = 114.
  panel->setFixedHeight(static_cast<int>(proofHeight + 2 * proofPadding));
  details->addWidget(panel);

  summary_ = plainLabel(toQString(content_.summary), page);
  summary_->setFont(studioFont(TextStyle::callout));
  // The page cannot scroll sideways, so a long summary wraps and grows downwards.
  summary_->setWordWrap(true);
  summary_->setTextFormat(Qt::PlainText);
  followShade(summary_, StudioForeground::secondary);
  details->addWidget(summary_);

  details->addWidget(labelledRow(QStringLiteral("Saved"), toQString(content_.savedText), page));
  details->addWidget(labelledRow(QStringLiteral("Glyphs"), toQString(content_.glyphsText), page));
  details->addWidget(labelledRow(QStringLiteral("Grid"), toQString(content_.gridText), page));
  // Takes the spare height when the page is shorter than the view, keeping the rows together at
  // the top.
  details->addStretch(1);
  // Must come before the fill is switched off, because setWidget switches it on for the page.
  scroll->setWidget(page);
  // The sheet's own surface shows through (the scroll area fills its page otherwise).
  page->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace kadrill

#include "moc_version_preview.cpp"
