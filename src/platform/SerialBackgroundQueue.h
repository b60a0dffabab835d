#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace orvane::platform {

// Runs work on the background pool one piece at a time, in the order it was queued (so that two
// quick clicks reach the host in the order the user made them and never run at once). Work is
// handed to runInBackground; a drain runs while anything is queued. Any thread may queue; the
// queue must outlive the work it was given.
class SerialBackgroundQueue {
public:
    void run(std::function<void()> work);

private:
    void drain();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    bool m_draining = false;
};

}  // namespace orvane::platform
