#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/GraphicalSession.h"
#include "support/UnixSocket.h"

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

// Which displays are tried, in Qt's order, and the line when none of them opens.
TEST(GraphicalSession, TheDisplaysQtWouldTryAreProbedAndNamedWhenNoneOpens) {
    using Environment = std::map<std::string, std::string>;
    const std::string noSession = kNoGraphicalSessionMessage;
    const std::string howToRun =
        ", or it does not let this user in); to run without a desktop, start it under Xvfb: "
        "xvfb-run -a scripts/run";
    const std::string closedX =
        "orvane: cannot open the X display \":93\" (no X server answers there" + howToRun;
    const std::string closedWayland =
        "orvane: cannot open the Wayland display \"wayland-9\" (no Wayland compositor answers "
        "there" +
        howToRun;
    const std::string closedBoth =
        "orvane: cannot open the Wayland display \"wayland-9\" or the X display \":93\" (no "
        "display server answers at either" +
        howToRun;
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> tried;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, {}, noSession},
        {"a stale display", {{"DISPLAY", ":93"}}, {"X :93"}, closedX},
        {"a stale display, X11 asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb"}},
         {"X :93"},
         closedX},
        {"a display that opens", {{"DISPLAY", ":0"}}, {"X :0"}, std::nullopt},
        {"offscreen asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "offscreen"}},
         {},
         std::nullopt},
        {"X11 or else the frame buffer",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;linuxfb"}},
         {},
         std::nullopt},
        {"a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {"Wayland wayland-0"},
         std::nullopt},
        {"a dead Wayland display alone",
         {{"WAYLAND_DISPLAY", "wayland-9"}},
         {"Wayland wayland-9"},
         closedWayland},
        // Qt's order: Wayland first, X11 after it.
        {"a Wayland display beside a stale one",
         {{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {"Wayland wayland-0"},
         std::nullopt},
        {"a dead Wayland display beside an open one",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-9"}},
         {"Wayland wayland-9", "X :0"},
         std::nullopt},
        {"a dead Wayland display and a stale one",
         {{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-9"}},
         {"Wayland wayland-9", "X :93"},
         closedBoth},
        {"a Wayland session named by its type",
         {{"DISPLAY", ":93"}, {"XDG_SESSION_TYPE", "wayland"}},
         {"Wayland wayland-0"},
         std::nullopt},
        {"an X11 session type",
         {{"DISPLAY", ":93"}, {"XDG_SESSION_TYPE", "x11"}},
         {"X :93"},
         closedX},
        {"Wayland asked for, and it is dead",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-9"}, {"QT_QPA_PLATFORM", "wayland"}},
         {"Wayland wayland-9"},
         closedWayland},
        {"Wayland named twice is tried once",
         {{"WAYLAND_DISPLAY", "wayland-9"}, {"QT_QPA_PLATFORM", "wayland-egl;wayland"}},
         {"Wayland wayland-9"},
         closedWayland},
        {"X11 asked for beside a Wayland session",
         {{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "xcb"}},
         {"X :93"},
         closedX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
        };
        std::vector<std::string> tried;
        const DisplayProbes probes{
            [&](const std::string& display) {
                tried.push_back("X " + display);
                return display == ":0";
            },
            [&](const std::string& display) {
                tried.push_back("Wayland " + display);
                return display == "wayland-0";
            },
        };
        EXPECT_EQ(graphicalSessionProblem(read, probes), c.problem);
        EXPECT_EQ(tried, c.tried);
    }
}

// The probe itself, on what a session can leave where its compositor was.
TEST(GraphicalSession, AWaylandDisplayWithoutAServingCompositorDoesNotOpen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(canOpenWaylandDisplay(folder.filePath("missing").toStdString()));

    // The socket file a killed compositor leaves: nothing listens on it.
    const std::string stale = folder.filePath("stale").toStdString();
    ::close(test::bindUnixSocket(stale, false));
    EXPECT_FALSE(canOpenWaylandDisplay(stale));

    // Something that takes the connection and closes it unanswered.
    const std::string closing = folder.filePath("closing").toStdString();
    const int listener = test::bindUnixSocket(closing, true);
    std::thread server([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
            ::close(connection);
        }
    });
    EXPECT_FALSE(canOpenWaylandDisplay(closing));
    server.join();
    ::close(listener);
}

}  // namespace
}  // namespace orvane::platform
