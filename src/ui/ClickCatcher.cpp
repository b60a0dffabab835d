/*
 * Turns raw mouse presses into click actions. A right press acts at once, while a left press is
 * handed to the debounce timer and classified only when the timer runs it. Any action may be
 * empty, and run skips empty ones.
 */
#include "ui/ClickCatcher.h"

#include <utility>

namespace orvane {

namespace {

void run(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

}  // namespace

ClickCatcher::ClickCatcher(Actions actions, std::unique_ptr<DebounceTimer> timer)
    : m_actions(std::move(actions)), m_timer(std::move(timer)) {}

void ClickCatcher::leftMouseDown(LeftPress press) {
    // The callback captures this; the catcher owns the timer, so the timer is destroyed together
    // with it.
    m_timer->start(debounceDelay, [this, press] { handleClick(press); });
}

void ClickCatcher::rightMouseDown() {
    run(m_actions.rightClick);
}

void ClickCatcher::handleClick(LeftPress press) {
    // A control-press counts as a right click whatever its click count. Counts other than 1 and 2
    // run nothing.
    if (press.control) {
        run(m_actions.rightClick);
    } else if (press.clickCount == 1) {
        run(m_actions.leftClick);
    } else if (press.clickCount == 2) {
        run(m_actions.leftDoubleClick);
    }
}

}  // namespace orvane
