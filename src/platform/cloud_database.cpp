/*
 * Builds the errors that the record store reports and gives their codes printable names. An error
 * is made either from a code alone, with the code's name as its description, or from an errno
 * value, which is first mapped to a code and then described by the caller's context and the
 * system's English text. The functions here return the error and leave throwing to the caller.
 */
#include "platform/cloud_database.h"

#include <cerrno>
#include <cstring>

namespace kadrill {

// Returns string literals, so the caller never frees them. The switch has no default, which lets a
// compiler warn when an enumerator is added without a name; a number cast from outside the list
// leaves the switch and gets the fallback after it.
const char* cloudErrorCodeName(CloudErrorCode code) {
  switch (code) {
    case CloudErrorCode::internalError:
      return "internalError";
    case CloudErrorCode::partialFailure:
      return "partialFailure";
    case CloudErrorCode::networkUnavailable:
      return "networkUnavailable";
    case CloudErrorCode::networkFailure:
      return "networkFailure";
    case CloudErrorCode::badContainer:
      return "badContainer";
    case CloudErrorCode::serviceUnavailable:
      return "serviceUnavailable";
    case CloudErrorCode::requestRateLimited:
      return "requestRateLimited";
    case CloudErrorCode::missingEntitlement:
      return "missingEntitlement";
    case CloudErrorCode::notAuthenticated:
      return "notAuthenticated";
    case CloudErrorCode::permissionFailure:
      return "permissionFailure";
    case CloudErrorCode::unknownItem:
      return "unknownItem";
    case CloudErrorCode::invalidArguments:
      return "invalidArguments";
    case CloudErrorCode::resultsTruncated:
      return "resultsTruncated";
    case CloudErrorCode::serverRecordChanged:
      return "serverRecordChanged";
    case CloudErrorCode::serverRejectedRequest:
      return "serverRejectedRequest";
    case CloudErrorCode::assetFileNotFound:
      return "assetFileNotFound";
    case CloudErrorCode::assetFileModified:
      return "assetFileModified";
    case CloudErrorCode::incompatibleVersion:
      return "incompatibleVersion";
    case CloudErrorCode::constraintViolation:
      return "constraintViolation";
    case CloudErrorCode::operationCancelled:
      return "operationCancelled";
    case CloudErrorCode::changeTokenExpired:
      return "changeTokenExpired";
    case CloudErrorCode::batchRequestFailed:
      return "batchRequestFailed";
    case CloudErrorCode::zoneBusy:
      return "zoneBusy";
    case CloudErrorCode::badDatabase:
      return "badDatabase";
    case CloudErrorCode::quotaExceeded:
      return "quotaExceeded";
    case CloudErrorCode::zoneNotFound:
      return "zoneNotFound";
    case CloudErrorCode::limitExceeded:
      return "limitExceeded";
    case CloudErrorCode::userDeletedZone:
      return "userDeletedZone";
    case CloudErrorCode::tooManyParticipants:
      return "tooManyParticipants";
    case CloudErrorCode::alreadyShared:
      return "alreadyShared";
    case CloudErrorCode::referenceViolation:
      return "referenceViolation";
    case CloudErrorCode::managedAccountRestricted:
      return "managedAccountRestricted";
    case CloudErrorCode::participantMayNeedVerification:
      return "participantMayNeedVerification";
    case CloudErrorCode::serverResponseLost:
      return "serverResponseLost";
    case CloudErrorCode::assetNotAvailable:
      return "assetNotAvailable";
    case CloudErrorCode::accountTemporarilyUnavailable:
      return "accountTemporarilyUnavailable";
    case CloudErrorCode::participantAlreadyInvited:
      return "participantAlreadyInvited";
  }
  return "unknown";
}

// Sets only the description and the code. The retry delay, record name and partial failures start
// empty, and whoever knows them fills them in afterwards.
CloudError::CloudError(CloudErrorCode errorCode, std::string description) : std::runtime_error(std::move(description)), code(errorCode) {}

// A number outside the list is kept as it is: for 99, what() gives "unknown" while codeValue()
// still gives 99.
CloudError CloudError::withCode(CloudErrorCode code) { return CloudError(code, cloudErrorCodeName(code)); }

// Takes the errno value as an argument, so the caller should save it before any other call that
// may overwrite errno.
CloudError cloudErrorFromErrno(int errorNumber, std::string_view context) {
  // Stays in force for every errno value that the switch does not list, including 0.
  CloudErrorCode code = CloudErrorCode::internalError;
  switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
      code = CloudErrorCode::quotaExceeded;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      code = CloudErrorCode::permissionFailure;
      break;
    case EFBIG:
      code = CloudErrorCode::limitExceeded;
      break;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      code = CloudErrorCode::networkUnavailable;
      break;
    case EIO:
    case ESTALE:
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case EREMOTEIO:
      code = CloudErrorCode::networkFailure;
      break;
    // On Linux EWOULDBLOCK and EAGAIN are the same number, so this covers both; adding EAGAIN as a
    // further case would not compile there. The retry delay stays unset for these too.
    case EWOULDBLOCK:
    case EBUSY:
    case EINTR:
      code = CloudErrorCode::zoneBusy;
      break;
    default:
      break;
  }
  std::string description(context);
  description += ": ";
  // The English text whatever the process locale: it goes to the console, not to the user.
  const char* text = strerrordesc_np(errorNumber);
  // The lookup gives null for a number it does not know, and the number itself is then shown:
  // context "save" with 9999 reads "save: error 9999", while ENOSPC reads "save: No space left on
  // device".
  description += text ? text : "error " + std::to_string(errorNumber);
  return CloudError(code, std::move(description));
}

}  // namespace kadrill
