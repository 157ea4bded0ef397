/*
 * Rethrows a stored exception to read its text, since an exception_ptr cannot be inspected
 * directly.
 */
#include "runtime/scheduler.h"

namespace kadrill {

std::string backgroundFailureText(const std::exception_ptr& failure, std::string otherwise) {
  if (!failure) return otherwise;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return otherwise;
  }
}

}  // namespace kadrill
