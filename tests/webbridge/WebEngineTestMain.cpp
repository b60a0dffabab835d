#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>

#include "platform/Services.h"
#include "support/FakeFileProbe.h"
#include "support/RecordingScriptService.h"
#include "support/RecordingWorkspace.h"
#include "webbridge/TestCertificate.h"
#include "webbridge/WebEngineSetup.h"

// The main of the web-view tests: the shared test main's private home and fakes, plus what the
// web engine needs before the Qt application exists (the application's URL scheme, and headless
// flags so that plain ctest runs it as scripts/test does). Host names under "orvane.test" and
// ".evil" reach loopback, and the engine accepts one certificate made here, for pages served over
// TLS under those names (the key and certificate files are named by ORVANE_TEST_TLS_KEY and
// ORVANE_TEST_TLS_CERTIFICATE); every other certificate that does not verify is still refused.
//
// Each run has a private home of its own, so that programs running side by side never share the
// pages' profile folders. A test that runs this program again, to see what its pages keep from one
// run to the next, names the home those runs share in ORVANE_TEST_HOME.
int main(int argc, char* argv[]) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    const char* shared = std::getenv("ORVANE_TEST_HOME");
    const std::string root = shared && shared[0] == '/' ? shared : home.path().toStdString();
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM",
             std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }

    const std::string certificate = root + "/test-certificate.pem";
    const std::string key = root + "/test-key.pem";
    const std::string pin = orvane::test::writeSelfSignedCertificate(certificate, key);
    if (pin.empty()) {
        return 2;
    }
    ::setenv("ORVANE_TEST_TLS_CERTIFICATE", certificate.c_str(), 1);
    ::setenv("ORVANE_TEST_TLS_KEY", key.c_str(), 1);

    std::string flags =
        std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos) {
        flags = "--disable-gpu " + flags;
    }
    // Quotes keep the rule's blanks inside one flag.
    flags += " \"--host-resolver-rules=MAP *.orvane.test 127.0.0.1,MAP *.evil 127.0.0.1\"";
    flags += " --ignore-certificate-errors-spki-list=" + pin;
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);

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
