/*
 * Turns the notices of a pass into one message and shows it in a capsule over the top of the
 * parent widget. post chooses font and text, lays the toast out and starts the wait; both buttons
 * and the timer end in dismiss, which clears all of it. font_ and wait_ belong to the notice on
 * show, so a new post replaces them. An event filter on the parent keeps the toast centred when
 * the parent is resized.
 */
#include "app/library/sync_notice_toast.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <array>

#include "platform/isolated_name.h"
#include "ui/announcement.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

using Kind = SyncNotice::Kind;

// “A”, “A” and “B”, “A”, “B” and “C”.
std::string quotedNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first: with three names, the second gets a comma
    // and the last gets "and".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += "\u201C" + Unicode::isolatedName(names[i]) + "\u201D";
  }
  return text;
}

std::string clause(Kind kind, const std::vector<std::string>& names) {
  const bool one = names.size() == 1;
  const std::string fonts = quotedNames(names);
  switch (kind) {
    case Kind::replacedChange:
      return one ? fonts + " was replaced by a newer copy from another device \u2014 your copy is in its versions"
                 : fonts + " were replaced by newer copies from another device \u2014 your copies are in their versions";
    case Kind::replacedUnordered:
      return one ? fonts +
                       " differs here and on another device, and which copy is newer cannot be told \u2014 the other device\u2019s is "
                       "kept, and yours is in its versions"
                 : fonts +
                       " differ here and on another device, and which copies are newer cannot be told \u2014 the other device\u2019s are "
                       "kept, and yours are in their versions";
    case Kind::broughtBack:
      return fonts + (one ? " was" : " were") + " deleted here but changed on another device, so " + (one ? "it is" : "they are") + " back";
    case Kind::keptOverDeletion:
      return fonts + (one ? " was" : " were") + " deleted on another device but changed here, so " + (one ? "it stays" : "they stay");
  }
  // Reached only by a value outside the four kinds. Without a default case, the compiler can warn
  // when a kind is added and not handled.
  return {};
}

// The margin is a strip inside the widget around the capsule, where the shadow falls. Padding
// counts from the capsule's edge, so the contents start 20 pixels in.
constexpr int margin = 8;
constexpr int padding = 12;

}  // namespace

std::string syncNoticeMessage(const std::vector<SyncNotice>& notices) {
  std::string message;
  // This list sets the order of the clauses, whatever the order of the notices, and a kind left
  // out of it would not be told.
  for (Kind kind : std::array{Kind::replacedChange, Kind::replacedUnordered, Kind::broughtBack, Kind::keptOverDeletion}) {
    std::vector<std::string> names;
    for (const auto& notice : notices)
      if (notice.kind == kind) names.push_back(notice.name);
    if (names.empty()) continue;
    if (!message.empty()) message += "; ";
    message += clause(kind, names);
  }
  return message;
}

std::optional<Uuid> syncNoticeFont(const std::vector<SyncNotice>& notices) {
  for (const auto& notice : notices)
    if (notice.kind == Kind::replacedChange || notice.kind == Kind::replacedUnordered) return notice.id;
  if (notices.empty()) return std::nullopt;
  return notices.front().id;
}

SyncNoticeToast::SyncNoticeToast(QWidget* content, Scheduler& scheduler, std::function<void(const Uuid&)> showVersions)
    : QWidget(content), scheduler_(scheduler), showVersions_(std::move(showVersions)) {
  setObjectName(QStringLiteral("syncNotice"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(padding + margin, padding + margin, padding + margin, padding + margin);
  layout->setSpacing(10);
  label_ = new QLabel(this);
  label_->setWordWrap(true);
  label_->setFont(studioFont(13, QFont::DemiBold));
  label_->setAccessibleName(QStringLiteral("Sync notice"));
  layout->addWidget(label_, 1);
  versionsButton_ = new QPushButton(QStringLiteral("Show Versions"), this);
  layout->addWidget(versionsButton_);
  closeButton_ = new QPushButton(QStringLiteral("\u2715"), this);
  closeButton_->setAccessibleName(QStringLiteral("Dismiss"));
  closeButton_->setToolTip(QStringLiteral("Dismiss"));
  closeButton_->setFlat(true);
  layout->addWidget(closeButton_);
  connect(versionsButton_, &QPushButton::clicked, this, [this] {
    // dismiss clears font_, so the id is copied first.
    const auto font = font_;
    dismiss();
    if (font && showVersions_) showVersions_(*font);
  });
  connect(closeButton_, &QPushButton::clicked, this, &SyncNoticeToast::dismiss);
  content->installEventFilter(this);
  hide();
}

SyncNoticeToast::~SyncNoticeToast() {
  // The waiting task holds this object's pointer and must not run once it is gone.
  scheduler_.cancel(wait_);
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void SyncNoticeToast::post(const std::vector<SyncNotice>& notices) {
  // An empty pass leaves a notice already on show, and its timer, as they are.
  if (notices.empty()) return;
  font_ = syncNoticeFont(notices);
  label_->setText(QString::fromStdString(syncNoticeMessage(notices)));
  // The height depends on the wrapped text, so this follows setText.
  layOut();
  show();
  raise();
  announce(this, label_->text());
  // Without this, the earlier timer would take the new notice down: posted at 0 and again at 10
  // seconds, it would go at 12 instead of 22.
  scheduler_.cancel(wait_);
  wait_ = scheduler_.postAfter(displaySeconds, [this] {
    // The timer has fired, so its id is spent and dismiss should not cancel it.
    wait_ = 0;
    dismiss();
  });
}

// isHidden asks about the toast itself, so the message is also given while the window around it is
// not shown.
QString SyncNoticeToast::message() const { return isHidden() ? QString() : label_->text(); }

void SyncNoticeToast::dismiss() {
  scheduler_.cancel(wait_);
  wait_ = 0;
  font_.reset();
  label_->clear();
  hide();
}

void SyncNoticeToast::layOut() {
  const QWidget* content = parentWidget();
  if (!content) return;
  // A content 1000 wide gives 640 at x 180; one 500 wide gives 484 at x 8.
  const int width = std::min(content->width() - 2 * margin, 640);
  // heightForWidth is -1 when the layout has no such height, and the size hint then stands in.
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry((content->width() - width) / 2, 0, width, height);
}

bool SyncNoticeToast::eventFilter(QObject* watched, QEvent* event) {
  // A hidden toast needs no update, since post lays it out again.
  if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) layOut();
  return QWidget::eventFilter(watched, event);
}

void SyncNoticeToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
  painter.setPen(Qt::NoPen);
  // The shadow is drawn first and 3 pixels lower, so the capsule covers all but its lower rim.
  painter.setBrush(QColor(0, 0, 0, 24));
  painter.drawRoundedRect(capsule.translated(0, 3), 12, 12);
  QPainterPath shape;
  shape.addRoundedRect(capsule, 12, 12);
  painter.fillPath(shape, studioColor(StudioColor::surface, palette()));
  painter.setPen(QPen(studioColor(StudioColor::accent, palette()), 1.5));
  painter.drawPath(shape);
}

}  // namespace kadrill

#include "moc_sync_notice_toast.cpp"
