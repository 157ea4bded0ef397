/*
 * Turns an exception into text, either a sentence for the user or a line for the console. Both
 * public functions test at run time whether the error is a CloudError and otherwise pass its
 * what() through unchanged. The user's sentence is picked by the numeric code alone; beyond that
 * code, only the retry wait of the busy codes finds its way into the text.
 */
#include "platform/cloud_messages.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/cloud_database.h"

namespace kadrill {
namespace {

std::string busyMessage(const std::optional<double>& retryAfter) {
  // NaN fails the comparison and takes the plain sentence; a wait beyond the 64-bit range is capped.
  if (!retryAfter || !(*retryAfter >= 1.0)) return "The sync folder is busy right now. The next sync tries again.";
  // The cap sits just under 2^63 (about 9.223e18), so llround only gets values that fit its
  // result, and infinity is capped as well. Halves round away from zero: 2.5 gives 3.
  std::int64_t seconds = *retryAfter >= 9.2e18 ? INT64_MAX : std::llround(*retryAfter);
  return "The sync folder is busy and asked to wait about " + std::to_string(seconds) + " seconds. The next sync tries again.";
}

}  // namespace

std::string cloudErrorMessage(const std::exception& error) {
  // The pointer form of the cast gives null for other types instead of throwing. It looks at the
  // dynamic type, so callers must catch by reference: a copy sliced to std::exception would lose
  // the code.
  const auto* cloud = dynamic_cast<const CloudError*>(&error);
  if (!cloud) return error.what();
  int code = cloud->codeValue();
  switch (code) {
    case 1:
    case 34:
      return "The sync folder did not finish the request. The next sync tries again.";
    case 2:
      return "Part of the upload was rejected. What is missing goes up on the next sync.";
    case 3:
    case 4:
      return "No connection to the sync folder. Saved on this device, and up on the next sync.";
    case 6:
    case 7:
    case 23:
      return busyMessage(cloud->retryAfterSeconds);
    case 9:
      return "No sync folder is chosen. Choose one in Settings, then sync again.";
    case 10:
      return "The sync folder refused access. Check that the sync folder is switched on for this app.";
    case 12:
      return "The sync folder rejected the request. A fault in the app, not in your font.";
    case 14:
      return "Changed on another device since this device last read it. Sync again to reconcile the two.";
    case 16:
    case 17:
      return "A file changed while uploading. The next sync sends it again.";
    case 18:
      return "This app version is too old for the data in the sync folder. Updating should help.";
    case 19:
      return "The sync folder rejected the font as conflicting with one already there.";
    case 22:
      return "Nothing is wrong with it — another font in the same upload failed. The next sync sends it again.";
    case 25:
      return "Your sync folder storage is full. Free up space on the system's disk, then sync again.";
    case 26:
    case 28:
      return "The sync area is gone from the sync folder. The next sync creates it again.";
    case 27:
      return "Too large for a single record in the sync folder. Fewer glyphs or a smaller grid would fit.";
    case 36:
      return "The sync folder is temporarily unavailable. The next sync tries again.";
    // A code without a sentence of its own keeps its number in the text, so 99 ends in "(code
    // 99)".
    default:
      return "The sync folder reported an unexpected problem (code " + std::to_string(code) + ").";
  }
}

std::string describeCloudError(const std::exception& error) {
  const auto* cloud = dynamic_cast<const CloudError*>(&error);
  if (!cloud) return error.what();
  return "CKError " + std::to_string(cloud->codeValue()) + " (" + cloud->what() + ")";
}

}  // namespace kadrill
