#pragma once

#include <QPointF>
#include <cstdint>
#include <optional>

namespace orvane {

// Counts the presses of one button that belong to one multiple click: a press within the
// double-click interval of the previous one, and near it, adds one; any other press starts again
// at 1. Times are event timestamps in milliseconds.
class ClickCounter {
public:
    ClickCounter(int intervalMilliseconds, double maximumDistance);
    // From the desktop's double-click settings.
    ClickCounter();

    int press(QPointF position, std::uint64_t timestamp);

private:
    int m_interval;
    double m_distance;
    int m_count = 0;
    std::optional<std::uint64_t> m_lastTime;
    QPointF m_lastPosition;
};

}  // namespace orvane
