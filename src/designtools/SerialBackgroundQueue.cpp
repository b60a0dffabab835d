/*
 * Runs queued work one piece at a time in order. run appends under the mutex and starts a
 * background drain only when none is active. drain takes one piece at a time under the lock and
 * runs it outside the lock. It clears the draining flag under that same lock once the deque is
 * found empty.
 */
#include "designtools/SerialBackgroundQueue.h"

#include <utility>

#include "platform/Dispatch.h"

namespace orvane {

void SerialBackgroundQueue::run(std::function<void()> work) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(work));
        // A drain that is running will still pick this work up, because it stops only after seeing
        // the deque empty under this lock.
        if (m_draining) {
            return;
        }
        m_draining = true;
    }
    // Started after the lock is released; the drain takes the same mutex.
    platform::runInBackground([this] { drain(); });
}

void SerialBackgroundQueue::drain() {
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                m_draining = false;
                return;
            }
            next = std::move(m_pending.front());
            m_pending.pop_front();
        }
        // Running outside the lock lets work queue more work without blocking on the mutex.
        next();
    }
}

SerialBackgroundQueue& designToolsQueue() {
    // Leaked on purpose: work may still be draining when static objects are torn down.
    static auto* queue = new SerialBackgroundQueue;
    return *queue;
}

}  // namespace orvane
