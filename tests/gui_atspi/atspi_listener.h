#pragma once
// What a screen reader hears of this process: tests/gui_atspi/atspi_events.py listens on the
// accessibility bus in a process of its own and prints each event this process sends, with its
// source's role, name and states as read then. Reading them calls back into this process, so
// waiting for an event keeps this process's event loop running; no wait sleeps.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace kadrill::test_support {

struct BusEvent {
  QString type;  // "object:state-changed:showing", "focus:", …
  int detail1 = 0;
  QString role;  // "notification", "dialog", "list item", …
  QString name;
  QStringList states;
};

inline std::ostream& operator<<(std::ostream& out, const BusEvent& event) {
  return out << event.type.toStdString() << " (" << event.detail1 << ") " << event.role.toStdString() << " \"" << event.name.toStdString()
             << "\"";
}

class AtspiListener {
 public:
  // A generous bound: on a loaded machine the bus takes its time; a wait ends as soon as its event came.
  static constexpr int timeoutMilliseconds = 20000;

  AtspiListener() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KADRILL_SOURCE_DIR "/tests/gui_atspi/atspi_events.py"),
                                                        QString::number(QCoreApplication::applicationPid())});
  }
  ~AtspiListener() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  AtspiListener(const AtspiListener&) = delete;
  AtspiListener& operator=(const AtspiListener&) = delete;

  // Waits until the listener hears this process: Qt sends an event kind only once it has learnt
  // that someone listens to it, so `probe` (something that sends an event the predicate knows) is
  // run again until its event arrives.
  ::testing::AssertionResult ready(const std::function<void()>& probe, const std::function<bool(const BusEvent&)>& heard) {
    if (!waitUntil([this] { return ready_; })) return ::testing::AssertionFailure() << "the listener did not start";
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMilliseconds) {
      probe();
      if (waitFor(heard, 500)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no event of this process reached the listener";
  }

  // Forgets what arrived so far.
  void clear() {
    read();
    events_.clear();
  }
  const std::vector<BusEvent>& events() {
    read();
    return events_;
  }

  // The first event that arrived (or arrives within the time) for which the predicate holds.
  std::optional<BusEvent> waitFor(const std::function<bool(const BusEvent&)>& predicate, int milliseconds = timeoutMilliseconds) {
    std::optional<BusEvent> found;
    waitUntil(
        [&] {
          for (const BusEvent& event : events_)
            if (predicate(event)) {
              found = event;
              return true;
            }
          return false;
        },
        milliseconds);
    return found;
  }

  // Every event heard so far, for a failure's message.
  std::string heard() {
    std::string out;
    for (const BusEvent& event : events()) {
      std::ostringstream line;
      line << event;
      out += "\n  " + line.str();
    }
    return out;
  }

 private:
  void read() {
    while (process_.canReadLine()) {
      const QJsonObject line = QJsonDocument::fromJson(process_.readLine()).object();
      if (line.value(QStringLiteral("ready")).toBool()) {
        ready_ = true;
        continue;
      }
      BusEvent event{line.value(QStringLiteral("type")).toString(),
                     line.value(QStringLiteral("detail1")).toInt(),
                     line.value(QStringLiteral("role")).toString(),
                     line.value(QStringLiteral("name")).toString(),
                     {}};
      for (const auto& state : line.value(QStringLiteral("states")).toArray()) event.states << state.toString();
      events_.push_back(std::move(event));
    }
  }

  // Runs the event loop until the condition holds (checked after each line the listener prints) or
  // the time is up.
  bool waitUntil(const std::function<bool()>& condition, int milliseconds = timeoutMilliseconds) {
    read();
    if (condition()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool met = false;
    const auto check = [&] {
      read();
      if (condition()) {
        met = true;
        loop.quit();
      }
    };
    const QMetaObject::Connection output = QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, check);
    const QMetaObject::Connection ended = QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    check();
    if (!met) loop.exec();
    QObject::disconnect(output);
    QObject::disconnect(ended);
    return met;
  }

  QProcess process_;
  bool ready_ = false;
  std::vector<BusEvent> events_;
};

}  // namespace kadrill::test_support
