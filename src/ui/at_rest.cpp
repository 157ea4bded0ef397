#include "ui/at_rest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <deque>
#include <utility>

namespace kadrill {
namespace {

// When the last step of any work ahead ended: two works that come due together take turns.
QElapsedTimer& lastStepEnded() {
  static QElapsedTimer ended;
  return ended;
}

class AtRest final : public QObject {
 public:
  AtRest(QObject* owner, StepsAhead steps, std::chrono::milliseconds rest) : QObject(owner), rest_(rest) {
    for (auto& step : steps) steps_.push_back(std::move(step));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AtRest::runStep);
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start(rest_);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
      case QEvent::InputMethod:
        timer_.start(rest_);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void runStep() {
    QElapsedTimer& ended = lastStepEnded();
    if (ended.isValid() && ended.elapsed() < pauseBetweenStepsAhead.count()) {
      timer_.start(pauseBetweenStepsAhead);
      return;
    }
    if (steps_.empty()) return;
    const std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    if (steps_.empty()) {
      // Watching ends before the last step: the filter sees every event of the application.
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
    } else {
      timer_.start(pauseBetweenStepsAhead);
    }
    step();
    ended.start();
  }

  std::chrono::milliseconds rest_;
  std::deque<std::function<void()>> steps_;
  QTimer timer_;
};

}  // namespace

void runOnceAtRest(QObject* owner, StepsAhead steps, std::chrono::milliseconds rest) {
  if (!steps.empty()) new AtRest(owner, std::move(steps), rest);
}

void runOnceAtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest) {
  runOnceAtRest(owner, StepsAhead{std::move(work)}, rest);
}

void runAll(const StepsAhead& steps) {
  for (const auto& step : steps) step();
}

StepsAhead drawGlyphsAhead(const std::vector<QFont>& fonts, double pixelRatio) {
  StepsAhead steps;
  for (const QFont& font : fonts) {
    steps.push_back([font, pixelRatio] {
      QString characters;
      for (char16_t c = 0x21; c < 0x7F; ++c) characters.append(QChar(c));
      characters.append(QStringLiteral("\u00D7\u00B7\u2026\u2014\u2194\u2195\u201C\u201D"));
      // Drawn as the screen draws, on an image of the window's format and pixel ratio: the glyph
      // caches are the font engines' own, kept for each format and scale.
      QImage scratch(QSize(8, 8) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
      scratch.setDevicePixelRatio(pixelRatio);
      scratch.fill(Qt::transparent);
      QPainter painter(&scratch);
      painter.setFont(font);
      // A glyph is rendered apart for each quarter of a pixel it may start at: the characters are
      // drawn at each.
      for (int quarter = 0; quarter < 4; ++quarter) painter.drawText(QPointF(quarter / 4.0, 4), characters);
    });
  }
  return steps;
}

}  // namespace kadrill
