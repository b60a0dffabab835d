#include "platform/GraphicalSession.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

namespace orvane::platform {

namespace {

// The platforms that show windows through a desktop session's display server.
bool needsSession(std::string_view platform) {
    return platform == "xcb" || platform.starts_with("wayland");
}

bool isSet(const EnvironmentReader& environment, const char* name) {
    const auto value = environment(name);
    return value && !value->empty();
}

// The platform names of QT_QPA_PLATFORM ("name[:options]", several separated by ";" in the order
// Qt tries them), without their options.
std::vector<std::string> platformNames(const std::string& platforms) {
    std::vector<std::string> names;
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            names.emplace_back(entry);
        }
    }
    return names;
}

// Whether Qt would show windows through X11 and nothing else: X11 is named alone, or nothing is
// named and there is no Wayland display for Qt to prefer.
bool onlyX11(const EnvironmentReader& environment) {
    const auto names = platformNames(environment("QT_QPA_PLATFORM").value_or(std::string()));
    if (names.empty()) {
        return !isSet(environment, "WAYLAND_DISPLAY");
    }
    for (const auto& name : names) {
        if (name != "xcb") {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool hasGraphicalSession(const EnvironmentReader& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) {
        return true;
    }
    for (const auto& name : platformNames(environment("QT_QPA_PLATFORM").value_or(std::string()))) {
        if (!needsSession(name)) {
            return true;
        }
    }
    // With none named Qt picks the desktop's own, which needs a session too.
    return false;
}

bool canOpenX11Display(const std::string& display) {
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

std::optional<std::string> graphicalSessionProblem(const EnvironmentReader& environment,
                                                   const DisplayProbe& canOpen) {
    if (!hasGraphicalSession(environment)) {
        return std::string(kNoGraphicalSessionMessage);
    }
    if (!onlyX11(environment)) {
        return std::nullopt;
    }
    const std::string display = environment("DISPLAY").value_or(std::string());
    if (canOpen(display)) {
        return std::nullopt;
    }
    return "orvane: cannot open the X display \"" + display +
           "\" (no X server answers there, or it does not let this user in); to run without a "
           "desktop, start it under Xvfb: xvfb-run -a scripts/run";
}

}  // namespace orvane::platform
