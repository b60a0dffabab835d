/*
 * Sends the mouse input of the page's child widgets through a DragStripTracker, which decides per
 * event whether the page gets it as usual, whether a press is held back, whether it becomes a
 * system move of the top-level window, or whether the held press is replayed as a click,
 * optionally toggling maximized. event() installs the view as event filter on each child widget,
 * eventFilter() passes mouse events to filterMouse() unless a replay is running, and filterMouse()
 * maps the point, asks the tracker and carries out its action.
 */
#include "webbridge/DragWebView.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace orvane {

DragWebView::DragWebView(QWidget* parent) : QWebEngineView(parent) {}

DragWebView::~DragWebView() = default;

bool DragWebView::event(QEvent* event) {
    // The page's input arrives at the engine's child widget, not at the view: watch the children.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (auto* child = static_cast<QChildEvent*>(event)->child();
            child && child->isWidgetType()) {
            // Removing first leaves the view installed once on a child that is reported by both
            // ChildAdded and ChildPolished.
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
    }
    return QWebEngineView::event(event);
}

bool DragWebView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Events sent by the replay below skip the tracker, so the held press and its release
            // reach the page unchanged.
            if (!m_replaying) {
                return filterMouse(watched, static_cast<QMouseEvent*>(event));
            }
            break;
        default:
            break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

bool DragWebView::filterMouse(QObject* target, QMouseEvent* event) {
    QWidget* top = window();
    // Right-button and other non-left presses and releases go straight to the page; moves are
    // always tracked.
    if (!top || event->button() == Qt::RightButton ||
        (event->type() != QEvent::MouseMove && event->button() != Qt::LeftButton)) {
        return false;
    }
    // Taken from the global position, so the point is the same whichever child got the event, in
    // the top-level window's coordinates.
    const QPoint point = mapTo(top, mapFromGlobal(event->globalPosition().toPoint()));
    DragStripTracker::Action action = DragStripTracker::Action::pass;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            action = m_tracker.press(point, event->type() == QEvent::MouseButtonDblClick);
            if (action == DragStripTracker::Action::hold) {
                // The press is swallowed, so a copy is kept to replay later.
                m_heldPress.reset(static_cast<QMouseEvent*>(event->clone()));
            }
            break;
        case QEvent::MouseMove:
            action = m_tracker.move(point);
            break;
        default:
            action = m_tracker.release(point);
            break;
    }
    switch (action) {
        case DragStripTracker::Action::pass:
            return false;
        case DragStripTracker::Action::hold:
            return true;
        case DragStripTracker::Action::startDrag:
            // The held press never reaches the page: the gesture became a window move.
            m_heldPress.reset();
            if (QWindow* handle = top->windowHandle()) {
                handle->startSystemMove();
            }
            return true;
        case DragStripTracker::Action::deliverClick:
        case DragStripTracker::Action::deliverClickAndZoom:
            if (m_heldPress) {
                m_replaying = true;
                // Press first, then the current release, to the widget that got them.
                QCoreApplication::sendEvent(target, m_heldPress.get());
                QCoreApplication::sendEvent(target, event);
                m_replaying = false;
                m_heldPress.reset();
            }
            if (action == DragStripTracker::Action::deliverClickAndZoom) {
                top->isMaximized() ? top->showNormal() : top->showMaximized();
            }
            return true;
    }
    return false;
}

}  // namespace orvane
