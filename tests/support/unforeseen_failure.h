#pragma once
// What no reader of a file expects to be thrown: not a std::exception, so no reader's own
// handling of failures catches it.

namespace kadrill::test_support {

struct UnforeseenFailure {};

}  // namespace kadrill::test_support
