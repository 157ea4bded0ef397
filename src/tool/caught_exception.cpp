// What a catch-all handler caught, in words for the log.

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "tool/mcp_server.h"

namespace kadrill {

// Rethrows the exception being handled to get its message or type name, so call it only inside a
// catch handler: with none active, the bare throw ends in std::terminate.
std::string caughtExceptionText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "an exception of unknown type";
    int status = 0;
    // The demangled name comes from malloc, hence free; if demangling fails, the mangled name is
    // used.
    const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return std::string("an exception of type ") + (status == 0 && readable ? readable.get() : type->name());
  }
}

}  // namespace kadrill
