// How the real program ends when the session or the terminal asks it to: by a signal, as its Quit
// command ends it, so that what its pages stored last is there in the next run.
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTest>
#include <QUrl>

#include "app/ProgramFixture.h"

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
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !service.requestsTo("/stored").empty() ||
                       program.state() == QProcess::NotRunning;
            },
            kWaitMs));
        const auto stored = service.requestsTo("/stored");
        found = stored.empty()
                    ? "nothing reported"
                    : QUrl::fromPercentEncoding(stored.front().rawQuery.c_str()).toStdString();
        return program;
    }

    static void expectEndsAsQuitDoes(QProcess& program) {
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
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

}  // namespace
}  // namespace orvane::test
