/*
 * Tests the checks run before Qt starts. hasGraphicalSession reads only the environment.
 * graphicalSessionProblem and chooseDisplayPlatform probe the X and Wayland displays the
 * environment names, in the order Qt would try its platforms, and give the platform to hand Qt or
 * a one-line problem. Every input comes through an EnvironmentReader and a DisplayProbes made of
 * two probe callbacks, a time limit and a plugin list, so most cases only record which displays
 * were probed. The last tests call the real canOpenWaylandDisplay and availablePlatforms,
 * redirecting stderr or using sockets in temporary folders.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/GraphicalSession.h"
#include "support/UnixSocket.h"

namespace orvane::platform {
namespace {

// The case's variables, and the runtime folder of a desktop session where they name none.
EnvironmentReader inSession(std::map<std::string, std::string> variables) {
    // emplace keeps any value the case gives, even an empty one, and adds the runtime folder only
    // when the case names none; the Wayland checks need it set to an absolute path.
    variables.emplace("XDG_RUNTIME_DIR", "/run/user/1000");
    // The map is captured by value, so the reader stays valid after this function returns.
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

// hasGraphicalSession only reads variables; nothing is probed.
TEST(GraphicalSession, TableOfEnvironments) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Environment environment;
        bool hasSession;
    };
    // A display variable counts only when it is not empty. A platform list naming only xcb or
    // Wayland entries still needs a display, while any entry that draws elsewhere (offscreen, vnc,
    // linuxfb) is enough, even after xcb and with options. An empty list counts as nothing set.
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
        // Returns nullopt for every name the case does not set.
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
    // The line expected when nothing names a display at all.
    const std::string noSession = kNoGraphicalSessionMessage;
    // The shared tail of each line when a named display does not open.
    const std::string howToRun =
        ", or it does not let this user in); name a display that answers (DISPLAY, "
        "WAYLAND_DISPLAY or -display), or see orvane --help";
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
    // tried lists each probe call in order as "X name" or "Wayland name", so skipped probes and
    // their order are checked too.
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> tried;
        std::optional<std::string> problem;
    };
    // Worked cases: with DISPLAY :93 and WAYLAND_DISPLAY wayland-9, Wayland is probed first, then
    // X, and both failures make one line. XDG_SESSION_TYPE wayland with no WAYLAND_DISPLAY probes
    // wayland-0. An explicit xcb never probes Wayland, and a Wayland platform named twice is
    // probed once. When an entry that draws elsewhere follows a failed desktop one, no problem is
    // reported.
    const std::vector<Case> cases{
        {"nothing set", {}, {}, noSession},
        {"a stale display", {{"DISPLAY", ":93"}}, {"X :93"}, closedX},
        {"a stale display, X11 asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb"}},
         {"X :93"},
         closedX},
        {"a display that opens", {{"DISPLAY", ":0"}}, {"X :0"}, std::nullopt},
        // Offscreen's OpenGL would open the X display: it is checked, and no line comes of it.
        {"offscreen asked for",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "offscreen"}},
         {"X :93"},
         std::nullopt},
        {"offscreen asked for without an X display",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         {},
         std::nullopt},
        // X11 is tried first, as Qt would; the frame buffer is what is left.
        {"X11 or else the frame buffer",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;linuxfb"}},
         {"X :93"},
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
        const EnvironmentReader read = inSession(c.environment);
        std::vector<std::string> tried;
        // The X probe answers only :0 and the Wayland probe only wayland-0; both record every
        // call.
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
        // DisplayProbes here gives no time limit or plugin list, so the defaults are used.
        EXPECT_EQ(graphicalSessionProblem(read, probes), c.problem);
        EXPECT_EQ(tried, c.tried);
    }
}

// The platform Qt is given: the first in Qt's order that it can load and that answers (a desktop
// display) or draws elsewhere, with its options; never one that was tried and did not answer.
TEST(GraphicalSession, QtIsGivenTheOnePlatformThatAnswered) {
    using Environment = std::map<std::string, std::string>;
    // The plugins taken to be installed, including vkkhrdisplay, which loads but cannot show these
    // windows.
    const PlatformList here = [](const EnvironmentReader&) {
        return std::vector<std::string>{"offscreen", "linuxfb",     "vkkhrdisplay",
                                        "wayland",   "wayland-egl", "xcb"};
    };
    struct Case {
        const char* name;
        Environment environment;
        std::string platform;
        std::optional<std::string> problem;
    };
    // The line for vkkhrdisplay when no other platform in the list can be used.
    const std::string refused =
        "orvane: cannot show its windows on the Qt display platform \"vkkhrdisplay\" (they cannot "
        "be drawn there); name another (-platform or QT_QPA_PLATFORM), or see orvane --help";
    // Worked cases: the first platform that loads and either answers or draws elsewhere is chosen,
    // and its options and letter case are passed on as written. nosuchplugin is skipped as not
    // installed. With xcb;vkkhrdisplay and DISPLAY :93, X fails first and vkkhrdisplay cannot be
    // used, so the X failure is reported and no platform is given.
    const std::vector<Case> cases{
        {"an X display", {{"DISPLAY", ":0"}}, "xcb", std::nullopt},
        {"a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         "wayland",
         std::nullopt},
        {"a Wayland display that does not answer beside an X one",
         {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
         "xcb",
         std::nullopt},
        {"X11 that does not answer, then offscreen",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;offscreen"}},
         "offscreen",
         std::nullopt},
        {"X11 that answers, then offscreen",
         {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb;offscreen"}},
         "xcb",
         std::nullopt},
        {"a platform not here is passed over",
         {{"QT_QPA_PLATFORM", "nosuchplugin;offscreen"}},
         "offscreen",
         std::nullopt},
        {"options and case kept",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "Wayland-EGL:opt=1"}},
         "Wayland-EGL:opt=1",
         std::nullopt},
        {"the frame buffer with its device",
         {{"QT_QPA_PLATFORM", "linuxfb:fb=/dev/fb9"}},
         "linuxfb:fb=/dev/fb9",
         std::nullopt},
        {"the Vulkan display alone", {{"QT_QPA_PLATFORM", "vkkhrdisplay"}}, "", refused},
        {"the Vulkan display, then offscreen",
         {{"QT_QPA_PLATFORM", "vkkhrdisplay;offscreen"}},
         "offscreen",
         std::nullopt},
        {"the Vulkan display after X11 that does not answer",
         {{"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;vkkhrdisplay"}},
         "",
         "orvane: cannot open the X display \":93\" (no X server answers there, or it does not "
         "let this user in); name a display that answers (DISPLAY, WAYLAND_DISPLAY or -display), "
         "or see orvane --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentReader read = inSession(c.environment);
        // In order: the X probe, the Wayland probe, the time limit and the plugin list.
        const DisplayProbes probes{
            [](const std::string& display) { return display == ":0"; },
            [](const std::string& display) { return display == "wayland-0"; },
            kDisplayCheckTimeLimit,
            here,
        };
        // choice carries the platform to give Qt, empty when there is a problem.
        const auto choice = chooseDisplayPlatform(read, probes);
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.problem, c.problem);
    }
}

// What offscreen would open through OpenGL: an X display named that does not answer is given to
// be forgotten, one that answers is kept, and none is checked when none is named.
TEST(GraphicalSession, OffscreenForgetsAnXDisplayThatDoesNotAnswer) {
    struct Case {
        const char* name;
        std::optional<std::string> display;
        std::optional<std::string> forgotten;
    };
    // forgotten is what chooseDisplayPlatform reports in unansweredX11Display.
    const std::vector<Case> cases{
        {"one that does not answer", ":93", ":93"},
        {"one that answers", ":0", std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform is always offscreen; DISPLAY is what the case gives, or unset.
        const auto read = [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "QT_QPA_PLATFORM") {
                return "offscreen";
            }
            return std::string_view(name) == "DISPLAY" ? c.display : std::nullopt;
        };
        // Only :0 answers on X; the Wayland probe always refuses, and the plugins are offscreen
        // and xcb.
        const DisplayProbes probes{
            [](const std::string& display) { return display == ":0"; },
            [](const std::string&) { return false; },
            kDisplayCheckTimeLimit,
            [](const EnvironmentReader&) {
                return std::vector<std::string>{"offscreen", "xcb"};
            },
        };
        const auto choice = chooseDisplayPlatform(read, probes);
        EXPECT_EQ(choice.platform, "offscreen");
        EXPECT_EQ(choice.problem, std::nullopt);
        // offscreen is chosen in every case; only the X display to forget differs.
        EXPECT_EQ(choice.unansweredX11Display, c.forgotten);
    }
}

// The Wayland client library looks for a display named by a relative name in the runtime folder,
// and without one says so on the terminal itself: such a display is not probed, and the line says
// why. A display named by its absolute path needs no runtime folder.
TEST(GraphicalSession, AWaylandDisplayWithoutItsRuntimeFolderIsNotProbed_TheLineSaysWhy) {
    using Environment = std::map<std::string, std::string>;
    const std::string howToRun =
        "; name a display that answers (DISPLAY, WAYLAND_DISPLAY or -display), or see orvane "
        "--help";
    // How a relative Wayland display without a usable runtime folder appears in the line.
    const std::string waylandWithoutRuntime =
        "the Wayland display \"wayland-0\" (XDG_RUNTIME_DIR, where its socket is looked for, is "
        "not set to an absolute path)";
    const std::string closedX =
        "the X display \":93\" (no X server answers there, or it does not let this user in)";
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> tried;
        std::string platform;
        std::optional<std::string> problem;
    };
    // A relative WAYLAND_DISPLAY with XDG_RUNTIME_DIR unset, empty or relative is never probed,
    // yet it keeps its place in the line in the order of the platform list. Then an X display that
    // answers is chosen, while one that does not answer is named beside it. A display given as an
    // absolute path is probed without a runtime folder.
    const std::vector<Case> cases{
        {"no runtime folder",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         "",
         "orvane: cannot open " + waylandWithoutRuntime + howToRun},
        {"an empty one",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", ""}},
         {},
         "",
         "orvane: cannot open " + waylandWithoutRuntime + howToRun},
        {"a relative one",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "run/user/1000"}},
         {},
         "",
         "orvane: cannot open " + waylandWithoutRuntime + howToRun},
        {"a runtime folder",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {"Wayland wayland-0"},
         "wayland",
         std::nullopt},
        {"a display named by its path",
         {{"WAYLAND_DISPLAY", "/run/user/1000/wayland-0"}},
         {"Wayland /run/user/1000/wayland-0"},
         "wayland",
         std::nullopt},
        {"an X display beside it that answers",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"X :0"},
         "xcb",
         std::nullopt},
        {"the session type's display beside an X display that answers",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
         {"X :0"},
         "xcb",
         std::nullopt},
        {"an X display beside it that does not answer",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":93"}},
         {"X :93"},
         "",
         "orvane: cannot open " + waylandWithoutRuntime + " or " + closedX + howToRun},
        {"X11 named first",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":93"}, {"QT_QPA_PLATFORM", "xcb;wayland"}},
         {"X :93"},
         "",
         "orvane: cannot open " + closedX + " or " + waylandWithoutRuntime + howToRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike inSession, this reader sets XDG_RUNTIME_DIR only when the case does.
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
                // Answers both the relative name and the same display's absolute path.
                return display == "wayland-0" || display == "/run/user/1000/wayland-0";
            },
            kDisplayCheckTimeLimit,
            [](const EnvironmentReader&) {
                return std::vector<std::string>{"wayland", "xcb"};
            },
        };
        const auto choice = chooseDisplayPlatform(read, probes);
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.problem, c.problem);
        EXPECT_EQ(tried, c.tried);
    }
}

// The probe itself without a runtime folder: it says nothing on the terminal, where the Wayland
// client library would.
TEST(GraphicalSession, TheWaylandProbeWithoutARuntimeFolderWritesNothing) {
    // Saved so the test's own environment is restored at the end.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryFile error;
    ASSERT_TRUE(error.open());
    // Flushed before stderr is redirected, so earlier output does not land in the file.
    std::fflush(stderr);
    // Keeps a descriptor to the real stderr to put back afterwards.
    const int terminal = ::dup(STDERR_FILENO);
    ::dup2(error.handle(), STDERR_FILENO);
    // Unset, empty and relative runtime folders in turn.
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""),
          std::optional<QByteArray>("run/user/1000")}) {
        if (value) {
            qputenv("XDG_RUNTIME_DIR", *value);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        // A relative name, which would need a runtime folder to be looked up in.
        EXPECT_FALSE(canOpenWaylandDisplay("wayland-none")) << value.value_or("(unset)").data();
    }
    // Flushed again so anything written lands in the file before stderr goes back to the terminal.
    std::fflush(stderr);
    ::dup2(terminal, STDERR_FILENO);
    ::close(terminal);
    // Restores unset as unset, not as an empty value.
    if (runtime.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QFile written(error.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Nothing at all may have been written to stderr by the probes.
    EXPECT_EQ(written.readAll().toStdString(), "");
}

// An installed program is not run from a source tree: its lines name what it can be told.
TEST(GraphicalSession, TheLinesNameADisplayAndTheHelpNotTheSourceTree) {
    // Both probes refuse every display.
    const DisplayProbes closed{[](const std::string&) { return false; },
                               [](const std::string&) { return false; }};
    // Nothing is set, so this line is the no-session one and the default probes are never needed.
    const auto noSession = graphicalSessionProblem([](const char*) { return std::nullopt; });
    const auto cannotOpen = graphicalSessionProblem(
        [](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "DISPLAY" ? std::optional<std::string>(":93")
                                                       : std::nullopt;
        },
        closed);
    // Neither line may point to a scripts/ folder; both must name -display and orvane --help.
    for (const auto& line : {noSession, cannotOpen}) {
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->find("scripts/"), std::string::npos) << *line;
        EXPECT_NE(line->find("-display"), std::string::npos) << *line;
        EXPECT_NE(line->find("orvane --help"), std::string::npos) << *line;
    }
}

// A display server that takes the connection and never answers counts as one that cannot be
// opened once the time limit has passed; one that answers in time is used, and the next display
// is not tried.
TEST(GraphicalSession, ADisplayThatNeverAnswersIsGivenUpAfterTheTimeLimit) {
    // Both displays are named, so both probes may be called.
    const EnvironmentReader environment =
        inSession({{"DISPLAY", ":93"}, {"WAYLAND_DISPLAY", "wayland-9"}});
    // Released at the end, so that the hung probe's thread ends too.
    auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    // Blocks until release is set, standing for a server that took the connection and never
    // answers.
    const auto hangs = [released](const std::string&) {
        released.wait();
        return true;
    };
    const auto answers = [](const std::string&) { return true; };
    const auto refuses = [](const std::string&) { return false; };

    // Both probes hang past the 100 ms limit, so both count as not opened and one line names both,
    // Wayland first.
    const auto bothHang = graphicalSessionProblem(
        environment, DisplayProbes{hangs, hangs, std::chrono::milliseconds(100)});
    ASSERT_TRUE(bothHang.has_value());
    EXPECT_TRUE(
        bothHang->starts_with("orvane: cannot open the Wayland display \"wayland-9\" or "
                              "the X display \":93\" ("))
        << *bothHang;

    // The compositor hangs, the X server answers: X11 is used, as Qt would use it.
    EXPECT_EQ(graphicalSessionProblem(
                  environment, DisplayProbes{answers, hangs, std::chrono::milliseconds(100)}),
              std::nullopt);
    // Answers within the default limit, opened and refused alike.
    EXPECT_EQ(graphicalSessionProblem(environment, DisplayProbes{refuses, answers}), std::nullopt);
    // Both refuse at once, so a problem is reported without waiting for the limit.
    EXPECT_TRUE(graphicalSessionProblem(environment, DisplayProbes{refuses, refuses}).has_value());
    // Lets the hung probes return, so their threads can end.
    release->set_value();
}

// A platform named that has no plugin here is told in one line naming it, before Qt would abort
// on it; one of several that has is left to Qt.
TEST(GraphicalSession, ANamedPlatformWithoutAPluginIsToldInOneLine) {
    // offscreen and xcb are the only plugins in these cases.
    const PlatformList here = [](const EnvironmentReader&) {
        return std::vector<std::string>{"offscreen", "xcb"};
    };
    // No plugins at all.
    const PlatformList none = [](const EnvironmentReader&) { return std::vector<std::string>{}; };
    struct Case {
        const char* name;
        std::string platform;
        PlatformList platforms;
        std::optional<std::string> problem;
    };
    // The platform list is split at ';' and options after ':' are left out of the line. A problem
    // comes only when no named platform has a plugin, and names are matched regardless of case.
    const std::vector<Case> cases{
        {"unknown", "nosuchplugin", here,
         "orvane: cannot load the Qt display platform \"nosuchplugin\" (those here: offscreen, "
         "xcb); see orvane --help"},
        {"unknown, with options", "nosuchplugin:size=1x1;other", here,
         "orvane: cannot load the Qt display platform \"nosuchplugin\", \"other\" (those here: "
         "offscreen, xcb); see orvane --help"},
        {"no plugins at all", "offscreen", none,
         "orvane: cannot load the Qt display platform \"offscreen\" (none is installed here); see "
         "orvane --help"},
        {"one of several is here", "nosuchplugin;offscreen", here, std::nullopt},
        {"in another case", "OffScreen", here, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto environment = [&](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "QT_QPA_PLATFORM" ? std::optional(c.platform)
                                                               : std::nullopt;
        };
        // Default probes with only the plugin list replaced; no display is named here.
        DisplayProbes probes;
        probes.platforms = c.platforms;
        EXPECT_EQ(graphicalSessionProblem(environment, probes), c.problem);
    }
}

// The plugins this Qt installation has, read where Qt reads them.
TEST(GraphicalSession, TheAvailablePlatformsAreThoseQtCanLoad) {
    // The real environment; the four plugins are expected in this Qt installation.
    const auto platforms = availablePlatforms(processEnvironment);
    for (const char* name : {"offscreen", "minimal", "xcb", "wayland"}) {
        EXPECT_NE(std::find(platforms.begin(), platforms.end(), name), platforms.end()) << name;
    }
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // A plugin folder named explicitly is read beside Qt's own.
    const auto withEmpty = availablePlatforms([&](const char* name) -> std::optional<std::string> {
        return std::string_view(name) == "QT_QPA_PLATFORM_PLUGIN_PATH"
                   ? std::optional(empty.path().toStdString())
                   : std::nullopt;
    });
    // The same list, so the extra folder neither hides nor adds plugins.
    EXPECT_EQ(withEmpty, platforms);
}

// The probe itself, on what a session can leave where its compositor was.
TEST(GraphicalSession, AWaylandDisplayWithoutAServingCompositorDoesNotOpen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No file at that path at all.
    EXPECT_FALSE(canOpenWaylandDisplay(folder.filePath("missing").toStdString()));

    // The socket file a killed compositor leaves: nothing listens on it.
    const std::string stale = folder.filePath("stale").toStdString();
    ::close(test::bindUnixSocket(stale, false));
    // A socket file with nobody listening does not open.
    EXPECT_FALSE(canOpenWaylandDisplay(stale));

    // Something that takes the connection and closes it unanswered.
    const std::string closing = folder.filePath("closing").toStdString();
    // This socket listens, so a connection is taken.
    const int listener = test::bindUnixSocket(closing, true);
    // Accepts one connection and closes it without sending anything.
    std::jthread server([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
            ::close(connection);
        }
    });
    // A connection closed unanswered counts as a display that does not open.
    EXPECT_FALSE(canOpenWaylandDisplay(closing));
    // Joined before the listener is closed, so accept has returned first.
    server.join();
    ::close(listener);
}

}  // namespace
}  // namespace orvane::platform
