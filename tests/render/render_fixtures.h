#pragma once
// Values the render tests share.

#include "render/display_list.h"

namespace kadrill::test_support {

inline const RenderColor black{0, 0, 0, 1};

}  // namespace kadrill::test_support
