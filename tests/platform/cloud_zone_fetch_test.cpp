/*
 * Replays scripted callback sequences into fetchZoneChanges and checks the result it builds or the
 * CloudError it throws. A test sets the script first; the fetch then runs it inside
 * fetchRecordZoneChanges, and the request it made stays in lastRequest for the test to read. The
 * first test covers a fetch that succeeds, the second the failures that leave no result.
 */
#include "platform/cloud_zone_fetch.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kadrill;

namespace {

CloudRecord fontRecord(const std::string& name) {
  CloudRecord record;
  record.recordType = "PixelFont";
  record.recordName = name;
  record.zoneID.zoneName = "DedirAriza";
  return record;
}

CloudError errorFor(CloudErrorCode code, const std::string& recordName = {}) {
  CloudError error = CloudError::withCode(code);
  error.recordName = recordName;
  return error;
}

// A database that replays a scripted sequence of callbacks.
class ScriptedDatabase : public CloudDatabase {
 public:
  // Has to be set before the fetch: calling an empty std::function throws std::bad_function_call.
  std::function<void(const CloudZoneChangesCallbacks&)> script;
  CloudZoneChangesRequest lastRequest;

  CloudAccountStatus accountStatus() override { return CloudAccountStatus::available; }
  void saveZone(const CloudZoneID&) override {}
  void fetchRecordZoneChanges(const CloudZoneChangesRequest& request, const CloudZoneChangesCallbacks& callbacks) override {
    lastRequest = request;
    script(callbacks);
  }
  std::map<std::string, CloudRecordOutcome> modifyRecords(const std::vector<CloudRecord>&, CloudSavePolicy, bool) override { return {}; }
};

const CloudZoneID fetchZone{"DedirAriza"};

}  // namespace

TEST(CloudZoneFetch, AsksForTheWholeZoneAndSkipsRecordsThatFailed) {
  ScriptedDatabase database;
  database.script = [](const CloudZoneChangesCallbacks& c) {
    c.recordWasChanged("A", fontRecord("A"));
    // The failed record sits between two good ones, so expecting A and C shows that it neither
    // ends the fetch nor hides what comes after it.
    c.recordWasChanged("B", errorFor(CloudErrorCode::assetNotAvailable, "B"));
    c.recordWasDeleted("D", "PixelFont");
    c.recordWasChanged("C", fontRecord("C"));
    c.zoneFetchResult(fetchZone, std::nullopt);
    // No error to report, yet the call is needed: a fetch that never completes fails with
    // serverResponseLost, as the next test's last case expects.
    c.fetchCompleted(std::nullopt);
  };
  CloudZoneFetchResult result = fetchZoneChanges(database, fetchZone);
  ASSERT_EQ(result.records.size(), 2u);
  EXPECT_EQ(result.records[0].recordName, "A");
  EXPECT_EQ(result.records[1].recordName, "C");
  EXPECT_EQ(result.deletedRecordNames, std::vector<std::string>{"D"});
  ASSERT_EQ(database.lastRequest.zoneIDs.size(), 1u);
  EXPECT_EQ(database.lastRequest.zoneIDs[0], fetchZone);
  EXPECT_TRUE(database.lastRequest.fetchAllChanges);
}

TEST(CloudZoneFetch, FailuresOfTheZoneOrTheFetchFailItWhole) {
  struct Case {
    const char* name;
    std::function<void(const CloudZoneChangesCallbacks&)> script;
    CloudErrorCode expected;
  };
  const Case cases[] = {
      {"fetchZone error although records arrived",
       [](const CloudZoneChangesCallbacks& c) {
         c.recordWasChanged("A", fontRecord("A"));
         c.zoneFetchResult(fetchZone, errorFor(CloudErrorCode::zoneBusy));
         c.fetchCompleted(std::nullopt);
       },
       CloudErrorCode::zoneBusy},
      {"a later fetchZone error replaces an earlier one",
       [](const CloudZoneChangesCallbacks& c) {
         // Busy, then success, then not found: the last error is the expected one, so keeping the
         // first would fail here.
         c.zoneFetchResult(fetchZone, errorFor(CloudErrorCode::zoneBusy));
         c.zoneFetchResult(fetchZone, std::nullopt);
         c.zoneFetchResult(fetchZone, errorFor(CloudErrorCode::zoneNotFound));
         c.fetchCompleted(std::nullopt);
       },
       CloudErrorCode::zoneNotFound},
      {"the fetch's own error comes before the fetchZone's",
       [](const CloudZoneChangesCallbacks& c) {
         // The zone's error arrives first and must still lose, so it cannot be thrown before the
         // fetch has completed.
         c.zoneFetchResult(fetchZone, errorFor(CloudErrorCode::zoneNotFound));
         c.fetchCompleted(errorFor(CloudErrorCode::networkFailure));
       },
       CloudErrorCode::networkFailure},
      {"a fetch that never completes", [](const CloudZoneChangesCallbacks& c) { c.recordWasChanged("A", fontRecord("A")); },
       CloudErrorCode::serverResponseLost},
  };
  for (const Case& c : cases) {
    ScriptedDatabase database;
    database.script = c.script;
    try {
      fetchZoneChanges(database, fetchZone);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the other cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code, c.expected) << c.name;
    }
  }
}
