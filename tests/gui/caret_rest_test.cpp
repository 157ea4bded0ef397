// The text cursor at rest: it stops blinking a while after the last input, stays shown, and blinks
// again at the next key or click, in a line field and in a text area alike.

#include "ui/caret_rest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "support/event_count.h"

namespace kadrill {
namespace {

using namespace std::chrono_literals;

// The pixels of the widget near its palette's text colour: an empty field shows none but its cursor.
int textPixels(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  const QColor text = widget->palette().color(QPalette::Text);
  int count = 0;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x) {
      const QColor at = image.pixelColor(x, y);
      if (std::abs(at.red() - text.red()) + std::abs(at.green() - text.green()) + std::abs(at.blue() - text.blue()) < 90) ++count;
    }
  return count;
}

TEST(CaretRest, TheCursorStopsBlinkingShownAfterTheLastInputAndBlinksAgainAtTheNext) {
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(40);  // a blink every 20 ms, so that a few come quickly
  installCaretRest(*qApp, 300ms);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit;
  auto* area = new QPlainTextEdit;
  layout->addWidget(line);
  layout->addWidget(area);
  window.resize(300, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(area)}) {
    SCOPED_TRACE(field->metaObject()->className());
    QWidget* painted = field == area ? area->viewport() : field;
    QTest::mouseClick(painted, Qt::LeftButton, {}, QPoint(20, painted->height() / 2));
    ASSERT_TRUE(field->hasFocus());
    const test_support::EventCount blinking(painted, QEvent::Paint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blinking.count() >= 4; }));

    // No input for the delay: the blinking stops with the cursor shown, and nothing is painted.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::cursorFlashTime() == 0; }));
    QTest::qWait(30);
    const test_support::EventCount resting(painted, QEvent::Paint);
    QTest::qWait(200);
    EXPECT_EQ(resting.count(), 0);
    EXPECT_GT(textPixels(painted), 0);

    // A key brings the blinking back at the flash time it had.
    QTest::keyClick(field, Qt::Key_Shift);
    EXPECT_EQ(QApplication::cursorFlashTime(), 40);
    const test_support::EventCount again(painted, QEvent::Paint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.count() >= 4; }));
  }

  installCaretRest(*qApp);
  QApplication::setCursorFlashTime(flashTime);
}

}  // namespace
}  // namespace kadrill
