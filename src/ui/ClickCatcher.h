#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "ui/DebounceTimer.h"

namespace orvane {

// Turns mouse presses into four actions. Left presses are debounced: only the last press of a
// burst (presses less than 200 ms apart) counts, 200 ms after it, so a double click runs the
// double-click action alone. Right presses act at once. Main thread (or the timer's thread).
class ClickCatcher {
public:
    struct Actions {
        std::function<void()> leftClick;
        std::function<void()> rightClick;
        std::function<void()> leftDoubleClick;
        std::function<void()> rightDoubleClick;
    };

    // One left press: its click count and whether Control was held.
    struct LeftPress {
        int clickCount = 1;
        bool control = false;
    };

    static constexpr std::chrono::milliseconds debounceDelay{200};

    explicit ClickCatcher(Actions actions, std::unique_ptr<DebounceTimer> timer =
                                               std::make_unique<QtDebounceTimer>());

    ClickCatcher(const ClickCatcher&) = delete;
    ClickCatcher& operator=(const ClickCatcher&) = delete;

    void leftMouseDown(LeftPress press);
    void rightMouseDown();

private:
    // The last press of a burst: Control makes it a right click; otherwise one click is a left
    // click, two a double click, and more are ignored.
    void handleClick(LeftPress press);

    Actions m_actions;
    std::unique_ptr<DebounceTimer> m_timer;
};

}  // namespace orvane
