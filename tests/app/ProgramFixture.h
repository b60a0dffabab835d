#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/standin/StandIn.h"

namespace orvane::test {

// What a test of the real program may wait in all: less than ctest gives it (CMakePresets.json:
// 300 s, 1200 s under the sanitizers), so that a test that waits in vain ends by itself, cleaning
// up after itself (its programs, its accounts), rather than being killed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::chrono::seconds kTestBudget{480};
#else
constexpr std::chrono::seconds kTestBudget{240};
#endif

// How long to wait for a step that may take up to `milliseconds`: no longer than is left until
// the deadline.
inline int waitWithin(int milliseconds, const QDeadlineTimer& deadline) {
    return int(std::min<qint64>(milliseconds, deadline.remainingTime()));
}

// The real program, offscreen, in folders of its own (its runtime folder is the private one of a
// session), talking to the stand-in service so that it stays up. Programs still running at the
// end are killed. A test's waits for the program take what is left of its budget (within()); a
// program starts, or is killed, at once.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        deadline = QDeadlineTimer(kTestBudget);
        ASSERT_TRUE(home.isValid());
        for (const char* sub : {"run", "cache", "config", "data"}) {
            ASSERT_TRUE(QDir(home.path()).mkpath(sub));
        }
        ::chmod(QFile::encodeName(home.filePath("run")).constData(), 0700);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        environment.insert("ORVANE_SERVICE_URL", QString::fromStdString(service.origin()));
#if defined(__SANITIZE_ADDRESS__)
        // The web engine deletes one of its own objects with the wrong size as a page goes (see
        // WebEngineSizedDeletes.cpp, which the test programs with web views carry and the program
        // does not): its sized deletes are not compared here; the program's code is, in-process.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + ":new_delete_type_mismatch=0");
#endif
#if defined(__SANITIZE_THREAD__)
        // The program runs the web engine's and the X client's prebuilt threads: it gets the
        // options of the test programs with real web views (PrebuiltThreadsSanitizerOptions.cpp).
        // The web engine also leaves threads of its own running as the program ends, which the
        // sanitizer would report as leaked; the program's own threads are all joined or pooled.
        environment.insert("TSAN_OPTIONS",
                           environment.value("TSAN_OPTIONS") +
                               " ignore_noninstrumented_modules=1 report_thread_leaks=0");
#endif
    }

    void TearDown() override {
        for (auto& program : programs) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(30000);
            }
        }
    }

    QProcess& launch(const QStringList& arguments = {}) {
        programs.push_back(std::make_unique<QProcess>());
        QProcess& program = *programs.back();
        program.setProcessEnvironment(environment);
        if (launchModifier) {
            program.setChildProcessModifier(launchModifier);
        }
        program.start(executable, arguments);
        EXPECT_TRUE(program.waitForStarted(30000));
        return program;
    }

    int within(int milliseconds) const {
        return waitWithin(milliseconds, deadline);
    }

    // Where the running instance listens for later launches: beside its lock, in its caches.
    QString socket() const {
        return home.filePath("cache/orvane/instance");
    }

    // The program launch() starts.
    QString executable = QStringLiteral(ORVANE_EXECUTABLE);
    QDeadlineTimer deadline;
    // Run in the child before the program starts, when set.
    std::function<void()> launchModifier;
    test::StandIn service;
    QTemporaryDir home;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> programs;
};

}  // namespace orvane::test
