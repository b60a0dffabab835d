/*
 * Lays a transparent child widget over a control and passes its mouse presses to a ClickCatcher.
 * Left presses are first counted by a ClickCounter from their position and time, then passed with
 * the Control key's state; right presses go straight to the catcher. The view watches the
 * control's resize events to keep covering it.
 */
#include "ui/RightClickableView.h"

#include <QEvent>
#include <QMouseEvent>
#include <utility>

namespace orvane {

RightClickableView::RightClickableView(ClickCatcher::Actions actions, QWidget* parent,
                                       std::unique_ptr<DebounceTimer> timer)
    : QWidget(parent),
      m_catcher(std::move(actions),
                timer ? std::move(timer) : std::make_unique<QtDebounceTimer>()) {}

RightClickableView* RightClickableView::cover(QWidget& control, ClickCatcher::Actions actions,
                                              std::unique_ptr<DebounceTimer> timer) {
    auto* view = new RightClickableView(std::move(actions), &control, std::move(timer));
    view->setGeometry(control.rect());
    control.installEventFilter(view);
    view->raise();
    view->show();
    return view;
}

bool RightClickableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // Returning false lets the control handle its own resize too.
    return false;
}

void RightClickableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int count = m_leftClicks.press(event->position(), event->timestamp());
        m_catcher.leftMouseDown({count, event->modifiers().testFlag(Qt::ControlModifier)});
    } else if (event->button() == Qt::RightButton) {
        m_catcher.rightMouseDown();
    }
    // Accepted for every button, so no press reaches the control beneath.
    event->accept();
}

// The second press of a double click arrives as its own event type; it is a press like any other.
void RightClickableView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

}  // namespace orvane
