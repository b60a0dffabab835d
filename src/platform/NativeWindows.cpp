/*
 * Gives an X11 window the WM_TRANSIENT_FOR property naming its owner, reaching the display through
 * Qt's X11 native interface; when Qt is built without X11 support, or there is no X connection, it
 * does nothing.
 */
#include "platform/NativeWindows.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <QGuiApplication>

namespace orvane::platform {

void setTransientForOnDisplay(WId window, WId owner) {
#if QT_CONFIG(xcb)
    if (window == 0 || owner == 0 || !qGuiApp) {
        return;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    const auto ownerId = static_cast<xcb_window_t>(owner);
    // Replaces the property with one 32-bit window id, so the earlier owner is dropped; the flush
    // sends the request at once.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
    xcb_flush(connection);
#else
    (void)window;
    (void)owner;
#endif
}

}  // namespace orvane::platform
