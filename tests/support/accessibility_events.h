#pragma once
// The accessibility events Qt sends while one of these lives, as assistive technology hears them.
// Qt sends none while nothing listens, so this makes the platform listen meanwhile.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

namespace kadrill::test_support {

class AccessibilityEvents {
 public:
  struct Heard {
    QObject* object = nullptr;
    QAccessible::Event type = QAccessible::Focus;
    int child = -1;
    QString description;  // the object's description when the event was sent
    QString name;         // and its name then (the object may be gone by the time it is read)
    QString className;
  };

  AccessibilityEvents() {
    current() = this;
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
      QAccessibleInterface* sent = event->accessibleInterface();
      current()->heard.push_back({event->object(), event->type(), event->child(), sent ? sent->text(QAccessible::Description) : QString(),
                                  sent ? sent->text(QAccessible::Name) : QString(),
                                  event->object() ? QString::fromLatin1(event->object()->metaObject()->className()) : QString()});
    });
  }
  ~AccessibilityEvents() {
    QAccessible::installUpdateHandler(previous_);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    current() = nullptr;
  }
  AccessibilityEvents(const AccessibilityEvents&) = delete;
  AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

  bool contains(const QObject* object, QAccessible::Event type, int child = -1) const {
    return std::any_of(heard.begin(), heard.end(),
                       [&](const Heard& h) { return h.object == object && h.type == type && h.child == child; });
  }
  // The descriptions sent for the object, in order.
  std::vector<std::string> descriptions(const QObject* object) const {
    std::vector<std::string> texts;
    for (const Heard& h : heard)
      if (h.object == object && h.type == QAccessible::DescriptionChanged) texts.push_back(h.description.toStdString());
    return texts;
  }

  // What was announced, in order: the text of each live region that came on screen.
  std::vector<std::string> announcements() const {
    std::vector<std::string> texts;
    for (const Heard& h : heard)
      if (h.type == QAccessible::ObjectShow && h.className == QLatin1String("kadrill::LiveRegion")) texts.push_back(h.name.toStdString());
    return texts;
  }

  std::vector<Heard> heard;

 private:
  static AccessibilityEvents*& current() {
    static AccessibilityEvents* listening = nullptr;
    return listening;
  }
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace kadrill::test_support
