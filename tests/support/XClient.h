#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/uio.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace orvane::test {

// Another client of the test's X server, over a connection of its own: reads what the window
// manager and the server say about the windows, and types on the keyboard through the server's
// test extension, as the user does. The desktop tests build on it.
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

    // A key typed alone.
    void press(xcb_keysym_t key) {
        fakeKey(2, keycode(key));
        fakeKey(3, keycode(key));
        xcb_flush(m_connection);
    }
    // A key combination typed on the keyboard: the modifier held while the key goes down and up.
    void type(xcb_keysym_t modifier, xcb_keysym_t key) {
        fakeKey(2, keycode(modifier));
        fakeKey(2, keycode(key));
        fakeKey(3, keycode(key));
        fakeKey(3, keycode(modifier));
        xcb_flush(m_connection);
    }
    // A click of the left mouse button at a point of the screen, the pointer moved there first.
    void click(int16_t x, int16_t y) {
        fakeInput(6, 0, x, y);
        fakeInput(4, 1);
        fakeInput(5, 1);
        xcb_flush(m_connection);
    }
    // Where a window's inside lies on the screen.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool contains(int pointX, int pointY) const {
            return pointX >= x && pointX < x + width && pointY >= y && pointY < y + height;
        }
    };
    Area area(xcb_window_t window) {
        Area found;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        if (geometry && place) {
            found = {place->dst_x, place->dst_y, geometry->width, geometry->height};
        }
        std::free(geometry);
        std::free(place);
        return found;
    }

protected:
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const auto count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            const int perCode = reply->keysyms_per_keycode;
            for (int code = 0; code < count && !found; ++code) {
                for (int i = 0; i < perCode && !found; ++i) {
                    if (syms[code * perCode + i] == keysym) {
                        found = xcb_keycode_t(setup->min_keycode + code);
                    }
                }
            }
        }
        std::free(reply);
        return found;
    }
    // The test extension's FakeInput request: a key going down (2) or up (3), as if typed.
    void fakeKey(uint8_t type, xcb_keycode_t code) { fakeInput(type, code); }
    // Any of its inputs: a key (2, 3), a button (4, 5) or the pointer moved to a point (6).
    void fakeInput(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
        struct {
            uint8_t major;
            uint8_t minor;
            uint16_t length;
            uint8_t type;
            uint8_t detail;
            uint8_t pad0[2];
            uint32_t time;
            xcb_window_t root;
            uint8_t pad1[8];
            int16_t rootX;
            int16_t rootY;
            uint8_t pad2[7];
            uint8_t deviceId;
        } request{};
        static_assert(sizeof(request) == 36);
        request.type = type;
        request.detail = detail;
        request.root = type == 6 ? m_root : xcb_window_t{XCB_NONE};
        request.rootX = x;
        request.rootY = y;
        static xcb_extension_t extension{"XTEST", 0};
        const xcb_protocol_request_t protocol{1, &extension, 2, 1};
        iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_send_request(m_connection, 0, parts + 2, &protocol);
    }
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
