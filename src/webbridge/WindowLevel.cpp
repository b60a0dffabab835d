#include "webbridge/WindowLevel.h"

#include <QWidget>

namespace orvane {

void setWindowFloating(QWidget& window, bool floating) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == floating) {
        return;
    }
    const bool visible = window.isVisible();
    const bool active = window.isActiveWindow();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (visible) {
        window.show();
    }
    if (active) {
        window.activateWindow();
    }
}

}  // namespace orvane
