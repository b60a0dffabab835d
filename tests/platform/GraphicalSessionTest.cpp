#include <map>
#include <optional>
#include <string>
#include <vector>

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

// Which displays are tried, and the line when the one tried does not open.
TEST(GraphicalSession, AnXDisplayThatDoesNotOpenIsNamed) {
    using Environment = std::map<std::string, std::string>;
    const std::string noSession = kNoGraphicalSessionMessage;
    const std::string closed =
        "orvane: cannot open the X display \":93\" (no X server answers there, or it does not let "
        "this user in); to run without a desktop, start it under Xvfb: xvfb-run -a scripts/run";
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> tried;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, {}, noSession},
        {"a stale display", {{"DISPLAY", ":93"}}, {":93"}, closed},
        {"a stale display, X11 asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb"}},
         {":93"},
         closed},
        {"a display that opens", {{"DISPLAY", ":0"}}, {":0"}, std::nullopt},
        {"offscreen asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "offscreen"}},
         {},
         std::nullopt},
        {"X11 or else the frame buffer",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;linuxfb"}},
         {},
         std::nullopt},
        {"a Wayland display beside it",
         {{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
        };
        std::vector<std::string> tried;
        const auto probe = [&](const std::string& display) {
            tried.push_back(display);
            return display == ":0";
        };
        EXPECT_EQ(graphicalSessionProblem(read, probe), c.problem);
        EXPECT_EQ(tried, c.tried);
    }
}

}  // namespace
}  // namespace orvane::platform
