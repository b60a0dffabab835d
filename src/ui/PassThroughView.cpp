/*
 * Keeps the widget's mask equal to the union of its visible children's geometries. Adding or
 * removing a child refreshes it, and each widget child gets this view as its event filter so that
 * its show, hide, move and resize refresh it too. Outside the mask, clicks reach whatever lies
 * beneath.
 */
#include "ui/PassThroughView.h"

#include <QChildEvent>
#include <QEvent>
#include <QRegion>

namespace orvane {

PassThroughView::PassThroughView(QWidget* parent) : QWidget(parent) {
    // Before any child is added the area is empty, so the view starts out transparent for the
    // mouse.
    refreshHitArea();
}

bool PassThroughView::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (event->type() == QEvent::ChildAdded && child->isWidgetType()) {
            // Only widget children can be shown or moved, so only they are watched; the filter
            // never consumes an event.
            child->installEventFilter(this);
        }
        refreshHitArea();
    }
    return QWidget::event(event);
}

bool PassThroughView::eventFilter(QObject* watched, QEvent* event) {
    // A child moved to another parent keeps this filter; this check ignores its events from then
    // on.
    if (watched->parent() == this) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
                refreshHitArea();
                break;
            default:
                break;
        }
    }
    return false;
}

void PassThroughView::refreshHitArea() {
    QRegion area;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden rather than isVisible, so children still count while the view itself is hidden.
        if (child && !child->isHidden()) {
            area += child->geometry();
        }
    }
    // With nothing to hit, the view and its (hidden) children are not there for the mouse; an
    // empty mask would mean no mask at all.
    setAttribute(Qt::WA_TransparentForMouseEvents, area.isEmpty());
    if (area.isEmpty()) {
        clearMask();
    } else {
        setMask(area);
    }
}

}  // namespace orvane
