/*
 * Forwards all work to a keyed serial queue under one empty key, so every piece shares a single
 * line.
 */
#include "platform/SerialBackgroundQueue.h"

#include <string>
#include <utility>

#include "platform/Dispatch.h"

namespace orvane::platform {

SerialBackgroundQueue::SerialBackgroundQueue() : m_queue(backgroundPool()) {}

void SerialBackgroundQueue::run(std::function<void()> work) {
    m_queue.run(std::string(), std::move(work));
}

}  // namespace orvane::platform
