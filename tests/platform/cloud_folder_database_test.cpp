/*
 * Drives a cloud database that keeps its zones as plain folders, checking both what lands on disk
 * and what a fetch hands back. A zone is a directory under the sync folder, a record is a JSON
 * file named by its UUID, and an asset sits beside it as UUID.field.asset. Tests save through
 * modifyRecords and fetch again, often after damaging the files or making a chosen step fail
 * through the failure hook. Faults of a whole request are thrown as CloudError, while faults of
 * one record come back in a map keyed by record name. The zone has to be made with saveZone before
 * records can be saved or fetched.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../support/scratch_folder.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/folder_cloud_database.h"
#include "platform/uuid.h"

using namespace kadrill;
namespace fs = std::filesystem;
using Step = FolderCloudDatabase::Step;

namespace {

// Any test that wants a working database passes this; an empty container string is what makes the
// database report a missing entitlement.
const std::string container = "iCloud.lab.kadrill.fonts";
// The zone name doubles as the directory name under the sync folder, which is how zoneFolder()
// finds it.
const CloudZoneID zone{"DedirAriza"};
// Record names have to be UUIDs in upper case. The same letters in lower case are refused on
// saving and ignored on fetching.
const std::string idA = "0F8A2E44-6C1B-4D2A-9E3F-1A2B3C4D5E6F";
const std::string idB = "7C3D9B10-2E4F-4A6B-8C1D-0E2F3A4B5C6D";

// Gives an empty string when the file cannot be opened, so a missing file compares as an empty one
// and not as an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read back as soon as this returns.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// GoogleTest builds a new fixture object for each test, so tests share no folders and may damage
// theirs freely.
class FolderCloudTest : public ::testing::Test {
 protected:
  // Creates the sync folder but not the zone inside it: a test either calls saveZone or relies on
  // the zone being absent.
  void SetUp() override {
    syncFolder = root / "Sync";
    uploads = root / "uploads";
    fs::create_directories(syncFolder);
    fs::create_directories(uploads);
  }

  fs::path zoneFolder() const { return syncFolder / zone.zoneName; }

  // A document record as the library uploads it, its asset written to a temporary file.
  CloudRecord documentRecord(const std::string& id, const std::string& json, double modifiedAt) {
    // The random part gives each upload its own file, so preparing a second version of a font
    // leaves the file of the first one alone.
    fs::path asset = uploads / (id + "-" + Uuid::random().string() + ".json");
    put(asset, json);
    CloudRecord record;
    record.recordType = "PixelFont";
    record.recordName = id;
    record.zoneID = zone;
    record.fields["modifiedAt"] = Date{modifiedAt};
    record.fields["document"] = CloudAsset{asset};
    // An empty value asks the database to drop the stored field. Without it, a font uploaded again
    // after a deletion would keep its old deletedAt, because fields that are not sent stay as they
    // are.
    record.fields["deletedAt"] = std::monostate{};
    return record;
  }

  // Carries deletedAt and no other field, so a save of it leaves a stored document and modifiedAt
  // in place.
  static CloudRecord tombstone(const std::string& id, double deletedAt) {
    CloudRecord record;
    record.recordType = "PixelFont";
    record.recordName = id;
    record.zoneID = zone;
    record.fields["deletedAt"] = Date{deletedAt};
    return record;
  }

  // Null means either that the record was saved or that the name has no outcome at all, so check
  // the map's size or contents where that matters. The pointer leads into the map passed in; with
  // a temporary map it may be used only within the same statement.
  static const CloudError* failureOf(const std::map<std::string, CloudRecordOutcome>& outcomes, const std::string& name) {
    auto it = outcomes.find(name);
    return it == outcomes.end() ? nullptr : std::get_if<CloudError>(&it->second);
  }

  // The ASSERT macros return from this helper and not from the calling test, which runs on after a
  // failed save with the failure recorded.
  static void saveOne(CloudDatabase& database, const CloudRecord& record) {
    auto outcomes = database.modifyRecords({record}, CloudSavePolicy::allKeys, true);
    ASSERT_EQ(outcomes.size(), 1u);
    const CloudError* error = failureOf(outcomes, record.recordName);
    ASSERT_EQ(error, nullptr) << error->what();
  }

  static std::map<std::string, CloudRecord> fetchByName(CloudDatabase& database) {
    std::map<std::string, CloudRecord> out;
    // Records the database could not read do not show up here, while a failure of the whole fetch
    // is thrown to the caller. The key is copied before the record is moved from, since a pair
    // builds its first member first.
    for (CloudRecord& record : fetchZoneChanges(database, zone).records) out.emplace(record.recordName, std::move(record));
    return out;
  }

  // Every outcome the database reports for one fetch: record name → error code (0 for a record).
  static std::map<std::string, int> rawFetch(CloudDatabase& database, std::optional<CloudError>* zoneError = nullptr) {
    std::map<std::string, int> seen;
    CloudZoneChangesCallbacks callbacks;
    // Writes into a local by reference, so the helper depends on the callbacks having run by the
    // time fetchRecordZoneChanges returns. A name reported twice would keep its last code.
    callbacks.recordWasChanged = [&](const std::string& name, const CloudRecordOutcome& outcome) {
      const auto* error = std::get_if<CloudError>(&outcome);
      seen[name] = error ? error->codeValue() : 0;
    };
    // The zone's own result is dropped when the caller passes no place for it.
    callbacks.zoneFetchResult = [&](const CloudZoneID&, const std::optional<CloudError>& error) {
      if (zoneError) *zoneError = error;
    };
    callbacks.fetchCompleted = [](const std::optional<CloudError>&) {};
    database.fetchRecordZoneChanges({{zone}, true}, callbacks);
    return seen;
  }

  // Runs the action and returns the code of the CloudError it throws. Other exception types pass
  // through and fail the test in GoogleTest.
  template <typename Action>
  static CloudErrorCode thrownCode(Action action) {
    try {
      action();
    } catch (const CloudError& error) {
      return error.code;
    }
    // The return value alone could not reveal a missing throw, because internalError is also a
    // code that some tests expect. The recorded failure makes the difference.
    ADD_FAILURE() << "no CloudError";
    return CloudErrorCode::internalError;
  }

  // Has to stay declared before root, which is initialised from it: members are built in the order
  // of their declaration.
  test_support::ScratchFolder scratch{"kadrill-cloud-test"};
  fs::path root = scratch.path();
  fs::path syncFolder, uploads;
};

}  // namespace

TEST_F(FolderCloudTest, AccountStatusFollowsEntitlementAndFolder) {
  // A missing entitlement is thrown, while the missing account and the unusable folders below are
  // ordinary return values. It wins even though the folder itself is fine.
  EXPECT_EQ(thrownCode([&] { FolderCloudDatabase("", syncFolder).accountStatus(); }), CloudErrorCode::missingEntitlement);
  EXPECT_EQ(FolderCloudDatabase(container, std::nullopt).accountStatus(), CloudAccountStatus::noAccount);
  EXPECT_EQ(FolderCloudDatabase(container, root / "not-mounted").accountStatus(), CloudAccountStatus::temporarilyUnavailable);
  // A path that exists but is a regular file counts the same as a folder that is not mounted.
  put(root / "a-file", "x");
  EXPECT_EQ(FolderCloudDatabase(container, root / "a-file").accountStatus(), CloudAccountStatus::temporarilyUnavailable);
  EXPECT_EQ(FolderCloudDatabase(container, syncFolder).accountStatus(), CloudAccountStatus::available);

  FolderCloudDatabase refused(container, syncFolder);
  // The hook is asked with the step and path at hand: a nonzero errno makes that step fail with
  // it, and 0 lets it go ahead.
  refused.setFailureHookForTesting([](Step step, const fs::path&) { return step == Step::accountCheck ? EACCES : 0; });
  EXPECT_EQ(thrownCode([&] { refused.accountStatus(); }), CloudErrorCode::permissionFailure);

  // Both flags follow from the constructor arguments: the container string decides the
  // entitlement, the optional folder decides the identity.
  FolderCloudDatabase entitled(container, syncFolder), unentitled("", syncFolder), signedOut(container, std::nullopt);
  EXPECT_TRUE(entitled.hasEntitlement() && entitled.hasIdentity());
  EXPECT_FALSE(unentitled.hasEntitlement());
  EXPECT_FALSE(signedOut.hasIdentity());
}

TEST_F(FolderCloudTest, TwoDatabasesOnOneFolderSeeEachOthersRecords) {
  // Two objects over one folder play two devices. What one saves can reach the other only through
  // the files.
  FolderCloudDatabase laptop(container, syncFolder), desktop(container, syncFolder);
  laptop.saveZone(zone);
  desktop.saveZone(zone);  // an existing zone is left as it is
  // 1000.25 has an exact binary form, so the check further down can compare with equality instead
  // of a tolerance.
  saveOne(laptop, documentRecord(idA, R"({"name":"Mono"})", 1000.25));

  auto seen = fetchByName(desktop);
  ASSERT_EQ(seen.size(), 1u);
  const CloudRecord& a = seen.at(idA);
  EXPECT_EQ(a.recordType, "PixelFont");
  EXPECT_EQ(a.zoneID, zone);
  // Asserting before the pointer is used ends the test with a message where a missing field would
  // otherwise crash it.
  ASSERT_NE(a.field<Date>("modifiedAt"), nullptr);
  EXPECT_EQ(a.field<Date>("modifiedAt")->secondsSince1970, 1000.25);  // dates keep their fraction
  ASSERT_NE(a.field<CloudAsset>("document"), nullptr);
  EXPECT_EQ(slurp(a.field<CloudAsset>("document")->fileURL), R"({"name":"Mono"})");
  // The empty value that documentRecord sends for deletedAt comes back as no date.
  EXPECT_EQ(a.field<Date>("deletedAt"), nullptr);

  // A tombstone sets only deletedAt: the fields it does not send stay.
  saveOne(desktop, tombstone(idA, 2000));
  saveOne(desktop, documentRecord(idB, R"({"name":"Serif"})", 1500));
  seen = fetchByName(laptop);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_NE(seen.at(idA).field<Date>("deletedAt"), nullptr);
  EXPECT_EQ(seen.at(idA).field<Date>("deletedAt")->secondsSince1970, 2000);
  // The document uploaded before the tombstone is still there, which shows that a save merges into
  // the stored fields and does not replace the record.
  ASSERT_NE(seen.at(idA).field<CloudAsset>("document"), nullptr);
  EXPECT_EQ(slurp(seen.at(idB).field<CloudAsset>("document")->fileURL), R"({"name":"Serif"})");

  // Uploading the font again removes deletedAt, so the record is a document once more.
  saveOne(laptop, documentRecord(idA, R"({"name":"Mono 2"})", 3000));
  seen = fetchByName(desktop);
  EXPECT_EQ(seen.at(idA).field<Date>("deletedAt"), nullptr);
  EXPECT_EQ(slurp(seen.at(idA).field<CloudAsset>("document")->fileURL), R"({"name":"Mono 2"})");
  EXPECT_EQ(seen.at(idA).field<Date>("modifiedAt")->secondsSince1970, 3000);
}

TEST_F(FolderCloudTest, MissingZoneFolderOrAccountFailRequests) {
  FolderCloudDatabase database(container, syncFolder);
  // Neither a fetch nor a save creates the zone on its own; both report it missing until saveZone
  // has run.
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(database, zone); }), CloudErrorCode::zoneNotFound);
  EXPECT_EQ(thrownCode([&] { database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true); }), CloudErrorCode::zoneNotFound);

  database.saveZone(zone);
  fs::remove_all(syncFolder);  // the disk holding the sync folder is gone
  // With the sync folder itself gone the answer is networkUnavailable and not zoneNotFound, though
  // the zone folder is missing in both cases. saveZone also refuses here, so it does not build a
  // new sync folder where the disk used to be.
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(database, zone); }), CloudErrorCode::networkUnavailable);
  EXPECT_EQ(thrownCode([&] { database.saveZone(zone); }), CloudErrorCode::networkUnavailable);
  EXPECT_EQ(thrownCode([&] { database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true); }),
            CloudErrorCode::networkUnavailable);

  FolderCloudDatabase signedOut(container, std::nullopt);
  // The same missing folder that accountStatus reports as noAccount turns into a thrown
  // notAuthenticated once a request is made.
  EXPECT_EQ(thrownCode([&] { signedOut.saveZone(zone); }), CloudErrorCode::notAuthenticated);
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(signedOut, zone); }), CloudErrorCode::notAuthenticated);
  FolderCloudDatabase unentitled("", syncFolder);
  EXPECT_EQ(thrownCode([&] { unentitled.saveZone(zone); }), CloudErrorCode::missingEntitlement);
}

TEST_F(FolderCloudTest, NamesFromCallersAreCheckedBeforeTheyBecomePaths) {
  FolderCloudDatabase database(container, syncFolder);
  // Covers an empty name, the parent directory, a path leading out, a path separator, a leading
  // dot and a leading hyphen.
  for (const char* name : {"", "..", "../Elsewhere", "Dedir/Ariza", ".hidden", "-x"})
    EXPECT_EQ(thrownCode([&] { database.saveZone({name}); }), CloudErrorCode::invalidArguments) << name;
  // The name alone would pass; it is the second member that gets this zone refused.
  EXPECT_EQ(thrownCode([&] { database.saveZone({"DedirAriza", "someoneElse"}); }), CloudErrorCode::invalidArguments);
  // The sync folder is root/Sync, so "../Elsewhere" taken as a path would have made
  // root/Elsewhere.
  EXPECT_FALSE(fs::exists(root / "Elsewhere"));

  database.saveZone(zone);
  std::string lowerCase = idA;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and plain char may be signed.
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& name : {std::string("../../escape"), std::string("font"), lowerCase}) {
    CloudRecord record = tombstone(name, 1);
    // Unlike a bad zone name, a bad record name is not thrown but reported as the outcome of that
    // record.
    auto outcomes = database.modifyRecords({record}, CloudSavePolicy::allKeys, false);
    const CloudError* error = failureOf(outcomes, name);
    ASSERT_NE(error, nullptr) << name;
    EXPECT_EQ(error->code, CloudErrorCode::invalidArguments) << name;
  }
  CloudRecord badField = tombstone(idA, 1);
  // Field names end up in asset file names, as in the ".document.asset" files, so they are checked
  // as well, here even for a plain string field.
  badField.fields["../x"] = std::string("y");
  EXPECT_EQ(failureOf(database.modifyRecords({badField}, CloudSavePolicy::allKeys, false), idA)->code, CloudErrorCode::invalidArguments);
  CloudRecord badText = tombstone(idA, 1);
  // The bytes FF and FE never occur in UTF-8, and a record is stored as JSON text, which has to be
  // valid UTF-8.
  badText.fields["note"] = std::string("\xff\xfe");
  EXPECT_EQ(failureOf(database.modifyRecords({badText}, CloudSavePolicy::allKeys, false), idA)->code, CloudErrorCode::invalidArguments);
  // JSON has no way to write NaN, so such a date has to be refused before the record is stored.
  CloudRecord badDate = tombstone(idA, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(failureOf(database.modifyRecords({badDate}, CloudSavePolicy::allKeys, false), idA)->code, CloudErrorCode::invalidArguments);
  EXPECT_TRUE(fs::is_empty(zoneFolder()));  // the lock lives outside the folder
  // Outcomes are keyed by record name, so two records of one name could not both have a result.
  // The whole request is thrown out, even without the atomic flag.
  EXPECT_EQ(thrownCode([&] {
              database.modifyRecords({tombstone(idA, 1), tombstone(idA, 2)}, CloudSavePolicy::allKeys, false);
            }),
            CloudErrorCode::invalidArguments);
}

TEST_F(FolderCloudTest, DamagedRecordsAreSkippedAndStrangeFilesIgnored) {
  // The 4096-byte caps let bodies of 5000 bytes stand for oversized files, and a lock wait of 0
  // makes a busy zone fail at once.
  FolderCloudDatabase database(container, syncFolder, {.maxRecordBytes = 4096, .maxAssetBytes = 4096, .lockWaitMilliseconds = 0});
  database.saveZone(zone);
  saveOne(database, documentRecord(idA, R"({"name":"Good"})", 10));
  const fs::path z = zoneFolder();
  // The stored text of an intact record is the template for many of the damaged ones below.
  const std::string good = slurp(z / (idA + ".json"));

  // Each damaged record under its own UUID; the fetch reports it as that record's error.
  auto plant = [&](const std::string& body) {
    std::string id = Uuid::random().string();
    put(z / (id + ".json"), body);
    return id;
  };
  // Replaces the first occurrence of idA only. The text has to contain it: otherwise find returns
  // npos and replace throws std::out_of_range.
  auto withName = [&](std::string text, const std::string& id) {
    text.replace(text.find(idA), idA.size(), id);
    return text;
  };
  std::vector<std::string> damaged = {
      plant("not json at all"),
      plant("[1,2,3]"),
      plant(good),  // names another record inside
      plant(R"({"recordName":"X","recordType":"PixelFont","fields":{}})"),
      plant(std::string(5000, ' ') + "{}"),  // larger than the cap
  };
  // Puts the same UUID in the file name and in the record, so that the flaw in the body is tested
  // and not a mismatch of names.
  auto plantNamed = [&](const std::string& body) {
    std::string id = Uuid::random().string();
    put(z / (id + ".json"), withName(body, id));
    return id;
  };
  // 1e300 is a valid JSON number and a finite double, so parsing accepts it and the date's range
  // has to be checked separately.
  std::string farDate = R"({"recordName":")" + idA + R"(","recordType":"PixelFont","fields":{"modifiedAt":{"type":"date","value":1e300}}})";
  std::string unknownType = R"({"recordName":")" + idA + R"(","recordType":"PixelFont","fields":{"x":{"type":"reference","value":"y"}}})";
  std::string badTypeName = R"({"recordName":")" + idA + R"(","recordType":"../x","fields":{}})";
  std::string manyFields = R"({"recordName":")" + idA + R"(","recordType":"PixelFont","fields":{)";
  // Builds 65 fields, f0 to f64, with a comma before all but the first. The text comes to about
  // 2,350 bytes, well under the 4096-byte cap, so it is not the size that gets this record
  // refused.
  for (int i = 0; i < 65; ++i)
    manyFields += (i ? "," : "") + std::string(R"("f)") + std::to_string(i) + R"(":{"type":"string","value":""})";
  manyFields += "}}";
  damaged.push_back(plantNamed(manyFields));
  damaged.push_back(plantNamed(farDate));
  damaged.push_back(plantNamed(unknownType));
  damaged.push_back(plantNamed(badTypeName));
  damaged.push_back(plantNamed(good));  // its asset file is missing
  std::string linkedAsset = plantNamed(good);
  // The link leads to the intact asset, whose bytes fit the size and checksum in the record, so
  // the link itself is what has to be refused.
  fs::create_symlink(z / (idA + ".document.asset"), z / (linkedAsset + ".document.asset"));
  damaged.push_back(linkedAsset);
  std::string bigAsset = plantNamed(good);
  // 5000 bytes exceed the asset cap, which makes this an error of the record. A wrong asset within
  // the cap would instead be handed over marked as damaged.
  put(z / (bigAsset + ".document.asset"), std::string(5000, 'x'));
  damaged.push_back(bigAsset);
  std::string linkedRecord = Uuid::random().string();
  // The target holds readable record text under the right name, but it lies outside the zone and
  // must not be reached through a link.
  put(root / "outside.json", withName(good, linkedRecord));
  fs::create_symlink(root / "outside.json", z / (linkedRecord + ".json"));
  damaged.push_back(linkedRecord);

  // Not records at all: names that are not a record name.
  std::string lowerCase = idB;
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  put(z / (lowerCase + ".json"), withName(good, lowerCase));
  // Begins with a valid UUID, but the whole name before ".json" has to be one. Copies that a sync
  // tool leaves behind are therefore not taken for records.
  put(z / (idA + ".sync-conflict-20261212-101010-ABCDEFG.json"), good);
  put(z / ".syncthing.tmp.json", good);
  put(z / "notes.txt", "hello");
  // A directory whose name is a valid record name is not ignored like the files above but reported
  // as an unreadable record.
  fs::create_directory(z / (idB + ".json"));

  std::map<std::string, int> seen = rawFetch(database);
  // 13 damaged records plus these two make 15. The exact count also proves that the four stray
  // files left no entry.
  EXPECT_EQ(seen.size(), damaged.size() + 2);  // the good record and the folder named like one
  EXPECT_EQ(seen.at(idA), 0);
  for (const std::string& id : damaged) {
    ASSERT_TRUE(seen.count(id)) << id;
    EXPECT_NE(seen.at(id), 0) << id;
  }
  EXPECT_NE(seen.at(idB), 0);

  // The unreadable records do not fail the fetch as a whole; the one good record still arrives.
  auto records = fetchByName(database);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(slurp(records.at(idA).field<CloudAsset>("document")->fileURL), R"({"name":"Good"})");
}

// A record names its asset's size and checksum; an asset file that is not what they say (cut
// short, or the bytes of another save) is handed over marked damaged, and a record saved before
// it named them says nothing of its asset.
TEST_F(FolderCloudTest, AnAssetThatIsNotWhatItsRecordSaysIsMarkedDamaged) {
  FolderCloudDatabase database(container, syncFolder);
  database.saveZone(zone);
  const std::string whole = R"({"name":"Whole","glyphs":"0123456789abcdef"})";
  saveOne(database, documentRecord(idA, whole, 10));
  const fs::path asset = zoneFolder() / (idA + ".document.asset"), recordFile = zoneFolder() / (idA + ".json");
  const std::string record = slurp(recordFile);
  // The search text has a space after the colon, so it depends on the record being written as
  // indented JSON. For this document the expected text is "size": 44.
  EXPECT_NE(record.find("\"size\": " + std::to_string(whole.size())), std::string::npos) << record;
  EXPECT_NE(record.find("\"crc32\": "), std::string::npos) << record;
  // As saved before: the type alone.
  auto legacyTree = nlohmann::json::parse(record);
  // Assigning a list with one name and value pair makes a new object, so the size and checksum
  // members are gone.
  legacyTree["fields"]["document"] = {{"type", "asset"}};
  const std::string legacy = legacyTree.dump();

  std::string otherBytes = whole;
  // Index 10 is the "h" of "Whole", which turns into "WXole". The text is still valid JSON of 44
  // bytes, so only the checksum can tell the difference.
  otherBytes[10] = 'X';
  const struct {
    const char* what;
    std::string assetBytes;
    std::string recordBytes;
    bool damaged;
  } cases[] = {
      {"as saved", whole, record, false},
      {"cut in half", whole.substr(0, whole.size() / 2), record, true},
      {"other bytes of the same size", otherBytes, record, true},
      {"cut in half, saved before the record named its size", whole.substr(0, whole.size() / 2), legacy, false},
  };
  // Both files are written anew for each case, bypassing the database, so the cases do not depend
  // on each other.
  for (const auto& c : cases) {
    put(asset, c.assetBytes);
    put(recordFile, c.recordBytes);
    auto fetched = fetchByName(database);
    ASSERT_EQ(fetched.count(idA), 1u) << c.what;
    const CloudAsset* document = fetched.at(idA).field<CloudAsset>("document");
    ASSERT_NE(document, nullptr) << c.what;
    EXPECT_EQ(document->damaged, c.damaged) << c.what;
    // Damaged bytes are handed over exactly as found; the flag is the only sign, and the caller
    // has to look at it.
    EXPECT_EQ(slurp(document->fileURL), c.assetBytes) << c.what;
  }

  // A size or checksum that is no number makes the record unreadable, as any damaged record file.
  for (const auto& [member, value] : {std::pair{"size", nlohmann::json("12")}, std::pair{"crc32", nlohmann::json(-1)},
                                      std::pair{"crc32", nlohmann::json(4294967296ull)}}) {
    auto bad = nlohmann::json::parse(record);
    // The values are a string, a negative number and 4294967296, which is 2 to the power of 32 and
    // so one more than a 32-bit checksum can hold.
    bad["fields"]["document"][member] = value;
    put(recordFile, bad.dump());
    // The asset on disk is still the half from the last case. That alone would give a record and
    // no error, so the nonzero code comes from the bad member.
    EXPECT_NE(rawFetch(database).at(idA), 0) << member << " " << value;
  }
}

TEST_F(FolderCloudTest, ZoneThatIsALinkIsNotFollowed) {
  fs::create_directories(root / "elsewhere");
  // The link is in place before the database first sees the zone. saveZone finds the name taken by
  // something that is not a zone folder, while fetches and saves treat the zone as missing.
  fs::create_directory_symlink(root / "elsewhere", zoneFolder());
  FolderCloudDatabase database(container, syncFolder);
  EXPECT_EQ(thrownCode([&] { database.saveZone(zone); }), CloudErrorCode::internalError);
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(database, zone); }), CloudErrorCode::zoneNotFound);
  EXPECT_EQ(thrownCode([&] { database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true); }), CloudErrorCode::zoneNotFound);
  // Nothing may be written through the link into the folder it leads to.
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST_F(FolderCloudTest, InjectedFileFailuresMapToTheirCodes) {
  // One injected failure: the step at which the hook returns errorNumber, and the code the
  // record's outcome must then carry.
  struct Case {
    Step step;
    int errorNumber;
    CloudErrorCode expected;
  };
  // The step matters as well as the errno: ENOENT while reading an upload means a missing asset
  // file, but during the account check further down it means networkUnavailable. EMLINK stands for
  // an errno without a code of its own and becomes internalError.
  const Case cases[] = {
      {Step::writeRecord, ENOSPC, CloudErrorCode::quotaExceeded},     {Step::writeAsset, EDQUOT, CloudErrorCode::quotaExceeded},
      {Step::writeRecord, EACCES, CloudErrorCode::permissionFailure}, {Step::writeAsset, EPERM, CloudErrorCode::permissionFailure},
      {Step::writeRecord, EROFS, CloudErrorCode::permissionFailure},  {Step::writeAsset, EFBIG, CloudErrorCode::limitExceeded},
      {Step::writeRecord, EIO, CloudErrorCode::networkFailure},       {Step::writeAsset, ENOTCONN, CloudErrorCode::networkUnavailable},
      {Step::readUpload, ENOENT, CloudErrorCode::assetFileNotFound},  {Step::readUpload, EACCES, CloudErrorCode::permissionFailure},
      {Step::writeRecord, EMLINK, CloudErrorCode::internalError},
  };
  for (const Case& c : cases) {
    // Clears what the previous case stored. Removing a folder that does not exist yet, as in the
    // first round, is no error.
    fs::remove_all(zoneFolder());
    FolderCloudDatabase database(container, syncFolder);
    database.saveZone(zone);
    // The first version has to be saved before the hook is set, or this save would fail too and
    // leave nothing to compare with.
    saveOne(database, documentRecord(idA, "old", 1));
    const std::string oldRecord = slurp(zoneFolder() / (idA + ".json"));
    database.setFailureHookForTesting([&](Step step, const fs::path&) { return step == c.step ? c.errorNumber : 0; });
    auto outcomes = database.modifyRecords({documentRecord(idA, "new", 2)}, CloudSavePolicy::allKeys, true);
    const CloudError* error = failureOf(outcomes, idA);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.expected) << "step " << static_cast<int>(c.step) << " errno " << c.errorNumber;
    // The error carries the name of its record, so it can be told apart even outside the outcome
    // map.
    EXPECT_EQ(error->recordName, idA);
    // A failed save leaves the stored record as it was, asset included.
    EXPECT_EQ(slurp(zoneFolder() / (idA + ".json")), oldRecord);
    EXPECT_EQ(slurp(zoneFolder() / (idA + ".document.asset")), "old");
  }

  // Failures of the request as a whole are thrown.
  FolderCloudDatabase database(container, syncFolder);
  database.setFailureHookForTesting([](Step step, const fs::path&) { return step == Step::createZone ? ENOSPC : 0; });
  fs::remove_all(zoneFolder());
  EXPECT_EQ(thrownCode([&] { database.saveZone(zone); }), CloudErrorCode::quotaExceeded);
  // An empty hook switches the injected failures off again, so the zone can be created for the
  // next checks.
  database.setFailureHookForTesting({});
  database.saveZone(zone);
  // Without the lock nothing can be attempted for any record, so the failure is thrown and no
  // outcomes are returned.
  database.setFailureHookForTesting([](Step step, const fs::path&) { return step == Step::lockZone ? EACCES : 0; });
  EXPECT_EQ(thrownCode([&] { database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true); }),
            CloudErrorCode::permissionFailure);
  database.setFailureHookForTesting([](Step step, const fs::path&) { return step == Step::accountCheck ? ENOENT : 0; });
  EXPECT_EQ(thrownCode([&] { database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true); }),
            CloudErrorCode::networkUnavailable);

  // In a fetch, a zone that cannot be listed fails it; a record that cannot be read is skipped.
  database.setFailureHookForTesting({});
  saveOne(database, documentRecord(idA, "a", 1));
  saveOne(database, documentRecord(idB, "b", 1));
  database.setFailureHookForTesting([](Step step, const fs::path&) { return step == Step::listZone ? EIO : 0; });
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(database, zone); }), CloudErrorCode::networkFailure);
  database.setFailureHookForTesting(
      [&](Step step, const fs::path& path) { return step == Step::readAsset && path.filename().string().starts_with(idB) ? EACCES : 0; });
  // The hook matches on the start of the file name, so idB's asset fails while idA's is read
  // normally within the same fetch.
  std::map<std::string, int> seen = rawFetch(database);
  EXPECT_EQ(seen.at(idA), 0);
  EXPECT_EQ(seen.at(idB), static_cast<int>(CloudErrorCode::permissionFailure));
  EXPECT_EQ(fetchByName(database).size(), 1u);
}

TEST_F(FolderCloudTest, AtomicSavesAreAllOrNothing) {
  FolderCloudDatabase database(container, syncFolder);
  database.saveZone(zone);
  saveOne(database, documentRecord(idA, "a1", 1));

  // One record refused before writing: the other fails with it, and nothing is written.
  auto outcomes = database.modifyRecords({documentRecord(idB, "b1", 1), tombstone("not-a-uuid", 2)}, CloudSavePolicy::allKeys, true);
  // The record at fault keeps its own code, and the one held back because of it gets
  // batchRequestFailed. A caller can thus tell which record to repair and which to send again.
  EXPECT_EQ(failureOf(outcomes, "not-a-uuid")->code, CloudErrorCode::invalidArguments);
  EXPECT_EQ(failureOf(outcomes, idB)->code, CloudErrorCode::batchRequestFailed);
  EXPECT_FALSE(fs::exists(zoneFolder() / (idB + ".json")));

  // Without the atomic flag the good record is saved.
  outcomes = database.modifyRecords({documentRecord(idB, "b1", 1), tombstone("not-a-uuid", 2)}, CloudSavePolicy::allKeys, false);
  EXPECT_EQ(failureOf(outcomes, idB), nullptr);
  // A successful outcome holds the record, not just the absence of an error.
  EXPECT_TRUE(std::holds_alternative<CloudRecord>(outcomes.at(idB)));
  EXPECT_EQ(failureOf(outcomes, "not-a-uuid")->code, CloudErrorCode::invalidArguments);

  // A write that fails halfway puts back the records already written.
  const std::string storedA = slurp(zoneFolder() / (idA + ".json"));
  // Lets everything for idA pass and refuses just the record file of idB, so the request gets past
  // its checks and fails while writing.
  database.setFailureHookForTesting(
      [&](Step step, const fs::path& path) { return step == Step::writeRecord && path.filename().string().starts_with(idB) ? ENOSPC : 0; });
  outcomes = database.modifyRecords({documentRecord(idA, "a2", 5), documentRecord(idB, "b2", 5)}, CloudSavePolicy::allKeys, true);
  EXPECT_EQ(failureOf(outcomes, idB)->code, CloudErrorCode::quotaExceeded);
  EXPECT_EQ(failureOf(outcomes, idA)->code, CloudErrorCode::batchRequestFailed);
  // idA was sent with "a2", yet its record file must match the earlier one byte for byte and its
  // asset must read "a1".
  EXPECT_EQ(slurp(zoneFolder() / (idA + ".json")), storedA);
  EXPECT_EQ(slurp(zoneFolder() / (idA + ".document.asset")), "a1");
  EXPECT_EQ(slurp(zoneFolder() / (idB + ".document.asset")), "b1");
}

TEST_F(FolderCloudTest, SizeCapsAndABusyZone) {
  FolderCloudDatabase database(container, syncFolder, {.maxRecordBytes = 2048, .maxAssetBytes = 1024, .lockWaitMilliseconds = 0});
  database.saveZone(zone);
  // 1025 bytes are one over the asset cap. The save of exactly 1024 bytes further down has to
  // succeed, so the cap itself is still allowed.
  auto outcomes = database.modifyRecords({documentRecord(idA, std::string(1025, 'x'), 1)}, CloudSavePolicy::allKeys, true);
  EXPECT_EQ(failureOf(outcomes, idA)->code, CloudErrorCode::limitExceeded);
  CloudRecord longText = tombstone(idA, 1);
  longText.fields["note"] = std::string(3000, 'n');
  EXPECT_EQ(failureOf(database.modifyRecords({longText}, CloudSavePolicy::allKeys, true), idA)->code, CloudErrorCode::limitExceeded);
  CloudRecord manyFields = tombstone(idA, 1);
  // The 64 fields added here join the deletedAt of the tombstone, which makes 65.
  for (int i = 0; i < 64; ++i) manyFields.fields["f" + std::to_string(i)] = std::string();
  EXPECT_EQ(failureOf(database.modifyRecords({manyFields}, CloudSavePolicy::allKeys, true), idA)->code, CloudErrorCode::limitExceeded);
  saveOne(database, documentRecord(idA, std::string(1024, 'x'), 1));

  // Another device holds the zone's lock.
  int fd = ::open(FolderCloudDatabase::lockFileFor(zoneFolder()).c_str(), O_RDWR);
  // The file was opened without O_CREAT, so a valid descriptor also shows that the earlier calls
  // left a lock file behind.
  ASSERT_GE(fd, 0);
  // A flock belongs to the open file and not to the process, so this second opening conflicts with
  // the database's own even though both run in one process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // Caught by hand because thrownCode returns just the code, and the suggested wait has to be
  // checked too.
  try {
    database.modifyRecords({tombstone(idA, 1)}, CloudSavePolicy::allKeys, true);
    ADD_FAILURE() << "saved while the zone was locked";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code, CloudErrorCode::zoneBusy);
    EXPECT_EQ(error.retryAfterSeconds, 5.0);
  }
  // Reading takes the lock as well, so a fetch cannot run while another holder may be halfway
  // through a save.
  EXPECT_EQ(thrownCode([&] { fetchZoneChanges(database, zone); }), CloudErrorCode::zoneBusy);
  ::close(fd);
  // Closing the descriptor released the lock, so the same database works again without being
  // rebuilt.
  EXPECT_EQ(fetchByName(database).size(), 1u);
}

// The lock orders the databases of this machine only: a sync tool must find nothing of it in the
// folder it carries to other machines. One folder reached by two paths has one lock.
TEST_F(FolderCloudTest, TheZoneLockLivesOutsideTheSyncFolderOnePerFolder) {
  FolderCloudDatabase database(container, syncFolder, {.lockWaitMilliseconds = 0});
  database.saveZone(zone);
  saveOne(database, documentRecord(idA, "a", 1));
  saveOne(database, tombstone(idB, 2));
  EXPECT_EQ(fetchByName(database).size(), 2u);
  std::set<std::string> names;
  // The walk lists directories too, so the zone folder itself is among the expected names.
  for (const auto& entry : fs::recursive_directory_iterator(syncFolder)) names.insert(fs::relative(entry.path(), syncFolder).string());
  // idB was saved as a tombstone and has no asset file. The exact comparison also rules out
  // leftover temporary files.
  EXPECT_EQ(names, (std::set<std::string>{"DedirAriza", "DedirAriza/" + idA + ".json", "DedirAriza/" + idA + ".document.asset",
                                          "DedirAriza/" + idB + ".json"}));

  const fs::path lock = FolderCloudDatabase::lockFileFor(zoneFolder());
  EXPECT_TRUE(fs::is_regular_file(lock));
  // rfind with position 0 looks for a match at the very start only and returns 0 if the path
  // begins with root, so any other result places the lock outside the scratch folder.
  EXPECT_NE(lock.string().rfind(root.string(), 0), 0u) << lock;
  // The lock has to follow the folder and not the spelling of its path. A sync folder reached
  // through a link is accepted, unlike a zone that is a link.
  fs::create_directory_symlink(syncFolder, root / "SameSync");
  EXPECT_EQ(FolderCloudDatabase::lockFileFor(root / "SameSync" / zone.zoneName), lock);
  fs::create_directories(root / "OtherSync" / zone.zoneName);
  // The same zone name under another sync folder gets a lock of its own, so unrelated folders do
  // not block each other.
  EXPECT_NE(FolderCloudDatabase::lockFileFor(root / "OtherSync" / zone.zoneName), lock);

  // A database on the other path waits for the same lock.
  FolderCloudDatabase throughLink(container, root / "SameSync", {.lockWaitMilliseconds = 0});
  int fd = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_EQ(thrownCode([&] { throughLink.modifyRecords({tombstone(idA, 3)}, CloudSavePolicy::allKeys, true); }), CloudErrorCode::zoneBusy);
  ::close(fd);
  // Once the lock is released the save through the link succeeds, so the earlier refusal was due
  // to the lock and not to the linked path.
  saveOne(throughLink, tombstone(idA, 3));
}
