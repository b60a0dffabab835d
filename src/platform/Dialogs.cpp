#include "platform/Dialogs.h"

#include <QRect>

#include "platform/Log.h"

namespace orvane::platform {

void Dialogs::placeWindowKeepingKeyLevel(QWindow* window, double top, bool useDefaultTop) {
    const WindowLevel level = keyWindowLevel();
    placeWindowAtRightEdge(window, top, useDefaultTop);
    setKeyWindowLevel(level);
}

RightEdgeFrame rightEdgeFrame(const QRect& available, double windowWidth, double top,
                              bool useDefaultTop) {
    RightEdgeFrame frame;
    frame.placement.screenWidth = available.width();
    frame.placement.screenHeight = available.height();
    // Only the area's size decides the left edge: the host windows are laid out from x = 0 up to
    // this edge, so it is also the room they get.
    frame.placement.left = available.width() - windowWidth;
    frame.top = useDefaultTop ? available.top() : top;
    return frame;
}

void HeadlessDialogs::showAlert(const std::string& title, const std::string& message) {
    ORVANE_LOG_ERROR("alert not shown: " + title + ": " + message);
}

AlertAnswer HeadlessDialogs::runAlert(const AlertRequest&) {
    return {};
}

SavePanelAnswer HeadlessDialogs::runSavePanel(const SavePanelRequest&) {
    return {};
}

OpenPanelAnswer HeadlessDialogs::runOpenPanel(const OpenPanelRequest&) {
    return {};
}

WindowPlacement HeadlessDialogs::placeWindowAtRightEdge(QWindow*, double, bool) {
    return {};
}

WindowLevel HeadlessDialogs::keyWindowLevel() {
    return WindowLevel::normal;
}

void HeadlessDialogs::setKeyWindowLevel(WindowLevel) {}

}  // namespace orvane::platform
