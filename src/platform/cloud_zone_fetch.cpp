/*
 * Reads one zone through callbacks and turns the outcome into a plain return value or a thrown
 * error. The callbacks only collect into locals; errors are stored and judged after the request
 * returns, so a failure discards the records gathered until then.
 */
#include "platform/cloud_zone_fetch.h"

namespace kadrill {

CloudZoneFetchResult fetchZoneChanges(CloudDatabase& database, const CloudZoneID& zoneID) {
  CloudZoneFetchResult collected;
  std::optional<CloudError> lastZoneError;
  std::optional<CloudError> fetchError;
  bool completed = false;

  CloudZoneChangesCallbacks callbacks;
  // The callbacks capture locals by reference, so none of them may run once this function has
  // returned.
  callbacks.recordWasChanged = [&](const std::string& recordName, const CloudRecordOutcome& outcome) {
    // A record that failed to arrive is skipped and named; the others still count.
    if (const auto* record = std::get_if<CloudRecord>(&outcome))
      collected.records.push_back(*record);
    else
      collected.unreadRecordNames.push_back(recordName);
  };
  callbacks.recordWasDeleted = [&](const std::string& recordName, const std::string&) {
    collected.deletedRecordNames.push_back(recordName);
  };
  callbacks.zoneFetchResult = [&](const CloudZoneID&, const std::optional<CloudError>& error) {
    if (error) lastZoneError = *error;  // a later failure replaces an earlier one
  };
  callbacks.fetchCompleted = [&](const std::optional<CloudError>& error) {
    if (completed) return;  // the outcome is decided once
    completed = true;
    fetchError = error;
  };

  CloudZoneChangesRequest request;
  request.zoneIDs = {zoneID};
  request.fetchAllChanges = true;
  database.fetchRecordZoneChanges(request, callbacks);

  // Checked first, because without a completion an empty fetchError would pass for success.
  if (!completed) throw CloudError(CloudErrorCode::serverResponseLost, "The zone fetch ended without completing.");
  if (fetchError) throw *fetchError;
  if (lastZoneError) throw *lastZoneError;
  return collected;
}

}  // namespace kadrill
