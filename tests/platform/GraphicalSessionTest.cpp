#include <map>
#include <string>

#include <gtest/gtest.h>
#include <QProcess>

#include "platform/GraphicalSession.h"

namespace orvane::platform {
namespace {

TEST(GraphicalSession, TableOfEnvironments) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Environment environment;
        bool hasSession;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, false},
        {"an X display", {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"an empty DISPLAY", {{"DISPLAY", ""}}, false},
        {"X11 asked for, no display", {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {"Wayland asked for, no display", {{"QT_QPA_PLATFORM", "wayland-egl"}}, false},
        {"both desktop platforms, no display", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"vnc with options", {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {"the frame buffer after X11", {{"QT_QPA_PLATFORM", "xcb;linuxfb"}}, true},
        {"an empty list", {{"QT_QPA_PLATFORM", ";"}}, false},
        {"X11 asked for, display set", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
    };
    for (const auto& c : cases) {
        const auto read = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(hasGraphicalSession(read), c.hasSession) << c.name;
    }
}

}  // namespace
}  // namespace orvane::platform
