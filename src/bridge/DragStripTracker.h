#pragma once

#include <QPoint>

namespace orvane {

// The top strip of a page window works as its title bar: a press there that moves drags the
// window, a double click zooms it, and a press released without moving reaches the page as a
// normal click (press and release together, on release). Presses below the strip reach the page at
// once. Coordinates are window coordinates, y measured down from the top edge. Needs no display.
class DragStripTracker {
public:
    static constexpr int kStripHeight = 40;
    static constexpr int kDragDistance = 5;

    enum class Action {
        // Let the event reach the page as it is.
        pass,
        // Hold the event back.
        hold,
        // Hold the event back and start moving the window.
        startDrag,
        // Deliver the held press, then this release.
        deliverClick,
        // The same, and zoom the window.
        deliverClickAndZoom,
    };

    static bool inStrip(QPoint point) { return point.y() <= kStripHeight; }

    Action press(QPoint point, bool doubleClick);
    Action move(QPoint point);
    Action release(QPoint point);

    bool isTracking() const { return m_state != State::idle; }

private:
    enum class State { idle, pressed, dragging };

    State m_state = State::idle;
    QPoint m_pressPoint;
    bool m_doubleClick = false;
};

}  // namespace orvane
