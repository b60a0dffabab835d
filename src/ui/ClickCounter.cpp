/*
 * Counts presses toward a multiple click by comparing each press with the one before it; the
 * default constructor reads the desktop's double-click interval and distance.
 */
#include "ui/ClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cmath>

namespace orvane {

ClickCounter::ClickCounter(int intervalMilliseconds, double maximumDistance)
    : m_interval(intervalMilliseconds), m_distance(maximumDistance) {}

ClickCounter::ClickCounter()
    : ClickCounter(QGuiApplication::styleHints()->mouseDoubleClickInterval(),
                   QGuiApplication::styleHints()->mouseDoubleClickDistance()) {}

int ClickCounter::press(QPointF position, std::uint64_t timestamp) {
    const QPointF moved = position - m_lastPosition;
    // A timestamp earlier than the last one starts over, so the unsigned subtraction never wraps;
    // e.g. 100 after 300 gives a count of 1.
    const bool continues = m_lastTime && timestamp >= *m_lastTime &&
                           timestamp - *m_lastTime <= static_cast<std::uint64_t>(m_interval) &&
                           std::hypot(moved.x(), moved.y()) <= m_distance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTime = timestamp;
    m_lastPosition = position;
    return m_count;
}

}  // namespace orvane
