#include "platform/SerialBackgroundQueue.h"

#include <utility>

#include "platform/Dispatch.h"

namespace orvane::platform {

void SerialBackgroundQueue::run(std::function<void()> work) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(work));
        if (m_draining) {
            return;
        }
        m_draining = true;
    }
    runInBackground([this] { drain(); });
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
        next();
    }
}

}  // namespace orvane::platform
