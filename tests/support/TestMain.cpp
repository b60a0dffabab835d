#include <cstdlib>

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Services.h"
#include "support/FakeFileProbe.h"
#include "support/RecordingScriptService.h"
#include "support/RecordingWorkspace.h"
#include "support/ScriptedDialogs.h"

// One main for every test program: the user's folders move into a private temporary home, the Qt
// application runs on the offscreen platform unless told otherwise, and the process-wide seams
// start as fakes so that no test touches the real settings or runs a real script by accident.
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
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                                : "offscreen",
             1);

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    auto settings = orvane::platform::SettingsStore::inMemory();
    orvane::test::RecordingScriptService scripts;
    orvane::test::FakeFileProbe files;
    orvane::platform::SeededRandomSource random(1);
    orvane::test::RecordingWorkspace workspace;
    orvane::test::ScriptedDialogs dialogs;
    orvane::platform::ScopedServices scope(
        {&settings, &scripts, &files, &random, &workspace, &dialogs});
    return RUN_ALL_TESTS();
}
