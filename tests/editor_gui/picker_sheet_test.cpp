/*
 * Drives the letter picker with mouse clicks and checks what reaches the caller. A sheet is
 * presented on a SheetHost, the test takes the host's top sheet as the view, clicks a tile or
 * Cancel, then looks at the sheet count and the picked letters. The first two tests give the
 * picker a callback that records letters in a local vector; the last goes through an editor
 * session, whose state and font show the result. The view must be fetched anew after each
 * presentation.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "editor/editor_test_support.h"
#include "editor/picker/glyph_source_picker.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// Returns the first visible button labelled Cancel under the window, or null, so callers assert
// before clicking. Hidden buttons are passed over because findChildren returns them too.
QPushButton* cancelButton(QWidget& window) {
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Cancel") && button->isVisible()) return button;
  return nullptr;
}

struct Window {
  // content must be declared before host: members are built in declaration order and destroyed in
  // reverse, so host gets a finished widget and goes before it.
  Window() : host(&content) {
    content.resize(1000, 800);
    // A child counts as visible only once its window is shown, and cancelButton relies on that.
    content.show();
  }
  QWidget content;
  SheetHost host;
};

TEST(GlyphSourcePickerSheet, CancelPicksNothingAndATilePicksOnceAfterClosing) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.glyphs["B"] = gridFromRows(5, 5, {"#"});
  font.glyphs["a"] = gridFromRows(5, 5, {"#"});
  Window window;
  std::vector<std::string> picked;
  // Counts closings by either route: Cancel brings it to 1, the later pick to 2.
  int closed = 0;
  GlyphSourcePicker picker{font, "C", "Start from another letter", std::nullopt, [&](const std::string& letter) {
                             // The sheet is gone when the pick arrives.
                             EXPECT_EQ(window.host.sheetCount(), 0);
                             picked.push_back(letter);
                           }};
  presentGlyphSourcePicker(window.host, picker, [&] { ++closed; });
  ASSERT_EQ(window.host.sheetCount(), 1);
  auto* view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->size(), QSize(GlyphSourcePicker::sheetWidth, GlyphSourcePicker::sheetHeight));
  ASSERT_EQ(view->tiles().size(), 2u);
  EXPECT_EQ(view->tiles()[0]->accessibleName(), QStringLiteral("Start from another letter: B"));
  EXPECT_EQ(view->tiles()[1]->accessibleName(), QStringLiteral("Start from another letter: a"));

  // An outside click leaves the sheet.
  QTest::mouseClick(&window.content, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(window.host.sheetCount(), 1);

  QPushButton* cancel = cancelButton(window.content);
  ASSERT_TRUE(cancel);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(window.host.sheetCount(), 0);
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(closed, 1);

  // The same picker is presented a second time; the old view belonged to the closed sheet, so the
  // pointer is fetched again.
  presentGlyphSourcePicker(window.host, picker, [&] { ++closed; });
  view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  QTest::mouseClick(view->tiles()[1], Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<std::string>{"a"});
  EXPECT_EQ(window.host.sheetCount(), 0);
  EXPECT_EQ(closed, 2);
}

TEST(GlyphSourcePickerSheet, ALongListMakesTilesOnlyForTheRowsInViewAndPicksFromAnyOfThem) {
  // 600 drawn letters past the basic sets, and a blank one that is never offered.
  PixelFontDocument font("Probe", 8, 10, 2);
  std::vector<std::string> letters;
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 600; ++scalar) {
    const std::string letter = Unicode::fromScalar(scalar);
    font.glyphs[letter] = gridFromRows(5, 5, {"#"});
    letters.push_back(letter);
  }
  // U+5100 lies past the loop's last letter, U+5057, so the blank grid adds a glyph and replaces
  // no drawn one.
  font.glyphs["\u5100"] = PixelGrid(8, 10);
  Window window;
  std::vector<std::string> picked;
  // The target is itself drawn here, so leaving it out is tested: 600 letters give 599 candidates.
  GlyphSourcePicker picker{font, letters[1], "Underlay a letter", std::nullopt,
                           [&](const std::string& letter) { picked.push_back(letter); }};
  presentGlyphSourcePicker(window.host, picker);
  auto* view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  QApplication::processEvents();

  // Every drawn letter but the target is a candidate, in section order.
  std::vector<std::string> expected = letters;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(view->candidates().strings(), expected);
  EXPECT_EQ(picker.candidates(), expected);

  // Only a few rows of five exist as tiles, each one the candidate in its place.
  const auto checkTiles = [&] {
    ASSERT_FALSE(view->tiles().empty());
    EXPECT_LE(view->tiles().size(), 50u);  // of 599
    EXPECT_EQ(view->candidateOfTile(0) % 5, 0u);
    for (std::size_t i = 0; i < view->tiles().size(); ++i)
      EXPECT_EQ(view->tiles()[i]->accessibleName(),
                QString::fromStdString("Underlay a letter: " + view->candidates()[view->candidateOfTile(i)]));
  };
  checkTiles();
  EXPECT_EQ(view->candidateOfTile(0), 0u);

  // Scrolled to the end, the last rows are made and the first ones dropped.
  QScrollBar* bar = view->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  checkTiles();
  // 599 candidates fill 119 rows of five and leave four in the last, so the final tile stands for
  // index 598.
  EXPECT_EQ(view->candidateOfTile(view->tiles().size() - 1), expected.size() - 1);
  QPushButton* last = view->tiles().back();
  ASSERT_TRUE(last->isVisible());
  // QTest sends the click straight to the widget even if it is scrolled out of sight, so the
  // centre is checked against the viewport first.
  const QPoint centre = last->mapTo(view->scrollArea()->viewport(), last->rect().center());
  EXPECT_TRUE(view->scrollArea()->viewport()->rect().contains(centre));
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<std::string>{expected.back()});
  EXPECT_EQ(window.host.sheetCount(), 0);
}

TEST(GlyphSourcePickerSheet, StartFromALetterAndUnderlayOne) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"##", "##"}), "B"); });
  auto session = world.open("C");
  Window window;

  // The action raises a flag in the session state; the sheet itself is presented by the separate
  // call below.
  session->perform(GlyphInspectorAction::Kind::chooseUnderlay);
  ASSERT_TRUE(session->state().showUnderlayPicker);
  presentUnderlayPicker(window.host, *session);
  auto* view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->picker().introText(),
            "Pick a letter to show faintly behind \u201C"
            "C\u201D \u2014 an o under the e, to see how they relate while you draw. It stays out of the font.");
  QTest::mouseClick(view->tiles().at(0), Qt::LeftButton);
  EXPECT_EQ(session->state().underlayCharacter, "B");
  EXPECT_FALSE(session->state().showUnderlayPicker);
  EXPECT_EQ(world.font().glyphs.count("C"), 0u);  // the font is untouched

  // Unlike the underlay, which stays in session state, this pick puts B's grid into the font under
  // C and can be undone.
  presentSourcePicker(window.host, *session);
  view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  QTest::mouseClick(view->tiles().at(0), Qt::LeftButton);
  EXPECT_EQ(session->state().toast,
            "Started from \u201C"
            "B\u201D");
  EXPECT_EQ(world.font().glyphs.at("C"), world.font().glyphs.at("B"));
  EXPECT_TRUE(session->state().history.canUndo());
}

}  // namespace
}  // namespace kadrill
