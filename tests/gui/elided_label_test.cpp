// A one-line label that elides keeps the text it drew for the width and font it drew it in, so
// that a label drawn again as it was lays its text out once: after a change of text, font or
// width it draws what a label made with them draws.

#include "ui/elided_label.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <functional>

namespace kadrill {
namespace {

QImage drawn(ElidedLabel& label) { return label.grab().toImage(); }

TEST(ElidedLabel, DrawsItsTextAsItIsNowAfterEachChange) {
  ElidedLabel label(QStringLiteral("A title far too long for its room"));
  label.resize(90, 24);
  const QImage first = drawn(label);
  EXPECT_EQ(drawn(label), first);  // drawn again as it was

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"another text", [&] { label.setText(QStringLiteral("Another title, also too long")); }},
      {"a bolder font",
       [&] {
         QFont bold = label.font();
         bold.setBold(true);
         label.setFont(bold);
       }},
      {"more room", [&] { label.resize(220, 24); }},
      {"the first text again", [&] { label.setText(QStringLiteral("A title far too long for its room")); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ElidedLabel made(label.text());
    made.setFont(label.font());
    made.resize(label.size());
    EXPECT_EQ(drawn(label), drawn(made));
  }
  EXPECT_NE(drawn(label), first);  // the room changed what shows
}

}  // namespace
}  // namespace kadrill
