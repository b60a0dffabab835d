#include "webbridge/WindowLevel.h"

#include <QWidget>
#include <QWindow>

namespace orvane {

void setWindowFloating(QWidget& window, bool floating) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == floating) {
        return;
    }
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, floating);
    if (QWindow* native = window.windowHandle()) {
        // The widget's own flag change would destroy the native window and make a new one (a
        // flash, a new window id, the focus lost); the platform window takes the level in place
        // instead (on X11 the window manager's above state).
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    // No native window yet: the flag is simply taken along when it is made.
    window.setWindowFlags(flags);
}

}  // namespace orvane
