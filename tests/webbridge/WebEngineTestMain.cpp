#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>

#include "webbridge/WebEngineSetup.h"
#include "platform/Services.h"
#include "support/FakeFileProbe.h"
#include "support/RecordingScriptService.h"
#include "support/RecordingWorkspace.h"

// The main of the web-view tests: the shared test main's private home and fakes, plus what the
// web engine needs before the Qt application exists (the application's URL scheme, and headless
// flags so that plain ctest runs it as scripts/test does).
int main(int argc, char* argv[]) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    const auto root = home.path().toStdString();
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM",
             std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    const std::string flags =
        std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos) {
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", ("--disable-gpu " + flags).c_str(), 1);
    }
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }

    orvane::prepareWebEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    auto settings = orvane::platform::SettingsStore::inMemory();
    orvane::test::RecordingScriptService scripts;
    orvane::test::FakeFileProbe files;
    orvane::platform::SeededRandomSource random(1);
    orvane::test::RecordingWorkspace workspace;
    orvane::platform::ScopedServices scope({&settings, &scripts, &files, &random, &workspace});
    return RUN_ALL_TESTS();
}
