#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QTimer>

namespace orvane {

// Ends a start-up that does not finish: ticks (once a second in the application) with a budget
// of ticks. A tick that finds start-up finished stops it for good; once the budget has run out,
// the next tick stops it and queues the final check on the GUI thread, which runs `expired` when
// start-up has still not finished. With the budget of 20 the final check comes with the 21st tick.
//
// Lives on the thread that made it (the GUI thread); `tick()` may also be called by hand.
class StartupWatchdog : public QObject {
    Q_OBJECT

public:
    static constexpr int kBudget = 20;

    // `isInitialing` answers whether start-up is still running.
    StartupWatchdog(std::function<bool()> isInitialing, std::function<void()> expired,
                    int budget = kBudget, QObject* parent = nullptr);

    // Ticks with this interval until stopped.
    void start(std::chrono::milliseconds interval);
    void tick();

    bool isRunning() const { return m_running; }
    int counter() const { return m_counter; }

private:
    void stop();

    std::function<bool()> m_isInitialing;
    std::function<void()> m_expired;
    int m_counter;
    bool m_running = true;
    QTimer m_timer;
};

}  // namespace orvane
