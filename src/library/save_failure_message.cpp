/*
 * Turns an exception from a failed save into a sentence for the user. The exception's type and
 * error code give a cause, and the cause picks a sentence from a set: one set for the font's own
 * file, one for its versions. An error without a known cause keeps its own message.
 */
#include "library/save_failure_message.h"

#include <cerrno>
#include <system_error>

#include "platform/file_io.h"
#include "platform/json.h"

namespace kadrill {
namespace {

enum class FileProblem { outOfSpace, noPermission, readOnlyVolume, other };

FileProblem problemOf(int code) {
  switch (code) {
    // A used-up quota counts as a full disk, since freeing space helps in both cases.
    case ENOSPC:
    case EDQUOT:
      return FileProblem::outOfSpace;
    case EACCES:
    case EPERM:
      return FileProblem::noPermission;
    case EROFS:
      return FileProblem::readOnlyVolume;
    default:
      return FileProblem::other;
  }
}

// The errno value behind a file error, or 0 for an error of another kind.
int errnoOf(const std::exception& error) {
  if (auto* file = dynamic_cast<const FileError*>(&error)) return file->code;
  if (auto* system = dynamic_cast<const std::system_error*>(&error)) {
    const std::error_code& code = system->code();
    // Other categories number their errors in their own way, so a value there could equal ENOSPC
    // by chance.
    if (code.category() == std::generic_category() || code.category() == std::system_category()) return code.value();
  }
  // No case in problemOf matches 0, so the error ends as "other" and its own text is shown.
  return 0;
}

// The sentence for each cause, in the order the causes are looked at.
struct Sentences {
  // Set every field: messageFor makes a std::string of the chosen one, which a null pointer does
  // not allow.
  const char* unencodable;
  const char* outOfSpace;
  const char* noPermission;
  const char* readOnlyVolume;
};

std::string messageFor(const std::exception& error, const Sentences& sentences) {
  // Tested before the error codes, because this cause is known by its type alone.
  if (dynamic_cast<const Json::EncodeError*>(&error)) return sentences.unencodable;
  switch (problemOf(errnoOf(error))) {
    case FileProblem::outOfSpace:
      return sentences.outOfSpace;
    case FileProblem::noPermission:
      return sentences.noPermission;
    case FileProblem::readOnlyVolume:
      return sentences.readOnlyVolume;
    case FileProblem::other:
      break;
  }
  return error.what();
}

}  // namespace

std::string saveFailureMessage(const std::exception& error) {
  return messageFor(
      error, {.unencodable = "A value in this font cannot be written to a file. Nothing was lost \u2014 undoing the last change should "
                             "make it saveable again.",
              .outOfSpace = "This device is out of storage. Free up space, then change the font again to save it.",
              .noPermission = "The app is not allowed to write to its font folder. Nothing was lost \u2014 the font is still open here.",
              .readOnlyVolume = "The font folder is read-only. Nothing was lost \u2014 the font is still open here."});
}

std::string saveFailureCause(const std::string& message) {
  // Must match the wording in saveFailureMessage. The read-only sentence is cut to "The font
  // folder is read-only.", while the out-of-storage one lacks the phrase and comes back whole.
  const std::string::size_type reassurance = message.find(" Nothing was lost");
  return reassurance == std::string::npos ? message : message.substr(0, reassurance);
}

std::string versionSaveFailureMessage(const std::exception& error) {
  return messageFor(
      error,
      {.unencodable = "A value in this font cannot be written to a file. The font itself is unchanged \u2014 undo the last change, then "
                      "try again.",
       .outOfSpace = "This device is out of storage. The font itself is unchanged \u2014 free up space, then try again.",
       .noPermission = "The app is not allowed to write to its versions folder. The font itself is unchanged \u2014 allow writing "
                       "there, then try again.",
       .readOnlyVolume = "The versions folder is read-only. The font itself is unchanged \u2014 try again once the folder can be "
                         "written to."});
}

}  // namespace kadrill
