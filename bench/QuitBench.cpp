// Time from a quit (SIGTERM, which ends the program as its Quit command does) to the end of the
// program's process: the real program against the stand-in content service, quit once its library
// page has loaded and the program has been idle a moment, and quit the moment the page has
// written a cookie and a local-storage value. Each run is a fresh process with fresh user folders.
// The programs named on the command line (default: the one built beside this bench) take turns,
// after a warm-up run of each, so that all see the same machine load; the last lines are each
// program's median and worst time for both kinds of quit.
//
// The program runs on the display of the caller's environment, with the web engine's GPU side as
// a user's desktop has it: under xvfb-run, or on a desktop, rather than offscreen.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "FreshUser.h"
#include "Interleaved.h"
#include "support/standin/StandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmups = 1;
constexpr int kDefaultRounds = 20;
// How long an idle program is left alone after its library page has loaded.
constexpr std::chrono::seconds kIdle{3};

struct Kind {
    const char* name;
    // The library page: reports to the stand-in at `report` once it has done its part.
    const char* page;
    const char* report;
    // Left alone this long after the report, before the quit.
    std::chrono::milliseconds settle;
};

const Kind kKinds[] = {
    {"idle", R"(<!doctype html><html><head><title>Library</title></head><body>
<script>window.addEventListener('load', function () { fetch('/loaded'); });</script>
</body></html>)",
     "/loaded", kIdle},
    // Asked once both are set: the request carries the cookie, which the engine's cookie store
    // holds by then.
    {"written", R"(<!doctype html><html><head><title>Library</title></head><body>
<script>
localStorage.setItem('kept', 'yes');
document.cookie = 'kept=yes; max-age=86400; path=/';
fetch('/stored');
</script></body></html>)",
     "/stored", std::chrono::milliseconds(0)},
};

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Starts the program, waits for its page's report and the settle time, sends SIGTERM and answers
// the milliseconds until the process has ended; negative when the program did not come up within
// a minute, or did not end within one, or ended otherwise than its quit does.
double timeToQuit(orvane::test::StandIn& standIn, const QString& program, const Kind& kind) {
    QTemporaryDir home;
    standIn.setReply("/library", orvane::test::Reply::html(kind.page));
    standIn.clearRequests();
    QProcess process;
    process.setProcessEnvironment(orvane::bench::freshUserEnvironment(home, standIn.origin()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {});
    const auto started = Clock::now();
    bool reported = false;
    while (Clock::now() - started < std::chrono::minutes(1) &&
           process.state() != QProcess::NotRunning) {
        if (!standIn.requestsTo(kind.report).empty()) {
            reported = true;
            break;
        }
        standIn.waitForRequests(standIn.requests().size() + 1, std::chrono::milliseconds(5));
    }
    double milliseconds = -1;
    if (reported) {
        std::this_thread::sleep_for(kind.settle);
        const auto quit = Clock::now();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0) {
            milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - quit).count();
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
    return milliseconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (::getuid() == 0) {
        // The engine refuses to start its sandbox as root.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    QStringList programs = application.arguments().mid(1);
    int rounds = kDefaultRounds;
    if (programs.size() >= 2 && programs[0] == "-n") {
        rounds = std::max(1, programs[1].toInt());
        programs = programs.mid(2);
    }
    if (programs.isEmpty()) {
        programs = {ORVANE_APP_PATH};
    }

    orvane::test::StandIn standIn;
    if (!standIn.isRunning()) {
        return 1;
    }
    std::printf("milliseconds from SIGTERM to the end of the process, %d rounds after %d warm-up\n",
                rounds, kWarmups);
    std::printf("display platform: %s, web engine switches: %s\n",
                qEnvironmentVariable("QT_QPA_PLATFORM", "the default").toUtf8().constData(),
                qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS", "none").toUtf8().constData());
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    std::fflush(stdout);

    // [kind][program]
    std::map<std::string, std::vector<std::vector<double>>> times;
    for (const Kind& kind : kKinds) {
        times[kind.name].resize(programs.size());
    }
    for (int round = 0; round < kWarmups + rounds; ++round) {
        for (const Kind& kind : kKinds) {
            for (int i = 0; i < programs.size(); ++i) {
                const double ms = timeToQuit(standIn, programs[i], kind);
                if (ms < 0) {
                    std::fprintf(stderr, "%s, %s: the run failed\n",
                                 programs[i].toUtf8().constData(), kind.name);
                    return 1;
                }
                std::printf("round %d, %s, %s: %.1f\n", round - kWarmups + 1, kind.name,
                            programs[i].toUtf8().constData(), ms);
                std::fflush(stdout);
                if (round >= kWarmups) {
                    times[kind.name][std::size_t(i)].push_back(ms);
                }
            }
        }
    }
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    for (const Kind& kind : kKinds) {
        for (int i = 0; i < programs.size(); ++i) {
            const auto& values = times[kind.name][std::size_t(i)];
            std::printf("%s, %s: median %.1f ms, worst %.1f ms\n", kind.name,
                        programs[i].toUtf8().constData(), orvane::bench::median(values),
                        *std::max_element(values.begin(), values.end()));
        }
    }
    return 0;
}
