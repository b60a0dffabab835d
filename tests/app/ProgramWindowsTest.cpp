// The program's windows under a real window manager (openbox on the tests' own Xvfb): the program
// ends when none of them is on screen any more, and a later launch brings its library back. The
// tests act as the user and the desktop do: keys through the X server's test extension, closing,
// minimising and activating through the window manager.
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/HomeViewModel.h"
#include "app/ProgramFixture.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "app/UrlRouting.h"
#include "support/UnixSocket.h"
#include "support/VirtualDesktop.h"
#include "support/XClient.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/Native.h"
#include "webbridge/WebEngineSetup.h"

namespace orvane::test {
namespace {

constexpr int kWaitMs = 120000;

constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kComma = 0x002c;
constexpr xcb_keysym_t kQ = 0x0071;
constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kSpace = 0x0020;
constexpr xcb_keysym_t kDown = 0xff54;
constexpr xcb_keysym_t kReturn = 0xff0d;

// The desktop as another client sees it, and what the user and the desktop do to the program's
// windows.
class Desktop : public XClient {
public:
    // The managed window of the process whose title starts with `title`.
    std::optional<xcb_window_t> windowOf(qint64 pid, const std::string& title) {
        for (const xcb_window_t window : values(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const auto pids = values(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!pids.empty() && pids.front() == pid &&
                text(window, "_NET_WM_NAME").starts_with(title)) {
                return window;
            }
        }
        return std::nullopt;
    }
    // The managed windows of the process.
    std::vector<xcb_window_t> windowsOf(qint64 pid) {
        std::vector<xcb_window_t> found;
        for (const xcb_window_t window : values(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const auto pids = values(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!pids.empty() && pids.front() == pid) {
                found.push_back(window);
            }
        }
        return found;
    }
    bool managed(xcb_window_t window) {
        const auto list = values(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        return std::find(list.begin(), list.end(), window) != list.end();
    }
    // Mapped, not minimised.
    bool shown(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        const auto states = values(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return viewable && std::find(states.begin(), states.end(), atom("_NET_WM_STATE_HIDDEN")) ==
                               states.end();
    }
    bool hasKeyboard(xcb_window_t window) {
        return keyboardFocus() == window && activeWindow() == window;
    }
    // Whether `upper` lies above `lower` in the window manager's stacking order (both managed).
    bool above(xcb_window_t upper, xcb_window_t lower) {
        const auto order = values(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        const auto up = std::find(order.begin(), order.end(), upper);
        const auto low = std::find(order.begin(), order.end(), lower);
        return up != order.end() && low != order.end() && up > low;
    }
    // A point of the window that the other one does not cover, its decorations included.
    std::optional<std::pair<int16_t, int16_t>> uncoveredPoint(xcb_window_t window,
                                                              xcb_window_t other) {
        const Area inside = area(window);
        Area covered = area(other);
        const int decoration = 40;
        covered = {covered.x - decoration, covered.y - decoration, covered.width + 2 * decoration,
                   covered.height + 2 * decoration};
        const int inset = 8;
        for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{
                 {{inside.x + inset, inside.y + inset},
                  {inside.x + inside.width - inset, inside.y + inset},
                  {inside.x + inset, inside.y + inside.height - inset},
                  {inside.x + inside.width - inset, inside.y + inside.height - inset}}}) {
            if (!covered.contains(x, y)) {
                return std::pair{int16_t(x), int16_t(y)};
            }
        }
        return std::nullopt;
    }
    xcb_window_t transientFor(xcb_window_t window) {
        return first(values(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW));
    }
    // Kept above the other windows (Keep on Top).
    bool keptAbove(xcb_window_t window) {
        const auto states = values(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_ABOVE")) != states.end();
    }
    // What a click on the window's task bar entry does.
    void activate(xcb_window_t window) {
        const uint32_t fromPager = 2;
        sendToRoot(window, "_NET_ACTIVE_WINDOW", {fromPager, XCB_CURRENT_TIME, 0, 0, 0});
    }
    // A round trip to the window's program through the window manager's ping, which the program
    // answers to the root window. Whatever the program sent on events that came to it before the
    // ping (the activation a window asks for once it is mapped, among them) has reached the
    // window manager before the answer, and so before anything this client sends after it.
    bool pingAnswered(xcb_window_t window, int waitMs) {
        const uint32_t hearRoot = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &hearRoot);
        const uint32_t stamp = ++m_pings;
        const auto ping =
            clientMessage(window, "WM_PROTOCOLS", {atom("_NET_WM_PING"), stamp, window, 0, 0});
        send(window, XCB_EVENT_MASK_NO_EVENT, ping);
        const bool answered = QTest::qWaitFor(
            [&] {
                bool heard = false;
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                        heard = heard || (message->type == ping.type &&
                                          message->data.data32[0] == ping.data.data32[0] &&
                                          message->data.data32[1] == stamp &&
                                          message->data.data32[2] == window);
                    }
                    std::free(event);
                }
                return heard;
            },
            waitMs);
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &none);
        xcb_flush(m_connection);
        return answered;
    }
    // What Alt+F4 does: the window manager asks the window to close.
    void close(xcb_window_t window) {
        sendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
    }
    // What the minimise button does.
    void minimise(xcb_window_t window) {
        const uint32_t iconic = 3;
        sendToRoot(window, "WM_CHANGE_STATE", {iconic, 0, 0, 0, 0});
    }

private:
    uint32_t m_pings = 0;

    xcb_client_message_event_t clientMessage(xcb_window_t window, const std::string& type,
                                             std::array<uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        return event;
    }
    void send(xcb_window_t to, uint32_t mask, const xcb_client_message_event_t& event) {
        xcb_send_event(m_connection, 0, to, mask, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }
    void sendToRoot(xcb_window_t window, const std::string& type, std::array<uint32_t, 5> data) {
        send(m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
             clientMessage(window, type, data));
    }
};

// The real program on the desktop, its library window up and holding the keyboard.
class ProgramOnTheDesktop : public ProgramFixture {
protected:
    void SetUp() override {
        if (!desktopUnavailable().empty()) {
            GTEST_SKIP() << desktopUnavailable();
        }
        ProgramFixture::SetUp();
        environment.insert("QT_QPA_PLATFORM", "xcb");
    }

    QProcess& launchWithLibrary() {
        QProcess& program = launch();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                library = desktop.windowOf(program.processId(), "Orvane");
                return (library && desktop.hasKeyboard(*library)) ||
                       program.state() == QProcess::NotRunning;
            },
            kWaitMs));
        EXPECT_TRUE(library.has_value()) << program.readAllStandardError().toStdString();
        return program;
    }

    // Ctrl+, in the library: the settings come up, holding the keyboard.
    std::optional<xcb_window_t> openSettings(QProcess& program) {
        desktop.type(kControlL, kComma);
        std::optional<xcb_window_t> settings;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                settings = desktop.windowOf(program.processId(), "Settings");
                return settings && desktop.hasKeyboard(*settings);
            },
            kWaitMs));
        return settings && desktop.hasKeyboard(*settings) ? settings : std::nullopt;
    }

    // The library closed with the window manager's close button and brought back by a later
    // launch with the arguments: whether it came back, holding the keyboard, the program running.
    bool closeLibraryAndLaunchAgain(QProcess& program, const QStringList& arguments = {}) {
        desktop.close(*library);
        if (!QTest::qWaitFor([&] { return !desktop.managed(*library) || ended(program); },
                             kWaitMs)) {
            return false;
        }
        QProcess& later = launch(arguments);
        EXPECT_TRUE(later.waitForFinished(kWaitMs));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        return QTest::qWaitFor(
                   [&] {
                       library = desktop.windowOf(program.processId(), "Orvane");
                       return (library && desktop.hasKeyboard(*library)) || ended(program);
                   },
                   kWaitMs) &&
               program.state() == QProcess::Running;
    }

    static bool ended(QProcess& program) {
        return program.state() == QProcess::NotRunning || program.waitForFinished(0);
    }

    Desktop desktop;
    std::optional<xcb_window_t> library;
};

// A Wayland display that does not answer, or is not there, beside the working X display: the
// program starts on X (Qt is given the display the check found working, and does not try the
// other on its own), and Qt's complaint about the other does not reach the terminal.
TEST_F(ProgramOnTheDesktop, ItStartsOnTheXDisplayBesideAWaylandDisplayThatDoesNotServe) {
    const int hungCompositor =
        bindUnixSocket(home.filePath("run/wayland-hung").toStdString(), true);
    for (const char* wayland : {"wayland-hung", "wayland-none"}) {
        SCOPED_TRACE(wayland);
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("XDG_SESSION_TYPE");
        environment.insert("WAYLAND_DISPLAY", wayland);
        QProcess& program = launchWithLibrary();
        // Not up (told above): the next case is still tried.
        if (!library) {
            program.kill();
            program.waitForFinished(30000);
            continue;
        }
        EXPECT_EQ(program.state(), QProcess::Running);
        // Up: what it printed on the way there is all it prints of the start.
        const std::string output = program.readAllStandardOutput().toStdString();
        EXPECT_EQ(output.find("wl_display"), std::string::npos) << output;
        EXPECT_EQ(output.find(" Qt."), std::string::npos) << output;
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");
        // The next case starts its own instance.
        program.kill();
        program.waitForFinished(30000);
        library.reset();
    }
    ::close(hungCompositor);
}

// The user keeps the settings and closes the library: the program stays, and the settings with
// it. Closing the settings as well then ends it.
TEST_F(ProgramOnTheDesktop, TheSettingsAloneKeepTheProgram_ClosingThemEndsIt) {
    QProcess& program = launchWithLibrary();
    ASSERT_TRUE(library);
    const std::optional<xcb_window_t> settings = openSettings(program);
    ASSERT_TRUE(settings);

    desktop.close(*library);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !desktop.managed(*library) || ended(program); }, kWaitMs));
    // The program still answers: a plain later launch brings the library back.
    QProcess& later = launch();
    ASSERT_TRUE(later.waitForFinished(kWaitMs));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    // Shown again, it may be another native window.
    const auto libraryShown = [&] {
        library = desktop.windowOf(program.processId(), "Orvane");
        return library && desktop.shown(*library);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return libraryShown() || ended(program); }, kWaitMs));
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_TRUE(libraryShown());
    EXPECT_TRUE(desktop.shown(*settings));

    desktop.close(*library);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !desktop.managed(*library) || ended(program); }, kWaitMs));
    desktop.close(*settings);
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// The settings file is a link into a dotfiles folder that others may change (its group another's
// where the test may give it one, else everyone's): the settings last for this run only, and the
// user's first change of one (the theme, from the keyboard) brings up the alert that says so. The
// link and its file stay as they were.
TEST_F(ProgramOnTheDesktop,
       ASettingsFileLinkedFromADotfilesFolderOthersMayChange_AlertsAtTheFirstChange) {
    namespace fs = std::filesystem;
    const fs::path root = home.path().toStdString();
    const fs::path dotfiles = root / "dotfiles";
    fs::create_directories(dotfiles);
    if (::geteuid() == 0) {
        // nogroup: another user's primary group.
        ASSERT_EQ(::lchown(dotfiles.c_str(), uid_t(-1), gid_t(65534)), 0);
        ASSERT_EQ(::chmod(dotfiles.c_str(), 0775), 0);
    } else {
        ASSERT_EQ(::chmod(dotfiles.c_str(), 0777), 0);
    }
    const std::string kept = R"({"applicationThemeKind": "dark"})";
    std::ofstream(dotfiles / "orvane.json") << kept;
    ::chmod((dotfiles / "orvane.json").c_str(), 0600);
    fs::create_directories(root / "config/orvane");
    const fs::path link = root / "config/orvane/settings.json";
    fs::create_symlink("../../dotfiles/orvane.json", link);

    QProcess& program = launchWithLibrary();
    ASSERT_TRUE(library);
    const std::optional<xcb_window_t> settings = openSettings(program);
    ASSERT_TRUE(settings);
    // Opening the settings changed none: no alert.
    EXPECT_EQ(desktop.windowsOf(program.processId()).size(), 2u);

    desktop.press(kDown);
    std::optional<xcb_window_t> alert;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const xcb_window_t window : desktop.windowsOf(program.processId())) {
                if (window != *library && window != *settings) {
                    alert = window;
                }
            }
            return alert.has_value() || ended(program);
        },
        kWaitMs));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.hasKeyboard(*alert); }, kWaitMs));
    EXPECT_EQ(program.state(), QProcess::Running);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../../dotfiles/orvane.json");
    std::ifstream in(dotfiles / "orvane.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    for (const auto& entry : fs::directory_iterator(root / "config/orvane")) {
        EXPECT_EQ(entry.path(), link);
    }
    program.kill();
    program.waitForFinished(30000);
}

// The content service cannot be reached as the program starts. Ctrl+, in the alert that says so
// brings the settings up and the program stays; once they close the alert is back, and answering
// it ends the program with status 1, as Ctrl+Q in the settings does, and leaves no socket behind.
TEST_F(ProgramOnTheDesktop, TheStartUpFailureAlertBringsTheSettingsUp_AnsweringItEndsTheProgram) {
    service.stop();
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Ctrl+Q in the settings" : "the alert answered once they close");
        QProcess& program = launch();
        // The alert: the program's window with the keyboard that is a dialog of another, not the
        // settings.
        std::optional<xcb_window_t> alert;
        const auto alertUp = [&] {
            const auto settings = desktop.windowOf(program.processId(), "Settings");
            for (const xcb_window_t window : desktop.windowsOf(program.processId())) {
                if (window != settings && desktop.hasKeyboard(window) &&
                    desktop.transientFor(window) != XCB_NONE) {
                    alert = window;
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return alertUp() || ended(program); }, kWaitMs));
        ASSERT_EQ(program.state(), QProcess::Running)
            << program.readAllStandardError().toStdString();

        const std::optional<xcb_window_t> settings = openSettings(program);
        ASSERT_TRUE(settings);
        EXPECT_FALSE(desktop.managed(*alert));
        EXPECT_EQ(program.state(), QProcess::Running);

        if (quit) {
            desktop.type(kControlL, kQ);
        } else {
            desktop.close(*settings);
            ASSERT_TRUE(QTest::qWaitFor([&] { return alertUp() || ended(program); }, kWaitMs));
            ASSERT_EQ(program.state(), QProcess::Running);
            desktop.press(kReturn);
        }
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
        // Its socket goes with it, as on a normal quit.
        EXPECT_FALSE(QFile::exists(socket()));
    }
}

// How the user brings the closed library back while the settings are still up.
struct ShowingAgain {
    const char* name;
    QStringList arguments;
};

void PrintTo(const ShowingAgain& showing, std::ostream* out) {
    *out << showing.name;
}

class LibraryShownAgain : public ProgramOnTheDesktop,
                          public ::testing::WithParamInterface<ShowingAgain> {};

// The user keeps the settings, closes the library and brings it back, more than once: each time a
// click on the library puts it in front, and the settings, a dialog of it, stay above it.
TEST_P(LibraryShownAgain, TheSettingsStayAboveTheLibrary) {
    QProcess& program = launchWithLibrary();
    ASSERT_TRUE(library);
    const std::optional<xcb_window_t> settings = openSettings(program);
    ASSERT_TRUE(settings);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(closeLibraryAndLaunchAgain(program, GetParam().arguments));

        // The settings first take the keyboard back, so that the library's taking it tells that
        // the window manager has handled the click on it.
        desktop.type(kControlL, kComma);
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.hasKeyboard(*settings); }, kWaitMs));
        const auto onLibrary = desktop.uncoveredPoint(*library, *settings);
        ASSERT_TRUE(onLibrary.has_value());
        desktop.click(onLibrary->first, onLibrary->second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.hasKeyboard(*library); }, kWaitMs));
        EXPECT_TRUE(desktop.above(*settings, *library));
        EXPECT_TRUE(desktop.shown(*settings));
    }
}

INSTANTIATE_TEST_SUITE_P(ByLaterLaunch, LibraryShownAgain,
                         ::testing::Values(ShowingAgain{"Plain", {}},
                                           ShowingAgain{"WithAnAddress",
                                                        {"https://service.test/elsewhere"}}),
                         [](const ::testing::TestParamInfo<ShowingAgain>& info) {
                             return std::string(info.param.name);
                         });

// How the settings came up before the library was closed.
struct SettingsOpening {
    const char* name;
    // While the library was pinned (Keep on Top), which the user then released.
    bool whilePinned;
};

void PrintTo(const SettingsOpening& opening, std::ostream* out) {
    *out << opening.name;
}

class SettingsOverTheLibraryShownAgain : public ProgramOnTheDesktop,
                                         public ::testing::WithParamInterface<SettingsOpening> {
protected:
    // Presses the library's pin button from the keyboard, the library as it opened: the fourth
    // Tab stop of its title bar ("Tools", "Reload", "Help", "Keep on Top").
    void pinTheOpenedLibrary() {
        for (int stop = 0; stop < 4; ++stop) {
            desktop.press(kTab);
        }
        desktop.press(kSpace);
    }
};

// The user opens the settings, closes the library with the window manager's close button and
// brings it back by a later launch: the library comes back with the keyboard, and the settings, a
// dialog of it, lie above it at once, without a click, transient for its X window of now (made
// anew when its level changed since it was last shown).
TEST_P(SettingsOverTheLibraryShownAgain, TheSettingsLieAboveItWithoutAClick) {
    QProcess& program = launchWithLibrary();
    ASSERT_TRUE(library);
    if (GetParam().whilePinned) {
        pinTheOpenedLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.keptAbove(*library); }, kWaitMs));
    }
    const std::optional<xcb_window_t> settings = openSettings(program);
    ASSERT_TRUE(settings);
    if (GetParam().whilePinned) {
        // Up floating along with the library. The pin is released from the library, whose pin
        // button still has its keyboard focus.
        ASSERT_TRUE(desktop.keptAbove(*settings));
        // The window manager gives the settings the keyboard as it maps them, and their own
        // request for it may come later: past the ping it has come, and the library, activated
        // again, keeps the keyboard.
        ASSERT_TRUE(desktop.pingAnswered(*settings, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (desktop.hasKeyboard(*library)) {
                    return true;
                }
                desktop.activate(*library);
                return false;
            },
            kWaitMs));
        desktop.press(kSpace);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !desktop.keptAbove(*library) && !desktop.keptAbove(*settings); },
            kWaitMs));
    }

    ASSERT_TRUE(closeLibraryAndLaunchAgain(program));
    // Told to the window manager once the library is on screen again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return desktop.above(*settings, *library) &&
                   desktop.transientFor(*settings) == *library;
        },
        kWaitMs));
    EXPECT_TRUE(desktop.above(*settings, *library));
    EXPECT_EQ(desktop.transientFor(*settings), *library);
    EXPECT_TRUE(desktop.hasKeyboard(*library));
    EXPECT_TRUE(desktop.shown(*settings));
}

INSTANTIATE_TEST_SUITE_P(ByLaterLaunch, SettingsOverTheLibraryShownAgain,
                         ::testing::Values(SettingsOpening{"OverThePlainLibrary", false},
                                           SettingsOpening{"OverThePinnedLibrary", true}),
                         [](const ::testing::TestParamInfo<SettingsOpening>& info) {
                             return std::string(info.param.name);
                         });

// The application in this process, its windows on the same desktop.
class ShellOnTheDesktop : public ShellFixture {
protected:
    void SetUp() override {
        if (!desktopUnavailable().empty()) {
            GTEST_SKIP() << desktopUnavailable();
        }
    }

    static xcb_window_t idOf(const QWidget& window) {
        return window.windowHandle() ? xcb_window_t(window.windowHandle()->winId())
                                     : xcb_window_t{XCB_NONE};
    }

    // Runs the application's event loop while the window manager closes the window, and answers
    // the loop's status: 0 when the application quit. With `wentOn`, 7 when the application went
    // on after the close (queued behind whatever the close itself queues); else 99 should the
    // application not end.
    int runWhileClosing(ScrollWindow& window, bool wentOn) {
        QObject bound;
        QTimer::singleShot(0, &bound, [&] { desktop.close(idOf(window)); });
        if (wentOn) {
            QObject::connect(&window, &ScrollWindow::willClose, &bound, [] {
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
            });
        }
        QTimer::singleShot(kWaitMs, &bound, [] { QCoreApplication::exit(99); });
        return QApplication::exec();
    }

    Desktop desktop;
};

// With the library closed, the settings and a tool window up: closing the tool leaves the settings
// and the application; closing the settings then ends it.
TEST_F(ShellOnTheDesktop, TheSettingsAloneKeepTheApplication_AfterTheLastToolCloses) {
    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    app.orderFrontSettingsPanel();
    ScrollWindow* settings = app.window("preferences");
    ScrollWindow* tool = app.openWindow("JoinImagesViewModel",
                                        [&app] { return app.buildToolRoot(ToolKind::joinImages); });
    ScrollWindow* library = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return desktop.shown(idOf(*library)) && desktop.shown(idOf(*settings)) &&
                   desktop.shown(idOf(*tool));
        },
        kWaitMs));
    desktop.close(idOf(*library));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library->isVisible(); }, kWaitMs));

    EXPECT_EQ(runWhileClosing(*tool, true), 7);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.shown(idOf(*settings)); }, kWaitMs));

    EXPECT_EQ(runWhileClosing(*settings, false), 0);
    EXPECT_FALSE(settings->isVisible());
    // What is still queued ends a loop here, not one of a later test.
    QObject drain;
    QTimer::singleShot(0, &drain, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// On a desktop whose OpenGL draws on the processor (Xvfb has only Mesa's software driver), the
// windows that hold pages, the library and a browser window, are drawn without OpenGL once their
// pages show. Composed with OpenGL, each repaint of such a window took the main thread
// milliseconds, and tens of them open left it time for nothing else.
TEST_F(ShellOnTheDesktop, WhereOpenGLDrawsOnTheProcessorTheWindowsOfPagesAreDrawnWithoutIt) {
    const QByteArray renderer = openGlRenderer();
    ASSERT_TRUE(isSoftwareRenderer(renderer)) << renderer.toStdString();
    standIn.serveFile("/page", FileReply{.content = "<!doctype html><title>page</title>page",
                                         .contentType = "text/html; charset=utf-8"});
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    navigate(standIn.origin() + "/page", "user");
    BrowserViewModel* browser = native.webBrowser("user");
    ASSERT_NE(browser, nullptr);
    const std::vector<std::pair<BrowserViewModel*, ScrollWindow*>> windows{
        {app.rootViewModel().browserManager(), app.mainWindow()}, {browser, app.window("user")}};
    for (const auto& [model, window] : windows) {
        SCOPED_TRACE(model->id());
        ASSERT_NE(window, nullptr);
        // The engine's widget of the page is up in the window, which is on screen.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QWidget* page = model->webView() ? model->webView()->focusProxy() : nullptr;
                return page && page->isVisible() && window->windowHandle() &&
                       window->windowHandle()->isExposed();
            },
            kWaitMs));
        EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
    }
}

// A launch with an address brings a minimised library to the front as a plain launch does.
TEST_F(ProgramOnTheDesktop, ALaterLaunchWithAnAddressBringsTheMinimisedLibraryToTheFront) {
    QProcess& program = launchWithLibrary();
    ASSERT_TRUE(library);
    // Right after the start the library is sometimes mapped once more, which brings it back from
    // minimised before the launch is made: minimised again until the window manager reports it so.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!desktop.shown(*library)) {
                return true;
            }
            desktop.minimise(*library);
            return false;
        },
        kWaitMs));

    QProcess& later = launch({"https://service.test/elsewhere"});
    ASSERT_TRUE(later.waitForFinished(kWaitMs));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return desktop.shown(*library) && desktop.hasKeyboard(*library); }, kWaitMs));
    EXPECT_EQ(program.state(), QProcess::Running);
}

// A library page that reports what it finds stored and stores a value, then asks whether the
// host is ready (no script runner here: an alert) and to insert a picture, which with no host
// chosen is offered for saving.
const char* const kAskingPage = R"(<!doctype html><html><head><title>Library</title></head><body>
<script>
const found = 'local=' + localStorage.getItem('kept');
localStorage.setItem('kept', 'yes');
function call(method, params) {
  const request = { method: method, callback: 'answered' };
  if (params !== undefined) { request.params = JSON.stringify(params); }
  window.webkit.messageHandlers.external.postMessage(request);
}
function ask() {
  call('application.checkChoicedApplicationKind');
  call('libraries.addPicture', { id: 'p1', url: location.origin + '/picture.png' });
  fetch('/stored?' + encodeURIComponent(found));
}
if (document.readyState === 'complete') { ask(); } else { window.addEventListener('load', ask); }
</script></body></html>)";

// The same library page in the next run reports what it finds stored, and asks nothing.
const char* const kReportingPage = R"(<!doctype html><html><head><title>Library</title></head><body>
<script>
fetch('/stored?' + encodeURIComponent('local=' + localStorage.getItem('kept')));
</script></body></html>)";

constexpr const char* kSavePanelTitle = "Choose Where to Save";

struct QuitCase {
    const char* name;
    bool byKeys;  // Ctrl+Q typed, else a SIGTERM
};

void PrintTo(const QuitCase& quitCase, std::ostream* out) {
    *out << quitCase.name;
}

class ProgramQuittingWithASavePanelWaiting : public ProgramOnTheDesktop,
                                             public ::testing::WithParamInterface<QuitCase> {
protected:
    void SetUp() override {
        ProgramOnTheDesktop::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(QDir(home.path()).mkpath("Downloads"));
        ASSERT_TRUE(QDir(home.path()).mkpath("config/orvane"));
        // No host: a picture is offered for saving at once, without the reminder's alert. The
        // host is a name this version does not know (as a later version may leave), which reads
        // as no host and is written as "none" when saving a file makes no host the chosen one:
        // the probe that the save panel's work has been queued.
        QFile settings(settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"Orvane.NoUserDefault.applicationKind": "false",
 "applicationKind": "unknownHost", "Orvane.NoMoreReminder.None": "false"})");
        settings.close();
        service.setReply("/library", Reply::html(kAskingPage));
        service.serveFile("/picture.png", FileReply{"a picture", "image/png"});
    }

    QString settingsFile() const { return home.filePath("config/orvane/settings.json"); }

    std::string chosenHost() const {
        QFile file(settingsFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return "";
        }
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value("applicationKind")
            .toString()
            .toStdString();
    }

    std::string storedFound() const {
        const auto stored = service.requestsTo("/stored");
        return stored.empty()
                   ? "nothing reported"
                   : QUrl::fromPercentEncoding(stored.front().rawQuery.c_str()).toStdString();
    }
};

// The readiness alert is up and the save panel of the page's insert waits behind it when the
// user quits (Ctrl+Q) or the session ends the program (SIGTERM): the alert goes, the panel never
// comes up, the program ends at once as Quit ends it, and what its page stored is there in the
// next run.
TEST_P(ProgramQuittingWithASavePanelWaiting, NothingComesUpAndItEndsAsQuitDoes) {
    // The page is held back until the library has the keyboard (the alert takes it), and the
    // picture until the alert is up, so that its panel is queued behind it.
    service.holdRequests("/library");
    service.holdRequests("/picture.png");
    QProcess& program = launchWithLibrary();
    service.releaseHeld("/library");
    ASSERT_TRUE(library);
    const qint64 pid = program.processId();
    ASSERT_TRUE(service.waitForHeld("/picture.png", 1, std::chrono::milliseconds(kWaitMs)));
    std::optional<xcb_window_t> alert;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const xcb_window_t window : desktop.windowsOf(pid)) {
                if (window != *library && desktop.shown(window)) {
                    alert = window;
                }
            }
            return alert.has_value() || ended(program);
        },
        kWaitMs));
    ASSERT_TRUE(alert);
    service.releaseHeld("/picture.png");
    // Saving the picture made "no host" the chosen host, written in the same step that queued its
    // panel behind the alert (no event is handled between the two).
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosenHost() == "none" || ended(program); }, kWaitMs));
    ASSERT_EQ(chosenHost(), "none");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !service.requestsTo("/stored").empty() || ended(program); }, kWaitMs));
    ASSERT_EQ(storedFound(), "local=null");
    ASSERT_TRUE(desktop.shown(*alert));
    ASSERT_FALSE(desktop.windowOf(pid, kSavePanelTitle));

    if (GetParam().byKeys) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.hasKeyboard(*alert); }, kWaitMs));
        desktop.type(kControlL, kQ);
    } else {
        ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    }
    bool panelShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panelShown = desktop.windowOf(pid, kSavePanelTitle).has_value();
            return panelShown || ended(program);
        },
        kWaitMs));
    ASSERT_FALSE(panelShown) << "the save panel came up while the program quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(chosenHost(), "none");

    service.clearRequests();
    service.setReply("/library", Reply::html(kReportingPage));
    QProcess& next = launch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !service.requestsTo("/stored").empty() || ended(next); }, kWaitMs));
    EXPECT_EQ(storedFound(), "local=yes");
    ASSERT_EQ(::kill(pid_t(next.processId()), SIGTERM), 0);
    ASSERT_TRUE(next.waitForFinished(kWaitMs));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Quits, ProgramQuittingWithASavePanelWaiting,
                         ::testing::Values(QuitCase{"Sigterm", false}, QuitCase{"CtrlQ", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::test
