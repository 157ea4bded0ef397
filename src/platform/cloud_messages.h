#pragma once
// The sentences the library store shows when the sync folder refuses a request, and the
// one-line description of such an error for the console.

#include <exception>
#include <string>

namespace kadrill {

// The user's sentence for an error: chosen by code for a CloudError, the error's own
// description for any other error.
std::string cloudErrorMessage(const std::exception& error);

// "CKError 25 (…)" for a CloudError, the error's own description for any other error.
std::string describeCloudError(const std::exception& error);

}  // namespace kadrill
