#include "ui/at_rest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <utility>

namespace kadrill {
namespace {

class AtRest final : public QObject {
 public:
  AtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest) : QObject(owner), work_(std::move(work)) {
    timer_.setSingleShot(true);
    timer_.setInterval(rest);
    connect(&timer_, &QTimer::timeout, this, &AtRest::run);
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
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
        timer_.start();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void run() {
    // Watching ends before the work: the filter sees every event of the application.
    QCoreApplication::instance()->removeEventFilter(this);
    const std::function<void()> work = std::move(work_);
    deleteLater();
    work();
  }

  std::function<void()> work_;
  QTimer timer_;
};

}  // namespace

void runOnceAtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest) {
  new AtRest(owner, std::move(work), rest);
}

void drawGlyphsAhead(const std::vector<QFont>& fonts, double pixelRatio) {
  QString characters;
  for (char16_t c = 0x21; c < 0x7F; ++c) characters.append(QChar(c));
  characters.append(QStringLiteral("\u00D7\u00B7\u2026\u2014\u2194\u2195\u201C\u201D"));
  // Drawn as the screen draws, on an image of the window's format and pixel ratio: the glyph
  // caches are the font engines' own, kept for each format and scale.
  QImage scratch(QSize(8, 8) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(pixelRatio);
  scratch.fill(Qt::transparent);
  QPainter painter(&scratch);
  // A glyph is rendered apart for each quarter of a pixel it may start at: the characters are
  // drawn at each.
  for (const QFont& font : fonts) {
    painter.setFont(font);
    for (int quarter = 0; quarter < 4; ++quarter) painter.drawText(QPointF(quarter / 4.0, 4), characters);
  }
}

}  // namespace kadrill
