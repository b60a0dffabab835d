#pragma once

#include <functional>

#include "host/AppleScriptBase.h"

namespace orvane {

// Picks the host object an image tool talks to. Called anew before each host call, on whichever
// thread makes the call, so a change of host between two calls takes effect. Tests give a fake.
using HostPicker = std::function<const AppleScriptBase&()>;

// The host object of the current host kind.
inline HostPicker currentHost() {
    return []() -> const AppleScriptBase& { return currentHostObject(); };
}

}  // namespace orvane
