#include "platform/GraphicalSession.h"

#include <cstdlib>
#include <string_view>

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

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool hasGraphicalSession(const EnvironmentReader& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) {
        return true;
    }
    // "name[:options]", several separated by ";" in the order Qt tries them.
    const std::string platforms = environment("QT_QPA_PLATFORM").value_or(std::string());
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty() && !needsSession(entry)) {
            return true;
        }
    }
    // With none named Qt picks the desktop's own, which needs a session too.
    return false;
}

}  // namespace orvane::platform
