// What a synchronisation pass replaced, brought back or kept is told once, in a notice at the top
// of the library window that names the fonts and opens the versions of the one concerned.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "../support/app_harness.h"
#include "app/library/sync_notice_toast.h"
#include "platform/isolated_name.h"
#include "screens/font_detail/font_inspector_tab.h"

using namespace kadrill;

namespace {

using Kind = SyncNotice::Kind;

// The id is random, so the expected messages can depend on kind and name alone.
SyncNotice notice(Kind kind, const std::string& name) { return {kind, Uuid::random(), name}; }

}  // namespace

TEST(SyncNoticeTest, TheMessageNamesTheFontsOfEachKindOnce) {
  // Expected texts are written out whole, so the singular and plural wording of each kind is fixed
  // here too: "was replaced by a newer copy" for one font, "were replaced by newer copies" for
  // two.
  struct Case {
    std::vector<SyncNotice> notices;
    std::string message;
  };
  // A name is quoted and isolated, so that right-to-left text in it cannot reorder the sentence.
  auto q = [](const std::string& name) { return "\u201C" + Unicode::isolatedName(name) + "\u201D"; };
  // Notices are grouped by kind, and the groups joined by "; ". Their order is not that of
  // arrival: in the fourth case Ink comes first, yet Pica's replacement leads. Within a group the
  // names keep their order, so Ink stands before Quill; three names read "Ink, Quill and Rune".
  const std::vector<Case> cases = {
      {{notice(Kind::replacedChange, "Sync Alpha")},
       q("Sync Alpha") + " was replaced by a newer copy from another device \u2014 your copy is in its versions"},
      {{notice(Kind::replacedChange, "Ink"), notice(Kind::replacedChange, "Pica")},
       q("Ink") + " and " + q("Pica") + " were replaced by newer copies from another device \u2014 your copies are in their versions"},
      {{notice(Kind::replacedUnordered, "Ink")},
       q("Ink") + " differs here and on another device, and which copy is newer cannot be told \u2014 the other device\u2019s is kept, and "
                  "yours is in its versions"},
      {{notice(Kind::replacedUnordered, "Ink"), notice(Kind::replacedChange, "Pica"), notice(Kind::replacedUnordered, "Quill")},
       q("Pica") + " was replaced by a newer copy from another device \u2014 your copy is in its versions; " + q("Ink") + " and " +
           q("Quill") +
           " differ here and on another device, and which copies are newer cannot be told \u2014 the other device\u2019s are kept, and "
           "yours are in their versions"},
      {{notice(Kind::broughtBack, "Gone")}, q("Gone") + " was deleted here but changed on another device, so it is back"},
      {{notice(Kind::keptOverDeletion, "Ink"), notice(Kind::broughtBack, "Pica"), notice(Kind::keptOverDeletion, "Quill"),
        notice(Kind::keptOverDeletion, "Rune")},
       q("Pica") + " was deleted here but changed on another device, so it is back; " + q("Ink") + ", " + q("Quill") + " and " + q("Rune") +
           " were deleted on another device but changed here, so they stay"},
  };
  // The whole text is compared, so changed wording, punctuation or order has to be changed in the
  // table as well.
  for (const Case& c : cases) EXPECT_EQ(syncNoticeMessage(c.notices), c.message);
}

TEST(SyncNoticeTest, ThePassesNoticeShowsItsFontsAndItsButtonOpensTheReplacedFontsVersions) {
  test_support::AppHarness app;
  const PixelFontDocument alpha = app.store->createFont("Sync Alpha", 8, 11, 2);
  const PixelFontDocument beta = app.store->createFont("Beta", 8, 11, 2);
  app.start();
  SyncNoticeToast* toast = app.library->syncNotice();
  ASSERT_TRUE(toast);
  // The toast exists from the start and stays hidden until notices are posted.
  EXPECT_TRUE(toast->isHidden());

  // Beta comes first but was kept, not replaced; the button must pass over it and open Sync Alpha,
  // the one font here with a replaced copy.
  const std::vector<SyncNotice> notices = {{Kind::keptOverDeletion, beta.id, "Beta"}, {Kind::replacedUnordered, alpha.id, "Sync Alpha"}};
  // Emitting the store's signal stands in for a synchronisation pass, so no second device or
  // shared folder is needed.
  emit app.store->syncNoticesPosted(notices);
  ASSERT_TRUE(toast->isVisible());
  EXPECT_EQ(toast->message(), QString::fromStdString(syncNoticeMessage(notices)));
  EXPECT_GE(toast->y(), 0);
  EXPECT_LT(toast->y(), 20);  // at the top of the window

  QTest::mouseClick(toast->versionsButton(), Qt::LeftButton, {}, toast->versionsButton()->rect().center());
  EXPECT_TRUE(toast->isHidden());
  // The font's page opens through the event loop, so this keeps trying for up to 5 seconds; home()
  // is tested first because it may still be null.
  QTRY_VERIFY_WITH_TIMEOUT(app.home() && app.home()->model().isInspectorShown(FontInspectorTab::versions), 5000);
  EXPECT_EQ(app.home()->model().font().id, alpha.id);

  // Left alone, it goes after its time; the close button takes it away at once.
  emit app.store->syncNoticesPosted({{Kind::broughtBack, beta.id, "Beta"}});
  ASSERT_TRUE(toast->isVisible());
  // The harness's scheduler is moved forward by hand, so the full display time passes without a
  // real wait.
  app.scheduler.advance(SyncNoticeToast::displaySeconds);
  EXPECT_TRUE(toast->isHidden());
  // Posted again after the first has expired, so the close button is tried on a toast whose time
  // has not run out.
  emit app.store->syncNoticesPosted({{Kind::broughtBack, beta.id, "Beta"}});
  QTest::mouseClick(toast->closeButton(), Qt::LeftButton, {}, toast->closeButton()->rect().center());
  EXPECT_TRUE(toast->isHidden());
}
