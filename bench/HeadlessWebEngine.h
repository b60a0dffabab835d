#pragma once

#include <cstdlib>

#include <unistd.h>

namespace orvane::bench {

// The environment the benches run the web engine in, as the tests do: headless, without a GPU,
// and without the engine's sandbox for root, which it refuses to start under. `forceOffscreen`
// replaces a display platform the caller's environment names.
inline void useHeadlessWebEngine(bool forceOffscreen) {
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", forceOffscreen ? 1 : 0);
}

}  // namespace orvane::bench
