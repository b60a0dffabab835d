/*
 * Counts ticks down while start-up runs; a tick that finds start-up finished stops the timer, and
 * the tick after the budget is spent stops it and queues a final check on the main thread.
 */
#include "client/StartupWatchdog.h"

#include <QPointer>

#include "platform/Dispatch.h"

namespace orvane {

StartupWatchdog::StartupWatchdog(std::function<bool()> isInitialing, std::function<void()> expired,
                                 int budget, QObject* parent)
    : QObject(parent),
      m_isInitialing(std::move(isInitialing)),
      m_expired(std::move(expired)),
      m_counter(budget) {
    connect(&m_timer, &QTimer::timeout, this, &StartupWatchdog::tick);
}

void StartupWatchdog::start(std::chrono::milliseconds interval) {
    m_timer.start(interval);
}

void StartupWatchdog::tick() {
    if (!m_running) {
        return;
    }
    if (m_counter != 0) {
        if (!m_isInitialing()) {
            stop();
        }
        --m_counter;
        return;
    }
    stop();
    // QPointer drops the check if the watchdog is gone by then; start-up is asked again because it
    // may have finished meanwhile.
    platform::runOnMain([self = QPointer<StartupWatchdog>(this)] {
        if (self && self->m_isInitialing()) {
            self->m_expired();
        }
    });
}

void StartupWatchdog::stop() {
    m_running = false;
    m_timer.stop();
}

}  // namespace orvane
