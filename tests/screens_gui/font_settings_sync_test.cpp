// A rename typed into the font settings form on one device reaches another device on the same
// sync folder after a refresh: the form's field write leaves the date alone, and the store dates
// the changed font so that the other device takes it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "../library/test_support.h"
#include "library/font_store.h"
#include "outside_checks.h"
#include "runtime/manual_scheduler.h"
#include "screens/font_settings/font_settings_sheet.h"

namespace kadrill {
namespace {

using test_support::driveUntilSettled;
using Device = test_support::SyncDevice;

TEST(FontSettingsSync, ARenameInTheFormReachesTheOtherDeviceAfterARefresh) {
  test_support::TwoDevices devices;
  Device& a = devices.a;
  Device& b = devices.b;
  const auto refreshBoth = [&] {
    for (Device* device : {&a, &b, &a}) devices.refresh(*device);
  };
  const PixelFontDocument created = a.store->createFont("Alpha", 8, 11, 2);
  driveUntilSettled(devices.scheduler);
  refreshBoth();
  ASSERT_EQ(b.store->fonts().size(), 1u);

  devices.now += 10;
  FontSettingsSheet sheet(a.store->binding(created.id), true);
  sheet.show();
  auto* name = qobject_cast<QLineEdit*>(sheet.control(QStringLiteral("name")));
  ASSERT_NE(name, nullptr);
  name->selectAll();
  QTest::keyClicks(name, "Probe Sans");
  devices.settle();
  refreshBoth();
  ASSERT_EQ(b.store->fonts().size(), 1u);
  EXPECT_EQ(b.store->fonts().front().name, "Probe Sans");
  EXPECT_EQ(a.store->fontWithID(created.id)->name, "Probe Sans");
}

}  // namespace
}  // namespace kadrill
