#pragma once
#include <memory>

#include "platform/core/Runtime.h"

namespace korvel::test {

// A runtime on a virtual clock for one test.
struct VirtualRuntime {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime rt{clock};
};

}  // namespace korvel::test
