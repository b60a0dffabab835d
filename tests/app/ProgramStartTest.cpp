// How the real program starts: its command line, a Wayland session, and the line it ends with when
// its windows have nowhere to go.
#include <arpa/inet.h>
#include <fcntl.h>
#include <locale.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include "app/CommandLine.h"
#include "app/ProgramAsAUser.h"
#include "app/ProgramFixture.h"
#include "platform/GraphicalSession.h"
#include "support/MadeAccounts.h"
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

// A TCP socket that listens where the X display "127.0.0.1:N" is served and never answers; the
// caller closes it. -1 when no display number is free.
std::pair<int, QString> listeningXDisplayOnTcp() {
    for (int number = 60; number < 200; ++number) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(socket, 4) == 0) {
            return {socket, QStringLiteral("127.0.0.1:%1").arg(number)};
        }
        ::close(socket);
    }
    return {-1, {}};
}

using ProgramCommandLine = ProgramFixture;

// What --help and --version print cannot be written, to a full disk or to a pipe whose reader has
// gone (`orvane --version | true`): status 1 and one line saying so, not a silent success and not
// an end by SIGPIPE. The pipe's writer gets SIGPIPE's default, as a shell gives the commands of a
// pipeline.
TEST_F(ProgramCommandLine, OutputThatCannotBeWrittenEndsWithStatusOne) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    const int readerGone = pipeEnds[1];
    const struct {
        const char* where;
        std::function<void(QProcess&)> redirect;
        int cause;
    } cases[] = {
        {"a full disk",
         [](QProcess& program) { program.setStandardOutputFile(QStringLiteral("/dev/full")); },
         ENOSPC},
        {"a pipe whose reader has gone",
         [readerGone](QProcess& program) {
             program.setChildProcessModifier([readerGone] {
                 ::dup2(readerGone, STDOUT_FILENO);
                 ::signal(SIGPIPE, SIG_DFL);
             });
         },
         EPIPE},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--version", "--help"}) {
            SCOPED_TRACE(std::string(c.where) + ", " + option);
            programs.push_back(std::make_unique<QProcess>());
            QProcess& program = *programs.back();
            program.setProcessEnvironment(environment);
            c.redirect(program);
            program.start(QStringLiteral(ORVANE_EXECUTABLE), {option});
            ASSERT_TRUE(program.waitForFinished(within(60000)));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 1);
            // The program tells it before it takes on the user's locale: in the C locale's words,
            // whatever locale this test runs under.
            const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
            EXPECT_EQ(program.readAllStandardError().toStdString(),
                      std::string("orvane: cannot write to the standard output: ") +
                          ::strerror_l(c.cause, cLocale) + "\n");
            ::freelocale(cLocale);
        }
    }
    ::close(readerGone);
}

// A display platform that is not there, or cannot start: one line naming it and status 1, not
// Qt's abort; named by the option or by the environment.
TEST_F(ProgramCommandLine, APlatformThatCannotBeLoadedIsNamedInOneLine) {
    const std::regex line(
        R"(orvane: cannot load the Qt display platform "nosuchplugin" \(those here: [a-z0-9, -]*offscreen[a-z0-9, -]*\); see orvane --help\n)");
    for (const bool byOption : {true, false}) {
        SCOPED_TRACE(byOption ? "-platform" : "QT_QPA_PLATFORM");
        environment.insert("QT_QPA_PLATFORM", byOption ? "offscreen" : "nosuchplugin");
        QProcess& program =
            launch(byOption ? QStringList{"-platform", "nosuchplugin"} : QStringList{});
        ASSERT_TRUE(program.waitForFinished(within(60000)));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const std::string error = program.readAllStandardError().toStdString();
        EXPECT_TRUE(std::regex_match(error, line)) << error;
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }

    // A platform that is there and cannot start: the frame buffer platform on a graphics device
    // that does not exist (on any machine).
    const QString configuration = home.filePath("kms.json");
    QFile file(configuration);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"device": "/nonexistent/dri/card9"})");
    file.close();
    environment.insert("QT_QPA_PLATFORM", "eglfs");
    environment.insert("QT_QPA_EGLFS_INTEGRATION", "eglfs_kms");
    environment.insert("QT_QPA_EGLFS_KMS_CONFIG", configuration);
    QProcess& program = launch();
    ASSERT_TRUE(program.waitForFinished(within(60000)));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "orvane: cannot start the Qt display platform \"eglfs\" (Could not open DRM "
              "device); see orvane --help\n");
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

// "--" ends the options, as on every Linux command line: what follows is URLs, also what Qt would
// otherwise take for its own options. Beside the running instance the launch hands them over.
TEST_F(ProgramCommandLine, ADoubleDashEndsTheOptions) {
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, within(60000)));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";
    QProcess& second = launch({"-reverse", "--", "-platform", "nosuchplugin", "--help", signedOut});
    ASSERT_TRUE(second.waitForFinished(within(60000)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); },
                                within(60000)));
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
}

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
        ASSERT_TRUE(program.waitForFinished(within(60000)));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket()); }, within(60000)));
    const QString signedOut = "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D";

    QProcess& help = launch({"--help", signedOut});
    ASSERT_TRUE(help.waitForFinished(within(60000)));
    EXPECT_EQ(help.exitCode(), 0);

    QProcess& second = launch(
        {"-platform", "offscreen", "-reverse", signedOut, "--webEngineArgs", "--no-such-switch"});
    ASSERT_TRUE(second.waitForFinished(within(60000)));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The running instance signs out: the service hears it once, from the second launch alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); },
                                within(60000)));
    EXPECT_EQ(service.requestsTo("/v7/user/logout").size(), 1u);
}

using ProgramTerminal = ProgramFixture;

// A TCP port on the loopback that something already listens on; the caller closes the socket.
std::pair<int, int> busyLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket, 1) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no loopback port";
    }
    return {socket, ntohs(address.sin_port)};
}

// Waits until what the program printed on its standard error holds the text, or it has ended;
// expects the text there, and kills the program. Waits no longer than the deadline.
void expectOnStandardErrorThenKill(QProcess& program, const QByteArray& text,
                                   const QDeadlineTimer& deadline) {
    const auto within = [&](int milliseconds) { return waitWithin(milliseconds, deadline); };
    QByteArray printed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            printed += program.readAllStandardError();
            return printed.contains(text) || program.state() == QProcess::NotRunning;
        },
        within(120000)));
    EXPECT_TRUE(printed.contains(text)) << printed.toStdString();
    program.kill();
    program.waitForFinished(within(30000));
}

// Ends the program; expects its terminal to hold nothing but the program's own log lines. Waits no
// longer than the deadline.
void endThenExpectOnlyItsOwnLines(QProcess& program, const QDeadlineTimer& deadline) {
    const auto within = [&](int milliseconds) { return waitWithin(milliseconds, deadline); };
    program.terminate();
    if (!program.waitForFinished(within(30000))) {
        program.kill();
        program.waitForFinished(within(30000));
    }
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    const std::regex ownLine(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d (VERBOSE|DEBUG|INFO|WARNING|ERROR) \S+:\d+ - .*)");
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(std::regex_match(line.toStdString(), ownLine)) << line.toStdString();
        }
    }
}

// Only the program's own lines reach the terminal: the web engine, which writes to it from its
// own processes, is kept quiet unless ORVANE_DEBUG is set. The engine is given something to
// complain about: its developer tools' port is taken.
TEST_F(ProgramTerminal, OnlyTheProgramsOwnLinesReachItUnlessDebugIsAsked) {
    const auto [busy, port] = busyLoopbackPort();
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                       QStringLiteral("--disable-gpu --remote-debugging-port=%1").arg(port));
    const QString complaint = "Cannot start http server for devtools";

    // With the switch the engine's complaint shows: it is there to be kept off.
    environment.insert("ORVANE_DEBUG", "1");
    expectOnStandardErrorThenKill(launch(), complaint.toUtf8(), deadline);

    // Without it: the engine has started and loaded the library page, and the terminal holds
    // nothing but the program's log lines.
    environment.remove("ORVANE_DEBUG");
    const auto pagesBefore = service.requestsTo("/library").size();
    QProcess& quiet = launch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return service.requestsTo("/library").size() > pagesBefore ||
                   quiet.state() == QProcess::NotRunning;
        },
        within(120000)));
    EXPECT_EQ(quiet.state(), QProcess::Running);
    endThenExpectOnlyItsOwnLines(quiet, deadline);
    ::close(busy);
}

// A loopback TCP port nothing listens on, as far as can be told: one the system just gave out.
int freeLoopbackPort() {
    const auto [socket, port] = busyLoopbackPort();
    ::close(socket);
    return port;
}

// A descendant of a process: its id, how many generations below it (a child is 1), its command
// line.
struct Descendant {
    qint64 pid;
    int depth;
    QByteArrayList commandLine;
};

// The process's descendants: the engine's zygote, the zygote's own first process and the processes
// that one forks for pages (which keep the zygote's command line) among them.
std::vector<Descendant> descendantsOf(qint64 pid) {
    std::map<qint64, std::vector<qint64>> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold anything but ends at the last ")".
        const QByteArray text = stat.readAll();
        const QByteArrayList after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() >= 2) {
            children[after[1].toLongLong()].push_back(entry.toLongLong());
        }
    }
    std::vector<Descendant> found;
    std::vector<std::pair<qint64, int>> parents{{pid, 0}};
    while (!parents.empty()) {
        const auto [parent, depth] = parents.back();
        parents.pop_back();
        for (const qint64 child : children[parent]) {
            QFile commandLine("/proc/" + QString::number(child) + "/cmdline");
            if (commandLine.open(QIODevice::ReadOnly)) {
                found.push_back({child, depth + 1, commandLine.readAll().split('\0')});
            }
            parents.emplace_back(child, depth + 1);
        }
    }
    return found;
}

// The command lines of the process's children, each argument apart.
std::vector<QByteArrayList> childCommandLines(qint64 pid) {
    std::vector<QByteArrayList> found;
    for (const Descendant& process : descendantsOf(pid)) {
        if (process.depth == 1) {
            found.push_back(process.commandLine);
        }
    }
    return found;
}

// What the engine's developer tools server answers at the port for its version, empty while
// nothing does. It keeps the connection open: the answer is read up to the end of its JSON object.
QByteArray developerToolsVersion(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(QStringLiteral("GET /json/version HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n\r\n")
                     .arg(port)
                     .toLatin1());
    QByteArray answer;
    while (!answer.trimmed().endsWith('}') && socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    return answer;
}

// What follows --webEngineArgs reaches the engine, whatever QTWEBENGINE_CHROMIUM_FLAGS holds (the
// tests' --disable-gpu here), and the program's own switches still apply: its processes carry the
// level that keeps them quiet, and the terminal holds the program's lines and, for the port asked
// for, the engine's line saying where its developer tools listen.
TEST_F(ProgramTerminal, TheSwitchesAfterWebEngineArgsReachTheEngineBesideTheProgramsOwn) {
    const int port = freeLoopbackPort();
    const auto pagesBefore = service.requestsTo("/library").size();
    QProcess& program =
        launch({"--webEngineArgs", QStringLiteral("--remote-debugging-port=%1").arg(port)});
    QByteArray version;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            version = developerToolsVersion(port);
            return version.contains("webSocketDebuggerUrl") ||
                   program.state() == QProcess::NotRunning;
        },
        within(120000)))
        << "the engine's developer tools never answered";
    EXPECT_TRUE(version.contains("webSocketDebuggerUrl")) << version.toStdString();
    // The library page loads: the engine is up and serving.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return service.requestsTo("/library").size() > pagesBefore ||
                   program.state() == QProcess::NotRunning;
        },
        within(120000)));
    ASSERT_EQ(program.state(), QProcess::Running);
    const auto children = childCommandLines(program.processId());
    const auto engineProcesses = std::count_if(children.begin(), children.end(), [](const auto& c) {
        return c.contains("--type=zygote");
    });
    EXPECT_GT(engineProcesses, 0);
    for (const QByteArrayList& commandLine : children) {
        if (commandLine.contains("--type=zygote")) {
            EXPECT_TRUE(commandLine.contains("--log-level=3"))
                << commandLine.join(' ').toStdString();
        }
    }
    program.terminate();
    if (!program.waitForFinished(within(30000))) {
        program.kill();
        program.waitForFinished(within(30000));
    }
    const std::string error = program.readAllStandardError().toStdString();
    EXPECT_TRUE(std::regex_match(
        error, std::regex("\nDevTools listening on ws://127\\.0\\.0\\.1:" + std::to_string(port) +
                          "/devtools/browser/[0-9a-f-]+\n")))
        << error;
    const std::regex ownLine(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d (VERBOSE|DEBUG|INFO|WARNING|ERROR) \S+:\d+ - .*)");
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(std::regex_match(line.toStdString(), ownLine)) << line.toStdString();
        }
    }
}

// Whether the system gives the user a user namespace, which the engine's sandbox needs for a user
// who is not root: a chroot, and many containers, refuse it (unshare(CLONE_NEWUSER) fails). Tried
// in a child that becomes the user (`becomeUser`, when set) first.
bool userNamespaceGiven(const std::function<void()>& becomeUser) {
    QProcess probe;
    probe.setChildProcessModifier([becomeUser] {
        if (becomeUser) {
            becomeUser();
        }
        if (::unshare(CLONE_NEWUSER) != 0) {
            ::_exit(1);
        }
    });
    probe.start(QStringLiteral("true"), {});
    return !(probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
             probe.exitCode() == 1);
}

// As a user who is not root, with the engine's sandbox on, as users run it (when the test runs as
// root, as a user made for it, under the umask 002, the programs copied where that user can reach
// them wherever the checkout lies): the library shows the engine's own page for a site that
// cannot be reached. Libraries inside the engine's sandboxed processes print to the terminal
// directly (fontconfig, which cannot read its configuration there): with ORVANE_DEBUG that line
// shows; without it, no process of the engine's writes to the terminal, and the terminal holds the
// program's own lines only. Where the system gives the user no user namespace, the engine has no
// sandbox for the user: the test says so and checks the same without it, the line of the
// sandboxed processes aside.
TEST_F(ProgramTerminal, AsAUserWithTheSandboxOn_TheEnginesProcessesKeepOffTheTerminal) {
    const MadeAccounts accounts;
    const bool asRoot = ::geteuid() == 0;
    ASSERT_TRUE(!asRoot || accounts.made()) << "the user for the test could not be made";
    const uid_t uid = asRoot ? accounts.uid : ::getuid();
    const gid_t gid = asRoot ? accounts.privateGroup : ::getgid();
    // A home of the user's own, in a folder the user may pass through.
    ::chmod(QFile::encodeName(home.path()).constData(), 0711);
    const QString userHome = home.filePath("user");
    for (const QString& folder : {userHome, userHome + "/run"}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
    }
    // The program and those it starts, copied beside each other where the user may run them.
    // Removed with the test's folder.
    const QStringList copies = copyPrograms(home.filePath("programs"));
    ASSERT_FALSE(copies.isEmpty());
    executable = copies.front();
    environment.insert("HOME", userHome);
    environment.insert("XDG_RUNTIME_DIR", userHome + "/run");
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                 "QTWEBENGINE_DISABLE_SANDBOX", "DBUS_SESSION_BUS_ADDRESS"}) {
        environment.remove(variable);
    }
    if (asRoot) {
        launchModifier = becomeUser(uid, gid);
    }
    const bool sandbox = userNamespaceGiven(launchModifier);
    if (!sandbox) {
        std::cout << "run without the engine's sandbox: this system gives a user who is not root "
                     "no user namespace (as in a chroot), which the sandbox needs\n";
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    const int port = freeLoopbackPort();
    service.setReply("/library",
                     Reply::redirect("http://127.0.0.1:" + std::to_string(port) + "/unreachable"));
    // The engine's processes, each with what its standard error is.
    const auto engineProcesses = [](QProcess& program) {
        std::map<qint64, std::string> found;
        for (const auto& process : descendantsOf(program.processId())) {
            if (process.commandLine.contains("--type=zygote") ||
                process.commandLine.contains("--type=renderer")) {
                found[process.pid] =
                    QFile::symLinkTarget("/proc/" + QString::number(process.pid) + "/fd/2")
                        .toStdString();
            }
        }
        return found;
    };
    // A process the zygote forked for a page: below the zygote and, in the sandbox, below the
    // zygote's own first process.
    const auto pageProcessUp = [sandbox](QProcess& program) {
        for (const auto& process : descendantsOf(program.processId())) {
            if (process.depth >= (sandbox ? 3 : 2) &&
                process.commandLine.contains("--type=zygote")) {
                return true;
            }
        }
        return false;
    };

    // With the switch the engine's line shows: it is there to be kept off.
    if (sandbox) {
        environment.insert("ORVANE_DEBUG", "1");
        expectOnStandardErrorThenKill(launch(), "Fontconfig error", deadline);
    }

    // Without it: the library has asked for its page and a renderer shows it; none of the
    // engine's processes writes where the program does.
    environment.remove("ORVANE_DEBUG");
    const auto pagesBefore = service.requestsTo("/library").size();
    QProcess& quiet = launch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (service.requestsTo("/library").size() > pagesBefore && pageProcessUp(quiet)) ||
                   quiet.state() == QProcess::NotRunning;
        },
        within(120000)));
    ASSERT_EQ(quiet.state(), QProcess::Running) << quiet.readAllStandardError().toStdString();
    const std::string programsOwn =
        QFile::symLinkTarget("/proc/" + QString::number(quiet.processId()) + "/fd/2").toStdString();
    ASSERT_FALSE(programsOwn.empty());
    const auto found = engineProcesses(quiet);
    EXPECT_FALSE(found.empty());
    for (const auto& [pid, standardError] : found) {
        EXPECT_EQ(standardError, "/dev/null") << "process " << pid;
    }
    endThenExpectOnlyItsOwnLines(quiet, deadline);
}

// An address the program will not use is not passed over in silence: the program says once, in
// its log and on the terminal, that it is refused and why.
TEST_F(ProgramTerminal, ARefusedServiceAddressIsToldOnce) {
    const std::string refused = "http://service.example:8080/";
    environment.insert("ORVANE_SERVICE_URL", QString::fromStdString(refused));
    const std::string line = "ORVANE_SERVICE_URL \"" + refused +
                             "\" is refused: plain http is taken only to this machine "
                             "(127.0.0.0/8, ::1, localhost); use https for any other host; the "
                             "built-in address https://api.orvane.app is used";
    const QString logFile = home.filePath("cache/orvane/orvane.log");
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    };
    const auto logText = [&] {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    QProcess& program = launch();
    // Start-up goes on to the built-in service, which cannot be reached from here; the line is
    // written before that.
    std::string output;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += program.readAllStandardOutput().toStdString();
            return output.find("start-up failed") != std::string::npos ||
                   program.state() == QProcess::NotRunning;
        },
        within(120000)))
        << output;
    program.kill();
    program.waitForFinished(within(30000));
    output += program.readAllStandardOutput().toStdString();
    EXPECT_EQ(count(output, line), 1u) << output;
    // On the terminal a sentence of its own: the program's name before it, no time stamp, no
    // level, no function.
    EXPECT_EQ(
        count(output, "\norvane: " + line + "\n") + output.starts_with("orvane: " + line + "\n"),
        1u)
        << output;
    EXPECT_EQ(count(logText(), line), 1u) << logText();
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

using ProgramWithoutAWorkingDisplay = ProgramFixture;

// Displays that cannot be opened, Wayland's among them: one line naming what was tried, status 1,
// never Qt's abort.
TEST_F(ProgramWithoutAWorkingDisplay, OneLineNamesTheDisplaysTriedAndTheStatusIsOne) {
    const QString display = unusedXDisplay();
    // What a killed compositor leaves.
    ::close(bindUnixSocket(home.filePath("run/wayland-dead").toStdString(), false));
    const std::string howToRun =
        ", or it does not let this user in); name a display that answers (DISPLAY, "
        "WAYLAND_DISPLAY or -display), or see orvane --help\n";
    // Servers that take the connection and never answer: a hung compositor, a hung X server (an X
    // display on TCP, port 6000 + its number).
    const int hungCompositor =
        bindUnixSocket(home.filePath("run/wayland-hung").toStdString(), true);
    const auto [hungXServer, hungDisplay] = listeningXDisplayOnTcp();
    ASSERT_GE(hungXServer, 0);
    struct Case {
        const char* name;
        std::map<QString, QString> variables;
        std::string error;
        bool runtimeFolder = true;
    };
    const std::string withoutRuntimeFolder =
        " (XDG_RUNTIME_DIR, where its socket is looked for, is not set to an absolute path)";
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
        {"a compositor that never answers",
         {{"WAYLAND_DISPLAY", "wayland-hung"}},
         "orvane: cannot open the Wayland display \"wayland-hung\" (no Wayland compositor "
         "answers there" +
             howToRun},
        {"an X server that never answers",
         {{"DISPLAY", hungDisplay}},
         "orvane: cannot open the X display \"" + hungDisplay.toStdString() +
             "\" (no X server answers there" + howToRun},
        {"no display at all", {}, std::string(platform::kNoGraphicalSessionMessage) + "\n"},
        // The Wayland client library would say so on the terminal itself.
        {"a Wayland display named without a runtime folder",
         {{"WAYLAND_DISPLAY", "wayland-dead"}},
         "orvane: cannot open the Wayland display \"wayland-dead\"" + withoutRuntimeFolder +
             "; name a display that answers (DISPLAY, WAYLAND_DISPLAY or -display), or see orvane "
             "--help\n",
         false},
        {"a Wayland display named without a runtime folder, and a stale X display",
         {{"WAYLAND_DISPLAY", "wayland-dead"}, {"DISPLAY", display}},
         "orvane: cannot open the Wayland display \"wayland-dead\"" + withoutRuntimeFolder +
             " or the X display \"" + display.toStdString() + "\" (no X server answers there" +
             howToRun,
         false},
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
        if (c.runtimeFolder) {
            environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        } else {
            environment.remove("XDG_RUNTIME_DIR");
        }
        QProcess& program = launch();
        // A launch that does not end is told, and the next case is still tried.
        if (!program.waitForFinished(within(60000))) {
            ADD_FAILURE() << "the launch did not end";
            continue;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError().toStdString(), c.error);
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
    ::close(hungCompositor);
    ::close(hungXServer);
}

// Platforms that are there and cannot show the windows on this machine: the frame buffer
// platform on a frame buffer that does not exist (it starts without a screen, and Qt would abort
// at the first window), and the Vulkan display platform (on which the first window drawn
// crashes): one line and status 1, never an abort or a crash, named by option or environment.
TEST_F(ProgramWithoutAWorkingDisplay, APlatformThatCannotShowTheWindowsEndsWithOneLine) {
    struct Case {
        QString platform;
        std::string error;
    };
    const std::vector<Case> cases{
        {"linuxfb:fb=/nonexistent/fb9",
         "orvane: cannot start the Qt display platform \"linuxfb:fb=/nonexistent/fb9\" (it has "
         "no screen); see orvane --help\n"},
        {"vkkhrdisplay",
         "orvane: cannot show its windows on the Qt display platform \"vkkhrdisplay\" (they "
         "cannot be drawn there); name another (-platform or QT_QPA_PLATFORM), or see orvane "
         "--help\n"},
    };
    for (const auto& c : cases) {
        for (const bool byOption : {true, false}) {
            SCOPED_TRACE(c.platform.toStdString() + (byOption ? " by option" : ""));
            environment.insert("QT_QPA_PLATFORM", byOption ? "offscreen" : c.platform);
            QProcess& program =
                launch(byOption ? QStringList{"-platform", c.platform} : QStringList{});
            if (!program.waitForFinished(within(60000))) {
                ADD_FAILURE() << "the launch did not end";
                continue;
            }
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 1);
            EXPECT_EQ(program.readAllStandardError().toStdString(), c.error);
            EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
        }
    }
}

// Platforms named in turn, the first an X display that takes the connection and never answers:
// the program starts on the next one (it answers a later launch), as the check has it, and Qt
// does not wait on the hung one.
TEST_F(ProgramWithoutAWorkingDisplay, AHungXServerNamedFirstIsPassedOverForTheNextPlatform) {
    const auto [hungXServer, hungDisplay] = listeningXDisplayOnTcp();
    ASSERT_GE(hungXServer, 0);
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("XDG_SESSION_TYPE");
    environment.insert("DISPLAY", hungDisplay);
    // Offscreen named alone would still open the X display for OpenGL.
    struct Case {
        const char* name;
        const char* variable;
        QStringList arguments;
    };
    const std::vector<Case> cases{
        {"-platform", "minimal", {"-platform", "xcb;offscreen"}},
        {"QT_QPA_PLATFORM", "xcb;offscreen", {}},
        {"offscreen alone", "offscreen", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        environment.insert("QT_QPA_PLATFORM", c.variable);
        QProcess& program = launch(c.arguments);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(socket()) || program.state() == QProcess::NotRunning; },
            within(60000)))
            << "the launch neither started nor ended";
        ASSERT_EQ(program.state(), QProcess::Running)
            << program.readAllStandardError().toStdString();
        QProcess& second = launch(c.arguments);
        ASSERT_TRUE(second.waitForFinished(within(60000)));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        // The next case starts its own instance.
        program.kill();
        program.waitForFinished(within(30000));
        QFile::remove(socket());
    }
    ::close(hungXServer);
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
        ASSERT_TRUE(compositor.waitForStarted(within(30000)));
        // Up once it answers on its socket.
        const std::string socket = home.filePath("run/" + name).toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return compositor.state() == QProcess::Running &&
                       platform::canOpenWaylandDisplay(socket);
            },
            within(60000)));
    }

    void TearDown() override {
        ProgramFixture::TearDown();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            if (!compositor.waitForFinished(within(30000))) {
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
            within(120000)));
        EXPECT_TRUE(shownToplevels(log, from).contains(library));
        ASSERT_EQ(program.state(), QProcess::Running)
            << program.readAllStandardError().toStdString();
        // The next case starts its own instance.
        program.kill();
        program.waitForFinished(within(30000));
    }
}

}  // namespace
}  // namespace orvane::test
