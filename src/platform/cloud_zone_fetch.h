#pragma once
// The read of a whole record zone: every record it holds, from the beginning of the zone.

#include <string>
#include <vector>

#include "platform/cloud_database.h"

namespace kadrill {

struct CloudZoneFetchResult {
  std::vector<CloudRecord> records;             // in the order the database delivered them
  std::vector<std::string> deletedRecordNames;  // reported deletions (the library keeps its own tombstones)
  std::vector<std::string> unreadRecordNames;   // records there that could not be read
};

// Fetches every record of one zone. A record that could not be read is passed over and named; a failure of
// the zone, or of the fetch as a whole, fails it: throws the fetch's error if there is one, else
// the zone's last error (CloudError).
CloudZoneFetchResult fetchZoneChanges(CloudDatabase& database, const CloudZoneID& zoneID);

}  // namespace kadrill
