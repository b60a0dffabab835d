#include "ui/DebounceTimer.h"

#include <utility>

namespace orvane {

QtDebounceTimer::QtDebounceTimer() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The work may start the timer again; take it out first.
        auto work = std::exchange(m_work, nullptr);
        if (work) {
            work();
        }
    });
}

void QtDebounceTimer::start(std::chrono::milliseconds delay, std::function<void()> work) {
    m_work = std::move(work);
    m_timer.start(delay);
}

}  // namespace orvane
