// How the real program ends when the session or the terminal asks it to: by a signal, as its Quit
// command ends it, so that what its pages stored last is there in the next run; and what a launch
// does while a run is ending.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTest>
#include <QUrl>

#include "app/ProgramFixture.h"
#include "app/SingleInstance.h"
#include "support/ProcessEnded.h"

namespace orvane::test {
namespace {

constexpr int kWaitMs = 120000;

// The library page of the stand-in: reports what it finds stored, then stores a local-storage
// value and a cookie and reports that it has ("/stored", asked after both are set, carries the
// cookie).
const char* const kStoringPage = R"(<!doctype html><html><head><title>Library</title></head><body>
<script>
const found = 'local=' + localStorage.getItem('kept') + ' cookie=' + document.cookie;
localStorage.setItem('kept', 'yes');
document.cookie = 'kept=yes; max-age=86400; path=/';
fetch('/stored?' + encodeURIComponent(found));
</script></body></html>)";

class ProgramSignals : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        service.setReply("/library", Reply::html(kStoringPage));
    }

    // Starts the program and waits until its library page has stored its values; answers what the
    // page found stored before.
    QProcess& launchAndStore(std::string& found) {
        service.clearRequests();
        QProcess& program = launch();
        found = storedBy(program);
        return program;
    }

    // Waits until the library page of the program, started after the requests were last cleared,
    // has stored its values; answers what it found stored before.
    std::string storedBy(QProcess& program) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !service.requestsTo("/stored").empty() ||
                       program.state() == QProcess::NotRunning;
            },
            kWaitMs));
        const auto stored = service.requestsTo("/stored");
        return stored.empty()
                   ? "nothing reported"
                   : QUrl::fromPercentEncoding(stored.front().rawQuery.c_str()).toStdString();
    }

    // How a run that should be stopped stands, for a failure's message.
    static std::string lastRunNow(QProcess& program) {
        if (!program.waitForFinished(500)) {
            return "is still there";
        }
        return std::string(program.exitStatus() == QProcess::CrashExit ? "crashed" : "ended") +
               " with " + std::to_string(program.exitCode()) + ", saying " +
               program.readAllStandardError().toStdString();
    }

    static void expectEndsAsQuitDoes(QProcess& program) {
        // Where the test has seen it end already, there is nothing left to wait for.
        ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
};

struct SignalCase {
    const char* name;
    int signal;
    // As a terminal sends it: to the program's whole process group (its job), the web engine's
    // processes included, not to the program alone.
    bool toTheJob;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) {
    *out << signalCase.name;
}

class ProgramEndingBySignal : public ProgramSignals,
                              public ::testing::WithParamInterface<SignalCase> {};

// The signal is sent the moment the page has stored: the last thing a page did before a logout.
TEST_P(ProgramEndingBySignal, WhatThePageStoredJustBeforeIsReadInTheNextRun) {
    if (GetParam().toTheJob) {
        launchModifier = [] { ::setpgid(0, 0); };
    }
    std::string found;
    QProcess& first = launchAndStore(found);
    ASSERT_EQ(found, "local=null cookie=");
    ASSERT_EQ(service.requestsTo("/stored").front().header("Cookie"), "kept=yes");
    const auto pid = pid_t(first.processId());
    ASSERT_EQ(::kill(GetParam().toTheJob ? -pid : pid, GetParam().signal), 0);
    expectEndsAsQuitDoes(first);

    QProcess& second = launchAndStore(found);
    EXPECT_EQ(found, "local=yes cookie=kept=yes");
    ASSERT_EQ(::kill(pid_t(second.processId()), SIGTERM), 0);
    expectEndsAsQuitDoes(second);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndingBySignal,
                         ::testing::Values(SignalCase{"Logout", SIGTERM, false},
                                           SignalCase{"CtrlCInATerminal", SIGINT, true},
                                           SignalCase{"TheTerminalClosed", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second signal while the first is being acted on ends the program at once, by that signal. The
// program is held stopped while both arrive, so that it has done nothing between them.
TEST_F(ProgramSignals, ASecondSignalWhileQuittingEndsItAtOnce) {
    std::string found;
    QProcess& program = launchAndStore(found);
    ASSERT_EQ(found, "local=null cookie=");
    const pid_t pid = pid_t(program.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // Pending together, the lower-numbered one is delivered first (a sanitizer's runtime, which
    // takes every signal and hands it on later, may hand them on the other way round).
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_THAT(program.exitCode(), ::testing::AnyOf(SIGTERM, SIGINT));
}

// Started as nohup starts it, the program stays when its terminal closes, and still takes a later
// launch's message.
TEST_F(ProgramSignals, StartedWithTheHangupIgnored_ItStays) {
    launchModifier = [] { ::signal(SIGHUP, SIG_IGN); };
    std::string found;
    QProcess& program = launchAndStore(found);
    ASSERT_EQ(found, "local=null cookie=");
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGHUP), 0);

    QProcess& later = launch({"orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D"});
    ASSERT_TRUE(later.waitForFinished(kWaitMs));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.requestsTo("/v7/user/logout").empty(); }, kWaitMs));
    EXPECT_EQ(program.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    expectEndsAsQuitDoes(program);
}

// Waits until the file is gone, and returns the moment it goes: the program removes its instance
// socket as it stops taking launches, and the test acts on that at once.
bool waitUntilRemoved(const QString& file, const QDeadlineTimer& deadline) {
    const QByteArray path = QFile::encodeName(file);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    if (watch < 0 ||
        ::inotify_add_watch(watch, folder.constData(), IN_DELETE | IN_MOVED_FROM) < 0) {
        ADD_FAILURE() << "cannot watch " << folder.toStdString();
        ::close(watch);
        return false;
    }
    struct stat info {};
    while (::lstat(path.constData(), &info) == 0 && !deadline.hasExpired()) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, int(std::min<qint64>(deadline.remainingTime(), 1000))) > 0) {
            char events[4096];
            [[maybe_unused]] const auto read = ::read(watch, events, sizeof(events));
        }
    }
    ::close(watch);
    return ::lstat(path.constData(), &info) != 0;
}

// A run that holds a file below its pages' storage folder open from its start to its end, as the
// web engine holds some of its own there until its shutdown; its end comes later than it would.
struct HeldFile {
    const char* name;
    // Below the storage folder.
    const char* file;
};

void PrintTo(const HeldFile& held, std::ostream* out) {
    *out << held.name;
}

// A file of the engine's shader cache, which the engine keeps open until its own shutdown, after
// the end's wait; and a file of what pages keep, which the end waits for (here its full 10 s).
constexpr HeldFile kShaderCache{"TheEnginesShaderCache", "GPUCache/index"};
constexpr HeldFile kWhatPagesKeep{"WhatPagesKeep", "Local Storage/leveldb/being-written"};

class ProgramEnding : public ProgramSignals {
protected:
    // Starts the program holding the file, waits until its library page has stored its values
    // (none were there before) and tells the program to quit; answers once it has stopped taking
    // launches (its socket is gone), the moment it has.
    QProcess& launchStoreAndQuit(const HeldFile& held) {
        const std::filesystem::path data = home.filePath("data").toStdString();
        const std::filesystem::path file = data / "Orvane/QtWebEngine/Pages" / held.file;
        std::filesystem::create_directories(file.parent_path());
        // Private, as the program makes its own.
        for (auto folder = file.parent_path(); folder != data; folder = folder.parent_path()) {
            ::chmod(folder.c_str(), 0700);
        }
        // Opened in the program's process before it starts, and kept open across its start.
        launchModifier = [file] { ::open(file.c_str(), O_RDONLY | O_CREAT, 0600); };
        std::string found;
        QProcess& program = launchAndStore(found);
        launchModifier = nullptr;
        EXPECT_EQ(found, "local=null cookie=");
        EXPECT_EQ(service.requestsTo("/stored").front().header("Cookie"), "kept=yes");
        EXPECT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        EXPECT_TRUE(waitUntilRemoved(socket(), deadline));
        return program;
    }
};

class ProgramEndingWithAHeldFile : public ProgramEnding,
                                   public ::testing::WithParamInterface<HeldFile> {};

// Launched while the last run is ending (quit just after its page stored a cookie and a
// local-storage value), the next run starts only once the last one has gone, and its page finds
// what was stored: the folders are the last run's until its process has ended. The last run holds
// a file of the engine's shader cache (which the engine keeps open until its own shutdown, after
// the end's wait), or a file of what pages keep (which the end waits for, here its full 10 s).
TEST_P(ProgramEndingWithAHeldFile, ALaunchWhileTheLastRunEnds_RunsOnlyOnceThatRunHasGone) {
    QProcess& last = launchStoreAndQuit(GetParam());
    const auto lastProcess = pid_t(last.processId());
    service.clearRequests();
    QProcess& next = launch();
    // Once the next run listens, it holds the folders: the last one must have gone by then.
    bool lastGone = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (QFile::exists(socket())) {
                lastGone = processEnded(lastProcess);
                return true;
            }
            return next.state() == QProcess::NotRunning;
        },
        within(kWaitMs)));
    EXPECT_TRUE(lastGone) << "the next run took the folders while the last one was still there";
    EXPECT_EQ(storedBy(next), "local=yes cookie=kept=yes");
    expectEndsAsQuitDoes(last);
    ASSERT_EQ(::kill(pid_t(next.processId()), SIGTERM), 0);
    expectEndsAsQuitDoes(next);
}

INSTANTIATE_TEST_SUITE_P(HeldFiles, ProgramEndingWithAHeldFile,
                         ::testing::Values(kShaderCache, kWhatPagesKeep),
                         [](const auto& info) { return std::string(info.param.name); });

// A launch while the last run is ending, and does not end (it is stopped there), runs nothing:
// it waits for that run a while, then says so and ends with status 1. Once the last run has
// ended, the next start finds what its page stored just before the quit.
TEST_F(ProgramEnding, ALaunchWhileTheLastRunDoesNotEnd_SaysSoAndRunsNothing) {
    // Its end waits for the held file: it is still ending when it is stopped.
    QProcess& last = launchStoreAndQuit(kWhatPagesKeep);
    const auto lastProcess = pid_t(last.processId());
    ASSERT_EQ(::kill(lastProcess, SIGSTOP), 0);
    ASSERT_FALSE(processEnded(lastProcess)) << "the last run ended before it could be stopped";
    service.clearRequests();
    QProcess& launched = launch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return launched.state() == QProcess::NotRunning ||
                   !service.requestsTo("/stored").empty();
        },
        within(kWaitMs)));
    ASSERT_EQ(launched.state(), QProcess::NotRunning)
        << "it runs beside the last run, and found " << storedBy(launched)
        << "; the last run " << lastRunNow(last);
    EXPECT_EQ(launched.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launched.exitCode(), 1);
    EXPECT_EQ(launched.readAllStandardError().toStdString(),
              std::string(SingleInstance::endingMessage) + "\n");
    EXPECT_TRUE(service.requestsTo("/library").empty());
    EXPECT_FALSE(QFile::exists(socket()));

    ASSERT_EQ(::kill(lastProcess, SIGCONT), 0);
    expectEndsAsQuitDoes(last);
    std::string found;
    QProcess& next = launchAndStore(found);
    EXPECT_EQ(found, "local=yes cookie=kept=yes");
    ASSERT_EQ(::kill(pid_t(next.processId()), SIGTERM), 0);
    expectEndsAsQuitDoes(next);
}

}  // namespace
}  // namespace orvane::test
