#include "ui/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kadrill {

namespace {

constexpr const char* regionName = "kadrillLiveRegion";

// A pixel in the window's corner, below everything, drawing nothing and taking no clicks.
class LiveRegion final : public QWidget {
  Q_OBJECT

 public:
  explicit LiveRegion(QWidget* window) : QWidget(window) {
    setObjectName(QLatin1String(regionName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
  }

  const QString& text() const { return text_; }

  void say(const QString& text) {
    text_ = text;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    // A screen reader reads a notification as it comes on screen. It goes again at once, so that
    // the window coming back on screen later does not say it again.
    lower();
    show();
    hide();
  }

 private:
  QString text_;
};

class LiveRegionAccessible final : public QAccessibleWidget {
 public:
  explicit LiveRegionAccessible(LiveRegion* region) : QAccessibleWidget(region, QAccessible::Notification) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<LiveRegion*>(widget())->text();
    return {};
  }
};

QAccessibleInterface* liveRegionFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("kadrill::LiveRegion") && object && object->isWidgetType())
    return new LiveRegionAccessible(static_cast<LiveRegion*>(object));
  return nullptr;
}

}  // namespace

QWidget* liveRegionOf(const QWidget* window) {
  return window ? window->findChild<LiveRegion*>(QLatin1String(regionName), Qt::FindDirectChildrenOnly) : nullptr;
}

void announce(QWidget* speaker, const QString& text) {
  if (!speaker || text.isEmpty()) return;
  static const bool installed = [] {
    QAccessible::installFactory(liveRegionFactory);
    return true;
  }();
  (void)installed;
  QWidget* window = speaker->window();
  // Each announcement is a region of its own. A screen reader keeps the names it has read and
  // learns of a new one only from a name-change event, which Qt sends only once it knows that
  // someone listens for it; a reader that began listening as the app started could miss that,
  // and read the last announcement again under the new one's showing.
  if (QWidget* last = liveRegionOf(window)) {
    last->setObjectName(QString());
    last->deleteLater();
  }
  (new LiveRegion(window))->say(text);
}

}  // namespace kadrill

#include "announcement.moc"
