/*
 * Runs the strip's press, move and release state machine: idle, pressed, then dragging. Each call
 * returns what to do with the event.
 */
#include "bridge/DragStripTracker.h"

#include <cstdlib>

namespace orvane {

DragStripTracker::Action DragStripTracker::press(QPoint point, bool doubleClick) {
    // A second press while tracking, or one below the strip, goes through untouched.
    if (m_state != State::idle || !inStrip(point)) {
        return Action::pass;
    }
    m_state = State::pressed;
    m_pressPoint = point;
    m_doubleClick = doubleClick;
    return Action::hold;
}

DragStripTracker::Action DragStripTracker::move(QPoint point) {
    switch (m_state) {
        case State::idle:
            return Action::pass;
        case State::dragging:
            return Action::hold;
        case State::pressed:
            break;
    }
    // Either axis is enough: pressing at (10,20) and moving to (14,20) still holds, while (15,20)
    // counts as moved.
    const bool moved = std::abs(point.x() - m_pressPoint.x()) >= kDragDistance ||
                       std::abs(point.y() - m_pressPoint.y()) >= kDragDistance;
    // A move that leaves the strip never starts a drag; the press stays held.
    if (inStrip(point) && moved) {
        m_state = State::dragging;
        return Action::startDrag;
    }
    return Action::hold;
}

DragStripTracker::Action DragStripTracker::release(QPoint point) {
    const State state = m_state;
    // Reset first, so any release ends the tracking.
    m_state = State::idle;
    switch (state) {
        case State::idle:
            return Action::pass;
        case State::dragging:
            // The window was moved: the page gets nothing of the gesture.
            return Action::hold;
        case State::pressed:
            break;
    }
    // Zoom only when the press was a double click and the release is still in the strip.
    return m_doubleClick && inStrip(point) ? Action::deliverClickAndZoom : Action::deliverClick;
}

}  // namespace orvane
