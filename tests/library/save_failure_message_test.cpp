#include "library/save_failure_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/file_io.h"
#include "platform/json.h"
#include "test_support.h"

using namespace kadrill;

namespace {

const std::string outOfStorage = "This device is out of storage. Free up space, then change the font again to save it.";
const std::string notAllowed = "The app is not allowed to write to its font folder. Nothing was lost \u2014 the font is still open here.";
const std::string readOnly = "The font folder is read-only. Nothing was lost \u2014 the font is still open here.";
const std::string unencodable =
    "A value in this font cannot be written to a file. Nothing was lost \u2014 undoing the last change should make it saveable again.";

// The message for the failure of a real atomic write; the failure is injected because the tests
// run as root, where a read-only folder would not stop the write.
std::string messageForFailedWrite(FileIO::FailureStep step) {
  test_support::TemporaryFolder folder;
  FileIO::failNextWriteForTesting(step);
  try {
    FileIO::writeAtomically(folder.path() / "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "{}");
  } catch (const std::exception& error) {
    return saveFailureMessage(error);
  }
  ADD_FAILURE() << "the write did not fail";
  return {};
}

TEST(SaveFailureMessageTest, FailedWritesOfTheAtomicWriterGetTheirSentence) {
  EXPECT_EQ(messageForFailedWrite(FileIO::FailureStep::write), outOfStorage);  // a disk full mid-write
  EXPECT_EQ(messageForFailedWrite(FileIO::FailureStep::create), notAllowed);   // no permission
}

TEST(SaveFailureMessageTest, EachErrnoKindHasItsSentenceAndOtherErrorsTheirDescription) {
  struct Case {
    int code;
    std::string expected;
  };
  for (const Case& c : {Case{ENOSPC, outOfStorage}, Case{EDQUOT, outOfStorage}, Case{EACCES, notAllowed}, Case{EPERM, notAllowed},
                        Case{EROFS, readOnly}, Case{EIO, "The file couldn\u2019t be saved: Input/output error."}}) {
    EXPECT_EQ(saveFailureMessage(FileError("The file couldn\u2019t be saved: Input/output error.", c.code)), c.expected) << c.code;
    // The same kinds reached through the standard library's file system errors.
    const std::filesystem::filesystem_error systemError("creating the folder", std::error_code(c.code, std::generic_category()));
    if (c.code == EIO) {
      EXPECT_EQ(saveFailureMessage(systemError), systemError.what());
    } else {
      EXPECT_EQ(saveFailureMessage(systemError), c.expected) << c.code;
    }
  }
}

TEST(SaveFailureMessageTest, AnEncodingErrorComesFirst) {
  try {
    Json::write(Json::OrderedValue(std::numeric_limits<double>::infinity()));
    ADD_FAILURE() << "infinity was written";
  } catch (const std::exception& error) {
    EXPECT_EQ(saveFailureMessage(error), unencodable);
  }
  EXPECT_EQ(saveFailureMessage(std::runtime_error("Something else went wrong.")), "Something else went wrong.");
}

// Where quitting would lose what is not saved, a failure is told by what failed alone: its word
// that nothing was lost would contradict that.
TEST(SaveFailureMessageTest, TheCauseOfAFailureLeavesOutThatNothingWasLost) {
  struct Case {
    std::string message, cause;
  };
  for (const Case& c :
       {Case{unencodable, "A value in this font cannot be written to a file."},
        Case{notAllowed, "The app is not allowed to write to its font folder."}, Case{readOnly, "The font folder is read-only."},
        Case{outOfStorage, outOfStorage}, Case{"Something else went wrong.", "Something else went wrong."}}) {
    EXPECT_EQ(saveFailureCause(c.message), c.cause) << c.message;
  }
}

// A version that could not be written says so for a version: what failed, that the font itself
// is unchanged and what to do; it never speaks of the font folder or of changing the font again.
TEST(SaveFailureMessageTest, AVersionHasSentencesOfItsOwn) {
  struct Case {
    int code;
    std::string expected;
  };
  for (const Case& c :
       {Case{ENOSPC, "This device is out of storage. The font itself is unchanged \u2014 free up space, then try again."},
        Case{EACCES,
             "The app is not allowed to write to its versions folder. The font itself is unchanged \u2014 allow writing there, then try "
             "again."},
        Case{EROFS, "The versions folder is read-only. The font itself is unchanged \u2014 try again once the folder can be written to."},
        Case{EIO, "The file couldn\u2019t be saved: Input/output error."}}) {
    const std::string message = versionSaveFailureMessage(FileError("The file couldn\u2019t be saved: Input/output error.", c.code));
    EXPECT_EQ(message, c.expected) << c.code;
    EXPECT_EQ(message.find("font folder"), std::string::npos);
    EXPECT_EQ(message.find("change the font again"), std::string::npos);
  }
}

}  // namespace
