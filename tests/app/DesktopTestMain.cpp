#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>

#include "support/PrivateHome.h"
#include "support/TestPlatform.h"
#include "support/VirtualDesktop.h"
#include "webbridge/WebEngineSetup.h"

// The main of the tests that need a window manager: the shared test main's private home and
// fakes, with the Qt application on a desktop of the program's own (Xvfb with openbox) instead of
// the offscreen platform. Without Xvfb or openbox the application runs offscreen and the tests
// skip, saying why. Listing the tests starts no desktop. Pages run in the real web engine, set up
// as the web-view tests' main does.
int main(int argc, char* argv[]) {
    orvane::test::PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    ::setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    // No session bus, for these tests and the programs they start: on a desktop, the
    // accessibility bridge asks for one as the first widget is named. Without an address the D-Bus
    // library would launch a bus, forking from a thread of its own, and under AddressSanitizer
    // such a child can hang before it runs its program, and the process waiting for the bus with
    // it. Nothing here talks to a bus.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home.path() + "/no-session-bus").c_str(),
             1);

    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::string(argv[i]).starts_with("--gtest_list_tests");
    }
    // Made before the application and gone after it, which talks to its X server to the end.
    std::unique_ptr<orvane::test::VirtualDesktop> desktop;
    if (!listing) {
        desktop = orvane::test::VirtualDesktop::start(orvane::test::desktopUnavailable());
    }
    if (desktop) {
        orvane::test::desktopUnavailable().clear();
        ::setenv("DISPLAY", desktop->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    std::string flags =
        std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos) {
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", ("--disable-gpu " + flags).c_str(), 1);
    }
    orvane::prepareWebEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    orvane::test::TestPlatform platform(1);
    return RUN_ALL_TESTS();
}
