#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace orvane {

// A restartable one-shot delay: each start() replaces the pending work and waits anew. The real
// one runs on the thread that owns it; tests drive a fake one on a clock of their own.
class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

// On the event loop of the thread that made it (the main thread for views).
class QtDebounceTimer : public DebounceTimer {
public:
    QtDebounceTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    QTimer m_timer;
    std::function<void()> m_work;
};

}  // namespace orvane
