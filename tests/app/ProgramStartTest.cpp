// How the real program starts: its command line, a Wayland session, and the line it ends with when
// its windows have nowhere to go.
#include <unistd.h>

#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "app/CommandLine.h"
#include "app/ProgramFixture.h"
#include "platform/GraphicalSession.h"
#include "support/UnixSocket.h"

namespace orvane::test {
namespace {

// The first X display number without a server's socket.
QString unusedXDisplay() {
    int number = 93;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
        ++number;
    }
    return QStringLiteral(":%1").arg(number);
}

using ProgramCommandLine = ProgramFixture;

// No display of any kind: what is printed must not need one.
TEST_F(ProgramCommandLine, HelpAndVersionPrintWithoutADisplay_AnUnknownOptionEndsWithStatusTwo) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        environment.remove(name);
    }
    struct Case {
        QStringList arguments;
        int status;
        std::string output;
        std::string error;
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, kUsage, ""},
        {{"-h", "orvane://message/send?message=x"}, 0, kUsage, ""},
        {{"--version"}, 0, "orvane " ORVANE_PROJECT_VERSION "\n", ""},
        {{"--helpme"},
         2,
         "",
         "orvane: unknown option \"--helpme\"; orvane --help lists what it takes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess& program = launch(c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), c.output);
        EXPECT_EQ(program.readAllStandardError().toStdString(), c.error);
    }
    // Nothing was started: no instance, no log, no settings.
    EXPECT_FALSE(QFile::exists(socket()));
    EXPECT_TRUE(QDir(home.filePath("cache")).isEmpty());
    EXPECT_TRUE(QDir(home.filePath("config")).isEmpty());
}

// Beside the running instance: --help ends at once and hands it nothing; a launch with Qt's and
// the web engine's options hands it its URL.
TEST_F(ProgramCommandLine, OnlyALaunchThatRunsHandsItsUrlsToTheRunningInstance) {
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, 60000));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";

    QProcess& help = launch({"--help", signedOut});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);

    QProcess& second = launch(
        {"-platform", "offscreen", "-reverse", signedOut, "--webEngineArgs", "--no-such-switch"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The running instance signs out: the service hears it once, from the second launch alone.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); }, 60000));
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
}

using ProgramWithoutAWorkingDisplay = ProgramFixture;

// Displays that cannot be opened, Wayland's among them: one line naming what was tried, status 1,
// never Qt's abort.
TEST_F(ProgramWithoutAWorkingDisplay, OneLineNamesTheDisplaysTriedAndTheStatusIsOne) {
    const QString display = unusedXDisplay();
    // What a killed compositor leaves.
    ::close(bindUnixSocket(home.filePath("run/wayland-dead").toStdString(), false));
    const std::string howToRun =
        ", or it does not let this user in); to run without a desktop, start it under Xvfb: "
        "xvfb-run -a scripts/run\n";
    struct Case {
        const char* name;
        std::map<QString, QString> variables;
        std::string error;
    };
    const std::vector<Case> cases{
        {"a dead Wayland display and a stale X display",
         {{"WAYLAND_DISPLAY", "wayland-dead"}, {"DISPLAY", display}},
         "orvane: cannot open the Wayland display \"wayland-dead\" or the X display \"" +
             display.toStdString() + "\" (no display server answers at either" + howToRun},
        {"a dead Wayland display alone",
         {{"WAYLAND_DISPLAY", "wayland-dead"}},
         "orvane: cannot open the Wayland display \"wayland-dead\" (no Wayland compositor answers "
         "there" +
             howToRun},
        {"a Wayland display that was never there",
         {{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", display}},
         "orvane: cannot open the Wayland display \"wayland-none\" or the X display \"" +
             display.toStdString() + "\" (no display server answers at either" + howToRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
            environment.remove(name);
        }
        for (const auto& [name, value] : c.variables) {
            environment.insert(name, value);
        }
        QProcess& program = launch();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError().toStdString(), c.error);
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

// The toplevel windows of one Wayland client that were shown (a buffer attached and committed),
// read from the compositor's protocol log: their application id and title.
std::set<std::pair<std::string, std::string>> shownToplevels(const QString& log, qint64 from) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        return {};
    }
    static const std::regex request(R"(client (\S+) rq (\w+)@(\d+)\.(\w+)\((.*)\)$)");
    static const std::regex newId(R"(new id \w+@(\d+)(?:, wl_surface@(\d+))?)");
    static const std::regex text(R"re("(.*)")re");
    // Per object, all of one client.
    std::map<std::string, std::string> surfaceOfXdgSurface, surfaceOfToplevel, appId, title;
    std::set<std::string> withBuffer, shown;
    while (!file.atEnd()) {
        const std::string line = file.readLine().trimmed().toStdString();
        std::smatch match;
        if (!std::regex_search(line, match, request)) {
            continue;
        }
        const std::string client = match[1];
        const std::string object = client + " " + match[3].str();
        const std::string method = match[4];
        const std::string arguments = match[5];
        std::smatch argument;
        if (method == "get_xdg_surface" && std::regex_search(arguments, argument, newId)) {
            surfaceOfXdgSurface[client + " " + argument[1].str()] =
                client + " " + argument[2].str();
        } else if (method == "get_toplevel" && std::regex_search(arguments, argument, newId)) {
            surfaceOfToplevel[client + " " + argument[1].str()] = surfaceOfXdgSurface[object];
        } else if (method == "set_app_id" && std::regex_search(arguments, argument, text)) {
            appId[object] = argument[1];
        } else if (method == "set_title" && std::regex_search(arguments, argument, text)) {
            title[object] = argument[1];
        } else if (method == "attach" && arguments.starts_with("wl_buffer@")) {
            withBuffer.insert(object);
        } else if (method == "commit" && withBuffer.contains(object)) {
            shown.insert(object);
        }
    }
    std::set<std::pair<std::string, std::string>> toplevels;
    for (const auto& [toplevel, surface] : surfaceOfToplevel) {
        if (shown.contains(surface)) {
            toplevels.emplace(appId[toplevel], title[toplevel]);
        }
    }
    return toplevels;
}

// A headless Wayland compositor in the runtime folder, logging the protocol; stopped at the end.
class WaylandSession : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        const QString weston = QStandardPaths::findExecutable("weston");
        ASSERT_FALSE(weston.isEmpty()) << "weston is missing: scripts/bootstrap installs it";
        compositor.setProcessEnvironment(environment);
        compositor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        compositor.start(weston, {"--backend=headless-backend.so", "--use-pixman",
                                  "--shell=kiosk-shell.so", "--no-config", "--socket=" + name,
                                  "--log=" + log, "--logger-scopes=log,proto"});
        ASSERT_TRUE(compositor.waitForStarted(30000));
        // Up once it answers on its socket.
        const std::string socket = home.filePath("run/" + name).toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return compositor.state() == QProcess::Running &&
                       platform::canOpenWaylandDisplay(socket);
            },
            60000));
    }

    void TearDown() override {
        ProgramFixture::TearDown();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            if (!compositor.waitForFinished(30000)) {
                compositor.kill();
                compositor.waitForFinished(30000);
            }
        }
    }

    const QString name = "wayland-test";
    const QString log = home.filePath("weston.log");
    QProcess compositor;
};

// The program shows its library window natively on Wayland, also when a stale X display is named
// beside it (Qt prefers Wayland).
TEST_F(WaylandSession, TheLibraryWindowComesUpOnTheCompositor) {
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"a Wayland session alone", std::nullopt},
        {"a stale X display beside it", unusedXDisplay()},
    };
    for (const auto& [caseName, display] : cases) {
        SCOPED_TRACE(caseName);
        for (const char* variable : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
            environment.remove(variable);
        }
        environment.insert("WAYLAND_DISPLAY", name);
        if (display) {
            environment.insert("DISPLAY", *display);
        }
        const qint64 from = QFileInfo(log).size();
        QProcess& program = launch();
        const std::pair<std::string, std::string> library{"orvane", "Orvane"};
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return shownToplevels(log, from).contains(library) ||
                       program.state() == QProcess::NotRunning;
            },
            120000));
        EXPECT_TRUE(shownToplevels(log, from).contains(library));
        ASSERT_EQ(program.state(), QProcess::Running)
            << program.readAllStandardError().toStdString();
        // The next case starts its own instance.
        program.kill();
        program.waitForFinished(30000);
    }
}

}  // namespace
}  // namespace orvane::test
