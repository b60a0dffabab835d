#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace orvane::test {

// Another client of the test's X server, over a connection of its own: reads what the window
// manager and the server say about the windows. The desktop tests build on it.
class XClient {
public:
    XClient() {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_window_t activeWindow() { return first(windows(m_root, "_NET_ACTIVE_WINDOW")); }
    // The window holding the X server's keyboard focus.
    xcb_window_t keyboardFocus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_NONE};
        std::free(reply);
        return focus;
    }

protected:
    static xcb_window_t first(const std::vector<xcb_window_t>& list) {
        return list.empty() ? xcb_window_t{XCB_NONE} : list.front();
    }
    xcb_atom_t atom(const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }
    // A property of 32-bit values of the type.
    std::vector<uint32_t> values(xcb_window_t window, const std::string& property,
                                 xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 1024),
            nullptr);
        std::vector<uint32_t> list;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            list.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return list;
    }
    std::vector<xcb_window_t> windows(xcb_window_t window, const std::string& property) {
        return values(window, property, XCB_ATOM_WINDOW);
    }
    std::vector<xcb_atom_t> atoms(xcb_window_t window, const std::string& property) {
        return values(window, property, XCB_ATOM_ATOM);
    }
    // A UTF-8 text property.
    std::string text(xcb_window_t window, const std::string& property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom(property), atom("UTF8_STRING"), 0, 1024),
            nullptr);
        std::string value;
        if (reply && reply->format == 8) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         std::size_t(xcb_get_property_value_length(reply)));
        }
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

}  // namespace orvane::test
