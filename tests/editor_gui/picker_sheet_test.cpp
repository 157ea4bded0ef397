#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "editor/editor_test_support.h"
#include "editor/picker/glyph_source_picker.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

QPushButton* cancelButton(QWidget& window) {
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Cancel") && button->isVisible()) return button;
  return nullptr;
}

struct Window {
  Window() : host(&content) {
    content.resize(1000, 800);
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

  presentGlyphSourcePicker(window.host, picker, [&] { ++closed; });
  view = qobject_cast<GlyphSourcePickerView*>(window.host.topSheet());
  ASSERT_TRUE(view);
  QTest::mouseClick(view->tiles()[1], Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<std::string>{"a"});
  EXPECT_EQ(window.host.sheetCount(), 0);
  EXPECT_EQ(closed, 2);
}

TEST(GlyphSourcePickerSheet, StartFromALetterAndUnderlayOne) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"##", "##"}), "B"); });
  auto session = world.open("C");
  Window window;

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
