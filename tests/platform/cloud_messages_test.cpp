/*
 * Pins the exact sentences shown for cloud errors. cloudErrorMessage picks a text by error code
 * and, for the busy codes, works in the time the error asks to wait; describeCloudError gives the
 * number and the error's own description. Both take other exceptions too and then return their
 * text unchanged. Errors are built from plain integers, so codes without a text of their own can
 * be tested as well.
 */
#include "platform/cloud_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "platform/cloud_database.h"

using namespace kadrill;

namespace {

// The cast lets through numbers that may have no named enumerator, such as -3 and 1000, which must
// still lead to a message.
CloudError withCode(int code, std::optional<double> retryAfter = std::nullopt) {
  CloudError error(static_cast<CloudErrorCode>(code), "The operation couldn’t be completed.");
  error.retryAfterSeconds = retryAfter;
  return error;
}

// Expected for the busy codes whenever there is no usable waiting time, so both the code table and
// the rounding cases compare against it.
const std::string busyNow = "The sync folder is busy right now. The next sync tries again.";

}  // namespace

TEST(CloudErrorMessage, EveryCodeFromZeroTo37) {
  const std::string unfinished = "The sync folder did not finish the request. The next sync tries again.";
  const std::string noConnection = "No connection to the sync folder. Saved on this device, and up on the next sync.";
  const std::string fileChanged = "A file changed while uploading. The next sync sends it again.";
  const std::string areaGone = "The sync area is gone from the sync folder. The next sync creates it again.";
  // Holds the codes with a sentence of their own. A code from 0 to 37 that is not listed, such as
  // 0 or 5, must give the general sentence with its number, so a new text has to be added here as
  // well.
  const std::map<int, std::string> listed = {
      {1, unfinished},
      {2, "Part of the upload was rejected. What is missing goes up on the next sync."},
      {3, noConnection},
      {4, noConnection},
      {6, busyNow},
      {7, busyNow},
      {9, "No sync folder is chosen. Choose one in Settings, then sync again."},
      {10, "The sync folder refused access. Check that the sync folder is switched on for this app."},
      {12, "The sync folder rejected the request. A fault in the app, not in your font."},
      {14, "Changed on another device since this device last read it. Sync again to reconcile the two."},
      {16, fileChanged},
      {17, fileChanged},
      {18, "This app version is too old for the data in the sync folder. Updating should help."},
      {19, "The sync folder rejected the font as conflicting with one already there."},
      {22, "Nothing is wrong with it — another font in the same upload failed. The next sync sends it again."},
      {23, busyNow},
      {25, "Your sync folder storage is full. Free up space on the system's disk, then sync again."},
      {26, areaGone},
      {27, "Too large for a single record in the sync folder. Fewer glyphs or a smaller grid would fit."},
      {28, areaGone},
      {34, unfinished},
      {36, "The sync folder is temporarily unavailable. The next sync tries again."},
  };
  for (int code = 0; code <= 37; ++code) {
    auto it = listed.find(code);
    std::string expected =
        it != listed.end() ? it->second : "The sync folder reported an unexpected problem (code " + std::to_string(code) + ").";
    EXPECT_EQ(cloudErrorMessage(withCode(code)), expected) << "code " << code;
  }
  // Numbers outside the tested range, negative ones included, appear in the sentence unchanged.
  EXPECT_EQ(cloudErrorMessage(withCode(-3)), "The sync folder reported an unexpected problem (code -3).");
  EXPECT_EQ(cloudErrorMessage(withCode(1000)), "The sync folder reported an unexpected problem (code 1000).");
}

TEST(CloudErrorMessage, BusyCodesRoundTheRetryAfterTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<double> retryAfter;
    std::string expected;
  };
  auto waiting = [](const char* seconds) {
    return "The sync folder is busy and asked to wait about " + std::string(seconds) + " seconds. The next sync tries again.";
  };
  // Halves round up: 29.5 gives 30 and 2.5 gives 3, while 29.49 gives 29. The limit of one second
  // applies before rounding, so 0.999 counts as no waiting time although it would round to 1. NaN
  // and negative times are dropped too, and infinity is held at the largest 64-bit signed integer,
  // as converting it directly would be undefined.
  const Case cases[] = {
      {29.5, waiting("30")}, {29.49, waiting("29")},  {1.0, waiting("1")}, {2.5, waiting("3")}, {0.4, busyNow},
      {0.999, busyNow},      {std::nullopt, busyNow}, {nan, busyNow},      {-5.0, busyNow},     {inf, waiting("9223372036854775807")},
  };
  for (int code : {6, 7, 23})
    for (const Case& c : cases)
      EXPECT_EQ(cloudErrorMessage(withCode(code, c.retryAfter)), c.expected) << "code " << code << " retry " << c.retryAfter.value_or(-1);
  // A retry-after time on another code changes nothing.
  EXPECT_EQ(cloudErrorMessage(withCode(3, 29.5)), "No connection to the sync folder. Saved on this device, and up on the next sync.");
}

TEST(CloudErrorMessage, OtherErrorsGiveTheirOwnDescription) {
  // A plain exception has no code to look up, so its what() text is passed on as it is.
  EXPECT_EQ(cloudErrorMessage(std::runtime_error("CloudUnavailable()")), "CloudUnavailable()");
  EXPECT_EQ(describeCloudError(std::runtime_error("CloudUnavailable()")), "CloudUnavailable()");
}

TEST(DescribeCloudError, NamesTheCodeAndTheDescription) {
  EXPECT_EQ(describeCloudError(withCode(25)), "CKError 25 (The operation couldn’t be completed.)");
  // Ties the named enumerator to its number, 26, which the table above uses without a name.
  EXPECT_EQ(describeCloudError(CloudError(CloudErrorCode::zoneNotFound, "Zone missing")), "CKError 26 (Zone missing)");
}
