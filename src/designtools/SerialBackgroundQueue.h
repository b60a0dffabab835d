#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace orvane {

// Runs work on the background pool one piece at a time, in the order it was queued, so that two
// quick clicks reach PowerPoint in the order the user made them and never run at once. Work is
// handed to platform::runInBackground; a drain runs while anything is queued. Any thread may
// queue; the queue must outlive the work it was given (the design tools use the process-wide one).
class SerialBackgroundQueue {
public:
    void run(std::function<void()> work);

private:
    void drain();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    bool m_draining = false;
};

// The queue of the design tools' alignment and size buttons, made on first use, never destroyed.
SerialBackgroundQueue& designToolsQueue();

}  // namespace orvane
