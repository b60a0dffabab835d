#pragma once

#include <functional>

#include "platform/KeyedSerialQueue.h"

namespace orvane::platform {

// Runs work on the background pool one piece at a time, in the order it was queued (so that two
// quick clicks reach the host in the order the user made them and never run at once): a keyed
// queue with a single key. Any thread may queue; destroying the queue waits for its work.
class SerialBackgroundQueue {
public:
    SerialBackgroundQueue();

    void run(std::function<void()> work);

private:
    KeyedSerialQueue m_queue;
};

}  // namespace orvane::platform
